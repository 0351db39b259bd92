/*
 * Shows two timing figures as framed bars with text, GPU above CPU, and redraws them only when a
 * figure changes. SetTiming stores the figures and requests a repaint, and doPaintBackground turns
 * them into shares, bar widths and texts. The helpers for layout, width and text work from their
 * arguments alone, so they give the same result whatever the widget's state. Whether the output is
 * fullscreen is asked at each paint and decides the upper text and whether the upper bar appears.
 */
#include "UIBase/Widgets/ZelStatusText.h"

#include <algorithm>
#include <cmath>

#include <wx/dc.h>

#include "GPU/DisplayerService.h"
#include "UIBase/Theme/ThemeManager.h"

wxIMPLEMENT_DYNAMIC_CLASS(ZelStatusText, ZelBitmapWidget);

ZelStatusText::ZelStatusText() : ZelBitmapWidget(true)
{
    SetRegion(145);
    Bind(wxEVT_ENTER_WINDOW, &ZelStatusText::OnEnter, this);
    Bind(wxEVT_LEAVE_WINDOW, &ZelStatusText::OnLeave, this);
}

// The width of 60 matches the one fixed in Rows, so the two must change together.
void ZelStatusText::Init()
{
    ZelBitmapWidget::Init();
    SetMinSize(wxSize(60, 40));
    SetSize(wxSize(60, 40));
}

namespace
{
// NaN equals NaN here: an engine that keeps reporting NaN must not repaint the bars every tick.
bool same(float a, float b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}
} // namespace

void ZelStatusText::SetTiming(float frameRate, float average, float frequency)
{
    if (same(frameRate, frameRate_) && same(average, average_) && same(frequency, frequency_))
        return;
    frameRate_ = frameRate;
    average_ = average;
    frequency_ = frequency;
    RefreshBackground();
    Refresh(true);
}

// Splits the height into two equal rows that end exactly at h. Height 40 gives rows of 19 at 0 and
// 21 with a gap of 2; height 41 gives rows of 20 at 0 and 21 with a gap of 1.
void ZelStatusText::Rows(int h, wxRect& upper, wxRect& lower)
{
    const int H = h - 2 + h % 2;
    upper = wxRect(0, 0, 60, H / 2);
    lower = wxRect(0, H / 2 + 2 - h % 2, 60, H - H / 2);
}

int ZelStatusText::BarWidth(int full, float share)
{
    const double width = static_cast<double>(full) * share;
    if (!(width > 0.0)) // negative and NaN shares draw no bar
        return 0;
    // Limited before the cast, so a huge or infinite share gives a full bar. With a full width of
    // 56, a share of 0.5 gives 28 and 1.3 gives 56.
    return static_cast<int>(std::min(width, static_cast<double>(full)));
}

namespace
{
// The whole part of a figure as the texts show it: NaN reads 0, figures beyond an int stop at its
// ends (a float that large has no int, the cast alone would be undefined).
long long whole(float figure)
{
    if (std::isnan(figure))
        return 0;
    return static_cast<long long>(std::clamp(static_cast<double>(figure), -2147483648.0, 2147483647.0));
}
} // namespace

// For an average of 16.5 and a frequency of 60 this gives "GPU 16.50/60" in fullscreen and "GPU
// 16" otherwise.
wxString ZelStatusText::UpperText(float average, float frequency, bool fullscreen)
{
    if (fullscreen)
        return wxString::Format(wxS("GPU %3.2f/%lld"), std::isnan(average) ? 0.0f : average,
                                whole(frequency));
    return wxString::Format(wxS("GPU %lld"), whole(average));
}

wxString ZelStatusText::LowerText(float frameRate)
{
    return wxString::Format(wxS("CPU %lld"), whole(frameRate));
}

bool ZelStatusText::fullscreenOutput() const
{
    DisplayerService* displayers = DisplayerService::Instance();
    // Without a displayer service the output counts as not fullscreen.
    return displayers && displayers->isFullscreen();
}

void ZelStatusText::doPaintBackground(wxDC& dc)
{
    wxRect rows[2];
    Rows(GetClientSize().y, rows[0], rows[1]);
    const bool fullscreen = fullscreenOutput();

    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(wxPen(*wxLIGHT_GREY, 2));
    // The pen is 2 pixels wide and centred on the outline, so shrinking by 1 keeps the stroke
    // inside the row.
    for (const wxRect& row : rows)
        dc.DrawRectangle(wxRect(row).Deflate(1));

    // A zero frequency gives an empty bar instead of a division by zero. The lower bar is full at
    // 200, so a figure of 50 fills a quarter of it.
    const float shares[2] = {frequency_ != 0.0f ? average_ / frequency_ : 0.0f, frameRate_ / 200.0f};
    const bool shown[2] = {fullscreen, true};
    const wxString texts[2] = {UpperText(average_, frequency_, fullscreen), LowerText(frameRate_)};
    const ThemeManager* theme = ThemeManager::Instance();
    for (int i = 0; i < 2; ++i)
    {
        const wxRect inner = wxRect(rows[i]).Deflate(2);
        wxRect bar = inner;
        bar.width = BarWidth(inner.width, shares[i]);
        if (shown[i] && bar.width > 0)
        {
            dc.SetBrush(*wxLIGHT_GREY_BRUSH);
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.DrawRectangle(bar);
        }
        wxFont font = dc.GetFont();
        if (!font.IsOk())
            font = GetFont();
        // Fitted for each row separately, since the two texts differ in length.
        font.SetPointSize(theme->FitTextInRectForDC(inner, texts[i], dc, false, 18, 4));
        dc.SetFont(font);
        dc.SetTextForeground(*wxLIGHT_GREY);
        dc.DrawLabel(texts[i], inner, wxALIGN_CENTER);
        // Over the bar the text reads black on grey.
        if (shown[i] && bar.width > 0)
        {
            // The same text in the same rectangle covers the glyphs already drawn, and the clip
            // limits the black to the bar. The clip ends with this block, so the next row is drawn
            // unclipped.
            wxDCClipper clip(dc, bar);
            dc.SetTextForeground(*wxBLACK);
            dc.DrawLabel(texts[i], inner, wxALIGN_CENTER);
        }
    }
}

void ZelStatusText::OnEnter(wxMouseEvent& event)
{
    ZelInfoProvider::OnEnter(*this, event, -1.0f);
}

void ZelStatusText::OnLeave(wxMouseEvent& event)
{
    ZelInfoProvider::OnLeave(*this, event);
}
