/*
 * Turns the state of cells, layer buttons and observed parameters into MIDI short messages,
 * addressed by the user's own mappings. RebuildBankDisplay walks the cell trigger mappings and
 * asks getValueFromCell for each lamp, while updateLayerStates goes through sendLayerButtons and
 * layerButtonValue. Both paths, like OnMessage, end in sendMessageForString, which parses the
 * address and is where bad addresses are dropped. Derived devices mostly replace the value methods
 * and keep this routing.
 */
#include "Application/Feedback/Devices/GenericMidiFeedbackDevice.h"
#include "Model/ApplicationModes.h"

#include <cstdio>
#include <cwchar>
#include <vector>

#include "Application/ApplicationHost.h"
#include "Framework/Trace.h"
#include "Model/Bank.h"
#include "Model/BankSet.h"
#include "Model/Cell.h"
#include "Model/Control/ControlRoom.h"
#include "Model/Layer.h"
#include "Model/LayerList.h"
#include "Model/Mappings/CellTriggerMapping.h"
#include "Model/Project.h"
#include "Services/MidiOutDevice.h"

namespace
{
// Splits at colons and drops empty pieces, so a leading colon does no harm: ":0:note:60" gives
// "0", "note", "60".
std::vector<std::wstring> Tokens(const std::wstring& text)
{
    std::vector<std::wstring> tokens;
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.find(L':', start);
        if (end == std::wstring::npos)
            end = text.size();
        if (end > start)
            tokens.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return tokens;
}

// Takes plain digits only, so a sign or a space fails. Nine digits at most keep the value inside a
// 32-bit long.
bool Number(const std::wstring& text, long& out)
{
    if (text.empty() || text.size() > 9)
        return false;
    for (wchar_t c : text)
        if (c < L'0' || c > L'9')
            return false;
    out = std::wcstol(text.c_str(), nullptr, 10);
    return true;
}
} // namespace

const wchar_t* GenericMidiFeedbackDevice::ButtonName(int button)
{
    static const wchar_t* const kNames[Button_Count] = {L"SELECT", L"PLAYSTOP", L"KILL", L"DECKA", L"DECKB"};
    return button >= 0 && button < Button_Count ? kNames[button] : L"";
}

bool GenericMidiFeedbackDevice::IsPausedOrFrozen(const Layer& layer)
{
    return layer.IsPaused() || layer.IsFrozen();
}

bool GenericMidiFeedbackDevice::isMixerMode()
{
    return ApplicationHost::Get().GetMode() == ApplicationMode_Mixer;
}

void GenericMidiFeedbackDevice::sendMessageForString(const std::wstring& address, int value, bool skipPrefix)
{
    if (!output_)
        return;
    std::wstring text = address;
    if (skipPrefix)
    {
        // Cuts the first two fields but keeps the second colon, which Tokens ignores:
        // "midi:all:0:note:60" becomes ":0:note:60". An address with fewer than two colons sends
        // nothing.
        const size_t first = address.find(L':');
        const size_t second = first == std::wstring::npos ? first : address.find(L':', first + 1);
        if (second == std::wstring::npos)
            return;
        text = address.substr(second);
    }
    const std::vector<std::wstring> tokens = Tokens(text);
    if (tokens.size() < 3)
        return;
    int status = 0;
    if (tokens[1] == L"cc")
        status = 0xB0;
    else if (tokens[1] == L"note")
        status = 0x90;
    else
        return;
    long channel = 0, number = 0;
    if (!Number(tokens[0], channel) || !Number(tokens[2], number))
        return;
    // The channel is added to the status below: 0x90 + 15 is 0x9F, still a note message, but 16
    // would give 0xA0, another kind of message.
    if (channel > 15 || number > 127)
    {
        // insert reports true only the first time an address is added, which limits the log to one
        // line for each.
        if (refused_.insert(address).second)
            Trace::UserLog(__FILE_NAME__, __LINE__,
                           L"Controller feedback: the address %ls is outside MIDI, not sent",
                           address.c_str());
        return;
    }
    const int data = value < 0 ? 0 : (value > 127 ? 127 : value);
    output_->SendShort(static_cast<unsigned char>(status + channel), static_cast<unsigned char>(number),
                       static_cast<unsigned char>(data));
}

bool GenericMidiFeedbackDevice::OnMessage(MessageObserver& observer)
{
    // Scales 0 to 1 onto 0 to 127 and truncates, so 0.5 sends 63. The observer's address has no
    // "midi:all:" prefix to skip.
    sendMessageForString(observer.GetMessage(), static_cast<int>(observer.GetValue() * 127.0f), false);
    return true;
}

void GenericMidiFeedbackDevice::collectSources(LXv4::Cell* sources[8])
{
    LayerList& layers = *LayerList::Instance();
    // The array holds eight entries, so kLayerCount must not exceed 8. A null entry is harmless:
    // it is only compared with the address of a cell.
    for (int i = 0; i < LayerList::kLayerCount; ++i)
        sources[i] = layers.GetLayer(i).GetSourceCell();
}

void GenericMidiFeedbackDevice::RebuildBankDisplay(Layer* selectedLayer)
{
    BankSet* matrix = Project::Instance()->GetBankSet(BankSetType_Matrix);
    if (!matrix)
        return;
    Bank* bank = matrix->GetActiveBank();
    if (!bank)
        return;
    LXv4::Cell* sources[8];
    // Gathered once per rebuild, so that each cell is compared with the same set of sources.
    collectSources(sources);
    updateBankState(bank);
    I_Iterator<CellTriggerMapping>* it = matrix->GetMidiTriggerMapping().GetIterator();
    for (; !it->IsDone(); it->Next())
    {
        CellTriggerMapping& mapping = *it->CurrentItem();
        LXv4::Cell* cell = bank->FindCell(mapping.GetCellID());
        // The mappings belong to the whole bank set; a cell ID that the active bank does not have
        // gets no message.
        if (!cell)
            continue;
        sendMessageForString(mapping.GetMappingString(), getValueFromCell(selectedLayer, *cell, sources),
                             true);
    }
    // The caller owns the iterator.
    delete it;
}

int GenericMidiFeedbackDevice::paletteValue(const CellPalette& palette, Layer* selectedLayer,
                                            LXv4::Cell& cell, LXv4::Cell* const sources[8])
{
    if (!cell.GetVisual() && !cell.GetEffect())
        return palette.empty;
    // Without a selected layer, mixer mode also falls back to the two live values.
    if (!isMixerMode() || !selectedLayer)
        return cell.IsRunning() ? palette.liveRunning : palette.liveIdle;
    // Comes before the loop so that the selected layer wins when other layers play the same cell.
    if (selectedLayer->GetSourceCell() == &cell)
        return IsPausedOrFrozen(*selectedLayer) ? palette.selectedSourcePaused : palette.selectedSource;
    int value = palette.loaded;
    LayerList& layers = *LayerList::Instance();
    // There is no early exit, so the highest layer index decides: a cell playing on layer 2 and
    // paused on layer 5 shows otherSourcePaused.
    for (int i = 0; i < LayerList::kLayerCount; ++i)
        if (sources[i] == &cell)
            value = IsPausedOrFrozen(layers.GetLayer(i)) ? palette.otherSourcePaused : palette.otherSource;
    return value;
}

int GenericMidiFeedbackDevice::getValueFromCell(Layer* selectedLayer, LXv4::Cell& cell,
                                                LXv4::Cell* const sources[8])
{
    // A lamp is fully lit for a running cell in live mode or the selected layer's source in mixer
    // mode, paused or not; otherwise it is dark.
    static const CellPalette kPalette = {0, 127, 0, 127, 127, 0, 0, 0};
    return paletteValue(kPalette, selectedLayer, cell, sources);
}

std::wstring GenericMidiFeedbackDevice::midiMappingOf(const std::wstring& path)
{
    NodeMapping* mapping = ControlRoom::Instance()->GetNodeMappingList().FindMIDIMapping(path.c_str());
    return mapping ? mapping->GetChannelURL() : std::wstring();
}

int GenericMidiFeedbackDevice::layerButtonValue(int button, Layer& layer, bool selected)
{
    switch (button)
    {
    case Button_Select:
        return selected ? 127 : 0;
    case Button_PlayStop:
        // Lit only while a running layer is held; plain playback leaves it dark.
        return layer.IsRunning() && IsPausedOrFrozen(layer) ? 127 : 0;
    case Button_Kill:
        return layer.IsRunning() ? 127 : 0;
    case Button_DeckA:
        return layer.GetDeck() == DeckSelector_A ? 127 : 0;
    case Button_DeckB:
        return layer.GetDeck() == DeckSelector_B ? 127 : 0;
    default:
        return -1;
    }
}

int GenericMidiFeedbackDevice::colourLampValue(int button, Layer& layer)
{
    switch (button)
    {
    case Button_PlayStop:
        return IsPausedOrFrozen(layer) ? 2 : (layer.IsRunning() ? 1 : 0);
    case Button_Kill:
        return layer.IsRunning() ? 1 : 0;
    case Button_DeckA:
        return layer.GetDeck() == DeckSelector_A ? 1 : 0;
    case Button_DeckB:
        return layer.GetDeck() == DeckSelector_B ? 1 : 0;
    default:
        return -1;
    }
}

void GenericMidiFeedbackDevice::sendLayerButtons(Layer& selectedLayer)
{
    LayerList& layers = *LayerList::Instance();
    wchar_t path[64];
    for (int n = 8; n >= 1; --n)
    {
        // Path number 8 is layer index 0, and number 1 is index 7.
        Layer& layer = layers.GetLayer(8 - n);
        for (int button = 0; button < Button_Count; ++button)
        {
            std::swprintf(path, 64, L"/layer/%d/%ls", n, ButtonName(button));
            const std::wstring address = midiMappingOf(path);
            if (address.empty())
                continue;
            const int value = layerButtonValue(button, layer, layer.GetIndex() == selectedLayer.GetIndex());
            // A negative value must be stopped here, because sendMessageForString would clamp it
            // to 0 and switch the lamp off.
            if (value >= 0)
                sendMessageForString(address, value, true);
        }
    }
}

void GenericMidiFeedbackDevice::updateLayerStates(Layer& selectedLayer)
{
    // Outside mixer mode nothing is sent, so the lamps keep their last values.
    if (isMixerMode())
        sendLayerButtons(selectedLayer);
}
