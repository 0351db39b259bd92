/*
 * Two turning knobs over one set of rules. Each keeps a position in its integer range and hands
 * the channel the matching value from 0 to 1; the position picks one of 21 frames of a picture
 * strip. SetValue goes from value to position, a drag from position to value, and only the drag
 * sends a scroll event. ZelRotaryButton draws its frame and label in the foreground, while
 * RUDRotaryButton draws its frame into the background and must refresh that as well.
 */
#include "UIBase/Widgets/ZelRotaryButton.h"

#include <algorithm>
#include <cmath>

#include <wx/dc.h>

#include "Application/MappingEvents.h"
#include "Framework/BitmapResourceService.h"
#include "Framework/Path.h"
#include "UIBase/Bitmaps/ZelMultiBitmap.h"
#include "UIBase/Theme/ThemeManager.h"
#include "UIBase/Widgets/EditorSkins.h"
#include "UIBase/Widgets/EditorValues.h"

wxIMPLEMENT_DYNAMIC_CLASS(ZelRotaryButton, ZelBitmapWidget);
wxIMPLEMENT_DYNAMIC_CLASS(RUDRotaryButton, ZelBitmapWidget);

namespace RotaryRules
{
// NaN needs its own test because std::clamp would hand it back unchanged. The minimum must not
// exceed the maximum.
float Clamp(float position, int minimum, int maximum)
{
    if (std::isnan(position))
        return static_cast<float>(minimum);
    return std::clamp(position, static_cast<float>(minimum), static_cast<float>(maximum));
}

// Cuts to a whole position: in a range of 0 to 255, 0.5 gives 127.5 and so 127.
float PositionForValue(float value, int minimum, int maximum)
{
    return Clamp(std::trunc(static_cast<float>(maximum - minimum) * value + static_cast<float>(minimum)),
                 minimum, maximum);
}

// The opposite way, without rounding. The range must not be empty, as its width is the divisor.
// Position 127 of 0 to 255 gives about 0.498, so a trip through both functions need not return the
// same value.
float ValueForPosition(float position, int minimum, int maximum)
{
    return (position - static_cast<float>(minimum)) / static_cast<float>(maximum - minimum);
}

// Rounds up, so frame 0 shows only at the minimum: in a range of 0 to 255, position 1 already
// gives frame 1.
int FrameUp(float position, int minimum, int maximum)
{
    return static_cast<int>(
        std::ceil(ValueForPosition(Clamp(position, minimum, maximum), minimum, maximum) * 20.0f));
}

// Rounds down, so frame 20 shows only at the maximum: in a range of 0 to 255, position 12 still
// gives frame 0 and 13 gives frame 1.
int FrameCut(float position, int minimum, int maximum)
{
    return static_cast<int>(ValueForPosition(Clamp(position, minimum, maximum), minimum, maximum) * 20.0f);
}

wxString Label(float position, bool bipolar)
{
    // Scaled for positions from 0 to 255. The bipolar label reads 0 at 127, 100 at 255 and -99 at
    // 0; the other reads 0 to 100.
    const double shown = bipolar ? (position - 127.0) * 0.78125 : position * 0.39215686;
    return wxString::Format(wxS("%2.0f"), shown);
}
} // namespace RotaryRules

namespace
{
// The knobs' strips and inactive pictures, by type; loaded by the first knob.
struct KnobSkins
{
    bool loaded = false;
    ZelMultiBitmap strips[3];
    std::shared_ptr<const wxBitmap> inactive[3];
};

KnobSkins& knobSkins()
{
    static KnobSkins skins;
    // ReleaseSkins clears this flag, so the next call loads the pictures again.
    if (!skins.loaded)
    {
        const wchar_t* const folders[3] = {L"bitmap:rotary/positive/", L"bitmap:rotary/negative_positive/",
                                           L"bitmap:rotary/negative_positive_mini/"};
        // The index is the knob's type_, so the folders must stay in the order of the type values.
        for (int t = 0; t < 3; ++t)
        {
            skins.strips[t].Init(Path(folders[t], true), L"", 21, wxBITMAP_TYPE_PNG);
            skins.inactive[t] = BitmapResourceService::Instance()->GetBitmap(
                Path((std::wstring(folders[t]) + L"0.png").c_str(), true));
        }
        skins.loaded = true;
    }
    return skins;
}

// The plain knob's strip lives while a plain knob does.
struct PlainSkins
{
    int users = 0;
    ZelMultiBitmap strip;
    std::shared_ptr<const wxBitmap> inactive;
};

PlainSkins& plainSkins()
{
    static PlainSkins skins;
    return skins;
}

// The range test also takes the -1 that CurrentFrame gives for an inactive knob. The strip keeps
// ownership: the pointer is good only while the strip holds the frame.
const wxBitmap* frameOf(const ZelMultiBitmap& strip, int index)
{
    if (index < 0 || index >= strip.GetCount())
        return nullptr;
    const std::shared_ptr<wxBitmap>& frame = strip.GetBitmap(index);
    return frame && frame->IsOk() ? frame.get() : nullptr;
}
} // namespace

ZelRotaryButton::ZelRotaryButton() : ZelBitmapWidget(false), AssignableWidget(this)
{
    knobSkins();
    Channel::SetValue(0.0f, false);
    Bind(wxEVT_LEFT_DOWN, &ZelRotaryButton::OnMouseDown, this);
    drag_.BindEnd(*this);
    Bind(wxEVT_MOTION, &ZelRotaryButton::OnMouseMove, this);
    Bind(wxEVT_ENTER_WINDOW, &ZelRotaryButton::OnEnter, this);
    Bind(wxEVT_LEAVE_WINDOW, &ZelRotaryButton::OnLeave, this);
    BindLearnEvents(true);
}

// The pictures sit in a static object, so without this call they would live until the program
// ends.
void ZelRotaryButton::ReleaseSkins()
{
    KnobSkins& skins = knobSkins();
    for (int t = 0; t < 3; ++t)
    {
        skins.strips[t] = ZelMultiBitmap();
        skins.inactive[t].reset();
    }
    skins.loaded = false;
}

void ZelRotaryButton::initSize()
{
    // Without the first frame of the Positive strip the knob keeps its present size.
    if (const wxBitmap* first = frameOf(knobSkins().strips[Positive], 0))
    {
        SetSize(first->GetSize());
        SetMinSize(first->GetSize());
    }
}

void ZelRotaryButton::SetValue(float value, bool mark)
{
    value = EditorValues::Unit(value);
    // The position is cut to a whole step while the channel gets the value itself: with 0 to 255,
    // setting 0.5 leaves position 127 and value 0.5.
    position_ = RotaryRules::PositionForValue(value, minimum_, maximum_);
    const float before = GetValue();
    Channel::SetValue(value, mark);
    if (value != before)
        Refresh(false);
}

void ZelRotaryButton::SetActive(bool active)
{
    if (active == IsActive())
        return;
    ZelBitmapWidget::SetActive(active);
}

bool ZelRotaryButton::SetBackgroundColour(const wxColour& colour)
{
    RefreshBackground();
    const bool changed = ZelBitmapWidget::SetBackgroundColour(colour);
    Refresh(true);
    return changed;
}

int ZelRotaryButton::CurrentFrame() const
{
    return IsActive() ? RotaryRules::FrameUp(position_, minimum_, maximum_) : -1;
}

void ZelRotaryButton::doPaintForeground(wxDC& dc)
{
    const KnobSkins& skins = knobSkins();
    if (!IsActive())
    {
        if (const auto& inactive = skins.inactive[type_]; inactive && inactive->IsOk())
            dc.DrawBitmap(*inactive, 0, 0, true);
    }
    else
    {
        // Keeps the frame and the label inside the range as it is at the time of painting.
        position_ = RotaryRules::Clamp(position_, minimum_, maximum_);
        if (const wxBitmap* frame = frameOf(skins.strips[type_], CurrentFrame()))
        {
            dc.DrawBitmap(*frame, 0, 0, true);
            if (ThemeManager::Instance()->tinyFont.IsOk())
                dc.SetFont(ThemeManager::Instance()->tinyFont);
            dc.SetTextForeground(wxColour(167, 168, 168, 255));
            // Every type but Positive gets the label that counts from the middle.
            dc.DrawLabel(RotaryRules::Label(position_, type_ != Positive), wxRect(18, 20, 30, 17),
                         wxALIGN_LEFT | wxALIGN_TOP);
        }
    }
    drawMappingOverlay(dc);
}

void ZelRotaryButton::OnMouseDown(wxMouseEvent& event)
{
    // Tested before the active state, so an inactive knob can still take the focus for a mapping.
    if (GetLearnModeSeen() != 0)
    {
        SetFocus();
        return;
    }
    // An inactive knob only shows its inactive picture: it is not turned either.
    if (!IsActive())
        return;
    // Alt and click resets the mapped value and starts no drag.
    if (event.AltDown())
    {
        ResetValue(GetMappingTarget());
        return;
    }
    drag_.Begin(*this, event);
}

void ZelRotaryButton::OnMouseMove(wxMouseEvent& event)
{
    if (!drag_.IsDragging())
        return;
    const wxPoint step = drag_.Step(event);
    // Right and up both raise the position: a step of 3 right and 2 up adds 5.
    position_ += static_cast<float>(step.x - step.y);
    position_ = RotaryRules::Clamp(position_, minimum_, maximum_);
    Channel::SetValue(RotaryRules::ValueForPosition(position_, minimum_, maximum_), true);
    EditorSkins::SendScroll(*this, wxEVT_SCROLL_THUMBTRACK, static_cast<int>(position_));
    Refresh(false);
}

void ZelRotaryButton::OnEnter(wxMouseEvent& event)
{
    ZelInfoProvider::OnEnter(*this, event, -1.0f);
}

void ZelRotaryButton::OnLeave(wxMouseEvent& event)
{
    ZelInfoProvider::OnLeave(*this, event);
}

RUDRotaryButton::RUDRotaryButton() : ZelBitmapWidget(false)
{
    PlainSkins& skins = plainSkins();
    // The first plain knob loads the shared strip, and the destructor of the last one frees it.
    // Every constructor must count itself here to keep the two in balance.
    if (skins.users++ == 0)
    {
        skins.strip.Init(Path(L"bitmap:rotary/positive", true), L"", 21, wxBITMAP_TYPE_PNG);
        skins.inactive =
            BitmapResourceService::Instance()->GetBitmap(Path(L"bitmap:rotary/positive/0.png", true));
    }
    Channel::SetValue(0.0f, false);
    Bind(wxEVT_LEFT_DOWN, &RUDRotaryButton::OnMouseDown, this);
    drag_.BindEnd(*this);
    Bind(wxEVT_MOTION, &RUDRotaryButton::OnMouseMove, this);
}

RUDRotaryButton::~RUDRotaryButton()
{
    PlainSkins& skins = plainSkins();
    if (--skins.users == 0)
    {
        skins.strip = ZelMultiBitmap();
        skins.inactive.reset();
    }
}

void RUDRotaryButton::SetValue(float value, bool mark)
{
    value = EditorValues::Unit(value);
    position_ = RotaryRules::PositionForValue(value, minimum_, maximum_);
    const float before = GetValue();
    Channel::SetValue(value, mark);
    if (value != before)
    {
        // The frame is part of this knob's background.
        RefreshBackground();
        Refresh(false);
    }
}

int RUDRotaryButton::CurrentFrame() const
{
    return IsActive() ? RotaryRules::FrameCut(position_, minimum_, maximum_) : -1;
}

void RUDRotaryButton::doPaintBackground(wxDC& dc)
{
    // The frame is drawn with its mask, so the ground is filled first; otherwise the previous
    // frame would show through.
    dc.SetBrush(wxBrush(GetBackgroundColour()));
    dc.SetPen(*wxTRANSPARENT_PEN);
    const wxSize size = GetClientSize();
    dc.DrawRectangle(0, 0, size.x, size.y);
    const PlainSkins& skins = plainSkins();
    if (IsActive())
    {
        if (const wxBitmap* frame = frameOf(skins.strip, CurrentFrame()))
            dc.DrawBitmap(*frame, 0, 0, true);
    }
    else if (skins.inactive && skins.inactive->IsOk())
        dc.DrawBitmap(*skins.inactive, 0, 0, true);
}

void RUDRotaryButton::OnMouseDown(wxMouseEvent& event)
{
    if (!IsActive())
        return;
    drag_.Begin(*this, event);
}

void RUDRotaryButton::OnMouseMove(wxMouseEvent& event)
{
    if (!drag_.IsDragging())
        return;
    const wxPoint step = drag_.Step(event);
    // Right and down both raise the position, at half a unit per pixel, so it can rest between
    // whole steps.
    position_ += static_cast<float>((step.x + step.y) * 0.5);
    position_ = RotaryRules::Clamp(position_, minimum_, maximum_);
    // The channel is set directly because this class's SetValue would cut the position to a whole
    // step and lose the half units of a slow drag.
    Channel::SetValue(RotaryRules::ValueForPosition(position_, minimum_, maximum_), true);
    EditorSkins::SendScroll(*this, wxEVT_SCROLL_THUMBTRACK, static_cast<int>(position_));
    RefreshBackground();
    Refresh(false);
}
