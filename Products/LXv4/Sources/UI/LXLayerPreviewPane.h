#pragma once

#include <boost/container/static_vector.hpp>

#include "Framework/Observer.h"
#include "UIBase/Widgets/LayerStripHost.h"
#include "UIBase/Widgets/ZelPanel.h"

class AssignableControlNode;
class Layer;
class LXPreviewPanel;
class Observable;
class RUDToggleButton;
class ZelTQOutputPanel;
class wxCommandEvent;
class wxScrollWinEvent;
class wxScrolledWindow;
class wxSizeEvent;

// The column of the main window with the eight layer strips and, between them, the layer output
// panels, in a vertically scrolled window, with the three toggles that say which parameter groups a
// triggered cell copies onto its layer. It keeps the strips' selection in step with the control
// tree's selection nodes and hands layer changes to the strips and output panels. GUI thread only.
class LXLayerPreviewPane : public ZelPanel, public Observer, public LayerStripHost
{
public:
    static constexpr int kLayerCount = 8;

    LXLayerPreviewPane();
    ~LXLayerPreviewPane() override;

    // Notifies once per control tick (the main window's frame notifier): shown output panels follow
    // their crossfader with it. Given before Init.
    void SetTickNotifier(Observable* tick);
    void Init() override;
    void ObserverUpdate(Observable& observable, ObservableData* data) override;
    void SelectLayer(Layer* layer, bool output);
    void selectLayer(LXPreviewPanel* strip);
    void selectOutputLayer(Layer* layer);
    void OnLayerChanged(Layer* layer) override;
    void changePreviewPanelSize(bool small);
    bool IsSmall() const { return small_; }
    void autoSelectLayerOutput();
    void OnModeChanged();
    void OnProjectChanged();
    void UpdateSurfaceList();
    void ShowOutput(int index, bool show) override;

    LXPreviewPanel* GetStrip(int index) const;
    ZelTQOutputPanel* GetOutputPanel(int index) const;
    LXPreviewPanel* GetSelectedStrip() const { return selected_; }

    // A selection node's value of a layer index, and the index a value names (-1 for none).
    static float SelectionValue(int index);
    static int IndexOfSelectionValue(float value);
    // The layer index below (down the stack) and above a selected one, wrapping around.
    static int PreviousIndex(int selected);
    static int NextIndex(int selected);

private:
    void onSize(wxSizeEvent& event);
    void onLayerPreviewPaneScroll(wxScrollWinEvent& event);
    void onEffectActiveChange(wxCommandEvent& event);
    void onBlendingActiveChange(wxCommandEvent& event);
    void onMappingActiveChange(wxCommandEvent& event);
    void refreshGroupToggles();
    wxScrolledWindow* scrolledWindow();
    void stepSelection(int target, bool notifyNow);

    boost::container::static_vector<ZelTQOutputPanel*, kLayerCount> outputs_;
    boost::container::static_vector<LXPreviewPanel*, kLayerCount> strips_;
    LXPreviewPanel* selected_ = nullptr;
    AssignableControlNode* previousNode_ = nullptr;
    AssignableControlNode* nextNode_ = nullptr;
    AssignableControlNode* selectNode_ = nullptr;
    AssignableControlNode* outputSelectNode_ = nullptr;
    RUDToggleButton* effectActive_ = nullptr;
    RUDToggleButton* blendingActive_ = nullptr;
    RUDToggleButton* mappingActive_ = nullptr;
    bool small_ = true;
    Observable* tick_ = nullptr;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(LXLayerPreviewPane);
    wxDECLARE_EVENT_TABLE();
};
