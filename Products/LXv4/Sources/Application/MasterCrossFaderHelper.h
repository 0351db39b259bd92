#pragma once

#include "Application/T_ControlLeafBindings.h"
#include "Framework/T_Singleton.h"

class Layer;

// Binds "/layeroutput/%d/NEXTCROSSTRANSITION" and "PREVCROSSTRANSITION" (and their "selected"
// forms) to stepping the transition in the crossfader slot a layer output is editing, in mixer
// mode. UI thread only, inside the tick's hold of the model lock.
class OutputCrossFaderHelper : public T_Singleton<OutputCrossFaderHelper>
{
public:
    using Handler = void (OutputCrossFaderHelper::*)(Layer&, float);

    ~OutputCrossFaderHelper() override;
    bool Init();
    void Close();

    // The crossfader transition panel's buttons.
    void DoNextCrossFaderTransition(Layer& layer) { onNextCrossFaderTransition(layer, 1.0f); }
    void DoPreviousCrossFaderTransition(Layer& layer) { onPreviousCrossFaderTransition(layer, 1.0f); }

private:
    void onNextCrossFaderTransition(Layer& layer, float value) { step(layer, value, true); }
    void onPreviousCrossFaderTransition(Layer& layer, float value) { step(layer, value, false); }
    void step(Layer& layer, float value, bool forward);
    void onLeaf(AssignableControlNode& leaf, Handler handler);

    T_ControlLeafBindings<OutputCrossFaderHelper, Handler> bindings_{*this, &OutputCrossFaderHelper::onLeaf};
};
