/*
 * Passes the toolkit's session and idle events on to the installed ApplicationBase, which each
 * handler looks up afresh because there may be none. The different ways a session can end all lead
 * to EndSession, while ProcessIdle swaps the toolkit's window walk for the application's own.
 */
#include "SystemAdapters/WXW/AbstractBootApp.h"

#include <wx/toplevel.h>
#include <wx/window.h>

#include "Framework/ApplicationBase.h"

// clang-format off
wxBEGIN_EVENT_TABLE(AbstractBootApp, wxApp)
    EVT_KEY_DOWN(AbstractBootApp::onKeyDown)
    EVT_KEY_UP(AbstractBootApp::onKeyUp)
    EVT_CHAR(AbstractBootApp::onChar)
    EVT_END_SESSION(AbstractBootApp::onEndSession)
    EVT_QUERY_END_SESSION(AbstractBootApp::onQueryEndSession)
wxEND_EVENT_TABLE()
    // clang-format on

    AbstractBootApp::AbstractBootApp() = default;

AbstractBootApp::~AbstractBootApp() = default;

bool AbstractBootApp::OSXOnShouldTerminate()
{
    if (ApplicationBase* app = ApplicationBase::Instance())
        app->EndSession();
    return true;
}

void AbstractBootApp::OSXOnWillTerminate()
{
    if (ApplicationBase* app = ApplicationBase::Instance())
        app->EndSession();
}

bool AbstractBootApp::SendIdleEvents(wxWindow* window, wxIdleEvent& event)
{
    ApplicationBase* app = ApplicationBase::Instance();
    return app ? app->SendIdleEvents(window, event) : false;
}

bool AbstractBootApp::ProcessIdle()
{
    ApplicationBase* app = ApplicationBase::Instance();
    if (!app)
        return wxApp::ProcessIdle();
    // What the toolkit's pass does, with the application's walk in place of the one that visits
    // every window of the program after each batch of events.
    bool needMore = wxAppConsoleBase::ProcessIdle();
    wxIdleEvent event;
    for (wxWindowList::compatibility_iterator node = wxTopLevelWindows.GetFirst(); node;
         node = node->GetNext())
    {
        wxWindow* window = node->GetData();
        // Windows already waiting for deletion get no idle event. One window asking for more is
        // enough to request another pass, but the rest are still visited.
        if (!IsScheduledForDestruction(window) && app->SendIdleEvents(window, event))
            needMore = true;
    }
    // Comes after the walk, so that the toolkit's interval between update events is counted from a
    // finished pass.
    wxUpdateUIEvent::ResetUpdateTime();
    return needMore;
}

void AbstractBootApp::onEndSession(wxCloseEvent&)
{
    if (ApplicationBase* app = ApplicationBase::Instance())
        app->EndSession();
}

// One shutdown can bring both this query and the end event, so EndSession has to bear repeated
// calls.
void AbstractBootApp::onQueryEndSession(wxCloseEvent&)
{
    if (ApplicationBase* app = ApplicationBase::Instance())
        app->EndSession();
}
