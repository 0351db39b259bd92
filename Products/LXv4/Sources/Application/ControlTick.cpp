#include "Application/ControlTick.h"

#include "Application/ApplicationHost.h"
#include "Application/LayerDispatcher.h"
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
    return std::unique_ptr<CellTrigger>(new CellTrigger(*channel, cell));
}

CellTrigger::CellTrigger(Channel& channel, LXv4::Cell& cell) : channel_(channel), cell_(cell)
{
    previous_ = channel.GetValue();
    channel_.AddObserver(*this);
}

CellTrigger::~CellTrigger()
{
    channel_.RemoveObserver(*this);
}

void CellTrigger::ObserverUpdate(Observable&, ObservableData*)
{
    const float value = channel_.GetValue();
    const bool crossed = previous_ < 0.5f && value >= 0.5f;
    previous_ = value;
    if (!crossed || ApplicationHost::Get().GetMappingEditionMode() != 0)
        return;
    ++triggers_;
    if (LayerDispatcher* dispatcher = LayerDispatcher::Instance())
        dispatcher->Dispatch(cell_, true, 0);
}
