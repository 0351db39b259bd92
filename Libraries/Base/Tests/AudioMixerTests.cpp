/*
 * Checks the mixing of 16-bit stereo audio from the track pool down to the sample arithmetic.
 * Tracks of a constant level make the mixer's sums readable, and a ring buffer filled with a known
 * ramp lets each expected sample be worked out from its frame number. Buffers are passed as bytes
 * but hold interleaved left and right samples, so frame f sits at indexes 2f and 2f + 1. The ring
 * tests set the heads and the held range directly, without a writer.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Services/AudioMixer.h"
#include "Services/AudioMixerTrack.h"
#include "Services/AudioRingBuffer.h"
#include "Services/AudioTools.h"
#include "Services/ZelMemoryAllocator.h"

namespace
{
// Adds a fixed value to both channels and counts its calls, so a test can tell a track that was
// skipped from one that added silence.
class ConstantTrack : public AudioMixerTrack
{
public:
    explicit ConstantTrack(std::int16_t v, bool paused = false) : value(v), paused_(paused) {}
    void addAudioSamples(unsigned char* buffer, int frames, float volume) override
    {
        auto* s = reinterpret_cast<std::int16_t*>(buffer);
        for (int i = 0; i < frames * 2; ++i)
            s[i] = static_cast<std::int16_t>(s[i] + value * volume);
        ++calls;
    }
    bool isPaused() const override { return paused_; }
    std::int16_t value;
    bool paused_;
    int calls = 0;
};

// A ring buffer of `frames` stereo frames holding frame f as samples (f, -f), all held.
struct Ring
{
    explicit Ring(std::uint32_t frames)
    {
        ring.capacity = frames;
        // Four bytes per frame: two channels of two bytes.
        ring.storageSize = frames * 4;
        ring.storage = static_cast<unsigned char*>(ZelMemoryAllocator::AlignedMalloc(ring.storageSize, 16));
        ring.storageEnd = ring.storage + ring.storageSize;
        auto* s = reinterpret_cast<std::int16_t*>(ring.storage);
        for (std::uint32_t f = 0; f < frames; ++f)
        {
            // The ramp stays within 16 bits up to 3276 frames; the largest ring here, 1024 frames,
            // ends at 10230.
            s[2 * f] = static_cast<std::int16_t>(f * 10);
            s[2 * f + 1] = static_cast<std::int16_t>(-static_cast<int>(f) * 10);
        }
        ring.firstHeld = 0;
        // Far beyond the positions the tests read, so the held range refuses nothing unless a test
        // narrows it.
        ring.lastHeld = 100000;
        ring.writeHead = frames;
    }
    ~Ring() { ZelMemoryAllocator::AlignedFree(ring.storage); }
    AudioRingBuffer ring;
};
} // namespace

TEST(AudioMixer, MixesActiveTracksIntoClearedBuffers)
{
    AudioMixer mixer;
    // Starts from 999 so that a zero afterwards proves the mixer cleared the buffer: 64 samples
    // are 32 stereo frames.
    std::vector<std::int16_t> out(64, 999);
    mixer.dacCallback(reinterpret_cast<unsigned char*>(out.data()), 32);
    EXPECT_EQ(out[63], 0); // silence without tracks

    ConstantTrack a(100), paused(50, true);
    mixer.SetMasterVolume(1.0f);
    mixer.startAudioTrack(a);
    mixer.startAudioTrack(a);
    mixer.startAudioTrack(paused);
    mixer.dacCallback(reinterpret_cast<unsigned char*>(out.data()), 32);
    EXPECT_EQ(out[0], 100); // one slot for a track started twice, the paused one adds nothing
    EXPECT_EQ(paused.calls, 0);
    mixer.stopAudioTrack(a);
    mixer.dacCallback(reinterpret_cast<unsigned char*>(out.data()), 32);
    EXPECT_EQ(out[0], 0);
    // Still 1: the callback after stopAudioTrack did not reach the track.
    EXPECT_EQ(a.calls, 1);
    mixer.stopAudioTrack(paused);
    EXPECT_TRUE(mixer.isEmptyPool());

    // Held by pointer, so the tracks keep their addresses while the vector grows.
    std::vector<std::unique_ptr<ConstantTrack>> many;
    for (int i = 0; i < 33; ++i)
    {
        many.push_back(std::make_unique<ConstantTrack>(1));
        mixer.startAudioTrack(*many.back());
    }
    EXPECT_TRUE(mixer.isTrackInPool(many[31].get()));
    EXPECT_FALSE(mixer.isTrackInPool(many[32].get())); // a 33rd track is left out
    // The tracks are destroyed before the mixer, which was declared earlier, so they are taken out
    // of the pool first.
    for (auto& t : many)
        mixer.stopAudioTrack(*t);
}

// Frame 10 holds (100, -100), and a weight of 256 leaves a sample unchanged. The ramp from 0 to 1
// over 256 frames gives frame 128 the weight 128, so its 1280 becomes 1280 * 128 / 256 = 640.
TEST(AudioRingBuffer, ConstantGainPanAndRampWeights)
{
    struct Case
    {
        const char* name;
        double pan;
        float g0, g1;
        int frame; // destination frame checked
        int left, right;
    } cases[] = {
        {"pan 0.5 gain 1 adds unchanged", 0.5, 1.0f, 1.0f, 10, 100, -100},
        {"gain 2 caps the weight at 256", 0.5, 2.0f, 2.0f, 10, 100, -100},
        {"pan 0 silences the left", 0.0, 1.0f, 1.0f, 10, 0, -100},
        {"ramp from 0 starts silent", 0.5, 0.0f, 1.0f, 0, 0, 0},
        {"ramp weight rises one per frame", 0.5, 0.0f, 1.0f, 128, 1280 * 128 / 256, -1280 * 128 / 256},
    };
    for (const Case& c : cases)
    {
        // A new ring for each case, because addBuffer moves the read head.
        Ring r(1024);
        std::vector<std::int16_t> out(512, 0);
        ASSERT_EQ(r.ring.addBuffer(reinterpret_cast<unsigned char*>(out.data()), 256, 256, c.pan, c.g0, c.g1),
                  0)
            << c.name;
        EXPECT_EQ(out[2 * c.frame], c.left) << c.name;
        EXPECT_EQ(out[2 * c.frame + 1], c.right) << c.name;
        EXPECT_EQ(r.ring.readHead, 256) << c.name;
    }
}

// A negative source count plays backwards. Position 102 in a ring of 100 frames is index 2, so the
// five frames read are 2, 1, 0, 99 and 98, and the head ends at 102 - 5 = 97.
TEST(AudioRingBuffer, BackwardsAcrossTheStartWrapsToTheEnd)
{
    Ring r(100);
    r.ring.readHead = 102; // storage index 2
    std::vector<std::int16_t> out(10, 0);
    ASSERT_EQ(r.ring.addBuffer(reinterpret_cast<unsigned char*>(out.data()), 5, -5, 0.5, 1.0f, 1.0f), 0);
    std::vector<std::int16_t> left;
    for (int k = 0; k < 5; ++k)
        left.push_back(out[2 * k]);
    EXPECT_EQ(left, (std::vector<std::int16_t>{20, 10, 0, 990, 980}));
    EXPECT_EQ(r.ring.readHead, 97);
}

TEST(AudioRingBuffer, ResamplesByInterpolationAndSaturates)
{
    Ring r(1000);
    std::vector<std::int16_t> out(200, 0);
    // 50 source frames into 100 destination frames: every other frame lies halfway.
    ASSERT_EQ(r.ring.addBuffer(reinterpret_cast<unsigned char*>(out.data()), 100, 50, 0.5, 1.0f, 1.0f), 0);
    EXPECT_EQ(out[0], 0);
    // Destination frame 1 lies at source position 0.5, between the samples 0 and 10.
    EXPECT_EQ(out[2], 5);
    EXPECT_EQ(out[4], 10);
    std::vector<std::int16_t> full(4, 32000);
    Ring loud(10);
    auto* s = reinterpret_cast<std::int16_t*>(loud.ring.storage);
    // 32000 + 30000 = 62000 does not fit in 16 bits and has to stop at 32767 instead of wrapping
    // to a negative sample.
    s[0] = s[1] = 30000;
    loud.ring.addBuffer(reinterpret_cast<unsigned char*>(full.data()), 1, 1, 0.5, 1.0f, 1.0f);
    EXPECT_EQ(full[0], 32767);
}

TEST(AudioRingBuffer, RefusedReads)
{
    Ring r(100);
    r.ring.firstHeld = 50;
    r.ring.lastHeld = 80;
    // Position 10 lies before the first held frame, 50, so the read is a miss.
    r.ring.readHead = 10;
    std::vector<std::int16_t> out(40, 0);
    EXPECT_EQ(r.ring.addBuffer(reinterpret_cast<unsigned char*>(out.data()), 20, 20, 0.5, 1.0f, 1.0f), -1);
    EXPECT_EQ(r.ring.misses, 1u);
    // A miss in addBuffer still costs its time: the head goes from 10 to 30, and playing can reach
    // the held range later.
    EXPECT_EQ(r.ring.readHead, 30); // moved on by the source frames
    EXPECT_EQ(out[0], 0);
    r.ring.readHead = 0;
    r.ring.writeHead = 10;
    // readBuffer differs: asking for 20 frames with 10 written fails and leaves the head where it
    // was, so the same read can be tried again with fewer.
    EXPECT_EQ(r.ring.readBuffer(reinterpret_cast<unsigned char*>(out.data()), 20), -1);
    EXPECT_EQ(r.ring.readHead, 0);
    EXPECT_EQ(r.ring.readBuffer(reinterpret_cast<unsigned char*>(out.data()), 10), 0);
    // Index 2 is the left sample of frame 1.
    EXPECT_EQ(out[2], 10);
    // A ring that was given no storage refuses as well.
    AudioRingBuffer none;
    EXPECT_EQ(none.addBuffer(reinterpret_cast<unsigned char*>(out.data()), 1, 1, 0.5, 1.0f, 1.0f), -1);
}

TEST(AudioTools, AlignedBlocksAndResamplingCounts)
{
    void* block = ZelMemoryAllocator::AlignedMalloc(100, 16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u);
    std::memset(block, 1, 100);
    ZelMemoryAllocator::AlignedFree(block);
    // 1000 * 44100 / 48000 = 918.75, which is rounded up to 919.
    EXPECT_EQ(AudioTools::GetNbSamplesAfterResampling(1000, 48000, 44100), 919);
    EXPECT_EQ(AudioTools::GetNbSamplesAfterResampling(1000, 44100, 44100), 1000);

    std::vector<short> source(8), destination(4);
    for (int i = 0; i < 8; ++i)
        source[static_cast<std::size_t>(i)] = static_cast<short>(i);
    // The sizes 16 and 8 are bytes: four stereo frames in, two out. Frames 0 and 2 are kept whole,
    // so left and right stay paired.
    AudioTools::ConvertSampleRate(source.data(), 16, 4, 8, destination.data()); // 4 frames to 2
    EXPECT_EQ(destination, (std::vector<short>{0, 1, 4, 5}));
}
