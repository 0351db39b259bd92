/*
 * Sends a MIDI controller its mode message once the generic device has initialised, turns cells
 * and layer buttons into lamp values, and sends note-offs before the generic device closes.
 */
#include "Application/Feedback/Devices/APC40FeedbackDevice.h"

#include "Model/Layer.h"
#include "Services/MidiOutDevice.h"

bool APC40FeedbackDevice::onInit()
{
    if (!GenericMidiFeedbackDevice::onInit())
        return false;
    // 0xF0 and 0xF7 frame the system exclusive message; model_ fills its fourth byte.
    const unsigned char mode[] = {0xF0, 0x47, 0x00, model_, 0x60, 0x00, 0x04, 0x42, 0x01, 0x01, 0x01, 0xF7};
    output_->SendSYSEXBuffer(mode, static_cast<int>(sizeof(mode)));
    return true;
}

void APC40FeedbackDevice::onClose()
{
    // Without an output nothing is sent; otherwise notes 48 to 60 go off on eight channels, 104
    // messages in all.
    if (output_)
        for (int channel = 0; channel < 8; ++channel)
            for (int note = 48; note <= 60; ++note)
                output_->SendShort(static_cast<unsigned char>(0x80 + channel),
                                   static_cast<unsigned char>(note), 127);
    GenericMidiFeedbackDevice::onClose();
}

int APC40FeedbackDevice::getValueFromCell(Layer* selectedLayer, LXv4::Cell& cell,
                                          LXv4::Cell* const sources[8])
{
    static const CellPalette kPalette = {0, 1, 3, 1, 2, 5, 6, 3};
    return paletteValue(kPalette, selectedLayer, cell, sources);
}

int APC40FeedbackDevice::layerButtonValue(int button, Layer& layer, bool selected)
{
    if (button == Button_Select)
        return selected ? 127 : 0;
    return colourLampValue(button, layer);
}
