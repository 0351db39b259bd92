#pragma once

#include <cstdint>

// What kind of input last set a channel: consumers choose edge- or level-triggered handling by it.
enum TriggerSource : std::int32_t
{
    TriggerSourceDiscrete = 0,   // note, key, button; the initial value of every channel
    TriggerSourceContinuous = 1, // MIDI control change
};
