#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "Framework/Observable.h"
#include "Framework/T_Installable.h"
#include "Services/AudioObserverList.h"

class AudioServiceEvent;

// The audio service: opens one input and one output device, delivers every input block to its
// observers and asks them to fill every output block. Samples are signed 16-bit, interleaved
// stereo at 44100 Hz, in blocks of a configurable frame count (512 by default).
//
// Threads: the input and output callbacks run on the audio layer's own threads and call the
// observers there, synchronously. The GUI thread selects devices, sets the frame count, starts
// and stops, and adds and removes observers. A callback never waits for the GUI thread: the
// observers are an AudioObserverList, so after RemoveObserver returns the observer is not called
// again.
class AudioService : public T_Installable<AudioService>, public Observable
{
public:
    static constexpr int kMaxObservers = AudioObserverList::kMaxObservers;

    AudioService();
    ~AudioService() override;

    virtual bool Init(const std::wstring& api, const std::wstring& input, const std::wstring& output,
                      int frameCount) = 0;
    virtual void Close() = 0;
    virtual bool Start() = 0;
    virtual void Stop() = 0;

    virtual int GetAPICount() = 0;
    virtual std::wstring GetAPIName(int index) = 0;
    virtual bool SelectAPI(const std::wstring& name) = 0;
    virtual std::wstring GetSelectedAPI() = 0;

    virtual bool IsInputEnabled() = 0;
    virtual int GetInputCount() = 0;
    virtual std::wstring GetInputName(int index) = 0;
    virtual void SelectInput(const std::wstring& name) = 0;
    virtual std::wstring GetSelectedInput() = 0;

    virtual bool IsOutputEnabled() = 0;
    virtual int GetOutputCount() = 0;
    virtual std::wstring GetOutputName(int index) = 0;
    virtual void SelectOutput(const std::wstring& name) = 0;
    virtual std::wstring GetSelectedOutput() = 0;

    virtual void SetFrameCount(int frames) = 0;
    virtual int GetFrameCount() = 0;
    virtual int GetChannelCount() = 0;
    virtual int GetSampleRate() = 0;
    virtual int GetBytePerSample() = 0;
    virtual bool IsDuplexAPI() = 0;

    // What the performer should be told of the devices since the last call, one sentence a line:
    // a chosen driver or device that is not there or cannot be used, and what plays instead.
    // Empty when all went as chosen. GUI thread.
    virtual std::wstring TakeDeviceNotice() { return std::wstring(); }

    // Throws std::bad_alloc past kMaxObservers observers (the list is fixed so that a callback
    // never allocates).
    void AddObserver(Observer& observer) override;
    void RemoveObserver(Observer& observer) override;
    int GetObserverCount();

    // From the next input buffer on; the application passes twice its input-gain control.
    void SetInputGain(float gain) { inputGain_.store(gain, std::memory_order_relaxed); }
    float GetInputGain() const { return inputGain_.load(std::memory_order_relaxed); }
    float GetDCEstimate() const { return dcEstimate_; }

    // Calls every observer in registration order on the calling thread. Lock-free; allocates nothing.
    void NotifyAudioObservers(AudioServiceEvent& event);

    // The input filter, in place: removes the running mean (one estimate over both channels,
    // carried from buffer to buffer), applies the gain and limits to -32767..32767.
    // Input thread only.
    void FilterInput(std::int16_t* samples, int count);

private:
    AudioObserverList observers_;

    float dcEstimate_ = 0.0f; // input thread
    std::atomic<float> inputGain_{1.0f};
};

// An observer's place in the installed audio service. Remove takes the observer out of the service
// it was added to, and does nothing once that service is gone (uninstalled or replaced, or freed
// at the end of the run before the observer, whose close then must not reach it). GUI thread.
class AudioServiceRegistration
{
public:
    // With the installed service; false without one.
    bool Add(Observer& observer);
    void Remove(Observer& observer);
    bool IsRegistered() const { return registered_; }

private:
    std::weak_ptr<AudioService> service_;
    bool registered_ = false;
};
