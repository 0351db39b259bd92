#pragma once

#include <wx/colour.h>

#include "Framework/Observer.h"
#include "UIBase/DnD/ZelDropWindow.h"
#include "UIBase/Widgets/ZelRoundedPanel.h"

class CrossFaderHost;
class LX4WatchedVariable;
class RUDToggleButton;
class Transition;
class ZelHSlider;
class ZelStaticText;

// The editor of the crossfader transition slot a layer output edits: the slot's transition with
// its neighbours in the library, stepping to the previous or next one, up to four parameter
// sliders named after the transition's parameters, a drop of a transition, and a frame line whose
// peak points at the edited preset. GUI thread only.
class LXCrossFaderTransitionEditPanel : public ZelRoundedPanel, public ZelDropWindow, public Observer
{
public:
    static constexpr int kParameters = 4;

    LXCrossFaderTransitionEditPanel() = default;
    ~LXCrossFaderTransitionEditPanel() override;
    void Init(CrossFaderHost* host);
    using ZelRoundedPanel::Init;
    void Update(bool full, int id) { update(full, id); }
    void UpdateAssignableWidgets();
    void startTransitionObserving();
    void stopTransitionObserving();
    static void RecursiveSetStaticTextColour(wxWindow& window, const wxColour& colour);
    void HandleDrop(ZelRecieverDataObject& data) override;
    void ObserverUpdate(Observable& observable, ObservableData* data) override;

    // The x of the frame line's peak for an edited slot (0 when none is shown), for a width.
    static int PointerX(int width, int editedSlot);
    ZelStaticText* GetNameLabel() const { return name_; }
    ZelStaticText* GetCaption() const { return caption_; }
    ZelStaticText* GetPreviousName() const { return previous_; }
    ZelStaticText* GetNextName() const { return next_; }
    ZelStaticText* GetParameterLabel(int k) const { return labels_[k]; }
    ZelHSlider* GetParameterSlider(int k) const { return sliders_[k]; }
    RUDToggleButton* GetPreviousButton() const { return prevButton_; }
    RUDToggleButton* GetNextButton() const { return nextButton_; }

protected:
    void doPaintBackground(wxDC& dc) override;

private:
    void update(bool full, int id);
    void onParameterChange(int k);
    void onStep(wxCommandEvent& event, bool forward);
    Transition* shownTransition(int& editedSlot) const;

    CrossFaderHost* host_ = nullptr; // not owned
    ZelRoundedPanel* selection_ = nullptr;
    ZelStaticText* caption_ = nullptr;
    ZelStaticText* name_ = nullptr;
    ZelStaticText* previous_ = nullptr;
    ZelStaticText* next_ = nullptr;
    ZelStaticText* labels_[kParameters] = {};
    ZelHSlider* sliders_[kParameters] = {};
    RUDToggleButton* prevButton_ = nullptr;
    RUDToggleButton* nextButton_ = nullptr;
    LX4WatchedVariable* observed_ = nullptr;
    wxColour textColour_;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(LXCrossFaderTransitionEditPanel);
};
