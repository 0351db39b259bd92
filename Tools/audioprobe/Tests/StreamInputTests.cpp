// The network stream's audio on Morvane's side: analysed in place of the audio input while the
// analyzer is connected to it, and played through the audio mixer as one of its tracks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "Audio/VirtualAudio.h"
#include "Controllers/AudioAnalyzer.h"
#include "Services/AudioMixer.h"
#include "Services/OSXAudioToolboxService.h"
#include "Services/VST/VSTinput.h"
#include "Services/VST/VstSource.h"
#include "Testing/FakeClock.h"

using PlatformAudio::VirtualAudio;

namespace
{
constexpr int kFrames = 512;

struct StreamInputTest : ::testing::Test
{
    void SetUp() override
    {
        VirtualAudio::SetDevicesPresent(true);
        service = new OSXAudioToolboxService(VirtualAudio::CreateSystem());
        AudioService::Install(service);
        ASSERT_TRUE(service->Init(L"Virtual", L"Virtual Input", L"Virtual Output", kFrames));
        input = VSTinput::Instance();
        ASSERT_TRUE(input->Init(kFrames, 44100));
        track = new VstSource;
        ASSERT_TRUE(track->Init(kFrames * 4 * 2 * 2, "tempName", 0, 44100, kFrames, 2));
        input->AddSource(track);
    }
    void TearDown() override
    {
        // A fresh analyzer for the next test: this one may still take the stream's audio and
        // holds the levels it last measured.
        AudioAnalyzer::Instance()->Close();
        AudioAnalyzer::Reset();
        AudioMixer::Instance()->Close();
        VSTinput::DestroyInstance();
        service->Stop();
        service->Close();
        AudioService::Uninstall();
    }

    // One output period: the stream's track receives a block of `level` in both rings, the audio
    // input delivers `inputLevel`, and the output is pulled (where the analysis copy is made).
    void period(std::int16_t level, std::int16_t inputLevel, std::vector<std::int16_t>& output)
    {
        std::vector<std::int16_t> block(kFrames * 2);
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<std::int16_t>(i % 4 < 2 ? level : -level);
        track->WriteRangeBufferOut(reinterpret_cast<const char*>(block.data()), kFrames * 4);
        track->WriteRangeBufferAnalyse(reinterpret_cast<const char*>(block.data()), kFrames * 4);
        std::vector<std::int16_t> in(kFrames * 2);
        for (std::size_t i = 0; i < in.size(); ++i)
            in[i] = static_cast<std::int16_t>(i % 4 < 2 ? inputLevel : -inputLevel);
        VirtualAudio::FeedInput(in.data(), kFrames);
        output.assign(kFrames * 2, 0);
        ASSERT_TRUE(VirtualAudio::PullOutput(output.data(), kFrames));
        clock.clock->Advance(30);
        AudioAnalyzer::Instance()->Trigger();
    }

    ScopedFakeClock clock;
    OSXAudioToolboxService* service = nullptr;
    VSTinput* input = nullptr;
    VstSource* track = nullptr; // owned by the input
};
} // namespace

TEST_F(StreamInputTest, AnalysisTakesTheStreamWhileConnectedAndTheInputOtherwise)
{
    AudioAnalyzer* analyzer = AudioAnalyzer::Instance();
    analyzer->Init();
    analyzer->ConnectVSTInput();
    EXPECT_TRUE(analyzer->IsVSTInputConnected());
    EXPECT_EQ(input->GetObserverCount(), 1);
    ASSERT_TRUE(service->Start());
    std::vector<std::int16_t> output;

    // A loud stream and a silent input: the level is the stream's, at the analysis gain of 0.5,
    // once the ring's initial silence has been read.
    float level = 0.0f;
    for (int i = 0; i < 12 && level < 0.2f; ++i)
    {
        period(16000, 0, output);
        level = analyzer->GetVolume();
    }
    EXPECT_NEAR(level, 8000.0f / 32767.0f, 0.01f);

    // A silent stream and a loud input: still the stream's silence.
    for (int i = 0; i < 12; ++i)
        period(0, 20000, output);
    EXPECT_FLOAT_EQ(analyzer->GetVolume(), 0.0f);

    // Disconnected: the input's level again, and the stream hands nobody its audio.
    analyzer->DisconnectVSTInput();
    EXPECT_FALSE(analyzer->IsVSTInputConnected());
    EXPECT_EQ(input->GetObserverCount(), 0);
    period(16000, 20000, output);
    EXPECT_GT(analyzer->GetVolume(), 0.5f);
}

TEST_F(StreamInputTest, MixerPlaysTheStreamAsATrack)
{
    AudioMixer* mixer = AudioMixer::Instance();
    mixer->SetMasterVolume(0.5f);
    mixer->Init();
    ASSERT_TRUE(service->Start());
    std::vector<std::int16_t> output;
    period(16000, 0, output);
    EXPECT_EQ(*std::max_element(output.begin(), output.end()), 0) << "not yet a track";

    mixer->startAudioTrack(*input);
    bool heard = false;
    for (int i = 0; i < 12 && !heard; ++i)
    {
        period(16000, 0, output);
        heard = output[0] != 0;
    }
    ASSERT_TRUE(heard);
    // Every frame carries the stream's samples at the master volume.
    for (std::size_t i = 0; i < output.size(); ++i)
        ASSERT_EQ(output[i], i % 4 < 2 ? 8000 : -8000) << i;

    mixer->stopAudioTrack(*input);
    period(16000, 0, output);
    EXPECT_EQ(*std::max_element(output.begin(), output.end()), 0);
}
