/*
 * Runs one pass of the window's periodic work in a fixed order and rearms its one timer only at
 * the end, so a slow pass delays the next instead of overlapping it.
 */
#include "UI/LXHeartbeat.h"

#include "Framework/TimeService.h"

namespace LXHeartbeat
{
void Run(LXHeartbeatSteps& steps)
{
    steps.StopTimer();
    const double now = TimeService::Instance()->GetTime();
    steps.ApplyToolTips();
    const double resized = steps.GetPendingResizeTime();
    // A negative time means no resize is waiting. With a last size event at 10.0, a pass at 10.1
    // waits and one at 10.3 applies it.
    if (resized >= 0.0 && now - resized > kResizeRest)
        steps.ApplyPendingResize();
    steps.TriggerAudioMonitors(now);
    steps.UpdateActivityLamps();
    steps.PollOsc();
    steps.BlinkRecordButton(now);
    steps.TriggerActionRecorder(now);
    steps.UpdatePlaybackCursor();
    steps.TriggerLayout();

    ControlTick::RunLocked(steps, now);

    steps.TriggerPreviewer(now);
    steps.TriggerProject(now);
    steps.TriggerIntegration(now);
    steps.TriggerFeedback(now);

    if (steps.TakeEngineChanged())
        steps.HandleEngineChange();
    else
        steps.ShowTimingAndPurge(now);

    // Both early returns leave the timer stopped, as the window is closing.
    if (steps.HasPendingOpen() && !steps.RunPendingOpen())
        return;

    const double later = TimeService::Instance()->GetTime();
    const double end = steps.GetAutomaticEndTime();
    if (later > end)
    {
        steps.RequestAutomaticClose(end);
        return;
    }
    steps.StartTimer(kPeriodMs);
}

// The inner division is whole: 25 gives 2.5 × 40 = 100 ms, and 24 gives 2.4 × 41 = 98.4, cut to
// 98.
int TimeCodeRefreshPeriod(int framesPerSecond)
{
    if (framesPerSecond <= 0)
        return 100;
    return static_cast<int>((framesPerSecond / 10.0) * (1000 / framesPerSecond));
}
} // namespace LXHeartbeat
