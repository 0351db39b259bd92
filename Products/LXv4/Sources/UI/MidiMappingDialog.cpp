/*
 * Translates between a MIDI channel string and the controls of the dialog. Init reads the target's
 * string and initFromChannelStr spreads it over the controls; applyValues builds a new string from
 * the controls and hands it to an assignment command. While learning, OnMidiEvent names the
 * incoming message and passes the name to hear, and takeLearned later sends it through the same
 * parser. Incremental reading and 14 bits exclude each other, which the check box handlers
 * enforce.
 */
#include "UI/MidiMappingDialog.h"

#include <string>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/spinctrl.h>
#include <wx/xrc/xmlres.h>

#include "Application/Commands/AssignmentCommand.h"
#include "Application/MappingManager.h"
#include "Controllers/MultiMIDIInputAdapter.h"
#include "Framework/StringTokenizer.h"
#include "UIBase/Widgets/AssignableWidget.h"

namespace
{
// Entries 0 to 15 of the channel choice are the channels as written in the string; this one
// follows them and stands for all channels.
constexpr int kOmniEntry = 16;
// The order must match the entries of the encoding choice and ccMode_ 2 to 5: "_" is entry 2 here
// and mode 4 there.
constexpr const wchar_t* kEncodings[4] = {L"+", L"-", L"_", L"="};
} // namespace

void MidiMappingDialog::listen(bool on)
{
    listenTo(MultiMIDIInputAdapter::Instance(), static_cast<MidiSniffer&>(*this), on);
}

bool MidiMappingDialog::Init()
{
    std::wstring current = AssignableWidget::GetMidiSourceURL(target_);
    // Defaults come before parsing, because the parser leaves alone whatever a short or empty
    // string does not give.
    device_ = L"all";
    channel_ = L"omni";
    type_ = L"cc";
    number_ = 0;
    resetRange();
    highResolution_ = false;
    ccMode_ = 0;

    channelChoice_ = XRCCTRL(*this, "ID_MIDIMAP_CHANNEL", wxChoice);
    typeChoice_ = XRCCTRL(*this, "ID_MIDIMAP_TYPE", wxChoice);
    numberSpin_ = XRCCTRL(*this, "ID_MIDIMAP_VALUE", wxSpinCtrl);
    highResolutionBox_ = XRCCTRL(*this, "ID_MIDIMAP_HIGHRESOLUTION", wxCheckBox);
    encodingChoice_ = XRCCTRL(*this, "ID_MIDIMAP_INCTYPE", wxChoice);
    findControls("ID_MIDI_LEARN_BUTTON", "ID_MIDIMAP", 10, true);
    Bind(wxEVT_CHOICE, &MidiMappingDialog::onTypeChanged, this, XRCID("ID_MIDIMAP_TYPE"));
    Bind(wxEVT_CHECKBOX, &MidiMappingDialog::onIncremental, this, XRCID("ID_MIDIMAP_INCREMENTAL"));
    Bind(wxEVT_CHECKBOX, &MidiMappingDialog::onHighRes, this, XRCID("ID_MIDIMAP_HIGHRESOLUTION"));

    // Comes after the controls are found, since the parser writes its results straight into them.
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
    // Cleared here as well as in Init, because learning parses again in the same dialog and
    // options of the previous mapping must not carry over.
    incremental_ = highResolution_ = circular_ = false;
    ccMode_ = 0;

    if (!text.empty())
    {
        StringTokenizer fields(text.c_str(), 1, L":");
        // Field 1 is the class word ("midi"); a shorter string keeps the texts it does not give.
        Token* field = fields.first ? fields.first->next : nullptr;
        // "midi:all:0:cc+:7" gives device "all", channel "0" and type "cc+", which leaves 7 for
        // the number below. A type without a number, such as "pb", leaves number_ unchanged.
        for (std::wstring* kept : {&device_, &channel_, &type_})
            if (field)
            {
                *kept = field->text;
                field = field->next;
            }
        if (field && field->isInt)
            number_ = field->intValue;
    }
    readRange();

    // Options follow directly after "cc". For "cc-*" the option is "-", so the mapping is
    // incremental with mode 3, and the fourth character makes it wrap.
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
        // Stripped of its options, the type can match the plain "cc" test below.
        type_ = L"cc";
    }
    // Modes 2 to 5 map to encoding entries 0 to 3.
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
    // Only notes and controllers carry a number; BuildChannelString writes none for "pb" and
    // "cat".
    enable(numberSpin_, typeEntry <= 1);

    if (numberSpin_)
        numberSpin_->SetValue(number_);
    if (highResolutionBox_)
        highResolutionBox_->SetValue(highResolution_);
    showRange();

    enable(incrementalBox_, typeEntry == 1);
    enable(highResolutionBox_, typeEntry == 1);
    followIncremental();
    enable(encodingChoice_, incremental_);
    // Runs last, because the general enabling above would otherwise switch the 14-bit box on again
    // for a cell.
    if (isCell())
    {
        disableRangeForCell();
        enable(highResolutionBox_, false);
    }
}

std::wstring MidiMappingDialog::BuildChannelString() const
{
    const std::wstring number = std::to_wstring(numberSpin_ ? numberSpin_->GetValue() : number_);
    std::wstring channel = L"omni";
    if (channelChoice_)
    {
        const int entry = channelChoice_->GetSelection();
        // The entry after the sixteen channels contributes its own text, which the parser
        // recognises as all channels when it reads "omni". No selection (-1) counts as channel 0.
        channel = entry > 15 ? channelChoice_->GetString(entry).ToStdWstring()
                             : std::to_wstring(entry < 0 ? 0 : entry);
    }
    // The device has no control of its own here, so the one last parsed is written back unchanged.
    std::wstring text = L"midi:" + device_ + L":" + channel + L":";
    // A missing type control is treated as a controller, while a control with no selection (-1)
    // falls to the default and gives a note.
    switch (typeChoice_ ? typeChoice_->GetSelection() : 1)
    {
    case 1:
    {
        text += L"cc";
        if (enabledAndChecked(incrementalBox_))
        {
            const int encoding = encodingChoice_ ? encodingChoice_->GetSelection() : 0;
            // A selection outside 0 to 3 falls back to "+". Entry 1 with device "all", channel 0
            // and number 7 gives "midi:all:0:cc-:7", or "midi:all:0:cc-*:7" with wrapping checked.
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

void MidiMappingDialog::applyValues()
{
    assign(new MIDIAssignmentCommand(target_, BuildChannelString(), window_));
}

void MidiMappingDialog::enableElements(bool on)
{
    enableShared(on);
    enable(channelChoice_, on);
    enable(typeChoice_, on);
    enable(numberSpin_, on);
    enable(highResolutionBox_, on);
    enable(encodingChoice_, on);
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
    // A message without a channel name is ignored, and learning goes on.
    if (name.empty())
        return;
    // Controller names are replaced by the path the adapter gives for them; other names are passed
    // on as they are.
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
    followIncremental();
    enable(encodingChoice_, checked(incrementalBox_));
}

void MidiMappingDialog::onIncremental(wxCommandEvent&)
{
    // Both options start unchecked after a change of the incremental box. Setting a check box from
    // code sends no event, so this does not call onHighRes in turn.
    if (circularBox_)
        circularBox_->SetValue(false);
    if (highResolutionBox_)
        highResolutionBox_->SetValue(false);
    followIncremental();
    enable(encodingChoice_, checked(incrementalBox_));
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
