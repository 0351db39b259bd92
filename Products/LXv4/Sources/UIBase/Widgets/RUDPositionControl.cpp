/*
 * Shows a layer as a white rectangle on a picture and turns mouse drags into a new position or
 * size. layout_ holds both values and works out the pixel geometry; the setters and dragStep
 * change it, and the paint methods read it. The background pass picks the active or the inactive
 * picture, and the foreground pass adds rectangle and sizer only while the control is active.
 */
#include "UIBase/Widgets/RUDPositionControl.h"

#include <wx/dc.h>

#include "UIBase/Widgets/EditorSkins.h"

wxIMPLEMENT_DYNAMIC_CLASS(RUDPositionControl, ZelBitmapWidget);

RUDPositionControl::RUDPositionControl() = default;

void RUDPositionControl::Init(const wchar_t* background, const wchar_t* backgroundInactive,
                              const wchar_t* sizer, const wchar_t*)
{
    const wchar_t* folder = L"bitmap:positionsizecontrol";
    background_ = EditorSkins::Load(folder, background);
    inactive_ = EditorSkins::Load(folder, backgroundInactive);
    sizer_ = EditorSkins::Load(folder, sizer);
    // The layout comes before the window's size, because that size is read back from the layout
    // and not from the picture.
    layout_.Init(EditorSkins::SizeOf(background_), EditorSkins::SizeOf(sizer_));
    const GPU::Vector2DI size = layout_.GetBackgroundSize();
    SetSize(wxSize(size.x, size.y));
    SetMinSize(wxSize(size.x, size.y));
    endDrag();
    SetRegion(81);
    ZelBitmapWidget::Init();
    RefreshBackground();
    Refresh(true);
}

void RUDPositionControl::SetLayerPosition(const GPU::Vector2DF& position)
{
    const GPU::Vector2DF now = layout_.GetLayerPosition();
    if (position.x == now.x && position.y == now.y)
        return;
    layout_.SetLayerPosition(position);
    RefreshBackground();
    Refresh(true);
}

void RUDPositionControl::SetLayerSize(const GPU::Vector2DF& size)
{
    const GPU::Vector2DF now = layout_.GetLayerSize();
    if (size.x == now.x && size.y == now.y)
        return;
    layout_.SetLayerSize(size);
    RefreshBackground();
    Refresh(true);
}

void RUDPositionControl::doPaintBackground(wxDC& dc)
{
    // Fills the whole client area first, so that no stale pixels show where the picture is missing
    // or smaller than the window.
    dc.SetBrush(wxBrush(GetBackgroundColour(), wxBRUSHSTYLE_SOLID));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(wxPoint(0, 0), GetClientSize());
    const std::shared_ptr<const wxBitmap>& picture = IsActive() ? background_ : inactive_;
    if (picture)
        dc.DrawBitmap(*picture, 0, 0, false);
}

void RUDPositionControl::doPaintForeground(wxDC& dc)
{
    if (!IsActive())
        return;
    const GPU::Vector2DI corner = layout_.GetRectCorner();
    const GPU::Vector2DI size = layout_.GetRectSize();
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(corner.x, corner.y, size.x, size.y);
    // Drawn after the rectangle, so the sizer stays visible where the two overlap.
    const GPU::Vector2DI sizer = layout_.GetSizerCorner();
    if (sizer_)
        dc.DrawBitmap(*sizer_, sizer.x, sizer.y, false);
    else
    {
        // Without its picture the handle is a grey square, so it can still be found.
        dc.SetBrush(*wxLIGHT_GREY_BRUSH);
        dc.DrawRectangle(sizer.x, sizer.y, layout_.GetSizerSize().x, layout_.GetSizerSize().y);
    }
}

int RUDPositionControl::grab(int x, int y)
{
    return layout_.HitTest(x, y);
}

bool RUDPositionControl::dragStep(int handle, int dx, int dy)
{
    if (!layout_.DragStep(static_cast<PositionLayout::Drag>(handle), dx, dy))
        return false;
    // The layout already holds the new values here, so a handler can read this step back; the
    // repaint is requested afterwards.
    EditorSkins::SendScroll(*this, wxEVT_SCROLL_THUMBTRACK);
    RefreshBackground();
    Refresh(true);
    return true;
}
