#include "Application/StackLayerDispatcher.h"
#include "Model/ApplicationModes.h"

#include "Application/ApplicationHost.h"
#include "Model/Cell.h"
#include "Model/FourCC.h"
#include "Model/Layer.h"
#include "Model/LayerList.h"

namespace
{
constexpr int kCount = LayerList::kLayerCount;

// The layer-list index of the k-th layer of a walk.
int WalkIndex(StackLayerDispatcher::RollDirection direction, int k)
{
    return direction == StackLayerDispatcher::FromTop ? k : kCount - 1 - k;
}

int Priority(WatchedVariable* variable)
{
    return variable ? variable->GetInt() : 0;
}

int Priority(Layer& layer)
{
    return Priority(layer.FindVariable(VarID::PRIORITY));
}

bool IsFree(Layer& layer)
{
    return !layer.IsRunning() && !layer.IsLocked();
}

Layer* FirstFree(StackLayerDispatcher::RollDirection direction)
{
    LayerList& layers = *LayerList::Instance();
    for (int k = 0; k < kCount; ++k)
    {
        Layer& layer = layers.GetLayer(WalkIndex(direction, k));
        if (IsFree(layer))
            return &layer;
    }
    return nullptr;
}
} // namespace

Layer* StackLayerDispatcher::rollLayers(RollDirection direction, int mask)
{
    LayerList& layers = *LayerList::Instance();
    Layer* first = nullptr;
    PropertyList* carried = nullptr;
    for (int k = 0; k < kCount; ++k)
    {
        Layer& layer = layers.GetLayer(WalkIndex(direction, k));
        if (layer.IsLocked())
            continue;
        const int priority = Priority(layer);
        const int bit = !layer.IsRunning() ? 1 : (priority >= 0 && priority <= 2 ? 1 << priority : 0);
        if (!(bit & mask))
            continue;
        if (!first)
        {
            first = &layer;
            carried = &layer.GetPropertyList();
            continue;
        }
        PropertyList* own = &layer.GetPropertyList();
        const bool wasRunning = layer.IsRunning();
        layer.SetPropertyList(carried);
        carried = own;
        if (!wasRunning)
            break;
    }
    if (!first)
        return nullptr;
    first->SetPropertyList(carried);
    return first;
}

void StackLayerDispatcher::start(Layer& target, LXv4::Cell& cell)
{
    target.StartFromCell(cell, false);
    ApplicationHost::Get().OnLayerChanged(&target);
}

void StackLayerDispatcher::startLayer(LXv4::Cell& cell, bool activateBank, LayerAssignment assignment)
{
    ApplicationHost& host = ApplicationHost::Get();
    LayerList& layers = *LayerList::Instance();
    if (activateBank && host.GetActiveBank(cell.GetBankSetType()) != cell.GetBankIndex())
        host.SetActiveBank(cell.GetBankSetType(), cell.GetBankIndex());

    if (selected_)
    {
        int number = assignment;
        if (number == 0)
            number = cell.GetLayerAssignment();
        Layer* target = number >= 1 && number <= kCount ? &layers.GetLayer(kCount - number) : selected_;
        start(*target, cell);
        return;
    }

    if (host.GetMode() == ApplicationMode_Live)
        for (int i = 0; i < kCount; ++i)
        {
            Layer& layer = layers.GetLayer(i);
            LXv4::Cell* playing = layer.GetCell();
            if (layer.IsRunning() && playing && playing != &cell &&
                playing->GetBankSetType() == cell.GetBankSetType() &&
                playing->GetBankIndex() != cell.GetBankIndex())
            {
                layer.Kill();
                host.RefreshCell(*playing);
            }
        }

    Layer* target = nullptr;
    switch (Priority(cell.FindVariable(VarID::PRIORITY)))
    {
    case 0:
        target = FirstFree(FromBottom);
        if (!target)
            target = rollLayers(FromTop, 1);
        if (!target)
            target = rollLayers(FromTop, 2);
        if (!target)
            target = rollLayers(FromBottom, 4);
        break;
    case 1:
        if (Layer* free = FirstFree(FromBottom))
        {
            target = rollLayers(FromBottom, 1);
            if (!target)
                target = free;
        }
        else
        {
            // The lowest layer of no priority gives way, unless the user locked it.
            for (int k = 0; k < kCount && !target; ++k)
            {
                Layer& layer = layers.GetLayer(WalkIndex(FromBottom, k));
                if (!layer.IsLocked() && Priority(layer) == 0)
                    target = &layer;
            }
            if (!target)
                target = rollLayers(FromTop, 2);
        }
        break;
    case 2:
        if (Layer* free = FirstFree(FromTop))
        {
            free->StartFromCell(cell, false);
            rollLayers(FromTop, 4);
            host.OnLayerChanged(free);
            return;
        }
        target = rollLayers(FromTop, 5);
        if (!target)
            target = rollLayers(FromTop, 4);
        break;
    default:
        break;
    }
    if (target)
        start(*target, cell);
}

void StackLayerDispatcher::KillLayer(Layer& layer)
{
    ApplicationHost& host = ApplicationHost::Get();
    LXv4::Cell* source = nullptr;
    Layer* affected = &layer;
    {
        ModelLock lock;
        source = layer.GetSourceCell();
        if (layer.IsLocked())
            layer.Kill();
        else
        {
            LayerList& layers = *LayerList::Instance();
            const bool foreground = Priority(layer) == 2;
            const RollDirection direction = foreground ? FromTop : FromBottom;
            Layer* previous = nullptr;
            PropertyList* empty = nullptr;
            for (int k = 0; k < kCount; ++k)
            {
                Layer& visited = layers.GetLayer(WalkIndex(direction, k));
                if (visited.IsLocked())
                    continue;
                if (!empty)
                {
                    if (&visited == &layer)
                    {
                        visited.Kill();
                        empty = &visited.GetPropertyList();
                    }
                    previous = &visited;
                    continue;
                }
                if (!visited.IsRunning() || (Priority(visited) == 2) != foreground)
                    break;
                previous->SetPropertyList(&visited.GetPropertyList());
                previous = &visited;
            }
            if (previous && previous != &layer && empty)
                previous->SetPropertyList(empty);
            affected = previous ? previous : &layer;
        }
    }
    host.OnLayerChanged(affected);
    if (source)
    {
        host.OnCellTriggerChange(*source);
        host.RefreshCell(*source);
    }
}

void StackLayerDispatcher::LockLayer(Layer& layer)
{
    ModelLock lock;
    if (layer.IsRunning())
        layer.SetLock(true);
    else
        layer.StartEmpty();
}

void StackLayerDispatcher::UnlockLayer(Layer& layer)
{
    ModelLock lock;
    layer.SetLock(false);
    KillLayer(layer);
}
