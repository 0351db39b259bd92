/*
 * Runs AudioConverter on small generated blocks and checks both the samples that come out and the
 * chain of stages built to make them. Each test sets the output format first, because the
 * converter compares it with the source format passed to convert to decide which stages it needs.
 * The tests then read the stages to see that choice, and the returned count or the output buffer
 * to see its effect. The fixture adds nothing to PlayersTest, whose trace_ holds the log lines
 * that the last test searches.
 */
#include <cmath>
#include <cstdint>
#include <vector>

// FFmpeg's headers declare C functions without a linkage guard of their own, so a C++ file has to
// supply it or the names would not match at link time.
extern "C"
{
#include <libavutil/channel_layout.h>
}

#include "PlayersTestEnvironment.h"
#include "Services/VisualSources/MoviePlayers/AudioConverter.h"

namespace
{
class AudioConverterTest : public PlayersTest
{
};

// A 440 Hz tone, 16-bit interleaved.
std::vector<int16_t> Tone(int samples, int channels, int rate)
{
    // The channels all get the same value, and the phase starts from 0 at each call. The size is
    // worked out in size_t: 1024 samples in stereo give 2048 values.
    std::vector<int16_t> tone(static_cast<size_t>(samples) * channels);
    for (int i = 0; i < samples; ++i)
        for (int c = 0; c < channels; ++c)
            tone[static_cast<size_t>(i) * channels + c] =
                static_cast<int16_t>(10000 * std::sin(2 * M_PI * 440.0 * i / rate));
    return tone;
}

unsigned char* Bytes(std::vector<int16_t>& samples)
{
    // The pointer leads into the vector's own storage, so the vector must stay alive and must not
    // grow while the converter uses it.
    return reinterpret_cast<unsigned char*>(samples.data());
}
} // namespace

TEST_F(AudioConverterTest, ChainFollowsWhatDiffersBetweenTheSourceAndTheOutput)
{
    struct Case
    {
        const char* name;
        bool layout;
        AVSampleFormat format;
        int rate, channels;
        // The expected stages in the order the data passes through them. An empty list means that
        // the input itself is handed back.
        std::vector<int> kinds;
    };
    // Giving a layout selects Swresample even when nothing differs. Without one, the differences
    // decide: mono at another rate needs just the Resampler, with no stage for the channel count.
    // When everything differs, the format is converted first, then six channels become two, and
    // the rate changes last.
    const Case cases[] = {
        {"same, with a layout", true, AV_SAMPLE_FMT_S16, 44100, 2, {ConversionStage::Swresample}},
        {"same, without", false, AV_SAMPLE_FMT_S16, 44100, 2, {}},
        {"rate", false, AV_SAMPLE_FMT_S16, 48000, 2, {ConversionStage::Resampler}},
        {"format", false, AV_SAMPLE_FMT_FLT, 44100, 2, {ConversionStage::Swresample}},
        {"mono at another rate", false, AV_SAMPLE_FMT_S16, 48000, 1, {ConversionStage::Resampler}},
        {"six channels", false, AV_SAMPLE_FMT_S16, 44100, 6, {ConversionStage::DownMix}},
        {"everything",
         false,
         AV_SAMPLE_FMT_FLT,
         48000,
         6,
         {ConversionStage::Swresample, ConversionStage::DownMix, ConversionStage::Resampler}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AudioConverter converter;
        converter.setOutputFormat(AV_SAMPLE_FMT_S16, 44100, 2, AV_CH_LAYOUT_STEREO);
        // A float takes four bytes, so the buffer is large enough for both sample formats in the
        // table, and zero bytes mean silence in either.
        std::vector<float> input(1024 * c.channels, 0.0f);
        auto* data = reinterpret_cast<unsigned char*>(input.data());
        const int out = c.layout
                            ? converter.convert(data, 1024, c.format, c.rate, c.channels, AV_CH_LAYOUT_STEREO)
                            : converter.convert(data, 1024, c.format, c.rate, c.channels);
        // A wrong count ends the test here, before getStage is asked for a stage that was not
        // built.
        ASSERT_EQ(converter.getStageCount(), static_cast<int>(c.kinds.size()));
        for (size_t i = 0; i < c.kinds.size(); ++i)
            EXPECT_EQ(converter.getStage(static_cast<int>(i)).kind, c.kinds[i]) << "stage " << i;
        if (c.kinds.empty())
        {
            EXPECT_EQ(out, 1024);
            EXPECT_EQ(converter.getOutput(), data) << "the output is the input";
        }
        else
        {
            EXPECT_GT(out, 0);
            EXPECT_EQ(converter.getNumOutputSamples(), out);
        }
    }
}

TEST_F(AudioConverterTest, ResamplingReservesTenPercentMoreThanTheRatePredicts)
{
    AudioConverter converter;
    converter.setOutputFormat(AV_SAMPLE_FMT_S16, 44100, 2, AV_CH_LAYOUT_STEREO);
    std::vector<int16_t> tone = Tone(1024, 2, 48000);
    int total = 0;
    // One converter takes all ten blocks, so the resampler carries its state from block to block.
    // 10 x 1024 samples in should give 9408 out, within 64.
    for (int block = 0; block < 10; ++block)
    {
        const int out =
            converter.convert(Bytes(tone), 1024, AV_SAMPLE_FMT_S16, 48000, 2, AV_CH_LAYOUT_STEREO);
        const ConversionStage& stage = converter.getStage(0);
        EXPECT_EQ(stage.kind, ConversionStage::Swresample);
        // 1024 x 44100 / 48000 is 940.8, cut to 940, and 940 x 110 / 100 is 1034.
        EXPECT_EQ(stage.outputCapacity, 1034) << "940 expected, 10 % more reserved";
        EXPECT_LE(out, 1034);
        total += out;
    }
    // Over many blocks the output keeps the rate ratio (less the resampler's own delay).
    EXPECT_NEAR(total, 10240 * 44100 / 48000, 64);

    // The sample clock goes through the same ratio.
    int64_t clock = 48000;
    converter.resampleClock(clock);
    EXPECT_EQ(clock, 44100);
    // 1 x 44100 / 48000 is about 0.92, which plain integer division would turn into 0.
    clock = 1;
    converter.resampleClock(clock);
    EXPECT_EQ(clock, 1) << "rounded up";
}

TEST_F(AudioConverterTest, OutputAndSourceChangesRebuildTheChain)
{
    AudioConverter converter;
    converter.setOutputFormat(AV_SAMPLE_FMT_S16, 44100, 2);
    std::vector<int16_t> tone = Tone(512, 2, 44100);
    converter.convert(Bytes(tone), 512, AV_SAMPLE_FMT_S16, 48000, 2);
    EXPECT_EQ(converter.getStageCount(), 1);
    // The same output format again changes nothing.
    converter.setOutputFormat(AV_SAMPLE_FMT_S16, 44100, 2);
    EXPECT_EQ(converter.getStageCount(), 1);
    converter.setOutputFormat(AV_SAMPLE_FMT_S16, 48000, 2);
    // The old chain is dropped by setOutputFormat itself, before another block is converted.
    EXPECT_EQ(converter.getStageCount(), 0);
    EXPECT_EQ(converter.convert(Bytes(tone), 512, AV_SAMPLE_FMT_S16, 48000, 2), 512);
    EXPECT_EQ(converter.getStageCount(), 0) << "now the source is the output";
    converter.convert(Bytes(tone), 512, AV_SAMPLE_FMT_S16, 44100, 2);
    EXPECT_EQ(converter.getStageCount(), 1) << "the source changed";
}

TEST_F(AudioConverterTest, DownMixToStereoSaturatesAndKnowsFourChannels)
{
    struct Case
    {
        int channels;
        std::vector<int16_t> frame;
        int16_t left, right;
    };
    // The centre goes into both sides at 0.7071: 1000 + 707 = 1707. With six channels the last
    // value, 9999, appears in neither sum. 30000 + 21213 = 51213 is held at 32767, and -30000 +
    // 21213 - 30000 = -38787 at -32768.
    const Case cases[] = {
        // Left, right, centre.
        {3, {1000, 2000, 1000}, 1707, 2707},
        // Quadraphonic: each rear channel into its side.
        {4, {1000, 2000, 1000, -2000}, 1707, 585},
        // Five channels and more: L + C x 0.7071 + channel 3 (4 for the right).
        {6, {1000, 2000, 1000, 100, 200, 9999}, 1807, 2907},
        // Loud sources clip, never wrap round.
        {3, {30000, -30000, 30000}, 32767, -8787},
        {6, {30000, -30000, 30000, 30000, -30000, 0}, 32767, -32768},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.channels);
        AudioConverter converter;
        converter.setOutputFormat(AV_SAMPLE_FMT_S16, 44100, 2);
        std::vector<int16_t> input;
        // Four equal frames, so that a wrong step from one frame to the next shows in the later
        // ones.
        for (int i = 0; i < 4; ++i)
            input.insert(input.end(), c.frame.begin(), c.frame.end());
        ASSERT_EQ(converter.convert(Bytes(input), 4, AV_SAMPLE_FMT_S16, 44100, c.channels), 4);
        ASSERT_EQ(converter.getStage(0).kind, ConversionStage::DownMix);
        const auto* out = reinterpret_cast<const int16_t*>(converter.getOutput());
        for (int i = 0; i < 4; ++i)
        {
            // One unit of tolerance leaves room for rounding: 2000 - 1414.2 is 585.8, and the
            // table has 585.
            EXPECT_NEAR(out[i * 2], c.left, 1) << i;
            EXPECT_NEAR(out[i * 2 + 1], c.right, 1) << i;
        }
    }
}

TEST_F(AudioConverterTest, UndefinedSourceRateIsLoggedAndTheBlockKeepsItsCount)
{
    AudioConverter converter;
    converter.setOutputFormat(AV_SAMPLE_FMT_S16, 44100, 2, AV_CH_LAYOUT_STEREO);
    std::vector<int16_t> tone = Tone(256, 2, 44100);
    converter.convert(Bytes(tone), 256, AV_SAMPLE_FMT_S16, 0, 2, AV_CH_LAYOUT_STEREO);
    EXPECT_TRUE(trace_->Contains(L"Audio Conversion, sample rate undefined"));
    // A rate of 0 gives no ratio, so the reserve is based on the 256 samples that went in: 281
    // after integer division.
    EXPECT_EQ(converter.getStage(0).outputCapacity, 256 * 110 / 100);
}
