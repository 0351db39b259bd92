#pragma once

#include "Application/Feedback/Devices/GenericMidiFeedbackDevice.h"

// Akai APC40: put in its Ableton mode at open (its model byte in the mode message), lamp colours
// from the mappings' notes, all clip lamps off at close.
class APC40FeedbackDevice : public GenericMidiFeedbackDevice
{
public:
    explicit APC40FeedbackDevice(FeedbackDeviceFactory* factory, unsigned char model = 0x73)
        : GenericMidiFeedbackDevice(factory), model_(model)
    {
    }

protected:
    bool onInit() override;
    void onClose() override;
    int getValueFromCell(Layer* selectedLayer, LXv4::Cell& cell, LXv4::Cell* const sources[8]) override;
    int layerButtonValue(int button, Layer& layer, bool selected) override;

private:
    unsigned char model_;
};

// Akai APC20: the APC40's messages with its own model byte.
class APC20FeedbackDevice : public APC40FeedbackDevice
{
public:
    explicit APC20FeedbackDevice(FeedbackDeviceFactory* factory) : APC40FeedbackDevice(factory, 0x7B) {}
};
