#pragma once

#include <jack/jack.h>
#include <jack/transport.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "ReWire/ReWireSDK.h"

// The host side of Tapbridge: a JACK client that plays the part of a ReWire mixer's engine for the
// device. Once per JACK period it hands the device the transport's song position and the MIDI of
// its input port, and turns the device's play and stop requests into JACK transport starts and
// stops. The process callback neither allocates nor locks: the event lists are made with the host.
class JackHost
{
public:
    static constexpr int kMaxEvents = 4096;
    // Without a timebase master the transport has frames only: the song position then counts
    // quarter notes at this tempo.
    static constexpr double kDefaultTempo = 120.0;

    JackHost() = default;
    ~JackHost();
    JackHost(const JackHost&) = delete;
    JackHost& operator=(const JackHost&) = delete;

    // Opens the client (no server is started) with a MIDI input port "midi_in" and activates it.
    bool Open(const std::string& clientName, std::string& error);
    // Deactivates and closes the client.
    void Close();
    bool HasShutDown() const { return shutDown_.load(); }

    // The song position in 1/3840 quarter notes: from bar, beat and tick when a timebase master
    // gives them, else from the frame at kDefaultTempo; clamped to 32 bits.
    static std::int32_t SongPosition(const jack_position_t& position);
    // One block: the device's work between the transport query and the transport requests. The
    // JACK process callback runs it; benchmarks run it without a server (client null).
    void RunBlock(jack_nframes_t frames, const jack_position_t& position, bool rolling, void* midiBuffer);
    // The position handed to the device: it moves with the transport while it rolls, and neither
    // while it stands nor when it jumps ahead (a locate, a timebase master that comes or goes), so
    // that the clock it makes is the music's, not a burst. Moving back passes unchanged.
    std::int32_t FollowPosition(std::int32_t songPosition, jack_nframes_t frames, jack_nframes_t rate,
                                bool rolling);

private:
    static int process(jack_nframes_t frames, void* self);
    static void shutdown(void* self);

    jack_client_t* client_ = nullptr;
    jack_port_t* midiIn_ = nullptr;
    std::atomic<bool> shutDown_{false};
    // The audio thread's own.
    bool followed_ = false;
    std::int32_t lastPosition_ = 0;
    std::int64_t devicePosition_ = 0;
    // The audio thread's own lists.
    ReWireEvent eventsIn_[kMaxEvents] = {};
    ReWireEvent eventsOut_[16] = {};
};
