#pragma once

#include <wx/bitmap.h>

#include "UIBase/Widgets/KeystoneLayout.h"
#include "UIBase/Widgets/ZelBitmapWidget.h"

class wxMouseEvent;

// The keystone editor of the preferences: a dark field with the white reference frame and its
// centre lines, and a dashed quadrilateral whose four corners are dragged inwards, each inside its
// own quarter of the frame. Each step is announced with a wxEVT_SCROLL_THUMBTRACK event. GUI thread
// only.
class ZelKeystoneControl : public ZelBitmapWidget
{
public:
    ZelKeystoneControl();

    // Only the handle picture, under "bitmap:keystonecontrol", is used.
    void Init(const wchar_t*, const wchar_t* handle, const wchar_t*);
    using ZelBitmapWidget::Init;
    // Recomputes the corner points for the present size and repaints.
    void updateAndRefresh();

    // The model's side; a corner is kept inside its quarter (NaN included). No event.
    void SetTopLeft(const GPU::Vector2DF& value) { set(KeystoneLayout::TopLeft, value); }
    void SetTopRight(const GPU::Vector2DF& value) { set(KeystoneLayout::TopRight, value); }
    void SetBottomLeft(const GPU::Vector2DF& value) { set(KeystoneLayout::BottomLeft, value); }
    void SetBottomRight(const GPU::Vector2DF& value) { set(KeystoneLayout::BottomRight, value); }
    GPU::Vector2DF GetTopLeft() const { return layout_.GetCorner(KeystoneLayout::TopLeft); }
    GPU::Vector2DF GetTopRight() const { return layout_.GetCorner(KeystoneLayout::TopRight); }
    GPU::Vector2DF GetBottomLeft() const { return layout_.GetCorner(KeystoneLayout::BottomLeft); }
    GPU::Vector2DF GetBottomRight() const { return layout_.GetCorner(KeystoneLayout::BottomRight); }
    const KeystoneLayout& GetLayout() const { return layout_; }

protected:
    void doPaintBackground(wxDC& dc) override;

private:
    void set(KeystoneLayout::Corner corner, const GPU::Vector2DF& value);
    void update();
    void OnMouseDown(wxMouseEvent& event);
    void OnMouseUp(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent& event);

    bool ready_ = false;
    KeystoneLayout layout_;
    wxBitmap handle_;
    KeystoneLayout::Corner drag_ = KeystoneLayout::None;
    wxPoint lastMouse_;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(ZelKeystoneControl);
    wxDECLARE_EVENT_TABLE();
};
