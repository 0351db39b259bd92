/*
 * Runs one control tick as a fixed sequence of steps and lets a controller channel play a cell.
 * Input is polled before the model lock is taken; channels, control tree and layers then advance
 * under it. A CellTrigger observes both its channel and its cell, passing channel values to its
 * own rule.
 */
#include "Application/ControlTick.h"

#include "Application/LayerDispatcher.h"
#include "Model/Cell.h"
#include "Model/Control/ControlRoom.h"
#include "Model/LayerList.h"
#include "Services/Channel.h"
#include "Services/ControllerService.h"
#include "Services/OscService.h"

void ControlTick::Steps::PollOsc()
{
    OscService::Instance()->Trigger();
}

void ControlTick::Steps::LockModel()
{
    LayerList::Lock(true);
}

void ControlTick::Steps::TriggerControllers(double now)
{
    ControllerService::Instance()->Trigger(now);
}

void ControlTick::Steps::TriggerControlTree()
{
    ControlRoom::Instance()->GetRoot().Trigger();
}

void ControlTick::Steps::TriggerLayers()
{
    // Without a dispatcher the tick still runs, only the layers stand still.
    if (LayerDispatcher* dispatcher = LayerDispatcher::Instance())
        dispatcher->OnTimerFrame();
}

void ControlTick::Steps::UnlockModel()
{
    LayerList::Unlock();
}

void ControlTick::Run(double now)
{
    Steps steps;
    steps.PollOsc();
    RunLocked(steps, now);
}

void ControlTick::RunLocked(Steps& steps, double now)
{
    steps.LockModel();
    // Built after LockModel has returned, so a lock that throws is not unlocked.
    struct Release
    {
        Steps& steps;
        ~Release() { steps.UnlockModel(); }
    } release{steps};
    steps.TriggerControllers(now);
    steps.TriggerControlTree();
    steps.AfterControlTree(now);
    steps.TriggerLayers();
}

std::unique_ptr<CellTrigger> CellTrigger::Create(const std::wstring& address, LXv4::Cell& cell)
{
    Channel* channel = ControllerService::Instance()->GetChannel(address);
    if (!channel)
        return nullptr;
    return std::make_unique<CellTrigger>(*channel, cell);
}

CellTrigger::CellTrigger(Channel& channel, LXv4::Cell& cell) : channel_(channel), cell_(cell)
{
    // A channel that stands pressed already is no press.
    rule_.OnValue(nullptr, channel.GetValue());
    channel_.AddObserver(*this);
    cell_.AddObserver(*this);
}

// Uses both references, so the channel and the cell must outlive the trigger.
CellTrigger::~CellTrigger()
{
    cell_.RemoveObserver(*this);
    channel_.RemoveObserver(*this);
}

void CellTrigger::ObserverUpdate(Observable& observable, ObservableData*)
{
    // Any sender other than the channel is taken to be the cell.
    if (&observable != static_cast<Observable*>(&channel_))
    {
        CellTriggerRule::EndFinishedFadeOut(cell_);
        return;
    }
    // A press that fades in and its release together add one, not two.
    if (rule_.OnValue(&cell_, channel_.GetValue()) == CellTriggerRule::Outcome::FadeIn)
        ++triggers_;
}
