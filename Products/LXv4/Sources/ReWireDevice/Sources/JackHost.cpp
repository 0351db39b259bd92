/*
 * Joins a JACK client to the device functions: opening registers the port and the callbacks, and
 * from then on each period runs one block. A block converts the transport position, smooths it,
 * gathers the port's MIDI and calls the device, then carries out the transport requests the device
 * returned. The smoothing keeps state from block to block, so blocks must run one after another in
 * time order.
 */
#include "JackHost.h"

#include <jack/midiport.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "ReWireDevice.h"

JackHost::~JackHost()
{
    Close();
}

bool JackHost::Open(const std::string& clientName, std::string& error)
{
    jack_status_t status;
    // JackNoStartServer makes the open fail when no server runs, instead of launching one.
    client_ = jack_client_open(clientName.c_str(), JackNoStartServer, &status);
    if (!client_)
    {
        error = "no JACK server answers (status 0x" + std::to_string(static_cast<unsigned>(status)) + ")";
        return false;
    }
    midiIn_ = jack_port_register(client_, "midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    if (!midiIn_)
    {
        error = "the MIDI input port cannot be made";
        Close();
        return false;
    }
    // The callbacks are set before activation, because the process callback may run as soon as the
    // client is active; midiIn_ must be valid by then as well.
    jack_set_process_callback(client_, process, this);
    jack_on_shutdown(client_, shutdown, this);
    if (jack_activate(client_) != 0)
    {
        error = "the JACK client cannot be activated";
        Close();
        return false;
    }
    return true;
}

void JackHost::Close()
{
    if (!client_)
        return;
    // Deactivating first ends the process callbacks before the client they use goes away. The port
    // goes with the client, and the null client_ makes a second call, such as the destructor's, do
    // nothing.
    jack_deactivate(client_);
    jack_client_close(client_);
    client_ = nullptr;
    midiIn_ = nullptr;
}

std::int32_t JackHost::SongPosition(const jack_position_t& position)
{
    double quarters = 0.0;
    if ((position.valid & JackPositionBBT) && position.beats_per_bar > 0 && position.ticks_per_beat > 0 &&
        position.beat_type > 0 && position.bar >= 1 && position.beat >= 1)
    {
        // Bars and beats count from 1, ticks from 0. Bar 2, beat 3, tick 0 in 4/4 is 4 + 2 = 6
        // beats, hence 6 quarters or 23040 units; with a beat type of 8 each beat counts as half a
        // quarter.
        const double beats = (position.bar - 1) * double(position.beats_per_bar) + (position.beat - 1) +
                             position.tick / position.ticks_per_beat;
        quarters = beats * 4.0 / position.beat_type;
    }
    else if (position.frame_rate > 0)
        quarters = position.frame / double(position.frame_rate) * kDefaultTempo / 60.0;
    // In the frame case, frame 48000 at 48000 Hz is one second, which at 120 beats a minute is 2
    // quarters or 7680 units.
    const double units = std::floor(quarters * 3840.0);
    // The comparison is negated so that a NaN also ends here and never reaches the integer cast.
    if (!(units < double(std::numeric_limits<std::int32_t>::max())))
        return std::numeric_limits<std::int32_t>::max();
    if (units < double(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(units);
}

std::int32_t JackHost::FollowPosition(std::int32_t songPosition, jack_nframes_t frames, jack_nframes_t rate,
                                      bool rolling)
{
    if (!followed_)
    {
        // The first call takes the transport's position as it is, since there is no earlier one to
        // measure from.
        followed_ = true;
        devicePosition_ = songPosition;
    }
    else
    {
        // Taken in 64 bits, because the difference of two 32-bit positions can overflow 32.
        std::int64_t delta = std::int64_t(songPosition) - lastPosition_;
        // More than 1000 quarter notes a minute is a jump, not music.
        const double most = rate > 0 ? frames / double(rate) * 1000.0 / 60.0 * 3840.0 : 0.0;
        // For 512 frames at 48000 Hz the limit is about 682 units, while music at 120 beats a
        // minute moves about 82. A rate of 0 gives a limit of 0, so no forward step passes.
        if (delta > 0 && (!rolling || double(delta) > most))
            delta = 0;
        devicePosition_ =
            std::clamp<std::int64_t>(devicePosition_ + delta, std::numeric_limits<std::int32_t>::min(),
                                     std::numeric_limits<std::int32_t>::max());
    }
    // The raw position is stored even when the step was held back, so the next block measures from
    // the new place and does not apply the jump late.
    lastPosition_ = songPosition;
    return static_cast<std::int32_t>(devicePosition_);
}

void JackHost::RunBlock(jack_nframes_t frames, const jack_position_t& position, bool rolling,
                        void* midiBuffer)
{
    std::uint32_t count = 0;
    if (midiBuffer)
    {
        const std::uint32_t events = jack_midi_get_event_count(midiBuffer);
        for (std::uint32_t i = 0; i < events && count < kMaxEvents; ++i)
        {
            jack_midi_event_t event;
            // Channel and system messages of up to three bytes; system exclusive is not forwarded.
            if (jack_midi_event_get(&event, midiBuffer, i) != 0 || event.size < 1 || event.size > 3 ||
                event.buffer[0] < 0x80 || event.buffer[0] == 0xF0)
                continue;
            ReWireMIDIEvent& midi = eventsIn_[count++].midi;
            midi = ReWireMIDIEvent{};
            midi.type = kReWireMIDIEvent;
            midi.target = {0, 0};
            // JACK gives the time in frames from the start of the period, which is what a position
            // relative to the block needs.
            midi.relativeSamplePosition = static_cast<std::int32_t>(event.time);
            midi.midiType = event.buffer[0];
            // Data bytes that a short message lacks are passed as 0.
            midi.data1 = event.size > 1 ? event.buffer[1] : 0;
            midi.data2 = event.size > 2 ? event.buffer[2] : 0;
        }
    }
    ReWireDriveAudioInputParams input{
        FollowPosition(SongPosition(position), frames, position.frame_rate, rolling),
        frames,
        {count, kMaxEvents, eventsIn_}};
    ReWireDriveAudioOutputParams output{{0, sizeof(eventsOut_) / sizeof(eventsOut_[0]), eventsOut_}};
    RWDEFDriveAudio(&input, &output);
    for (std::uint32_t i = 0; i < output.eventsOut.count && client_; ++i)
    {
        // Both requests are real-time safe; they take effect in a later period.
        if (eventsOut_[i].type == kReWireRequestPlayEvent)
            jack_transport_start(client_);
        else if (eventsOut_[i].type == kReWireRequestStopEvent)
            jack_transport_stop(client_);
    }
}

int JackHost::process(jack_nframes_t frames, void* self)
{
    // Open registered this object as the callback's argument, which is how the static function
    // finds its host.
    auto* host = static_cast<JackHost*>(self);
    jack_position_t position;
    const bool rolling = jack_transport_query(host->client_, &position) == JackTransportRolling;
    host->RunBlock(frames, position, rolling, jack_port_get_buffer(host->midiIn_, frames));
    return 0;
}

void JackHost::shutdown(void* self)
{
    // Only the flag is set here; the client is closed later by the thread that polls HasShutDown.
    static_cast<JackHost*>(self)->shutDown_.store(true);
}
