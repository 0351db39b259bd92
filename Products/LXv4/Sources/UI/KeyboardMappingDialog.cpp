/*
 * Lets the user assign a computer key to a mapping target by pressing it. Init reads the target's
 * present channel and range into the controls. While learning, onCharHook passes key presses to
 * KeyboardService, and OnKeyboardEvent turns the reported key into a new channel string. The
 * target itself is changed through the command that applyValues creates.
 */
#include "UI/KeyboardMappingDialog.h"

#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "Application/Commands/AssignmentCommand.h"
#include "Services/KeyboardService.h"
#include "UIBase/Widgets/AssignableWidget.h"

// clang-format off
wxBEGIN_EVENT_TABLE(KeyboardMappingDialog, MappingDialogFrame)
    EVT_CHAR_HOOK(KeyboardMappingDialog::onCharHook)
wxEND_EVENT_TABLE()
    // clang-format on

    KeyboardMappingDialog::KeyboardMappingDialog(MappingTarget& target, wxWindow* window)
    : MappingDialogFrame(target, window, 2)
{
}

KeyboardMappingDialog::~KeyboardMappingDialog()
{
    // Must happen in this body: the KeyboardSniffer base is destroyed right after it, before
    // MappingDialogFrame.
    leaveService();
}

void KeyboardMappingDialog::listen(bool on)
{
    listenTo(KeyboardService::Instance(), static_cast<KeyboardSniffer*>(this), on);
}

bool KeyboardMappingDialog::Init()
{
    channel_ = AssignableWidget::GetKeyboardSourceURL(target_);
    resetRange();
    readRange();
    keyDisplay_ = XRCCTRL(*this, "ID_KEY_DISP", wxTextCtrl);
    // The range's controls carry the MIDI dialog's names; there is no sensitivity.
    findControls("ID_LEARN_BUTTON", "ID_MIDIMAP", 0, true);
    // ChangeValue sets the text without sending a text event, unlike SetValue.
    if (keyDisplay_)
        keyDisplay_->ChangeValue(
            channel_.empty() ? wxString()
                             : wxString(AssignableWidget::GetKeyboardChannelString(channel_.c_str())));
    showRange();
    if (isCell())
        disableRangeForCell();
    CentreOverMainWindow(*this);
    // The show handler is bound here, so Init has to run before the dialog is shown for that first
    // showing to be logged.
    LogPartsWhenShown(L"Key mapping dialog", {{"ID_LEARN_BUTTON", "learn"},
                                              {"ID_KEY_DISP", "key"},
                                              {"wxID_APPLY", "apply"},
                                              {"wxID_CANCEL", "cancel"},
                                              {"wxID_OK", "OK"}});
    return true;
}

void KeyboardMappingDialog::applyValues()
{
    assign(new KeyboardAssignmentCommand(target_, channel_, window_));
}

void KeyboardMappingDialog::enableElements(bool on)
{
    enableShared(on);
}

void KeyboardMappingDialog::stopSnitching()
{
    endLearning();
}

// A key is taken at once: the service calls a copy of its listener list, so leaving it inside the
// call is safe.
void KeyboardMappingDialog::OnKeyboardEvent(const std::wstring& key)
{
    // Escape is the dialog's Cancel, which ends learning.
    if (!learning_ || key == L"ESC")
        return;
    stopSnitching();
    // The key name is appended as received: "A" gives "keyboard:0:A". Only the dialog's copy
    // changes here.
    channel_ = L"keyboard:0:" + key;
    if (keyDisplay_)
        keyDisplay_->ChangeValue(AssignableWidget::GetKeyboardChannelString(channel_.c_str()));
}

void KeyboardMappingDialog::onCharHook(wxKeyEvent& event)
{
    if (!learning_ || event.GetKeyCode() == WXK_ESCAPE)
    {
        // Skipping leaves the key to the normal dialog handling, so Escape still cancels during
        // learning.
        event.Skip();
        return;
    }
    // The event is not skipped on this path, even when there is no service, so the focused control
    // does not get the key.
    if (KeyboardService* keyboard = KeyboardService::Instance())
        keyboard->PumpKeyDown(event);
}
