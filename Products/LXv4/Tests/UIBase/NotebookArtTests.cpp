/*
 * Checks the tab art, the dock art and the notebook by drawing into memory bitmaps and reading
 * single pixels back, and by feeding events straight to the widget. Skin pictures of one flat
 * colour are put in place before the art draws, so the colour of a pixel tells which piece covered
 * it. Sizes and rectangles are compared with numbers worked out by hand from the strip or pane
 * size. The fixture also swaps the toolkit's assertion handler for a counter, which lets a test
 * provoke an assertion and go on. Freeze and selection tests depend on the order of calls, since
 * they look at what is held back and what is let through.
 */
#include "KitGuiTest.h"

#include <wx/aui/framemanager.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/panel.h>

#include "UIBase/Theme/ThemeManager.h"
#include "UIBase/Widgets/ZelAUINoteBook.h"
#include "UIBase/Widgets/ZelDefaultDockArt.h"
#include "UIBase/Widgets/ZelLXSimpleTabArt.h"

namespace
{
class NotebookArtTest : public KitGuiTest
{
protected:
    // The base goes first because it may skip the test, and a skipped test must leave the
    // assertion handler alone.
    void SetUp() override
    {
        KitGuiTest::SetUp();
        // GoogleTest still runs TearDown after a skip in SetUp. TearDown asks the same question,
        // so the null previous_ of a skipped test is not installed, which would turn assertions
        // off for the tests that follow.
        if (IsSkipped())
            return;
        // wxSetAssertHandler returns the handler it replaces, kept here for TearDown. The handler
        // is a plain function pointer, so the lambda can capture nothing and counts in a static
        // member.
        previous_ = wxSetAssertHandler(
            [](const wxString&, int, const wxString&, const wxString&, const wxString&) { ++asserts_; });
        // The counter is static and outlives a single test, so it starts from zero here.
        asserts_ = 0;
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the handler goes back before the base takes down
        // its own part.
        if (!IsSkipped())
            wxSetAssertHandler(previous_);
        KitGuiTest::TearDown();
    }

    // The tab pieces: title 10 x 30 (grey), tabs 6 x 30 with corners (red selected, blue not).
    void MakeTabSkins()
    {
        for (const char* name : {"9_title_left.png", "10_title_right.png", "11_title_center.png"})
            MakeSkin(std::string("panels/") + name, 10, 30, wxColour(60, 60, 60));
        // Both tab sets use the same piece names and sizes and differ in folder and colour, so one
        // pixel tells which set was chosen.
        for (const char* piece : {"1_left_corner.png", "2_center_fill.png", "3_right_corner.png"})
        {
            MakeSkin(std::string("panels/tab/selected/") + piece, 6, 30, wxColour(200, 0, 0));
            MakeSkin(std::string("panels/tab/unselected/") + piece, 6, 30, wxColour(0, 0, 200));
        }
    }

    // Reads through the DC, so the bitmap can stay selected between drawing and checking.
    static wxColour pixel(wxMemoryDC& dc, int x, int y)
    {
        wxColour c;
        dc.GetPixel(x, y, &c);
        return c;
    }

    static inline int asserts_ = 0;
    wxAssertHandler_t previous_ = nullptr;
};

TEST_F(NotebookArtTest, FixedTabWidthSharesTheStripBetween100And220Pixels)
{
    // 9 pixels come off the strip before it is shared out: 1000 gives 991 and 300 gives 291. The
    // limit of half the strip bites below 220 in the one-tab row, where 291 / 2 is cut to 145. The
    // row without tabs needs an answer that does not divide by the count.
    const struct
    {
        int strip;
        size_t tabs;
        unsigned flags;
        int width;
    } cases[] = {
        {1000, 3, 0, 220},                                                 // 991 / 3 = 330, at most 220
        {1000, 20, 0, 100},                                                // 49, raised to 100
        {300, 1, 0, 145},                                                  // 291, at most half of it
        {1000, 0, 0, 100},                                                 // no tabs: the default
        {700, 4, wxAUI_NB_CLOSE_BUTTON, 168},                              // (691 - 16) / 4, cut
        {700, 4, wxAUI_NB_WINDOWLIST_BUTTON | wxAUI_NB_CLOSE_BUTTON, 164}, // (691 - 32) / 4, cut
    };
    // Both button widths passed are 16, so one flag takes 16 pixels off the strip and two flags
    // take 32.
    for (const auto& c : cases)
        EXPECT_EQ(ZelLXSimpleTabArt::FixedTabWidth(c.strip, c.tabs, c.flags, 16, 16), c.width)
            << c.strip << " px, " << c.tabs << " tabs, flags " << c.flags;
}

TEST_F(NotebookArtTest, TabsAreOneHeightWhateverTheirCaptionAndFixedWidthWhenAsked)
{
    ZelLXSimpleTabArt art(NoteBookStyleDefault, true);
    // Text is measured here and nothing is drawn, so a tiny bitmap is enough to make the memory DC
    // usable.
    wxBitmap target(10, 10);
    wxMemoryDC dc(target);
    int extent = 0;
    const wxSize short_ =
        art.GetTabSize(dc, frame_, "a", wxBitmapBundle(), true, wxAUI_BUTTON_STATE_HIDDEN, &extent);
    const wxSize tall =
        art.GetTabSize(dc, frame_, "Wgj|ÅÉ", wxBitmapBundle(), false, wxAUI_BUTTON_STATE_HIDDEN, &extent);
    EXPECT_EQ(short_.y, tall.y);
    // The height comes from a fixed sample text plus 15 pixels, not from the caption. Captions
    // with accents or descenders therefore cannot make neighbouring tabs uneven.
    EXPECT_EQ(short_.y, dc.GetTextExtent("ABCDEFXj").y + 15);
    EXPECT_EQ(extent, tall.x) << "the extent is the tab's width";
    // Both calls use the same caption and differ in the close button's state alone, so the
    // difference is what the button adds: 16 + 3 = 19 pixels. A null extent is accepted.
    const int plain =
        art.GetTabSize(dc, frame_, "abc", wxBitmapBundle(), true, wxAUI_BUTTON_STATE_HIDDEN, nullptr).x;
    const int closable =
        art.GetTabSize(dc, frame_, "abc", wxBitmapBundle(), true, wxAUI_BUTTON_STATE_NORMAL, nullptr).x;
    EXPECT_EQ(closable - plain, 16 + 3) << "the close glyph and its gap";
    // The fixed width needs the flag as well as the strip size and tab count: 1000 pixels and 3
    // tabs give 991 / 3 = 330, held to 220, and the caption's own width no longer matters.
    art.SetFlags(wxAUI_NB_TAB_FIXED_WIDTH);
    art.SetSizingInfo(wxSize(1000, 40), 3);
    EXPECT_EQ(art.GetTabSize(dc, frame_, "abc", wxBitmapBundle(), true, wxAUI_BUTTON_STATE_HIDDEN, nullptr).x,
              220);
    EXPECT_EQ(art.GetTabCtrlHeight(), 40);
}

// The strip is as high as a tab and 2 pixels, whatever the pages' captions; 2 without pages.
TEST_F(NotebookArtTest, BestStripHeightIsOneTabsHeight)
{
    ZelLXSimpleTabArt art(NoteBookStyleDefault, true);
    wxClientDC dc(frame_);
    const int tab =
        art.GetTabSize(dc, frame_, "a", wxBitmapBundle(), true, wxAUI_BUTTON_STATE_HIDDEN, nullptr).y;
    wxAuiNotebookPageArray pages;
    // An empty page list is the base case: the 2 extra pixels without a tab's height.
    EXPECT_EQ(art.GetBestTabCtrlSize(frame_, pages, wxDefaultSize), 2);
    for (const char* caption : {"a", "Wgj|ÅÉ", "", "Bank 12"})
    {
        wxAuiNotebookPage page;
        // The caption holds accented letters as UTF-8 bytes, so they are decoded explicitly and
        // not by the current locale.
        page.caption = wxString::FromUTF8(caption);
        pages.Add(page);
        EXPECT_EQ(art.GetBestTabCtrlSize(frame_, pages, wxDefaultSize), tab + 2)
            << pages.GetCount() << " pages";
    }
    // The bitmap size asked for is 40 pixels high; a strip that followed it would not stay at tab
    // + 2.
    EXPECT_EQ(art.GetBestTabCtrlSize(frame_, pages, wxSize(16, 40)), tab + 2)
        << "a bitmap widens, never heightens";
}

TEST_F(NotebookArtTest, StripBackgroundIsComposedOncePerSizeAndTabsFollowTheirSet)
{
    MakeTabSkins();
    ZelLXSimpleTabArt art(NoteBookStyleDefault, true);
    // The strip's 40 pixels set the height of the tabs drawn later in this test.
    art.SetSizingInfo(wxSize(300, 40), 2);
    wxBitmap target(300, 40);
    wxMemoryDC dc(target);
    // White occurs in none of the skins, so a spot the art missed would stand out from the grey
    // title.
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    art.DrawBackground(dc, frame_, wxRect(0, 0, 300, 40));
    art.DrawBackground(dc, frame_, wxRect(0, 0, 300, 40));
    EXPECT_EQ(art.GetBackgroundBuilds(), 1) << "the same size reuses the composed strip";
    EXPECT_EQ(pixel(dc, 150, 10), wxColour(60, 60, 60)) << "the title centre between the ends";
    // A narrower strip cannot reuse the composed 300-pixel one, so the count goes from 1 to 2.
    art.DrawBackground(dc, frame_, wxRect(0, 0, 200, 40));
    EXPECT_EQ(art.GetBackgroundBuilds(), 2);

    wxAuiNotebookPage page;
    page.active = true;
    wxRect tab;
    int extent = 0;
    art.DrawTab(dc, frame_, page, wxRect(10, 0, 120, 40), wxAUI_BUTTON_STATE_HIDDEN, &tab, nullptr, &extent);
    EXPECT_EQ(tab.height, 37) << "the strip's height less 3";
    EXPECT_EQ(tab.y, 3);
    // The tab starts at x 10 and its left corner is 6 pixels wide, so x 12 reads that corner.
    // Likewise 152 lies in the corner of the tab that starts at 150.
    EXPECT_EQ(pixel(dc, 12, 20), wxColour(200, 0, 0)) << "an empty caption still gets its tab";
    page.active = false;
    art.DrawTab(dc, frame_, page, wxRect(150, 0, 120, 40), wxAUI_BUTTON_STATE_HIDDEN, &tab, nullptr, &extent);
    EXPECT_EQ(pixel(dc, 152, 20), wxColour(0, 0, 200));
    // The tab begins at y 3, so row 1 must still show the grey strip behind it.
    EXPECT_EQ(pixel(dc, 152, 1), wxColour(60, 60, 60)) << "tabs are clipped below the strip's top";
}

TEST_F(NotebookArtTest, WithoutTabsOnlyTheStripIsDrawn)
{
    MakeTabSkins();
    ZelLXSimpleTabArt art(NoteBookStyleBrowser, false);
    art.SetSizingInfo(wxSize(300, 40), 1);
    wxBitmap target(300, 40);
    wxMemoryDC dc(target);
    art.DrawBackground(dc, frame_, wxRect(0, 0, 300, 40));
    wxAuiNotebookPage page;
    page.caption = "Page";
    page.active = true;
    // A rectangle that no drawing would produce: if it is unchanged after DrawTab, the call
    // returned without touching its output.
    wxRect tab(-1, -1, -1, -1);
    art.DrawTab(dc, frame_, page, wxRect(0, 0, 120, 40), wxAUI_BUTTON_STATE_HIDDEN, &tab, nullptr, nullptr);
    EXPECT_EQ(pixel(dc, 20, 20), wxColour(60, 60, 60));
    EXPECT_EQ(tab, wxRect(-1, -1, -1, -1));
    // Clone hands a new object to the caller, so the unique_ptr deletes it.
    std::unique_ptr<wxAuiTabArt> clone(art.Clone());
    // The cast fails if the clone is of a plainer type; the assertion below then ends the test
    // before the pointer is used.
    auto* copy = dynamic_cast<ZelLXSimpleTabArt*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->DrawsTabs());
    EXPECT_EQ(copy->GetStyle(), NoteBookStyleBrowser);
}

TEST_F(NotebookArtTest, DockBorderBarsOnlyWhereTheCornersLeaveRoom)
{
    // The corners are 4 pixels each way, so a bar needs more than 4 + 4 = 8 pixels between its
    // ends. A side of 7 leaves nothing for the two bars that run along it, while the other two
    // remain.
    const struct
    {
        wxRect rect;
        int border;
        bool horizontal, vertical;
    } cases[] = {
        {{0, 0, 100, 80}, 2, true, true},
        {{0, 0, 7, 80}, 2, false, true},   // narrower than the two top corners
        {{0, 0, 100, 7}, 2, true, false},  // lower than the top and bottom corners
        {{0, 0, 100, 80}, 0, false, false} // no border: corners only
    };
    for (const auto& c : cases)
    {
        const ZelDockBorderLayout layout = ZelDockBorderLayout::Compute(c.rect, 4, 4, 4, 4, c.border);
        EXPECT_EQ(!layout.topBar.IsEmpty(), c.horizontal) << c.rect.width << "x" << c.rect.height;
        EXPECT_EQ(!layout.bottomBar.IsEmpty(), c.horizontal);
        EXPECT_EQ(!layout.leftBar.IsEmpty(), c.vertical);
        EXPECT_EQ(!layout.rightBar.IsEmpty(), c.vertical);
        // The corner is placed from the far edge even when there is no room: at width 7 it starts
        // at x 3 and overlaps the left one.
        EXPECT_EQ(layout.bottomRight, wxPoint(c.rect.width - 4, c.rect.height - 4));
    }
    // An origin away from zero shows that the bars move with the rectangle. The top bar starts at
    // 10 + 4 = 14 and is 100 - 8 = 92 wide, the bottom one starts at 20 + 80 - 2 = 98, the right
    // one at 10 + 100 - 2 = 108.
    const ZelDockBorderLayout layout = ZelDockBorderLayout::Compute(wxRect(10, 20, 100, 80), 4, 4, 4, 4, 2);
    EXPECT_EQ(layout.topBar, wxRect(14, 20, 92, 2));
    EXPECT_EQ(layout.bottomBar, wxRect(14, 98, 92, 2));
    EXPECT_EQ(layout.leftBar, wxRect(10, 24, 2, 72));
    EXPECT_EQ(layout.rightBar, wxRect(108, 24, 2, 72));
}

TEST_F(NotebookArtTest, DockArtMetricsColoursAndTheirAssertions)
{
    // The width of 3 differs from the 2 pixels used elsewhere, so the metric must come from this
    // picture.
    MakeSkin("panels/4_left_center_bar.png", 3, 8, *wxRED);
    ZelDefaultDockArt art;
    EXPECT_EQ(art.GetMetric(wxAUI_DOCKART_PANE_BORDER_SIZE), 3) << "the left bar's width";
    EXPECT_EQ(art.GetMetric(wxAUI_DOCKART_SASH_SIZE), 4);
    EXPECT_EQ(art.GetMetric(wxAUI_DOCKART_CAPTION_SIZE), 17);
    EXPECT_EQ(art.GetMetric(wxAUI_DOCKART_PANE_BUTTON_SIZE), 14);
    EXPECT_EQ(art.GetMetric(wxAUI_DOCKART_GRIPPER_SIZE), 9);
    EXPECT_EQ(art.GetMetric(wxAUI_DOCKART_GRADIENT_TYPE), wxAUI_GRADIENT_VERTICAL);
    // The known metrics above raised no assertion. From here each unknown identifier adds one, and
    // the getters still return something usable: 0 for a metric, an invalid colour for a colour.
    EXPECT_EQ(asserts_, 0);
    EXPECT_EQ(art.GetMetric(5), 0);
    EXPECT_EQ(asserts_, 1);
    EXPECT_FALSE(art.GetColour(4).IsOk());
    EXPECT_EQ(asserts_, 2);
    art.SetMetric(7, 3);
    EXPECT_EQ(asserts_, 3);
    EXPECT_EQ(art.GetColour(wxAUI_DOCKART_INACTIVE_CAPTION_COLOUR), *wxWHITE);
    EXPECT_EQ(art.GetColour(wxAUI_DOCKART_INACTIVE_CAPTION_TEXT_COLOUR), *wxBLACK);
    art.SetColour(wxAUI_DOCKART_GRIPPER_COLOUR, *wxGREEN);
    EXPECT_EQ(art.GetColour(wxAUI_DOCKART_GRIPPER_COLOUR), *wxGREEN);
    EXPECT_FALSE(art.GetFont(3).IsOk());
    EXPECT_TRUE(art.GetFont(wxAUI_DOCKART_CAPTION_FONT).IsOk());
}

TEST_F(NotebookArtTest, DockArtDrawsFrameSashCaptionAndHoveredButton)
{
    const char* corners[] = {"1_top_left_corner.png", "3_top_right_corner.png", "6_bot_left_corner.png",
                             "8_bot_right_corner.png"};
    // Red corners, green horizontal bars and blue vertical bars let a single pixel identify the
    // piece drawn there.
    for (const char* c : corners)
        MakeSkin(std::string("panels/") + c, 4, 4, *wxRED);
    MakeSkin("panels/2_top_center_bar.png", 5, 2, *wxGREEN);
    MakeSkin("panels/7_bot_center_bar.png", 5, 2, *wxGREEN);
    MakeSkin("panels/4_left_center_bar.png", 2, 5, *wxBLUE);
    MakeSkin("panels/5_right_center_bar.png", 2, 5, *wxBLUE);
    const std::string colormap = skins_ + "/colormap.xml";
    {
        // The file is closed before the theme reads it, since buffered text might not have reached
        // the disk yet. The assertion stops the test before a null stream is written to.
        std::FILE* f = std::fopen(colormap.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("<MORVANE_colormap><COLOR ID=\"11\" VALUE=\"#102030\"/></MORVANE_colormap>", f);
        std::fclose(f);
    }
    ThemeManager::Instance()->readColormap();

    ZelDefaultDockArt art;
    wxBitmap target(100, 80);
    wxMemoryDC dc(target);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    wxAuiPaneInfo pane;
    art.DrawBorder(dc, frame_, wxRect(0, 0, 100, 80), pane);
    // Corners cover 4 pixels at each end, so 1,1 and 98,78 lie in opposite corners. The other
    // samples sit halfway along the four bars, on the outermost row or column.
    EXPECT_EQ(pixel(dc, 1, 1), *wxRED);
    EXPECT_EQ(pixel(dc, 98, 78), *wxRED);
    EXPECT_EQ(pixel(dc, 50, 0), *wxGREEN);
    EXPECT_EQ(pixel(dc, 50, 79), *wxGREEN);
    EXPECT_EQ(pixel(dc, 0, 40), *wxBLUE);
    EXPECT_EQ(pixel(dc, 99, 40), *wxBLUE);
    EXPECT_EQ(pixel(dc, 50, 40), *wxWHITE) << "the pane itself is not drawn";

    art.DrawSash(dc, frame_, wxVERTICAL, wxRect(40, 10, 4, 30));
    EXPECT_EQ(pixel(dc, 41, 20), wxColour(0x10, 0x20, 0x30)) << "the theme's sash colour";

    dc.Clear();
    // Without a gradient the caption has one exact colour, so two opposite ends can be compared
    // for equality.
    art.SetMetric(wxAUI_DOCKART_GRADIENT_TYPE, wxAUI_GRADIENT_NONE);
    art.SetColour(wxAUI_DOCKART_INACTIVE_CAPTION_COLOUR, wxColour(10, 200, 10));
    art.DrawCaption(dc, frame_, "", wxRect(0, 0, 100, 17), pane);
    EXPECT_EQ(pixel(dc, 2, 2), wxColour(10, 200, 10)) << "a flat caption without gradient";
    EXPECT_EQ(pixel(dc, 97, 15), wxColour(10, 200, 10));

    dc.Clear();
    art.DrawPaneButton(dc, frame_, wxAUI_BUTTON_CLOSE, wxAUI_BUTTON_STATE_HOVER, wxRect(20, 20, 14, 16),
                       pane);
    // The rectangle covers x 20 to 33, so 33,33 is on its last column and 35,35 lies outside it.
    EXPECT_EQ(pixel(dc, 20 + 13, 20 + 13), wxColour(10, 200, 10)) << "the hover box in the caption colour";
    EXPECT_EQ(pixel(dc, 20 + 15, 20 + 15), *wxWHITE);
    // A black background makes the white glyph countable. The lower bound of 10 leaves its exact
    // shape open and still fails if nothing was drawn.
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    art.DrawPaneButton(dc, frame_, wxAUI_BUTTON_CLOSE, wxAUI_BUTTON_STATE_NORMAL, wxRect(20, 20, 14, 16),
                       pane);
    int white = 0;
    for (int y = 20; y < 36; ++y)
        for (int x = 20; x < 36; ++x)
            white += pixel(dc, x, y) == *wxWHITE;
    EXPECT_GT(white, 10) << "the white close glyph";
}

TEST_F(NotebookArtTest, NotebookFreezeNestsAndReplaysOnlyTheLastSize)
{
    // The parent frame owns the notebook, so the test does not delete it.
    auto* book =
        new ZelAUINoteBook(frame_, wxID_ANY, wxPoint(0, 0), wxSize(300, 200), wxAUI_NB_DEFAULT_STYLE);
    book->SetZelStyle(NoteBookStyleDefault, true);
    book->AddPage(new wxPanel(book), "One");
    book->AddPage(new wxPanel(book), "Two");
    // Pending layout events are handled before the freeze, so the sizes held back later are the
    // two sent by this test.
    Pump();
    book->Freeze();
    book->Freeze();
    std::vector<wxSize> heard; // behind the toolkit's layout manager, as the notebook's own handlers
    book->Bind(wxEVT_SIZE,
               [&heard](wxSizeEvent& e)
               {
                   heard.push_back(e.GetSize());
                   // Skipping lets the handlers after this one see the event too.
                   e.Skip();
               });
    wxSizeEvent first(wxSize(200, 100));
    wxSizeEvent last(wxSize(250, 120));
    book->GetEventHandler()->ProcessEvent(first);
    book->GetEventHandler()->ProcessEvent(last);
    EXPECT_TRUE(book->HasDeferredSize());
    EXPECT_TRUE(heard.empty()) << "neither the layout manager nor the notebook saw the sizes";
    // Freezes are counted, so the held size must wait until the second thaw brings the count to
    // zero.
    book->Thaw();
    EXPECT_TRUE(book->IsFrozen());
    EXPECT_TRUE(book->HasDeferredSize()) << "one thaw of two leaves the notebook frozen";
    book->Thaw();
    EXPECT_FALSE(book->IsFrozen());
    EXPECT_FALSE(book->HasDeferredSize()) << "the last size was handed to the toolkit";
    // 200 x 100 is dropped, not queued: a later size replaces the one held.
    EXPECT_EQ(heard, (std::vector<wxSize>{wxSize(250, 120)}));

    book->Freeze();
    // The toolkit makes its paint events itself: one is made through its class information.
    std::unique_ptr<wxEvent> paint(static_cast<wxEvent*>(wxCreateDynamicObject("wxPaintEvent")));
    ASSERT_TRUE(paint);
    paint->SetEventObject(book);
    book->GetEventHandler()->ProcessEvent(*paint);
    // A paint that arrives while frozen is remembered as a pending refresh, and the thaw clears
    // that mark.
    EXPECT_TRUE(book->IsRefreshPending());
    book->Thaw();
    EXPECT_FALSE(book->IsRefreshPending()) << "the thaw refreshed once";
}

TEST_F(NotebookArtTest, SetSelectionIsNotHeardByTheNotebooksOwnHandlers)
{
    auto* book =
        new ZelAUINoteBook(frame_, wxID_ANY, wxPoint(0, 0), wxSize(300, 200), wxAUI_NB_DEFAULT_STYLE);
    book->SetZelStyle(NoteBookStyleDefault, true);
    book->AddPage(new wxPanel(book), "One", true);
    book->AddPage(new wxPanel(book), "Two");
    int heard = 0;
    // Bound after the pages are added, so selecting the first page does not count.
    book->Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGED,
               [&](wxAuiNotebookEvent& event)
               {
                   ++heard;
                   event.Skip();
               });
    Pump();
    book->SetSelection(1);
    EXPECT_EQ(book->GetSelection(), 1);
    EXPECT_EQ(heard, 0);
    // Event handling must be on again after the call, or the count below would stay at 0.
    EXPECT_TRUE(book->GetEvtHandlerEnabled()) << "the notebook hears other events again";
    // The qualified name bypasses the notebook's own SetSelection. It goes back from page 1 to
    // page 0, so there is a real change to report.
    book->wxAuiNotebook::SetSelection(0);
    EXPECT_EQ(heard, 1) << "the toolkit's own selection is heard";
}
} // namespace
