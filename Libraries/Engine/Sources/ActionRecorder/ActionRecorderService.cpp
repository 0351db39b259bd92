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
    setStatus(Status_Recording);
    return true;
}

void ActionRecorderService::RecordNextAction(Action& action, double time)
{
    std::unique_ptr<Action> owned(&action);
    if (status_ != Status_Recording || !current_)
        return;
    owned->SetTimeStamp(time - startTime_);
    current_->AddAction(*owned.release());
}

void ActionRecorderService::StopRecording(double time)
{
    if (status_ != Status_Recording)
        return;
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
    const double elapsed = now() - startTime_;
    if (elapsed >= current_->GetStopTimeStamp())
    {
        setStatus(Status_Idle);
        return false;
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
