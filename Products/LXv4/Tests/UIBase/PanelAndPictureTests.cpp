/*
 * Checks the kit's panels, splitter, picture and status widgets through the pixels of their back
 * buffers, their sizes and the texts they would show. Widgets are built in two steps, construction
 * and then Create, and belong to their parent window. See-through widgets are linked to the one
 * behind them with SetParentBackBuffer, and a colour read in a child proves which ancestor it came
 * from. Redraw tests rely on a pair of calls: HasBackBuffer asks whether a buffer is still there,
 * while GetBackBuffer makes one when it was dropped. The order of those two calls therefore
 * matters.
 */
#include "KitGuiTest.h"

#include <limits>

#include <wx/dcmemory.h>

#include "Framework/ZelBitmap.h"
#include "System/BlitterService.h"
#include "SystemAdapters/OSX/OSXBlitterService.h"
#include "UIBase/Theme/ThemeManager.h"
#include "UIBase/Widgets/LXSplitterWindow.h"
#include "UIBase/Widgets/RUDStaticBitmap.h"
#include "UIBase/Widgets/ZelBitmapWidget.h"
#include "UIBase/Widgets/ZelPanel.h"
#include "UIBase/Widgets/ZelRoundedPanel.h"
#include "UIBase/Widgets/ZelStatusText.h"
#include "UIBase/Widgets/ZelTimeCodeText.h"
#include "UIBase/Widgets/ZelTransparentPanel.h"

namespace
{
class PanelTest : public KitGuiTest
{
protected:
    // The type must be given explicitly, as in make<ZelPanel>, because no argument names it. The
    // parent window deletes the panel.
    template <class Panel> Panel* make(wxWindow* parent, wxPoint at, wxSize size)
    {
        auto* panel = new Panel();
        panel->Create(parent, wxID_ANY, at, size);
        return panel;
    }

    // A rounded frame of the properties set: corners red, edges green, 4 pixels thick.
    void MakeRoundedSkins()
    {
        // Edge pictures are 5 pixels long, far shorter than the panels, so a filled edge shows
        // that they are repeated.
        for (const char* c : {"corner-top-left", "corner-top-right", "corner-bot-left", "corner-bot-right"})
            MakeSkin(std::string("panels/properties/") + c + ".png", 4, 4, *wxRED);
        for (const char* e : {"center-top", "center-bot"})
            MakeSkin(std::string("panels/properties/") + e + ".png", 5, 4, *wxGREEN);
        for (const char* e : {"center-left", "center-right"})
            MakeSkin(std::string("panels/properties/") + e + ".png", 4, 5, *wxGREEN);
    }

    // Sum of the three channel differences, from 0 for equal colours to 765 for black against
    // white. Gradients need it, as their rounding makes exact equality too strict.
    static int near(const wxColour& a, const wxColour& b)
    {
        return std::abs(a.Red() - b.Red()) + std::abs(a.Green() - b.Green()) + std::abs(a.Blue() - b.Blue());
    }
};

// A see-through child whose back buffer the test reads.
class Child : public ZelBitmapWidget
{
public:
    // The qualified name fixes whose GetBackBuffer runs. A dropped buffer is drawn again by this
    // call, so ask HasBackBuffer first when the drop itself is under test.
    const wxBitmap& Own() { return ZelBackBufferWidget::GetBackBuffer(); }
};

TEST_F(PanelTest, PanelGradientRunsDownToTheMiddleColourAndBackWithALargerBackBuffer)
{
    auto* panel = make<ZelPanel>(frame_, wxPoint(0, 0), wxSize(100, 300));
    const wxColour top(20, 20, 20), middle(220, 220, 220);
    panel->SetColors(top, middle);
    panel->RefreshBackground();
    const wxBitmap& buffer = panel->GetBackBuffer();
    ASSERT_TRUE(buffer.IsOk());
    // The buffer is 4 pixels larger than the window each way.
    EXPECT_EQ(buffer.GetSize(), wxSize(104, 304));
    EXPECT_LT(near(PixelOf(buffer, 50, 0), top), 10);
    // From 20 to 220 in 40 rows is 5 per channel and row, or 15 in the summed distance. One row
    // short of the middle colour is thus within 20, but two rows short would not be.
    EXPECT_LT(near(PixelOf(buffer, 50, 39), middle), 20) << "40 pixels down to the middle colour";
    EXPECT_LT(near(PixelOf(buffer, 50, 41), middle), 20);
    // The way back is gentler, 200 over 190 rows, about 3 per row in the summed distance, so a
    // bound of 10 is a few rows.
    EXPECT_LT(near(PixelOf(buffer, 50, 229), top), 10) << "190 pixels back to the top colour";
    EXPECT_EQ(PixelOf(buffer, 50, 260), top) << "then 70 pixels of the top colour";

    // 50 rows are fewer than the 40 + 190 of the gradient; the buffer keeps its margin of 4 all
    // the same.
    auto* small = make<ZelPanel>(frame_, wxPoint(0, 0), wxSize(100, 50));
    EXPECT_EQ(small->GetBackBuffer().GetSize(), wxSize(104, 54));
}

TEST_F(PanelTest, RoundedPanelFramesItsCentreAndLetsChildrenSeeItsFrameNotItsParent)
{
    MakeRoundedSkins();
    auto* back = make<ZelPanel>(frame_, wxPoint(0, 0), wxSize(200, 200));
    // One flat blue for the panel at the back: blue seen further up can have come from nowhere
    // else.
    back->SetColors(*wxBLUE, *wxBLUE);
    auto* rounded = make<ZelRoundedPanel>(back, wxPoint(20, 20), wxSize(100, 80));
    rounded->SetParentBackBuffer(back);
    auto* child = new Child();
    child->Create(rounded, wxID_ANY, wxPoint(0, 0), wxSize(30, 30));
    // The chain runs from child to rounded panel to back panel, each copying from the next one
    // behind it.
    child->SetParentBackBuffer(rounded);
    Pump();

    rounded->SetColorPreset(ZelRoundedPanelDefault);
    EXPECT_EQ(rounded->GetTransparencyMode(), 1);
    const wxBitmap& framed = rounded->GetBackBuffer();
    EXPECT_EQ(PixelOf(framed, 1, 1), *wxRED) << "a corner";
    // Corners take 4 pixels at each end, so x 50 is well inside the run of 5-pixel edge pieces. At
    // x 98 the sample below lies in the right edge, which covers 96 to 99.
    EXPECT_EQ(PixelOf(framed, 50, 1), *wxGREEN) << "the top edge, repeated";
    EXPECT_EQ(PixelOf(framed, 98, 40), *wxGREEN) << "the right edge";
    // The child sits at 0,0 of the rounded panel, so both read the same corner pixel.
    EXPECT_EQ(PixelOf(child->Own(), 1, 1), *wxRED) << "the child copies the framed panel's pixels";

    rounded->SetColorPreset(ZelRoundedPanelNone);
    EXPECT_EQ(rounded->GetTransparencyMode(), 0);
    // Checked before Own is called, since that call builds the buffer anew and would hide the
    // drop.
    EXPECT_FALSE(child->HasBackBuffer()) << "the preset change dropped the child's back buffer";
    EXPECT_EQ(PixelOf(child->Own(), 1, 1), *wxBLUE) << "through the see-through panel to its parent";

    rounded->SetColorPreset(ZelRoundedPanelDefault);
    const wxColour centre = rounded->GetTopColour();
    const auto* decoration = rounded->GetDecoration();
    // 9 stands for a value outside the presets. The frame and colours of the last preset survive,
    // yet the buffer is dropped as for any preset change.
    rounded->SetColorPreset(static_cast<ZelRoundedPanelColorPreset>(9));
    EXPECT_EQ(rounded->GetDecoration(), decoration) << "an unknown preset keeps the frame";
    EXPECT_EQ(rounded->GetTopColour(), centre);
    EXPECT_FALSE(rounded->HasBackBuffer()) << "and still refreshes";

    rounded->SetColorPreset(ZelRoundedPanelOrangeDefault);
    EXPECT_EQ(rounded->GetTopColour(), wxColour(255, 69, 0));
}

TEST_F(PanelTest, TinyRoundedPanelDrawsCornersButNoGradient)
{
    MakeRoundedSkins();
    auto* back = make<ZelPanel>(frame_, wxPoint(0, 0), wxSize(100, 100));
    back->SetColors(*wxBLUE, *wxBLUE);
    // 8 pixels are exactly two corners of 4, which leaves no edge and no centre.
    auto* rounded = make<ZelRoundedPanel>(back, wxPoint(10, 10), wxSize(8, 8));
    rounded->SetParentBackBuffer(back);
    wxColour white(255, 255, 255);
    rounded->SetColorPreset(ZelRoundedPanelDefault);
    // White would show at once if a centre were drawn over the corners.
    rounded->SetCenterColors(white, white);
    rounded->RefreshBackground();
    const wxBitmap& buffer = rounded->GetBackBuffer();
    // Besides the four outer pixels, 4,4 is the first pixel of the bottom right corner, where a
    // centre of even one pixel would land.
    for (const wxPoint& p : {wxPoint(0, 0), wxPoint(7, 0), wxPoint(0, 7), wxPoint(7, 7), wxPoint(4, 4)})
        EXPECT_EQ(PixelOf(buffer, p.x, p.y), *wxRED) << p.x << "," << p.y;
}

TEST_F(PanelTest, TransparentPanelPassesItsParentsPixelsThrough)
{
    auto* back = make<ZelPanel>(frame_, wxPoint(0, 0), wxSize(200, 200));
    back->SetColors(*wxGREEN, *wxGREEN);
    auto* group = make<ZelTransparentPanel>(back, wxPoint(50, 50), wxSize(100, 100));
    group->SetParentBackBuffer(back);
    auto* child = new Child();
    child->Create(group, wxID_ANY, wxPoint(10, 10), wxSize(20, 20));
    child->SetParentBackBuffer(group);
    Pump();
    // The group paints nothing of its own here: green reaches the child through two links, from
    // the panel at 60,60 plus 5.
    EXPECT_EQ(PixelOf(child->Own(), 5, 5), *wxGREEN);
}

TEST_F(PanelTest, ToolBarRepeatsItsPatternAcrossItsWidthAndGrowsWithIt)
{
    // A 30-pixel pattern: red on its left half, blue on its right half.
    MakeSkin("skin/logo-center.png", 30, 10, [](int x, int) { return x < 15 ? *wxRED : *wxBLUE; });
    auto* strip = make<ZelToolBarPanel>(frame_, wxPoint(0, 0), wxSize(100, 10));
    Pump();
    // The colour follows from x modulo 30: 95 gives 5 and 99 gives 9, both in the red half,
    // although the last repeat is cut off at 100.
    const struct
    {
        int x;
        wxColour colour;
    } narrow[] = {{0, *wxRED},  {14, *wxRED}, {15, *wxBLUE}, {29, *wxBLUE},
                  {30, *wxRED}, {95, *wxRED}, {99, *wxRED}};
    for (const auto& c : narrow)
        EXPECT_EQ(PixelOf(strip->GetBackBuffer(), c.x, 5), c.colour) << c.x;
    strip->SetSize(wxSize(150, 10));
    Pump();
    // These points lie beyond the old width of 100, so a buffer kept from before the resize could
    // not supply them. The pattern goes on without a break: 105 gives 15, blue, and 125 gives 5,
    // red.
    const struct
    {
        int x;
        wxColour colour;
    } wide[] = {{105, *wxBLUE}, {125, *wxRED}, {140, *wxBLUE}, {149, *wxBLUE}};
    for (const auto& c : wide)
        EXPECT_EQ(PixelOf(strip->GetBackBuffer(), c.x, 5), c.colour) << c.x;
}

TEST_F(PanelTest, SplitterLaysOutWithoutBordersAndALockedSashIgnoresTheMouse)
{
    auto* splitter = new LXSplitterWindow();
    // Without a border the panes start at 0,0 and share the full 300 x 200.
    splitter->Create(frame_, wxID_ANY, wxPoint(0, 0), wxSize(300, 200), wxSP_NOBORDER | wxSP_LIVE_UPDATE);
    auto* one = new wxPanel(splitter);
    auto* two = new wxPanel(splitter);
    splitter->Initialize(one);
    splitter->SizeWindows();
    EXPECT_EQ(one->GetRect(), wxRect(0, 0, 300, 200)) << "one window takes the whole area";

    splitter->SplitVertically(one, two, 100);
    splitter->SizeWindows();
    // The sash width is read from the splitter because it may vary by platform; the second pane
    // gets what is left after 100 pixels and the sash.
    const int s = splitter->GetSashSize();
    EXPECT_EQ(two->GetRect(), wxRect(100 + s, 0, 300 - s - 100, 200));
    EXPECT_EQ(one->GetRect(), wxRect(0, 0, 100, 200));

    splitter->sashMovable = false;
    const int before = splitter->GetSashPosition();
    // A whole drag: press at 101, just inside the sash, then move to 180 and release. The button
    // counts as held for the press and the move.
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_MOTION, wxEVT_LEFT_UP})
    {
        wxMouseEvent mouse(type);
        mouse.SetPosition(wxPoint(type == wxEVT_LEFT_DOWN ? 101 : 180, 50));
        mouse.SetLeftDown(type != wxEVT_LEFT_UP);
        mouse.SetEventObject(splitter);
        splitter->GetEventHandler()->ProcessEvent(mouse);
    }
    EXPECT_EQ(splitter->GetSashPosition(), before) << "a locked sash is not dragged";
    EXPECT_FALSE(splitter->HasCapture());
}

TEST_F(PanelTest, StaticBitmapConvertsABufferOnceAndDrawsChosenBorders)
{
    // Installed only when absent, so a service already in place is not replaced.
    if (!BlitterService::Instance())
        BlitterService::Install(new OSXBlitterService());
    auto* picture = new RUDStaticBitmap();
    picture->Create(frame_, wxID_ANY, wxPoint(0, 0), wxSize(50, 50));
    std::unique_ptr<ZelBitmap> buffer(ZelBitmap::CreateBitmap(20, 10, ZBT_ARGB, true));
    auto fill = [&](std::uint8_t b, std::uint8_t g, std::uint8_t r)
    {
        // Pixels are four bytes in the order blue, green, red, alpha, and the rows follow each
        // other without padding, so one running pointer covers all 200.
        std::uint8_t* p = buffer->GetDataPtr();
        for (int i = 0; i < 20 * 10; ++i, p += 4)
        {
            p[0] = b;
            p[1] = g;
            p[2] = r;
            p[3] = 255;
        }
    };
    fill(0, 0, 255);
    picture->SetBitmap(buffer.get());
    EXPECT_EQ(picture->GetSize(), wxSize(20, 10));
    ASSERT_NE(picture->GetBitmap(), nullptr);
    EXPECT_EQ(PixelOf(*picture->GetBitmap(), 5, 5), *wxRED);
    // The pixels turn blue but the buffer's address stays the same. The widget goes by the buffer,
    // not by its contents, so pixels rewritten in place do not show.
    fill(255, 0, 0);
    picture->SetBitmap(buffer.get());
    EXPECT_EQ(PixelOf(*picture->GetBitmap(), 5, 5), *wxRED) << "the same buffer is not converted again";

    // The typed empty pointer selects the overload that takes a shared wxBitmap.
    picture->SetBitmap(std::shared_ptr<const wxBitmap>());
    EXPECT_EQ(picture->GetBitmap(), nullptr);
    EXPECT_EQ(picture->GetSize(), wxSize(20, 10)) << "an empty picture keeps the size";

    picture->SetBackgroundColour(*wxWHITE);
    // The flags combine with a bitwise or; the sides left out, here left and right, get no blue
    // line.
    picture->SetBorderStyle(RUDStaticBitmap::BorderTop | RUDStaticBitmap::BorderBottom, *wxBLUE);
    picture->Refresh();
    Pump();
    const wxBitmap shot = picture->Picture();
    EXPECT_EQ(PixelOf(shot, 10, 0), *wxBLUE) << "top";
    EXPECT_EQ(PixelOf(shot, 10, 9), *wxBLUE) << "bottom";
    EXPECT_EQ(PixelOf(shot, 0, 5), wxColour(0, 0, 0)) << "no left border: the background rectangle's outline";
    EXPECT_EQ(PixelOf(shot, 10, 5), *wxWHITE) << "the background inside";
}

TEST_F(PanelTest, StatusTextRowsBarsAndTexts)
{
    wxRect upper, lower;
    // An even height leaves a gap of 2 between the rows, 19 + 2 + 19 = 40, and an odd one a gap of
    // 1, 20 + 1 + 20 = 41. The lower row starts at 21 in both.
    ZelStatusText::Rows(40, upper, lower);
    EXPECT_EQ(upper, wxRect(0, 0, 60, 19));
    EXPECT_EQ(lower, wxRect(0, 21, 60, 19));
    ZelStatusText::Rows(41, upper, lower);
    EXPECT_EQ(upper, wxRect(0, 0, 60, 20));
    EXPECT_EQ(lower, wxRect(0, 21, 60, 20));
    // The share is held between 0 and 1, then the width is cut to whole pixels: 56 x 0.499 = 27.9
    // gives 27.
    const struct
    {
        float share;
        int width;
    } bars[] = {{300.0f / 200, 56}, {1.0f, 56}, {0.5f, 28}, {0.499f, 27}, {-1.0f, 0}, {0.0f, 0}};
    for (const auto& b : bars)
        EXPECT_EQ(ZelStatusText::BarWidth(56, b.share), b.width) << b.share;
    // The long form rounds to two decimals and adds the limit; the short form cuts, so 12.9 shows
    // as 12.
    EXPECT_EQ(ZelStatusText::UpperText(12.345f, 60.0f, true), "GPU 12.35/60");
    EXPECT_EQ(ZelStatusText::UpperText(12.9f, 60.0f, false), "GPU 12");
    EXPECT_EQ(ZelStatusText::LowerText(59.9f), "CPU 59");
    // Converting NaN or a float beyond the range of int is undefined in C++, so such figures must
    // be replaced first: NaN becomes 0 and huge values stop at the ends of int.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(ZelStatusText::LowerText(nan), "CPU 0");
    EXPECT_EQ(ZelStatusText::UpperText(nan, 1e20f, true), "GPU 0.00/2147483647");
    EXPECT_EQ(ZelStatusText::UpperText(-1e20f, 60.0f, false), "GPU -2147483648");
    EXPECT_EQ(ZelStatusText::BarWidth(56, nan), 0);

    auto* status = new ZelStatusText();
    status->Create(frame_, wxID_ANY, wxPoint(0, 0), wxSize(10, 10));
    // Init sets the widget's fixed size, whatever size was passed to Create.
    status->Init();
    EXPECT_EQ(status->GetSize(), wxSize(60, 40));
    status->SetTiming(300.0f, 5.0f, 60.0f);
    // Builds the buffer, so that the next check can tell whether the repeated figures dropped it.
    EXPECT_TRUE(status->GetBackBuffer().IsOk());
    status->SetTiming(300.0f, 5.0f, 60.0f);
    EXPECT_TRUE(status->HasBackBuffer()) << "the same figures redraw nothing";
    status->SetTiming(30.0f, 5.0f, 60.0f);
    EXPECT_FALSE(status->HasBackBuffer());
    status->SetTiming(nan, nan, 60.0f);
    EXPECT_TRUE(status->GetBackBuffer().IsOk());
    // NaN never compares equal to itself, so a plain comparison would see a change at each report
    // and redraw without end.
    status->SetTiming(nan, nan, 60.0f);
    EXPECT_TRUE(status->HasBackBuffer()) << "an engine that keeps reporting NaN redraws nothing";
}

TEST_F(PanelTest, TimeCodeTextShowsTheTimeTheDashesOrItsLabel)
{
    auto* text = new ZelTimeCodeText();
    text->Create(frame_, wxID_ANY, wxPoint(0, 0), wxSize(10, 10));
    text->Init();
    EXPECT_EQ(text->GetSize(), wxSize(125, 40));
    EXPECT_EQ(text->ShownText(), "--:--:--:--");
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds; the second argument fills the last field.
    text->SetTime(3725, 40);
    EXPECT_EQ(text->ShownText(), "01:02:05:40");
    EXPECT_TRUE(text->GetBackBuffer().IsOk());
    // While a label is set it takes the place of the time. Setting it does not drop the buffer.
    text->SetLabel("No signal");
    EXPECT_EQ(text->ShownText(), "No signal");
    EXPECT_TRUE(text->HasBackBuffer()) << "a label shows from the next back-buffer redraw";
    text->SetTime(3725, 40);
    EXPECT_TRUE(text->HasBackBuffer()) << "the same time redraws nothing";
    // An empty label gives the display back to the time, which Clear then turns into dashes.
    text->SetLabel("");
    text->Clear();
    EXPECT_EQ(text->ShownText(), "--:--:--:--");
    EXPECT_FALSE(text->HasBackBuffer());
}

// The status check clears the value five times a second while no time code arrives.
TEST_F(PanelTest, ClearingTheClearedTimeCodeRedrawsOnlyForANewColour)
{
    auto* text = new ZelTimeCodeText();
    text->Create(frame_, wxID_ANY, wxPoint(0, 0), wxSize(10, 10));
    text->Init();
    text->SetTime(12, 10);
    text->Clear();
    EXPECT_FALSE(text->HasBackBuffer()) << "a time that goes back to none is drawn again";
    // Draws the dashes, so there is a buffer that the repeated clears could drop.
    EXPECT_TRUE(text->GetBackBuffer().IsOk());
    for (int tick = 0; tick < 3; ++tick)
    {
        text->Clear();
        EXPECT_TRUE(text->HasBackBuffer()) << "the dashes shown already are not drawn again";
    }
    // The colour alone is not checked for a redraw; Clear compares it with the one last drawn.
    text->SetTextColor(*wxRED);
    text->Clear();
    EXPECT_FALSE(text->HasBackBuffer()) << "a new colour shows at the next clear";
    // Draws the dashes in red. The clear that follows finds both text and colour unchanged and
    // keeps the buffer.
    const wxBitmap& drawn = text->GetBackBuffer();
    ASSERT_TRUE(drawn.IsOk());
    text->Clear();
    EXPECT_TRUE(text->HasBackBuffer());
}
} // namespace
