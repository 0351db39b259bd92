#pragma once

#include "Application/Feedback/Devices/GenericMidiFeedbackDevice.h"

// Akai APC mini: its mode message at open; the eight layer SELECT lamps and the selected layer's
// deck, pause and kill lamps (through the "/layer/selected/" mappings); every pad off at close.
class APCminiFeedbackDevice : public GenericMidiFeedbackDevice
{
public:
    explicit APCminiFeedbackDevice(FeedbackDeviceFactory* factory, unsigned char model = 0x28)
        : GenericMidiFeedbackDevice(factory), model_(model)
    {
    }

protected:
    bool onInit() override;
    void onClose() override;
    void updateLayerStates(Layer& selectedLayer) override;
    int getValueFromCell(Layer* selectedLayer, LXv4::Cell& cell, LXv4::Cell* const sources[8]) override;

private:
    unsigned char model_;
};

// Akai APC Key 25: the APC mini's messages with its own model byte.
class APCKey25FeedbackDevice : public APCminiFeedbackDevice
{
public:
    explicit APCKey25FeedbackDevice(FeedbackDeviceFactory* factory) : APCminiFeedbackDevice(factory, 0x27) {}
};
