#pragma once

#include <string>

#include "Services/MidiSniffer.h"
#include "UI/MappingDialogFrame.h"

class wxChoice;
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
    MidiMappingDialog(MappingTarget& target, wxWindow* window) : MappingDialogFrame(target, window, 1) {}
    ~MidiMappingDialog() override { leaveService(); }

    // Reads the target's mapping, finds the controls and fills them; always true.
    bool Init();
    // Parses a MIDI channel string ("midi:" device ":" channel ":" type [":" number]) into the
    // controls; the range comes from the target's mapping when it has one.
    void initFromChannelStr(const std::wstring& channel);
    void applyValues() override;
    void enableElements(bool enable) override;
    void stopSnitching() override;
    void OnMidiEvent(MidiEvent& event) override;

    // What applyValues writes, from the controls.
    std::wstring BuildChannelString() const;

private:
    void onTypeChanged(wxCommandEvent& event);
    void onIncremental(wxCommandEvent& event);
    void onHighRes(wxCommandEvent& event);
    void listen(bool on) override;
    // The name learned by OnMidiEvent, taken over once the adapter has finished calling its
    // listeners (they must not unregister while it walks them).
    void takeLearned(const std::wstring& name) override;

    std::wstring device_ = L"all";
    std::wstring channel_ = L"omni";
    std::wstring type_ = L"cc";
    bool highResolution_ = false;
    int number_ = 0;
    int ccMode_ = 0; // 0 plain, 1 14 bits, 2 "+", 3 "-", 4 "_", 5 "="

    wxChoice* channelChoice_ = nullptr;
    wxChoice* typeChoice_ = nullptr;
    wxSpinCtrl* numberSpin_ = nullptr;
    wxCheckBox* highResolutionBox_ = nullptr;
    wxChoice* encodingChoice_ = nullptr;
};
