/*
 * Implements a family of skinned two-state buttons that share one press, state and paint path.
 * Init fills the skin sets from image files; a press flips the state and then sends the toggle
 * event, while values set by the model change the state without that event. Painting asks the
 * virtual CurrentSkin what to draw, so most variants only change how that picture is chosen. The
 * label and stretchable variants replace the painting too, and still finish with the mapping
 * overlay.
 */
#include "UIBase/Widgets/RUDToggleButton.h"

#include <algorithm>
#include <cmath>

#include <wx/dc.h>

#include "Application/MappingEvents.h"
#include "Framework/BitmapResourceService.h"
#include "Framework/Path.h"
#include "UIBase/Widgets/ZelAuiArtTools.h"

// Registers the classes with the wxWidgets runtime type system, which creates objects by class
// name through the default constructor, so each class must keep one.
wxIMPLEMENT_DYNAMIC_CLASS(RUDToggleButton, ZelBitmapWidget);
wxIMPLEMENT_DYNAMIC_CLASS(RUDSwitchToggleButton, RUDToggleButton);
wxIMPLEMENT_DYNAMIC_CLASS(RUDBlinkToggleButton, RUDToggleButton);
wxIMPLEMENT_DYNAMIC_CLASS(RMSTCToggleButton, RUDToggleButton);
wxIMPLEMENT_DYNAMIC_CLASS(RUDLabelToggleButton, RUDToggleButton);
wxIMPLEMENT_DYNAMIC_CLASS(ZelVScaleToggleButton, RUDToggleButton);

namespace
{
std::wstring named(const wchar_t* pattern, const wchar_t* name)
{
    return wxString::Format(pattern, name ? name : L"").ToStdWstring();
}
} // namespace

// Inactive wins over on and off. The result is null when the chosen picture is empty, so callers
// must test it before drawing.
const wxBitmap* RUDToggleButton::SkinSet::For(bool active, bool isOn) const
{
    const SharedPicture& skin = !active ? disabled : isOn ? on : off;
    return skin.get();
}

std::shared_ptr<wxBitmap> RUDToggleButton::LoadIfPresent(const Path& folder, const std::wstring& file)
{
    if (!folder.IsDirectory())
        return nullptr;
    const Path path(std::wstring(folder.GetPath()) + L"/" + file);
    if (!path.Exists())
        return nullptr;
    return BitmapResourceService::Instance()->GetBitmap(path);
}

SharedPicture RUDToggleButton::FindIfPresent(const Path& folder, const std::wstring& file)
{
    if (!folder.IsDirectory())
        return SharedPicture();
    const Path path(std::wstring(folder.GetPath()) + L"/" + file);
    return path.Exists() ? SharedPicture(path.GetPath()) : SharedPicture();
}

// When neither an on nor a plain picture is found, set.on and set.off are left as they were, so
// callers pass a freshly reset set. An on picture without an off one leaves the off look empty;
// the plain picture is not tried then.
wxSize RUDToggleButton::LoadSkinSet(const Path& folder, const wchar_t* name, SkinSet& set)
{
    if (SharedPicture on = FindIfPresent(folder, named(L"%ls-on.png", name)))
    {
        set.on = on;
        set.off = FindIfPresent(folder, named(L"%ls-off.png", name));
    }
    else if (SharedPicture plain = FindIfPresent(folder, named(L"%ls.png", name)))
        set.on = set.off = plain;
    // The sizes are read from the files' headers: nothing is decoded before the first paint.
    wxSize size = set.on ? set.on.GetSize() : wxDefaultSize;
    if (SharedPicture disabled = FindIfPresent(folder, named(L"%ls-disabled.png", name)))
    {
        set.disabled = disabled;
        // The disabled picture has the last word on the size: with an on skin of 40 x 20 and a
        // disabled one of 42 x 20, the answer is 42 x 20.
        size = disabled.GetSize();
    }
    else
        set.disabled = set.off;
    return size;
}

RUDToggleButton::RUDToggleButton() : RUDToggleButton(false) {}

RUDToggleButton::RUDToggleButton(bool variant, bool doubleClickPresses)
    : ZelBitmapWidget(true), AssignableWidget(this), variant_(variant)
{
    bindEvents(doubleClickPresses);
}

void RUDToggleButton::bindEvents(bool doubleClickPresses)
{
    Bind(wxEVT_LEFT_DOWN, &RUDToggleButton::OnMouseDown, this);
    // The toolkit sends a double-click event in place of the second press, so without this binding
    // two quick clicks flip the button once instead of twice.
    if (doubleClickPresses)
        Bind(wxEVT_LEFT_DCLICK, &RUDToggleButton::OnMouseDown, this);
    Bind(wxEVT_LEFT_UP, &RUDToggleButton::OnMouseUp, this);
    // OnEnter is virtual, so binding the base member still reaches a subclass's override.
    Bind(wxEVT_ENTER_WINDOW, &RUDToggleButton::OnEnter, this);
    Bind(wxEVT_LEAVE_WINDOW, &RUDToggleButton::OnLeave, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &RUDToggleButton::onCaptureLost, this);
    BindLearnEvents(true);
}

bool RUDToggleButton::Init(const Path& folder, const wchar_t* name, ContextHelpRegion region)
{
    name_ = name ? name : L"";
    // Clears the pictures of an earlier Init, which LoadSkinSet would otherwise leave in place
    // when the new files are absent.
    skins_ = SkinSet();
    const wxSize size = LoadSkinSet(folder, name, skins_);
    // Without any skin the button keeps the size its resource gave it and draws nothing.
    if ((!variant_ || resizesOnInit_) && size.x > 0 && size.y > 0)
    {
        SetSize(size);
        SetMinSize(size);
    }
    SetRegion(region);
    RefreshBackground();
    Refresh(true);
    return static_cast<bool>(skins_.on);
}

// An unchanged state returns early, with neither a repaint nor a change mark. The state is stored
// before SetChanged, so whoever reacts to the mark reads the new value.
void RUDToggleButton::SetToggleValue(bool on)
{
    if (on == state_)
        return;
    state_ = on;
    Refresh(true);
    SetChanged(); // under the channel's mutex
}

void RUDToggleButton::SetValue(float value, bool notify)
{
    const bool on = StateFor(value);
    // Plain buttons ignore a value that gives the same state, such as 0.6 followed by 0.9.
    // Variants carry on, so they repaint and, with notify, mark a change every time.
    if (on == state_ && !variant_)
        return;
    state_ = on;
    if (notify)
        SetChanged();
    Refresh(true);
}

const wxBitmap* RUDToggleButton::CurrentSkin() const
{
    return skins_.For(IsActive(), GetValue() != 0.0f);
}

void RUDToggleButton::doPaintForeground(wxDC& dc)
{
    // Variants ignore the position given to SetOriginalPosition and draw at the corner.
    if (const wxBitmap* skin = CurrentSkin())
        dc.DrawBitmap(*skin, variant_ ? wxPoint(0, 0) : origin_, true);
    drawMappingOverlay(dc);
}

// Called after the state is set, since the event's number is read from GetValue.
void RUDToggleButton::announce()
{
    wxCommandEvent event(wxEVT_TOGGLEBUTTON, GetId());
    event.SetInt(static_cast<int>(GetValue()));
    event.SetEventObject(this);
    HandleWindowEvent(event);
}

void RUDToggleButton::OnMouseDown(wxMouseEvent&)
{
    // Learn mode is tested before activity, so an inactive button can still be selected for
    // learning.
    if (GetLearnModeSeen() != 0)
    {
        SetFocus();
        return;
    }
    if (!IsActive())
        return;
    SetToggleValue(!state_);
    announce();
    // In push mode the capture brings the release here even when the pointer has left the button.
    // HasCapture avoids capturing twice, which wxWidgets does not allow for one window.
    if (push_ && !HasCapture())
        CaptureMouse();
}

void RUDToggleButton::OnMouseUp(wxMouseEvent&)
{
    if (GetLearnModeSeen() != 0 || !IsActive() || !push_)
        return;
    // The capture is given back before the event goes out, so a handler that opens a window does
    // not run while this button still holds the mouse.
    if (HasCapture())
        ReleaseMouse();
    SetToggleValue(false);
    announce();
}

// wxWidgets requires a window that captures the mouse to handle this event and asserts otherwise,
// so the handler must stay bound even though it does nothing.
void RUDToggleButton::onCaptureLost(wxMouseCaptureLostEvent&) {}

void RUDToggleButton::OnEnter(wxMouseEvent& event)
{
    if (IsActive() || variant_)
        ZelInfoProvider::OnEnter(*this, event, -1.0f);
}

void RUDToggleButton::OnLeave(wxMouseEvent& event)
{
    if (IsActive() || variant_)
        ZelInfoProvider::OnLeave(*this, event);
}

bool RUDSwitchToggleButton::Init(const Path& folder, const wchar_t* firstName, const wchar_t* secondName,
                                 ContextHelpRegion region)
{
    // Only the first set can decide the window size and the base name; the size LoadSkinSet
    // answers for the second is dropped. Success needs an on skin in both sets.
    const bool first = RUDToggleButton::Init(folder, firstName, region);
    second_ = SkinSet();
    LoadSkinSet(folder, secondName, second_);
    return first && static_cast<bool>(second_.on);
}

void RUDSwitchToggleButton::SetBitmapChoice(int choice)
{
    if (choice == choice_)
        return;
    choice_ = choice;
    RefreshBackground();
    Refresh(true);
}

const wxBitmap* RUDSwitchToggleButton::CurrentSkin() const
{
    // Any choice other than 0 shows the second set, which is also the starting choice.
    return (choice_ != 0 ? second_ : skins_).For(IsActive(), GetValue() != 0.0f);
}

bool RUDBlinkToggleButton::Init(const Path& folder, const wchar_t* name, ContextHelpRegion region)
{
    const bool ok = RUDToggleButton::Init(folder, name, region);
    onBlink_ = LoadIfPresent(folder, named(L"%ls-on-blink.png", name));
    // The off-blink picture is looked for only when the on-blink one exists, so a lone off-blink
    // file has no effect.
    offBlink_ = onBlink_ ? LoadIfPresent(folder, named(L"%ls-off-blink.png", name)) : nullptr;
    return ok;
}

void RUDBlinkToggleButton::Trigger(double time)
{
    if (!blinking)
        return;
    // A negative lastFlip_ means no time has been seen yet: the first call while blinking only
    // starts the clock. With calls at 10.0, 10.3 and 10.5, the phase flips at 10.5.
    if (lastFlip_ < 0.0)
    {
        lastFlip_ = time;
        return;
    }
    if (time - lastFlip_ < 0.5)
        return;
    phase_ = !phase_;
    lastFlip_ = time;
    RefreshBackground();
    Refresh(true);
}

const wxBitmap* RUDBlinkToggleButton::CurrentSkin() const
{
    // Phase and clock survive when blinking is switched off, so blinking has to be tested here as
    // well. In the blink phase a missing picture gives null, and no skin is drawn.
    if (IsActive() && blinking && phase_)
    {
        const std::shared_ptr<wxBitmap>& skin = GetValue() != 0.0f ? onBlink_ : offBlink_;
        return skin ? skin.get() : nullptr;
    }
    return RUDToggleButton::CurrentSkin();
}

void RMSTCToggleButton::OnEnter(wxMouseEvent&)
{
    DoSetToolTipText(toolTip_);
}

// The second argument leaves double clicks unbound. As a variant the button would not take its
// size from its skins, so resizesOnInit_ turns that back on.
RUDLabelToggleButton::RUDLabelToggleButton() : RUDToggleButton(true, false)
{
    resizesOnInit_ = true;
}

void RUDLabelToggleButton::SetLabelText(wxString& text)
{
    if (text != label_)
        label_ = text;
}

// The colour is set even when the answer is false. The paint code relies on true meaning that
// CurrentSkin is not null.
bool RUDLabelToggleButton::LabelLook(wxColour& colour) const
{
    if (!IsActive())
        colour = wxColour(80, 80, 80);
    else if (GetValue() != 0.0f)
        colour = *wxBLACK;
    else
        colour = wxColour(192, 192, 192);
    return CurrentSkin() != nullptr;
}

wxPoint RUDLabelToggleButton::LabelOrigin(int textHeight, int faceHeight)
{
    constexpr int kLeft = 5, kTop = 6;
    // On a face 24 high, a line of 16 fits (6 + 16 = 22) and goes to y 6, while a line of 20 does
    // not (26) and is centred at y 2. A line taller than the face starts at 0.
    if (kTop + textHeight <= faceHeight)
        return wxPoint(kLeft, kTop);
    return wxPoint(kLeft, std::max(0, (faceHeight - textHeight) / 2));
}

wxRect RUDLabelToggleButton::FitLabel(wxDC& dc, int faceHeight) const
{
    // The toolkit's default font may be taller than the faces were drawn for: the label keeps at
    // least a pixel above and below it.
    const wxSize extent = ZelAuiArtTools::FitFontToHeight(dc, GetFont(), label_, faceHeight - 2);
    return wxRect(LabelOrigin(extent.y, faceHeight), extent);
}

void RUDLabelToggleButton::doPaintForeground(wxDC& dc)
{
    wxColour colour;
    if (LabelLook(colour))
    {
        const wxBitmap& skin = *CurrentSkin();
        dc.DrawBitmap(skin, 0, 0, true);
        dc.SetTextForeground(colour);
        // FitLabel runs while the arguments are evaluated, so its font is already set on dc when
        // the text is drawn.
        dc.DrawText(label_, FitLabel(dc, skin.GetHeight()).GetTopLeft());
    }
    drawMappingOverlay(dc);
}

// With h 200, top 3, back 40, centre 30 and bottom 3, fill is 100 + 3 - 3 - 3 - 15 = 82. Upper
// tiles start at 3, 43 and 83, the centre at 85, lower tiles at 115, 155 and 195, and the bottom
// at 197.
ZelVScaleLayout ZelVScaleLayout::Compute(int h, int top, int back, int centre, int bottom, int width)
{
    ZelVScaleLayout layout;
    layout.fill = h / 2 + 3 - top - bottom - centre / 2;
    // A back height of 0 would never advance the loops below, and a negative fill leaves no gap to
    // tile. Both lists then stay empty.
    if (layout.fill >= 0 && back > 0)
    {
        for (int y = top; y <= top + layout.fill; y += back)
            layout.upperBacks.push_back(y);
        for (int y = top + layout.fill + centre; y <= top + 2 * layout.fill + centre; y += back)
            layout.lowerBacks.push_back(y);
    }
    layout.centreY = top + layout.fill;
    layout.lowerClip = wxRect(0, top + layout.fill + centre, width, layout.fill);
    layout.bottomY = top + 2 * layout.fill + centre;
    return layout;
}

// Does not call the base Init, so skins_ and the base name stay empty and the window keeps its
// size. Only the top on piece decides the result; other absent pieces are skipped when painting.
bool ZelVScaleToggleButton::Init(const Path& folder, const wchar_t* name, ContextHelpRegion region)
{
    const wchar_t* const pieces[kPieces] = {L"top", L"back", L"center", L"bot"};
    for (int p = 0; p < kPieces; ++p)
    {
        on_[p] = LoadIfPresent(
            folder, wxString::Format(wxS("%ls-%ls-on.png"), name ? name : L"", pieces[p]).ToStdWstring());
        off_[p] = LoadIfPresent(
            folder, wxString::Format(wxS("%ls-%ls-off.png"), name ? name : L"", pieces[p]).ToStdWstring());
    }
    SetRegion(region);
    RefreshBackground();
    Refresh(true);
    return on_[Top] != nullptr;
}

// The top piece stands for the whole skin here; painting reads the piece arrays directly.
const wxBitmap* ZelVScaleToggleButton::CurrentSkin() const
{
    const std::shared_ptr<wxBitmap>& top = (GetValue() != 0.0f ? on_ : off_)[Top];
    return top ? top.get() : nullptr;
}

void ZelVScaleToggleButton::doPaintForeground(wxDC& dc)
{
    const std::shared_ptr<wxBitmap>* set = GetValue() != 0.0f ? on_ : off_;
    if (set[Top])
    {
        // An absent piece counts as 0 pixels high, so the layout closes up around it.
        auto height = [&](Piece p) { return set[p] ? set[p]->GetHeight() : 0; };
        auto draw = [&](Piece p, int y, bool mask)
        {
            if (set[p])
                dc.DrawBitmap(*set[p], 0, y, mask);
        };
        const ZelVScaleLayout layout =
            ZelVScaleLayout::Compute(GetClientSize().y, height(Top), height(Back), height(Centre),
                                     height(Bottom), set[Back] ? set[Back]->GetWidth() : 0);
        draw(Top, 0, true);
        for (int y : layout.upperBacks)
            draw(Back, y, true);
        // Drawn after the upper tiles, because the last of them can run past the gap into the
        // centre's area.
        draw(Centre, layout.centreY, true);
        if (!layout.lowerBacks.empty())
        {
            // The centre is already painted, and the last lower tile can reach beyond its gap, so
            // drawing is limited to the gap until the clipper goes out of scope.
            wxDCClipper clip(dc, layout.lowerClip);
            for (int y : layout.lowerBacks)
                draw(Back, y, true);
        }
        draw(Bottom, layout.bottomY, false);
    }
    drawMappingOverlay(dc);
}
