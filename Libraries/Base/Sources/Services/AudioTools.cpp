/*
 * Changes the length of a block of interleaved stereo by repeating or leaving out samples, without
 * filtering, and works out how many samples a rate change gives.
 */
#include "Services/AudioTools.h"

#include <cmath>
#include <cstring>

namespace AudioTools
{
void ConvertSampleRate(const short* source, int sourceBytes, int, int destinationBytes, short* destination)
{
    if (sourceBytes == destinationBytes)
    {
        std::memcpy(destination, source, static_cast<std::size_t>(sourceBytes));
        return;
    }
    if (destinationBytes < 2 || sourceBytes < 2)
        return;
    float r = 2.0f * sourceBytes / destinationBytes;
    int sourceSamples = sourceBytes / 2;
    for (int channel = 0; channel < (destinationBytes > 3 ? 2 : 1); ++channel)
    {
        int j = channel;
        float a = 0.0f;
        for (int o = channel; o < destinationBytes / 2; o += 2)
        {
            // A last step past the source repeats its last sample of the channel.
            destination[o] =
                source[j < sourceSamples ? j : (sourceSamples - 1 - ((sourceSamples - 1 - channel) % 2))];
            a += r;
            // Steps must be even to stay on the same channel, so a is rounded to an even number
            // and the rest is carried on: with r 3 the steps go 4, 2, 4, 2.
            int e = std::fmod(a, 2.0f) < 1.0f ? static_cast<int>(a) : static_cast<int>(a + 1.0f);
            j += e;
            a -= static_cast<float>(e);
        }
    }
}

int GetNbSamplesAfterResampling(int count, int fromRate, int toRate)
{
    float x = count / (static_cast<float>(fromRate) / static_cast<float>(toRate));
    float whole = std::trunc(x);
    // Rounds half up: 100 at 44100 becomes 108.84 at 48000, so 109.
    return static_cast<int>(whole) + (x - whole < 0.5f ? 0 : 1);
}
} // namespace AudioTools
