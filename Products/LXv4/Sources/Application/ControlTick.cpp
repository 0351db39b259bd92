#include "Application/ControlTick.h"

#include "Application/LayerDispatcher.h"
#include "Model/Cell.h"
#include "Model/Control/ControlRoom.h"
#include "Services/Channel.h"
#include "Services/ControllerService.h"
#include "Services/OscService.h"

void ControlTick::Run(double now)
{
    OscService::Instance()->Trigger();
    ModelLock lock;
    ControllerService::Instance()->Trigger(now);
    ControlRoom::Instance()->GetRoot().Trigger();
    if (LayerDispatcher* dispatcher = LayerDispatcher::Instance())
        dispatcher->OnTimerFrame();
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

CellTrigger::~CellTrigger()
{
    cell_.RemoveObserver(*this);
    channel_.RemoveObserver(*this);
}

void CellTrigger::ObserverUpdate(Observable& observable, ObservableData*)
{
    if (&observable != static_cast<Observable*>(&channel_))
    {
        CellTriggerRule::EndFinishedFadeOut(cell_);
        return;
    }
    if (rule_.OnValue(&cell_, channel_.GetValue()) == CellTriggerRule::Outcome::FadeIn)
        ++triggers_;
}
