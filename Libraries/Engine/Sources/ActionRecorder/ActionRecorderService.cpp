#include "ActionRecorder/ActionRecorderService.h"

#include <memory>

#include "ActionRecorder/Action.h"
#include "ActionRecorder/ActionRecording.h"
#include "Framework/TimeService.h"

double ActionRecorderService::now()
{
    return TimeService::Instance()->GetTime();
}

void ActionRecorderService::setStatus(Status status)
{
    status_ = status;
    StatusNotifier::Data data(status);
    statusNotifier_.SetChanged();
    statusNotifier_.NotifyObservers(&data);
}

bool ActionRecorderService::Init()
{
    enabled_ = true;
    setStatus(Status_Idle);
    return true;
}

bool ActionRecorderService::StartRecordingNow(double)
{
    if (status_ != Status_Idle)
        return false;
    startTime_ = now();
    waitingForFirstAction_ = false;
    setStatus(Status_Recording);
    // The snapshot taken as the status changed is behind; the clock starts at the next action.
    waitingForFirstAction_ = startOnFirstAction_;
    return true;
}

void ActionRecorderService::RecordNextAction(Action& action, double time)
{
    std::unique_ptr<Action> owned(&action);
    if (status_ != Status_Recording || !current_)
        return;
    if (waitingForFirstAction_)
    {
        waitingForFirstAction_ = false;
        startTime_ = time;
    }
    owned->SetTimeStamp(time - startTime_);
    current_->AddAction(*owned.release());
}

void ActionRecorderService::StopRecording(double time)
{
    if (status_ != Status_Recording)
        return;
    waitingForFirstAction_ = false;
    setStatus(Status_Idle);
    if (current_)
        current_->SetStopTimeStamp(time - startTime_);
}

bool ActionRecorderService::StartPlaying(double)
{
    if (status_ != Status_Idle)
        return false;
    startTime_ = now();
    setStatus(Status_Playing);
    nextIndex_ = 0;
    return true;
}

void ActionRecorderService::StopPlaying()
{
    if (status_ == Status_Playing)
        setStatus(Status_Idle);
}

bool ActionRecorderService::Trigger(double)
{
    if (status_ != Status_Playing || !current_ || current_->GetActionCount() == 0)
        return false;
    double elapsed = now() - startTime_;
    if (elapsed >= current_->GetStopTimeStamp())
    {
        if (!looping_ || current_->GetStopTimeStamp() <= 0.0)
        {
            setStatus(Status_Idle);
            return false;
        }
        // Over again from this step: a late step does not fire a run of lost turns at once.
        startTime_ = now();
        elapsed = 0.0;
        nextIndex_ = 0;
    }
    // An action may stop playback from its target (the event recorder's STOP): test the status
    // and the recording again after each one.
    while (status_ == Status_Playing && current_ && nextIndex_ < current_->GetActionCount())
    {
        Action& action = *current_->GetAction(nextIndex_);
        if (elapsed < action.GetTimeStamp())
            break;
        ++nextIndex_;
        ActionTriggerNotifier::Data data(action);
        actionNotifier_.SetChanged();
        actionNotifier_.NotifyObservers(&data);
        action.resolveTarget();
        action.trigger();
    }
    return true;
}
