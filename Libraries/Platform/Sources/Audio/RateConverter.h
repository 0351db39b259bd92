#pragma once

#include <cstdint>
#include <vector>

#include "Audio/AudioSystem.h"

namespace PlatformAudio
{
// Interleaved 16-bit audio from one rate to another as a stream: a windowed-sinc interpolator
// (16 taps; 256 phases, linear between them), low-passed below the lower Nyquist frequency.
// Everything is allocated at construction: Push and Pull neither allocate nor lock (audio threads).
class RateConverter
{
public:
    // Holds at most `capacityFrames` input frames not yet converted.
    RateConverter(int channels, int inputRate, int outputRate, int capacityFrames);

    // Frames taken (fewer once the buffer is full).
    int Push(const std::int16_t* input, int frames);
    // Frames made (fewer once more input is needed).
    int Pull(std::int16_t* output, int frames);

    int GetInputRate() const { return inputRate_; }
    int GetOutputRate() const { return outputRate_; }

    static constexpr int kHalfTaps = 8;
    static constexpr int kPhases = 256;

private:
    void compact();

    int channels_;
    int inputRate_;
    int outputRate_;
    int capacity_;                 // frames of history_
    std::vector<float> kernel_;    // (kPhases + 1) rows of 2 * kHalfTaps taps
    std::vector<float> history_;   // interleaved input frames
    std::vector<float> taps_;      // one output frame's interpolated taps
    int count_ = 0;                // frames held
    int position_ = kHalfTaps - 1; // the frame at or before the next output instant
    long long fraction_ = 0;       // of a frame past position_, in 1 / outputRate_
};

// A stream callback at one rate and frame count in front of a device running at another: output
// buffers are filled from the callback's blocks, input buffers gathered into them, through a
// RateConverter each way. Audio thread; allocates nothing after construction.
class RateAdapter
{
public:
    RateAdapter(Direction direction, int channels, int streamRate, int deviceRate, int frames,
                StreamCallback callback, void* context);

    // One device buffer of `frames` frames at the device's rate.
    void Process(const std::int16_t* input, std::int16_t* output, int frames, unsigned flags);

    int GetDeviceRate() const { return deviceRate_; }

private:
    int channels_;
    int deviceRate_;
    int frames_;
    StreamCallback callback_;
    void* context_;
    RateConverter converter_;
    std::vector<std::int16_t> block_; // one block of the callback's frame count
    int filled_ = 0;                  // input: frames of block_ gathered
    unsigned pendingFlags_ = 0;       // reported with the next callback
};
} // namespace PlatformAudio
