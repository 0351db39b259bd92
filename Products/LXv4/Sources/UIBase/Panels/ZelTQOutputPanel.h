#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "Framework/Observer.h"
#include "Framework/T_CallbackObserver.h"
#include "UIBase/Widgets/ZelTransparentPanel.h"

class AssignableControlNode;
class ControlVariable;
class Layer;
class LayerStripHost;
class Observable;
class RUDToggleButton;
class ZelHSlider;
class ZelRoundedPanel;
class wxChoice;
class wxCommandEvent;
class wxMouseEvent;
class wxScrollEvent;

// The mixer output of one layer, shown between the layer strips: its deck A/B crossfader, the
// buttons that switch it fully to a deck, the edit and remove buttons and the render layer (the
// "surface") it goes to. GUI thread only.
class ZelTQOutputPanel : public ZelTransparentPanel,
                         public T_CallbackObserver<ZelTQOutputPanel>,
                         public Observer
{
public:
    static constexpr int kPanelRegion = 33;

    ZelTQOutputPanel();
    ~ZelTQOutputPanel() override;

    void Init(int index);
    void UpdateState();
    void RefreshSurfaceOutputs();
    void UpdateOutputSelectionChoice();
    void ShowOutput(bool show);
    void selectAndEditOutput();
    void SetLXPreviewPanel(LayerStripHost* pane) { pane_ = pane; }
    // The per-tick notifier that moves the crossfader while the panel is shown (the main window's).
    // A shown panel moves its registration to the new notifier (none: the old one is going).
    void SetTickNotifier(Observable* notifier);
    void ObserverUpdate(Observable& observable, ObservableData* data) override;
    void showMenuContextMenu();

    Layer* GetLayer() const { return layer_; }
    bool IsOutputShown() const { return shown_; }
    wxChoice* GetSurfaceChoice() const { return surface_; }
    ZelHSlider* GetCrossfaderSlider() const { return crossfader_; }
    RUDToggleButton* GetEditButton() const { return edit_; }
    RUDToggleButton* GetDeleteButton() const { return delete_; }
    ZelRoundedPanel* GetRoundedPanel() const { return rounded_; }
    // The control path of one of the output's actions ("CROSSFADER"...) for layer index i.
    static std::wstring ControlPath(int index, const wchar_t* action);

protected:
    void doPaintBackground(wxDC&) override {}
    void doPaintForeground(wxDC&) override {}

private:
    void initWidgets();
    void initMappings();
    void watch(ControlVariable*& field, ControlVariable* variable);
    void onFrame(Observable& observable, ObservableData* data);
    void onTransition(wxScrollEvent& event);
    void onDeckAChange(wxCommandEvent& event);
    void onDeckBChange(wxCommandEvent& event);
    void onEditButton(wxCommandEvent& event);
    void onDeleteButton(wxCommandEvent& event);
    void onOutputSelected(wxCommandEvent& event);
    void onInsidePanelMenu(wxCommandEvent& event);
    void OnInsidePanelMouseRightDown(wxMouseEvent& event);
    void onMouseDown(wxMouseEvent& event);
    void OnEnter(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);

    std::map<uint32_t, uint32_t> choiceToLayer_;
    std::map<uint32_t, uint32_t> layerToChoice_;
    Layer* layer_ = nullptr;
    wxChoice* surface_ = nullptr;
    RUDToggleButton* delete_ = nullptr;
    ZelRoundedPanel* rounded_ = nullptr;
    RUDToggleButton* edit_ = nullptr;
    RUDToggleButton* enable_ = nullptr;
    RUDToggleButton* fullA_ = nullptr;
    RUDToggleButton* fullB_ = nullptr;
    ZelHSlider* crossfader_ = nullptr;
    LayerStripHost* pane_ = nullptr;
    Observable* tick_ = nullptr;
    int editing_ = 3;
    ControlVariable* renderLayer_ = nullptr;
    ControlVariable* fullAVariable_ = nullptr;
    ControlVariable* fullBVariable_ = nullptr;
    ControlVariable* crossfaderVariable_ = nullptr;
    AssignableControlNode* crossfaderNode_ = nullptr;
    AssignableControlNode* fullANode_ = nullptr;
    AssignableControlNode* fullBNode_ = nullptr;
    bool edited_ = false;
    bool contains_ = false;
    bool shown_ = false;
    int index_ = 0;
    int region_ = kPanelRegion;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(ZelTQOutputPanel);
    wxDECLARE_EVENT_TABLE();
};
