#pragma once

#include <string>

#include "Framework/T_CallbackObserver.h"
#include "UIBase/Widgets/ZelTransparentPanel.h"

class AssignableControlNode;
class Layer;
class LayerStripHost;
class LXLayerPreview;
class RUDToggleButton;
class WatchedVariable;
class ZelHSlider;
class ZelRoundedPanel;
class wxCommandEvent;
class wxMouseEvent;
class wxScrollEvent;

// One layer's strip: the number button (selects the layer), the live preview, kill, play/pause,
// transparency, the two deck buttons and the edit button. It shows the layer's run, pause, deck,
// selection and edit states and binds each control to its layer's control path, so that a learned
// controller drives the same action as a click. GUI thread only.
class LXPreviewPanel : public ZelTransparentPanel, public T_CallbackObserver<LXPreviewPanel>
{
public:
    static constexpr int kStripRegion = 33;
    static constexpr int kSmallHeight = 40;
    static constexpr int kLargeHeight = 45;

    LXPreviewPanel();
    ~LXPreviewPanel() override;

    void Init(char index);
    void changeSize(bool small);
    void UpdateState();
    Layer* GetLayer() const { return layer_; }
    int GetLayerIndex() const { return index_; }
    void SetLXPreviewPanel(LayerStripHost* pane) { pane_ = pane; }
    void selectAndEditLayer();
    void ObserverUpdate(Observable& observable, ObservableData* data);
    void showInsidePanelMenuContextMenu();

    // What the strip's controls are: the preview, and the buttons (for the pane and for tests).
    LXLayerPreview* GetPreview() const { return preview_; }
    RUDToggleButton* GetNumberButton() const { return number_; }
    RUDToggleButton* GetKillButton() const { return kill_; }
    RUDToggleButton* GetPlayButton() const { return play_; }
    RUDToggleButton* GetEditButton() const { return edit_; }
    RUDToggleButton* GetDeckAButton() const { return deckA_; }
    RUDToggleButton* GetDeckBButton() const { return deckB_; }
    ZelHSlider* GetTransparencySlider() const { return transparency_; }
    ZelRoundedPanel* GetRoundedPanel() const { return rounded_; }
    // Whether the last refresh recoloured the strip (a test sees repaints happen only on change).
    long GetRecolourCount() const { return recolours_; }
    // The control path of one of the strip's actions ("SELECT", "KILL"...) for layer index i.
    static std::wstring ControlPath(int index, const wchar_t* action);
    // Whether the play button acts: the layer runs and its pause mode can pause what it plays.
    static bool PlayButtonActive(bool running, int pauseMode, int sourceType);

protected:
    void doPaintBackground(wxDC&) override {}
    void doPaintForeground(wxDC&) override {}

private:
    void initWidgets();
    void initMappings();
    void OnInsidePanelMouseLeftDown(wxMouseEvent& event);
    void OnInsidePanelMouseRightDown(wxMouseEvent& event);
    void onLeftDown(wxMouseEvent& event);
    void onInsidePanelMenu(wxCommandEvent& event);
    void onRunButton(wxCommandEvent& event);
    void onPlayButton(wxCommandEvent& event);
    void onDeckAChange(wxCommandEvent& event);
    void onDeckBChange(wxCommandEvent& event);
    void onEditButton(wxCommandEvent& event);
    void onNumberButton(wxCommandEvent& event);
    void onTransparency(wxScrollEvent& event);
    void OnEnter(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void unwatch();

    int editing_ = 3; // the editing target at the last recolouring; 3 is never the application's
    LayerStripHost* pane_ = nullptr;
    ZelRoundedPanel* rounded_ = nullptr;
    LXLayerPreview* preview_ = nullptr;
    RUDToggleButton* number_ = nullptr;
    RUDToggleButton* edit_ = nullptr;
    RUDToggleButton* kill_ = nullptr;
    RUDToggleButton* play_ = nullptr;
    RUDToggleButton* deckA_ = nullptr;
    RUDToggleButton* deckB_ = nullptr;
    ZelHSlider* transparency_ = nullptr;
    AssignableControlNode* transparencyNode_ = nullptr;
    bool selected_ = false;
    bool edited_ = false;
    signed char index_ = 0;
    Layer* layer_ = nullptr;
    WatchedVariable* watched_ = nullptr; // the layer's TRSP while the layer is locked
    int region_ = kStripRegion;
    long recolours_ = 0;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(LXPreviewPanel);
    wxDECLARE_EVENT_TABLE();
};
