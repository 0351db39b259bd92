#pragma once

#include "Services/Channel.h"

// How a control-change value is read.
enum MidiControllerType : std::int32_t
{
    MidiControllerAbsolute = 0,        // 7-bit
    MidiControllerAbsolute14 = 1,      // this controller the high part, controller + 32 the low part
    MidiControllerRelativeTwos = 2,    // 1-64 up, 65-127 down (two's complement)
    MidiControllerRelativeSign = 3,    // 1-64 up, 65-127 down by value - 64
    MidiControllerRelativeInvSign = 4, // 1-64 down, 65-127 up by value - 64
    MidiControllerRelativeOffset = 5,  // below 64 down, above 64 up
};

// The channel of one MIDI note, controller, aftertouch, pitch bend or activity. Its settings are
// changed under the owning device's mutex.
class MidiChannel : public Channel
{
public:
    explicit MidiChannel(const std::wstring& name) : Channel(name) {}

    void SetControllerType(MidiControllerType type) { controllerType_ = type; }
    MidiControllerType GetControllerType() const { return controllerType_; }
    void SetToggle(bool toggle) { toggle_ = toggle; }
    bool IsToggle() const { return toggle_; }
    void SetCircular(bool circular) { circular_ = circular; }
    bool IsCircular() const { return circular_; }
    void SetHiRes(bool hiRes) { hiRes_ = hiRes; }
    bool IsHiRes() const { return hiRes_; }
    void SetRange(int range) { range_ = range; }
    int GetRange() const { return range_; }

private:
    MidiControllerType controllerType_ = MidiControllerAbsolute;
    bool toggle_ = false;
    bool circular_ = false;
    bool hiRes_ = false;
    int range_ = 256;
};
