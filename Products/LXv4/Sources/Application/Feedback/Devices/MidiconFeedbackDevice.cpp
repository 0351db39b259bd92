/*
 * Adds fixed lamps to the mapped cells of the base class, sent straight to output_ rather than
 * through a mapping. cleanLeds puts them in a known dark state at both start and close, and the
 * update methods then switch off the old lamp before lighting the new one.
 */
#include "Application/Feedback/Devices/MidiconFeedbackDevice.h"

#include "Model/Bank.h"
#include "Model/Cell.h"
#include "Model/Layer.h"
#include "Services/MidiOutDevice.h"

void MidiconFeedbackDevice::cleanLeds()
{
    if (!output_)
        return;
    for (int note = 1; note <= 10; ++note)
        output_->SendShort(0x80, static_cast<unsigned char>(note), 127);
    for (int note : kLayerNotes)
        output_->SendShort(0x80, static_cast<unsigned char>(note), 127);
    output_->SendShort(0xB0, 12, 0);
    output_->SendShort(0xB0, 13, 0);
}

bool MidiconFeedbackDevice::onInit()
{
    if (!GenericMidiFeedbackDevice::onInit())
        return false;
    cleanLeds();
    return true;
}

void MidiconFeedbackDevice::onClose()
{
    cleanLeds();
    // Closed like every other MIDI device, so a Reset does not leave the output open.
    GenericMidiFeedbackDevice::onClose();
}

void MidiconFeedbackDevice::OnTransitionChange(int slot)
{
    if (!output_)
        return;
    // Slots 0 to 9 map to notes 1 to 10. Slots outside are clamped: -1 gives note 1 and 12 gives
    // note 10.
    auto note = [](int s) { return static_cast<unsigned char>((s < 0 ? 0 : (s > 9 ? 9 : s)) + 1); };
    // Off goes before on, so choosing the same slot again leaves its lamp lit.
    output_->SendShort(0x80, note(lastTransitionSlot_), 127);
    output_->SendShort(0x90, note(slot), 127);
    lastTransitionSlot_ = slot;
}

void MidiconFeedbackDevice::updateLayerStates(Layer& selectedLayer)
{
    if (!output_ || !isMixerMode())
        return;
    for (int note : kLayerNotes)
        output_->SendShort(0x80, static_cast<unsigned char>(note), 127);
    // Index 0 is layer number 8 and lights note 52; index 7 is number 1 and lights note 31.
    const int number = 8 - selectedLayer.GetIndex();
    output_->SendShort(0xB0, 12, static_cast<unsigned char>(number));
    if (number >= 1 && number <= 8)
        output_->SendShort(0x90, static_cast<unsigned char>(kLayerNotes[number - 1]), 127);
}

void MidiconFeedbackDevice::updateBankState(Bank* bank)
{
    // The mask keeps the number a valid 7-bit data byte: bank index 127 would show as 0.
    if (output_ && bank)
        output_->SendShort(0xB0, 13, static_cast<unsigned char>((bank->GetIndex() + 1) & 0x7F));
}

int MidiconFeedbackDevice::getValueFromCell(Layer* selectedLayer, LXv4::Cell& cell, LXv4::Cell* const*)
{
    if (!cell.GetVisual() && !cell.GetEffect())
        return 0;
    // In mixer mode with a selected layer the cell lamps stay dark; the layer notes carry the
    // state instead.
    if (isMixerMode() && selectedLayer)
        return 0;
    return cell.IsRunning() ? 1 : 0;
}
