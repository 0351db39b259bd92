/*
 * Picks the backend that makes a client and the place where diagnostics go. Both settings are
 * process-wide atomics; the default backend is resolved at each CreateClient call, so a change
 * affects only clients made later.
 */
#include "Midi/MidiSystem.h"

#include "Midi/AlsaMidiClient.h"
#include "Midi/VirtualMidi.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace PlatformMidi
{
namespace
{
std::atomic<int> g_defaultBackend{-1}; // -1: not decided yet (read the environment)
std::atomic<LogHandler> g_logHandler{nullptr};

// A backend set in code wins over the environment. Otherwise the variable is read on each call,
// and only the exact word "virtual" selects the virtual backend.
Backend ResolveDefault()
{
    int b = g_defaultBackend.load();
    if (b >= 0)
        return static_cast<Backend>(b);
    const char* env = std::getenv("MRV_MIDI_BACKEND");
    if (env && std::strcmp(env, "virtual") == 0)
        return Backend::Virtual;
    return Backend::Alsa;
}
} // namespace

void SetDefaultBackend(Backend backend)
{
    g_defaultBackend = backend == Backend::Default ? -1 : static_cast<int>(backend);
}

Backend GetDefaultBackend()
{
    return ResolveDefault();
}

std::unique_ptr<Client> CreateClient(const std::string& name, Backend backend)
{
    if (backend == Backend::Default)
        backend = ResolveDefault();
    // The feed starts before the client is made, so that its source is among those the client
    // lists.
    if (backend == Backend::Virtual)
    {
        // A program outside this process plays its controller through a file.
        if (const char* feed = std::getenv("MRV_MIDI_VIRTUAL_FEED"); feed && *feed)
            VirtualMidi::StartFileFeed(feed);
        return VirtualMidi::CreateClient(name);
    }
    return AlsaMidiClient::Create(name);
}

void SetLogHandler(LogHandler handler)
{
    g_logHandler = handler;
}

void Log(const std::string& line)
{
    LogHandler h = g_logHandler.load();
    if (h)
        h(line);
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}
} // namespace PlatformMidi
