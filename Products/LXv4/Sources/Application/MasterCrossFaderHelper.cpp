#include "Application/MasterCrossFaderHelper.h"

#include <cstdio>

#include "Application/ApplicationHost.h"
#include "Application/LayerDispatcher.h"
#include "Model/Control/AssignableControlNode.h"
#include "Model/Control/ControlRoom.h"
#include "Model/Layer.h"
#include "Model/LayerList.h"
#include "Model/Project.h"
#include "Model/TQOutput.h"
#include "Transitions/TransitionLibrary.h"

OutputCrossFaderHelper::~OutputCrossFaderHelper()
{
    Close();
}

bool OutputCrossFaderHelper::Init()
{
    wchar_t path[64];
    for (int n = 8; n >= 1; --n)
    {
        std::swprintf(path, 64, L"/layeroutput/%d/NEXTCROSSTRANSITION", n);
        addNode(path, &OutputCrossFaderHelper::onNextCrossFaderTransition);
        std::swprintf(path, 64, L"/layeroutput/%d/PREVCROSSTRANSITION", n);
        addNode(path, &OutputCrossFaderHelper::onPreviousCrossFaderTransition);
    }
    addNode(L"/layeroutput/selected/NEXTCROSSTRANSITION",
            &OutputCrossFaderHelper::onNextCrossFaderTransition);
    addNode(L"/layeroutput/selected/PREVCROSSTRANSITION",
            &OutputCrossFaderHelper::onPreviousCrossFaderTransition);
    return true;
}

void OutputCrossFaderHelper::Close()
{
    for (auto& [leaf, handler] : bindings_)
        leaf->RemoveObserver(*this);
    bindings_.clear();
}

void OutputCrossFaderHelper::addNode(const wchar_t* path, Handler handler)
{
    AssignableControlNode* leaf = ControlRoom::Instance()->GetControlNode(path);
    if (!leaf)
        return;
    auto [it, added] = bindings_.emplace(leaf, handler);
    if (added)
        leaf->AddObserver(*this);
    else
        it->second = handler;
}

void OutputCrossFaderHelper::ObserverUpdate(Observable& observable, ObservableData*)
{
    auto* leaf = dynamic_cast<AssignableControlNode*>(&observable);
    auto binding = leaf ? bindings_.find(leaf) : bindings_.end();
    if (binding == bindings_.end())
        return;
    ControlNode* parent = leaf->GetParent();
    if (!parent || parent->GetName().empty())
        return;
    Layer* layer = nullptr;
    if (parent->GetName() != L"selected")
    {
        layer = LayerList::Instance()->FindByNodeName(parent->GetName());
        if (!layer)
            return;
    }
    else
    {
        if (!Project::Instance()->GetMappingOnSelectedLayer())
            return;
        if (LayerDispatcher* dispatcher = LayerDispatcher::Instance())
            layer =
                dispatcher->GetOutputLayer() ? dispatcher->GetOutputLayer() : dispatcher->GetSelectedLayer();
    }
    if (layer)
        (this->*binding->second)(*layer, leaf->GetValue());
}

void OutputCrossFaderHelper::step(Layer& layer, float value, bool forward)
{
    ApplicationHost& host = ApplicationHost::Get();
    if (value < 0.5f || host.GetMode() == 0)
        return;
    TQOutput& output = layer.GetTQOutput();
    const int slot = output.GetCrossFaderTransEditSelection();
    if (slot < 0 || slot > 9)
        return;
    TransitionLibrary& library = *TransitionLibrary::Instance();
    Transition* current = output.GetCrossFaderTransition(slot);
    Transition* next = forward ? library.GetNextEffect(current) : library.GetPreviousEffect(current);
    if (next)
        host.SetCrossfaderTransition(slot, next, layer);
    else
        host.ClearCrossfaderTransition(slot, layer);
}
