#pragma once

#include "Framework/T_Installable.h"

class ControlNode;
class Layer;
namespace LXv4
{
class Cell;
}

// 0 for none, else the number n (1 to 8) of the layer to start on: layer-list index 8 - n.
using LayerAssignment = int;

// Turns cell triggers into layer starts and kills, and keeps the selected layer, the output layer
// (whose mixer output is selected) and the edited output. The program installs one at start-up.
// UI thread only; starts and kills run under the model lock (recursive), feedback after it.
class LayerDispatcher : public T_Installable<LayerDispatcher>
{
public:
    ~LayerDispatcher() override = default;

    // A cell that plays on a layer is killed there; any other starts on a layer.
    virtual void Dispatch(LXv4::Cell& cell, bool activateBank, LayerAssignment assignment);
    virtual void Kill(LXv4::Cell& cell);
    virtual void KillLayer(Layer& layer) = 0;
    virtual void LockLayer(Layer& layer) = 0;
    virtual void UnlockLayer(Layer& layer) = 0;

    Layer* FindRunningLayer(LXv4::Cell& cell);
    void SetSelectedLayer(Layer* layer);
    Layer* GetSelectedLayer() const { return selected_; }
    void SetOutputLayer(Layer* layer);
    Layer* GetOutputLayer() const { return output_; }
    void SetEditedOutput(Layer* layer);
    Layer* GetEditedOutput() const { return edited_; }
    void HoldCurrent();
    void UpdateLayerMapping();
    // The 30 ms tick, which holds the model lock.
    void OnTimerFrame();
    void Reset();

    // Picks the layer a leaf under "selected" acts on, given the node above "selected" (the
    // "layer" or "layeroutput" node, null at the root).
    using SelectedLayerPick = Layer* (*)(const LayerDispatcher& dispatcher, const ControlNode* root);
    // The layer a leaf of "/layer/<node>/…" or "/layeroutput/<node>/…" acts on: the layer of that node
    // name or, for "selected" while the project maps onto the selected layer, the one `pick` takes
    // from the installed dispatcher; nullptr for none.
    static Layer* LayerOfControlLeaf(const ControlNode& leaf, SelectedLayerPick pick);

protected:
    virtual void startLayer(LXv4::Cell& cell, bool activateBank, LayerAssignment assignment) = 0;

    Layer* selected_ = nullptr; // not owned
    Layer* output_ = nullptr;   // not owned
    Layer* edited_ = nullptr;   // not owned
};
