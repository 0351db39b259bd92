#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Services/AudioService.h"

namespace PlatformAudio
{
class System;
class Stream;
} // namespace PlatformAudio

// One entry of a device list; index -1 is the "No Audio" entry.
struct OSXAudioDeviceInfos
{
    int deviceIndex = -1;
    std::string name; // at most 127 bytes
    std::string uid;  // empty for "No Audio"
};

// The audio service on our audio layer (Libraries/Platform/Sources/Audio): one input stream and
// one output stream of the selected host API, 16-bit stereo at 44100 Hz (the layer converts for a
// device that runs at another rate). A device that cannot be used leaves its side on "No Audio",
// or on the device that played before when it was chosen while one played; TakeDeviceNotice says
// so for the performer.
//
// Threads: the GUI thread runs every public call except the callbacks. The callbacks run on the
// layer's threads; they filter the input into a buffer made before the stream started, notify the
// observers and count overruns, and never lock or allocate. A monitor thread, running while the
// service runs, logs the overrun count at most once per second.
class OSXAudioToolboxService : public AudioService
{
public:
    OSXAudioToolboxService();
    // Uses the given audio system (tests pass the virtual one); null: the layer's default.
    explicit OSXAudioToolboxService(std::unique_ptr<PlatformAudio::System> system);
    ~OSXAudioToolboxService() override;

    bool Init(const std::wstring& api, const std::wstring& input, const std::wstring& output,
              int frameCount) override;
    bool Init(); // only creates the two streams
    void Close() override;
    bool Start() override;
    void Stop() override;

    int GetAPICount() override;
    std::wstring GetAPIName(int index) override;
    bool SelectAPI(const std::wstring& name) override;
    std::wstring GetSelectedAPI() override;

    bool IsInputEnabled() override;
    int GetInputCount() override;
    std::wstring GetInputName(int index) override;
    void SelectInput(const std::wstring& name) override;
    std::wstring GetSelectedInput() override;

    bool IsOutputEnabled() override;
    int GetOutputCount() override;
    std::wstring GetOutputName(int index) override;
    void SelectOutput(const std::wstring& name) override;
    std::wstring GetSelectedOutput() override;

    void SetFrameCount(int frames) override;
    int GetFrameCount() override { return frameCount_; }
    int GetChannelCount() override { return channelCount_; }
    int GetSampleRate() override { return sampleRate_; }
    int GetBytePerSample() override { return bytesPerSample_; }
    bool IsDuplexAPI() override { return false; }
    std::wstring TakeDeviceNotice() override;

    // Overruns and underruns reported by the layer since construction.
    long GetOverrunCount() const { return overruns_.load(std::memory_order_relaxed); }

private:
    // A chosen driver or device that is not there (an empty error) or could not be used.
    struct DeviceProblem
    {
        enum Kind
        {
            Driver,
            Input,
            Output
        } kind;
        std::wstring name;
        std::string error;
    };

    void readHardwareInfos();
    void failed(DeviceProblem::Kind kind, const std::string& error);
    bool createOutputQueue();
    bool createInputQueue();
    void resetDevices();
    void startMonitor();
    void stopMonitor();
    void monitorLoop(long reported);

    static void inputCallback(const std::int16_t* input, std::int16_t* output, int frames, unsigned flags,
                              void* context);
    static void outputCallback(const std::int16_t* input, std::int16_t* output, int frames, unsigned flags,
                               void* context);

    std::unique_ptr<PlatformAudio::System> system_;
    bool systemTried_ = false;
    std::unique_ptr<PlatformAudio::Stream> m_outAQ_;
    int outputBufferSize_ = 0;
    std::unique_ptr<PlatformAudio::Stream> m_inAQ_;
    std::vector<std::int16_t> inputBuffer_; // sized before the input stream starts; input thread
    std::atomic<bool> running_{false};
    int sampleRate_ = 44100;
    int frameCount_ = 512;
    int channelCount_ = 2;
    int bytesPerSample_ = 2;
    int selectedAPI_ = -1; // -1: the system's default
    std::vector<OSXAudioDeviceInfos> inputDevices_;
    std::atomic<int> selectedInput_{0}; // read by IsInputEnabled on any thread
    std::vector<OSXAudioDeviceInfos> outputDevices_;
    std::atomic<int> selectedOutput_{0};
    std::vector<DeviceProblem> problems_; // until TakeDeviceNotice

    std::atomic<long> overruns_{0};
    std::thread monitor_;
    std::mutex monitorMutex_;
    std::condition_variable monitorWake_;
    bool monitorStop_ = false; // monitorMutex_
};
