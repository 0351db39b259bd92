#pragma once

#include <cstdint>

// How addFadeBuffer ramps the gain.
enum AudioMixType
{
    kAudioMixNone = 0,    // constant gain
    kAudioMixFadeIn = 1,  // from 0 to the gain
    kAudioMixFadeOut = 2, // from the gain to 0
};

// A movie player's decoded sound, mixed into the output with gain ramps, fades, stereo balance
// and linear-interpolation resampling (other speeds, reverse play). The owner writes the storage,
// the write head and the held range and sets the read head, under its own lock; the mix runs on the
// audio output thread under the same lock. Frame numbers grow without bound; frame f lives at
// storage index f mod capacity. Integer arithmetic: 8-bit weights, 16.16 fixed-point phases and
// gains, saturation instead of overflow.
struct AudioRingBuffer
{
    unsigned char* storage = nullptr; // AlignedMalloc(…, 16), none without sound
    unsigned char* storageEnd = nullptr;
    std::uint32_t storageSize = 0;
    std::uint32_t capacity = 0; // frames
    std::int64_t readHead = 0;
    std::int64_t writeHead = 0;
    std::uint32_t firstHeld = 0xffffffffu;
    std::uint32_t lastHeld = 0xffffffffu;
    std::int32_t sampleRate = 44100;
    std::int32_t bytesPerSample = 2;
    std::int32_t channels = 2;
    std::int32_t result = 0;
    std::int32_t direction = 1;
    std::int32_t frameStep = 0;
    unsigned char* destinationStart = nullptr;
    unsigned char* destinationEnd = nullptr;
    std::uint32_t misses = 0;
    std::uint32_t mixes = 0;

    // Copies frames from the read head without mixing; -1 (nothing copied) past the write head.
    int readBuffer(unsigned char* destination, int frames);
    // Mixes |sourceFrames| frames from the read head (backwards when negative) into
    // destinationFrames frames of the destination, with gain from startGain to endGain.
    int addBuffer(unsigned char* destination, int destinationFrames, int sourceFrames, double pan,
                  float startGain, float endGain);
    int addFadeBuffer(unsigned char* destination, int destinationOffset, int destinationFrames,
                      int sourceFrames, double pan, float gain, AudioMixType type);

private:
    void mixSegment(std::int16_t* destination, std::uint32_t index, int sourceFrames, int destinationFrames,
                    double pan, float startGain, float endGain, bool ramp);
};
