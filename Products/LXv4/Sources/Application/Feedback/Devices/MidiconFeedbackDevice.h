#pragma once

#include "Application/Feedback/Devices/GenericMidiFeedbackDevice.h"

// Elation Midicon: fixed lamps of its own besides the mapped cells: one note per layer, one per
// crossfader transition slot, and two controllers showing the selected layer and the active bank.
class MidiconFeedbackDevice : public GenericMidiFeedbackDevice
{
public:
    explicit MidiconFeedbackDevice(FeedbackDeviceFactory* factory) : GenericMidiFeedbackDevice(factory) {}

    void OnTransitionChange(int slot) override;

protected:
    bool onInit() override;
    void onClose() override;
    void updateLayerStates(Layer& selectedLayer) override;
    void updateBankState(Bank* bank) override;
    int getValueFromCell(Layer* selectedLayer, LXv4::Cell& cell, LXv4::Cell* const sources[8]) override;

private:
    void cleanLeds();

    // Layer numbers 1 to 8.
    static constexpr int kLayerNotes[8] = {31, 34, 37, 40, 43, 46, 49, 52};
    int lastTransitionSlot_ = 0;
};
