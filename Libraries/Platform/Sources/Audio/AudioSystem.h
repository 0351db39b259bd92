#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A narrow audio interface: host APIs, the devices of each, and 16-bit interleaved streams in one
// direction whose callback runs on the layer's own thread with exactly the requested frame count.
// Backends: PortAudio (ALSA, JACK, OSS host APIs) and an in-process virtual device (VirtualAudio.h).
namespace PlatformAudio
{
struct DeviceInfo
{
    std::string name;
    std::string uid; // names the device to OpenStream
    int maxInputChannels = 0;
    int maxOutputChannels = 0;
};

enum class Direction
{
    Input,
    Output,
};

// Status flags of one callback.
enum : unsigned
{
    kInputOverflow = 1,  // input samples were lost before this buffer
    kOutputUnderflow = 2 // the previous output buffer came too late
};

// Input streams pass `input` (frames × channels samples, owned by the layer) and a null output;
// output streams pass a null input and the `output` to fill. Runs on the layer's thread; the
// buffers are valid only during the call. It must not block and must not allocate.
using StreamCallback = void (*)(const std::int16_t* input, std::int16_t* output, int frames, unsigned flags,
                                void* context);

class Stream
{
public:
    virtual ~Stream() = default; // closes: no callback runs after it returns
    virtual bool Start() = 0;
    virtual void Stop() = 0; // at once, dropping what is queued; no callback after it returns
    virtual bool IsActive() = 0;
    // The rate the device runs at; the callback sees the rate the stream was opened with, and the
    // layer converts between the two when a device refuses that one (a JACK server at 48000 Hz).
    virtual int GetDeviceRate() const = 0;
};

class System
{
public:
    virtual ~System() = default;
    virtual int GetAPICount() = 0;
    virtual std::string GetAPIName(int api) = 0;
    virtual int GetDefaultAPI() = 0;
    virtual std::vector<DeviceInfo> GetDevices(int api) = 0;
    // Null on failure, with the backend's status and its text. A device that cannot run at
    // `sampleRate` is opened at its own rate and converted to and from `sampleRate`.
    virtual std::unique_ptr<Stream> OpenStream(Direction direction, const std::string& uid, int channels,
                                               int sampleRate, int frames, StreamCallback callback,
                                               void* context, int& status, std::string& error) = 0;
};

enum class Backend
{
    Default, // PortAudio unless SetDefaultBackend or MRV_AUDIO_BACKEND=virtual says otherwise
    PortAudio,
    Virtual,
};

void SetDefaultBackend(Backend backend);
Backend GetDefaultBackend();

// Null when the backend cannot start (PortAudio failing to initialise); that is logged.
std::unique_ptr<System> CreateSystem(Backend backend = Backend::Default);

// Diagnostics of the layer; the default handler writes to standard error.
using LogHandler = void (*)(const std::string& line);
void SetLogHandler(LogHandler handler);
void Log(const std::string& line);
} // namespace PlatformAudio
