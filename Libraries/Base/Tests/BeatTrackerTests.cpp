/*
 * Drives a beat tracker with synthetic input and pins down its numbers: band layout, starting
 * tempo, history slots, resonator phase and reported beats. The tracker tests call init with 44100
 * and 512, so a full buffer yields one envelope sample, about 86 a second, and periods are counted
 * in those samples. The resonator is also tested alone, without a tracker around it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Services/BeatTracker.h"

TEST(BeatTracker, BuildsTwoBandsAndOneEnvelopeSamplePerBuffer)
{
    BeatTracker tracker;
    ASSERT_TRUE(tracker.init(44100, 512, false, false, 0));
    EXPECT_EQ(tracker.getChannelCount(), 2);
    EXPECT_EQ(tracker.getDecimation(), 4);
    EXPECT_NEAR(tracker.getExpectedInterval(), 11.61, 0.01);
    AudioChannel& band = tracker.getChannel(0);
    // Decimation by 4 leaves 512 / 4 = 128 values per buffer, hence 44100 / 4 / 128 = 86.13
    // envelope samples a second. Periods 32 and 129 are both included: 129 - 32 + 1 = 98
    // resonators.
    EXPECT_EQ(band.getDecimation(), 128.0);
    EXPECT_DOUBLE_EQ(band.getEnvelopeRate(), 86.1328125);
    EXPECT_EQ(band.getFirstPeriod(), 32);
    EXPECT_EQ(band.getLastPeriod(), 129);
    EXPECT_EQ(band.getResonatorCount(), 98);
    std::vector<double> values(512, 1.0);
    EXPECT_EQ(tracker.processData(values.data(), 512), 1);
    EXPECT_EQ(tracker.processData(values.data(), 256), 0); // too few values: no envelope sample
}

TEST(BeatTracker, DecisionStartsFromTheHintOrTheMiddle)
{
    struct Case
    {
        // The current value is an index counted from the first period, 32. A hint of 120 beats a
        // minute is 60 / 120 * 86.13 = 43.07 samples, so 43 - 32 = 11. A hint of 200 gives 25.8,
        // below the range, and ends like 0 in the middle: 98 / 2 = 49.
        int hint, current, confidence;
    } cases[] = {{0, 49, 20}, {120, 11, 500}, {200, 49, 20}};
    for (const Case& c : cases)
    {
        BeatTracker tracker;
        tracker.init(44100, 512, false, false, c.hint);
        EXPECT_EQ(tracker.getDecision().getCurrent(), c.current) << c.hint;
        EXPECT_EQ(tracker.getDecision().getConfidence(), c.confidence) << c.hint;
    }
}

TEST(BeatTracker, BeatHistoryPositions)
{
    BeatTracker tracker;
    tracker.init(44100, 512, false, false, 0);
    tracker.addBeatInfo(2.5, 5);
    int count = 0, position = -1;
    const double* history = nullptr;
    tracker.getBeatInfo(count, history, position);
    EXPECT_EQ(count, 320);
    EXPECT_EQ(history[5], 2.5);
    EXPECT_EQ(position, 0);
    // An explicit slot left the position at 0; -1 moves it on by one and writes there.
    tracker.addBeatInfo(1.5, -1);
    tracker.getBeatInfo(count, history, position);
    EXPECT_EQ(position, 1);
    EXPECT_EQ(history[1], 1.5);
}

TEST(BeatTracker, ResonatorRingsMaximumAndRealignment)
{
    Resonnator r(4, 0.0); // α = 0.5^0.5
    for (int i = 0; i < 4; ++i)
    {
        r.shift();
        r.addEnergy(i == 1 ? 5.0 : 1.0);
        r.updateEnergy();
    }
    EXPECT_EQ(r.getMaxEnergy(), 5.0);
    EXPECT_EQ(r.getPhase(), 2); // the maximum came two samples ago
    r.adjustDelay(1);
    EXPECT_EQ(r.getPhase(), 3);
    r.adjustDelay(-1);
    EXPECT_EQ(r.getPhase(), 2);
}

TEST(BeatTracker, ClickTrainGivesBeatsWithItsPeriodAndSuppressesCloseOnes)
{
    // Clicks every 43 buffers (500 ms at 44100/512 ≈ 86 buffers per second: 43 buffers = 499 ms).
    BeatTracker::ResetFirstCall();
    BeatTracker tracker;
    tracker.init(44100, 512, false, true, 0);
    std::vector<signed char> silence(512, 0), click(512, 0);
    for (int k = 0; k < 40; ++k)
        click[static_cast<std::size_t>(k)] = static_cast<signed char>(k < 20 ? 100 : -100);
    std::vector<double> beatsAt;
    std::vector<int> periods;
    double t = 0.0;
    for (int i = 0; i < 43 * 40; ++i, t += 512000.0 / 44100.0)
    {
        const std::vector<signed char>& buffer = i % 43 == 0 ? click : silence;
        int r = tracker.process(buffer.data(), buffer.data(), t);
        if (r)
        {
            // The result packs two values: the beat flag in the low 16 bits and the period in
            // milliseconds above them.
            EXPECT_EQ(r & 0xffff, 1);
            beatsAt.push_back(t);
            periods.push_back(r >> 16);
        }
    }
    ASSERT_GE(beatsAt.size(), 20u);
    for (std::size_t i = 1; i < beatsAt.size(); ++i)
        EXPECT_GT(beatsAt[i] - beatsAt[i - 1], 0.5 * periods[i - 1]); // never within half a period
    // The last beats come with the click's own period (or twice it), in whole milliseconds.
    int last = periods.back();
    // One envelope sample lasts 11.6 ms, so 6 allows about half a sample of error, and 12 the same
    // for the doubled period.
    EXPECT_TRUE(std::abs(last - 499) <= 6 || std::abs(last - 998) <= 12) << last;
}
