#include "UI/OscMappingDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "Application/CommandProcessor.h"
#include "Application/Commands/AssignmentCommand.h"
#include "Framework/StringTokenizer.h"
#include "Services/OscService.h"
#include "UIBase/Widgets/AssignableWidget.h"

namespace
{
// The address part of an OSC channel string ("osc:" device ":" address [":" letters]).
std::wstring addressOf(const std::wstring& channel)
{
    if (channel.compare(0, 4, L"osc:") != 0)
        return channel;
    StringTokenizer fields(channel.c_str(), 1, L":");
    Token* field = fields.first && fields.first->next ? fields.first->next->next : nullptr;
    return field ? std::wstring(field->text) : std::wstring();
}
} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(OscMappingDialog, MappingDialogFrame)
    EVT_BUTTON(XRCID("ID_LEARN_BUTTON"), OscMappingDialog::onLearn)
    EVT_COMMAND_SCROLL(XRCID("ID_OSCMAP_SENSITIVITY_VALUE"), OscMappingDialog::onSensitivityChanged)
    EVT_COMMAND_SCROLL(XRCID("ID_OSCMAP_MINVALUE"), OscMappingDialog::onMinChanged)
    EVT_COMMAND_SCROLL(XRCID("ID_OSCMAP_MAXVALUE"), OscMappingDialog::onMaxChanged)
    EVT_CHECKBOX(XRCID("ID_OSCMAP_INCREMENTAL"), OscMappingDialog::onIncremental)
    EVT_CHECKBOX(XRCID("ID_OSCMAP_XY_ENABLE"), OscMappingDialog::onEnableXY)
    EVT_CHECKBOX(XRCID("ID_OSCMAP_CIRCULAR"), OscMappingDialog::onCircular)
    EVT_TEXT(XRCID("ID_OSCMAP_SENSITIVITY_DISPLAY"), OscMappingDialog::onSensitivityTextChanged)
    EVT_TEXT(XRCID("ID_OSCMAP_MIN_DISPLAY"), OscMappingDialog::onMinTextChanged)
    EVT_TEXT(XRCID("ID_OSCMAP_MAX_DISPLAY"), OscMappingDialog::onMaxTextChanged)
wxEND_EVENT_TABLE()
    // clang-format on

    OscMappingDialog::OscMappingDialog(MappingTarget& target, wxWindow* window)
    : MappingDialogFrame(target, window)
{
}

OscMappingDialog::~OscMappingDialog()
{
    if (learning_)
        listen(false);
}

void OscMappingDialog::listen(bool on)
{
    if (OscService* osc = OscService::Instance())
    {
        if (on)
            osc->AddSniffer(*this);
        else
            osc->RemoveSniffer(*this);
    }
}

ChannelMapping* OscMappingDialog::getMapping()
{
    return AssignableWidget::FindChannelMapping(target_, 3);
}

bool OscMappingDialog::Init()
{
    channel_ = AssignableWidget::GetOscSourceURL(target_);
    minimum_ = 0.0f;
    maximum_ = 10000.0f;
    sensitivity_ = 100.0f;
    incremental_ = circular_ = useY_ = false;

    addressDisplay_ = XRCCTRL(*this, "ID_ADDRESS_DISP", wxTextCtrl);
    xButton_ = XRCCTRL(*this, "ID_OSCMAP_X", wxRadioButton);
    yButton_ = XRCCTRL(*this, "ID_OSCMAP_Y", wxRadioButton);
    xyBox_ = XRCCTRL(*this, "ID_OSCMAP_XY_ENABLE", wxCheckBox);
    incrementalBox_ = XRCCTRL(*this, "ID_OSCMAP_INCREMENTAL", wxCheckBox);
    circularBox_ = XRCCTRL(*this, "ID_OSCMAP_CIRCULAR", wxCheckBox);
    sensitivityPair_.Find(*this, "ID_OSCMAP_SENSITIVITY_VALUE", "ID_OSCMAP_SENSITIVITY_DISPLAY", nullptr);
    minimumPair_.Find(*this, "ID_OSCMAP_MINVALUE", "ID_OSCMAP_MIN_DISPLAY", nullptr);
    maximumPair_.Find(*this, "ID_OSCMAP_MAXVALUE", "ID_OSCMAP_MAX_DISPLAY", nullptr);
    findButtons("ID_LEARN_BUTTON");

    const std::wstring copy = channel_;
    initFromChannelStr(copy);
    learning_ = false;
    LogPartsWhenShown(L"OSC mapping dialog", {{"ID_LEARN_BUTTON", "learn"},
                                              {"ID_ADDRESS_DISP", "address"},
                                              {"wxID_APPLY", "apply"},
                                              {"wxID_CANCEL", "cancel"},
                                              {"wxID_OK", "OK"}});
    return true;
}

void OscMappingDialog::initFromChannelStr(const std::wstring& text)
{
    ChannelMapping* mapping = getMapping();
    incremental_ = false;
    if (xButton_)
        xButton_->SetValue(true);

    if (!text.empty())
    {
        StringTokenizer fields(text.c_str(), 1, L":");
        Token* field = fields.first ? fields.first->next : nullptr;
        if (field)
        {
            device_ = field->text;
            field = field->next;
        }
        // A string without an address (no such string is written) shows none.
        channel_ = field ? std::wstring(field->text) : std::wstring();
        if (field)
            field = field->next;
        const std::wstring letters = field ? std::wstring(field->text) : std::wstring();
        for (std::size_t i = 0; i < letters.size() && i < 3; ++i)
        {
            if (letters[i] == L'*')
                circular_ = true;
            else if (letters[i] == L'+')
                incremental_ = true;
            else if (letters[i] == L'y')
            {
                useY_ = true;
                if (yButton_)
                    yButton_->SetValue(true);
            }
        }
    }
    if (mapping)
    {
        const MappingRange& range = mapping->GetRange();
        minimum_ = range.minimum * 10000.0f;
        maximum_ = range.maximum * 10000.0f;
        sensitivity_ = range.sensitivity * 100.0f;
    }
    displayText_ = channel_;
    if (addressDisplay_)
        addressDisplay_->ChangeValue(displayText_);

    if (xyBox_)
        xyBox_->SetValue(useY_);
    enable(xButton_, useY_);
    enable(yButton_, useY_);
    if (incrementalBox_)
        incrementalBox_->SetValue(incremental_);
    if (circularBox_)
        circularBox_->SetValue(circular_);
    minimumPair_.Set(minimum_, true);
    maximumPair_.Set(maximum_, true);
    sensitivityPair_.Set(sensitivity_, false);

    const bool relative = checked(incrementalBox_);
    enable(circularBox_, relative);
    sensitivityPair_.Enable(relative, false);
    if (isCell())
    {
        enable(incrementalBox_, false);
        enable(circularBox_, false);
        sensitivityPair_.Enable(false, false);
        minimumPair_.Enable(false, false);
        maximumPair_.Enable(false, false);
    }
}

std::wstring OscMappingDialog::BuildChannelString() const
{
    const std::wstring address = addressDisplay_ ? addressDisplay_->GetValue().ToStdWstring() : displayText_;
    if (address.empty())
        return std::wstring();
    // A port hands a message to the channels named by its address followed by ":".
    std::wstring text = L"osc:0:" + address + L":";
    if (checked(incrementalBox_))
        text += L"+";
    if (checked(circularBox_))
        text += L"*";
    if (checked(xyBox_) && yButton_ && yButton_->GetValue())
        text += L"y";
    return text;
}

MappingRange OscMappingDialog::BuildRange() const
{
    MappingRange range;
    range.sensitivity = enabledAndChecked(incrementalBox_) ? sensitivityPair_.GetPosition() / 100.0f : 1.0f;
    range.minimum = minimumPair_.GetPosition() / 10000.0f;
    range.maximum = maximumPair_.GetPosition() / 10000.0f;
    return range;
}

void OscMappingDialog::applyValues()
{
    channel_ = BuildChannelString();
    auto* command = new OscAssignmentCommand(target_, channel_, window_);
    command->SetRange(BuildRange());
    // Kept on the undo stack, or freed by the processor when it changed nothing.
    CommandProcessor::Instance()->Execute(*command);
}

void OscMappingDialog::enableElements(bool on)
{
    enableButtons(on);
    enable(incrementalBox_, on);
    enable(circularBox_, on);
    enable(xyBox_, on);
    enable(xButton_, on);
    enable(yButton_, on);
    sensitivityPair_.Enable(on, false);
    minimumPair_.Enable(on, false);
    maximumPair_.Enable(on, false);
    enable(addressDisplay_, on);
}

void OscMappingDialog::stopSnitching()
{
    endLearning();
    const bool relative = checked(incrementalBox_);
    enable(circularBox_, relative);
    sensitivityPair_.Enable(relative, false);
    if (xyBox_)
        xyBox_->SetValue(useY_);
    enable(xButton_, useY_);
    enable(yButton_, useY_);
}

void OscMappingDialog::OnOscEvent(const std::wstring& source, const std::wstring& address)
{
    if (!address.empty())
        hear(source + L":" + address);
}

void OscMappingDialog::takeLearned(const std::wstring& learned)
{
    channel_ = learned;
    // Without a port to resolve the channel the whole string comes back: its address is shown.
    displayText_ = addressOf(AssignableWidget::GetOscChannelString(channel_.c_str()));
    if (addressDisplay_)
        addressDisplay_->ChangeValue(displayText_);
}

void OscMappingDialog::onLearn(wxCommandEvent&)
{
    startLearning();
}

void OscMappingDialog::onSensitivityChanged(wxScrollEvent&)
{
    sensitivityPair_.OnSlider();
}

void OscMappingDialog::onMinChanged(wxScrollEvent&)
{
    minimumPair_.OnSlider();
}

void OscMappingDialog::onMaxChanged(wxScrollEvent&)
{
    maximumPair_.OnSlider();
}

void OscMappingDialog::onIncremental(wxCommandEvent&)
{
    const bool relative = checked(incrementalBox_);
    if (!relative && circularBox_)
        circularBox_->SetValue(false);
    enable(circularBox_, relative);
    sensitivityPair_.Enable(relative, false);
}

void OscMappingDialog::onEnableXY(wxCommandEvent&)
{
    const bool on = checked(xyBox_);
    enable(xButton_, on);
    enable(yButton_, on);
}

void OscMappingDialog::onCircular(wxCommandEvent&)
{
    sensitivityPair_.Enable(checked(incrementalBox_), false);
}

void OscMappingDialog::onSensitivityTextChanged(wxCommandEvent&)
{
    sensitivityPair_.OnText(100, 1000);
}

void OscMappingDialog::onMinTextChanged(wxCommandEvent&)
{
    minimumPair_.OnText(0, 10000);
}

void OscMappingDialog::onMaxTextChanged(wxCommandEvent&)
{
    maximumPair_.OnText(0, 10000);
}
