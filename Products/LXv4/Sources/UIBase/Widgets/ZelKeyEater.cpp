#include "UIBase/Widgets/ZelKeyEater.h"

#include <memory>

#include <wx/app.h>

#include "Model/PreviewerControl.h"
#include "Services/KeyboardService.h"

wxBEGIN_EVENT_TABLE(ZelKeyEater, wxEvtHandler) EVT_KEY_UP(ZelKeyEater::onKeyEvent)
    EVT_KEY_DOWN(ZelKeyEater::onKeyEvent) EVT_CHAR(ZelKeyEater::onKeyEvent)
        EVT_SET_FOCUS(ZelKeyEater::OnSetFocus) EVT_KILL_FOCUS(ZelKeyEater::OnKillFocus) wxEND_EVENT_TABLE()

            bool ZelKeyEater::IsNavigationKey(int keyCode)
{
    return keyCode >= WXK_LEFT && keyCode <= WXK_DOWN;
}

void ZelKeyEater::onKeyEvent(wxKeyEvent& event)
{
    if (IsNavigationKey(event.GetKeyCode()))
    {
        event.Skip();
        return;
    }
    if (!wxTheApp)
        return;
    std::unique_ptr<wxEvent> copy(event.Clone());
    copy->SetEventObject(wxTheApp);
    const bool handled = wxTheApp->ProcessEvent(*copy);
    // The application lets command keys pass on to the menus' shortcuts, which the toolkit looks
    // at only when the focused window let the key pass as well.
    if (!handled && event.ControlDown())
        event.Skip();
}

// The list's focus is also the previewer's: its keys act on the previewed item while a list has it.
void ZelKeyEater::OnSetFocus(wxFocusEvent& event)
{
    KeyboardService::Instance()->SetArrowKeyBlock(true);
    if (PreviewerControl* previewer = PreviewerControl::Instance())
        previewer->SetFocusToVisualPreview(true);
    event.Skip();
}

void ZelKeyEater::OnKillFocus(wxFocusEvent& event)
{
    KeyboardService::Instance()->SetArrowKeyBlock(false);
    if (PreviewerControl* previewer = PreviewerControl::Instance())
        previewer->SetFocusToVisualPreview(false);
    event.Skip();
}
