#include "UI/KeyboardMappingDialog.h"

#include <wx/button.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "Application/CommandProcessor.h"
#include "Application/Commands/AssignmentCommand.h"
#include "Model/Mappings/ChannelMapping.h"
#include "Services/KeyboardService.h"
#include "UIBase/Widgets/AssignableWidget.h"

// clang-format off
wxBEGIN_EVENT_TABLE(KeyboardMappingDialog, MappingDialogFrame)
    EVT_BUTTON(XRCID("ID_LEARN_BUTTON"), KeyboardMappingDialog::onLearn)
    EVT_TEXT(XRCID("ID_MIDIMAP_MIN_DISPLAY"), KeyboardMappingDialog::onMinTextChanged)
    EVT_TEXT(XRCID("ID_MIDIMAP_MAX_DISPLAY"), KeyboardMappingDialog::onMaxTextChanged)
    EVT_COMMAND_SCROLL(XRCID("ID_MIDIMAP_MINVALUE"), KeyboardMappingDialog::onMinChanged)
    EVT_COMMAND_SCROLL(XRCID("ID_MIDIMAP_MAXVALUE"), KeyboardMappingDialog::onMaxChanged)
    EVT_CHAR_HOOK(KeyboardMappingDialog::onCharHook)
wxEND_EVENT_TABLE()
    // clang-format on

    KeyboardMappingDialog::KeyboardMappingDialog(MappingTarget& target, wxWindow* window)
    : MappingDialogFrame(target, window)
{
}

KeyboardMappingDialog::~KeyboardMappingDialog()
{
    if (learning_)
        listen(false);
}

void KeyboardMappingDialog::listen(bool on)
{
    if (KeyboardService* keyboard = KeyboardService::Instance())
    {
        if (on)
            keyboard->AddSniffer(this);
        else
            keyboard->RemoveSniffer(this);
    }
}

ChannelMapping* KeyboardMappingDialog::getMapping()
{
    return AssignableWidget::FindChannelMapping(target_, 2);
}

bool KeyboardMappingDialog::Init()
{
    channel_ = AssignableWidget::GetKeyboardSourceURL(target_);
    minimum_ = 0.0f;
    maximum_ = 10000.0f;
    if (ChannelMapping* mapping = getMapping())
    {
        minimum_ = mapping->GetRange().minimum * 10000.0f;
        maximum_ = mapping->GetRange().maximum * 10000.0f;
    }
    keyDisplay_ = XRCCTRL(*this, "ID_KEY_DISP", wxTextCtrl);
    minimumPair_.Find(*this, "ID_MIDIMAP_MINVALUE", "ID_MIDIMAP_MIN_DISPLAY", "ID_MIDIMAP_MINLABEL");
    maximumPair_.Find(*this, "ID_MIDIMAP_MAXVALUE", "ID_MIDIMAP_MAX_DISPLAY", "ID_MIDIMAP_MAXLABEL");
    findButtons("ID_LEARN_BUTTON");
    if (keyDisplay_)
        keyDisplay_->ChangeValue(
            channel_.empty() ? wxString()
                             : wxString(AssignableWidget::GetKeyboardChannelString(channel_.c_str())));
    minimumPair_.Set(minimum_, true);
    maximumPair_.Set(maximum_, true);
    if (isCell())
    {
        minimumPair_.Enable(false, true);
        maximumPair_.Enable(false, true);
    }
    CentreOverMainWindow(*this);
    LogPartsWhenShown(L"Key mapping dialog", {{"ID_LEARN_BUTTON", "learn"},
                                              {"ID_KEY_DISP", "key"},
                                              {"wxID_APPLY", "apply"},
                                              {"wxID_CANCEL", "cancel"},
                                              {"wxID_OK", "OK"}});
    return true;
}

void KeyboardMappingDialog::applyValues()
{
    auto* command = new KeyboardAssignmentCommand(target_, channel_, window_);
    MappingRange range;
    range.minimum = minimumPair_.GetPosition() / 10000.0f;
    range.maximum = maximumPair_.GetPosition() / 10000.0f;
    range.sensitivity = 1.0f;
    command->SetRange(range);
    // Kept on the undo stack, or freed by the processor when it changed nothing.
    CommandProcessor::Instance()->Execute(*command);
}

void KeyboardMappingDialog::enableElements(bool on)
{
    minimumPair_.Enable(on, false);
    maximumPair_.Enable(on, false);
    enableButtons(on);
}

void KeyboardMappingDialog::stopSnitching()
{
    endLearning();
}

void KeyboardMappingDialog::OnKeyboardEvent(const std::wstring& key)
{
    // Escape is the dialog's Cancel, which ends learning.
    if (!learning_ || key == L"ESC")
        return;
    stopSnitching();
    channel_ = L"keyboard:0:" + key;
    if (keyDisplay_)
        keyDisplay_->ChangeValue(AssignableWidget::GetKeyboardChannelString(channel_.c_str()));
}

// Keys go to the keyboard service, not into a text field. A key is taken at once: the service
// calls a copy of its listener list, so leaving it inside the call is safe.
void KeyboardMappingDialog::onLearn(wxCommandEvent&)
{
    startLearning();
}

void KeyboardMappingDialog::onMinTextChanged(wxCommandEvent&)
{
    minimumPair_.OnText(0, 10000);
}

void KeyboardMappingDialog::onMaxTextChanged(wxCommandEvent&)
{
    maximumPair_.OnText(0, 10000);
}

void KeyboardMappingDialog::onMinChanged(wxScrollEvent&)
{
    minimumPair_.OnSlider();
}

void KeyboardMappingDialog::onMaxChanged(wxScrollEvent&)
{
    maximumPair_.OnSlider();
}

void KeyboardMappingDialog::onCharHook(wxKeyEvent& event)
{
    if (!learning_ || event.GetKeyCode() == WXK_ESCAPE)
    {
        event.Skip();
        return;
    }
    if (KeyboardService* keyboard = KeyboardService::Instance())
        keyboard->PumpKeyDown(event);
}
