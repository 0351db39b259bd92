/*
 * Receives OSC over UDP on a reader thread and turns it into channel values on the thread that
 * polls. read() checks each datagram and appends it to queued_; Trigger() takes that queue over as
 * applying_ and passes each record through TreatPacket to TreatMessage, which feeds the channels
 * and listeners. Trigger(double) ticks the channels and samples the activity channel. The reader
 * takes queueMutex_ but not portMutex_, so Stop can join it while holding the port mutex. socket_
 * may change only while no reader runs.
 */
#include "Services/OscPort.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <pthread.h>
#include <string>

#include <osc/OscException.h>
#include <osc/OscReceivedElements.h>

#include "Framework/TimeService.h"
#include "Framework/Trace.h"
#include "Services/OscPacketValidator.h"
#include "System/DatagramSocket.h"
#include "System/DatagramSocketService.h"
#include "System/InstanceClaim.h"
#include "System/StringService.h"
#include "System/UdpPortHolder.h"
#include "SystemAdapters/OSX/OSXDatagramSocket.h"

// The receive buffer is made once and kept across restarts. A UDP datagram over IPv4 carries at
// most 65507 bytes, so a whole one fits.
OscPort::OscPort(int port, const std::wstring& name)
    : ControllerSource(L"osc", name), T_SimpleList<OscSniffer>(false, false), port_(port),
      buffer_(new char[kBufferSize])
{
}

OscPort::~OscPort()
{
    // The reader uses socket_, so it has to end before the socket is deleted; destroying a thread
    // that is still joinable would also end the program.
    stopReader();
    delete socket_;
}

// Finds the channel of that name or makes it, so the result is not null. Channels are not removed
// while the port lives, which keeps the returned pointer valid.
Channel* OscPort::GetChannel(const std::wstring& selector)
{
    std::lock_guard<std::recursive_mutex> lock(portMutex_);
    for (auto& c : channels_)
        if (selector == c->GetName())
            return c.get();
    channels_.push_back(std::make_unique<OscChannel>(selector));
    return channels_.back().get();
}

bool OscPort::Start()
{
    std::lock_guard<std::recursive_mutex> lock(portMutex_);
    // The report of an earlier failure is wiped first, so that the getters speak of this attempt
    // alone.
    heldElsewhere_ = false;
    startError_ = 0;
    holder_ = 0;
    holderCommand_.clear();
    DatagramSocketService* service = DatagramSocketService::Instance();
    if (!service)
        return false;
    // Claimed before the bind: the sockets share ports, and the last one bound on a port takes
    // its datagrams from the others.
    std::unique_ptr<InstanceClaim> claim;
    if (port_ != 0)
    {
        pid_t holder = 0;
        claim = InstanceClaim::Take(ClaimName(port_), &holder);
        if (!claim)
        {
            heldElsewhere_ = true;
            holder_ = holder;
            return false;
        }
    }
    DatagramSocket* s = service->CreateSocket(static_cast<unsigned>(port_));
    if (!s)
        return false;
    if (!s->Ok())
    {
        // The error is copied before its socket goes. The search for the process that has the port
        // is made for EADDRINUSE alone.
        startError_ = s->GetError();
        delete s;
        if (startError_ == EADDRINUSE)
        {
            const UdpPortHolder holder = UdpPortHolder::Find(static_cast<unsigned>(port_));
            holder_ = holder.pid;
            holderCommand_ = holder.command;
        }
        return false;
    }
    // On a restart the old reader must be joined before its socket is deleted, and before reader_
    // is assigned below: assigning to a joinable std::thread terminates the program.
    stopReader();
    delete socket_;
    socket_ = s;
    claim_ = std::move(claim);
    stopReader_.store(false, std::memory_order_release);
    // std::thread throws when the system cannot give a thread. The new socket and claim are then
    // given up, leaving the port closed and its number free.
    try
    {
        reader_ = std::thread([this] { read(); });
    }
    catch (const std::exception&)
    {
        delete socket_;
        socket_ = nullptr;
        claim_.reset();
        return false;
    }
    // Made at the first successful start and kept after that. GetChannel locks the port mutex
    // again, which it can because the mutex is recursive; the cast holds because GetChannel hands
    // out OscChannel objects.
    if (!activity_)
        activity_ = static_cast<OscChannel*>(GetChannel(L"activity"));
    running_ = true;
    return true;
}

// Runs find each other by this exact text, so changing it would let a run with the new text and
// one with the old claim the same port number.
std::string OscPort::ClaimName(int port)
{
    return "Zentil Morvane OSC port " + std::to_string(port);
}

void OscPort::stopReader()
{
    if (!reader_.joinable())
        return;
    // The flag is raised before the wake, so that the reader finds it set when it gets back to its
    // loop condition. With no reader the function returns above, which matters because socket_ may
    // be null then.
    stopReader_.store(true, std::memory_order_release);
    socket_->Wake();
    reader_.join();
}

void OscPort::Stop()
{
    std::lock_guard<std::recursive_mutex> lock(portMutex_);
    running_ = false;
    stopReader();
    delete socket_;
    socket_ = nullptr;
    // The claim outlives the socket, so another run cannot take it while this one is still bound.
    claim_.reset();
    // What a stopped port received is not applied.
    std::lock_guard<std::mutex> queue(queueMutex_);
    queued_.clear();
    applying_.clear();
    applied_ = 0;
}

void OscPort::Close()
{
    if (running_)
        Stop();
}

// On failure the port goes back to its old number and tries to start there, yet the result is
// false even if that works. Asking for the number of a running port leaves it alone, queue
// included.
bool OscPort::Reset(int port)
{
    // A port that could not be opened on its number (another program had it) tries again.
    if (port == port_)
        return running_ || Start();
    Stop();
    int old = port_;
    port_ = port;
    if (!Start())
    {
        port_ = old;
        Start();
        return false;
    }
    return true;
}

unsigned OscPort::GetBoundPort() const
{
    // A null socket and one of another type both fail the cast and give 0.
    auto* s = dynamic_cast<OSXDatagramSocket*>(socket_);
    return s ? s->GetBoundPort() : 0;
}

void OscPort::read()
{
    pthread_setname_np(pthread_self(), "OSC");
    while (!stopReader_.load(std::memory_order_acquire))
    {
        if (!socket_->WaitReadable(-1))
            continue;
        // Everything waiting, as it comes: the socket's buffer never fills while the GUI thread
        // is busy, so valid messages are not lost among a flood of others.
        for (;;)
        {
            GenericAddr from;
            // Goes in as the room in the buffer and comes back as the datagram's size, so it is
            // set again for each read.
            unsigned length = kBufferSize;
            // An empty read means nothing is waiting (an empty datagram cannot be told from it).
            if (!socket_->RecvFrom(from, buffer_.get(), length) || length == 0)
                break;
            received_.fetch_add(1, std::memory_order_release);
            // Checked before queueing, so that malformed datagrams take no room from good ones.
            // They are counted apart from dropped_, a plain integer that belongs to the polling
            // thread.
            if (!OscPacketValidator::IsWellFormed(buffer_.get(), length))
            {
                malformedRead_.fetch_add(1, std::memory_order_relaxed);
                continue;
            }
            std::lock_guard<std::mutex> hold(queueMutex_);
            // The length field counts too: a datagram of 20 bytes needs 24. One that does not fit
            // is dropped whole, and a smaller one after it may still be queued.
            if (queued_.size() + sizeof(std::uint32_t) + length > kMaxQueuedBytes)
            {
                overflow_.fetch_add(1, std::memory_order_relaxed);
                continue;
            }
            const std::uint32_t size = length;
            const char* sizeBytes = reinterpret_cast<const char*>(&size);
            queued_.insert(queued_.end(), sizeBytes, sizeBytes + sizeof size);
            queued_.insert(queued_.end(), buffer_.get(), buffer_.get() + length);
        }
    }
}

void OscPort::Trigger()
{
    if (!socket_)
        return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kMaxPollSeconds);
    for (int applied = 0;;)
    {
        // A batch left unfinished by the last poll is completed before a new one is taken, which
        // keeps the order of arrival. Swapping holds the lock only briefly and hands the emptied
        // vector back to the reader.
        if (applied_ >= applying_.size())
        {
            applying_.clear();
            applied_ = 0;
            std::lock_guard<std::mutex> hold(queueMutex_);
            applying_.swap(queued_);
        }
        if (applying_.empty())
            break;
        std::uint32_t size = 0;
        std::memcpy(&size, applying_.data() + applied_, sizeof size);
        const char* packet = applying_.data() + applied_ + sizeof size;
        // Steps over the whole record: with 20 bytes of data, applied_ goes from 0 to 24.
        applied_ += sizeof size + size;
        if (!TreatPacket(packet, size))
            ++dropped_;
        // The clock is read after every sixteenth datagram, not after each one. What remains stays
        // in applying_ with applied_ marking the place.
        if (++applied % 16 == 0 && std::chrono::steady_clock::now() >= deadline)
            break;
    }
    logDrops();
}

void OscPort::logDrops()
{
    const unsigned long dropped = GetDroppedCount(), overflow = GetOverflowCount();
    if (dropped == droppedLogged_ && overflow == overflowLogged_)
        return;
    const double now = clock_ ? clock_() : TimeService::Instance()->GetTime();
    // The logged marks stay as they were when a line is held back, so its drops go into a later
    // one: with 5 logged and 12 now, that line says 7. lastDropLog_ starts far in the past, so the
    // first drop need not wait.
    if (now - lastDropLog_ < 1.0)
        return;
    if (dropped != droppedLogged_)
        Trace::UserLog(__FILE_NAME__, __LINE__, L"OSC port %d: %lu malformed datagrams dropped", port_,
                       dropped - droppedLogged_);
    if (overflow != overflowLogged_)
        Trace::UserLog(__FILE_NAME__, __LINE__,
                       L"OSC port %d: %lu datagrams dropped, more than the control tick could take", port_,
                       overflow - overflowLogged_);
    droppedLogged_ = dropped;
    overflowLogged_ = overflow;
    lastDropLog_ = now;
}

bool OscPort::TreatPacket(const char* data, std::size_t size)
{
    // Repeated for queued datagrams because this method is public and can be handed data the
    // reader never saw.
    if (!OscPacketValidator::IsWellFormed(data, size))
        return false;
    // Exceptions from the parser, or from handling a message, end here and turn into false;
    // Trigger() counts that as a drop and goes on with the next record.
    try
    {
        osc::ReceivedPacket packet(data, static_cast<osc::osc_bundle_element_size_t>(size));
        if (packet.IsBundle())
            TreatBundle(osc::ReceivedBundle(packet));
        else
            TreatMessage(osc::ReceivedMessage(packet));
    }
    catch (const osc::Exception&)
    {
        return false;
    }
    catch (const std::exception&)
    {
        return false;
    }
    return true;
}

// Applies the elements in order and at once; the bundle's time tag is not consulted. For data that
// came through TreatPacket, the validator's depth limit bounds this recursion.
void OscPort::TreatBundle(const osc::ReceivedBundle& bundle)
{
    for (auto it = bundle.ElementsBegin(); it != bundle.ElementsEnd(); ++it)
    {
        if (it->IsBundle())
            TreatBundle(osc::ReceivedBundle(*it));
        else
            TreatMessage(osc::ReceivedMessage(*it));
    }
}

// Offers each supported argument to the channels named after the address, by its position from 1.
// The first such argument also goes to the listeners.
void OscPort::TreatMessage(const osc::ReceivedMessage& message)
{
    std::lock_guard<std::recursive_mutex> lock(portMutex_);
    const std::string narrowAddress = message.AddressPattern();
    std::wstring address;
    StringService* strings = T_Installable<StringService>::Instance();
    bool converted = false;
    if (strings)
    {
        std::vector<wchar_t> wide(narrowAddress.size() + 1);
        // Both sizes are in bytes. outBytes goes in as the room and is then read as the length
        // written, hence the division by the character size.
        unsigned long inBytes = narrowAddress.size();
        unsigned long outBytes = wide.size() * sizeof(wchar_t);
        if (strings->MultiByte_to_Native(narrowAddress.data(), inBytes, wide.data(), outBytes))
        {
            address.assign(wide.data(), outBytes / sizeof(wchar_t));
            converted = true;
        }
    }
    if (!converted)
        address = StringService::Convert(narrowAddress);

    bool told = false;
    int position = 0;
    for (auto arg = message.ArgumentsBegin(); arg != message.ArgumentsEnd(); ++arg)
    {
        ++position;
        float value = 0.0f;
        // Copied afresh for each argument, because the MIDI case appends digits to it.
        std::wstring match = address;
        switch (arg->TypeTag())
        {
        case osc::TRUE_TYPE_TAG:
            value = 1.0f;
            break;
        case osc::FALSE_TYPE_TAG:
            value = 0.0f;
            break;
        case osc::FLOAT_TYPE_TAG:
            value = arg->AsFloatUnchecked();
            break;
        case osc::DOUBLE_TYPE_TAG:
            value = static_cast<float>(arg->AsDoubleUnchecked());
            break;
        case osc::INT32_TYPE_TAG:
            value = static_cast<float>(arg->AsInt32Unchecked());
            break;
        case osc::INT64_TYPE_TAG:
            value = static_cast<float>(arg->AsInt64Unchecked());
            break;
        case osc::MIDI_MESSAGE_TYPE_TAG:
        {
            std::uint32_t m = static_cast<std::uint32_t>(arg->AsMidiMessageUnchecked());
            value = ((m >> 16) & 0xFF) / 127.0f;
            match += std::to_wstring(m & 0x0F);
            match += std::to_wstring((m >> 8) & 0x7F);
            break;
        }
        default:
            continue; // unsupported: no channel, no listener, the position still counts
        }
        messageReceived_ = true;
        // The colon ends the address, so "/fader" does not also match a channel whose name starts
        // with "/fader1:".
        const std::wstring prefix = match + L':';
        for (auto& c : channels_)
        {
            const wchar_t* name = c->GetName();
            if (std::wcsncmp(name, prefix.c_str(), prefix.size()) != 0)
                continue;
            const bool y = c->IsY();
            // The first argument drives the channels that are not Y, the second those that are;
            // later ones reach no channel but still count as activity.
            if (!((position == 1 && !y) || (position == 2 && y)))
                continue;
            if (!c->IsIncremental())
            {
                c->Receive(value);
                continue;
            }
            // An incremental channel moves by a hundredth of the value, and a value close to zero
            // counts as -1: from 0.50, a 1 leads to 0.51 and a 0 to 0.49.
            float step = std::fabs(value) > 0.001f ? value : -1.0f;
            float v = c->GetValue() + step * 0.01f;
            // A circular channel wraps round, so 0.995 plus 0.01 becomes 0.005; others stop at 0
            // or 1.
            if (c->IsCircular())
            {
                if (v > 1.0f)
                    v -= 1.0f;
                if (v < 0.0f)
                    v += 1.0f;
            }
            else
            {
                v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
            }
            c->Receive(v);
        }
        // Told once per message, after the channels have taken the value, however many arguments
        // follow.
        if (!told)
        {
            told = true;
            const std::wstring source = std::wstring(L"osc:") + GetName();
            T_SimpleListIterator<OscSniffer> it(*this);
            for (it.Begin(); !it.IsDone(); it.Next())
                it.CurrentItem()->OnOscEvent(source, match);
        }
    }
}

void OscPort::Trigger(double now)
{
    std::lock_guard<std::recursive_mutex> lock(portMutex_);
    for (auto& c : channels_)
        c->Tick();
    // The activity channel shows 1 when a supported argument has come since the last sample, else
    // 0. Samples are more than 0.2 seconds apart, and the channel is triggered only when its value
    // changes.
    if (activity_ && now - lastActivitySample_ > 0.2)
    {
        float v = messageReceived_ ? 1.0f : 0.0f;
        if (v != activity_->GetValue())
        {
            activity_->SetValue(v, true);
            activity_->Trigger();
        }
        messageReceived_ = false;
        lastActivitySample_ = now;
    }
}

void OscPort::AddSniffer(OscSniffer& sniffer)
{
    std::lock_guard<std::recursive_mutex> lock(portMutex_);
    Insert(sniffer);
}

void OscPort::RemoveSniffer(OscSniffer& sniffer)
{
    std::lock_guard<std::recursive_mutex> lock(portMutex_);
    Remove(sniffer);
}
