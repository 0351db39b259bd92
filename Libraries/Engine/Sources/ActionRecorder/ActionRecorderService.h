#pragma once

#include "Framework/ObservableBase.h"
#include "Framework/ObservableData.h"
#include "Framework/T_Singleton.h"

class Action;
class ActionRecording;

// Records actions into the current recording and plays it back on the 30 ms UI tick. It points to
// one recording that the event recorder owns. Time arguments and the start time are TimeService
// seconds. UI thread only.
class ActionRecorderService : public T_Singleton<ActionRecorderService>
{
public:
    enum Status
    {
        Status_Idle = 0,
        Status_Recording = 1,
        Status_Playing = 2
    };

    // Notified once per action fired during playback.
    class ActionTriggerNotifier : public ObservableBase<ObserverSmallVector>
    {
    public:
        struct Data : ObservableData
        {
            explicit Data(Action& a) : action(a) {}
            Action& action;
        };
    };
    // Notified at every change of status with the new one.
    class StatusNotifier : public ObservableBase<ObserverSmallVector>
    {
    public:
        struct Data : ObservableData
        {
            explicit Data(Status s) : status(s) {}
            Status status;
        };
    };

    bool Init();
    void Close() { enabled_ = false; }
    bool IsEnabled() const { return enabled_; }

    void SetCurrentRecording(ActionRecording* recording) { current_ = recording; }
    ActionRecording* GetCurrentRecording() const { return current_; }
    Status GetStatus() const { return status_; }

    // Both start from the time service's present time; false unless idle.
    bool StartRecordingNow(double time);
    // Stamps the action and hands it to the current recording, which owns it; while not recording
    // (or without a recording) the action is destroyed.
    void RecordNextAction(Action& action, double time);
    void StopRecording(double time);
    bool StartPlaying(double time);
    void StopPlaying();
    // One playback step: fires every action that became due since the last one, in order; at the
    // recording's stop time it stops, or, looping, starts the recording over. True while playback
    // goes on.
    bool Trigger(double time);

    // Playback starts the recording over at its end (a recording with a stop time above zero).
    void SetLooping(bool looping) { looping_ = looping; }
    bool IsLooping() const { return looping_; }
    // A recording's time starts at the first action recorded after the start, not at the start:
    // what the start itself records (the banks and cell parameters as they are) is stamped zero.
    void SetStartOnFirstAction(bool start) { startOnFirstAction_ = start; }
    bool GetStartOnFirstAction() const { return startOnFirstAction_; }

    ActionTriggerNotifier& GetActionTriggerNotifier() { return actionNotifier_; }
    StatusNotifier& GetStatusNotifier() { return statusNotifier_; }

private:
    void setStatus(Status status);
    static double now();

    bool enabled_ = false;
    int nextIndex_ = 0;
    ActionRecording* current_ = nullptr; // owned by the event recorder
    Status status_ = Status_Idle;
    double startTime_ = 0.0;
    bool looping_ = false;
    bool startOnFirstAction_ = false;
    bool waitingForFirstAction_ = false;
    ActionTriggerNotifier actionNotifier_;
    StatusNotifier statusNotifier_;
};
