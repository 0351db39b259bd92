#pragma once

#include <cstdint>

// What the transport device and its panel use of a ReWire engine: result codes, the pipe
// description, the host's event records and the helpers that read and write them. The pipe itself
// is ReWirePipe.h.

// Result codes. 1 is success throughout; the connection check answers 111 while the other end is
// there and 112 once the pipe is gone for good.
constexpr int kReWireOK = 1;
constexpr int kReWireNoMessage = 2;      // a read found nothing pending
constexpr int kReWireBadArgument = 3;    // a null handle, an unknown channel, a message too large
constexpr int kReWirePipeFull = 4;       // the other end is not reading fast enough
constexpr int kReWireNotFound = 5;       // no device of that name, no port with that signature
constexpr int kReWireInUse = 6;          // a port with that signature exists already
constexpr int kReWireSystemError = 7;    // a socket, thread or process call failed
constexpr int kReWireNoEngine = 9;       // the engine could not be loaded
constexpr int kReWireEngineTooOld = 101; // the engine is too old
constexpr int kReWireNotConnected = 110; // the port is there, nobody is on the other end
constexpr int kReWireConnected = 111;    // both ends are there
constexpr int kReWirePortGone = 112;     // the pipe is closed for good

// The largest message in either direction.
constexpr std::uint32_t kReWireMaxMessageBytes = 65536;

struct ReWirePipeInfo
{
    std::uint32_t structSize;
    std::uint32_t channelCount;
    std::uint32_t deviceToPanelBytes; // the largest message from the device
    std::uint32_t panelToDeviceBytes; // the largest message from the panel
};
void ReWirePreparePipeInfo(ReWirePipeInfo* info, std::uint32_t deviceToPanelBytes,
                           std::uint32_t panelToDeviceBytes);

// Bit sets of the device records: bit n is bit n % 32 of the n / 32-th 32-bit word.
void ReWireSetBitInBitField(std::uint32_t* field, unsigned bit);
void ReWireSetBitRangeInBitField(std::uint32_t* field, unsigned first, unsigned last);
bool ReWireIsBitInBitFieldSet(const std::uint32_t* field, unsigned bit);

// Host events: 24-byte records, the type first.
constexpr std::uint16_t kReWireMIDIEvent = 10;
constexpr std::uint16_t kReWireRequestPlayEvent = 20;
constexpr std::uint16_t kReWireRequestStopEvent = 21;
constexpr std::uint16_t kReWireEventTargetChangedEvent = 22;

struct ReWireEventTarget
{
    std::uint16_t bus;
    std::uint16_t channel;
};

struct ReWireMIDIEvent
{
    std::uint16_t type; // kReWireMIDIEvent
    ReWireEventTarget target;
    std::uint16_t reserved;
    std::int32_t relativeSamplePosition; // frames from the start of the block
    std::uint16_t midiType;              // the status byte, channel included
    std::uint16_t data1;
    std::uint16_t data2;
    std::uint8_t padding[6];
};
static_assert(sizeof(ReWireMIDIEvent) == 24);

// Any event: the type is the first field of every kind.
union ReWireEvent
{
    std::uint16_t type;
    ReWireMIDIEvent midi;
    std::uint8_t bytes[24];
};
static_assert(sizeof(ReWireEvent) == 24);

struct ReWireEventList
{
    std::uint32_t count;
    std::uint32_t capacity;
    ReWireEvent* events;
};

// One audio block as the host hands it to the device: the song position in 1/3840 quarter notes,
// the block's length and the events routed to the device.
struct ReWireDriveAudioInputParams
{
    std::int32_t songPosition;
    std::uint32_t frames;
    ReWireEventList eventsIn;
};

// What the device hands back: events for the host (transport requests, target changes).
struct ReWireDriveAudioOutputParams
{
    ReWireEventList eventsOut;
};

// The MIDI event in a record, or null when the record is of another type.
ReWireMIDIEvent* ReWireCastToMIDIEvent(ReWireEvent* event);
const ReWireMIDIEvent* ReWireCastToMIDIEvent(const ReWireEvent* event);
void ReWireConvertToRequestPlayEvent(ReWireEvent* event);
void ReWireConvertToRequestStopEvent(ReWireEvent* event);
void ReWireConvertToEventTargetChangedEvent(ReWireEvent* event);
