/*
 * Supplies colour numbers to the generic MIDI device: a palette for the cells and three colours
 * for the SELECT buttons. The public constructor passes its numbers to the protected one, and
 * OrbitFeedbackDevice takes the same path with its own.
 */
#include "Application/Feedback/Devices/OhmRGBFeedbackDevice.h"

#include "Model/Layer.h"

OhmRGBFeedbackDevice::OhmRGBFeedbackDevice(FeedbackDeviceFactory* factory)
    : OhmRGBFeedbackDevice(factory, CellPalette{0, 127, 1, 127, 64, 4, 32, 1}, SelectColours{64, 127, 4})
{
}

OhmRGBFeedbackDevice::OhmRGBFeedbackDevice(FeedbackDeviceFactory* factory, const CellPalette& cells,
                                           const SelectColours& select)
    : GenericMidiFeedbackDevice(factory), cells_(cells), select_(select)
{
}

int OhmRGBFeedbackDevice::getValueFromCell(Layer* selectedLayer, LXv4::Cell& cell,
                                           LXv4::Cell* const sources[8])
{
    return paletteValue(cells_, selectedLayer, cell, sources);
}

int OhmRGBFeedbackDevice::layerButtonValue(int button, Layer& layer, bool selected)
{
    if (button != Button_Select)
        return colourLampValue(button, layer);
    // With the OhmRGB numbers the selected layer gives 127, or 64 while paused or frozen; another
    // layer gives 4 while running, else 0.
    if (selected)
        return IsPausedOrFrozen(layer) ? select_.selectedPaused : select_.selected;
    return layer.IsRunning() ? select_.otherRunning : 0;
}

OrbitFeedbackDevice::OrbitFeedbackDevice(FeedbackDeviceFactory* factory)
    : OhmRGBFeedbackDevice(factory, CellPalette{0, 12, 48, 12, 10, 52, 21, 48}, SelectColours{21, 12, 52})
{
}
