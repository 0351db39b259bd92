/*
 * Reads decoded sound out of a ring of frames, either copied as it is or mixed into an output
 * block with gain, balance and resampling. addFadeBuffer turns a fade into start and end gains for
 * addBuffer, which checks the wanted span against the held range, cuts it where it crosses the end
 * of the storage and gives mixSegment the pieces. Mixing adds to what the destination already
 * holds, so the caller must have filled it before.
 */
#include "Services/AudioRingBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
inline std::int16_t clamp16(int v)
{
    return static_cast<std::int16_t>(std::clamp(v, -32768, 32767));
}
} // namespace

int AudioRingBuffer::readBuffer(unsigned char* destination, int frames)
{
    if (!storage || frames < 0 || readHead < 0 || readHead + frames > writeHead || capacity == 0)
        return -1;
    std::size_t frameBytes = static_cast<std::size_t>(channels * bytesPerSample);
    for (int k = 0; k < frames; ++k)
    {
        std::uint64_t index = static_cast<std::uint64_t>(readHead + k) % capacity;
        std::memcpy(destination + k * frameBytes, storage + index * frameBytes, frameBytes);
    }
    readHead += frames;
    return 0;
}

void AudioRingBuffer::mixSegment(std::int16_t* out, std::uint32_t index, int a, int b, double pan,
                                 float startGain, float endGain, bool ramp)
{
    // An empty piece mixes nothing. addBuffer relies on this when a span ends exactly at the
    // storage end and its second piece has no frames.
    if (a <= 0 || b <= 0)
        return;
    const int n = channels;
    const auto* samples = reinterpret_cast<const std::int16_t*>(storage);
    const int d = direction;
    auto frameAt = [&](int j) -> const std::int16_t*
    {
        // Frame j of the segment in play direction, wrapping around the storage.
        std::int64_t i = static_cast<std::int64_t>(index) + static_cast<std::int64_t>(d) * j;
        i %= static_cast<std::int64_t>(capacity);
        // The remainder keeps the sign of i, so reverse play past index 0 gives a negative one:
        // with capacity 1000, index 2 and j 5 going backwards, -3 becomes 997.
        if (i < 0)
            i += capacity;
        return samples + i * n;
    };
    int constantWeights[2] = {0, 0};
    int constantWeight = 0;
    if (!ramp)
    {
        if (n == 2)
        {
            // A weight of 256 is full level. pan 0.5 at gain 1 gives 256 on both channels; pan
            // 0.75 gives 384, cut to 256, on the first and 128 on the second, so balance lowers
            // one side without raising the other.
            constantWeights[0] = std::min(256, static_cast<int>(pan * 2.0 * startGain * 256.0));
            constantWeights[1] = std::min(256, static_cast<int>((1.0 - pan) * 2.0 * startGain * 256.0));
        }
        else
            constantWeight = static_cast<int>(256.0f * startGain);
    }
    std::int32_t G = static_cast<std::int32_t>(startGain * 65536.0f);
    std::int32_t step = static_cast<std::int32_t>((endGain - startGain) * 65536.0f / static_cast<float>(b));
    auto weight = [&](int channel)
    {
        if (ramp)
            return G >> 8;
        return n == 2 ? constantWeights[channel] : constantWeight;
    };
    if (a == b)
    {
        for (int k = 0; k < b; ++k, out += n)
        {
            const std::int16_t* x = frameAt(k);
            for (int c = 0; c < n; ++c)
                out[c] = clamp16(out[c] + ((x[c] * weight(c)) >> 8));
            G += step;
        }
        return;
    }
    std::int32_t phaseStep = (a << 16) / b;
    for (int k = 0; k < b; ++k, out += n)
    {
        int j = 0, f = 0;
        if (b >= 2)
        {
            std::int32_t phase = k * phaseStep;
            j = phase >> 16;
            // Twelve bits of fraction keep the product with a sample difference of up to 65535
            // inside 32 bits. With a 300 and b 200, output frame 1 has phase 98304: j is 1 and f
            // is 2048, halfway to the next frame.
            f = (phase & 0xFFFF) >> 4;
        }
        const std::int16_t* x0 = frameAt(j);
        // For the last output frame this can be the frame just after the piece; the check in
        // addBuffer that the end frame Q is held covers it.
        const std::int16_t* x1 = frameAt(j + 1);
        for (int c = 0; c < n; ++c)
        {
            auto v = static_cast<std::int16_t>(x0[c] + (x1[c] - x0[c]) * f / 4096);
            out[c] = clamp16(out[c] + ((v * weight(c)) >> 8));
        }
        G += step;
    }
}

int AudioRingBuffer::addBuffer(unsigned char* destination, int destinationFrames, int sourceFrames,
                               double pan, float startGain, float endGain)
{
    if (!storage || capacity == 0)
    {
        result = -1;
        readHead = 0;
        return -1;
    }
    ++mixes;
    destinationStart = destination;
    destinationEnd = destination + channels * destinationFrames * bytesPerSample;
    direction = sourceFrames >= 1 ? 1 : -1;
    int m = std::abs(sourceFrames);
    frameStep = direction * channels * bytesPerSample;
    std::int64_t P = readHead, Q = readHead + sourceFrames;
    if (P < 0 || Q < 0)
    {
        result = -1;
        readHead = 0;
        return result;
    }
    auto held = [&](std::int64_t f)
    {
        auto u = static_cast<std::uint32_t>(f);
        return firstHeld != 0xffffffffu && u >= firstHeld && u <= lastHeld;
    };
    if (!held(P) || !held(Q))
    {
        result = -1;
        ++misses;
        // A miss leaves the destination untouched but still moves the read head, so playback keeps
        // its place in time.
        readHead = Q;
        return -1;
    }
    result = 0;
    bool ramp = startGain != endGain || std::isnan(startGain) || std::isnan(endGain);
    auto* out = reinterpret_cast<std::int16_t*>(destination);
    auto K = static_cast<std::int64_t>(capacity);
    auto i = static_cast<std::uint32_t>(P % K);
    if (P / K == Q / K)
        mixSegment(out, i, m, destinationFrames, pan, startGain, endGain, ramp);
    else
    {
        // Frames left before the storage wraps. With capacity 1000, i 900 and 200 source frames
        // for 100 output frames, k1 is 100 and d1 is 50; going backwards from i 50, frames 50 to 0
        // make 51.
        int k1 = direction > 0 ? static_cast<int>(K - i) : static_cast<int>(i + 1);
        k1 = std::min(k1, m);
        int k2 = m - k1;
        int d1 = destinationFrames == m
                     ? k1
                     : static_cast<int>(static_cast<unsigned>(destinationFrames) * static_cast<unsigned>(k1) /
                                        static_cast<unsigned>(m));
        int d2 = destinationFrames - d1;
        // The gain reached at the cut, from which the second piece goes on without a jump.
        float gb = startGain + (endGain - startGain) * static_cast<float>(k1) / static_cast<float>(m);
        mixSegment(out, i, k1, d1, pan, startGain, ramp ? gb : startGain, ramp);
        std::uint32_t second = direction > 0 ? 0u : static_cast<std::uint32_t>(K - 1);
        mixSegment(out + d1 * channels, second, k2, d2, pan, ramp ? gb : startGain, endGain, ramp);
    }
    readHead = Q;
    return result;
}

int AudioRingBuffer::addFadeBuffer(unsigned char* destination, int destinationOffset, int destinationFrames,
                                   int sourceFrames, double pan, float gain, AudioMixType type)
{
    destination += destinationOffset * channels * bytesPerSample;
    switch (type)
    {
    case kAudioMixFadeIn:
        return addBuffer(destination, destinationFrames, sourceFrames, pan, 0.0f, gain);
    case kAudioMixFadeOut:
        return addBuffer(destination, destinationFrames, sourceFrames, pan, gain, 0.0f);
    default:
        return addBuffer(destination, destinationFrames, sourceFrames, pan, gain, gain);
    }
}
