/*
 * Picks the audio backend and routes the layer's log lines. Both settings are process-wide
 * atomics, so they can be changed from any thread; a new backend choice affects only systems
 * created later.
 */
#include "Audio/AudioSystem.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Audio/VirtualAudio.h"

namespace PlatformAudio
{
std::unique_ptr<System> CreatePortAudioSystem(); // PortAudioSystem.cpp

namespace
{
std::atomic<Backend> defaultBackend{Backend::Default};
std::atomic<LogHandler> logHandler{nullptr};
} // namespace

void SetDefaultBackend(Backend backend)
{
    defaultBackend.store(backend);
}

Backend GetDefaultBackend()
{
    Backend backend = defaultBackend.load();
    if (backend != Backend::Default)
        return backend;
    // Consulted only while no explicit default is set. The match is exact: "Virtual" still gives
    // PortAudio.
    const char* env = std::getenv("MRV_AUDIO_BACKEND");
    if (env && std::strcmp(env, "virtual") == 0)
        return Backend::Virtual;
    return Backend::PortAudio;
}

std::unique_ptr<System> CreateSystem(Backend backend)
{
    if (backend == Backend::Default)
        backend = GetDefaultBackend();
    if (backend == Backend::Virtual)
        return VirtualAudio::CreateSystem();
    return CreatePortAudioSystem();
}

void SetLogHandler(LogHandler handler)
{
    logHandler.store(handler);
}

void Log(const std::string& line)
{
    // Loaded once, so a handler cleared meanwhile cannot turn the call into one through null.
    if (LogHandler handler = logHandler.load())
        handler(line);
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}
} // namespace PlatformAudio
