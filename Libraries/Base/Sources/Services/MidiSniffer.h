#pragma once

class MidiEvent;

// Listens to every event a MIDI device drains (learn mode, mapping dialogs, the all-devices adapter).
class MidiSniffer
{
public:
    virtual ~MidiSniffer() = default;
    virtual void OnMidiEvent(MidiEvent& event) = 0;
};
