/*
 * Checks the ring buffers of a VST source and the mixing of sources into 16-bit samples. A ring
 * starts with its write position half its size ahead of the read position, so a reader gets
 * silence first and written data after it. The mixing tests give sources to the shared VSTinput
 * instance, call Close after each case so that the next starts without them, and destroy the
 * instance at the end.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Services/VST/VSTinput.h"
#include "Services/VST/VstSource.h"

TEST(VstSourceTest, RingsStartHalfFullAndRestartWhenOverrun)
{
    // Half of 8194 is 4097, an odd byte, so writing starts at 4098; a 16-bit sample has to begin
    // on an even byte.
    for (auto [bytes, write] : {std::pair{8192, 4096}, std::pair{8194, 4098}})
    {
        VstSource s;
        ASSERT_TRUE(s.Init(bytes, "tempName", 0, 44100, 512, 2));
        EXPECT_EQ(s.GetOutReadIndex(), 0);
        EXPECT_EQ(s.GetOutWriteIndex(), write) << bytes;
    }
    VstSource s;
    ASSERT_TRUE(s.Init(16, "tempName", 0, 44100, 4, 2));
    std::vector<char> out(6, 'x');
    s.ReadRangeBufferOut(out.data(), 6);
    EXPECT_EQ(out, std::vector<char>(6, 0)) << "a fresh ring reads silence";
    EXPECT_EQ(s.GetOutReadIndex(), 6);

    // Write index 8; an odd position is padded first so that samples stay on even bytes.
    s.WriteBufferOut('a');
    EXPECT_EQ(s.GetOutWriteIndex(), 9);
    const char block[4] = {1, 2, 3, 4};
    s.WriteRangeBufferOut(block, 4);
    // From 9 one byte of padding leads to 10, and the four bytes end at 14.
    EXPECT_EQ(s.GetOutWriteIndex(), 14) << "a 4-byte block takes 5 positions";
    // 8 more bytes reach the read index at 6: the ring restarts at the half-even position.
    const char more[8] = {5, 6, 7, 8, 9, 10, 11, 12};
    s.WriteRangeBufferOut(more, 8);
    EXPECT_EQ(s.GetOutReadIndex(), 0);
    // Two bytes fill 14 and 15 and six fill 0 to 5, which puts the write position at 6, on the
    // reader. Equal positions could not tell a full ring from an empty one.
    EXPECT_EQ(s.GetOutWriteIndex(), 8) << "the last byte reached the reader: restarted at 8";
}

TEST(VstSourceTest, BlockSizeBecomesStableOnSixthEqualBlock)
{
    VstSource s;
    ASSERT_TRUE(s.Init(8192, "tempName", 0, 44100, 512, 2));
    const int sizes[] = {512, 512, 470, 470, 470, 470, 470, 470};
    for (int i = 0; i < 8; ++i)
    {
        s.SetNbSamplesBuffer(sizes[i]);
        // The first 470 comes at i = 2, so the sixth in a row is at i = 7, and the change is
        // reported there only.
        EXPECT_EQ(s.HasStableSizeChanged(), i == 7) << i;
    }
    EXPECT_EQ(s.GetStableNbSamplesBuffer(), 470);
    for (int frames : {512, 512, 470, 470, 470, 470, 470, 470})
        s.SetNbSamplesBuffer(frames);
    EXPECT_EQ(s.GetStableNbSamplesBuffer(), 470) << "470, 470, 512 … back to 470 cancels the watch";
}

TEST(VstSourceTest, TracksMixOnTopOfTheBufferAndClampSymmetrically)
{
    VSTinput* input = VSTinput::Instance();
    for (short value : {short(30000), short(-30000)})
    {
        for (int track = 0; track < 2; ++track)
        {
            VstSource* s = new VstSource;
            ASSERT_TRUE(s->Init(32, "tempName", track, 44100, 2, 2));
            const short block[4] = {value, value, value, value};
            s->WriteRangeBufferOut(reinterpret_cast<const char*>(block), 8);
            input->AddSource(s);
        }
        // 16 bytes of the initial silence, then the two tracks' frames added to what is there.
        std::vector<short> out(12, 5);
        // 6 frames of two channels are 12 samples. The 16 silent bytes cover the first 8, which
        // keep their 5. The last 4 add both tracks to it: 5 + 30000 + 30000 is over the range and
        // becomes 32767.
        input->addAudioSamples(reinterpret_cast<unsigned char*>(out.data()), 6, 1.0f);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(out[static_cast<std::size_t>(i)], 5);
        for (int i = 8; i < 12; ++i)
            EXPECT_EQ(out[static_cast<std::size_t>(i)], value > 0 ? 32767 : -32767) << "never -32768";
        input->Close();
    }
    VSTinput::DestroyInstance();
}

TEST(VstSourceTest, AnalysisHearsTheStreamAtTheInputVolumesGain)
{
    VSTinput* input = VSTinput::Instance();
    // The unset case has to come first, since it checks the gain used before SetAnalysisGain() has
    // been called: 4000 becomes 2000.
    const struct
    {
        bool set;
        float gain;
        short expected;
    } cases[] = {
        {false, 0.0f, 2000}, // half, until the input volume is set
        {true, 1.0f, 4000},
        {true, 0.25f, 1000},
        {true, 0.0f, 0},
    };
    for (const auto& c : cases)
    {
        if (c.set)
            input->SetAnalysisGain(c.gain);
        VstSource* s = new VstSource;
        ASSERT_TRUE(s->Init(32, "tempName", 0, 44100, 2, 2));
        const short block[4] = {4000, 4000, 4000, 4000};
        s->WriteRangeBufferAnalyse(reinterpret_cast<const char*>(block), 8);
        input->AddSource(s);
        // 16 bytes of the initial silence, then the track's frames.
        std::vector<short> out(12, 0);
        input->MixAnalysisAudio(reinterpret_cast<unsigned char*>(out.data()), 6);
        for (int i = 8; i < 12; ++i)
            EXPECT_EQ(out[static_cast<std::size_t>(i)], c.expected) << "gain " << c.gain;
        input->Close();
    }
    VSTinput::DestroyInstance();
}
