/*
 * Feeds a NuVJ's text display, two-digit display and pads with system-exclusive messages. Observed
 * parameters are remembered in changed_, and RebuildBankDisplay turns them and the effect name of
 * layer index 0 into queued messages. Trigger later handles one queued message per call, so
 * display traffic is paced. The pad message skips the queue and goes out at once. Variables
 * watched through watch must be released before the device goes away, which stopWatching does.
 */
#include "Application/Feedback/Devices/NuVjFeedbackDevice.h"

#include "Application/Feedback/FeedbackManager.h"
#include "Framework/WatchedVariable.h"
#include "Model/Bank.h"
#include "Model/BankSet.h"
#include "Model/Cell.h"
#include "Model/ControlVariable.h"
#include "Model/FourCC.h"
#include "Model/Layer.h"
#include "Model/LayerList.h"
#include "Model/Mappings/CellTriggerMapping.h"
#include "Model/MasterControl.h"
#include "Model/ModelHost.h"
#include "Model/Project.h"
#include "Services/MidiOutDevice.h"

namespace
{
const unsigned char kHeader[] = {0xF0, 0x00, 0x01, 0x3F, 0x7F, 0x20};
// One rebuild can queue five messages at most: label, value, blank number, effect name and blank
// text.
constexpr size_t kMaxPending = 5;
constexpr size_t kMaxSent = 3;

// Two bytes per digit.
const unsigned char kSevenSegmentData[10][2] = {{10, 27}, {10, 0}, {2, 29}, {10, 21}, {10, 6},
                                                {8, 23},  {8, 31}, {10, 1}, {10, 31}, {10, 23}};
// Indexed by column within the deck plus three times the row. The entry gives the byte of the pad
// message, and kPadBit the bit inside it.
const int kDeckAPadByte[9] = {1, 2, 2, 2, 2, 3, 3, 3, 3};
const int kDeckBPadByte[9] = {5, 6, 6, 6, 6, 7, 7, 7, 7};
const int kPadBit[9] = {3, 0, 1, 2, 3, 0, 1, 2, 3};

std::vector<unsigned char> SysexMessage(unsigned char command, const unsigned char* data, int length)
{
    // The four extra bytes are the command, a zero, the length and the closing 0xF7, so 8 data
    // bytes make an 18-byte message. Length and data must stay below 0x80, as system-exclusive
    // data is 7-bit.
    std::vector<unsigned char> bytes(sizeof(kHeader) + 4 + static_cast<size_t>(length), 0);
    size_t at = 0;
    for (unsigned char b : kHeader)
        bytes[at++] = b;
    bytes[at++] = command;
    bytes[at++] = 0x00;
    bytes[at++] = static_cast<unsigned char>(length);
    for (int i = 0; i < length; ++i)
        bytes[at++] = data[i];
    bytes[at] = 0xF7;
    return bytes;
}

std::wstring LabelOf(WatchedVariable& variable)
{
    // A control's display name is preferred if it has one that is not empty; otherwise the
    // variable's own name is used.
    if (auto* control = dynamic_cast<ControlVariable*>(&variable))
        if (control->GetDisplayName() && control->GetDisplayName()[0])
            return control->GetDisplayName();
    return variable.GetName();
}
} // namespace

std::vector<unsigned char> NuVjFeedbackDevice::TextMessage(const std::wstring& text)
{
    unsigned char data[8] = {};
    // The display speaks 7-bit ASCII only: anything else shows as '?'.
    auto ascii = [](wchar_t c) { return static_cast<unsigned char>(c >= 0x20 && c < 0x7F ? c : L'?'); };
    // Up to seven characters go whole, padded with zeros. Longer text keeps six and a dot:
    // "Brightness" shows as "Bright.". The eighth byte stays 0 either way.
    if (text.size() <= 7)
    {
        for (size_t i = 0; i < text.size(); ++i)
            data[i] = ascii(text[i]);
    }
    else
    {
        for (size_t i = 0; i < 6; ++i)
            data[i] = ascii(text[i]);
        data[6] = '.';
    }
    return SysexMessage(0x01, data, 8);
}

std::vector<unsigned char> NuVjFeedbackDevice::NumericMessage(int value, bool blank)
{
    unsigned char data[64] = {};
    if (!blank)
    {
        // Clamped to the two digits available. 42 puts the pair for 2 at bytes 59 and 60 and the
        // pair for 4 at 61 and 62; 7 is shown with a leading zero. A blank message leaves all 64
        // bytes at 0.
        const int v = value < 0 ? 0 : (value > 99 ? 99 : value);
        const int ones = v % 10;
        const int tens = v / 10;
        data[59] = kSevenSegmentData[ones][0];
        data[60] = kSevenSegmentData[ones][1];
        data[61] = kSevenSegmentData[tens][0];
        data[62] = kSevenSegmentData[tens][1];
    }
    return SysexMessage(0x02, data, 64);
}

NuVjFeedbackDevice::~NuVjFeedbackDevice()
{
    // A variable may outlive this device, so it must not be left with a destroyed observer.
    stopWatching();
}

void NuVjFeedbackDevice::watch(WatchedVariable*& slot, WatchedVariable* variable)
{
    // Keeps the device from being registered twice through one slot. A null variable just releases
    // the old one, which is how stopWatching uses it.
    if (slot == variable)
        return;
    if (slot)
        slot->RemoveObserver(*this);
    slot = variable;
    if (slot)
        slot->AddObserver(*this);
}

void NuVjFeedbackDevice::stopWatching()
{
    watch(topTransparency_, nullptr);
    watch(brightness_, nullptr);
    watch(contrast_, nullptr);
    watch(effectParameter1_, nullptr);
    watch(effectParameter2_, nullptr);
    // Dropped as well, since the pointer is not protected once its variable is no longer observed.
    changed_ = nullptr;
}

bool NuVjFeedbackDevice::onInit()
{
    if (!GenericMidiFeedbackDevice::onInit())
        return false;
    const std::vector<unsigned char> hello = TextMessage(L" Morvane");
    output_->SendSYSEXBuffer(hello.data(), static_cast<int>(hello.size()));
    watch(topTransparency_, LayerList::Instance()->GetLayer(0).FindVariable(VarID::TRANSPARENCY));
    MasterControl& master = *MasterControl::Instance();
    watch(brightness_, master.FindVariable(L"BRIGHTNESS"));
    watch(contrast_, master.FindVariable(L"CONTRAST"));
    return true;
}

void NuVjFeedbackDevice::onClose()
{
    // Observation ends first, so no new change is recorded while the queues are emptied and the
    // output closes.
    stopWatching();
    pending_.clear();
    sent_.clear();
    GenericMidiFeedbackDevice::onClose();
}

void NuVjFeedbackDevice::onObservedParameterChange(Observable& observable, ObservableData*)
{
    // Only the latest variable is kept: of several changes before the next RebuildBankDisplay, the
    // last one is shown.
    changed_ = dynamic_cast<WatchedVariable*>(&observable);
    if (FeedbackManager::Exists())
        FeedbackManager::Instance()->OnLayerContentChanged();
}

// An overload without the selected layer: in mixer mode a pad is lit if its cell is the source of
// some layer, selected or not.
int NuVjFeedbackDevice::getValueFromCell(LXv4::Cell& cell, LXv4::Cell* const sources[8])
{
    if (!cell.GetVisual() && !cell.GetEffect())
        return 0;
    if (!isMixerMode())
        return cell.IsRunning() ? 1 : 0;
    for (int i = 0; i < LayerList::kLayerCount; ++i)
        if (sources[i] == &cell)
            return 1;
    return 0;
}

void NuVjFeedbackDevice::sendMessagePad(LXv4::Cell* const sources[8])
{
    unsigned char pads[8] = {};
    BankSet* matrix = Project::Instance()->GetBankSet(BankSetType_Matrix);
    Bank* bank = matrix ? matrix->GetActiveBank() : nullptr;
    if (bank)
    {
        const int width = Project::Instance()->GetMatrixWidth();
        I_Iterator<CellTriggerMapping>* it = matrix->GetMidiTriggerMapping().GetIterator();
        for (; !it->IsDone(); it->Next())
        {
            LXv4::Cell* cell = bank->FindCell(it->CurrentItem()->GetCellID());
            // The width test must come before the division below. Dark cells are skipped because
            // the pad bytes start at 0.
            if (!cell || width <= 0 || getValueFromCell(*cell, sources) == 0)
                continue;
            const int index = cell->GetCellIndex();
            const int x = index % width;
            const int y = index / width;
            // Only the first six columns of the first three rows have a pad.
            if (x > 5 || y > 2)
                continue;
            // The left three columns are deck A, the next three deck B. With width 6, index 7 is x
            // 1, y 1, so k is 4 and bit 3 of byte 2 is set.
            const int k = (x < 3 ? x : x - 3) + 3 * y;
            const int byte = x < 3 ? kDeckAPadByte[k] : kDeckBPadByte[k];
            pads[byte] |= static_cast<unsigned char>(1 << kPadBit[k]);
        }
        delete it;
    }
    pads[7] |= 0x08;
    LayerList& layers = *LayerList::Instance();
    if (IsPausedOrFrozen(layers.GetLayer(7)))
        pads[3] |= 0x01;
    if (IsPausedOrFrozen(layers.GetLayer(6)))
        pads[7] |= 0x01;
    if (output_)
    {
        const std::vector<unsigned char> bytes = SysexMessage(0x03, pads, 8);
        output_->SendSYSEXBuffer(bytes.data(), static_cast<int>(bytes.size()));
    }
}

void NuVjFeedbackDevice::pushMessageQueue(std::vector<unsigned char> bytes, NUVJDataType type)
{
    NuVjMidiMessage message;
    message.bytes = std::move(bytes);
    message.type = type;
    pending_.push_back(std::move(message));
    // When the queue is full the oldest message gives way, so the display follows recent changes.
    if (pending_.size() > kMaxPending)
        pending_.pop_front();
}

void NuVjFeedbackDevice::sendMessageString(const std::wstring& text, NUVJDataType type)
{
    pushMessageQueue(TextMessage(text), type);
}

void NuVjFeedbackDevice::sendMessageNumeric(int value, NUVJDataType type, bool blank)
{
    pushMessageQueue(NumericMessage(value, blank), type);
}

void NuVjFeedbackDevice::RebuildBankDisplay(Layer*)
{
    // The passed layer is ignored; the display follows layer index 0.
    LXv4::Cell* sources[8];
    collectSources(sources);
    sendMessagePad(sources);
    if (changed_)
    {
        sendMessageString(LabelOf(*changed_), NUVJDataType_ParameterLabel);
        // Truncated to 0 to 99 for the two digits: 0.5 shows as 49.
        sendMessageNumeric(static_cast<int>(changed_->GetFloat() * 99.0f), NUVJDataType_ParameterValue,
                           false);
        changed_ = nullptr;
    }
    Layer& top = LayerList::Instance()->GetLayer(0);
    ModelHost& model = ModelHost::Get();
    Effect* effect = top.GetEffect();
    if (effect)
    {
        const std::wstring name = model.GetEffectName(effect);
        // The name is queued only on a change, so repeated rebuilds do not flood the queue.
        if (name != lastEffectName_)
        {
            sendMessageNumeric(0, NUVJDataType_EffectDisplay, true);
            sendMessageString(name, NUVJDataType_EffectDisplay);
            lastEffectName_ = name;
            // Both slots are emptied first, so a new effect with one parameter does not leave the
            // second still watched.
            watch(effectParameter1_, nullptr);
            watch(effectParameter2_, nullptr);
            const int count = model.GetEffectParameterCount(effect);
            if (count >= 1)
                watch(effectParameter1_, top.FindVariable(VarID::FXPARAM1));
            if (count >= 2)
                watch(effectParameter2_, top.FindVariable(VarID::FXPARAM2));
        }
    }
    if (effect && top.IsRunning())
    {
        // Rearms the blank text for the next time the layer stops or loses its effect.
        blankShown_ = false;
        return;
    }
    if (!blankShown_)
    {
        sendMessageString(L" ", NUVJDataType_EffectDisplay);
        // Makes the next effect name count as new, even if it is the one shown before.
        lastEffectName_ = L" ";
        blankShown_ = true;
    }
}

void NuVjFeedbackDevice::popMessageToOutput(double time)
{
    // pending_ must not be empty here; Trigger checks that first.
    NuVjMidiMessage message = std::move(pending_.front());
    pending_.pop_front();
    if (output_)
        output_->SendSYSEXBuffer(message.bytes.data(), static_cast<int>(message.bytes.size()));
    // Trigger measures the hold time of an effect message from this stamp.
    message.sentAt = time;
    sent_.push_back(std::move(message));
    if (sent_.size() > kMaxSent)
        sent_.pop_front();
}

void NuVjFeedbackDevice::Trigger(double time)
{
    GenericMidiFeedbackDevice::Trigger(time);
    if (pending_.empty())
        return;
    const NuVjMidiMessage& oldest = pending_.front();
    // For holdTime_ after an effect message, a label or value is dropped rather than delayed, so
    // the effect text stays readable. The drop uses up this call. Effect messages are exempt, so
    // the blank number and the name can follow each other.
    if (oldest.type != NUVJDataType_EffectDisplay && !sent_.empty() &&
        sent_.back().type == NUVJDataType_EffectDisplay && time - sent_.back().sentAt < holdTime_)
    {
        pending_.pop_front();
        return;
    }
    popMessageToOutput(time);
}
