#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "Framework/Observer.h"
#include "Services/AudioService.h"

struct LTCDecoder;
struct LTCFrame;

// Follows linear time code arriving as sound on the audio input (libltc's decoder), keeps the
// last 16 decoded positions with the moment each was decoded, and estimates the current position
// and the speed of the code.
//
// Threads: ObserverUpdate decodes on the audio input thread under decoderMutex_, which only Init
// and Close (GUI thread) also take; the audio thread only tries it. Accepted frames cross to the
// readers through a single-producer ring (pending_), so the audio thread never waits for a
// reader. GetLastTime runs on the GUI thread (timer) and the engine thread under resultMutex_,
// which also makes them one consumer of the ring. The frame rate, the counts and the last decode
// moment are atomics read without a lock.
class TimeCode : public Observer
{
public:
    // What the time-code status shows about the signal, in this order.
    enum TimeCodeSignal
    {
        NoAudioSignal = 0,
        NoAudioIn = 1,
        LowSignal = 2,
        SaturatedSignal = 3,
        NoTimeCodeSignal = 4,
        TimeCodeReceived = 5,
    };

    struct Position
    {
        int hours = 0, minutes = 0, seconds = 0, frames = 0;
        bool dropFrame = false;
    };

    TimeCode();
    ~TimeCode() override;

    bool Init();
    void Close();
    void ObserverUpdate(Observable& observable, ObservableData* data) override;
    // The estimated position in seconds; `speed` gets the speed of the incoming code.
    double GetLastTime(double& speed);

    int GetFrameRate() const { return frameRate_.load(std::memory_order_relaxed); }
    double GetLastDecodeMoment() const { return lastDecodeMoment_.load(std::memory_order_relaxed); }
    int GetDecodedCount() const { return decoded_.load(std::memory_order_relaxed); }
    // The fields of the last accepted frame; false before the first.
    bool GetLastPosition(Position& position);

    // Feeds interleaved stereo 16-bit frames as the audio thread does (the audio probe and tests).
    void Decode(const std::int16_t* samples, int frames);

    static long ltcframeToFramecount(const LTCFrame* frame, double fps);
    static long bcdToFrameCount(double fps, bool dropFrame, int frames, int seconds, int minutes, int hours);
    static long doDropFrames(double fps, int frames, int seconds, int minutes, int hours);
    static double frameToSeconds(const LTCFrame* frame, int numerator, int denominator);
    static double frameToMilliseconds(const LTCFrame* frame, int numerator, int denominator);

private:
    struct Entry
    {
        double position = 0.0;
        double moment = 0.0;
    };
    struct Pending
    {
        Entry entry;
        Position fields;
    };
    static constexpr int kHistory = 16;
    static constexpr int kPending = 64;
    static constexpr int kMaxFrames = 4096;

    void drainPending(); // under resultMutex_

    std::recursive_mutex decoderMutex_;
    std::recursive_mutex resultMutex_;
    LTCDecoder* decoder_ = nullptr;                                                // decoderMutex_
    std::int64_t samplesWritten_ = 0;                                              // decoderMutex_
    std::vector<unsigned char> samples8_ = std::vector<unsigned char>(kMaxFrames); // decoderMutex_
    double lastPosition_ = 0.0;                                                    // decoderMutex_
    AudioServiceRegistration registration_;                                        // GUI thread

    std::atomic<int> frameRate_{24};
    std::atomic<int> decoded_{0};
    std::atomic<int> consumed_{0};
    std::atomic<double> lastDecodeMoment_{-2147483648.0};

    std::array<Pending, kPending> pending_{}; // written by the audio thread before head_ moves
    std::atomic<unsigned> pendingHead_{0};
    std::atomic<unsigned> pendingTail_{0};

    std::array<Entry, kHistory> history_{}; // resultMutex_
    Entry reference_;                       // resultMutex_
    double speed_ = 1.0;                    // resultMutex_
    int historyIndex_ = 0;                  // resultMutex_
    int filled_ = 0;                        // entries that hold a frame; resultMutex_
    Position lastFields_;                   // resultMutex_
    bool hasFields_ = false;                // resultMutex_
};
