#pragma once

#include <memory>

#include "Framework/Observer.h"
#include "Framework/T_CallbackObserver.h"
#include "UI/Panels/ParameterPanel.h"
#include "UIBase/Widgets/ZelRoundedPanel.h"

class CrossFaderHost;
class Layer;
class LXCrossFaderTransitionEditPanel;
class LXCrossFaderTransitionPresetChooser;
class RUDToggleButton;
class ZelHSlider;
class ZelStaticText;
class ZelTransparentPanel;
class wxSizer;

// The cross-transition page of a layer output in mixer mode: the crossfader between deck A and
// deck B, Full A and Full B, the fade time, the ten transition presets and the editor of the
// edited one. Every control writes a variable of the shown output through the host (the parameter
// panel); the slider shows the output's fader, re-read on every tick in mixer mode. GUI thread only.
// The parameter panel reaches it as its cross-transition page's sub-panel; the editor inside it is
// refreshed and re-targeted with it.
class LXCrossFaderPanel : public ZelRoundedPanel,
                          public T_CallbackObserver<LXCrossFaderPanel>,
                          public ParameterSubPanel
{
public:
    LXCrossFaderPanel();
    ~LXCrossFaderPanel() override;
    void Init(wxSizer* pageSizer, CrossFaderHost* panel);
    // Init over the parameter panel.
    void InitSubPanel(wxSizer* pageSizer, ParameterPanel* panel) override;
    using ZelRoundedPanel::Init;
    void Update(bool full, int id) override;
    void UpdateAssignableWidgets() override;
    Layer* GetLayer() const;
    void updateFadeTimeLabel(float value);
    void onFrame(Observable& observable, ObservableData* data);
    // The tick source (the main window's frame notifier); tests give their own.
    void SetFrameNotifier(Observable* notifier);

    ZelHSlider* GetCrossFader() const { return crossFader_; }
    ZelHSlider* GetFadeTime() const { return fadeTime_; }
    RUDToggleButton* GetFullA() const { return fullA_; }
    RUDToggleButton* GetFullB() const { return fullB_; }
    ZelStaticText* GetFadeTimeLabel() const { return seconds_; }
    LXCrossFaderTransitionPresetChooser* GetPresets() const { return presets_; }
    LXCrossFaderTransitionEditPanel* GetEditor() const { return editor_; }

private:
    void onSize(wxSizeEvent& event);
    void onFullA(wxCommandEvent& event);
    void onFullB(wxCommandEvent& event);
    void onCrossFaderChange(wxScrollEvent& event);
    void onCrossFaderTimeChange(wxScrollEvent& event);

    CrossFaderHost* panel_ = nullptr;               // not owned
    std::unique_ptr<CrossFaderHost> parameterHost_; // the parameter panel seen as the host
    wxSizer* pageSizer_ = nullptr;
    RUDToggleButton* fullA_ = nullptr;
    RUDToggleButton* fullB_ = nullptr;
    ZelHSlider* crossFader_ = nullptr;
    ZelHSlider* fadeTime_ = nullptr;
    LXCrossFaderTransitionPresetChooser* presets_ = nullptr;
    LXCrossFaderTransitionEditPanel* editor_ = nullptr;
    ZelTransparentPanel* editorFrame_ = nullptr;
    ZelStaticText* fadeCaption_ = nullptr;
    ZelStaticText* seconds_ = nullptr;
    ZelStaticText* faderCaption_ = nullptr;
    ZelStaticText* presetsCaption_ = nullptr;
    Observable* notifier_ = nullptr;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(LXCrossFaderPanel);
    wxDECLARE_EVENT_TABLE();
};
