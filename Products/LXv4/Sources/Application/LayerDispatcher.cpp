/*
 * Starts and kills layers on behalf of cells, and tracks three independent choices of layer:
 * selected, output and edited. Each setter tells the old layer it has lost its role before it
 * tells the new one. UpdateLayerMapping then compares every layer with the selected and edited
 * pointers to decide which mappings apply, and LayerOfControlLeaf turns a control path back into a
 * layer.
 */
#include "Application/LayerDispatcher.h"
#include "Model/ApplicationModes.h"

#include "Application/ApplicationHost.h"
#include "Framework/EngineThread.h"
#include "Graph/RUDGraph.h"
#include "Model/Control/ControlNode.h"
#include "Model/Cell.h"
#include "Model/Layer.h"
#include "Model/LayerList.h"
#include "Model/Project.h"

// Works as a toggle: a cell that is already running is killed, otherwise it is started. A cell
// without a visual is ignored unless property group 2 is active, and then no change notice goes
// out either.
void LayerDispatcher::Dispatch(LXv4::Cell& cell, bool activateBank, LayerAssignment assignment)
{
    MRV_ASSERT_UI_THREAD();
    ApplicationHost& host = ApplicationHost::Get();
    if (!cell.GetVisual() && !host.IsPropertyGroupActive(2))
        return;
    {
        // One lock spans the search and the action, so the layer found is still the right one when
        // it is killed. The block ends before the host is notified, which keeps that call outside
        // this lock.
        ModelLock lock;
        if (Layer* running = LayerList::Instance()->FindRunningLayer(cell))
            KillLayer(*running);
        else
            startLayer(cell, activateBank, assignment);
    }
    host.OnCellTriggerChange(cell);
}

void LayerDispatcher::Kill(LXv4::Cell& cell)
{
    MRV_ASSERT_UI_THREAD();
    ModelLock lock;
    if (Layer* running = LayerList::Instance()->FindRunningLayer(cell))
        KillLayer(*running);
}

Layer* LayerDispatcher::FindRunningLayer(LXv4::Cell& cell)
{
    ModelLock lock;
    return LayerList::Instance()->FindRunningLayer(cell);
}

// Null clears the selection and is passed to the graph as index -1. Selecting the current layer
// again sends it a deselect and then a select.
void LayerDispatcher::SetSelectedLayer(Layer* layer)
{
    if (selected_)
        selected_->OnLayerSelected(false);
    selected_ = layer;
    if (selected_)
        selected_->OnLayerSelected(true);
    // The master preview of outputs through the mapping program follows the selected layer.
    if (RUDGraph::Exists())
        RUDGraph::Instance()->SetSelectedLayer(selected_ ? selected_->GetIndex() : -1);
}

void LayerDispatcher::SetOutputLayer(Layer* layer)
{
    if (output_)
        output_->GetTQOutput().OnOutputSelected(false);
    output_ = layer;
    if (output_)
        output_->GetTQOutput().OnOutputSelected(true);
}

// Null is ignored here, unlike in SetOutputLayer, so this call can move the edited output but not
// clear it.
void LayerDispatcher::SetEditedOutput(Layer* layer)
{
    if (!layer)
        return;
    if (edited_)
        edited_->GetTQOutput().OnOutputSelected(false);
    edited_ = layer;
    edited_->GetTQOutput().OnOutputSelected(true);
}

// Marks the cells that sit in layers at this moment; empty layers are skipped.
void LayerDispatcher::HoldCurrent()
{
    LayerList& layers = *LayerList::Instance();
    for (int i = 0; i < LayerList::kLayerCount; ++i)
        if (LXv4::Cell* cell = layers.GetLayer(i).GetCell())
            cell->SetHeld(true);
}

void LayerDispatcher::UpdateLayerMapping()
{
    LayerList& layers = *LayerList::Instance();
    for (int i = 0; i < LayerList::kLayerCount; ++i)
    {
        Layer& layer = layers.GetLayer(i);
        // True for at most one layer, and for none while selected_ is null.
        layer.UpdateLayerMapping(&layer == selected_);
        layer.GetTQOutput().UpdateOutputMapping(&layer == edited_);
    }
    if (selected_ && (selected_->IsLocked() || selected_->IsRunning()))
        ApplicationHost::Get().ShowLayerParameters(selected_, true);
}

void LayerDispatcher::OnTimerFrame()
{
    LayerList& layers = *LayerList::Instance();
    for (int i = 0; i < LayerList::kLayerCount; ++i)
        layers.GetLayer(i).OnTimerFrame();
}

void LayerDispatcher::Reset()
{
    // The layer that loses its selection is told so before it is forgotten, so that it lets go
    // of the selected-layer paths.
    if (selected_)
        selected_->OnLayerSelected(false);
    selected_ = nullptr;
    if (RUDGraph::Exists())
        RUDGraph::Instance()->SetSelectedLayer(-1);
    // Outside Mixer mode the reset ends with no layer selected; in Mixer mode it goes on to lock
    // and kill every layer and then selects layer 0.
    if (ApplicationHost::Get().GetMode() != ApplicationMode_Mixer)
        return;
    LayerList& layers = *LayerList::Instance();
    const bool mapSelected = Project::Instance()->GetMappingOnSelectedLayer();
    for (int i = 0; i < LayerList::kLayerCount; ++i)
    {
        Layer& layer = layers.GetLayer(i);
        LockLayer(layer);
        KillLayer(layer);
        layer.GetTQOutput().UpdateOutputMapping(mapSelected);
    }
    SetSelectedLayer(&layers.GetLayer(0));
}

// Finds the layer through the name of the leaf's parent node. A parent named "selected" stands for
// no fixed layer: it resolves only while the project maps on the selected layer, and pick then
// chooses, given the dispatcher and the node above the parent. Null means that no layer applies,
// so callers must check.
Layer* LayerDispatcher::LayerOfControlLeaf(const ControlNode& leaf, SelectedLayerPick pick)
{
    const ControlNode* parent = leaf.GetParent();
    if (!parent || parent->GetName().empty())
        return nullptr;
    if (parent->GetName() != L"selected")
        return LayerList::Instance()->FindByNodeName(parent->GetName());
    if (!Project::Instance()->GetMappingOnSelectedLayer())
        return nullptr;
    const LayerDispatcher* dispatcher = Instance();
    return dispatcher ? pick(*dispatcher, parent->GetParent()) : nullptr;
}
