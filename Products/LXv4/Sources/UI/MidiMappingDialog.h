#pragma once

#include <string>

#include "Model/Mappings/ChannelMapping.h"
#include "Model/Mappings/MappingTarget.h"
#include "Services/MidiSniffer.h"
#include "UI/MappingDialogFrame.h"
#include "UI/MappingRangeControls.h"

class wxCheckBox;
class wxChoice;
class wxCommandEvent;
class wxScrollEvent;
class wxSpinCtrl;

// How one mapping target is driven by MIDI: channel, message type and number, how a controller
// value is read (absolute, one of four incremental encodings, 14 bits, wrapping), and the range and
// sensitivity. Shows the target's mapping, learns one from the next MIDI message heard, and writes
// it back as one undoable assignment. Loaded by the caller from "ID_MIDI_MAPPING_DIALOG"; GUI
// thread only (the "all" MIDI adapter calls it from the control tick).
class MidiMappingDialog : public MappingDialogFrame, public MidiSniffer
{
public:
    // window: the control that opened the dialog, repainted by the assignment; none hides Apply.
    MidiMappingDialog(MappingTarget& target, wxWindow* window);
    ~MidiMappingDialog() override;

    // Reads the target's mapping, finds the controls and fills them; always true.
    bool Init();
    ChannelMapping* getMapping();
    // Parses a MIDI channel string ("midi:" device ":" channel ":" type [":" number]) into the
    // controls; the range comes from the target's mapping when it has one.
    void initFromChannelStr(const std::wstring& channel);
    void applyValues() override;
    void enableElements(bool enable) override;
    void stopSnitching() override;
    void OnMidiEvent(MidiEvent& event) override;

    // What applyValues writes, from the controls.
    std::wstring BuildChannelString() const;
    MappingRange BuildRange() const;

private:
    void onTypeChanged(wxCommandEvent& event);
    void onSensitivityChanged(wxScrollEvent& event);
    void onMinChanged(wxScrollEvent& event);
    void onMaxChanged(wxScrollEvent& event);
    void onIncremental(wxCommandEvent& event);
    void onHighRes(wxCommandEvent& event);
    void onCircular(wxCommandEvent& event);
    void onLearn(wxCommandEvent& event);
    void onSensitivityTextChanged(wxCommandEvent& event);
    void onMinTextChanged(wxCommandEvent& event);
    void onMaxTextChanged(wxCommandEvent& event);
    void listen(bool on) override;
    // The name learned by OnMidiEvent, taken over once the adapter has finished calling its
    // listeners (they must not unregister while it walks them).
    void takeLearned(const std::wstring& name) override;

    std::wstring device_ = L"all";
    std::wstring channel_ = L"omni";
    std::wstring type_ = L"cc";
    bool incremental_ = false;
    bool highResolution_ = false;
    bool circular_ = false;
    int number_ = 0;
    float minimum_ = 0.0f;
    float maximum_ = 10000.0f;
    float sensitivity_ = 100.0f;
    int ccMode_ = 0; // 0 plain, 1 14 bits, 2 "+", 3 "-", 4 "_", 5 "="

    wxChoice* channelChoice_ = nullptr;
    wxChoice* typeChoice_ = nullptr;
    wxSpinCtrl* numberSpin_ = nullptr;
    wxCheckBox* incrementalBox_ = nullptr;
    wxCheckBox* highResolutionBox_ = nullptr;
    wxChoice* encodingChoice_ = nullptr;
    wxCheckBox* circularBox_ = nullptr;
    MappingRangePair sensitivityPair_;
    MappingRangePair minimumPair_;
    MappingRangePair maximumPair_;

    wxDECLARE_EVENT_TABLE();
};
