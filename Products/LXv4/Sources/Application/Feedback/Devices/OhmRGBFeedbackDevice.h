#pragma once

#include "Application/Feedback/Devices/GenericMidiFeedbackDevice.h"

// Livid OhmRGB: colour values for cells and layer buttons, no messages of its own at open or
// close. The Numark ORBIT is the same scheme with its own colours.
class OhmRGBFeedbackDevice : public GenericMidiFeedbackDevice
{
public:
    // The SELECT colours: the selected layer (paused or not) and the other layers (running).
    struct SelectColours
    {
        int selectedPaused;
        int selected;
        int otherRunning;
    };

    explicit OhmRGBFeedbackDevice(FeedbackDeviceFactory* factory);

protected:
    OhmRGBFeedbackDevice(FeedbackDeviceFactory* factory, const CellPalette& cells,
                         const SelectColours& select);
    int getValueFromCell(Layer* selectedLayer, LXv4::Cell& cell, LXv4::Cell* const sources[8]) override;
    int layerButtonValue(int button, Layer& layer, bool selected) override;

private:
    CellPalette cells_;
    SelectColours select_;
};

class OrbitFeedbackDevice : public OhmRGBFeedbackDevice
{
public:
    explicit OrbitFeedbackDevice(FeedbackDeviceFactory* factory);
};
