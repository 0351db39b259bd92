/*
 * Shows and edits four keystone corners, with KeystoneLayout holding their values, pixel points
 * and hit areas. A press picks a corner by hit test, each move asks the layout for a step, and an
 * accepted step is announced, recomputed and repainted. The model's setters go through set, which
 * repaints without an event. Painting uses the points as last computed, so update has to run after
 * a change of size or corner.
 */
#include "UIBase/Widgets/ZelKeystoneControl.h"

#include <cwchar>

#include <wx/dc.h>
#include <wx/image.h>

#include "Framework/Path.h"
#include "Framework/ZelResourcesService.h"
#include "UIBase/Widgets/EditorSkins.h"

wxIMPLEMENT_DYNAMIC_CLASS(ZelKeystoneControl, ZelBitmapWidget);

wxBEGIN_EVENT_TABLE(ZelKeystoneControl, ZelBitmapWidget) EVT_LEFT_DOWN(ZelKeystoneControl::OnMouseDown)
    EVT_LEFT_UP(ZelKeystoneControl::OnMouseUp) EVT_MOTION(ZelKeystoneControl::OnMouseMove)
        EVT_MOUSE_CAPTURE_LOST(ZelKeystoneControl::onCaptureLost) wxEND_EVENT_TABLE()

            ZelKeystoneControl::ZelKeystoneControl()
    : ZelBitmapWidget(false)
{
}

void ZelKeystoneControl::Init(const wchar_t*, const wchar_t* handle, const wchar_t*)
{
    // Cleared first so that a repeated Init without a usable picture does not keep the old one.
    handle_ = wxBitmap();
    if (handle && *handle)
    {
        wchar_t text[512];
        std::swprintf(text, 512, L"%ls/%ls", L"bitmap:keystonecontrol", handle);
        if (ZelResourcesService* resources = ZelResourcesService::Instance())
            if (wxImage* image = resources->CreateWxImage(Path(text), wxBITMAP_TYPE_ANY))
            {
                if (image->IsOk())
                    handle_ = wxBitmap(*image);
                // The image returned by CreateWxImage belongs to this caller, and the bitmap has
                // its own copy of the pixels, so it is deleted even when it is not usable.
                delete image;
            }
    }
    layout_.Init(handle_.IsOk() ? GPU::Vector2DI(handle_.GetWidth(), handle_.GetHeight())
                                : GPU::Vector2DI(0, 0));
    drag_ = KeystoneLayout::None;
    // Painting draws nothing until this is set, so it comes after the layout and picture are in
    // place and before the base class's Init.
    ready_ = true;
    ZelBitmapWidget::Init();
}

void ZelKeystoneControl::update()
{
    const wxSize size = GetClientSize();
    layout_.Update(GPU::Vector2DI(size.x, size.y));
    RefreshBackground();
}

void ZelKeystoneControl::updateAndRefresh()
{
    update();
    Refresh(true);
}

void ZelKeystoneControl::set(KeystoneLayout::Corner corner, const GPU::Vector2DF& value)
{
    const GPU::Vector2DF now = layout_.GetCorner(corner);
    // Compares with the stored corner, which may have been limited to its quarter. A value outside
    // it, or NaN, therefore never counts as unchanged and goes through SetCorner again.
    if (value.x == now.x && value.y == now.y)
        return;
    layout_.SetCorner(corner, value);
    update();
    Refresh(true);
}

void ZelKeystoneControl::doPaintBackground(wxDC& dc)
{
    if (!ready_)
        return;
    const wxSize size = GetClientSize();
    const int w = size.x, h = size.y;
    const wxBrush field(wxColour(0, 0, 51), wxBRUSHSTYLE_SOLID);
    dc.SetBrush(field);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(0, 0, w, h);
    dc.SetPen(*wxBLACK_PEN);
    // One pixel larger than the client area, so the right and bottom edges fall outside and the
    // black line shows only at the top and left.
    dc.DrawRectangle(0, 0, w + 1, h + 1);
    if (!IsActive())
        return;
    using K = KeystoneLayout;
    const wxPoint points[4] = {
        wxPoint(layout_.GetPoint(K::TopLeft).x, layout_.GetPoint(K::TopLeft).y),
        wxPoint(layout_.GetPoint(K::TopRight).x, layout_.GetPoint(K::TopRight).y),
        wxPoint(layout_.GetPoint(K::BottomLeft).x, layout_.GetPoint(K::BottomLeft).y),
        wxPoint(layout_.GetPoint(K::BottomRight).x, layout_.GetPoint(K::BottomRight).y)};
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    wxPen dashed(*wxGREY_PEN);
    dashed.SetStyle(wxPENSTYLE_SHORT_DASH);
    dc.SetPen(dashed);
    // The points are stored row by row, so the order 0, 1, 3, 2 goes round the outline; 0, 1, 2, 3
    // would cross it.
    dc.DrawLine(points[0], points[1]);
    dc.DrawLine(points[1], points[3]);
    dc.DrawLine(points[3], points[2]);
    dc.DrawLine(points[2], points[0]);
    const GPU::Vector2DI handle = layout_.GetHandleSize();
    for (const wxPoint& p : points)
    {
        if (handle_.IsOk())
            dc.DrawBitmap(handle_, p.x - handle.x / 2, p.y - handle.y / 2, true);
        else
        {
            // Without its picture a handle is a white square outline where it is hit-tested.
            dc.SetPen(*wxWHITE_PEN);
            dc.DrawRectangle(p.x - handle.x / 2, p.y - handle.y / 2, handle.x, handle.y);
        }
    }
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    // Needed after the loop, which leaves the dashed grey pen in place when the handles are
    // pictures.
    dc.SetPen(*wxWHITE_PEN);
    const int x5 = static_cast<int>(0.05 * w), x95 = static_cast<int>(0.95 * w),
              xm = static_cast<int>(0.5 * w);
    const int y5 = static_cast<int>(0.05 * h), y95 = static_cast<int>(0.95 * h),
              ym = static_cast<int>(0.5 * h);
    dc.DrawRectangle(x5, y5, x95 - x5 + 1, y95 - y5 + 1);
    // These two quarters supply both centre lines. At width 200, x5 is 10, xm 100 and x95 190: the
    // upper left one covers columns 10 to 99 and the lower right one 99 to 190, so their inner
    // edges meet in column 99 and form a full cross.
    dc.DrawRectangle(x5, y5, xm - x5, ym - y5);
    dc.DrawRectangle(xm - 1, ym - 1, x95 - xm + 2, y95 - ym + 2);
}

void ZelKeystoneControl::OnMouseDown(wxMouseEvent& event)
{
    drag_ = layout_.HitTest(event.GetX(), event.GetY());
    if (drag_ == KeystoneLayout::None)
        return;
    lastMouse_ = event.GetPosition();
    if (!HasCapture())
        CaptureMouse();
}

void ZelKeystoneControl::OnMouseUp(wxMouseEvent& event)
{
    if (drag_ == KeystoneLayout::None)
        return;
    // A busy window may see the release before the last moves: the drag ends where it is.
    if (event.GetPosition() != lastMouse_)
        OnMouseMove(event);
    // Cleared only after the last move, since OnMouseMove ignores calls without a dragged corner.
    drag_ = KeystoneLayout::None;
    if (HasCapture())
        ReleaseMouse();
}

// The capture has already been taken away, so nothing is released; the corner stays where the last
// accepted step put it.
void ZelKeystoneControl::onCaptureLost(wxMouseCaptureLostEvent&)
{
    drag_ = KeystoneLayout::None;
}

void ZelKeystoneControl::OnMouseMove(wxMouseEvent& event)
{
    if (drag_ == KeystoneLayout::None)
        return;
    const wxPoint d = event.GetPosition() - lastMouse_;
    const wxSize size = GetClientSize();
    layout_.Update(GPU::Vector2DI(size.x, size.y));
    // A refused step leaves lastMouse_ alone, so the movement adds up: from x = 50, a refused move
    // to 51 followed by one to 53 asks for a step of 3.
    if (!layout_.DragStep(drag_, d.x, d.y))
        return;
    // Sent after the layout has taken the step, so a listener reads the new corners; the update
    // that follows also covers a corner the listener changes.
    EditorSkins::SendScroll(*this, wxEVT_SCROLL_THUMBTRACK);
    update();
    Refresh(true);
    lastMouse_ = event.GetPosition();
}
