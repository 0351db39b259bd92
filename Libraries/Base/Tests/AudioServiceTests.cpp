/*
 * Runs the audio service against virtual devices, without sound hardware. A test plays the driver:
 * FeedInput pushes a captured block through the service to its observers, and PullOutput asks them
 * to fill one. Device presence and stream flags are static settings shared by the tests, so the
 * fixture restores them after each. The rest covers choosing devices, refusing frame counts,
 * reporting overruns and the notices for devices that are missing or unusable.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "Audio/VirtualAudio.h"
#include "InputTestSupport.h"
#include "Services/AudioServiceEvent.h"
#include "Services/OSXAudioToolboxService.h"

using PlatformAudio::VirtualAudio;

namespace
{
// Keeps the type of each event, and a copy of the last input block so that it can be checked after
// the callback has returned. It fills output blocks with 7, a value a test can recognise. It takes
// no lock, so the tests that look at its fields feed the audio from their own thread.
class RecordingAudioObserver : public Observer
{
public:
    void ObserverUpdate(Observable&, ObservableData* data) override
    {
        auto* event = dynamic_cast<AudioServiceEvent*>(data);
        ASSERT_NE(event, nullptr);
        types.push_back(event->type_);
        // byteCount_ counts bytes and a sample has two, so half of it is the number of samples
        // over both channels.
        if (event->type_ == AudioServiceEvent::kInputReady)
            last.assign(event->samples_, event->samples_ + event->byteCount_ / 2);
        if (event->type_ == AudioServiceEvent::kOutputToFill)
            for (int i = 0; i < event->byteCount_ / 2; ++i)
                event->samples_[i] = 7;
    }
    std::vector<int> types;
    std::vector<std::int16_t> last;
};

// Gives each test present devices, a trace to search and a way to make services on a virtual
// system of their own.
struct AudioServiceTest : ::testing::Test
{
    void SetUp() override { VirtualAudio::SetDevicesPresent(true); }
    void TearDown() override
    {
        // Both settings outlive the test; left changed, they would reach the next one.
        VirtualAudio::SetDevicesPresent(true);
        VirtualAudio::SetFlags(0);
    }
    std::unique_ptr<OSXAudioToolboxService> make()
    {
        return std::make_unique<OSXAudioToolboxService>(VirtualAudio::CreateSystem());
    }
    inputtest::ScopedTrace trace;
};
} // namespace

TEST_F(AudioServiceTest, ListsDevicesWithNoAudioFirst)
{
    auto service = make();
    EXPECT_TRUE(service->Init(L"Virtual", L"Virtual Input", L"Virtual Output", 512));
    // "No Audio" and the one virtual device.
    EXPECT_EQ(service->GetInputCount(), 2);
    EXPECT_EQ(service->GetOutputCount(), 2);
    EXPECT_EQ(service->GetInputName(0), L"No Audio");
    // An index below or above the list gives the "No Audio" name too, not a failure.
    EXPECT_EQ(service->GetInputName(-1), L"No Audio");
    EXPECT_EQ(service->GetInputName(2), L"No Audio");
    EXPECT_EQ(service->GetSelectedInput(), L"Virtual Input");
    EXPECT_EQ(service->GetSelectedOutput(), L"Virtual Output");
    EXPECT_EQ(service->GetSelectedAPI(), L"Virtual");
    EXPECT_EQ(service->GetFrameCount(), 512);
    EXPECT_EQ(service->GetSampleRate(), 44100);
    EXPECT_TRUE(trace.trace->Contains(L"Audio Input : Virtual Input"));
}

// With "No Audio" on both sides the service still counts as started, but a block that is fed in
// reaches no stream and no observer.
TEST_F(AudioServiceTest, NoAudioInputStartsWithoutEvents)
{
    auto service = make();
    RecordingAudioObserver observer;
    service->AddObserver(observer);
    service->Init(L"", L"No Audio", L"No Audio", 512);
    EXPECT_TRUE(service->Start());
    EXPECT_FALSE(service->Start()); // already running
    EXPECT_FALSE(service->IsInputEnabled());
    std::vector<std::int16_t> block(1024, 100);
    EXPECT_EQ(VirtualAudio::FeedInput(block.data(), 512), 0);
    EXPECT_TRUE(observer.types.empty());
    service->Stop();
    // A second Stop must do no harm.
    service->Stop();
    service->RemoveObserver(observer);
}

// Follows both directions with 256 frames, which are 512 interleaved samples: input through the DC
// filter, gain and clamp to the observer, output from the observer to the device.
TEST_F(AudioServiceTest, InputIsFilteredAndDeliveredAndOutputIsFilledByObservers)
{
    auto service = make();
    RecordingAudioObserver observer;
    service->AddObserver(observer);
    service->Init(L"Virtual", L"Virtual Input", L"Virtual Output", 256);
    ASSERT_TRUE(service->Start());
    EXPECT_TRUE(service->IsInputEnabled());
    EXPECT_TRUE(service->IsOutputEnabled());

    // A constant level converges to 0 through the DC filter.
    std::vector<std::int16_t> level(512, 10000);
    // 400 blocks of 256 frames are over two seconds at 44100 Hz, time for the filter to settle.
    for (int i = 0; i < 400; ++i)
        VirtualAudio::FeedInput(level.data(), 256);
    ASSERT_EQ(observer.last.size(), 512u);
    EXPECT_LT(std::abs(observer.last.back()), 10);

    // Full scale with gain 2 saturates at ±32767, never -32768.
    service->SetInputGain(2.0f);
    std::vector<std::int16_t> loud(512);
    // Left is at the positive limit and right at the negative one, so the first frame shows both
    // ends of the clamp.
    for (std::size_t i = 0; i < loud.size(); ++i)
        loud[i] = i % 2 ? -32768 : 32767;
    VirtualAudio::FeedInput(loud.data(), 256);
    EXPECT_EQ(observer.last[0], 32767);
    EXPECT_EQ(observer.last[1], -32767);

    std::vector<std::int16_t> out(512, 0);
    ASSERT_TRUE(VirtualAudio::PullOutput(out.data(), 256));
    // The last sample shows that the block was filled to its end.
    EXPECT_EQ(out[511], 7);
    service->Stop();
    service->RemoveObserver(observer);
}

TEST_F(AudioServiceTest, FrameCountChangesAndReselectionsOnlyWhenTheyChangeSomething)
{
    auto service = make();
    RecordingAudioObserver observer;
    service->AddObserver(observer);
    service->Init(L"Virtual", L"Virtual Input", L"No Audio", 512);
    // Forgets what Init may have sent, so the checks below see the events of SetFrameCount alone.
    observer.types.clear();
    service->SetFrameCount(512);
    EXPECT_TRUE(observer.types.empty());
    service->SetFrameCount(1024); // also while stopped
    EXPECT_EQ(observer.types, (std::vector<int>{AudioServiceEvent::kFrameCountChanged}));
    service->Start();
    service->SelectInput(L"Virtual Input"); // the selected one
    // An unknown name is ignored and the current device stays selected.
    service->SelectInput(L"Nothing like it");
    EXPECT_EQ(service->GetSelectedInput(), L"Virtual Input");
    std::vector<std::int16_t> block(2048, 1);
    // The result 1 shows that the input stream is still running after both selections.
    EXPECT_EQ(VirtualAudio::FeedInput(block.data(), 1024), 1);
    // Switching to "No Audio" while running rebuilds the streams without input.
    service->SelectInput(L"No Audio");
    EXPECT_FALSE(VirtualAudio::IsInputRunning());
    // Start returns false when the service already runs, which tells this state from a stopped
    // one.
    EXPECT_TRUE(service->Start() == false); // still running, now without input
    service->Close();
    service->RemoveObserver(observer);
}

// Adds and removes observers while another thread delivers blocks without a pause. RemoveObserver
// has to wait for, or shut out, a callback in progress, because the observer is destroyed right
// after it.
TEST_F(AudioServiceTest, RemovedObserverIsNeverCalledAgainWhileAudioRuns)
{
    auto service = make();
    service->Init(L"Virtual", L"Virtual Input", L"No Audio", 64);
    service->Start();
    // Shared with the audio thread, hence atomic.
    std::atomic<bool> stop{false};
    std::thread audio(
        [&]
        {
            std::vector<std::int16_t> block(128, 3);
            while (!stop.load())
                VirtualAudio::FeedInput(block.data(), 64);
        });
    for (int round = 0; round < 200; ++round)
    {
        auto observer = std::make_unique<RecordingAudioObserver>();
        service->AddObserver(*observer);
        // Gives the audio thread a chance to be inside the observer when it is removed.
        std::this_thread::yield();
        service->RemoveObserver(*observer);
        observer.reset(); // a call after RemoveObserver would touch freed memory
    }
    stop.store(true);
    // The thread uses stop by reference and feeds the running streams, so it has to end before
    // either goes away.
    audio.join();
    EXPECT_EQ(service->GetObserverCount(), 0);
    service->Close();
}

// The frame count comes from the preferences file; a damaged one must not size the blocks.
TEST_F(AudioServiceTest, RefusesFrameCountsOutsideWhatABufferCanBe)
{
    // Zero, a negative count, one above the largest accepted count of 16384, and the largest int.
    for (int frames : {0, -1, 16385, 2147483647})
    {
        auto service = make();
        RecordingAudioObserver observer;
        service->AddObserver(observer);
        EXPECT_TRUE(service->Init(L"Virtual", L"Virtual Input", L"Virtual Output", frames)) << frames;
        // Init succeeds all the same and keeps 512.
        EXPECT_EQ(service->GetFrameCount(), 512) << frames;
        service->SetFrameCount(frames);
        EXPECT_EQ(service->GetFrameCount(), 512) << frames;
        // The observer was added before Init, so this covers both refusals: a count that did not
        // change sends no event.
        EXPECT_TRUE(observer.types.empty()) << frames;
        EXPECT_TRUE(trace.trace->Contains(L"frames refused, 512 frames kept")) << frames;
        service->RemoveObserver(observer);
    }
    auto service = make();
    // The upper limit itself is accepted.
    EXPECT_TRUE(service->Init(L"Virtual", L"Virtual Input", L"Virtual Output", 16384));
    EXPECT_EQ(service->GetFrameCount(), 16384);
}

TEST_F(AudioServiceTest, NoDevicesAreReportedOnceAndTheServiceStillStarts)
{
    // Set before the service is made, so it finds no devices from the start.
    VirtualAudio::SetDevicesPresent(false);
    auto service = make();
    EXPECT_TRUE(service->Init(L"Virtual", L"Virtual Input", L"Virtual Output", 512));
    EXPECT_TRUE(service->Start());
    EXPECT_FALSE(service->IsInputEnabled());
    // Init and Start both ran without devices, yet the message appears once.
    EXPECT_EQ(trace.trace->Count(L"No Devices Available"), 1u);
    service->Close();
}

// Feeds 50 blocks flagged as overflowed: the count rises with each block, while the log gets one
// line that carries the total.
TEST_F(AudioServiceTest, OverrunsAreCountedAndLoggedAtMostOncePerSecond)
{
    auto service = make();
    service->Init(L"Virtual", L"Virtual Input", L"No Audio", 64);
    service->Start();
    VirtualAudio::SetFlags(PlatformAudio::kInputOverflow);
    std::vector<std::int16_t> block(128, 0);
    for (int i = 0; i < 50; ++i)
        VirtualAudio::FeedInput(block.data(), 64);
    EXPECT_EQ(service->GetOverrunCount(), 50);
    // The log line comes later than the blocks, so this waits for it, at most 40 * 50 ms = 2 s,
    // and stops as soon as it appears.
    for (int i = 0; i < 40 && trace.trace->Count(L"audio overruns") == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(trace.trace->Count(L"audio overruns"), 1u);
    EXPECT_TRUE(trace.trace->Contains(L"50 audio overruns"));
    service->Close();
}

// A driver or device chosen in the preferences that is not there is told once, with what is used
// instead; the side without its device is "No Audio". "No Audio" and a name never chosen (empty)
// are no device: nothing to tell.
TEST_F(AudioServiceTest, ChosenDriverAndDevicesThatAreNotThereAreToldOnce)
{
    // Neither the driver nor the output exists here, but the input does. Selection falls back for
    // each separately, so the input is kept.
    auto service = make();
    EXPECT_TRUE(service->Init(L"ASIO", L"Virtual Input", L"Studio Monitors", 512));
    ASSERT_TRUE(service->Start());
    EXPECT_EQ(service->GetSelectedAPI(), L"Virtual");
    EXPECT_EQ(service->GetSelectedInput(), L"Virtual Input");
    EXPECT_EQ(service->GetSelectedOutput(), L"No Audio");
    EXPECT_FALSE(service->IsOutputEnabled());
    // One line for each thing that is missing, the driver first, joined by a line break.
    EXPECT_EQ(service->TakeDeviceNotice(),
              L"The audio driver \"ASIO\" is not available: Morvane uses \"Virtual\".\n"
              L"The audio output \"Studio Monitors\" chosen in the preferences is not available: the audio "
              L"output is \"No Audio\".");
    // Taking the notice empties it, so it is shown once.
    EXPECT_EQ(service->TakeDeviceNotice(), L"");
    EXPECT_EQ(trace.trace->Count(L"Audio: The audio output \"Studio Monitors\""), 1u);
    service->Close();

    // An empty driver, an empty input and "No Audio" ask for nothing that could be missing.
    auto quiet = make();
    quiet->Init(L"", L"", L"No Audio", 512);
    EXPECT_EQ(quiet->TakeDeviceNotice(), L"");
}

// A device that cannot be used leaves its side on "No Audio" (never showing the device as if it
// played) and says why; the other side plays on.
TEST_F(AudioServiceTest, ADeviceThatCannotBeUsedIsToldAndTheOtherSidePlaysOn)
{
    // Another stream holds the one virtual output: ours opens, but does not start.
    auto other = make();
    other->Init(L"Virtual", L"No Audio", L"Virtual Output", 256);
    // Has to be running before the second service picks the output, and stays so until the end, or
    // the device would be free.
    ASSERT_TRUE(other->Start());
    auto service = make();
    RecordingAudioObserver observer;
    service->AddObserver(observer);
    service->Init(L"Virtual", L"Virtual Input", L"No Audio", 256);
    ASSERT_TRUE(service->Start());
    // Selected while the service runs: the failed output goes back to "No Audio" without stopping
    // the input.
    service->SelectOutput(L"Virtual Output");
    EXPECT_EQ(service->GetSelectedOutput(), L"No Audio");
    EXPECT_FALSE(service->IsOutputEnabled());
    EXPECT_EQ(service->TakeDeviceNotice(),
              L"The audio output \"Virtual Output\" cannot be used (it did not start): "
              L"the audio output is \"No Audio\".");
    EXPECT_TRUE(service->IsInputEnabled());
    std::vector<std::int16_t> block(512, 100);
    EXPECT_EQ(VirtualAudio::FeedInput(block.data(), 256), 1) << "the input plays on";
    service->Close();
    other->Close();

    // Streams made for a device that has gone since it was listed.
    auto late = make();
    late->Init(L"Virtual", L"Virtual Input", L"Virtual Output", 256);
    // The devices vanish between Init and the new frame count, so the streams for 512 frames are
    // made for names that were valid when they were chosen.
    VirtualAudio::SetDevicesPresent(false);
    late->SetFrameCount(512);
    ASSERT_TRUE(late->Start());
    EXPECT_EQ(late->GetSelectedInput(), L"No Audio");
    EXPECT_EQ(late->GetSelectedOutput(), L"No Audio");
    // Both sides failed: one line each, the output before the input.
    EXPECT_EQ(
        late->TakeDeviceNotice(),
        L"The audio output \"Virtual Output\" cannot be used (no such virtual device): the audio output is "
        L"\"No Audio\".\n"
        L"The audio input \"Virtual Input\" cannot be used (no such virtual device): the audio input is "
        L"\"No Audio\".");
    service->RemoveObserver(observer);
}
