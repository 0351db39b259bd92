#include "UI/MappingDialogs.h"

#include <wx/app.h>
#include <wx/weakref.h>

#include "Application/ApplicationHost.h"
#include "Framework/Trace.h"
#include "Services/KeyboardService.h"
#include "UI/KeyboardMappingDialog.h"
#include "UI/MidiMappingDialog.h"
#include "UI/OscMappingDialog.h"
#include "UIBase/Widgets/AssignableWidget.h"

namespace
{
template <class Dialog> void show(MappingTarget& target, wxWindow* window, const wchar_t* resource)
{
    wxWindow* parent = window ? window : ApplicationHost::Get().GetMainWindow();
    Dialog dialog(target, window);
    if (!FixedDPIFontDialog::LoadFromResources(dialog, parent, resource) || !dialog.Init())
        return;
    // Keys pressed in the dialog trigger nothing; the keyboard dialog still hears them while it
    // learns.
    KeyboardService* keyboard = KeyboardService::Instance();
    const bool running = keyboard && keyboard->IsStarted();
    if (running)
        keyboard->Stop();
    dialog.ShowModal();
    if (running)
        keyboard->Start();
}

// What the target's mapping of that kind is once the dialog closed, read back from the model.
void logMapping(int kind, const MappingTarget& target)
{
    const std::wstring url = kind == 1   ? AssignableWidget::GetMidiSourceURL(target)
                             : kind == 2 ? AssignableWidget::GetKeyboardSourceURL(target)
                                         : AssignableWidget::GetOscSourceURL(target);
    const wchar_t* name = kind == 1 ? L"Midi" : kind == 2 ? L"Key" : L"OSC";
    if (target.GetKind() == MappingTarget::ControlPath)
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls mapping of %ls: \"%ls\"", name,
                       target.GetControlPath().c_str(), url.c_str());
    else
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls mapping: \"%ls\"", name, url.c_str());
}
} // namespace

void ShowMappingDialog(int kind, MappingTarget& target, wxWindow* window)
{
    if (kind < 1 || kind > 3)
        return;
    // The dialog opens once the menu that asked for it has closed and let go of the keyboard, or it
    // would take the focus but no key. It works on a copy of the target: what the caller holds may
    // go while the dialog is open (a mapping list's row goes with the mapping that OK replaces).
    wxWeakRef<wxWindow> owner(window);
    auto open = [kind, target, owner, fromWindow = window != nullptr]() mutable
    {
        if (fromWindow && !owner)
            return;
        switch (kind)
        {
        case 1:
            show<MidiMappingDialog>(target, owner, L"ID_MIDI_MAPPING_DIALOG");
            break;
        case 2:
            show<KeyboardMappingDialog>(target, owner, L"ID_KEYBOARD_MAPPING_DIALOG");
            break;
        default:
            show<OscMappingDialog>(target, owner, L"ID_OSC_MAPPING_DIALOG");
            break;
        }
        logMapping(kind, target);
    };
    if (wxTheApp)
        wxTheApp->CallAfter(std::move(open));
    else
        open();
}
