// The level bar's ballistics: readings at most every 0.05 s, repaints only for moves of more than
// two pixels, timed by a fake clock.
#include "KitGuiTest.h"

#include <map>

#include "Framework/TimeService.h"
#include "Services/Channel.h"
#include "Services/ControllerSource.h"
#include "Testing/FakeClock.h"
#include "UIBase/Widgets/ZelAudioMonitor.h"

namespace
{
// The audio analysis' level channels, set by the test.
class Levels : public ControllerSource
{
public:
    Levels() : ControllerSource(L"audio", L"0") {}
    bool IsRunning() override { return true; }
    Channel* GetChannel(const std::wstring& selector) override
    {
        // The first request for a selector makes an empty slot that is filled below; later
        // requests get the same Channel, owned by the map.
        auto& slot = channels[selector];
        if (!slot)
            slot = std::make_unique<Channel>(selector);
        return slot.get();
    }
    void Trigger(double) override {}
    std::map<std::wstring, std::unique_ptr<Channel>> channels;
};

class AudioMeterTest : public KitGuiTest
{
protected:
    void SetUp() override
    {
        KitGuiTest::SetUp();
        // A skip raised in the base SetUp only leaves that function, so the rest must be left out
        // here too.
        if (IsSkipped())
            return;
        clock_ = std::make_unique<ScopedFakeClock>();
        clock_->clock->Set(1000);
        // The fake clock is in place and set before the service is rebuilt, so the new service
        // starts on fake time.
        T_Singleton<TimeService>::Reset();
        T_Singleton<TimeService>::Instance();
        meter_ = new ZelAudioMonitor();
        meter_->Create(frame_, wxID_ANY, wxPoint(0, 0), wxSize(100, 8));
    }
    void TearDown() override
    {
        KitGuiTest::TearDown();
        levels_.reset();
        T_Singleton<TimeService>::Reset();
        // The clock goes last, so the TimeService is still dropped under fake time.
        clock_.reset();
    }
    // The meter's tick at a clock time.
    float At(int ms)
    {
        clock_->clock->Set(ms);
        meter_->Trigger();
        return meter_->GetLevel();
    }
    // Needs levels_ to be created first; the pointer is null until a test does so.
    void Level(float value) { levels_->GetChannel(L"volume")->SetValue(value, true); }

    std::unique_ptr<ScopedFakeClock> clock_;
    std::unique_ptr<Levels> levels_;
    ZelAudioMonitor* meter_ = nullptr;
};

TEST_F(AudioMeterTest, WithoutAudioTheBarEmptiesAtTheFirstReadingAndStays)
{
    // Before any reading the level is -1, which tells "never read" from a silent 0.
    EXPECT_EQ(meter_->GetLevel(), -1.0f);
    EXPECT_EQ(At(2000), 0.0f);
    EXPECT_EQ(At(3000), 0.0f);
}

TEST_F(AudioMeterTest, ReadingsComeAtMostEveryFiftyMillisecondsAndOnlyVisibleMovesCount)
{
    levels_ = std::make_unique<Levels>();
    Level(0.5f);
    EXPECT_FLOAT_EQ(At(2000), 0.5f);
    Level(0.9f);
    EXPECT_FLOAT_EQ(At(2030), 0.5f) << "30 ms later: ignored, however far the level jumped";
    EXPECT_FLOAT_EQ(At(2050), 0.9f) << "50 ms later: read";
    // Two pixels of a 100 pixel bar are 0.02: smaller moves never show, however long they last.
    Level(0.915f);
    // The ticks pass many reading times, yet 0.915 is only 1.5 pixels from the shown 0.9.
    for (int t = 2100; t < 4000; t += 30)
        EXPECT_FLOAT_EQ(At(t), 0.9f) << t;
    // The move is measured from the level shown, not the last one read: 0.93 - 0.9 is 3 pixels,
    // though only 1.5 from 0.915.
    Level(0.93f);
    EXPECT_FLOAT_EQ(At(4100), 0.93f);
    // The full bar is the width less 2, so half of it is 98 * 0.5 = 49.
    EXPECT_EQ(ZelAudioMonitor::BarWidth(100, 0.5f), 49);
    EXPECT_EQ(ZelAudioMonitor::BarWidth(100, 1.0f), 98);
    EXPECT_EQ(ZelAudioMonitor::BarWidth(100, -1.0f), 0);
}

TEST_F(AudioMeterTest, OutputMeterReadsTheOutputChannel)
{
    levels_ = std::make_unique<Levels>();
    // The two channels hold different values, so reading the wrong one would give 0.7.
    Level(0.7f);
    levels_->GetChannel(L"out_volume")->SetValue(0.25f, true);
    meter_->SetInput(false);
    EXPECT_FLOAT_EQ(At(2000), 0.25f);
}
} // namespace
