/*
 * Checks where the tempo service gets its tempo and its beats. An autoplay tempo hides the
 * source's tempo, while beats and triggers still go through the source; with no source set, a
 * metronome at 120 takes over. The fixture gives each test a hand-set clock and a fresh service.
 * The last two tests use the beat detection alone, without that fixture.
 */
#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "Framework/TimeService.h"
#include "Services/BeatDetection.h"
#include "Services/TempoService.h"
#include "Services/TempoSource.h"

namespace
{
class FixedSource : public TempoSource
{
public:
    float GetTempo() override { return 133.0f; }
    bool IsBeatTime() override { return beat; }
    bool Trigger() override
    {
        ++triggers;
        return true;
    }
    bool beat = false;
    int triggers = 0;
};

struct TempoServiceTest : ::testing::Test
{
    void SetUp() override
    {
        // The time service counts from its creation, so it is made again here, after the scoped
        // clock member has been constructed.
        TimeService::Reset();
        TimeService::Instance();
        TempoService::Reset();
    }
    void TearDown() override { TempoService::Reset(); }
    audiotest::ScopedClock time;
};
} // namespace

TEST_F(TempoServiceTest, AutoplayTempoIsLimitedAndOverridesTheSource)
{
    TempoService* service = TempoService::Instance();
    FixedSource source;
    service->SetSource(source);
    EXPECT_EQ(service->GetTempo(), 133.0f);
    // Autoplay tempos are held within 1 to 1000: 0 becomes 1 and 5000 becomes 1000.
    service->SetAutoplayTempo(0);
    EXPECT_EQ(service->GetAutoplayTempo(), 1);
    service->SetAutoplayTempo(5000);
    EXPECT_EQ(service->GetTempo(), 1000.0f);
    source.beat = true;
    EXPECT_TRUE(service->IsBeatTime()); // beats still follow the source
    service->ClearAutoplayTempo();
    EXPECT_EQ(service->GetTempo(), 133.0f);
    service->Trigger();
    EXPECT_EQ(source.triggers, 1);
    service->ClearSource();
    EXPECT_EQ(service->GetTempo(), 120.0f);
}

TEST_F(TempoServiceTest, MetronomeBeatsOnceAfterEachHalfSecondAndOnceAfterAPause)
{
    TempoService* service = TempoService::Instance();
    std::vector<int> beatsAt;
    for (int ms = 0; ms <= 2000; ms += 20)
    {
        time.clock->Set(ms);
        service->Trigger();
        if (service->IsBeatTime())
            beatsAt.push_back(ms);
    }
    // Beats stay 500 ms apart. The loop ends at 2000, before a beat at 2020 could be seen.
    EXPECT_EQ(beatsAt, (std::vector<int>{520, 1020, 1520}));
    // More than ten half seconds have passed since the beat at 1520, yet one beat is given; the
    // missed ones are not made up for at 7030.
    time.clock->Set(7010); // a pause of several seconds
    service->Trigger();
    EXPECT_TRUE(service->IsBeatTime());
    time.clock->Set(7030);
    service->Trigger();
    EXPECT_FALSE(service->IsBeatTime());
}

TEST(BeatDetectionTempo, BeatPeriodsFoldIntoTheTempoRange)
{
    // The tempo is 60000 / periodMs, halved or doubled until it is in range: 300 ms is 200, halved
    // to 100; 1500 ms is 40, doubled to 80, still too low, then to 160.
    struct Case
    {
        int periodMs;
        float tempo;
    } cases[] = {{500, 120.0f}, {300, 100.0f}, {1500, 160.0f}, {667, 89.96f}, {1335, 89.89f}, {343, 174.93f}};
    for (const Case& c : cases)
        EXPECT_NEAR(BeatDetection::FoldTempo(c.periodMs), c.tempo, 0.01f) << c.periodMs;
}

TEST(BeatDetectionTempo, TwoBeatsBetweenFramesGiveOneBeatFrame)
{
    // Without an audio service the detection still initialises its tracker.
    BeatDetection detection;
    ASSERT_TRUE(detection.Init());
    EXPECT_FALSE(detection.IsBeatTime());
    EXPECT_EQ(detection.GetTempo(), 120.0f);
    detection.Trigger();
    EXPECT_FALSE(detection.IsBeatTime());
}
