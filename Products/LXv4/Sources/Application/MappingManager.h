#pragma once

#include <string>

#include "Framework/T_Singleton.h"
#include "Services/KeyboardSniffer.h"
#include "Services/MidiEvent.h"
#include "Services/MidiSniffer.h"
#include "Services/OscSniffer.h"

// The listening half of learn mode: while a learn mode is on it hears all MIDI input, the
// computer keyboard or every OSC port, turns what it hears into the channel address that would
// receive it and sends that address as a learn event to the window that has the keyboard focus.
// UI thread only: MIDI and OSC arrive in the control tick's poll, keys from the keyboard service.
class MappingManager : public T_Singleton<MappingManager>,
                       public MidiSniffer,
                       public KeyboardSniffer,
                       public OscSniffer
{
public:
    ~MappingManager() override;

    // 0 off, 1 MIDI, 2 keyboard, 3 OSC. Listens only to the input of the new mode.
    void OnMappingEditionModeChanged(int mode);
    int GetMode() const { return mode_; }

    // "midi:all:%d:note:%d", "midi:all:%d:cc:%d", "midi:all:%d:pb", or empty for other messages.
    static std::wstring GetMidiEventChannelName(const MidiEvent& event);
    static std::wstring GetKeyboardEventChannelName(const std::wstring& key);

    void OnMidiEvent(MidiEvent& event) override;
    void OnKeyboardEvent(const std::wstring& key) override;
    void OnOscEvent(const std::wstring& port, const std::wstring& address) override;

    const std::wstring& GetLearnedMidiName() const { return midiName_; }
    const std::wstring& GetLearnedKeyboardName() const { return keyboardName_; }
    const std::wstring& GetLearnedOscName() const { return oscName_; }

private:
    void listen(int mode, bool on);

    int mode_ = 0;
    MidiEvent lastMidiEvent_{0, 0, 0};
    std::wstring midiName_;
    std::wstring keyboardName_;
    std::wstring oscName_;
    // Service-clock seconds of the last MIDI message learned: a burst learns its first message.
    double lastMidiTime_ = 0.0;
};
