#pragma once

#include <cstdint>
#include <string>

#include "ReWire/ReWireSDK.h"

// The communication pipe between the transport device (Tapbridge) and its panel (Morvane), named
// by a four-character signature. Messages keep their bounds and are at most
// kReWireMaxMessageBytes; only channel 0 exists.
//
// Backends:
// - Socket (the default): the device's port is a Unix-domain sequenced-packet socket in a folder
//   of the user's own (ReWireSocketFolder), one per JACK server (the name carries
//   JACK_DEFAULT_SERVER), accepting peers of the same user only. The device's reads and sends touch
//   only two lock-free rings, so that its audio callback neither allocates nor waits; a thread of
//   the port moves the messages between the rings and the socket.
// - In-process: device and panel in one process (tests), the panel attached to the rings directly.
//   Chosen with ReWireSetBackend or MRV_REWIRE_BACKEND=inprocess.
//
// Threads: a port's RWDComRead and RWDComSend are used by one thread (the device's audio callback),
// its creation, check and destruction by any one other; a panel pipe by one thread.

struct ReWirePort;
struct ReWirePanelPipe;
using TRWDPortHandle = ReWirePort*;
using TRWPPortHandle = ReWirePanelPipe*;

enum class ReWireBackend
{
    Socket,
    InProcess
};
void ReWireSetBackend(ReWireBackend backend);
ReWireBackend ReWireGetBackend();
// In-process backend: whether a mixer application "runs" for the panel's question.
void ReWireSetInProcessMixerRunning(bool running);
// The folder of the sockets, made with mode 0700 when missing; empty when it cannot be made or is
// not the user's own.
std::string ReWireSocketFolder();
// Where the socket of a signature lives for the JACK server in use.
std::string ReWireSocketPath(const char* signature);

// Device side.
int RWDOpen();
int RWDClose(); // destroys the ports left open
int RWDComCreate(const char* signature, std::uint16_t channelCount, const ReWirePipeInfo* info,
                 TRWDPortHandle* port);
int RWDComDestroy(TRWDPortHandle port); // sends what is still queued first (at most a second)
int RWDComCheckConnection(TRWDPortHandle port);
// size: in, the buffer's capacity (0: kReWireMaxMessageBytes); out, the message's size.
int RWDComRead(TRWDPortHandle port, std::uint16_t channel, std::uint32_t* size, void* buffer);
int RWDComSend(TRWDPortHandle port, std::uint16_t channel, std::uint32_t size, const void* buffer);

// Panel side.
int RWPOpen();
int RWPClose();
// Socket backend: a mixer application runs when a JACK server answers.
int RWPIsReWireMixerAppRunning(char* running);
// Socket backend: starts the device program ("Tapbridge" beside the running program) unless a
// device already listens, and waits up to 5 s for its port; unloading ends a program it started.
int RWPLoadDevice(const char* name);
int RWPUnloadDevice(const char* name);
int RWPComConnect(const char* signature, TRWPPortHandle* pipe);
int RWPComCheckConnection(TRWPPortHandle pipe);
int RWPComSend(TRWPPortHandle pipe, std::uint16_t channel, std::uint32_t size, const void* buffer);
int RWPComRead(TRWPPortHandle pipe, std::uint16_t channel, std::uint32_t* size, void* buffer);
int RWPComDisconnect(TRWPPortHandle pipe);
