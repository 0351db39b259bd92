#include "Application/MasterCrossFaderHelper.h"
#include "Model/ApplicationModes.h"

#include <cstdio>

#include "Application/ApplicationHost.h"
#include "Application/LayerDispatcher.h"
#include "Model/Control/AssignableControlNode.h"
#include "Model/Layer.h"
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
        bindings_.Add(path, &OutputCrossFaderHelper::onNextCrossFaderTransition);
        std::swprintf(path, 64, L"/layeroutput/%d/PREVCROSSTRANSITION", n);
        bindings_.Add(path, &OutputCrossFaderHelper::onPreviousCrossFaderTransition);
    }
    bindings_.Add(L"/layeroutput/selected/NEXTCROSSTRANSITION",
                  &OutputCrossFaderHelper::onNextCrossFaderTransition);
    bindings_.Add(L"/layeroutput/selected/PREVCROSSTRANSITION",
                  &OutputCrossFaderHelper::onPreviousCrossFaderTransition);
    return true;
}

void OutputCrossFaderHelper::Close()
{
    bindings_.Clear();
}

void OutputCrossFaderHelper::onLeaf(AssignableControlNode& leaf, Handler handler)
{
    // "selected" acts on the output layer, else on the selected layer.
    auto pick = [](const LayerDispatcher& dispatcher, const ControlNode*) -> Layer*
    { return dispatcher.GetOutputLayer() ? dispatcher.GetOutputLayer() : dispatcher.GetSelectedLayer(); };
    if (Layer* layer = LayerDispatcher::LayerOfControlLeaf(leaf, pick))
        (this->*handler)(*layer, leaf.GetValue());
}

void OutputCrossFaderHelper::step(Layer& layer, float value, bool forward)
{
    ApplicationHost& host = ApplicationHost::Get();
    if (value < 0.5f || host.GetMode() == ApplicationMode_Live)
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
