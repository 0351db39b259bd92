/*
 * Bridges the ALSA sequencer to the client and port interfaces. Making a client opens a
 * non-blocking sequencer handle, lists the other clients' ports once and starts a reader thread
 * that polls the handle. An incoming event is matched to an input port by its destination, decoded
 * to MIDI bytes and passed to that port's callback on the reader thread; outgoing packets become
 * events sent on the caller's thread. Ports keep a reference to their client and use its handle,
 * so they must be destroyed before it.
 */
#include "Midi/AlsaMidiClient.h"

#include <alsa/asoundlib.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace PlatformMidi
{
namespace
{
// ALSA would print its own diagnostics to standard error; the layer logs one line instead.
void SilentAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

// Packs a sequencer address into one id that ClientOf and PortOf take apart again: client 128,
// port 1 gives 128 * 256 + 1 = 32769.
UniqueId MakeId(int client, int port)
{
    return (client << 8) | (port & 0xFF);
}
int ClientOf(UniqueId id)
{
    return id >> 8;
}
int PortOf(UniqueId id)
{
    return id & 0xFF;
}

class AlsaClient;

class AlsaInputPort : public InputPort
{
public:
    AlsaInputPort(AlsaClient& client, int port, ReadProc proc, void* refCon);
    ~AlsaInputPort() override;
    bool ConnectSource(Endpoint source, void* connRefCon) override;
    bool DisconnectSource(Endpoint source) override;

    // Called by the reader thread with the client's port mutex held, which is what guards
    // connections_ here.
    void Deliver(const snd_seq_event_t& ev);

private:
    AlsaClient& client_;
    int port_;
    ReadProc proc_;
    void* refCon_;
    snd_midi_event_t* decoder_ = nullptr;   // used only on the reader thread
    std::map<UniqueId, void*> connections_; // guarded by the client's port mutex
};

class AlsaOutputPort : public OutputPort
{
public:
    AlsaOutputPort(AlsaClient& client, int port);
    ~AlsaOutputPort() override;
    bool Send(Endpoint destination, const PacketList& list) override;

private:
    AlsaClient& client_;
    int port_;
    // Send uses it without a lock, so Send calls on one port must not overlap.
    snd_midi_event_t* encoder_ = nullptr;
};

class AlsaClient : public Client
{
public:
    AlsaClient(snd_seq_t* seq) : seq_(seq)
    {
        self_ = snd_seq_client_id(seq_);
        // Runs before the reader thread starts; objects_ and the endpoint lists do not change
        // afterwards, so lookups need no lock.
        Discover();
        if (pipe(wake_) != 0)
            wake_[0] = wake_[1] = -1;
        reader_ = std::thread([this] { Read(); });
    }

    ~AlsaClient() override
    {
        if (wake_[1] >= 0)
        {
            // The reader polls without a timeout; this byte makes the pipe's entry ready, which
            // ends its loop.
            char c = 0;
            ssize_t n = write(wake_[1], &c, 1);
            (void)n;
        }
        if (reader_.joinable())
            reader_.join();
        if (wake_[0] >= 0)
        {
            // Closed only after the join, because the reader polls this pipe until it returns. The
            // sequencer handle follows last for the same reason.
            close(wake_[0]);
            close(wake_[1]);
        }
        snd_seq_close(seq_);
    }

    bool FindObjectByUniqueId(UniqueId id, ObjectInfo& info) const override
    {
        auto it = objects_.find(id);
        if (it == objects_.end())
            return false;
        info = it->second;
        return true;
    }

    std::unique_ptr<InputPort> CreateInputPort(const std::string& name, ReadProc proc, void* refCon) override
    {
        if (!proc)
            return nullptr;
        // The capabilities are seen from the other side: other clients write into our input port,
        // hence WRITE and SUBS_WRITE.
        int port = snd_seq_create_simple_port(seq_, name.c_str(),
                                              SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                              SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        if (port < 0)
            return nullptr;
        auto p = std::make_unique<AlsaInputPort>(*this, port, proc, refCon);
        // The reader searches this map. It holds a plain pointer: the caller owns the port, whose
        // destructor takes the entry out through Forget.
        std::lock_guard<std::recursive_mutex> lock(portMutex);
        inputs_[port] = p.get();
        return p;
    }

    std::unique_ptr<OutputPort> CreateOutputPort(const std::string& name) override
    {
        int port =
            snd_seq_create_simple_port(seq_, name.c_str(), SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                       SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        if (port < 0)
            return nullptr;
        return std::make_unique<AlsaOutputPort>(*this, port);
    }

    // Waits for a callback in progress on the reader thread; after it returns the reader no longer
    // finds the port. The mutex is recursive, so a callback may get here without blocking itself.
    void Forget(int port)
    {
        std::lock_guard<std::recursive_mutex> lock(portMutex);
        inputs_.erase(port);
    }

    snd_seq_t* seq_;
    int self_ = -1;
    // Held by the reader thread while it delivers, so removing a port waits for its callback.
    std::recursive_mutex portMutex;

private:
    void Discover()
    {
        snd_seq_client_info_t* cinfo;
        snd_seq_port_info_t* pinfo;
        // Both records live on this function's stack and need no free.
        snd_seq_client_info_alloca(&cinfo);
        snd_seq_port_info_alloca(&pinfo);
        // -1 starts the query before the first client; the port query below starts the same way.
        snd_seq_client_info_set_client(cinfo, -1);
        while (snd_seq_query_next_client(seq_, cinfo) >= 0)
        {
            int client = snd_seq_client_info_get_client(cinfo);
            if (client == self_ || client == SND_SEQ_CLIENT_SYSTEM)
                continue;
            std::string deviceName = snd_seq_client_info_get_name(cinfo);
            // Ports are collected before objects are made, because each object carries the
            // device's port count: three ports of which one is marked NO_EXPORT give 2.
            std::vector<std::pair<UniqueId, unsigned>> ports;
            std::vector<std::string> names;
            snd_seq_port_info_set_client(pinfo, client);
            snd_seq_port_info_set_port(pinfo, -1);
            while (snd_seq_query_next_port(seq_, pinfo) >= 0)
            {
                unsigned caps = snd_seq_port_info_get_capability(pinfo);
                if (caps & SND_SEQ_PORT_CAP_NO_EXPORT)
                    continue;
                ports.emplace_back(MakeId(client, snd_seq_port_info_get_port(pinfo)), caps);
                names.emplace_back(snd_seq_port_info_get_name(pinfo));
            }
            for (size_t i = 0; i < ports.size(); ++i)
            {
                unsigned caps = ports[i].second;
                // Both flags are needed, since ConnectSource works by subscription; a port with
                // READ alone is not listed as a source.
                bool readable = (caps & SND_SEQ_PORT_CAP_READ) && (caps & SND_SEQ_PORT_CAP_SUBS_READ);
                bool writable = (caps & SND_SEQ_PORT_CAP_WRITE) && (caps & SND_SEQ_PORT_CAP_SUBS_WRITE);
                ObjectInfo info;
                info.name = names[i];
                info.hasEntity = true;
                info.entityName = names[i];
                info.hasDevice = true;
                info.deviceName = deviceName;
                info.deviceEntityCount = static_cast<int>(ports.size());
                if (readable)
                {
                    info.type = ObjectType::Source;
                    sources_.push_back(ports[i].first);
                }
                // A port that goes both ways is in both lists under one id and keeps the type
                // Source; Destination marks write-only ports.
                if (writable)
                {
                    if (!readable)
                        info.type = ObjectType::Destination;
                    destinations_.push_back(ports[i].first);
                }
                // Ports that are neither readable nor writable are stored too, with the type
                // Other.
                objects_[ports[i].first] = info;
            }
        }
    }

    void Read()
    {
        int count = snd_seq_poll_descriptors_count(seq_, POLLIN);
        // One slot more than ALSA asks for, with the pipe in the last: for one ALSA descriptor,
        // index 0 is ALSA's and index 1 the pipe.
        std::vector<pollfd> fds(count + 1);
        snd_seq_poll_descriptors(seq_, fds.data(), count, POLLIN);
        fds[count].fd = wake_[0];
        fds[count].events = POLLIN;
        for (;;)
        {
            if (poll(fds.data(), fds.size(), -1) < 0)
                continue;
            // Tested before any event is read, so shutting down does not wait for pending input.
            if (fds[count].revents)
                return;
            snd_seq_event_t* ev = nullptr;
            // The handle is non-blocking, so an empty queue gives a negative result and the loop
            // goes back to poll.
            while (snd_seq_event_input(seq_, &ev) >= 0 && ev)
            {
                // Taken for each event, not for the whole batch, so other threads can add or
                // remove ports in between.
                std::lock_guard<std::recursive_mutex> lock(portMutex);
                auto it = inputs_.find(ev->dest.port);
                if (it != inputs_.end())
                    it->second->Deliver(*ev);
                ev = nullptr;
            }
        }
    }

    std::map<UniqueId, ObjectInfo> objects_;
    std::map<int, AlsaInputPort*> inputs_; // guarded by portMutex
    int wake_[2] = {-1, -1};
    std::thread reader_;
};

AlsaInputPort::AlsaInputPort(AlsaClient& client, int port, ReadProc proc, void* refCon)
    : client_(client), port_(port), proc_(proc), refCon_(refCon)
{
    // Each event becomes its own packet and must stand alone; with running status, a second
    // note-on in a row could come out as two bytes instead of three. If no decoder can be made,
    // Deliver drops the events.
    if (snd_midi_event_new(1024, &decoder_) == 0)
        snd_midi_event_no_status(decoder_, 1); // hand on every message with its status byte
}

AlsaInputPort::~AlsaInputPort()
{
    // Must come first: it ends delivery to this port, and only then can the decoder that Deliver
    // uses be freed.
    client_.Forget(port_);
    snd_seq_delete_simple_port(client_.seq_, port_);
    if (decoder_)
        snd_midi_event_free(decoder_);
}

bool AlsaInputPort::ConnectSource(Endpoint source, void* connRefCon)
{
    if (snd_seq_connect_from(client_.seq_, port_, ClientOf(source), PortOf(source)) < 0)
        return false;
    // The subscription is already live; an event arriving before the entry is stored finds no
    // connection in Deliver and is dropped.
    std::lock_guard<std::recursive_mutex> lock(client_.portMutex);
    connections_[source] = connRefCon;
    return true;
}

bool AlsaInputPort::DisconnectSource(Endpoint source)
{
    {
        // The entry goes first, so events of this source still waiting in the queue are no longer
        // delivered. It stays removed even if ALSA then reports a failure.
        std::lock_guard<std::recursive_mutex> lock(client_.portMutex);
        connections_.erase(source);
    }
    return snd_seq_disconnect_from(client_.seq_, port_, ClientOf(source), PortOf(source)) >= 0;
}

void AlsaInputPort::Deliver(const snd_seq_event_t& ev)
{
    // Rebuilds the id as Discover made it, so it matches the key given to ConnectSource.
    auto it = connections_.find(MakeId(ev.source.client, ev.source.port));
    if (it == connections_.end() || !decoder_)
        return;
    unsigned char bytes[1024];
    long n = snd_midi_event_decode(decoder_, bytes, sizeof(bytes), const_cast<snd_seq_event_t*>(&ev));
    // Events with no MIDI byte form, such as sequencer notices, end here.
    if (n <= 0)
        return;
    Packet packet;
    packet.length = static_cast<std::uint16_t>(n);
    packet.data = bytes;
    // One event makes a list of one packet with time stamp 0. The bytes are on this stack frame,
    // so the callback must copy what it keeps.
    PacketList list{&packet, 1};
    proc_(list, refCon_, it->second);
}

AlsaOutputPort::AlsaOutputPort(AlsaClient& client, int port) : client_(client), port_(port)
{
    snd_midi_event_new(1024, &encoder_);
}

AlsaOutputPort::~AlsaOutputPort()
{
    snd_seq_delete_simple_port(client_.seq_, port_);
    if (encoder_)
        snd_midi_event_free(encoder_);
}

// A packet may hold several messages: six bytes with two note-ons are encoded in two turns of
// three bytes and sent as two events. A failure makes the result false, but the remaining packets
// are still tried.
bool AlsaOutputPort::Send(Endpoint destination, const PacketList& list)
{
    if (!encoder_)
        return false;
    bool ok = true;
    for (std::uint32_t i = 0; i < list.numPackets; ++i)
    {
        const Packet& p = list.packets[i];
        // Keeps an unfinished message or a running status of the previous packet from leaking into
        // this one.
        snd_midi_event_reset_encode(encoder_);
        long done = 0;
        while (done < p.length)
        {
            snd_seq_event_t ev;
            snd_seq_ev_clear(&ev);
            long used = snd_midi_event_encode(encoder_, p.data + done, p.length - done, &ev);
            if (used <= 0)
            {
                ok = false;
                break;
            }
            done += used;
            // The bytes were taken but do not complete a message yet, so there is nothing to send.
            if (ev.type == SND_SEQ_EVENT_NONE)
                continue;
            snd_seq_ev_set_source(&ev, port_);
            snd_seq_ev_set_dest(&ev, ClientOf(destination), PortOf(destination));
            // Sent at once without a sequencer queue; the packet's time stamp is not used.
            snd_seq_ev_set_direct(&ev);
            if (snd_seq_event_output_direct(client_.seq_, &ev) < 0)
                ok = false;
        }
    }
    return ok;
}
} // namespace

std::unique_ptr<Client> AlsaMidiClient::Create(const std::string& name)
{
    // Set before opening, so that a failed open leaves only the log line below.
    snd_lib_error_set_handler(SilentAlsaErrors);
    snd_seq_t* seq = nullptr;
    // Non-blocking mode is what lets Read drain the events and return to poll.
    int err = snd_seq_open(&seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK);
    if (err < 0)
    {
        Log(std::string("MIDI: no ALSA sequencer, no MIDI devices (") + snd_strerror(err) + ")");
        return nullptr;
    }
    snd_seq_set_client_name(seq, name.c_str());
    // The client now owns the handle and closes it in its destructor.
    return std::make_unique<AlsaClient>(seq);
}
} // namespace PlatformMidi
