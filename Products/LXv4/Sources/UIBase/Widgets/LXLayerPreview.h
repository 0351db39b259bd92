#pragma once

#include <memory>

#include <wx/timer.h>

#include "UIBase/DnD/ZelDropWindow.h"
#include "UIBase/Widgets/ContextHelpProvider.h"
#include "UIBase/Widgets/ZelDeckPreview.h"

class Layer;
class wxMouseEvent;
class wxPaintEvent;
namespace LXv4
{
class Cell;
}

// The live preview of one layer inside its strip: the displayer draws the layer's picture into
// it; the window itself is where the performer grabs a layer (a drag of its content), fills it
// (drops of visuals, effects, cells and layers) and clears it (a held right button opens the
// menu). GUI thread only.
class LXLayerPreview : public ZelDeckPreview, public ZelDropWindow
{
public:
    static constexpr int kDragTimerId = 4;
    static constexpr int kMenuTimerId = 5;
    static constexpr int kDragDelayMs = 200;
    static constexpr int kMenuDelayMs = 333;
    // A press that moved further than this by the drag delay becomes a drag.
    static constexpr double kDragDistance = 3.0;
    static constexpr ContextHelpRegion kRegion = 33;

    LXLayerPreview();
    ~LXLayerPreview() override;

    void Init(Layer* layer);
    Layer* GetLayer() const { return layer_; }
    void HandleDrop(ZelRecieverDataObject& data) override;
    bool AcceptsFocus() const override { return true; }
    void startDnD();
    void showMenu();

    // Whether a press that moved from `press` to `now` by the drag delay starts a drag.
    static bool MovedEnoughToDrag(const wxPoint& press, const wxPoint& now);
    // True once the current mouse press was used by a drag, a menu or a right click (shared by
    // all previews: a press on any of them clears it).
    static bool fired_;

private:
    void onPaint(wxPaintEvent& event);
    void OnMouseLeftDown(wxMouseEvent& event);
    void OnMouseLeftUp(wxMouseEvent& event);
    void OnMouseRightDown(wxMouseEvent& event);
    void OnMouseRightUp(wxMouseEvent& event);
    void OnDnDTimer(wxTimerEvent& event);
    void OnMenuTimer(wxTimerEvent& event);
    void OnMenu(wxCommandEvent& event);
    void OnEnter(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void onRemoveVisual(wxCommandEvent& event);
    void onRemoveEffect(wxCommandEvent& event);
    void onEraseBackground(wxEraseEvent&) {}
    // The output selection follows the layer a drop landed on.
    void selectOutputOfLayer();

    Layer* layer_ = nullptr;              // not owned
    std::unique_ptr<LXv4::Cell> scratch_; // parses dropped persistent text only
    int pressX_ = 0;
    int pressY_ = 0;
    wxTimer dragTimer_;
    wxTimer menuTimer_;
    ContextHelpRegion region_ = kRegion;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(LXLayerPreview);
    wxDECLARE_EVENT_TABLE();
};
