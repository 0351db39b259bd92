#include "UI/MidiMappingDialog.h"

#include <string>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "Application/CommandProcessor.h"
#include "Application/Commands/AssignmentCommand.h"
#include "Application/MappingManager.h"
#include "Controllers/MultiMIDIInputAdapter.h"
#include "Framework/StringTokenizer.h"
#include "Model/Mappings/ChannelMapping.h"
#include "UIBase/Widgets/AssignableWidget.h"

namespace
{
constexpr int kOmniEntry = 16;
constexpr const wchar_t* kEncodings[4] = {L"+", L"-", L"_", L"="};
} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(MidiMappingDialog, MappingDialogFrame)
    EVT_CHOICE(XRCID("ID_MIDIMAP_TYPE"), MidiMappingDialog::onTypeChanged)
    EVT_COMMAND_SCROLL(XRCID("ID_MIDIMAP_SENSITIVITY_VALUE"), MidiMappingDialog::onSensitivityChanged)
    EVT_COMMAND_SCROLL(XRCID("ID_MIDIMAP_MINVALUE"), MidiMappingDialog::onMinChanged)
    EVT_COMMAND_SCROLL(XRCID("ID_MIDIMAP_MAXVALUE"), MidiMappingDialog::onMaxChanged)
    EVT_CHECKBOX(XRCID("ID_MIDIMAP_INCREMENTAL"), MidiMappingDialog::onIncremental)
    EVT_CHECKBOX(XRCID("ID_MIDIMAP_HIGHRESOLUTION"), MidiMappingDialog::onHighRes)
    EVT_CHECKBOX(XRCID("ID_MIDIMAP_CIRCULAR"), MidiMappingDialog::onCircular)
    EVT_BUTTON(XRCID("ID_MIDI_LEARN_BUTTON"), MidiMappingDialog::onLearn)
    EVT_TEXT(XRCID("ID_MIDIMAP_SENSITIVITY_DISPLAY"), MidiMappingDialog::onSensitivityTextChanged)
    EVT_TEXT(XRCID("ID_MIDIMAP_MIN_DISPLAY"), MidiMappingDialog::onMinTextChanged)
    EVT_TEXT(XRCID("ID_MIDIMAP_MAX_DISPLAY"), MidiMappingDialog::onMaxTextChanged)
wxEND_EVENT_TABLE()
    // clang-format on

    MidiMappingDialog::MidiMappingDialog(MappingTarget& target, wxWindow* window)
    : MappingDialogFrame(target, window)
{
}

MidiMappingDialog::~MidiMappingDialog()
{
    if (learning_)
        listen(false);
}

void MidiMappingDialog::listen(bool on)
{
    if (MultiMIDIInputAdapter* midi = MultiMIDIInputAdapter::Instance())
    {
        if (on)
            midi->AddSniffer(*this);
        else
            midi->RemoveSniffer(*this);
    }
}

ChannelMapping* MidiMappingDialog::getMapping()
{
    return AssignableWidget::FindChannelMapping(target_, 1);
}

bool MidiMappingDialog::Init()
{
    std::wstring current = AssignableWidget::GetMidiSourceURL(target_);
    device_ = L"all";
    channel_ = L"omni";
    type_ = L"cc";
    number_ = 0;
    minimum_ = 0.0f;
    maximum_ = 10000.0f;
    sensitivity_ = 100.0f;
    incremental_ = highResolution_ = circular_ = false;
    ccMode_ = 0;

    channelChoice_ = XRCCTRL(*this, "ID_MIDIMAP_CHANNEL", wxChoice);
    typeChoice_ = XRCCTRL(*this, "ID_MIDIMAP_TYPE", wxChoice);
    numberSpin_ = XRCCTRL(*this, "ID_MIDIMAP_VALUE", wxSpinCtrl);
    incrementalBox_ = XRCCTRL(*this, "ID_MIDIMAP_INCREMENTAL", wxCheckBox);
    highResolutionBox_ = XRCCTRL(*this, "ID_MIDIMAP_HIGHRESOLUTION", wxCheckBox);
    encodingChoice_ = XRCCTRL(*this, "ID_MIDIMAP_INCTYPE", wxChoice);
    circularBox_ = XRCCTRL(*this, "ID_MIDIMAP_CIRCULAR", wxCheckBox);
    sensitivityPair_.Find(*this, "ID_MIDIMAP_SENSITIVITY_VALUE", "ID_MIDIMAP_SENSITIVITY_DISPLAY",
                          "ID_MIDIMAP_SENSITIVITY_LABEL");
    minimumPair_.Find(*this, "ID_MIDIMAP_MINVALUE", "ID_MIDIMAP_MIN_DISPLAY", "ID_MIDIMAP_MINLABEL");
    maximumPair_.Find(*this, "ID_MIDIMAP_MAXVALUE", "ID_MIDIMAP_MAX_DISPLAY", "ID_MIDIMAP_MAXLABEL");
    findButtons("ID_MIDI_LEARN_BUTTON");

    initFromChannelStr(current);
    CentreOverMainWindow(*this);
    LogPartsWhenShown(L"Midi mapping dialog", {{"ID_MIDI_LEARN_BUTTON", "learn"},
                                               {"ID_MIDIMAP_VALUE", "number"},
                                               {"ID_MIDIMAP_MIN_DISPLAY", "minimum"},
                                               {"wxID_APPLY", "apply"},
                                               {"wxID_CANCEL", "cancel"},
                                               {"wxID_OK", "OK"}});
    return true;
}

void MidiMappingDialog::initFromChannelStr(const std::wstring& text)
{
    ChannelMapping* mapping = getMapping();
    incremental_ = highResolution_ = circular_ = false;
    ccMode_ = 0;

    if (!text.empty())
    {
        StringTokenizer fields(text.c_str(), 1, L":");
        // Field 1 is the class word ("midi"); a shorter string keeps the texts it does not give.
        Token* field = fields.first ? fields.first->next : nullptr;
        if (field)
        {
            device_ = field->text;
            field = field->next;
        }
        if (field)
        {
            channel_ = field->text;
            field = field->next;
        }
        if (field)
        {
            type_ = field->text;
            field = field->next;
        }
        if (field && field->isInt)
            number_ = field->intValue;
    }
    if (mapping)
    {
        const MappingRange& range = mapping->GetRange();
        minimum_ = range.minimum * 10000.0f;
        maximum_ = range.maximum * 10000.0f;
        sensitivity_ = range.sensitivity * 100.0f;
    }

    if (type_.size() > 2 && type_.compare(0, 2, L"cc") == 0)
    {
        const wchar_t option = type_[2];
        if (option == L'|')
        {
            highResolution_ = true;
            ccMode_ = 1;
        }
        else
        {
            incremental_ = true;
            ccMode_ = option == L'-' ? 3 : option == L'_' ? 4 : option == L'=' ? 5 : 2;
            if (option == L'*')
                circular_ = true;
        }
        if (type_.size() > 3)
            circular_ = true;
        type_ = L"cc";
    }
    if (incremental_ && encodingChoice_)
        encodingChoice_->SetSelection(ccMode_ - 2);

    if (channelChoice_)
    {
        int entry = kOmniEntry;
        if (channel_ != L"omni")
        {
            entry = static_cast<int>(std::wcstol(channel_.c_str(), nullptr, 10));
            // A channel beyond the sixteen of MIDI reads as all of them.
            if (entry < 0 || entry > 15)
                entry = kOmniEntry;
        }
        channelChoice_->SetSelection(entry);
    }

    int typeEntry = 0;
    if (type_ == L"cc")
        typeEntry = 1;
    else if (type_ == L"pb")
        typeEntry = 2;
    else if (type_ == L"cat")
        typeEntry = 3;
    if (typeChoice_)
        typeChoice_->SetSelection(typeEntry);
    enable(numberSpin_, typeEntry <= 1);

    if (numberSpin_)
        numberSpin_->SetValue(number_);
    if (incrementalBox_)
        incrementalBox_->SetValue(incremental_);
    if (highResolutionBox_)
        highResolutionBox_->SetValue(highResolution_);
    if (circularBox_)
        circularBox_->SetValue(circular_);
    minimumPair_.Set(minimum_, true);
    maximumPair_.Set(maximum_, true);
    sensitivityPair_.Set(sensitivity_, false);

    enable(incrementalBox_, typeEntry == 1);
    enable(highResolutionBox_, typeEntry == 1);
    const bool relative = checked(incrementalBox_);
    enable(circularBox_, relative);
    sensitivityPair_.Enable(relative, false);
    enable(encodingChoice_, incremental_);
    if (isCell())
    {
        // A cell's trigger carries no range.
        enable(incrementalBox_, false);
        enable(highResolutionBox_, false);
        enable(circularBox_, false);
        sensitivityPair_.Enable(false, true);
        minimumPair_.Enable(false, true);
        maximumPair_.Enable(false, true);
    }
}

std::wstring MidiMappingDialog::BuildChannelString() const
{
    const std::wstring number = std::to_wstring(numberSpin_ ? numberSpin_->GetValue() : number_);
    std::wstring channel = L"omni";
    if (channelChoice_)
    {
        const int entry = channelChoice_->GetSelection();
        channel = entry > 15 ? channelChoice_->GetString(entry).ToStdWstring()
                             : std::to_wstring(entry < 0 ? 0 : entry);
    }
    std::wstring text = L"midi:" + device_ + L":" + channel + L":";
    switch (typeChoice_ ? typeChoice_->GetSelection() : 1)
    {
    case 1:
    {
        text += L"cc";
        if (enabledAndChecked(incrementalBox_))
        {
            const int encoding = encodingChoice_ ? encodingChoice_->GetSelection() : 0;
            text += kEncodings[encoding >= 0 && encoding < 4 ? encoding : 0];
        }
        if (enabledAndChecked(highResolutionBox_))
            text += L"|";
        if (enabledAndChecked(circularBox_))
            text += L"*";
        text += L":" + number;
        break;
    }
    case 2:
        text += L"pb";
        break;
    case 3:
        text += L"cat";
        break;
    default:
        text += L"note:" + number;
        break;
    }
    return text;
}

MappingRange MidiMappingDialog::BuildRange() const
{
    MappingRange range;
    range.sensitivity = enabledAndChecked(incrementalBox_) ? sensitivityPair_.GetPosition() / 100.0f : 1.0f;
    range.minimum = minimumPair_.GetPosition() / 10000.0f;
    range.maximum = maximumPair_.GetPosition() / 10000.0f;
    return range;
}

void MidiMappingDialog::applyValues()
{
    auto* command = new MIDIAssignmentCommand(target_, BuildChannelString(), window_);
    command->SetRange(BuildRange());
    // The processor keeps the command on its undo stack, or frees it when it changed nothing.
    CommandProcessor::Instance()->Execute(*command);
}

void MidiMappingDialog::enableElements(bool on)
{
    enableButtons(on);
    enable(channelChoice_, on);
    enable(typeChoice_, on);
    enable(numberSpin_, on);
    enable(incrementalBox_, on);
    enable(circularBox_, on);
    enable(highResolutionBox_, on);
    enable(encodingChoice_, on);
    sensitivityPair_.Enable(on, false);
    minimumPair_.Enable(on, false);
    maximumPair_.Enable(on, false);
}

void MidiMappingDialog::stopSnitching()
{
    endLearning();
}

void MidiMappingDialog::OnMidiEvent(MidiEvent& event)
{
    if (!learning_)
        return;
    std::wstring name = MappingManager::GetMidiEventChannelName(event);
    if (name.empty())
        return;
    if (name.find(L"cc") != std::wstring::npos)
        if (MultiMIDIInputAdapter* midi = MultiMIDIInputAdapter::Instance())
            name = midi->GetCCChannelFullPath(name);
    hear(name);
}

void MidiMappingDialog::takeLearned(const std::wstring& name)
{
    initFromChannelStr(name);
}

void MidiMappingDialog::onTypeChanged(wxCommandEvent&)
{
    const int entry = typeChoice_ ? typeChoice_->GetSelection() : 0;
    enable(numberSpin_, entry == 0 || entry == 1);
    enable(incrementalBox_, entry == 1);
    enable(highResolutionBox_, entry == 1);
    const bool relative = checked(incrementalBox_);
    enable(circularBox_, relative);
    enable(encodingChoice_, relative);
    sensitivityPair_.Enable(relative, false);
}

void MidiMappingDialog::onSensitivityChanged(wxScrollEvent&)
{
    sensitivityPair_.OnSlider();
}

void MidiMappingDialog::onMinChanged(wxScrollEvent&)
{
    minimumPair_.OnSlider();
}

void MidiMappingDialog::onMaxChanged(wxScrollEvent&)
{
    maximumPair_.OnSlider();
}

void MidiMappingDialog::onIncremental(wxCommandEvent&)
{
    const bool relative = checked(incrementalBox_);
    enable(circularBox_, relative);
    if (circularBox_)
        circularBox_->SetValue(false);
    enable(encodingChoice_, relative);
    if (highResolutionBox_)
        highResolutionBox_->SetValue(false);
    sensitivityPair_.Enable(relative, false);
}

void MidiMappingDialog::onHighRes(wxCommandEvent& event)
{
    if (incrementalBox_)
        incrementalBox_->SetValue(false);
    // Then as for the incremental box, unchecked; the 14-bit box itself stays as clicked.
    const bool highResolution = checked(highResolutionBox_);
    onIncremental(event);
    if (highResolutionBox_)
        highResolutionBox_->SetValue(highResolution);
}

void MidiMappingDialog::onCircular(wxCommandEvent&)
{
    sensitivityPair_.Enable(checked(incrementalBox_), false);
}

void MidiMappingDialog::onLearn(wxCommandEvent&)
{
    startLearning();
}

void MidiMappingDialog::onSensitivityTextChanged(wxCommandEvent&)
{
    sensitivityPair_.OnText(10, 1000);
}

void MidiMappingDialog::onMinTextChanged(wxCommandEvent&)
{
    minimumPair_.OnText(0, 10000);
}

void MidiMappingDialog::onMaxTextChanged(wxCommandEvent&)
{
    maximumPair_.OnText(0, 10000);
}
