#pragma once

#include <memory>

#include <wx/bitmap.h>
#include <wx/timer.h>

#include "Framework/Observer.h"
#include "UIBase/DnD/ZelDropWindow.h"
#include "UIBase/Widgets/AssignableWidget.h"
#include "UIBase/Widgets/RUDStaticBitmap.h"
#include "UIBase/Widgets/ZelRoundedPanel.h"

class CrossFaderHost;
class Layer;
class TQOutput;

// One of the ten crossfader transition presets of a layer output: a click selects its slot, a
// dropped transition fills it, a drag carries its transition away, a right press held a third of a
// second offers to clear it, and a controller can be mapped to select it. GUI thread only.
class LXCrossFaderTransition : public RUDStaticBitmap,
                               public ZelDropWindow,
                               public Observer,
                               public AssignableWidget
{
public:
    static constexpr int kDragTimerId = 4;
    static constexpr int kMenuTimerId = 5;
    static constexpr int kDragDelayMs = 200;
    static constexpr int kMenuDelayMs = 333;

    LXCrossFaderTransition();
    void Init(int slot, CrossFaderHost* host);
    using RUDStaticBitmap::Init;
    void Update(bool full, int id);
    void updateTransitionBitmap();
    void startDnD();
    void showMenu();
    void ClearTransition();
    void HandleDrop(ZelRecieverDataObject& data) override;
    bool AcceptsFocus() const override { return true; }
    void ObserverUpdate(Observable&, ObservableData*) override {}

    int GetSlot() const { return slot_; }
    int GetSlotSelectId() const { return slotSelectId_; }
    // 0 disabled, 1 off, 2 on: the skin last shown.
    int GetShownState() const { return shownState_; }

    // The mouse gestures, as the event table runs them.
    void OnMouseLeftDown(wxMouseEvent& event);
    void OnMouseLeftUp(wxMouseEvent& event);
    void OnMouseRightDown(wxMouseEvent& event);
    void OnMouseRightUp(wxMouseEvent& event);
    void OnDnDTimer(wxTimerEvent& event);
    void OnMenuTimer(wxTimerEvent& event);
    bool IsDragTimerRunning() const { return dragTimer_.IsRunning(); }
    bool IsMenuTimerRunning() const { return menuTimer_.IsRunning(); }
    // How many drags and menus the gestures started (a drag of an empty slot counts too).
    int GetDragsStarted() const { return drags_; }
    int GetMenusShown() const { return menus_; }

protected:
    void doPaintForeground(wxDC& dc) override;

private:
    TQOutput* output() const;
    void OnMenu(wxCommandEvent& event);
    void OnEnter(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);

    CrossFaderHost* host_ = nullptr; // not owned
    int slot_ = -1;
    int region_ = 0;
    int slotSelectId_ = 0;
    wxPoint pressPosition_;
    wxTimer dragTimer_;
    wxTimer menuTimer_;
    std::shared_ptr<wxBitmap> skins_[3]; // disabled, off, on
    int shownState_ = -1;
    int drags_ = 0;
    int menus_ = 0;
    // Shared by the ten buttons: the current press already made its drag, menu or release.
    static bool fired_;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(LXCrossFaderTransition);
    wxDECLARE_EVENT_TABLE();
};

// The row of the ten presets. Its own mapping target stays of kind none; the buttons carry theirs.
class LXCrossFaderTransitionPresetChooser : public ZelRoundedPanel, public Observer, public AssignableWidget
{
public:
    static constexpr int kSlots = 10;

    LXCrossFaderTransitionPresetChooser();
    void Init(CrossFaderHost* host);
    using ZelRoundedPanel::Init;
    void UpdateAssignableWidgets();
    void Update(bool full, int id);
    void ObserverUpdate(Observable&, ObservableData*) override {}
    LXCrossFaderTransition* GetButton(int slot) const { return buttons_[slot]; }

protected:
    void doPaintBackground(wxDC& dc) override;
    void doPaintForeground(wxDC& dc) override;

private:
    void OnMouseDown(wxMouseEvent& event);
    void OnRightMouseDown(wxMouseEvent& event);

    CrossFaderHost* host_ = nullptr; // not owned
    LXCrossFaderTransition* buttons_[kSlots] = {};

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(LXCrossFaderTransitionPresetChooser);
    wxDECLARE_EVENT_TABLE();
};
