/*
 * Draws text labels on panels and resizes the panel to suit the text. SetLabel records the panel's
 * box at the first change of text and starts each later change from that box, so growth does not
 * add up. It then follows one of three modes: wrapping, clipping or growing to the best size.
 * Painting repeats the choice of mode but works from the current size. Two smaller variants
 * follow: one puts off its tooltip until the mouse enters, the other draws a single label at a
 * given point and does not resize itself.
 */
#include "UIBase/Widgets/ZelStaticText.h"

#include <algorithm>

#include <wx/dcclient.h>
#include <wx/textwrapper.h>

#include "UIBase/Widgets/ZelAuiArtTools.h"

wxIMPLEMENT_DYNAMIC_CLASS(ZelStaticText, wxPanel);
wxIMPLEMENT_DYNAMIC_CLASS(ZelTCStaticText, ZelStaticText);
wxIMPLEMENT_DYNAMIC_CLASS(ZelStaticTextBitmap, wxPanel);

wxBEGIN_EVENT_TABLE(ZelTCStaticText, ZelStaticText) EVT_ENTER_WINDOW(ZelTCStaticText::OnEnter)
    wxEND_EVENT_TABLE()

        ZelStaticText::ZelStaticText()
    : wxPanel(), ZelTransparencyWidget(this, false)
{
    SetInitialised(true);
}

// Sets label_ directly, so no original box is recorded here. The first SetLabel with a different
// text records whatever size and position the panel has by then.
ZelStaticText::ZelStaticText(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& position,
                             const wxSize& size, long style)
    : ZelStaticText()
{
    Create(parent, id, position, size, style);
    label_ = label;
}

void ZelStaticText::Init()
{
    SetInitialised(true);
}

// With an original top of 100 and height of 20, three lines of 15 give height 45 and growth 25, so
// the top moves to 100 - 12 = 88. A box that shrinks keeps its top.
wxRect ZelStaticText::WrappedBox(const wxRect& original, int bestHeight, int lineCount)
{
    const int height = bestHeight * lineCount;
    const int growth = height - original.height;
    int y = original.y;
    if (growth >= -1)
        y = original.y - growth / 2;
    return wxRect(original.x, y, original.width, height);
}

namespace
{
// Collects the pieces that wxTextWrapper produces into one string, with a line feed at each break.
class LabelWrapper : public wxTextWrapper
{
public:
    wxString text;

protected:
    void OnOutputLine(const wxString& line) override { text += line; }
    void OnNewLine() override { text += '\n'; }
};
} // namespace

wxString ZelStaticText::wrapped(int width) const
{
    LabelWrapper wrapper;
    // Wrap measures with the window's font but takes a non-const window, hence the cast.
    wrapper.Wrap(const_cast<ZelStaticText*>(this), label_, width);
    return wrapper.text;
}

void ZelStaticText::SetLabel(const wxString& label)
{
    if (label == label_)
        return;
    // Going back to the original box first lets a shorter label shrink the panel again.
    if (originalRecorded_)
        SetSize(originalX_, originalY_, originalWidth_, originalHeight_, wxSIZE_AUTO);
    else
    {
        const wxPoint position = GetPosition();
        const wxSize size = GetSize();
        originalX_ = position.x;
        originalY_ = position.y;
        originalWidth_ = size.x;
        originalHeight_ = size.y;
        originalRecorded_ = true;
    }
    label_ = label;
    // wxWidgets caches the best size, so without this GetBestSize below could still answer for the
    // previous label.
    InvalidateBestSize();
    if (HasFlag(kWrapStyle))
    {
        // A label that does not fit on one line takes as many lines as its wrapped form needs.
        const wxString text = wrapped(originalWidth_);
        // Compares the unwrapped label. One that is narrower than the original width stays in the
        // box restored above.
        if (GetMultiLineTextExtentOf(label_).x >= originalWidth_)
        {
            const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
            const wxRect box = WrappedBox(wxRect(originalX_, originalY_, originalWidth_, originalHeight_),
                                          GetCharHeight(), lines);
            SetSize(box.x, box.y, box.width, box.height, wxSIZE_AUTO);
        }
    }
    else if (clipping_)
        SetSize(wxDefaultCoord, wxDefaultCoord, originalWidth_, originalHeight_, wxSIZE_AUTO);
    else
    {
        // The size is the original box here, so it acts as a minimum. From 80 x 20, a 120 x 16
        // label gives 120 x 20, and a following 50 x 16 label gives 80 x 20.
        const wxSize best = GetBestSize();
        const wxSize size = GetSize();
        SetSize(wxDefaultCoord, wxDefaultCoord, std::max(best.x, size.x), std::max(best.y, size.y),
                wxSIZE_AUTO);
    }
    Refresh(true);
}

void ZelStaticText::SetTextColor(const wxColour& colour)
{
    if (colour == GetForegroundColour())
        return;
    SetForegroundColour(colour);
    Refresh(true);
}

bool ZelStaticText::SetOwnFont(const wxFont& font)
{
    // SetFont returns false when the font is already the current one, and the flag then keeps its
    // value.
    if (!SetFont(font))
        return false;
    ownFont_ = true;
    return true;
}

// Moves nothing by itself. Once a box has been recorded, the next change of label places the panel
// here; before that, SetLabel records the current position over it.
void ZelStaticText::SetOriginalPosition(wxPoint position)
{
    originalX_ = position.x;
    originalY_ = position.y;
}

wxSize ZelStaticText::DoGetBestSize() const
{
    return GetMultiLineTextExtentOf(label_);
}

wxSize ZelStaticText::GetMultiLineTextExtentOf(const wxString& text) const
{
    wxClientDC dc(const_cast<ZelStaticText*>(this));
    dc.SetFont(GetFont());
    return dc.GetMultiLineTextExtent(text);
}

void ZelStaticText::doPaintForeground(wxDC& dc)
{
    const wxSize size = GetSize();
    dc.SetFont(GetFont());
    dc.SetTextForeground(GetForegroundColour());
    const int alignment = static_cast<int>(GetWindowStyle() & wxALIGN_MASK);
    if (HasFlag(kWrapStyle))
    {
        // Wraps at the current width, while SetLabel counted its lines at the original width.
        const wxString text = wrapped(size.x);
        const wxSize best = dc.GetMultiLineTextExtent(text);
        wxRect box(0, 0, size.x, best.y);
        if (dc.GetMultiLineTextExtent(label_).x >= size.x)
            SetMinSize(box.GetSize());
        box.x = size.x - box.width;
        dc.DrawLabel(text, box, alignment);
        return;
    }
    // Must come before the measuring below, because it also sets the font on dc.
    const wxString shown = ShownLabel(dc);
    const wxSize best = dc.GetMultiLineTextExtent(shown);
    // The rectangle is at least as large as the text, so centred or right-aligned text that is too
    // wide starts at the window's left edge and loses its end, not its beginning.
    dc.DrawLabel(shown, wxRect(0, 0, std::max(size.x, best.x), std::max(size.y, best.y)), alignment);
}

wxString ZelStaticText::ShownLabel(wxDC& dc) const
{
    if (!clipping_ || HasFlag(kWrapStyle))
    {
        dc.SetFont(GetFont());
        return label_;
    }
    const wxSize size = GetSize();
    // The height is fitted first because the cut must be measured in the font that results.
    ZelAuiArtTools::FitFontToHeight(dc, GetFont(), label_, size.y);
    return ZelAuiArtTools::ChopText(dc, label_, size.x);
}

void ZelTCStaticText::OnEnter(wxMouseEvent&)
{
    // The qualified call is needed because this class's own SetToolTip only stores the text.
    wxWindow::SetToolTip(toolTip_);
}

ZelStaticTextBitmap::ZelStaticTextBitmap() : wxPanel(), ZelTransparencyWidget(this, false)
{
    SetInitialised(true);
}

void ZelStaticTextBitmap::Init()
{
    SetInitialised(true);
}

void ZelStaticTextBitmap::SetLabel(const wxString& label)
{
    if (label == label_)
        return;
    label_ = label;
    Refresh(true);
}

void ZelStaticTextBitmap::SetTextColor(const wxColour& colour)
{
    if (colour == GetForegroundColour())
        return;
    SetForegroundColour(colour);
    Refresh(true);
}

// Asking for the best size also makes it the minimum size, so a layout that queries it will not
// squeeze the label. The text is measured as a single line.
wxSize ZelStaticTextBitmap::DoGetBestSize() const
{
    const wxSize extent = GetTextExtent(label_);
    const_cast<ZelStaticTextBitmap*>(this)->SetMinSize(extent);
    return extent;
}

void ZelStaticTextBitmap::doPaintForeground(wxDC& dc)
{
    dc.SetFont(GetFont());
    dc.SetTextForeground(GetForegroundColour());
    dc.DrawText(label_, position_);
}
