#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Framework/Observer.h"
#include "Services/AudioService.h"
#include "Framework/T_Singleton.h"

class Channel;

// Turns sound into control values: copies the latest input buffer (first channel) and the mono
// mix of the latest output buffer, and on every control tick derives "volume", "bass", "mid",
// "high", "basspulse" and "out_volume" from a 64-point spectrum of 8:1 averaged input.
//
// Threads: ObserverUpdate runs on the audio threads; Trigger on the GUI thread (control tick);
// GetInputWaveform/GetInputSpectrum on the engine thread and the players. mutex_ guards the copies,
// the spectrum and the values. The audio threads only try it: a buffer that arrives while a tick
// or a reader holds it is skipped (counted in GetSkippedBuffers), so no audio callback waits. The
// copies are reserved for up to kMaxFrames frames at Init, so taking a buffer never allocates.
class AudioAnalyzer : public Observer, public T_Singleton<AudioAnalyzer>
{
public:
    static constexpr int kMaxFrames = 8192;

    AudioAnalyzer();
    ~AudioAnalyzer() override;

    bool Init();
    void Close();
    bool IsRegistered() const { return registration_.IsRegistered(); }

    // Analyse the network stream's audio (VSTinput) in place of the audio input, or stop (GUI
    // thread). While connected the audio service's input buffers are ignored.
    void ConnectVSTInput();
    void DisconnectVSTInput();
    bool IsVSTInputConnected() const { return streamInput_.load(std::memory_order_relaxed); }

    void ObserverUpdate(Observable& observable, ObservableData* data) override;
    void Trigger();
    Channel* GetChannel(const std::wstring& name);

    // Copies under the analyzer's mutex: the caller's buffers stay valid as long as it wants.
    bool GetInputWaveform(std::vector<std::int16_t>& data, int& bytes, int& bitsPerSample);
    bool GetInputSpectrum(std::vector<unsigned char>& bytes, int& count);
    float GetVolume();
    long GetSkippedBuffers() const { return skipped_.load(std::memory_order_relaxed); }

private:
    void takeInput(const std::int16_t* samples, int byteCount);
    void takeOutput(const std::int16_t* samples, int byteCount);
    void analyseInput();
    void analyseOutput();
    float peak() const; // under mutex_

    std::vector<std::int16_t> outputCopy_;
    float outVolume_ = 0.0f;
    std::vector<std::int16_t> inputCopy_;
    std::vector<unsigned char> spectrum_;
    float volume_ = 0.0f, bass_ = 0.0f, mid_ = 0.0f, high_ = 0.0f, bassPulse_ = 0.0f;
    std::unique_ptr<Channel> volumeChannel_, bassChannel_, midChannel_, highChannel_, bassPulseChannel_,
        outVolumeChannel_;
    std::array<float, 80> pulseHistory_{};
    double pulseClock_ = -1.0;
    std::recursive_mutex mutex_;
    AudioServiceRegistration registration_;
    std::atomic<long> skipped_{0};
    // Set by the GUI thread, read by the audio threads. Connecting and disconnecting are serialised
    // by streamMutex_, never by mutex_: removing an observer waits for a callback in progress.
    std::atomic<bool> streamInput_{false};
    std::mutex streamMutex_;
};
