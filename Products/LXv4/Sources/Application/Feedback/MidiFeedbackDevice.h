#pragma once

#include "Application/Feedback/FeedbackDevice.h"

class MidiOutDevice;

// The base of the MIDI feedback devices: one MIDI output of the MIDI service (which owns it),
// opened when the device opens and closed when it closes.
class MidiFeedbackDevice : public FeedbackDevice
{
public:
    explicit MidiFeedbackDevice(FeedbackDeviceFactory* factory) : FeedbackDevice(factory, L"midi", true, 0.05)
    {
    }

    void SetInterface(MidiOutDevice* output) { output_ = output; }
    MidiOutDevice* GetInterface() const { return output_; }

protected:
    bool initInterface();
    void closeInterface();

    MidiOutDevice* output_ = nullptr; // not owned
};
