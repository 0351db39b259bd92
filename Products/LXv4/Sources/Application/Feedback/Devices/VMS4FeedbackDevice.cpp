/*
 * Reduces the generic device's colours to lamp values of 0 and 1, with 127 for the selected
 * layer's SELECT, and blanks fixed note ranges at close.
 */
#include "Application/Feedback/Devices/VMS4FeedbackDevice.h"

#include "Model/Layer.h"
#include "Services/MidiOutDevice.h"

void VMS4FeedbackDevice::onClose()
{
    // A note-on with velocity 0 counts as a note-off in MIDI; these go out before the base class
    // does its own closing.
    if (output_)
    {
        const int ranges[][2] = {{65, 75}, {31, 41}, {65, 75}};
        for (const auto& range : ranges)
            for (int note = range[0]; note <= range[1]; ++note)
                output_->SendShort(0x90, static_cast<unsigned char>(note), 0);
    }
    GenericMidiFeedbackDevice::onClose();
}

int VMS4FeedbackDevice::getValueFromCell(Layer* selectedLayer, LXv4::Cell& cell, LXv4::Cell* const sources[8])
{
    static const CellPalette kPalette = {0, 1, 0, 1, 1, 1, 1, 0};
    return paletteValue(kPalette, selectedLayer, cell, sources);
}

int VMS4FeedbackDevice::layerButtonValue(int button, Layer& layer, bool selected)
{
    switch (button)
    {
    case Button_Select:
        return selected ? 127 : 0;
    case Button_PlayStop:
        return IsPausedOrFrozen(layer) ? 0 : (layer.IsRunning() ? 1 : 0);
    case Button_Kill:
        return layer.IsRunning() ? 1 : 0;
    default:
        return -1; // no deck lamps
    }
}
