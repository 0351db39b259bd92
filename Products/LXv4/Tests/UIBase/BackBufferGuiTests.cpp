/*
 * Checks the kit's buffered widgets, skin bitmaps, static texts and key eater on windows inside a
 * test frame. The two panel classes count their background paints, which tells a rebuilt back
 * buffer from a reused one: OpaquePanel paints a known picture, while SeeThroughPanel paints
 * nothing and shows what it took from below. The buffer tests pump pending events, ask for
 * buffers, then compare counts, pixels or addresses. The bitmap tests write picture files and load
 * them through the bitmap code, and the key tests pass events straight to a window's handler chain
 * and record who received them.
 */
#include "KitGuiTest.h"

#include <vector>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/listbox.h>
#include <wx/panel.h>

#include "Services/KeyboardService.h"

#include "UIBase/Bitmaps/ZelExpandableBitmap.h"
#include "UIBase/Bitmaps/ZelMultiBitmap.h"
#include "UIBase/Widgets/ZelBackBufferWidget.h"
#include "UIBase/Widgets/ZelBitmapWidget.h"
#include "UIBase/Widgets/ZelKeyEater.h"
#include "UIBase/Widgets/ZelStaticText.h"

namespace
{
// A panel that paints its background in one colour with a marker square, and counts.
class OpaquePanel : public wxPanel, public ZelBackBufferWidget
{
public:
    OpaquePanel(wxWindow* parent, wxPoint at, wxSize size, bool initialise = true)
        : wxPanel(), ZelBackBufferWidget(this, false)
    {
        // The window is created in the body, when both bases are already constructed, so events
        // sent during creation find a complete ZelBackBufferWidget.
        Create(parent, wxID_ANY, at, size);
        SetInitialised(initialise);
    }
    void Init() override { SetInitialised(true); }
    void doPaintBackground(wxDC& dc) override
    {
        // Counts each paint of the background, so an unchanged number after a request means that
        // the existing buffer was reused.
        ++backgrounds;
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetBrush(*wxBLUE_BRUSH);
        // DrawRectangle outlines with the pen and fills with the brush; a pen of another colour
        // would leave the marker's border pixels not blue.
        dc.SetPen(*wxBLUE_PEN);
        dc.DrawRectangle(marker);
    }
    int backgrounds = 0;
    // Covers the pixels 60 to 64 in both directions, the range the see-through tests aim at.
    wxRect marker{60, 60, 5, 5};
};

class SeeThroughPanel : public wxPanel, public ZelTransparencyWidget
{
public:
    SeeThroughPanel(wxWindow* parent, wxPoint at, wxSize size) : wxPanel(), ZelTransparencyWidget(this, false)
    {
        Create(parent, wxID_ANY, at, size);
        SetInitialised(true);
    }
    void Init() override {}
    void doPaintBackground(wxDC&) override { ++backgrounds; }
    // The qualified call passes over ZelTransparencyWidget's own answer, which is an ancestor's
    // buffer once a parent is set, and reaches the buffer this panel holds itself.
    const wxBitmap& OwnBackBuffer() { return ZelBackBufferWidget::GetBackBuffer(); }
    int backgrounds = 0;
};

class BackBufferTest : public KitGuiTest
{
};

TEST_F(BackBufferTest, UninitialisedWidgetSwallowsItsEventsAndHasNoBackBuffer)
{
    auto* panel = new OpaquePanel(frame_, wxPoint(0, 0), wxSize(100, 100), false);
    int sizes = 0;
    panel->Bind(wxEVT_SIZE, [&](wxSizeEvent&) { ++sizes; });
    wxSizeEvent size(wxSize(50, 50));
    // ProcessEvent runs the handlers at once, so a size event that got through would already be
    // counted when it returns.
    panel->GetEventHandler()->ProcessEvent(size);
    panel->Refresh();
    Pump();
    EXPECT_EQ(sizes, 0) << "consumed before the window's own handler";
    EXPECT_FALSE(panel->GetBackBuffer().IsOk());
    EXPECT_EQ(panel->backgrounds, 0);
    // From here on the panel counts as initialised, and the next request for the buffer succeeds
    // with a single background paint.
    panel->Init();
    EXPECT_TRUE(panel->GetBackBuffer().IsOk());
    EXPECT_EQ(panel->backgrounds, 1);
    panel->GetBackBuffer();
    EXPECT_EQ(panel->backgrounds, 1) << "built once until dropped";
}

TEST_F(BackBufferTest, FreezingCollapsesSizeAndMoveEventsUntilTheLastThaw)
{
    auto* panel = new OpaquePanel(frame_, wxPoint(0, 0), wxSize(100, 100));
    // Delivers the events left over from creating the window before the recorders are bound, so
    // that seen holds only what the test sends.
    Pump();
    std::vector<std::string> seen;
    panel->Bind(wxEVT_SIZE, [&](wxSizeEvent& e) { seen.push_back("size " + std::to_string(e.GetSize().x)); });
    panel->Bind(wxEVT_MOVE,
                [&](wxMoveEvent& e) { seen.push_back("move " + std::to_string(e.GetPosition().x)); });
    // Freezes are counted: two of them need two thaws, and the first thaw below must release
    // nothing.
    panel->ZelFreeze();
    panel->ZelFreeze();
    // Three sizes go in while frozen and only the last, 30, may come out.
    for (int w : {10, 20, 30})
    {
        wxSizeEvent size(wxSize(w, w));
        panel->GetEventHandler()->ProcessEvent(size);
    }
    wxMoveEvent move(wxPoint(7, 7));
    panel->GetEventHandler()->ProcessEvent(move);
    // An erase event during the freeze is not painted but leaves the repaint mark checked below.
    wxEraseEvent erase;
    panel->GetEventHandler()->ProcessEvent(erase);
    EXPECT_TRUE(panel->IsRepaintPending());
    panel->ZelThaw();
    Pump();
    EXPECT_TRUE(panel->ZelIsFrozen());
    EXPECT_TRUE(seen.empty());
    panel->ZelThaw();
    Pump();
    EXPECT_FALSE(panel->ZelIsFrozen());
    ASSERT_EQ(seen.size(), 2u);
    // The move is replayed before the size although it was sent after all three sizes, so the
    // order is that of the replay and not of arrival.
    EXPECT_EQ(seen[0], "move 7");
    EXPECT_EQ(seen[1], "size 30");
    EXPECT_TRUE(panel->IsRepaintPending()) << "the size handling repaints; the mark waits for a later thaw";
    // A thaw of an unfrozen widget flushes the repaint mark.
    panel->ZelThaw();
    EXPECT_FALSE(panel->IsRepaintPending());
}

TEST_F(BackBufferTest, RefreshOfAPanelDropsEveryBackBufferBelowItAndNothingAbove)
{
    auto* top = new OpaquePanel(frame_, wxPoint(0, 0), wxSize(200, 200));
    auto* middle = new SeeThroughPanel(top, wxPoint(20, 20), wxSize(150, 150));
    // Links the panel to the one whose buffer lies under it; with the leaf linked to middle, the
    // refreshed panel has one widget above it and one below.
    middle->SetParentBackBuffer(top);
    auto* leaf = new SeeThroughPanel(middle, wxPoint(10, 10), wxSize(50, 50));
    leaf->SetParentBackBuffer(middle);
    Pump();
    // All three buffers must exist before the refresh, otherwise the checks that two are gone
    // would pass without anything having been dropped.
    top->GetBackBuffer();
    middle->OwnBackBuffer();
    leaf->OwnBackBuffer();
    // The pump and the calls above may have painted already, so later checks compare with these
    // counts instead of fixed numbers.
    const int topBefore = top->backgrounds, middleBefore = middle->backgrounds,
              leafBefore = leaf->backgrounds;
    middle->RefreshBackground();
    EXPECT_FALSE(middle->HasBackBuffer());
    EXPECT_FALSE(leaf->HasBackBuffer());
    EXPECT_TRUE(top->HasBackBuffer()) << "the refresh never climbs back up";
    // The leaf is asked while middle has no buffer. Each still paints just once, and top, whose
    // buffer was kept, does not paint again.
    leaf->OwnBackBuffer();
    middle->OwnBackBuffer();
    EXPECT_EQ(leaf->backgrounds, leafBefore + 1);
    EXPECT_EQ(middle->backgrounds, middleBefore + 1);
    EXPECT_EQ(top->backgrounds, topBefore);
}

TEST_F(BackBufferTest, SeeThroughChildrenCopyTheNearestOpaqueAncestorUnderThem)
{
    auto* top = new OpaquePanel(frame_, wxPoint(0, 0), wxSize(200, 200));
    auto* middle = new SeeThroughPanel(top, wxPoint(20, 20), wxSize(150, 150));
    middle->SetParentBackBuffer(top);
    auto* leaf = new SeeThroughPanel(middle, wxPoint(30, 30), wxSize(50, 50));
    leaf->SetParentBackBuffer(middle);
    Pump();
    // The leaf's origin is at (50, 50) of the opaque panel, whose marker square is at (60, 60).
    const wxBitmap& own = leaf->OwnBackBuffer();
    ASSERT_TRUE(own.IsOk());
    // Adding the offset of 50, pixel 12 is 62 on the opaque panel, inside the marker's 60 to 64; 5
    // becomes 55, before it, and 20 becomes 70, past it.
    EXPECT_EQ(PixelOf(own, 12, 12), *wxBLUE);
    EXPECT_EQ(PixelOf(own, 5, 5), *wxWHITE);
    EXPECT_EQ(PixelOf(own, 20, 20), *wxWHITE);
    // What the leaf answers its own children is the opaque panel's buffer, in its coordinates.
    EXPECT_EQ(&leaf->GetBackBuffer(), &top->GetBackBuffer());
    // The leaf's screen position is its own corner, so the conversion must give its offset in the
    // opaque panel: 20 + 30 = 50 each way.
    wxPoint p = leaf->GetScreenPosition();
    leaf->ScreenToWidget(p);
    EXPECT_EQ(p, wxPoint(50, 50));
}

TEST_F(BackBufferTest, SeeThroughWidgetWithoutParentFillsItsBackgroundColourAndAnswersItsOwnBuffer)
{
    auto* widget = new SeeThroughPanel(frame_, wxPoint(0, 0), wxSize(40, 30));
    widget->SetBackgroundColour(wxColour(10, 200, 30));
    Pump();
    const wxBitmap& own = widget->GetBackBuffer();
    ASSERT_TRUE(own.IsOk()) << "no parent back buffer: its own, never a dead pointer";
    // Compares addresses, so a second bitmap with the same pixels would not pass.
    EXPECT_EQ(&own, &widget->OwnBackBuffer());
    EXPECT_EQ(PixelOf(own, 20, 15), wxColour(10, 200, 30));
    wxPoint p = widget->GetScreenPosition();
    widget->ScreenToWidget(p);
    EXPECT_EQ(p, wxPoint(0, 0));

    // A see-through child of it reads that buffer, at its place in it.
    auto* leaf = new SeeThroughPanel(widget, wxPoint(5, 5), wxSize(10, 10));
    leaf->SetParentBackBuffer(widget);
    Pump();
    const wxBitmap& copied = leaf->OwnBackBuffer();
    ASSERT_TRUE(copied.IsOk());
    EXPECT_EQ(PixelOf(copied, 4, 4), wxColour(10, 200, 30));
    EXPECT_EQ(&leaf->GetBackBuffer(), &own);
    // A plain fill looks the same at every offset, so the leaf's place is checked through its
    // coordinates: it sits at (5, 5) of the widget that owns the buffer.
    wxPoint q = leaf->GetScreenPosition();
    leaf->ScreenToWidget(q);
    EXPECT_EQ(q, wxPoint(5, 5));
}

TEST_F(BackBufferTest, ZeroSizeWindowGetsNoBackBufferAndBitmapWidgetRebuildsWhenMadeInactive)
{
    auto* empty = new OpaquePanel(frame_, wxPoint(0, 0), wxSize(0, 0));
    Pump();
    // A bitmap needs a width and height above 0, so an empty window answers with an invalid bitmap
    // and its background is never painted.
    EXPECT_FALSE(empty->GetBackBuffer().IsOk());
    EXPECT_EQ(empty->backgrounds, 0);

    auto* widget = new ZelBitmapWidget();
    widget->Create(frame_, wxID_ANY, wxPoint(0, 0), wxSize(20, 20));
    // Unlike the panels above, this widget is initialised by Create alone.
    EXPECT_TRUE(widget->IsInitialised());
    EXPECT_TRUE(widget->GetBackBuffer().IsOk());
    widget->SetActive(true);
    EXPECT_TRUE(widget->HasBackBuffer()) << "no change, no rebuild";
    widget->SetActive(false);
    // HasBackBuffer only looks; asking with GetBackBuffer here could build a new buffer and hide
    // that the old one was dropped.
    EXPECT_FALSE(widget->HasBackBuffer());
    EXPECT_FALSE(widget->IsActive());
    EXPECT_STREQ(widget->GetClassInfo()->GetClassName(), L"ZelBitmapWidget");
    EXPECT_STREQ(widget->GetClassInfo()->GetBaseClassName1(), L"wxPanel");
}

class SkinBitmapTest : public KitGuiTest
{
};

TEST_F(SkinBitmapTest, ExpandableBitmapBuildsOnceAndGrowsFromItsLastBuild)
{
    // Red rises by 8 per column and ends at 29 * 8 = 232, so no two columns share a colour and a
    // copy shifted by one pixel shows.
    MakeSkin("pattern.png", 30, 4, [](int x, int) { return wxColour(x * 8, 0, 100); });
    const std::shared_ptr<wxBitmap> pattern =
        BitmapResourceService::Instance()->GetBitmap(Path(L"bitmap:pattern.png"));
    ASSERT_TRUE(pattern);
    ZelHorizontalExpandablebBitmap strip;
    wxBitmap* b = strip.GetBitmap(100, *pattern, true);
    ASSERT_TRUE(b && b->IsOk());
    EXPECT_EQ(b->GetWidth(), 100);
    EXPECT_EQ(b->GetHeight(), 4);
    // Four copies, the last cut after 10 pixels.
    for (int x : {0, 29, 30, 65, 95, 99})
        EXPECT_EQ(PixelOf(*b, x, 1), wxColour((x % 30) * 8, 0, 100)) << x;
    // A shorter length is served from the 100 pixels already built, which is why going back to 100
    // below still leaves the build count at 1.
    EXPECT_EQ(strip.GetBitmap(40, *pattern, true)->GetWidth(), 40);
    wxBitmap* again = strip.GetBitmap(100, *pattern, true);
    EXPECT_EQ(again->GetWidth(), 100);
    // Column 95 is column 5 of the fourth copy, since 95 % 30 = 5.
    EXPECT_EQ(PixelOf(*again, 95, 1), wxColour(5 * 8, 0, 100));
    EXPECT_EQ(strip.GetBuildCount(), 1);
    // The build of 100 ends 10 pixels into a copy, so the added part must go on with pattern
    // column 10: x = 100 has red 10 * 8 = 80, and the next copy starts at x = 120.
    wxBitmap* grown = strip.GetBitmap(130, *pattern, true);
    EXPECT_EQ(strip.GetBuildCount(), 2) << "grown";
    for (int x : {99, 100, 105, 120, 129})
        EXPECT_EQ(PixelOf(*grown, x, 1), wxColour((x % 30) * 8, 0, 100))
            << x << ": the copies run on unbroken";
    // A length of 0 still returns a pointer that can be dereferenced, but to a bitmap that is not
    // valid.
    EXPECT_EQ(strip.GetBitmap(0, *pattern, true)->IsOk(), false);
    wxBitmap* rebuilt = strip.GetBitmap(50, *pattern, true);
    EXPECT_EQ(strip.GetBuildCount(), 3) << "after a length of 0 it starts from the pattern";
    EXPECT_EQ(rebuilt->GetWidth(), 50);
    EXPECT_EQ(strip.GetBuiltLength(), 50);

    ZelVerticalExpandablebBitmap column;
    // Nine rows of a pattern 4 high are two whole copies and one more row.
    wxBitmap* c = column.GetBitmap(9, *pattern, false);
    EXPECT_EQ(c->GetWidth(), 30);
    EXPECT_EQ(c->GetHeight(), 9);
    EXPECT_EQ(PixelOf(*c, 3, 5), wxColour(24, 0, 100)) << "row 5 is row 1 of the second copy";
}

TEST_F(SkinBitmapTest, PatternDrawnIntoADeviceContextIsClippedToItsWidth)
{
    MakeSkin("tick.png", 30, 4, wxColour(200, 0, 0));
    const std::shared_ptr<wxBitmap> pattern =
        BitmapResourceService::Instance()->GetBitmap(Path(L"bitmap:tick.png"));
    ASSERT_TRUE(pattern);
    wxBitmap target(120, 4);
    wxMemoryDC dc(target);
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    // A width of 0 must draw nothing and leave no clipping behind, or the next drawing into the
    // same context would be cut.
    DrawHorizontalPatternToDC(0, dc, *pattern, 5, 0, false);
    // Without a clipping region the box is the whole target.
    wxCoord cx, cy, cw, ch;
    dc.GetClippingBox(&cx, &cy, &cw, &ch);
    EXPECT_EQ(wxRect(cx, cy, cw, ch), wxRect(0, 0, 120, 4)) << "no clipping region left";
    // Starting at 5 with width 70 it fills the columns 5 to 74: two copies of 30 and 10 pixels of
    // a third.
    DrawHorizontalPatternToDC(70, dc, *pattern, 5, 0, false);
    dc.GetClippingBox(&cx, &cy, &cw, &ch);
    EXPECT_EQ(wxRect(cx, cy, cw, ch), wxRect(0, 0, 120, 4));
    // The bitmap is released from the context before its pixels are read, as wxWidgets does not
    // support reading one that is still selected.
    dc.SelectObject(wxNullBitmap);
    EXPECT_EQ(PixelOf(target, 4, 1), *wxBLACK);
    EXPECT_EQ(PixelOf(target, 5, 1), wxColour(200, 0, 0));
    EXPECT_EQ(PixelOf(target, 74, 1), wxColour(200, 0, 0));
    EXPECT_EQ(PixelOf(target, 75, 1), *wxBLACK) << "cut at the width";
}

TEST_F(SkinBitmapTest, FrameStripsAreNumberedFromOneAndMissingPartsStillCount)
{
    // The widths 9 and 10, like the colours, differ by file, so a frame shows which file it came
    // from.
    for (int i = 1; i <= 2; ++i)
        MakeSkin("knob/pos" + std::to_string(i) + ".png", 8 + i, 8, wxColour(40 * i, 0, 0));
    ZelMultiBitmap strip;
    // Init succeeds with two of the four files present, and the count is the number asked for, not
    // the number found.
    EXPECT_TRUE(strip.Init(Path(L"bitmap:knob"), L"pos", 4, wxBITMAP_TYPE_PNG));
    ASSERT_EQ(strip.GetCount(), 4);
    // A frame is read when it is first asked for: the third file, put there after Init, is found.
    MakeSkin("knob/pos3.png", 11, 8, wxColour(120, 0, 0));
    ASSERT_TRUE(strip.GetBitmap(0));
    EXPECT_EQ(strip.GetBitmap(0)->GetWidth(), 9) << "index 0 is the file numbered 1";
    ASSERT_TRUE(strip.GetBitmap(2));
    EXPECT_EQ(strip.GetBitmap(2)->GetWidth(), 11);
    EXPECT_EQ(PixelOf(*strip.GetBitmap(2), 3, 3), wxColour(120, 0, 0));
    // The frame is the cache's picture of its file, asked again or not.
    EXPECT_EQ(strip.GetBitmap(1),
              BitmapResourceService::Instance()->GetBitmap(Path(L"bitmap:knob/pos2.png")));
    EXPECT_EQ(PixelOf(*strip.GetBitmap(1), 3, 3), wxColour(80, 0, 0));
    // Still no failed load: Init did not try the frames whose files were absent, and the third was
    // asked for only after its file existed.
    EXPECT_EQ(trace_->Count(L"Failed to load image"), 0u);
    EXPECT_FALSE(strip.GetBitmap(3)) << "no fourth file";
    EXPECT_EQ(trace_->Count(L"Failed to load image"), 1u);

    ZelMultiBitmap missing;
    // Even without its directory the strip keeps its count of 2; the gap shows as one trace
    // message and as empty frames.
    missing.Init(Path(L"bitmap:nowhere"), L"f", 2, wxBITMAP_TYPE_BMP);
    EXPECT_EQ(missing.GetCount(), 2);
    EXPECT_EQ(trace_->Count(L"failed to find directory"), 1u);
    EXPECT_FALSE(missing.GetBitmap(0));
    EXPECT_GE(trace_->Count(L"nowhere/f1."), 1u)
        << "a type without an extension asks for a name ending in a dot";
}

class StaticTextTest : public KitGuiTest
{
};

TEST_F(StaticTextTest, TextsGrowForLongLabelsReturnToTheirBoxAndClipWhenAsked)
{
    // Both texts start with the same 40 by 18 box and get the same labels, so any difference in
    // size comes from the clipping flag.
    auto* text = new ZelStaticText(frame_, wxID_ANY, "", wxPoint(10, 10), wxSize(40, 18));
    auto* clipped = new ZelStaticText(frame_, wxID_ANY, "", wxPoint(10, 40), wxSize(40, 18));
    clipped->SetTextClipping(true);
    const wxString longLabel = "a label much longer than forty pixels";
    for (ZelStaticText* t : {text, clipped})
        t->SetLabel(longLabel);
    EXPECT_GT(text->GetSize().x, 40);
    EXPECT_EQ(clipped->GetSize(), wxSize(40, 18));
    {
        // The clipped one shows as much as fits in its box and "..." where it is cut.
        wxClientDC dc(clipped);
        const wxString shown = clipped->ShownLabel(dc);
        EXPECT_TRUE(shown.EndsWith("...")) << shown;
        // Without the three dots the shown text must be the beginning of the label.
        EXPECT_TRUE(longLabel.StartsWith(shown.Left(shown.length() - 3))) << shown;
        EXPECT_LE(dc.GetTextExtent(shown).x, 40) << shown;
        // The cut affects only what is drawn; the stored label stays whole.
        EXPECT_EQ(clipped->GetLabel(), longLabel);
        EXPECT_EQ(text->ShownLabel(dc), longLabel) << "a text that grows shows all of it";
    }
    {
        // A clipped box lower than the font's line: the label is drawn smaller, whole in height.
        auto* low = new ZelStaticText(frame_, wxID_ANY, "", wxPoint(60, 40), wxSize(200, 11));
        low->SetTextClipping(true);
        low->SetLabel("Exponential Fade");
        wxClientDC dc(low);
        // The precondition of this case: with a font that fits into 11 pixels, the checks below
        // would prove nothing.
        EXPECT_GT(dc.GetTextExtent("Exponential Fade").y, 11) << "the window's font is taller than the box";
        // ShownLabel leaves the smaller font set in the context, so the height and font checks
        // after it must use this same dc.
        const wxString shown = low->ShownLabel(dc);
        EXPECT_LE(dc.GetTextExtent(shown).y, 11) << shown;
        EXPECT_LT(dc.GetFont().GetPointSize(), low->GetFont().GetPointSize());
    }
    text->SetLabel("ab");
    clipped->SetLabel("ab");
    EXPECT_EQ(text->GetSize(), wxSize(40, 18)) << "back to the original box, never smaller";
    EXPECT_EQ(text->GetPosition(), wxPoint(10, 10));
    EXPECT_EQ(clipped->GetSize(), wxSize(40, 18));
    EXPECT_EQ(text->GetLabel(), "ab");

    text->SetTextColor(wxColour(1, 2, 3));
    EXPECT_EQ(text->GetForegroundColour(), wxColour(1, 2, 3));
    EXPECT_TRUE(text->SetOwnFont(*wxSMALL_FONT));
    EXPECT_TRUE(text->HasOwnFont());

    // Texts are drawn on panels, yet the keyboard's focus passes them by as it does a label.
    auto* fixed = new ZelStaticTextBitmap();
    fixed->Create(frame_, wxID_ANY, wxPoint(10, 70), wxSize(40, 18));
    // The pointers have different types, so the list's element type is spelled out for them to
    // convert to wxWindow*.
    for (wxWindow* t : std::initializer_list<wxWindow*>{text, clipped, fixed})
    {
        EXPECT_FALSE(t->AcceptsFocus());
        EXPECT_FALSE(t->AcceptsFocusFromKeyboard());
    }
}

TEST_F(StaticTextTest, RightAlignedTextWrapsAtItsWidthAndGrowsAboutItsMiddle)
{
    auto* text = new ZelStaticText(frame_, wxID_ANY, "", wxPoint(10, 100), wxSize(60, 20), wxALIGN_RIGHT);
    text->SetLabel("one two three four five six seven eight");
    const wxSize size = text->GetSize();
    // Here the width stays at 60 and the extra lines go into the height, unlike the left-aligned
    // text above, which grows in width.
    EXPECT_EQ(size.x, 60);
    EXPECT_GT(size.y, 20);
    const int middle = text->GetPosition().y + size.y / 2;
    // The original box runs from y 100 with height 20, so its middle is 110; the tolerance of 1
    // allows for halving an odd height.
    EXPECT_NEAR(middle, 110, 1);
}

class KeyEaterTest : public KitGuiTest
{
};

// A browser list with the key eater: the arrow keys reach the list only (its own navigation), every
// other key reaches the application only (and through it the keyboard cells), as the application's
// own event; the list's focus keeps the arrow keys out of the keyboard controller.
TEST_F(KeyEaterTest, ArrowKeysStayWithTheListAndEveryOtherKeyGoesToTheApplication)
{
    auto* list = new wxListBox(frame_, wxID_ANY, wxPoint(0, 0), wxSize(100, 80));
    // A pushed handler sees events before the list does. It has to be popped again before the list
    // is destroyed.
    list->PushEventHandler(new ZelKeyEater());
    struct Seen
    {
        wxEventType type;
        int key;
        bool fromApp;
    };
    std::vector<Seen> listSaw, appSaw;
    for (wxEventType type : {wxEVT_KEY_DOWN, wxEVT_KEY_UP, wxEVT_CHAR})
        list->Bind(wxEventTypeTag<wxKeyEvent>(type),
                   [&listSaw](wxKeyEvent& e) {
                       listSaw.push_back({e.GetEventType(), e.GetKeyCode(), e.GetEventObject() == wxTheApp});
                   });
    const auto toApp = [&appSaw](wxKeyEvent& e)
    {
        appSaw.push_back({e.GetEventType(), e.GetKeyCode(), e.GetEventObject() == wxTheApp});
        // Skipping lets handlers bound to the application earlier see the key as well.
        e.Skip();
    };
    // The lambda is kept in a variable because Unbind finds a functor by its address; an identical
    // lambda written again would not match.
    for (wxEventType type : {wxEVT_KEY_DOWN, wxEVT_KEY_UP, wxEVT_CHAR})
        wxTheApp->Bind(wxEventTypeTag<wxKeyEvent>(type), toApp);

    // The numpad's left arrow has a key code of its own and, like Home and Page Down, does not
    // count as navigation.
    const struct
    {
        int key;
        bool navigation;
    } keys[] = {{WXK_LEFT, true},  {WXK_UP, true},        {WXK_RIGHT, true},
                {WXK_DOWN, true},  {'A', false},          {WXK_SPACE, false},
                {WXK_HOME, false}, {WXK_PAGEDOWN, false}, {WXK_NUMPAD_LEFT, false}};
    for (const auto& k : keys)
        for (wxEventType type : {wxEVT_KEY_DOWN, wxEVT_CHAR, wxEVT_KEY_UP})
        {
            listSaw.clear();
            appSaw.clear();
            wxKeyEvent event(type);
            event.m_keyCode = k.key;
            // The event starts out as the list's, so seeing wxTheApp as its object later proves
            // that it was changed on the way.
            event.SetEventObject(list);
            list->GetEventHandler()->ProcessEvent(event);
            if (k.navigation)
            {
                EXPECT_TRUE(appSaw.empty()) << k.key;
                // Exactly one entry also rules out a key being delivered twice.
                ASSERT_EQ(listSaw.size(), 1u) << k.key;
                EXPECT_FALSE(listSaw[0].fromApp);
            }
            else
            {
                EXPECT_TRUE(listSaw.empty()) << k.key << " reached the list";
                ASSERT_EQ(appSaw.size(), 1u) << k.key;
                EXPECT_EQ(appSaw[0].type, type);
                EXPECT_EQ(appSaw[0].key, k.key);
                EXPECT_TRUE(appSaw[0].fromApp) << "the application's own event";
            }
        }
    // The handler holds a reference to the local appSaw and the application outlives this test, so
    // it must be gone before the function returns.
    for (wxEventType type : {wxEVT_KEY_DOWN, wxEVT_KEY_UP, wxEVT_CHAR})
        wxTheApp->Unbind(wxEventTypeTag<wxKeyEvent>(type), toApp);

    // Starts from a known false, so the true after the focus event can only come from that event.
    KeyboardService::Instance()->SetArrowKeyBlock(false);
    wxFocusEvent in(wxEVT_SET_FOCUS, list->GetId());
    list->GetEventHandler()->ProcessEvent(in);
    EXPECT_TRUE(KeyboardService::Instance()->GetArrowKeyBlock());
    wxFocusEvent out(wxEVT_KILL_FOCUS, list->GetId());
    list->GetEventHandler()->ProcessEvent(out);
    EXPECT_FALSE(KeyboardService::Instance()->GetArrowKeyBlock());
    // Passing true also deletes the key eater, which was created with new above.
    list->PopEventHandler(true);
    // The keyboard service the key eater started goes with the test.
    T_Singleton<KeyboardService>::Reset();
}
} // namespace
