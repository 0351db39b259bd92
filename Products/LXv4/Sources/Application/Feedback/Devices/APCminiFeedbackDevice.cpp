/*
 * Drives an APC mini through the user's mappings. After the base has opened the interface, onInit
 * sends the mode message with the model byte given to the constructor; from then on
 * updateLayerStates refreshes the lamps in mixer mode, and onClose darkens the pads before the
 * base closes the output.
 */
#include "Application/Feedback/Devices/APCminiFeedbackDevice.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "Model/Layer.h"
#include "Model/LayerList.h"
#include "Services/MidiOutDevice.h"

bool APCminiFeedbackDevice::onInit()
{
    // output_ is used without a test below, so a failed base start must leave here.
    if (!GenericMidiFeedbackDevice::onInit())
        return false;
    const unsigned char mode[] = {0xF0, 0x47, 0x00, model_, 0x60, 0x00, 0x04, 0x00, 0x01, 0x01, 0x01, 0xF7};
    output_->SendSYSEXBuffer(mode, static_cast<int>(sizeof(mode)));
    return true;
}

void APCminiFeedbackDevice::onClose()
{
    // The controller drops messages that come too fast: one pad per millisecond.
    if (output_)
        for (int note = 0; note < 127; ++note)
        {
            // The pauses block the calling thread for at least 127 ms in all.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            output_->SendShort(0x90, static_cast<unsigned char>(note), 0);
        }
    GenericMidiFeedbackDevice::onClose();
}

void APCminiFeedbackDevice::updateLayerStates(Layer& selectedLayer)
{
    if (!isMixerMode())
        return;
    LayerList& layers = *LayerList::Instance();
    wchar_t path[64];
    for (int n = 8; n >= 1; --n)
    {
        // Layer numbers run against the indexes: number 8 is index 0 and number 1 is index 7.
        Layer& layer = layers.GetLayer(8 - n);
        const bool selected = layer.GetIndex() == selectedLayer.GetIndex();
        std::swprintf(path, 64, L"/layer/%d/SELECT", n);
        const std::wstring select = midiMappingOf(path);
        if (!select.empty())
            sendMessageForString(select, selected ? 127 : 0, true);
        // The rows below use "/layer/selected/" paths, which have no layer number, so just the
        // selected layer may write them; another layer would overwrite its lamps.
        if (!selected)
            continue;
        const struct
        {
            const wchar_t* path;
            bool on;
        } rows[] = {
            {L"/layer/selected/DECKA", layer.GetDeck() == DeckSelector_A},
            {L"/layer/selected/DECKB", layer.GetDeck() == DeckSelector_B},
            {L"/layer/selected/PLAYSTOP", IsPausedOrFrozen(layer)},
            {L"/layer/selected/KILL", layer.IsRunning()},
        };
        for (const auto& row : rows)
        {
            const std::wstring address = midiMappingOf(row.path);
            if (!address.empty())
                sendMessageForString(address, row.on ? 1 : 0, true);
        }
    }
}

int APCminiFeedbackDevice::getValueFromCell(Layer* selectedLayer, LXv4::Cell& cell,
                                            LXv4::Cell* const sources[8])
{
    // In mixer mode a filled cell that no layer plays shows 5, the selected layer's source 1, and
    // 2 while that layer is paused or frozen.
    static const CellPalette kPalette = {0, 1, 5, 1, 2, 3, 4, 5};
    return paletteValue(kPalette, selectedLayer, cell, sources);
}
