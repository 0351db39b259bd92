#include <gtest/gtest.h>

#include "Application/EngineFrameTimings.h"

namespace
{
using Phase = EngineFrameTimings::Phase;

TEST(EngineFrameTimings, EachFrameAddsTheSumOfItsRunsOncePerPhase)
{
    EngineFrameTimings timings;
    timings.SetEnabled(true);
    // Frame 1: two read-backs and one graph run; frame 2: one graph run only.
    timings.Add(Phase::ReadBacks, 1'000'000);
    timings.Add(Phase::ReadBacks, 2'000'000);
    timings.Add(Phase::Graph, 5'000'000);
    timings.EndFrame();
    timings.Add(Phase::Graph, 1'000'000);
    timings.EndFrame();

    EXPECT_EQ(timings.GetFrameCount(), 2);
    const EngineFrameTimings::Totals readBacks = timings.Get(Phase::ReadBacks);
    EXPECT_EQ(readBacks.frames, 1);
    EXPECT_EQ(readBacks.totalNanoseconds, 3'000'000);
    EXPECT_EQ(readBacks.maxNanoseconds, 3'000'000);
    const EngineFrameTimings::Totals graph = timings.Get(Phase::Graph);
    EXPECT_EQ(graph.frames, 2);
    EXPECT_EQ(graph.maxNanoseconds, 5'000'000);
    EXPECT_DOUBLE_EQ(graph.MeanMilliseconds(), 3.0);
    EXPECT_DOUBLE_EQ(graph.MaxMilliseconds(), 5.0);
    // A phase that never ran has no frames and a mean of zero, not a division by zero.
    EXPECT_EQ(timings.Get(Phase::PreviewGraph).frames, 0);
    EXPECT_EQ(timings.Get(Phase::PreviewGraph).MeanMilliseconds(), 0.0);
}

TEST(EngineFrameTimings, SwitchedOffCountsNothingAndDropsWhatTheFrameHeld)
{
    EngineFrameTimings timings;
    {
        EngineFrameTimings::Scope scope(timings, Phase::Displays);
    }
    timings.Add(Phase::Graph, 4'000'000);
    timings.EndFrame();
    EXPECT_EQ(timings.GetFrameCount(), 0);
    // Switched on afterwards, the next frame does not inherit the earlier runs.
    timings.SetEnabled(true);
    timings.Add(Phase::Graph, 1'000);
    timings.EndFrame();
    EXPECT_EQ(timings.Get(Phase::Graph).totalNanoseconds, 1'000);
    EXPECT_EQ(timings.Get(Phase::Displays).frames, 0);
}

TEST(EngineFrameTimings, ScopeCountsOneRunAndResetStartsOver)
{
    EngineFrameTimings timings;
    timings.SetEnabled(true);
    {
        EngineFrameTimings::Scope scope(timings, Phase::Present);
    }
    timings.Add(Phase::Frame, -5); // a clock that went backwards is not a run
    timings.Add(Phase::kPhaseCount, 7);
    timings.EndFrame();
    EXPECT_EQ(timings.Get(Phase::Present).frames, 1);
    EXPECT_GE(timings.Get(Phase::Present).totalNanoseconds, 0);
    EXPECT_EQ(timings.Get(Phase::Frame).frames, 0);
    EXPECT_EQ(timings.Get(Phase::kPhaseCount).frames, 0);

    timings.Add(Phase::Graph, 9);
    timings.Reset();
    timings.EndFrame();
    EXPECT_EQ(timings.GetFrameCount(), 1);
    EXPECT_EQ(timings.Get(Phase::Present).frames, 0);
    EXPECT_EQ(timings.Get(Phase::Graph).frames, 0);
    EXPECT_EQ(timings.Get(Phase::Graph).maxNanoseconds, 0);
}
} // namespace
