#pragma once

#include "Application/ControlTick.h"

// The main window's control heartbeat (timer 1), written once over the steps it runs so that the
// order and the span of the model lock are the same in the window and in its tests.
//
// Every 30 ms, counted from the end of one run to the start of the next: tool tips, the deferred
// resize, the level meters, the MIDI and OSC lamps, the OSC poll, the record button's blink, the
// action recorder, the playback cursor and the layout tick; then, under the layer-list lock, the
// controller service, the control tree, the master control, the frame notifier and every layer's
// tick; then the previewer, the project, the mapping link and the controller feedback; then the
// reaction to an engine failure, or the timing display and purging; a queued project open; last,
// the end of an unattended run. The locked part is the control tick's (ControlTick::RunLocked),
// with the master control and the frame notifier after its control tree. GUI thread.
class LXHeartbeatSteps : public ControlTick::Steps
{
public:
    virtual ~LXHeartbeatSteps() = default;

    virtual void StopTimer() = 0;
    virtual void StartTimer(int milliseconds) = 0;

    virtual void ApplyToolTips() = 0;
    // The time of the last size event, or a negative value when none waits to be laid out.
    virtual double GetPendingResizeTime() = 0;
    virtual void ApplyPendingResize() = 0;
    virtual void TriggerAudioMonitors(double now) = 0;
    virtual void UpdateActivityLamps() = 0;
    virtual void BlinkRecordButton(double now) = 0;
    virtual void TriggerActionRecorder(double now) = 0;
    virtual void UpdatePlaybackCursor() = 0;
    virtual void TriggerLayout() = 0;

    virtual void TriggerMasterControl(double now) = 0;
    virtual void NotifyFrameNotifier() = 0;
    void AfterControlTree(double now) final
    {
        TriggerMasterControl(now);
        NotifyFrameNotifier();
    }

    virtual void TriggerPreviewer(double now) = 0;
    virtual void TriggerProject(double now) = 0;
    virtual void TriggerIntegration(double now) = 0;
    virtual void TriggerFeedback(double now) = 0;

    // Reads and clears the mark the engine's notifications set.
    virtual bool TakeEngineChanged() = 0;
    virtual void HandleEngineChange() = 0;
    virtual void ShowTimingAndPurge(double now) = 0;

    virtual bool HasPendingOpen() = 0;
    // False when the window started closing during the load.
    virtual bool RunPendingOpen() = 0;

    // The time after which the window closes itself (the largest double: never).
    virtual double GetAutomaticEndTime() = 0;
    virtual void RequestAutomaticClose(double endTime) = 0;
};

namespace LXHeartbeat
{
constexpr int kPeriodMs = 30;
constexpr int kTimeCodeStatusPeriodMs = 200;
// A series of size events is laid out once it has rested this long (the single-precision 0.2).
constexpr double kResizeRest = static_cast<double>(0.2f);

// One run; reads the program clock (TimeService) at its start and again before the automatic end.
void Run(LXHeartbeatSteps& steps);

// Timer 4's period for a time-code frame rate: trunc((rate / 10.0) × (1000 div rate)) ms.
int TimeCodeRefreshPeriod(int framesPerSecond);
} // namespace LXHeartbeat
