#pragma once

#include <cstdint>

#include "ReWire/ReWireMessages.h"
#include "ReWire/ReWireSDK.h"

// The transport device: free functions over process-wide state, called by the host side of the
// program (JackHost) as a ReWire engine calls a device. Each audio block it reads the panel's
// messages, turns the song position into MIDI Start and Clock, adds the host's MIDI routed to its
// event target, sends the lot to the panel in one message and passes the panel's play and stop
// requests back to the host as events.
//
// Threads: RWDEFDriveAudio runs on the host's audio thread and neither allocates nor locks; the
// others run on the host's main thread, sequenced with the audio thread by the host (open before
// the audio starts, close and quit after it ended). RWDEFIdle may run while the audio does: the
// port handle is atomic, and a port it forgets stays alive until the device is closed.

// Pipe message ids (ReWireMessages).
constexpr std::uint32_t kTapMessageMIDI = ReWireMessages::kMIDI;
constexpr std::uint32_t kTapMessageStopRequest = ReWireMessages::kStopRequest;
constexpr std::uint32_t kTapMessagePlayRequest = ReWireMessages::kPlayRequest;
constexpr std::uint32_t kTapMessageHello = ReWireMessages::kHello;
constexpr std::uint32_t kTapMessageGoodbye = ReWireMessages::kGoodbye;
constexpr std::uint32_t kTapMessageGoodbyeAnswer = ReWireMessages::kGoodbyeAnswer;
constexpr std::uint32_t kTapMessageQuit = ReWireMessages::kQuit;

constexpr std::int32_t kTapDeviceVersion = 1000000;
// Song position units per MIDI clock (24 clocks a quarter note of 3840 units).
constexpr std::int32_t kTapPositionPerClock = 160;
constexpr int kTapMaxPendingEvents = 2048;

// Records the host asks for (offsets in bytes, 32-bit fields unless stated).
struct TapDeviceInfo
{
    std::uint32_t structSize; // 8288
    char name[32];
    std::uint32_t channelCount;
    char channelNames[256][32];
    std::uint32_t usedChannels[8]; // 256 bits
    std::uint32_t stereoPairs[4];  // 128 bits
    std::uint32_t maxBufferSize;
    std::uint32_t version;
};
static_assert(sizeof(TapDeviceInfo) == 8288);

struct TapEventInfo
{
    std::uint32_t structSize;
    std::uint32_t usedBuses[8];
};

struct TapEventBusInfo
{
    std::uint32_t structSize;
    std::uint32_t usedChannels[1];
    char name[32];
};

struct TapEventChannelInfo
{
    std::uint32_t structSize;
    std::uint32_t eventTypes[4];  // 128 bits at 4
    std::uint32_t controllers[4]; // 128 bits at 20
    char name[32];                // at 36
};

#pragma pack(push, 1)
struct TapEventControllerInfo
{
    std::uint32_t structSize;
    std::uint8_t present; // at 4
    std::uint8_t reserved;
    std::int16_t minimum; // at 6
    std::int16_t maximum; // at 8
    char name[32];        // at 10
};
struct TapEventNoteInfo
{
    std::uint32_t structSize;
    std::uint8_t present; // at 4
};
#pragma pack(pop)

extern "C"
{
    void RWDEFGetDeviceNameAndVersion(std::int32_t* version, char* name);
    void RWDEFGetDeviceInfo(TapDeviceInfo* info);
    void RWDEFGetEventInfo(TapEventInfo* info);
    void RWDEFGetEventBusInfo(std::uint16_t bus, TapEventBusInfo* info);
    void RWDEFGetEventChannelInfo(const ReWireEventTarget* target, TapEventChannelInfo* info);
    void RWDEFGetEventControllerInfo(const ReWireEventTarget* target, std::uint16_t controller,
                                     TapEventControllerInfo* info);
    void RWDEFGetEventNoteInfo(const ReWireEventTarget* target, std::uint16_t note, TapEventNoteInfo* info);
    int RWDEFOpenDevice();
    bool RWDEFIsCloseOK();
    void RWDEFCloseDevice();
    void RWDEFSetAudioInfo(const void* info);
    int RWDEFLaunchPanelApp();
    bool RWDEFIsPanelAppLaunched();
    int RWDEFQuitPanelApp();
    int RWDEFIdle();
    void RWDEFDriveAudio(const ReWireDriveAudioInputParams* input, ReWireDriveAudioOutputParams* output);
}

// Appends one host MIDI event to the message being built.
void addMIDIEventToBinary(const ReWireMIDIEvent& event);
