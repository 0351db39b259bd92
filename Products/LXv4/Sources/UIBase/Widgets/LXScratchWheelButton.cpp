/*
 * Draws an endless wheel and turns mouse drags into a channel value. A drag step moves position_
 * through ScratchWheelRules::Turn, the channel value is derived from that position, and a scroll
 * event then tells the owner. In the other direction SetValue derives position_ from a given
 * value. Painting picks one of five pictures from the wrapped position, or the inactive one. The
 * pictures are shared by the wheels through a counted static.
 */
#include "UIBase/Widgets/LXScratchWheelButton.h"

#include <cmath>

#include <wx/dc.h>

#include "Application/MappingEvents.h"
#include "Framework/BitmapResourceService.h"
#include "Framework/Path.h"
#include "UIBase/Bitmaps/ZelMultiBitmap.h"
#include "UIBase/Widgets/EditorSkins.h"
#include "UIBase/Widgets/EditorValues.h"
#include "UIBase/Widgets/ZelRotaryButton.h"

wxIMPLEMENT_DYNAMIC_CLASS(LXScratchWheelButton, ZelBitmapWidget);

namespace ScratchWheelRules
{
// A position already in range is kept, so maximum itself stays as it is. With 0 to 255, 600 lies
// 345 above the top, which takes two turns of 255 and gives 90; -10 takes one turn up and gives
// 245. A non-finite position or an empty range gives minimum.
float Wrap(float position, int minimum, int maximum)
{
    if (!std::isfinite(position))
        return static_cast<float>(minimum);
    // As many whole turns as it takes: one fast drag event can carry the wheel round more than once.
    const double span = static_cast<double>(maximum) - minimum;
    if (span <= 0.0)
        return static_cast<float>(minimum);
    double p = position;
    if (p > maximum)
        p -= span * std::ceil((p - maximum) / span);
    if (p < minimum)
        p += span * std::ceil((minimum - p) / span);
    return static_cast<float>(p);
}

float Turn(float position, int dx, int dy, int minimum, int maximum)
{
    const double turned = static_cast<double>(position) + 0.5 * static_cast<double>(dx + dy);
    return Wrap(static_cast<float>(turned), minimum, maximum);
}

// Position 100 gives 100 / 3 = 33 and 33 % 5 = frame 3. Position 255 gives 85 % 5 = 0, the same
// frame as position 0, so the picture does not jump where the ends meet. The position must not lie
// below minimum, or the index could turn negative; CurrentFrame wraps it first.
int Frame(float position, int minimum)
{
    const int n = static_cast<int>(position - static_cast<float>(minimum));
    return (n / 3) % 5;
}
} // namespace ScratchWheelRules

namespace
{
// The frames live while a wheel does; the inactive picture to the end of the program.
struct WheelSkins
{
    int users = 0;
    ZelMultiBitmap frames;
    std::shared_ptr<const wxBitmap> inactive;
};

WheelSkins& wheelSkins()
{
    static WheelSkins skins;
    return skins;
}
} // namespace

LXScratchWheelButton::LXScratchWheelButton() : ZelBitmapWidget(false), AssignableWidget(this)
{
    WheelSkins& skins = wheelSkins();
    // The count goes up however the test ends. A later wheel loads again only if the strip is
    // still empty.
    if (skins.users++ == 0 || skins.frames.GetCount() == 0)
    {
        skins.frames.Init(Path(L"bitmap:scratch/", true), L"jogwheel-", 5, wxBITMAP_TYPE_PNG);
        skins.inactive =
            BitmapResourceService::Instance()->GetBitmap(Path(L"bitmap:scratch/jogwheel-0.png", true));
    }
    Channel::SetValue(0.0f, false);
    Bind(wxEVT_LEFT_DOWN, &LXScratchWheelButton::OnMouseDown, this);
    drag_.BindEnd(*this);
    Bind(wxEVT_MOTION, &LXScratchWheelButton::OnMouseMove, this);
    BindLearnEvents(true);
    // The empty handler does not skip the event, so menu commands end here instead of travelling
    // on to the parent window.
    Bind(wxEVT_MENU, [](wxCommandEvent&) {});
}

LXScratchWheelButton::~LXScratchWheelButton()
{
    WheelSkins& skins = wheelSkins();
    if (--skins.users == 0)
        skins.frames = ZelMultiBitmap();
}

void LXScratchWheelButton::SetValue(float value, bool notify)
{
    value = EditorValues::Unit(value);
    position_ = RotaryRules::PositionForValue(value, minimum_, maximum_);
    // The old value has to be read before the channel takes the new one, or the test for a repaint
    // would find no difference.
    const float before = GetValue();
    Channel::SetValue(value, notify);
    if (value != before)
        Refresh(false);
}

void LXScratchWheelButton::SetActive(bool active)
{
    if (active != IsActive())
        ZelBitmapWidget::SetActive(active);
}

bool LXScratchWheelButton::SetBackgroundColour(const wxColour& colour)
{
    const bool changed = ZelBitmapWidget::SetBackgroundColour(colour);
    Refresh(true);
    return changed;
}

int LXScratchWheelButton::CurrentFrame() const
{
    return IsActive()
               ? ScratchWheelRules::Frame(ScratchWheelRules::Wrap(position_, minimum_, maximum_), minimum_)
               : -1;
}

void LXScratchWheelButton::doPaintForeground(wxDC& dc)
{
    const WheelSkins& skins = wheelSkins();
    if (IsActive())
    {
        position_ = ScratchWheelRules::Wrap(position_, minimum_, maximum_);
        const int index = CurrentFrame();
        // A strip that loaded with fewer pictures draws nothing for the missing index.
        if (index < skins.frames.GetCount())
            if (const std::shared_ptr<wxBitmap>& frame = skins.frames.GetBitmap(index);
                frame && frame->IsOk())
                dc.DrawBitmap(*frame, 0, 0, true);
    }
    else if (skins.inactive && skins.inactive->IsOk())
        dc.DrawBitmap(*skins.inactive, 0, 0, true);
    drawMappingOverlay(dc);
}

void LXScratchWheelButton::OnMouseDown(wxMouseEvent& event)
{
    if (GetLearnModeSeen() != 0)
    {
        SetFocus();
        return;
    }
    // An inactive wheel only looks inactive: it is not turned either.
    if (!IsActive())
        return;
    drag_.Begin(*this, event);
}

void LXScratchWheelButton::OnMouseMove(wxMouseEvent& event)
{
    if (!drag_.IsDragging())
        return;
    const wxPoint step = drag_.Step(event);
    position_ = ScratchWheelRules::Turn(position_, step.x, step.y, minimum_, maximum_);
    // The channel is set directly, not through this class's SetValue, which would compute
    // position_ back from the value. The value is in place before the scroll event goes out,
    // because the owner reads it in response.
    Channel::SetValue(RotaryRules::ValueForPosition(position_, minimum_, maximum_), true);
    EditorSkins::SendScroll(*this, wxEVT_SCROLL_THUMBTRACK, static_cast<int>(position_));
    Refresh(true);
}
