/*
 * Paints the masking editor and connects it to the mouse and to mapping, while the layout object
 * holds the values and geometry. Init loads the cursor pictures, sets up the layout and prepares
 * one row of colours per ramp; doPaintBackground later rotates the fitting row into place. Setters
 * and drag steps both change the layout and then call changed to repaint, but only a drag step
 * sends a scroll event.
 */
#include "UIBase/Widgets/RUDMaskingControl.h"

#include <wx/dc.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/window.h>

#include "UIBase/Widgets/EditorSkins.h"

wxIMPLEMENT_DYNAMIC_CLASS(RUDMaskingControl, ZelBitmapWidget);

namespace
{
// The order fixes the target numbers 0, 1 and 2 that learnBands and learnTargetAt use; reorder all
// three together.
const wchar_t* const kMenuNames[3] = {L"Center", L"Width", L"Smooth"};
} // namespace

RUDMaskingControl::RUDMaskingControl() : LearnableEditorShell(kMenuNames) {}

void RUDMaskingControl::Init(const wchar_t* topLeft, const wchar_t* topRight, const wchar_t* bottomLeft,
                             const wchar_t* bottomRight, const wchar_t*, const wchar_t*)
{
    const wchar_t* names[4] = {topLeft, topRight, bottomLeft, bottomRight};
    for (int i = 0; i < 4; ++i)
        cursors_[i] = EditorSkins::Load(L"bitmap:maskingcontrol", names[i]);
    // A missing cursor picture is drawn as nothing but keeps a grabbable 8 × 8 place.
    GPU::Vector2DI cursor = EditorSkins::SizeOf(cursors_[0]);
    if (cursor.x <= 0 || cursor.y <= 0)
        cursor = GPU::Vector2DI(8, 8);
    const wxSize size = GetSize();
    // This also resets position, width, smooth and mode, so values set before Init are lost.
    layout_.Init(GPU::Vector2DI(size.x, size.y), cursor);
    endDrag();
    const int w = layout_.HasRamp() ? layout_.GetRampSize().x : 0;
    // Both rows hold three bytes per pixel, grey repeated for red, green and blue, so painting can
    // use either with the same loop. Without a ramp they stay empty.
    hueRamp_.assign(static_cast<std::size_t>(w) * 3, 0);
    greyRamp_.assign(static_cast<std::size_t>(w) * 3, 0);
    for (int i = 0; i < w; ++i)
    {
        MaskingLayout::HuePixel(i, w, &hueRamp_[static_cast<std::size_t>(i) * 3]);
        const unsigned char grey = MaskingLayout::GreyPixel(i, w);
        for (int c = 0; c < 3; ++c)
            greyRamp_[static_cast<std::size_t>(i) * 3 + c] = grey;
    }
    SetRegion(74);
    ZelBitmapWidget::Init();
    changed();
}

void RUDMaskingControl::changed()
{
    RefreshBackground();
    Refresh(true);
}

void RUDMaskingControl::SetPosition(float value)
{
    // The raw argument is compared with the stored, clamped value: a repeated 1 is ignored, but a
    // repeated 1.5 is stored as 1 and repainted each time.
    if (value == layout_.GetPosition())
        return;
    layout_.SetPosition(value);
    changed();
}

void RUDMaskingControl::SetWidth(float value)
{
    if (value == layout_.GetWidth())
        return;
    layout_.SetWidth(value);
    changed();
}

void RUDMaskingControl::SetSmooth(float value)
{
    if (value == layout_.GetSmooth())
        return;
    layout_.SetSmooth(value);
    changed();
}

void RUDMaskingControl::SetMode(Mode mode)
{
    if (mode == layout_.GetMode())
        return;
    layout_.SetMode(mode);
    changed();
}

void RUDMaskingControl::doPaintBackground(wxDC& dc)
{
    const GPU::Vector2DI ramp = layout_.GetRampSize();
    const wxSize window = GetClientSize();
    const wxRect frame((window.x - ramp.x) / 2, (window.y - ramp.y) / 2, ramp.x, ramp.y);
    const int mode = layout_.GetMode();
    // Inactive or without masking, the control shows a plain grey frame with neither ramp nor
    // cursors.
    if (mode == MaskingLayout::NoMasking || !IsActive())
    {
        dc.SetPen(wxPen(wxColour(63, 68, 69), 1, wxPENSTYLE_SOLID));
        dc.SetBrush(wxBrush(wxColour(77, 83, 84), wxBRUSHSTYLE_SOLID));
        dc.DrawRoundedRectangle(frame, 2.0);
        dc.DrawRectangle(frame);
        return;
    }
    if (mode < 0 || mode > MaskingLayout::ChrominanceReject)
        return;
    if (layout_.HasRamp())
    {
        const std::vector<unsigned char>& row = mode >= MaskingLayout::ChrominancePass ? hueRamp_ : greyRamp_;
        const int w = ramp.x;
        const int r = layout_.GetRampRotation();
        // The false skips clearing the image, which is fine because the loops below write every
        // byte.
        wxImage image(w, ramp.y, false);
        unsigned char* data = image.GetData();
        for (int y = 0; y < ramp.y; ++y)
            for (int x = 0; x < w; ++x)
            {
                // Rotated to the right by r: position x shows ramp pixel x - r.
                const int source = (x - r + w) % w;
                for (int c = 0; c < 3; ++c)
                    data[(static_cast<std::size_t>(y) * w + x) * 3 + c] =
                        row[static_cast<std::size_t>(source) * 3 + c];
            }
        const GPU::Vector2DI origin = layout_.GetRampOrigin();
        dc.DrawBitmap(wxBitmap(image), origin.x, origin.y, false);
    }
    // Drawn after the ramp so that they lie on top of it.
    for (int i = 0; i < 4; ++i)
        if (cursors_[i])
            dc.DrawBitmap(*cursors_[i], layout_.GetCursor(i).x, layout_.GetCursor(i).y, true);
    // A transparent brush leaves only the outlines; a solid one would cover the ramp.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(wxPen(wxColour(35, 38, 38), 1, wxPENSTYLE_SOLID));
    dc.DrawRoundedRectangle(frame, 2.0);
    dc.DrawRectangle(frame);
}

void RUDMaskingControl::doPaintForeground(wxDC& dc)
{
    drawMappingOverlay(dc);
}

void RUDMaskingControl::learnBands(wxRect bands[3]) const
{
    const wxSize size = GetClientSize();
    // For a height of 90, t is 30: width takes rows 0 to 28, centre 30 to 58 and smooth 61 to 89,
    // with thin gaps between them.
    const int t = size.y / 3;
    // Bands top to bottom: width, centre, smooth; the targets are held centre, width, smooth.
    bands[0] = wxRect(0, t, size.x, t - 1);
    bands[1] = wxRect(0, 0, size.x, t - 1);
    bands[2] = wxRect(0, 2 * t + 1, size.x, t - 1);
}

int RUDMaskingControl::learnTargetAt(const wxPoint& at)
{
    const MaskingLayout::SubTarget sub = MaskingLayout::LearnTargetAt(at.y, GetClientSize().y);
    // Translates the layout's top-to-bottom order into target numbers: at height 90, a click at y
    // 10 falls in the width third and gives 1.
    return sub == MaskingLayout::WidthTarget ? 1 : sub == MaskingLayout::CenterTarget ? 0 : 2;
}

int RUDMaskingControl::grab(int x, int y)
{
    // None keeps an inactive control from being dragged, since DragStep refuses it.
    return IsActive() ? layout_.HitTest(x, y) : MaskingLayout::None;
}

bool RUDMaskingControl::dragStep(int handle, int dx, int dy)
{
    if (!layout_.DragStep(static_cast<MaskingLayout::Drag>(handle), dx, dy))
        return false;
    // The layout already holds the new values here, so a handler that reads the control gets them.
    // A step that DragStep refuses sends no event.
    EditorSkins::SendScroll(*this, wxEVT_SCROLL_THUMBTRACK);
    changed();
    return true;
}
