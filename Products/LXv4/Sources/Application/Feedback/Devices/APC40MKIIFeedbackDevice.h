#pragma once

#include <atomic>

#include "Application/Feedback/Devices/GenericMidiFeedbackDevice.h"
#include "Services/MidiReceptor.h"

// Hears the controller's system-exclusive replies: an APC40 mkII identity reply is answered with
// the introduction message that puts it in its Ableton mode.
// Runs on the MIDI input thread; the output pointer is set and cleared on the UI thread.
class MKIIReceptor : public MidiReceptor
{
public:
    void ProcessMessage(void* data, int length) override;
    void SetOutput(MidiOutDevice* output) { output_.store(output); }

private:
    std::atomic<MidiOutDevice*> output_{nullptr};
};

// Akai APC40 mkII: asks the controller who it is at open, pulses the lamps of running and paused
// layers, shows the active matrix bank and the crossfader transition selection, and makes the
// deck buttons cycle while it is open.
class APC40MKIIFeedbackDevice : public GenericMidiFeedbackDevice
{
public:
    explicit APC40MKIIFeedbackDevice(FeedbackDeviceFactory* factory) : GenericMidiFeedbackDevice(factory) {}
    ~APC40MKIIFeedbackDevice() override;

    void OnTransitionChange(int slot) override;

    // The pulse ramps shared by every mkII device: the "on" and "pause" counters.
    static void ResetPulse();

protected:
    bool onInit() override;
    void onClose() override;
    void updateLayerStates(Layer& selectedLayer) override;
    int getValueFromCell(Layer* selectedLayer, LXv4::Cell& cell, LXv4::Cell* const sources[8]) override;
    int layerButtonValue(int button, Layer& layer, bool selected) override;

private:
    void detach();

    MKIIReceptor receptor_;
    bool attached_ = false;
    int onValue_ = 0;
    int pauseValue_ = 0;
};
