// The real backend: PortAudio with its ALSA, JACK and OSS host APIs.
#include <alsa/asoundlib.h>
#include <jack/jack.h>
#include <pa_jack.h>
#include <portaudio.h>

#include <cmath>
#include <mutex>

#include "Audio/AudioSystem.h"
#include "Audio/RateConverter.h"

namespace PlatformAudio
{
namespace
{
// ALSA and JACK print every failed probe of a missing card or server to standard error; the
// layer reports what matters itself.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}
void quietJack(const char*) {}

// Runs its body once per process, since the three handlers and the JACK client name are
// process-wide settings. CreatePortAudioSystem calls it before Pa_Initialize, because that is when
// PortAudio probes the host APIs and the messages would appear.
void quietLibraries()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       snd_lib_error_set_handler(quietAlsa);
                       jack_set_error_function(quietJack);
                       jack_set_info_function(quietJack);
                       PaJack_SetClientName("Morvane");
                   });
}

int paCallback(const void* input, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
               PaStreamCallbackFlags statusFlags, void* userData);

// Owns one PortAudio stream. Its address is handed to PortAudio as the callback's user data, so
// the object has to stay where it is until the stream is closed; open therefore creates it on the
// heap.
class PortAudioStream : public Stream
{
public:
    PortAudioStream(StreamCallback callback, void* context, int deviceRate)
        : callback_(callback), context_(context), deviceRate_(deviceRate)
    {
    }
    ~PortAudioStream() override
    {
        // Null when Pa_OpenStream failed, as open clears it then. Closing here, in the destructor
        // body, comes before the members are destroyed, so the callback cannot reach a freed
        // adapter_.
        if (stream_)
        {
            Pa_AbortStream(stream_);
            Pa_CloseStream(stream_);
        }
    }

    // False also when the stream is already started, because PortAudio reports that as an error.
    bool Start() override { return Pa_StartStream(stream_) == paNoError; }
    void Stop() override
    {
        // The call gives 1 when stopped, 0 when not and a negative error code, so only 0 leads to
        // an abort. Aborting does not wait for queued buffers to play out.
        if (Pa_IsStreamStopped(stream_) == 0)
            Pa_AbortStream(stream_);
    }
    // Compared with 1 because a negative error code would otherwise count as true.
    bool IsActive() override { return Pa_IsStreamActive(stream_) == 1; }
    int GetDeviceRate() const override { return deviceRate_; }

    PaStream* stream_ = nullptr;
    StreamCallback callback_;
    void* context_;
    // The rate the device was opened at; it differs from the callback's rate exactly when adapter_
    // is set.
    int deviceRate_;
    std::unique_ptr<RateAdapter> adapter_; // when the device runs at another rate than the callback
};

// Runs on PortAudio's audio thread. One of input and output is null, as open gives PortAudio
// parameters for one direction only.
int paCallback(const void* input, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
               PaStreamCallbackFlags statusFlags, void* userData)
{
    auto* stream = static_cast<PortAudioStream*>(userData);
    // Only input overflow and output underflow are passed on; the other PortAudio status bits are
    // dropped.
    unsigned flags = 0;
    if (statusFlags & paInputOverflow)
        flags |= kInputOverflow;
    if (statusFlags & paOutputUnderflow)
        flags |= kOutputUnderflow;
    // With an adapter the user's callback may run zero, one or several times for this device
    // buffer; without one it runs exactly once, straight on PortAudio's buffers.
    if (stream->adapter_)
        stream->adapter_->Process(static_cast<const std::int16_t*>(input), static_cast<std::int16_t*>(output),
                                  static_cast<int>(frames), flags);
    else
        stream->callback_(static_cast<const std::int16_t*>(input), static_cast<std::int16_t*>(output),
                          static_cast<int>(frames), flags, stream->context_);
    return paContinue;
}

class PortAudioSystem : public System
{
public:
    PortAudioSystem() = default;
    // Balances the Pa_Initialize in CreatePortAudioSystem. Pa_Terminate also closes open streams,
    // so each Stream has to be destroyed before the system that opened it.
    ~PortAudioSystem() override { Pa_Terminate(); }

    int GetAPICount() override
    {
        // A negative count is a PortAudio error code and is reported as no APIs.
        int count = Pa_GetHostApiCount();
        return count < 0 ? 0 : count;
    }

    std::string GetAPIName(int api) override
    {
        const PaHostApiInfo* info = Pa_GetHostApiInfo(api);
        return info && info->name ? info->name : "";
    }

    int GetDefaultAPI() override
    {
        int api = Pa_GetDefaultHostApi();
        return api < 0 ? 0 : api;
    }

    std::vector<DeviceInfo> GetDevices(int api) override
    {
        std::vector<DeviceInfo> devices;
        const PaHostApiInfo* info = Pa_GetHostApiInfo(api);
        if (!info)
            return devices;
        for (int i = 0; i < info->deviceCount; ++i)
        {
            // The loop counts devices within one host API, while PortAudio's other calls want the
            // index over all APIs. That global index, written as decimal text, becomes the uid, so
            // OpenStream needs no API number.
            PaDeviceIndex index = Pa_HostApiDeviceIndexToDeviceIndex(api, i);
            const PaDeviceInfo* device = index >= 0 ? Pa_GetDeviceInfo(index) : nullptr;
            if (!device)
                continue;
            devices.push_back({device->name ? device->name : "", std::to_string(index),
                               device->maxInputChannels, device->maxOutputChannels});
        }
        return devices;
    }

    std::unique_ptr<Stream> OpenStream(Direction direction, const std::string& uid, int channels,
                                       int sampleRate, int frames, StreamCallback callback, void* context,
                                       int& status, std::string& error) override
    {
        PaStreamParameters parameters{};
        try
        {
            // Reverses the std::to_string of GetDevices. Text that is no number, or one too large
            // for int, throws and is reported as an invalid device.
            parameters.device = std::stoi(uid);
        }
        catch (...)
        {
            status = paInvalidDevice;
            error = Pa_GetErrorText(status);
            return nullptr;
        }
        // Gives null for an index out of range, such as a uid kept from a longer device list.
        const PaDeviceInfo* device = Pa_GetDeviceInfo(parameters.device);
        if (!device)
        {
            status = paInvalidDevice;
            error = Pa_GetErrorText(status);
            return nullptr;
        }
        parameters.channelCount = channels;
        parameters.sampleFormat = paInt16;
        parameters.suggestedLatency =
            direction == Direction::Input ? device->defaultLowInputLatency : device->defaultLowOutputLatency;
        // First try at the requested rate; both rates are equal, so no adapter is made.
        std::unique_ptr<PortAudioStream> stream =
            open(direction, parameters, sampleRate, sampleRate, frames, callback, context, status);
        // A JACK server runs at its own rate only, as do some ALSA devices: the device plays at
        // its rate, converted from and to the requested one.
        const int deviceRate = static_cast<int>(std::lround(device->defaultSampleRate));
        // Only a refused rate is worth a second try; other errors go straight to the caller. For
        // example, 44100 requested from a server at 48000 fails first, then opens at 48000 with an
        // adapter between. The second try overwrites status.
        if (!stream && status == paInvalidSampleRate && deviceRate > 0 && deviceRate != sampleRate)
            stream = open(direction, parameters, sampleRate, deviceRate, frames, callback, context, status);
        if (!stream)
        {
            error = Pa_GetErrorText(status);
            // PortAudio's own text for this code is generic, so the host API's message is added
            // when there is one.
            if (status == paUnanticipatedHostError)
                if (const PaHostErrorInfo* host = Pa_GetLastHostErrorInfo();
                    host && host->errorText && *host->errorText)
                    error += std::string(": ") + host->errorText;
            return nullptr;
        }
        return stream;
    }

private:
    static std::unique_ptr<PortAudioStream> open(Direction direction, const PaStreamParameters& parameters,
                                                 int streamRate, int deviceRate, int frames,
                                                 StreamCallback callback, void* context, int& status)
    {
        auto stream = std::make_unique<PortAudioStream>(callback, context, deviceRate);
        // The same frame count serves both sides: with 256 frames, the device exchanges 256 at its
        // rate and the callback still sees blocks of 256 at the stream's rate.
        if (deviceRate != streamRate)
            stream->adapter_ = std::make_unique<RateAdapter>(direction, parameters.channelCount, streamRate,
                                                             deviceRate, frames, callback, context);
        // The null parameter pointer makes the stream one-way. RateAdapter::Process relies on
        // this, as it tells the direction from which buffer is set.
        status = Pa_OpenStream(&stream->stream_, direction == Direction::Input ? &parameters : nullptr,
                               direction == Direction::Output ? &parameters : nullptr, deviceRate,
                               static_cast<unsigned long>(frames), paClipOff | paDitherOff, paCallback,
                               stream.get());
        if (status != paNoError)
        {
            // Keeps the destructor from aborting and closing a stream that was not opened.
            stream->stream_ = nullptr;
            return nullptr;
        }
        return stream;
    }
};
} // namespace

// Returns null, after logging PortAudio's reason, when the library does not start.
std::unique_ptr<System> CreatePortAudioSystem()
{
    quietLibraries();
    PaError status = Pa_Initialize();
    if (status != paNoError)
    {
        Log(std::string("PortAudio could not start: ") + Pa_GetErrorText(status));
        Pa_Terminate();
        return nullptr;
    }
    return std::make_unique<PortAudioSystem>();
}
} // namespace PlatformAudio
