#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "Audio/VirtualAudio.h"
#include "Controllers/AudioAnalyzer.h"
#include "Services/AudioMixer.h"
#include "Services/Channel.h"
#include "Services/OSXAudioToolboxService.h"

using PlatformAudio::VirtualAudio;

namespace
{
// A started virtual service installed as the program's audio service, and a thread that runs its
// input and output callbacks without pause, as the audio layer's threads do.
struct AnalyzerCloseTest : ::testing::Test
{
    void SetUp() override
    {
        VirtualAudio::SetDevicesPresent(true);
        AudioService::Install(new OSXAudioToolboxService(VirtualAudio::CreateSystem()));
        AudioService::Instance()->Init(L"Virtual", L"Virtual Input", L"Virtual Output", 256);
        ASSERT_TRUE(AudioService::Instance()->Start());
    }
    void TearDown() override
    {
        StopCallbacks();
        // The analyzer is the program's one: what it took and measured here goes with the test
        // (a change of the block size empties its copies).
        AudioAnalyzer::Instance()->Init();
        if (AudioService* service = AudioService::Instance())
            service->SetFrameCount(512);
        AudioAnalyzer::Instance()->Close();
        AudioMixer::Instance()->Close();
        for (const wchar_t* name : {L"volume", L"bass", L"mid", L"high", L"basspulse", L"out_volume"})
            if (Channel* channel = AudioAnalyzer::Instance()->GetChannel(name))
                channel->SetValue(0.0f, true);
        if (AudioService* service = AudioService::Instance())
        {
            service->Stop();
            service->Close();
        }
        AudioService::Uninstall();
    }
    void StartCallbacks()
    {
        audio_ = std::thread(
            [this]
            {
                std::vector<std::int16_t> in(512), out(512);
                for (size_t i = 0; i < in.size(); ++i)
                    in[i] = static_cast<std::int16_t>(9000.0 * std::sin(0.07 * static_cast<double>(i)));
                while (!stop_.load())
                {
                    VirtualAudio::FeedInput(in.data(), 256);
                    VirtualAudio::PullOutput(out.data(), 256);
                    ++blocks_;
                }
            });
    }
    void StopCallbacks()
    {
        stop_.store(true);
        if (audio_.joinable())
            audio_.join();
    }
    std::thread audio_;
    std::atomic<bool> stop_{false};
    std::atomic<long> blocks_{0};
};
} // namespace

TEST_F(AnalyzerCloseTest, OpensAndClosesManyTimesWhileTheCallbacksRun)
{
    AudioService& service = *AudioService::Instance();
    const int before = service.GetObserverCount();
    StartCallbacks();
    AudioAnalyzer& analyzer = *AudioAnalyzer::Instance();
    for (int round = 0; round < 300; ++round)
    {
        ASSERT_TRUE(analyzer.Init());
        ASSERT_TRUE(analyzer.IsRegistered());
        ASSERT_TRUE(analyzer.Init()); // a second open keeps the one registration
        EXPECT_EQ(service.GetObserverCount(), before + 1);
        // A few blocks reach the analyzer before it closes (at most a second's wait).
        const long seen = blocks_.load();
        for (int spin = 0; spin < 100000 && blocks_.load() < seen + 2; ++spin)
            std::this_thread::sleep_for(std::chrono::microseconds(10));
        analyzer.Trigger();
        analyzer.Close();
        analyzer.Close(); // closing twice is harmless
        EXPECT_FALSE(analyzer.IsRegistered());
        EXPECT_EQ(service.GetObserverCount(), before);
    }
    StopCallbacks();
    EXPECT_GE(blocks_.load(), 600);
}

// The end of a run frees the installed service before the registry frees the analyzer; a
// replaced service is freed the same way. The close then must neither reach the freed service
// nor take anything out of the one installed now.
TEST_F(AnalyzerCloseTest, CloseAfterItsServiceIsGoneLeavesTheInstalledOneAlone)
{
    AudioAnalyzer& analyzer = *AudioAnalyzer::Instance();
    AudioMixer& mixer = *AudioMixer::Instance();
    ASSERT_TRUE(analyzer.Init());
    ASSERT_TRUE(mixer.Init());
    AudioService::Instance()->Stop();
    AudioService::Instance()->Close();
    // The new service shares nothing with the old one: installing it frees the old one.
    AudioService::Install(new OSXAudioToolboxService(VirtualAudio::CreateSystem()));
    AudioService& now = *AudioService::Instance();
    now.Init(L"Virtual", L"Virtual Input", L"Virtual Output", 256);
    ASSERT_TRUE(now.Start());
    const int before = now.GetObserverCount();
    analyzer.Close();
    mixer.Close();
    EXPECT_FALSE(analyzer.IsRegistered());
    EXPECT_EQ(now.GetObserverCount(), before);
    // Opened again, they join the service installed now.
    ASSERT_TRUE(analyzer.Init());
    EXPECT_EQ(now.GetObserverCount(), before + 1);
    StartCallbacks();
    std::this_thread::yield();
    StopCallbacks();
    analyzer.Close();
    EXPECT_EQ(now.GetObserverCount(), before);
}
