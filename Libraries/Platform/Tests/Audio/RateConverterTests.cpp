#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "Audio/RateConverter.h"

using PlatformAudio::Direction;
using PlatformAudio::RateAdapter;
using PlatformAudio::RateConverter;

namespace
{
constexpr double kPi = 3.14159265358979323846;

// Interleaved stereo: one sine on the left, another on the right.
std::vector<std::int16_t> twoSines(int rate, double left, double right, int frames,
                                   double amplitude = 12000.0)
{
    std::vector<std::int16_t> samples(static_cast<std::size_t>(2 * frames));
    for (int i = 0; i < frames; ++i)
    {
        samples[2 * i] =
            static_cast<std::int16_t>(std::lround(amplitude * std::sin(2 * kPi * left * i / rate)));
        samples[2 * i + 1] =
            static_cast<std::int16_t>(std::lround(amplitude * std::sin(2 * kPi * right * i / rate)));
    }
    return samples;
}

std::vector<std::int16_t> convert(RateConverter& converter, const std::vector<std::int16_t>& input, int chunk)
{
    std::vector<std::int16_t> output;
    std::vector<std::int16_t> piece(static_cast<std::size_t>(2 * 4096));
    const int frames = static_cast<int>(input.size() / 2);
    for (int at = 0; at < frames;)
    {
        at += converter.Push(input.data() + 2 * at, std::min(chunk, frames - at));
        for (int made; (made = converter.Pull(piece.data(), 4096)) > 0;)
            output.insert(output.end(), piece.begin(), piece.begin() + 2 * made);
    }
    return output;
}

// How far one channel is from the best-fitting sine of the given frequency (least squares over
// [from, from + length)): the residual's RMS over the fitted amplitude, and that amplitude.
void fit(const std::vector<std::int16_t>& samples, int channel, int rate, double frequency, int from,
         int length, double& residual, double& amplitude)
{
    double ss = 0, cc = 0, sc = 0, sy = 0, cy = 0;
    for (int i = from; i < from + length; ++i)
    {
        const double s = std::sin(2 * kPi * frequency * i / rate),
                     c = std::cos(2 * kPi * frequency * i / rate);
        const double y = samples[2 * i + channel];
        ss += s * s;
        cc += c * c;
        sc += s * c;
        sy += s * y;
        cy += c * y;
    }
    const double det = ss * cc - sc * sc;
    const double a = (sy * cc - cy * sc) / det, b = (cy * ss - sy * sc) / det;
    double error = 0;
    for (int i = from; i < from + length; ++i)
    {
        const double model =
            a * std::sin(2 * kPi * frequency * i / rate) + b * std::cos(2 * kPi * frequency * i / rate);
        error += (samples[2 * i + channel] - model) * (samples[2 * i + channel] - model);
    }
    amplitude = std::hypot(a, b);
    residual = std::sqrt(error / length) / amplitude;
}
} // namespace

// Each channel keeps its own tone, its pitch and its level across the rates a device may impose.
TEST(RateConverter, TonesKeepPitchLevelAndChannelAcrossRates)
{
    struct Case
    {
        int from, to;
    } cases[] = {{44100, 48000}, {48000, 44100}, {44100, 96000}, {96000, 44100}, {44100, 22050}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        const int frames = c.from; // one second
        RateConverter converter(2, c.from, c.to, 1024);
        const std::vector<std::int16_t> output =
            convert(converter, twoSines(c.from, 1000.0, 3100.0, frames), 1000);
        const int made = static_cast<int>(output.size() / 2);
        const double expected = double(frames) * c.to / c.from;
        // What the filter holds back: half its taps, in input frames.
        EXPECT_NEAR(made, expected, (RateConverter::kHalfTaps + 2) * std::max(1.0, double(c.to) / c.from));
        for (int channel = 0; channel < 2; ++channel)
        {
            double residual = 0, amplitude = 0;
            fit(output, channel, c.to, channel == 0 ? 1000.0 : 3100.0, made / 4, made / 2, residual,
                amplitude);
            EXPECT_LT(residual, 0.01) << "channel " << channel;
            EXPECT_NEAR(amplitude, 12000.0, 12000.0 * 0.01) << "channel " << channel;
        }
    }
}

// A stream cut into pieces of any size comes out as the same stream.
TEST(RateConverter, PiecesOfAnySizeGiveTheSameStream)
{
    const std::vector<std::int16_t> input = twoSines(44100, 440.0, 660.0, 20000);
    RateConverter whole(2, 44100, 48000, 32768);
    const std::vector<std::int16_t> once = convert(whole, input, 20000);
    for (int chunk : {1, 7, 333, 1024})
    {
        RateConverter pieces(2, 44100, 48000, 2048);
        EXPECT_EQ(convert(pieces, input, chunk), once) << "pieces of " << chunk;
    }
}

// A full-scale square wave rings past full scale in the filter: it is limited, never wrapped round.
TEST(RateConverter, OvershootIsLimitedNotWrapped)
{
    std::vector<std::int16_t> square(2 * 4410);
    for (std::size_t i = 0; i < square.size() / 2; ++i)
        square[2 * i] = square[2 * i + 1] = (i / 50) % 2 ? -32768 : 32767;
    RateConverter converter(2, 44100, 48000, 8192);
    const std::vector<std::int16_t> output = convert(converter, square, 4410);
    int flips = 0;
    for (std::size_t i = 2; i + 2 < output.size(); i += 2)
        flips += std::abs(output[i] - output[i - 2]) > 50000 && std::abs(output[i + 2] - output[i]) > 50000;
    EXPECT_EQ(flips, 0);
}

// A device at 48000 Hz in front of a 44100 Hz callback: the callback always sees whole blocks of
// its own frame count, as many as the rate ratio asks for, in both directions.
TEST(RateAdapter, CallbackSeesWholeBlocksAtItsOwnRate)
{
    struct Counter
    {
        int calls = 0, frames = 0, wrongSizes = 0;
        unsigned flags = 0;
        std::vector<std::int16_t> heard;
        static void callback(const std::int16_t* input, std::int16_t* output, int frames, unsigned flags,
                             void* context)
        {
            auto* self = static_cast<Counter*>(context);
            ++self->calls;
            self->frames += frames;
            self->wrongSizes += frames != 512;
            self->flags |= flags;
            if (output)
                for (int i = 0; i < frames * 2; ++i)
                    output[i] = 1000;
            if (input)
                self->heard.insert(self->heard.end(), input, input + 2 * frames);
        }
    };
    Counter played, recorded;
    RateAdapter output(Direction::Output, 2, 44100, 48000, 512, Counter::callback, &played);
    RateAdapter input(Direction::Input, 2, 44100, 48000, 512, Counter::callback, &recorded);
    std::vector<std::int16_t> device(2 * 512);
    const std::vector<std::int16_t> tone = twoSines(48000, 1000.0, 1000.0, 48000);
    for (int buffer = 0; buffer < 48000 / 512; ++buffer)
    {
        output.Process(nullptr, device.data(), 512, buffer == 10 ? 2u : 0u);
        input.Process(tone.data() + 2 * 512 * buffer, nullptr, 512, 0);
        if (buffer > 0)
        {
            for (std::int16_t s : device)
                ASSERT_EQ(s, 1000) << "buffer " << buffer;
        }
    }
    EXPECT_EQ(played.wrongSizes, 0);
    EXPECT_EQ(recorded.wrongSizes, 0);
    EXPECT_NEAR(played.frames, 48000 / 512 * 512 * 44100.0 / 48000, 512 + 16);
    EXPECT_NEAR(recorded.frames, 48000 / 512 * 512 * 44100.0 / 48000, 512 + 16);
    EXPECT_EQ(played.flags, 2u) << "a device's underflow reaches the callback";
    double residual = 0, amplitude = 0;
    fit(recorded.heard, 0, 44100, 1000.0, 4410, 22050, residual, amplitude);
    EXPECT_LT(residual, 0.01);
}
