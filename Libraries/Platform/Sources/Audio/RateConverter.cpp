/*
 * Converts interleaved 16-bit audio between two sample rates and fits a fixed-size callback to a
 * device at another rate. Push appends input to a float history, and Pull filters output frames
 * from it with a precomputed kernel, then drops the history no longer needed. RateAdapter drives
 * one converter: for output it calls the callback whenever Pull runs short, for input it gathers
 * pulled frames until a block is full. The state carries over between calls, so buffers must
 * arrive in stream order.
 */
#include "Audio/RateConverter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace PlatformAudio
{
namespace
{
constexpr int kTaps = 2 * RateConverter::kHalfTaps;
constexpr double kPi = 3.14159265358979323846;

double sinc(double x)
{
    // The limit at zero is 1; the formula itself would divide zero by zero there.
    return std::fabs(x) < 1e-9 ? 1.0 : std::sin(kPi * x) / (kPi * x);
}

// Blackman window over -1..1.
double window(double x)
{
    if (std::fabs(x) >= 1.0)
        return 0.0;
    return 0.42 + 0.5 * std::cos(kPi * x) + 0.08 * std::cos(2.0 * kPi * x);
}
} // namespace

RateConverter::RateConverter(int channels, int inputRate, int outputRate, int capacityFrames)
    : channels_(std::max(channels, 1)), inputRate_(std::max(inputRate, 1)),
      outputRate_(std::max(outputRate, 1)), capacity_(std::max(capacityFrames, 1) + 2 * kTaps),
      kernel_(static_cast<std::size_t>((kPhases + 1) * kTaps)),
      history_(static_cast<std::size_t>(capacity_ * channels_), 0.0f), taps_(kTaps)
{
    // Below the lower of the two Nyquist frequencies, with room for the short filter's slope.
    const double cutoff = 0.92 * std::min(1.0, double(outputRate_) / double(inputRate_));
    // One row more than kPhases: Pull blends each row with the next, so row 255 needs row 256.
    for (int p = 0; p <= kPhases; ++p)
    {
        float* row = &kernel_[static_cast<std::size_t>(p * kTaps)];
        const double fraction = double(p) / kPhases;
        double sum = 0.0;
        for (int j = 0; j < kTaps; ++j)
        {
            // Tap 7 lies at or before the output instant and tap 8 after it: for fraction 0.25
            // they are at -0.25 and 0.75.
            const double d = (j - (kHalfTaps - 1)) - fraction; // from the output instant, in input frames
            row[j] = static_cast<float>(cutoff * sinc(cutoff * d) * window(d / kHalfTaps));
            sum += row[j];
        }
        // Each row sums to 1, so a steady level passes unchanged at every phase.
        for (int j = 0; j < kTaps; ++j)
            row[j] = static_cast<float>(row[j] / sum);
    }
    // Silence before the first frame, so that the first output instant is the first input frame.
    count_ = kHalfTaps - 1;
}

int RateConverter::Push(const std::int16_t* input, int frames)
{
    const int take = std::max(0, std::min(frames, capacity_ - count_));
    float* to = &history_[static_cast<std::size_t>(count_ * channels_)];
    for (int i = 0; i < take * channels_; ++i)
        to[i] = input[i];
    count_ += take;
    return take;
}

int RateConverter::Pull(std::int16_t* output, int frames)
{
    int made = 0;
    // The last tap reads frame position_ + 8. At the start position_ and count_ are both 7, so
    // nine pushed frames are needed for the first output frame.
    while (made < frames && position_ + kHalfTaps < count_)
    {
        // From 44100 to 48000, fraction_ is 44100 after one output frame: phase 235.2, so row 235
        // blended 0.2 of the way to row 236.
        const double phase = double(fraction_) * kPhases / outputRate_;
        const int row = std::min(static_cast<int>(phase), kPhases - 1);
        const float f = static_cast<float>(phase - row);
        const float* a = &kernel_[static_cast<std::size_t>(row * kTaps)];
        const float* b = a + kTaps;
        for (int j = 0; j < kTaps; ++j)
            taps_[j] = a[j] + (b[j] - a[j]) * f;
        const float* from = &history_[static_cast<std::size_t>((position_ - (kHalfTaps - 1)) * channels_)];
        for (int c = 0; c < channels_; ++c)
        {
            float sum = 0.0f;
            for (int j = 0; j < kTaps; ++j)
                sum += taps_[j] * from[j * channels_ + c];
            // The filter can overshoot near full scale; without the clamp the conversion to 16
            // bits would be out of range.
            sum = std::clamp(std::nearbyint(sum), -32768.0f, 32767.0f);
            output[made * channels_ + c] = static_cast<std::int16_t>(sum);
        }
        ++made;
        // Whole-number steps keep the rate exact over any length, with no rounding to build up.
        fraction_ += inputRate_;
        while (fraction_ >= outputRate_)
        {
            fraction_ -= outputRate_;
            ++position_;
        }
    }
    compact();
    return made;
}

// Moves the history down so that the next output's first tap is at frame 0, which makes room for
// Push.
void RateConverter::compact()
{
    const int drop = position_ - (kHalfTaps - 1);
    if (drop <= 0)
        return;
    const int keep = std::max(0, count_ - drop);
    if (keep > 0)
        std::memmove(history_.data(), history_.data() + static_cast<std::size_t>(drop * channels_),
                     static_cast<std::size_t>(keep * channels_) * sizeof(float));
    count_ = keep;
    position_ -= drop;
}

RateAdapter::RateAdapter(Direction direction, int channels, int streamRate, int deviceRate, int frames,
                         StreamCallback callback, void* context)
    : channels_(channels), deviceRate_(deviceRate), frames_(frames), callback_(callback), context_(context),
      converter_(channels, direction == Direction::Output ? streamRate : deviceRate,
                 direction == Direction::Output ? deviceRate : streamRate, 2 * frames),
      block_(static_cast<std::size_t>(frames * channels), 0)
{
}

void RateAdapter::Process(const std::int16_t* input, std::int16_t* output, int frames, unsigned flags)
{
    // Flags wait here until a callback runs, since a device buffer may need none.
    pendingFlags_ |= flags;
    if (output)
    {
        int made = 0;
        while (made < frames)
        {
            made += converter_.Pull(output + made * channels_, frames - made);
            if (made >= frames)
                break;
            callback_(nullptr, block_.data(), frames_, pendingFlags_, context_);
            pendingFlags_ = 0;
            // A full converter that still yields nothing would loop forever, so the rest is filled
            // with silence.
            if (converter_.Push(block_.data(), frames_) == 0)
            {
                std::fill(output + made * channels_, output + frames * channels_, std::int16_t(0));
                break;
            }
        }
        return;
    }
    if (!input)
        return;
    int taken = 0;
    for (;;)
    {
        const int pushed = converter_.Push(input + taken * channels_, frames - taken);
        taken += pushed;
        int made = 0;
        for (;;)
        {
            // A partly filled block stays in block_ for the next device buffer.
            const int got = converter_.Pull(block_.data() + filled_ * channels_, frames_ - filled_);
            filled_ += got;
            made += got;
            if (filled_ < frames_)
                break;
            callback_(block_.data(), nullptr, frames_, pendingFlags_, context_);
            pendingFlags_ = 0;
            filled_ = 0;
        }
        // Ends when all input is taken, or when a round neither pushed nor pulled anything.
        if (taken >= frames || (pushed == 0 && made == 0))
            break;
    }
}
} // namespace PlatformAudio
