#pragma once

#include <cstdint>

// One MIDI message as three bytes, queued by input threads and consumed on the GUI thread.
class MidiEvent
{
public:
    MidiEvent(std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
        : status(status), data1(data1), data2(data2)
    {
    }
    virtual ~MidiEvent() = default;

    std::uint8_t status;
    std::uint8_t data1;
    std::uint8_t data2;
};
