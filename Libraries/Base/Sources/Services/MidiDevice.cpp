/*
 * Turns queued three-byte MIDI events into values of channels named by selectors such as "0:cc:7"
 * or "omni:note:60". GetChannel makes a channel on first request and keeps it in a table slot;
 * QueueEvent stores events from input threads, and Trigger pops them, routes each by its status
 * byte to the omni and the per-channel slot, shows it to the sniffers and deletes it.
 * System-exclusive data skips the queue and reaches the receptors within ProcessLongMessage. The
 * device mutex guards all of this and must be recursive, because Trigger holds it while calling
 * treatCC and the note handlers, which lock it again.
 */
#include "Services/MidiDevice.h"

#include <cmath>
#include <cwchar>

#include "Framework/Trace.h"

namespace
{
// The leading number of a field (at most 31 characters), truncated toward zero; false when the
// text does not give a finite number in range.
bool ReadNumber(const std::wstring& field, long long& out)
{
    // Text that does not start with a number converts to 0 and still succeeds; GetChannel relies
    // on this for selectors without a number field.
    std::wstring text = field.substr(0, 31);
    long double v = std::wcstold(text.c_str(), nullptr);
    // The bound also keeps the cast below defined, since converting an out-of-range floating value
    // to an integer is undefined.
    if (!std::isfinite(v) || v > 1e9L || v < -1e9L)
        return false;
    out = static_cast<long long>(std::trunc(v));
    return true;
}

// Signed number of steps in a relative controller byte. For 127, two's complement gives -1, sign
// gives -63, inverted sign gives 63 and offset gives 63.
int RelativeStep(MidiControllerType type, int v)
{
    // Zero means no movement in every format; without this test the offset format would turn it
    // into -64.
    if (v == 0)
        return 0;
    switch (type)
    {
    case MidiControllerRelativeTwos:
        return v <= 64 ? v : v - 128;
    case MidiControllerRelativeSign:
        return v <= 64 ? v : 64 - v;
    case MidiControllerRelativeInvSign:
        return v <= 64 ? -v : v - 64;
    case MidiControllerRelativeOffset:
        return v - 64;
    default:
        return 0;
    }
}

// Callers name T explicitly: MidiDevice derives from two T_SimpleList bases, so it could not be
// deduced from the device.
template <class T> void CallAll(T_SimpleList<T>& list, void (*call)(T&, void*), void* arg)
{
    T_SimpleListIterator<T> it(list);
    for (it.Begin(); !it.IsDone(); it.Next())
        call(*it.CurrentItem(), arg);
}
} // namespace

MidiDevice::MidiDevice(const std::wstring& name)
    : ControllerSource(L"midi", name), T_Stack<MidiEvent>(true, true),
      T_SimpleList<MidiReceptor>(false, false), T_SimpleList<MidiSniffer>(false, false)
{
    // The array has no initialiser in the class. Starting at -1 makes activity read 0 before the
    // first event: at now = 0 the gap is 1, above the 0.2 limit.
    for (double& t : channelLastEventTime_)
        t = -1.0;
}

// Channel pointers handed out by GetChannel become invalid here.
MidiDevice::~MidiDevice()
{
    std::lock_guard<std::recursive_mutex> lock(deviceMutex_);
    // Single pointers are passed by address as tables of length 1, so one helper serves both
    // shapes.
    auto freeTable = [](MidiChannel** table, int n)
    {
        for (int i = 0; i < n; ++i)
        {
            delete table[i];
            table[i] = nullptr;
        }
    };
    freeTable(omniCC_, 128);
    freeTable(omniNote_, 128);
    freeTable(omniAT_, 128);
    freeTable(&omniPB_, 1);
    freeTable(&omniCAT_, 1);
    freeTable(&activity_, 1);
    for (int m = 0; m < 16; ++m)
    {
        freeTable(cc_[m], 128);
        freeTable(note_[m], 128);
        freeTable(at_[m], 128);
        freeTable(&pb_[m], 1);
        freeTable(&cat_[m], 1);
        freeTable(&channelActivity_[m], 1);
    }
    T_Stack<MidiEvent>::Empty(false);
}

// Parses "channel:type:number", with "omni" or 0 to 15 as channel and 0 to 127 as number. Returns
// null for a malformed selector or unknown type. The device keeps ownership, and a repeated
// request returns the same channel.
Channel* MidiDevice::GetChannel(const std::wstring& selector)
{
    std::lock_guard<std::recursive_mutex> lock(deviceMutex_);
    size_t colon = selector.find(L':');
    if (colon == std::wstring::npos)
        return nullptr;
    std::wstring channelField = selector.substr(0, colon);
    std::wstring rest = selector.substr(colon + 1);
    size_t colon2 = rest.find(L':');
    std::wstring typeField = colon2 == std::wstring::npos ? rest : rest.substr(0, colon2);
    // Without a second colon the rest serves as type and number alike: "3:pb" gives type "pb" and
    // number 0, which passes the range check.
    std::wstring numberField = colon2 == std::wstring::npos ? rest : rest.substr(colon2 + 1);

    bool omni = channelField == L"omni";
    long long m = 0;
    if (!omni && (!ReadNumber(channelField, m) || m < 0 || m > 15))
        return nullptr;
    long long n = 0;
    if (!ReadNumber(numberField, n) || n < 0 || n > 127)
        return nullptr;
    const int slot = omni ? 16 : static_cast<int>(m);

    // Takes the slot by reference so that a new channel lands in the table. An existing channel
    // keeps the name of the selector that first made it; the count rises only on creation, and
    // Trigger uses it to skip empty MIDI channels.
    auto make = [&](MidiChannel*& p)
    {
        if (!p)
        {
            p = new MidiChannel(selector);
            ++created_[slot];
        }
        return p;
    };

    // Only the prefix is compared, because the third character selects how the value is read.
    if (typeField.compare(0, 2, L"cc") == 0)
    {
        MidiChannel* c = make(omni ? omniCC_[n] : cc_[m][n]);
        c->SetTriggerSource(TriggerSourceContinuous);
        MidiControllerType type = MidiControllerAbsolute;
        bool hiRes = false;
        bool circular = false;
        if (typeField.size() > 2)
        {
            switch (typeField[2])
            {
            // The high-resolution flag makes Trigger send controller n + 32 here as the low part:
            // "0:cc|:7" listens to 7 and 39.
            case L'|':
                type = MidiControllerAbsolute14;
                hiRes = true;
                break;
            case L'+':
                type = MidiControllerRelativeTwos;
                break;
            case L'*':
                type = MidiControllerRelativeTwos;
                circular = true;
                break;
            case L'-':
                type = MidiControllerRelativeSign;
                break;
            case L'_':
                type = MidiControllerRelativeInvSign;
                break;
            case L'=':
                type = MidiControllerRelativeOffset;
                break;
            default:
                break;
            }
        }
        if (typeField.size() > 3)
            circular = true;
        // Applied on every request, so the latest selector for a controller decides its mode, even
        // for a channel already in use.
        c->SetControllerType(type);
        c->SetHiRes(hiRes);
        c->SetCircular(circular);
        return c;
    }
    if (typeField == L"note")
        return make(omni ? omniNote_[n] : note_[m][n]);
    if (typeField == L"note+")
    {
        MidiChannel*& p = omni ? omniNote_[n] : note_[m][n];
        // The toggle mode is set only on creation; an existing note channel keeps the mode it has.
        if (!p)
            make(p)->SetToggle(true);
        return p;
    }
    if (typeField == L"at")
        return make(omni ? omniAT_[n] : at_[m][n]);
    if (typeField == L"pb")
        return make(omni ? omniPB_ : pb_[m]);
    if (typeField == L"cat")
        return make(omni ? omniCAT_ : cat_[m]);
    if (typeField == L"activity")
        return make(omni ? activity_ : channelActivity_[m]);
    return nullptr;
}

// The event must come from new, because it is deleted here on overflow or by Trigger once handled.
void MidiDevice::QueueEvent(MidiEvent& event)
{
    std::lock_guard<std::recursive_mutex> lock(deviceMutex_);
    bool dropped = false;
    // Room is made before the insert, so the queue never grows past the limit through this method.
    while (T_Stack<MidiEvent>::GetCount() >= kMaxQueuedEvents)
    {
        delete Pop(true);
        dropped = true;
    }
    if (dropped && !overflowLogged_)
    {
        overflowLogged_ = true;
        Trace::UserLog(__FILE_NAME__, __LINE__,
                       L"MIDI input \"%ls\": more than %d events waiting, dropping the oldest", GetName(),
                       kMaxQueuedEvents);
    }
    T_Stack<MidiEvent>::Insert(event);
}

// Runs the receptors on the calling thread with the mutex held, so a slow receptor delays the tick
// and other callers of the device.
void MidiDevice::ProcessLongMessage(void* data, int length)
{
    std::lock_guard<std::recursive_mutex> lock(deviceMutex_);
    // CallAll passes a single pointer, so both arguments travel in one struct.
    struct Args
    {
        void* data;
        int length;
    } args{data, length};
    CallAll<MidiReceptor>(
        *this,
        [](MidiReceptor& r, void* a)
        { r.ProcessMessage(static_cast<Args*>(a)->data, static_cast<Args*>(a)->length); },
        &args);
}

void MidiDevice::AddReceptor(MidiReceptor& receptor)
{
    std::lock_guard<std::recursive_mutex> lock(deviceMutex_);
    T_SimpleList<MidiReceptor>::Insert(receptor);
}

// Waits for a delivery running on another thread, so once this returns no such call is still using
// the list.
void MidiDevice::RemoveReceptor(MidiReceptor& receptor)
{
    std::lock_guard<std::recursive_mutex> lock(deviceMutex_);
    T_SimpleList<MidiReceptor>::Remove(receptor);
}

void MidiDevice::AddSniffer(MidiSniffer& sniffer)
{
    std::lock_guard<std::recursive_mutex> lock(deviceMutex_);
    T_SimpleList<MidiSniffer>::Insert(sniffer);
}

void MidiDevice::RemoveSniffer(MidiSniffer& sniffer)
{
    std::lock_guard<std::recursive_mutex> lock(deviceMutex_);
    T_SimpleList<MidiSniffer>::Remove(sniffer);
}

void MidiDevice::treatCC(MidiChannel* channel, int v, bool high)
{
    std::lock_guard<std::recursive_mutex> lock(deviceMutex_);
    channel->SetTriggerSource(TriggerSourceContinuous);
    const int range = channel->GetRange();
    double value = 0.0;
    const MidiControllerType type = channel->GetControllerType();
    if (type == MidiControllerAbsolute)
    {
        // With the default range of 256, 127 gives 128 / 128 = 1, 63 gives 0.5, and 0 stays
        // exactly 0.
        value = v > 0 ? (v + 1) / (range / 2.0) : 0.0;
    }
    else if (type == MidiControllerAbsolute14)
    {
        double current = channel->GetValue();
        // Recovers the 14-bit position from the current value, so that one half can be replaced
        // and the other kept. From 0, high part 64 gives position 8192 and value 8193 / 16384; low
        // part 5 then finds 64 and 0 again and gives position 8197.
        long k = current == 0.0 ? 0 : static_cast<long>(current * 16384.0 - 1.0);
        long hi = k / 128;
        long lo = k % 128;
        if (high)
            hi = v;
        else
            lo = v;
        long k2 = hi * 128 + lo;
        value = k2 == 0 ? 0.0 : (k2 + 1) / 16384.0;
    }
    else
    {
        // One step is 1 / 127 of the full span at the default range of 256.
        value = channel->GetValue() + RelativeStep(type, v) / (range / 2.0 - 1.0);
        if (channel->IsCircular())
        {
            // A circular controller wraps: 0.99 plus three steps is about 1.014 and becomes 0.014.
            if (value > 1.0)
                value -= 1.0;
            if (value < 0.0)
                value += 1.0;
        }
        else
        {
            value = value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);
        }
    }
    channel->SetValue(static_cast<float>(value), true);
}

// The velocity does not reach the value; it only tells press from release, as MIDI lets a note-on
// with velocity 0 mean note-off. A toggle channel flips on a press and ignores the release.
void MidiDevice::treatNoteOn(MidiChannel* channel, int velocity)
{
    std::lock_guard<std::recursive_mutex> lock(deviceMutex_);
    channel->SetTriggerSource(TriggerSourceDiscrete);
    if (velocity != 0)
    {
        if (channel->IsToggle())
            channel->SetValue(channel->GetValue() > 0.5f ? 0.0f : 1.0f, true);
        else
            channel->SetValue(1.0f, true);
    }
    else if (!channel->IsToggle())
    {
        channel->SetValue(0.0f, true);
    }
    // Triggered per event, so a press and a release drained in the same tick each get their own
    // call; the table pass in Trigger comes only after both.
    channel->Trigger();
}

void MidiDevice::treatNoteOff(MidiChannel* channel)
{
    std::lock_guard<std::recursive_mutex> lock(deviceMutex_);
    channel->SetTriggerSource(TriggerSourceDiscrete);
    if (!channel->IsToggle())
        channel->SetValue(0.0f, true);
    channel->Trigger();
}

void MidiDevice::ApplyTable(MidiChannel* omni, MidiChannel* perChannel, float value)
{
    if (omni)
        omni->SetValue(value, true);
    if (perChannel)
        perChannel->SetValue(value, true);
}

// One control tick: drains the queue, then triggers the existing channels. A deactivated device
// leaves its events queued but still triggers its channels.
void MidiDevice::Trigger(double now)
{
    std::lock_guard<std::recursive_mutex> lock(deviceMutex_);
    if (activated_)
    {
        // QueueEvent needs the mutex held here, so input threads cannot extend the queue during
        // the drain.
        while (MidiEvent* event = Pop(true))
        {
            const int status = event->status;
            const int m = status & 0x0F;
            // 0xF8 is the MIDI timing clock, which repeats steadily and would keep the activity
            // channels at 1.
            if (status != 0xF8)
            {
                lastEventTime_ = now;
                channelLastEventTime_[m] = now;
            }
            // Masking to 7 bits keeps the table indices within 0 to 127.
            const int d1 = event->data1 & 0x7F;
            const int d2 = event->data2 & 0x7F;
            switch (status & 0xF0)
            {
            case 0x80:
                if (omniNote_[d1])
                    treatNoteOff(omniNote_[d1]);
                if (note_[m][d1])
                    treatNoteOff(note_[m][d1]);
                break;
            case 0x90:
                if (omniNote_[d1])
                    treatNoteOn(omniNote_[d1], d2);
                if (note_[m][d1])
                    treatNoteOn(note_[m][d1], d2);
                break;
            case 0xA0:
            {
                MidiChannel* o = omniAT_[d1];
                MidiChannel* c = at_[m][d1];
                if (o)
                    o->SetValue(d2 / (o->GetRange() / 2.0f - 1.0f), true);
                if (c)
                    c->SetValue(d2 / (c->GetRange() / 2.0f - 1.0f), true);
                break;
            }
            case 0xB0:
            {
                auto control = [&](MidiChannel** table)
                {
                    // The low part of a high-resolution pair goes to its partner 32 below, ahead
                    // of any channel registered under its own number.
                    if (d1 >= 32 && table[d1 - 32] && table[d1 - 32]->IsHiRes())
                        treatCC(table[d1 - 32], d2, false);
                    else if (table[d1])
                        treatCC(table[d1], d2, table[d1]->IsHiRes());
                };
                control(omniCC_);
                control(cc_[m]);
                break;
            }
            case 0xD0:
            {
                if (omniCAT_)
                    omniCAT_->SetValue(d1 / (omniCAT_->GetRange() / 2.0f - 1.0f), true);
                if (cat_[m])
                    cat_[m]->SetValue(d1 / (cat_[m]->GetRange() / 2.0f - 1.0f), true);
                break;
            }
            case 0xE0:
                // The factor 127 makes the ends and the middle exact: 127 and 127 give 16256 /
                // 16256 = 1, while 64 and 0 give 8128 / 16256 = 0.5.
                ApplyTable(omniPB_, pb_[m], (event->data2 * 127 + event->data1) / 16256.0f);
                break;
            default: // system messages, MIDI time code included: no channel
                break;
            }
            // Sniffers run after the channels have taken the event, and for system messages too.
            // The event is deleted right after, so they must not keep its address.
            CallAll<MidiSniffer>(
                *this, [](MidiSniffer& s, void* e) { s.OnMidiEvent(*static_cast<MidiEvent*>(e)); }, event);
            delete event;
        }
        overflowLogged_ = false;
    }

    if (created_[16])
    {
        TriggerTables(omniCC_, omniNote_, omniAT_);
        if (omniPB_)
            omniPB_->Trigger();
        if (omniCAT_)
            omniCAT_->Trigger();
    }
    TriggerActivity(activity_, lastEventTime_, now);
    for (int m = 0; m < 16; ++m)
    {
        // Saves 384 null checks for each MIDI channel nobody asked for.
        if (!created_[m])
            continue;
        TriggerTables(cc_[m], note_[m], at_[m]);
        if (pb_[m])
            pb_[m]->Trigger();
        if (cat_[m])
            cat_[m]->Trigger();
        TriggerActivity(channelActivity_[m], channelLastEventTime_[m], now);
    }
}

void MidiDevice::TriggerTables(MidiChannel** cc, MidiChannel** note, MidiChannel** at)
{
    for (int i = 0; i < 128; ++i)
    {
        if (cc[i])
            cc[i]->Trigger();
        if (note[i])
            note[i]->Trigger();
        if (at[i])
            at[i]->Trigger();
    }
}

// The value is 1 while the last event is at most 0.2 old. Triggers only on a change, unlike the
// other channels, which are triggered on each tick.
void MidiDevice::TriggerActivity(MidiChannel* channel, double lastEvent, double now)
{
    if (!channel)
        return;
    float v = now - lastEvent > 0.2 ? 0.0f : 1.0f;
    if (v != channel->GetValue())
    {
        channel->SetValue(v, true);
        channel->Trigger();
    }
}
