#pragma once

// Receives complete system-exclusive messages (0xF0 … 0xF7) on the MIDI input thread; the data
// belongs to the device and is valid only during the call.
class MidiReceptor
{
public:
    virtual ~MidiReceptor() = default;
    virtual void ProcessMessage(void* data, int length) = 0;
};
