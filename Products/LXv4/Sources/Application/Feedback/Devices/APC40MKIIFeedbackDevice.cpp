/*
 * Drives the lamps of an APC40 mkII, which needs a two-way exchange at start-up. onInit registers
 * the receptor on the MIDI inputs and sends an identity request; the reply arrives in
 * MKIIReceptor::ProcessMessage, which answers with the introduction message. Layer updates then
 * step two counters shared by all devices of this class, whose halves become the pulsing lamp
 * values that layerButtonValue returns.
 */
#include "Application/Feedback/Devices/APC40MKIIFeedbackDevice.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "Application/LayerHelper.h"
#include "Framework/Trace.h"
#include "Model/Bank.h"
#include "Model/BankSet.h"
#include "Model/Layer.h"
#include "Model/Project.h"
#include "Services/MidiDevice.h"
#include "Services/MidiOutDevice.h"
#include "Services/MidiService.h"

namespace
{
// Both rise by one per mixer-mode update and are halved before sending, so each lamp value holds
// for two updates: the on value runs 1, 1, 2, 2 and the pause value 2, 2, 3, 3. At 255 the byte
// wraps to 0, which keeps the halves within 0 to 127.
unsigned char g_onCounter = 1;
unsigned char g_pauseCounter = 3;
} // namespace

void MKIIReceptor::ProcessMessage(void* data, int length)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    // The length test also covers the reads up to bytes[6] below.
    if (!bytes || length < 14 || bytes[0] != 0xF0)
        return;
    if (bytes[1] == 0x7E && bytes[3] == 0x06 && bytes[4] == 0x02 && bytes[5] == 0x47 && bytes[6] == 0x29)
    {
        // Loaded once, so the test and the send use the same pointer even if the UI thread clears
        // it in between.
        if (MidiOutDevice* output = output_.load())
        {
            const unsigned char intro[] = {0xF0, 0x47, 0x7F, 0x29, 0x60, 0x00,
                                           0x04, 0x42, 0x01, 0x01, 0x01, 0xF7};
            output->SendSYSEXBuffer(intro, static_cast<int>(sizeof(intro)));
        }
        return;
    }
    if (bytes[1] == 0x47 && bytes[2] == 0x7F && bytes[3] == 0x29 && bytes[4] == 0x61)
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                       L"APC40MKIIFeedbackDevice replied by sending an introduction message");
}

void APC40MKIIFeedbackDevice::ResetPulse()
{
    g_onCounter = 1;
    g_pauseCounter = 3;
}

APC40MKIIFeedbackDevice::~APC40MKIIFeedbackDevice()
{
    // receptor_ is a member, so it must leave the inputs before it is destroyed. After onClose
    // this does nothing, as attached_ is already false.
    detach();
}

bool APC40MKIIFeedbackDevice::onInit()
{
    if (!GenericMidiFeedbackDevice::onInit())
        return false;
    // The output is set before the receptor is registered, and the request goes last, so the reply
    // finds both in place.
    receptor_.SetOutput(output_);
    MidiService::ForEachInput([&](MidiDevice& input) { input.AddReceptor(receptor_); });
    attached_ = true;
    LayerHelper::Instance()->SetDeckCycling(true);
    const unsigned char identity[] = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
    output_->SendSYSEXBuffer(identity, static_cast<int>(sizeof(identity)));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return true;
}

void APC40MKIIFeedbackDevice::detach()
{
    if (!attached_)
        return;
    MidiService::ForEachInput([&](MidiDevice& input) { input.RemoveReceptor(receptor_); });
    receptor_.SetOutput(nullptr);
    attached_ = false;
}

void APC40MKIIFeedbackDevice::onClose()
{
    detach();
    // Deck cycling belongs to this controller: the buttons work as usual once it is gone.
    if (LayerHelper::Exists())
        LayerHelper::Instance()->SetDeckCycling(false);
    if (output_)
        for (int note = 0; note < 127; ++note)
            output_->SendShort(0x90, static_cast<unsigned char>(note), 0);
    GenericMidiFeedbackDevice::onClose();
}

int APC40MKIIFeedbackDevice::getValueFromCell(Layer* selectedLayer, LXv4::Cell& cell,
                                              LXv4::Cell* const sources[8])
{
    // In the field order of CellPalette: the selected layer's source cell shows 22, or 6 while
    // that layer is paused or frozen.
    static const CellPalette kPalette = {0, 22, 3, 22, 6, 24, 8, 3};
    return paletteValue(kPalette, selectedLayer, cell, sources);
}

int APC40MKIIFeedbackDevice::layerButtonValue(int button, Layer& layer, bool selected)
{
    const DeckSelector deck = layer.GetDeck();
    switch (button)
    {
    case Button_Select:
        return selected ? 127 : 0;
    case Button_PlayStop:
        // Pause is tested first, so a layer both running and paused takes the pause value.
        return IsPausedOrFrozen(layer) ? pauseValue_ : (layer.IsRunning() ? onValue_ : 0);
    case Button_Kill:
        return layer.IsRunning() ? onValue_ : 0;
    case Button_DeckA:
        // With deck A set, this button shows 1 and the deck B button 2; with neither deck, both
        // show 0.
        return deck == DeckSelector_A ? 1 : (deck == DeckSelector_B ? 2 : 0);
    case Button_DeckB:
        return deck == DeckSelector_B ? 1 : (deck == DeckSelector_A ? 2 : 0);
    default:
        return -1;
    }
}

void APC40MKIIFeedbackDevice::updateLayerStates(Layer& selectedLayer)
{
    if (!isMixerMode())
        return;
    ++g_onCounter;
    ++g_pauseCounter;
    onValue_ = g_onCounter / 2;
    pauseValue_ = g_pauseCounter / 2;
    sendLayerButtons(selectedLayer);
    BankSet* matrix = Project::Instance()->GetBankSet(BankSetType_Matrix);
    Bank* active = matrix ? matrix->GetActiveBank() : nullptr;
    wchar_t path[64];
    for (int i = 1; i <= 8; ++i)
    {
        std::swprintf(path, 64, L"/matrixbank/%d/SELECT", i);
        const std::wstring address = midiMappingOf(path);
        // Bank indexes start at 0 but paths at 1: index 2 lights /matrixbank/3/SELECT.
        if (!address.empty())
            sendMessageForString(address, active && active->GetIndex() + 1 == i ? 1 : 0, true);
    }
}

void APC40MKIIFeedbackDevice::OnTransitionChange(int slot)
{
    wchar_t path[64];
    for (int i = 0; i < 8; ++i)
    {
        std::swprintf(path, 64, L"/layeroutput/selected/CROSSTRANSSELD%d", i);
        const std::wstring address = midiMappingOf(path);
        if (!address.empty())
            sendMessageForString(address, i == slot ? 1 : 0, true);
    }
}
