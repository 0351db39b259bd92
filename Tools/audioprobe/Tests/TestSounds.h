/*
 * Synthesises test signals in memory as interleaved 16-bit stereo and stores sample vectors as PCM
 * WAV files. The beat generator lays out beat times first, mixes decaying voices at those times in
 * floating point and converts to integers at the end; the time code generator runs libltc's
 * encoder frame by frame. Neither result carries its rate, so the caller must pass the same rate
 * on when writing or playing it. No state survives a call, and the noise starts from a fixed seed,
 * so equal arguments give equal samples.
 */
#pragma once

// Sound files made at test time: click tracks, music-like loops and linear time code.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <ltc.h>

namespace testsounds
{
// `channels` only shapes the header: the samples must already be interleaved for that many
// channels.
inline bool writeWav(const std::string& path, const std::vector<std::int16_t>& samples, int rate,
                     int channels)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    auto u32 = [&](std::uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto u16 = [&](std::uint16_t v) { std::fwrite(&v, 2, 1, f); };
    std::uint32_t bytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    // The RIFF size leaves out its own first 8 bytes, so the 44-byte header counts as 36.
    u32(36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);
    u16(static_cast<std::uint16_t>(channels));
    u32(static_cast<std::uint32_t>(rate));
    // Bytes per second, then bytes per frame: 44100 Hz stereo gives 176400 and 4.
    u32(static_cast<std::uint32_t>(rate * channels * 2));
    u16(static_cast<std::uint16_t>(channels * 2));
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(bytes);
    std::fwrite(samples.data(), 2, samples.size(), f);
    return std::fclose(f) == 0;
}

enum class Style
{
    Click, // a short 1 kHz click on every beat
    Loop,  // kick on the beat, snare on 2 and 4, eighth hi-hats, bass, noise
};

// `seconds` of stereo sound at `bpm`, changing to `bpm2` at `changeAt` seconds when given.
inline std::vector<std::int16_t> makeBeat(Style style, double bpm, int rate, double seconds,
                                          double bpm2 = 0.0, double changeAt = 1e9)
{
    const double pi = 3.14159265358979;
    std::size_t n = static_cast<std::size_t>(seconds * rate);
    std::vector<double> mix(n, 0.0);
    std::uint32_t seed = 12345;
    auto noise = [&]
    {
        // Unsigned arithmetic wraps by definition here. The top 24 bits of the seed, divided by
        // 2^23 and less 1, give values from -1 up to just below 1.
        seed = seed * 1664525u + 1013904223u;
        return (static_cast<double>(seed >> 8) / 8388608.0) - 1.0;
    };
    // Adds a voice into the mix from `at` seconds, cutting it at the end of the sound. The voice
    // gets the time since its own start and is called once per sample in order, which the noise
    // voices rely on.
    auto add = [&](double at, double length, auto voice)
    {
        std::size_t start = static_cast<std::size_t>(at * rate);
        std::size_t count = static_cast<std::size_t>(length * rate);
        for (std::size_t i = 0; i < count && start + i < n; ++i)
            mix[start + i] += voice(static_cast<double>(i) / rate);
    };
    // Beat times: the tempo steps from bpm to bpm2 at changeAt.
    std::vector<double> beats;
    for (double t = 0.0; t < seconds;)
    {
        beats.push_back(t);
        // The beat being left decides the interval: going from 120 to 150 at 20 s, the beat at
        // 20.0 is followed by one at 20.4.
        t += 60.0 / (t >= changeAt && bpm2 > 0.0 ? bpm2 : bpm);
    }
    for (std::size_t b = 0; b < beats.size(); ++b)
    {
        double t = beats[b];
        double period = (b + 1 < beats.size() ? beats[b + 1] : t + 60.0 / bpm) - t;
        if (style == Style::Click)
        {
            // The linear fade reaches zero at 10 ms, so the click ends without a step.
            add(t, 0.01, [&](double x) { return 0.6 * std::sin(2 * pi * 1000 * x) * (1.0 - x / 0.01); });
            continue;
        }
        add(t, 0.25,
            [&](double x)
            {
                double f = 50.0 + 70.0 * std::exp(-x * 30.0);
                return 0.7 * std::sin(2 * pi * f * x) * std::exp(-x * 12.0);
            });
        // `b` counts from 0, so odd values are beats 2 and 4.
        if (b % 2 == 1)
            add(t, 0.15,
                [&](double x)
                { return (0.35 * noise() + 0.2 * std::sin(2 * pi * 190 * x)) * std::exp(-x * 25.0); });
        // Lives outside the loop because the voice holds it by reference: the second hi-hat goes
        // on from the first one's last noise value.
        double last = 0.0;
        for (int e = 0; e < 2; ++e)
            add(t + e * period / 2, 0.05,
                [&](double x)
                {
                    double w = noise();
                    double hp = w - last; // a crude high-pass
                    last = w;
                    return 0.12 * hp * std::exp(-x * 90.0);
                });
        // Bass on the off-beat, a fifth up every other bar.
        double bassFrequency = (b / 4) % 2 ? 82.4 : 55.0;
        // Starts at half the beat and ends at 0.95 of it: at 120 BPM from 0.25 s to 0.475 s, clear
        // of the next kick.
        add(t + period / 2, period * 0.45,
            [&](double x)
            {
                double phase = std::fmod(x * bassFrequency, 1.0);
                return 0.18 * (2.0 * phase - 1.0) * std::exp(-x * 4.0);
            });
    }
    std::vector<std::int16_t> out(n * 2);
    for (std::size_t i = 0; i < n; ++i)
    {
        // Clicks get no noise floor, so the gaps between them stay at exact zero.
        double v = mix[i] + (style == Style::Loop ? 0.01 * noise() : 0.0);
        // Overlapping voices can add up beyond full scale; clamping first keeps the conversion to
        // 16 bits in range.
        v = std::max(-1.0, std::min(1.0, v));
        out[2 * i] = out[2 * i + 1] = static_cast<std::int16_t>(v * 32000.0);
    }
    return out;
}

struct LtcSpan
{
    int hours, minutes, seconds, frames; // the first frame
    int count;                           // frames to encode
    bool backwards = false;              // each frame decrements and is encoded reversed
};

// Linear time code from libltc's encoder, mono spans one after the other, as stereo 16-bit.
inline std::vector<std::int16_t> makeLtc(double fps, bool dropFrame, int rate,
                                         const std::vector<LtcSpan>& spans)
{
    LTCEncoder* encoder =
        ltc_encoder_create(rate, fps, fps == 25 ? LTC_TV_625_50 : LTC_TV_525_60, LTC_USE_DATE);
    std::vector<std::int16_t> out;
    std::vector<ltcsnd_sample_t> buffer(ltc_encoder_get_buffersize(encoder));
    for (const LtcSpan& span : spans)
    {
        SMPTETimecode time{};
        std::snprintf(time.timezone, sizeof time.timezone, "+0000");
        time.years = 26;
        time.months = 1;
        time.days = 1;
        time.hours = static_cast<unsigned char>(span.hours);
        time.mins = static_cast<unsigned char>(span.minutes);
        time.secs = static_cast<unsigned char>(span.seconds);
        time.frame = static_cast<unsigned char>(span.frames);
        ltc_encoder_set_timecode(encoder, &time);
        LTCFrame frame;
        ltc_encoder_get_frame(encoder, &frame);
        // Set on the encoder's own frame after the time, for each span. Incrementing then skips
        // the dropped numbers: 60 frames from 00:00:59:00 end at 00:01:01:01.
        frame.dfbit = dropFrame ? 1 : 0;
        ltc_encoder_set_frame(encoder, &frame);
        for (int i = 0; i < span.count; ++i)
        {
            if (span.backwards)
                ltc_encoder_encode_reversed_frame(encoder);
            else
                ltc_encoder_encode_frame(encoder);
            ltcsnd_sample_t* data = nullptr;
            // The final 1 flushes the buffer, so the next frame starts at its beginning; these
            // samples must be copied out before encoding again.
            int length = ltc_encoder_get_bufferptr(encoder, &data, 1);
            for (int k = 0; k < length; ++k)
            {
                // libltc's samples are unsigned bytes centred on 128; times 200 they stay within
                // -25600 to 25400.
                auto v = static_cast<std::int16_t>((static_cast<int>(data[k]) - 128) * 200);
                out.push_back(v);
                out.push_back(v);
            }
            // Stepping after encoding makes the span's first frame the given time itself.
            if (span.backwards)
                ltc_encoder_dec_timecode(encoder);
            else
                ltc_encoder_inc_timecode(encoder);
        }
    }
    ltc_encoder_free(encoder);
    // The decoder reads a frame at the edge that closes its last bit: end on one more edge.
    std::int16_t last = out.empty() ? 0 : out.back();
    for (int k = 0; k < 20; ++k)
    {
        out.push_back(static_cast<std::int16_t>(-last));
        out.push_back(static_cast<std::int16_t>(-last));
    }
    return out;
}
} // namespace testsounds
