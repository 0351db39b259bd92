#pragma once

#include <vector>

#include "Framework/Observer.h"
#include "Framework/T_CallbackObserver.h"
#include "UIBase/Widgets/ZelPanel.h"

class ControlVariable;
class RUDToggleButton;
class ZelHSlider;

// The global crossfade strip: a global crossfader and global Full A and Full B buttons that drive
// the master control's "GLOBALCROSSFADER", "FULLA" and "FULLB" (which the master control passes on
// to every layer output), and a button that switches on the render-layer output of the selected
// layer ("Insert a mixer above the selected layer"). The crossfader shows the global fader on every
// tick in mixer mode and is highlighted while a layer output's crossfader is away from it. GUI
// thread only.
class LXGlobalTransitionPanel : public ZelPanel,
                                public T_CallbackObserver<LXGlobalTransitionPanel>,
                                public Observer
{
public:
    LXGlobalTransitionPanel() = default;
    ~LXGlobalTransitionPanel() override;
    void Init() override;
    void ObserverUpdate(Observable& observable, ObservableData* data) override;
    void onFrame(Observable& observable, ObservableData* data);

    ZelHSlider* GetCrossFader() const { return crossFader_; }
    RUDToggleButton* GetFullA() const { return fullA_; }
    RUDToggleButton* GetFullB() const { return fullB_; }
    RUDToggleButton* GetInsertOutput() const { return insertOutput_; }
    bool IsHighlighted() const { return highlighted_; }
    // Stops following the main window's tick, before the window's notifier goes.
    void DetachFrameNotifier();

private:
    void onFullA(wxCommandEvent& event);
    void onFullB(wxCommandEvent& event);
    void onGlobalCrossFader(wxScrollEvent& event);
    void onInsertOutput(wxCommandEvent& event);
    void setHilite(bool on);
    void stopObserving();

    RUDToggleButton* fullA_ = nullptr;
    RUDToggleButton* fullB_ = nullptr;
    ZelHSlider* crossFader_ = nullptr;
    RUDToggleButton* insertOutput_ = nullptr;
    ControlVariable* fula_ = nullptr;
    ControlVariable* fulb_ = nullptr;
    ControlVariable* gxfa_ = nullptr;
    std::vector<Observable*> observed_;
    Observable* frameNotifier_ = nullptr;
    bool highlighted_ = false;
    bool initialised_ = false;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(LXGlobalTransitionPanel);
};
