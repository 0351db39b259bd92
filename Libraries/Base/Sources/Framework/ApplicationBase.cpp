/*
 * Passes one idle event through a window tree, each parent before its children, and starts the
 * program clock with the application object.
 */
#include "Framework/ApplicationBase.h"

#include <wx/app.h>
#include <wx/event.h>
#include <wx/window.h>

#include "Framework/TimeService.h"

ApplicationBase::ApplicationBase()
{
    TimeService::Instance();
}

ApplicationBase::~ApplicationBase() = default;

bool ApplicationBase::SendIdleEvents(wxWindow* window, wxIdleEvent& event)
{
    if (!window)
        return false;
    window->OnInternalIdle();
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
    // The event is shared, so the value is read here before the children's handlers can change it.
    bool needMore = event.MoreRequested();
    for (wxWindow* child : window->GetChildren())
        if (SendIdleEvents(child, event))
            needMore = true;
    return needMore;
}

void ApplicationBase::WakeUpIdle()
{
    if (wxTheApp)
        wxWakeUpIdle();
}
