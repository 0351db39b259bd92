#include "UIBase/Widgets/RUDPositionControl.h"

#include <wx/dc.h>

#include "UIBase/Widgets/EditorSkins.h"

wxIMPLEMENT_DYNAMIC_CLASS(RUDPositionControl, ZelBitmapWidget);

wxBEGIN_EVENT_TABLE(RUDPositionControl, ZelBitmapWidget) EVT_LEFT_DOWN(RUDPositionControl::OnMouseDown)
    EVT_LEFT_UP(RUDPositionControl::OnMouseUp) EVT_MOTION(RUDPositionControl::OnMouseMove)
        EVT_ENTER_WINDOW(RUDPositionControl::OnEnter) EVT_LEAVE_WINDOW(RUDPositionControl::OnLeave)
            EVT_MOUSE_CAPTURE_LOST(RUDPositionControl::onCaptureLost) wxEND_EVENT_TABLE()

                RUDPositionControl::RUDPositionControl()
    : ZelBitmapWidget(true)
{
}

void RUDPositionControl::Init(const wchar_t* background, const wchar_t* backgroundInactive,
                              const wchar_t* sizer, const wchar_t*)
{
    const wchar_t* folder = L"bitmap:positionsizecontrol";
    background_ = EditorSkins::Load(folder, background);
    inactive_ = EditorSkins::Load(folder, backgroundInactive);
    sizer_ = EditorSkins::Load(folder, sizer);
    layout_.Init(EditorSkins::SizeOf(background_), EditorSkins::SizeOf(sizer_));
    const GPU::Vector2DI size = layout_.GetBackgroundSize();
    SetSize(wxSize(size.x, size.y));
    SetMinSize(wxSize(size.x, size.y));
    drag_ = PositionLayout::None;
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

void RUDPositionControl::OnMouseDown(wxMouseEvent& event)
{
    drag_ = layout_.HitTest(event.GetX(), event.GetY());
    if (drag_ == PositionLayout::None)
        return;
    lastMouse_ = event.GetPosition();
    if (!HasCapture())
        CaptureMouse();
}

void RUDPositionControl::OnMouseUp(wxMouseEvent& event)
{
    if (drag_ == PositionLayout::None)
        return;
    // A busy window may see the release before the last moves: the drag ends where it is.
    if (event.GetPosition() != lastMouse_)
        OnMouseMove(event);
    drag_ = PositionLayout::None;
    if (HasCapture())
        ReleaseMouse();
}

void RUDPositionControl::onCaptureLost(wxMouseCaptureLostEvent&)
{
    drag_ = PositionLayout::None;
}

void RUDPositionControl::OnMouseMove(wxMouseEvent& event)
{
    if (drag_ == PositionLayout::None)
        return;
    const wxPoint d = event.GetPosition() - lastMouse_;
    if (!layout_.DragStep(drag_, d.x, d.y))
        return;
    EditorSkins::SendScroll(*this, wxEVT_SCROLL_THUMBTRACK);
    RefreshBackground();
    Refresh(true);
    lastMouse_ = event.GetPosition();
}

void RUDPositionControl::OnEnter(wxMouseEvent& event)
{
    ZelInfoProvider::OnEnter(*this, event, -1.0f);
}

void RUDPositionControl::OnLeave(wxMouseEvent& event)
{
    ZelInfoProvider::OnLeave(*this, event);
}
