/*
 * Implements the device as a set of C functions around one port, one message buffer and a few
 * flags. Opening creates the port and resets the state; each audio block then drains the panel's
 * messages, builds one MIDI message from clocks and host events, sends it and reports requests to
 * the host. The same buffer serves for reading and for building, so reading must be finished
 * before building starts. Flags set by panel messages take effect later in the same block or in a
 * following one.
 */
#include "ReWireDevice.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "ReWire/ReWirePipe.h"

namespace
{
using ReWireMessages::kDeviceName;
constexpr std::uint32_t kMessageDataBytes = kReWireMaxMessageBytes - 8;
// A clock byte goes in while the message holds at most this many bytes, a whole event while it
// holds at most kEventLimit: the message never exceeds 8 + 65527 bytes.
constexpr std::uint32_t kClockLimit = 65526;
// The largest event takes three bytes: 65524 + 3 = 65527.
constexpr std::uint32_t kEventLimit = 65524;

// The layout that goes through the pipe: an 8-byte header of id and data length, then the data.
// Only 8 + count bytes are sent, not the whole buffer.
struct Message
{
    std::uint32_t id;
    std::uint32_t count;
    std::uint8_t data[kMessageDataBytes];
};
static_assert(sizeof(Message) == kReWireMaxMessageBytes);

// The audio thread owns everything here but the port (also forgotten by RWDEFIdle) and the panel
// flag (also read by the close checks), which are atomic.
std::atomic<TRWDPortHandle> port{nullptr};
// Set by the panel's hello, cleared by its goodbye and on opening; MIDI is sent only while it is
// set.
std::atomic<bool> panelConnected{false};
// While false, the next block sends a Start byte and takes its position as the reference instead
// of sending clocks.
bool clockStarted = false;
bool targetAnnounced = false;
bool playRequested = false;
bool stopRequested = false;
// Counted in whole MIDI clocks, not in song position units.
std::int32_t clockReference = 0;
ReWireMIDIEvent pendingEvents[kTapMaxPendingEvents];
int pendingCount = 0;
Message message;

// Clearing the field and copying at most size - 1 characters keeps the name terminated; a longer
// one is cut.
void copyName(char* field, std::size_t size, const char* name)
{
    std::memset(field, 0, size);
    std::strncpy(field, name, size - 1);
}

bool isDeviceTarget(const ReWireEventTarget* target)
{
    return target && target->bus == 0 && target->channel == 0;
}

// Converts the next free entry in place, then counts it. When the host gave no list or the list is
// full, the event is dropped.
void appendOutputEvent(ReWireDriveAudioOutputParams* output, void (*convert)(ReWireEvent*))
{
    ReWireEventList& list = output->eventsOut;
    if (!list.events || list.count >= list.capacity)
        return;
    convert(&list.events[list.count]);
    ++list.count;
}

// Handles one message of the panel; false when the answer to goodbye could not be sent.
bool handlePanelMessage(TRWDPortHandle pipe, std::uint32_t size)
{
    // Too short to hold an id, so it is skipped and reading goes on.
    if (size < 4)
        return true;
    switch (message.id)
    {
    case kTapMessageStopRequest:
        stopRequested = true;
        break;
    case kTapMessagePlayRequest:
        playRequested = true;
        break;
    case kTapMessageHello:
        panelConnected.store(true);
        // A panel that has just connected needs a Start byte and a fresh reference before any
        // clock.
        clockStarted = false;
        targetAnnounced = false;
        break;
    case kTapMessageGoodbye:
        panelConnected.store(false);
        targetAnnounced = false;
        // The answer may overwrite the buffer because the goodbye has already been decoded; it is
        // a bare header of 8 bytes.
        message.id = kTapMessageGoodbyeAnswer;
        message.count = 0;
        if (RWDComSend(pipe, 0, 8, &message) != kReWireOK)
            return false;
        break;
    default:
        break;
    }
    return true;
}
} // namespace

// Writes at message.count without checking for space, so the caller must leave room for three
// bytes, as kEventLimit does.
void addMIDIEventToBinary(const ReWireMIDIEvent& event)
{
    const unsigned kind = event.midiType & 0xF0;
    const std::uint8_t status = static_cast<std::uint8_t>((event.midiType & 0xFF) | 0 /* target channel */);
    std::uint8_t* out = message.data + message.count;
    // A value below 0x80 is no status byte; the count stays as it was and nothing is added.
    if (kind < 0x80)
        return;
    out[0] = status;
    out[1] = static_cast<std::uint8_t>(event.data1 & 0xFF);
    // Program change (0xC0) and channel pressure (0xD0) have a single data byte. A note on such as
    // 0x90, 60, 100 goes on to take three bytes.
    if (kind == 0xC0 || kind == 0xD0 || kind == 0xF0)
    {
        message.count += 2;
        return;
    }
    out[2] = static_cast<std::uint8_t>(event.data2 & 0xFF);
    message.count += 3;
}

extern "C"
{
    void RWDEFGetDeviceNameAndVersion(std::int32_t* version, char* name)
    {
        if (version)
            *version = kTapDeviceVersion;
        if (name)
            std::memcpy(name, kDeviceName, sizeof(kDeviceName));
    }

    void RWDEFGetDeviceInfo(TapDeviceInfo* info)
    {
        if (!info)
            return;
        info->structSize = sizeof(TapDeviceInfo);
        copyName(info->name, sizeof(info->name), kDeviceName);
        info->channelCount = 2;
        copyName(info->channelNames[0], sizeof(info->channelNames[0]), "MorvaneL");
        copyName(info->channelNames[1], sizeof(info->channelNames[1]), "MorvaneR");
        ReWireSetBitInBitField(info->usedChannels, 0);
        ReWireSetBitInBitField(info->usedChannels, 1);
        ReWireSetBitInBitField(info->stereoPairs, 0);
        info->maxBufferSize = 512;
        info->version = kTapDeviceVersion;
    }

    void RWDEFGetEventInfo(TapEventInfo* info)
    {
        if (info)
            ReWireSetBitInBitField(info->usedBuses, 0);
    }

    void RWDEFGetEventBusInfo(std::uint16_t bus, TapEventBusInfo* info)
    {
        // The device has bus 0 alone; for another bus the record is left untouched.
        if (!info || bus != 0)
            return;
        ReWireSetBitInBitField(info->usedChannels, 0);
        copyName(info->name, sizeof(info->name), "Morvane Bus");
    }

    void RWDEFGetEventChannelInfo(const ReWireEventTarget* target, TapEventChannelInfo* info)
    {
        if (!info || !isDeviceTarget(target))
            return;
        ReWireSetBitInBitField(info->eventTypes, 72);
        ReWireSetBitInBitField(info->eventTypes, 74);
        ReWireSetBitInBitField(info->eventTypes, 75);
        ReWireSetBitRangeInBitField(info->controllers, 0, 127);
        copyName(info->name, sizeof(info->name), "Morvane Target");
    }

    void RWDEFGetEventControllerInfo(const ReWireEventTarget* target, std::uint16_t controller,
                                     TapEventControllerInfo* info)
    {
        if (!info || !isDeviceTarget(target))
            return;
        info->present = 1;
        info->minimum = 0;
        info->maximum = 127;
        // The number is padded to three places, so controller 7 becomes "controller", two spaces
        // and "7".
        std::snprintf(info->name, sizeof(info->name), "controller%3d", controller);
    }

    void RWDEFGetEventNoteInfo(const ReWireEventTarget* target, std::uint16_t, TapEventNoteInfo* info)
    {
        if (info && isDeviceTarget(target))
            info->present = 1;
    }

    // Opens the pipe library, then creates the port, and closes the library again if the port
    // fails, so a failed call leaves nothing open. The returned code is that of the step that
    // failed, or kReWireOK.
    int RWDEFOpenDevice()
    {
        int result = RWDOpen();
        if (result == kReWireOK)
        {
            ReWirePipeInfo info;
            ReWirePreparePipeInfo(&info, kReWireMaxMessageBytes, kReWireMaxMessageBytes);
            TRWDPortHandle made = nullptr;
            result = RWDComCreate(ReWireMessages::kSignature, 1, &info, &made);
            // The handle is published only once the port exists; until then the other functions
            // see null and treat the device as having no pipe.
            if (result == kReWireOK)
                port.store(made);
            else
                RWDClose();
        }
        clockStarted = false;
        targetAnnounced = false;
        panelConnected.store(false);
        pendingCount = 0;
        return result;
    }

    bool RWDEFIsCloseOK()
    {
        const TRWDPortHandle pipe = port.load();
        return !pipe || RWDComCheckConnection(pipe) != kReWireConnected;
    }

    void RWDEFCloseDevice()
    {
        // The exchange takes the handle and clears it in one step, so no later call can load a
        // handle that is being destroyed. The port goes before the library that made it.
        if (const TRWDPortHandle pipe = port.exchange(nullptr))
            RWDComDestroy(pipe);
        RWDClose();
    }

    void RWDEFSetAudioInfo(const void*) {}

    int RWDEFLaunchPanelApp()
    {
        return kReWireOK;
    }

    bool RWDEFIsPanelAppLaunched()
    {
        const TRWDPortHandle pipe = port.load();
        return pipe && RWDComCheckConnection(pipe) == kReWireConnected;
    }

    // With no panel connected there is nobody to tell, which counts as success. The message is the
    // 4-byte id alone, without a count.
    int RWDEFQuitPanelApp()
    {
        const TRWDPortHandle pipe = port.load();
        if (!pipe || RWDComCheckConnection(pipe) != kReWireConnected)
            return kReWireOK;
        const std::uint32_t quit = kTapMessageQuit;
        return RWDComSend(pipe, 0, sizeof(quit), &quit);
    }

    // Called regularly by the main loop to notice a port that is gone; the connection state is
    // returned as it was read.
    int RWDEFIdle()
    {
        const TRWDPortHandle pipe = port.load();
        if (!pipe)
            return kReWirePortGone;
        const int result = RWDComCheckConnection(pipe);
        if (result == kReWirePortGone)
            port.store(nullptr); // closed with the device (RWDClose)
        return result;
    }

    void RWDEFDriveAudio(const ReWireDriveAudioInputParams* input, ReWireDriveAudioOutputParams* output)
    {
        if (!input || !output)
            return;
        // Cleared before anything can return, so the host never reads events left over from an
        // earlier block.
        output->eventsOut.count = 0;
        const TRWDPortHandle pipe = port.load();

        if (pipe)
        {
            std::uint32_t size = sizeof(message);
            while (RWDComRead(pipe, 0, &size, &message) == kReWireOK)
            {
                if (!handlePanelMessage(pipe, size))
                    return;
                // The size is the buffer's capacity going in and the message's length coming out,
                // so it must be restored before the next read.
                size = sizeof(message);
            }
        }

        // The buffer may still hold a panel message or the goodbye answer, so the header is
        // written anew.
        message.id = kTapMessageMIDI;
        message.count = 0;

        // Whole clocks since the song's start: position 7680 is clock 48 and position 8000 is
        // clock 50, so a block that moves from one to the other sends two clock bytes.
        const std::int32_t clocks = input->songPosition / kTapPositionPerClock;
        if (!clockStarted)
        {
            message.data[message.count++] = 0xFA;
            clockReference = clocks;
            clockStarted = true;
        }
        else
        {
            // A position that stands still or moves back sends no clock.
            for (std::int64_t i = clockReference; i < clocks && message.count <= kClockLimit; ++i)
                message.data[message.count++] = 0xF8;
            // The reference follows the position even backwards or when the message was full, so
            // missed clocks are not made up later. After a move from clock 50 back to 40, the next
            // byte goes out at 41.
            clockReference = clocks;
        }

        const ReWireEventList& in = input->eventsIn;
        for (std::uint32_t i = 0; in.events && i < in.count; ++i)
        {
            const ReWireMIDIEvent* event = ReWireCastToMIDIEvent(&in.events[i]);
            // Events for other targets, and those beyond kTapMaxPendingEvents, are dropped here.
            if (event && isDeviceTarget(&event->target) && pendingCount < kTapMaxPendingEvents)
                pendingEvents[pendingCount++] = *event;
        }
        for (int i = 0; i < pendingCount; ++i)
            if (message.count <= kEventLimit)
                addMIDIEventToBinary(pendingEvents[i]);
        // Emptied whether or not every event fitted, so none is carried into the next block.
        pendingCount = 0;

        // The clocks and events are used up even when no panel is connected, so a later one
        // receives no backlog. If sending fails, the return leaves the request flags set for a
        // later block.
        if (message.count > 0 && panelConnected.load() && pipe)
            if (RWDComSend(pipe, 0, 8 + message.count, &message) != kReWireOK)
                return;

        // Play goes first when both are waiting; the stop flag then stays set and is passed on in
        // the next block.
        if (playRequested)
        {
            appendOutputEvent(output, ReWireConvertToRequestPlayEvent);
            playRequested = false;
        }
        else if (stopRequested)
        {
            appendOutputEvent(output, ReWireConvertToRequestStopEvent);
            stopRequested = false;
        }
        // Announced once after opening and again after each hello or goodbye, since those clear
        // the flag.
        if (!targetAnnounced)
        {
            appendOutputEvent(output, ReWireConvertToEventTargetChangedEvent);
            targetAnnounced = true;
        }
    }
}
