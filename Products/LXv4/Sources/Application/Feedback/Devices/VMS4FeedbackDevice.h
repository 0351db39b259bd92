#pragma once

#include "Application/Feedback/Devices/GenericMidiFeedbackDevice.h"

// American Audio VMS4.1: on/off lamps, no deck lamps; its pad lamps off at close. The VMS2 is
// the same.
class VMS4FeedbackDevice : public GenericMidiFeedbackDevice
{
public:
    explicit VMS4FeedbackDevice(FeedbackDeviceFactory* factory) : GenericMidiFeedbackDevice(factory) {}

protected:
    void onClose() override;
    int getValueFromCell(Layer* selectedLayer, LXv4::Cell& cell, LXv4::Cell* const sources[8]) override;
    int layerButtonValue(int button, Layer& layer, bool selected) override;
};

class VMS2FeedbackDevice : public VMS4FeedbackDevice
{
public:
    explicit VMS2FeedbackDevice(FeedbackDeviceFactory* factory) : VMS4FeedbackDevice(factory) {}
};
