#include "UI/MappingDialogs.h"

#include "Application/ApplicationHost.h"
#include "Services/KeyboardService.h"
#include "UI/KeyboardMappingDialog.h"
#include "UI/MidiMappingDialog.h"
#include "UI/OscMappingDialog.h"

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
} // namespace

void ShowMappingDialog(int kind, MappingTarget& target, wxWindow* window)
{
    switch (kind)
    {
    case 1:
        show<MidiMappingDialog>(target, window, L"ID_MIDI_MAPPING_DIALOG");
        break;
    case 2:
        show<KeyboardMappingDialog>(target, window, L"ID_KEYBOARD_MAPPING_DIALOG");
        break;
    case 3:
        show<OscMappingDialog>(target, window, L"ID_OSC_MAPPING_DIALOG");
        break;
    default:
        break;
    }
}
