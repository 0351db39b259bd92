/*
 * Puts editor widgets into the fixture's frame, drags their parts with the real pointer and
 * compares the values read back, or the pixels of the back buffer, with numbers worked out by
 * hand. SetUp makes skins of known sizes first, because the expected numbers depend on them. A
 * test then makes a control, initialises it, sets its values, lets the event loop run and calls
 * Drag. Scroll events that reach the frame gather in one shared list, which a test clears when it
 * needs to tell a drag's events from earlier ones.
 */
#include "KitGuiTest.h"

#include <cmath>
#include <string>
#include <vector>

#include "UIBase/Widgets/RUDMaskingControl.h"
#include "UIBase/Widgets/RUDPlaybackControl.h"
#include "UIBase/Widgets/RUDPositionControl.h"
#include "UIBase/Widgets/ZelKeystoneControl.h"
#include "UIBase/Widgets/ZelRadioGroup.h"

// The editors in a real window, driven by real pointer events: xdotool presses on a part, moves by
// so many pixels and releases; the values the editor then holds are those its formulas predict,
// and each step was announced to the parent.

namespace
{
class EditorGuiTest : public KitGuiTest
{
protected:
    void SetUp() override
    {
        KitGuiTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be checked here before frame_ is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The sizes are part of the expected results: an 8-pixel cursor on either side leaves 200
        // - 2 * 8 = 184 pixels of ramp. Changing a skin size means reworking the numbers in the
        // tests.
        MakeSkin("maskingcontrol/tl.png", 8, 8, *wxRED);
        MakeSkin("maskingcontrol/tr.png", 8, 8, *wxRED);
        MakeSkin("maskingcontrol/bl.png", 8, 8, *wxGREEN);
        MakeSkin("maskingcontrol/br.png", 8, 8, *wxGREEN);
        MakeSkin("playbackcontrol/current.png", 7, 6, *wxWHITE);
        MakeSkin("playbackcontrol/begin.png", 7, 6, *wxGREEN);
        MakeSkin("playbackcontrol/end.png", 7, 6, *wxRED);
        MakeSkin("positionsizecontrol/background.png", 96, 72, wxColour(40, 40, 90));
        MakeSkin("positionsizecontrol/inactive.png", 96, 72, wxColour(60, 60, 60));
        MakeSkin("positionsizecontrol/sizer.png", 6, 6, *wxRED);
        MakeSkin("keystonecontrol/sizer.png", 9, 9, *wxRED);
        // The event type tells what was dragged: the masking and position tests expect THUMBTRACK,
        // the loop's start handle PAGEDOWN and its end handle PAGEUP.
        frame_->Bind(wxEVT_SCROLL_THUMBTRACK,
                     [this](wxScrollEvent& e) { announced.push_back(e.GetEventType()); });
        frame_->Bind(wxEVT_SCROLL_PAGEDOWN,
                     [this](wxScrollEvent& e) { announced.push_back(e.GetEventType()); });
        frame_->Bind(wxEVT_SCROLL_PAGEUP,
                     [this](wxScrollEvent& e) { announced.push_back(e.GetEventType()); });
    }

    // Press at a client point of the window, move by (dx, dy) and release, as a user would.
    void Drag(wxWindow& window, wxPoint at, int dx, int dy)
    {
        const wxPoint screen = window.ClientToScreen(at);
        // One command makes the whole gesture, and --sync holds each move until the pointer has
        // arrived, so the button is not pressed or released short of its target. With dx and dy at
        // 0 it is a plain click.
        const std::string command = "xdotool mousemove --sync " + std::to_string(screen.x) + " " +
                                    std::to_string(screen.y) + " mousedown 1 mousemove --sync " +
                                    std::to_string(screen.x + dx) + " " + std::to_string(screen.y + dy) +
                                    " mouseup 1";
        ASSERT_EQ(Run(command), 0) << command;
        // The toolkit reads the events as they arrive; wait for the release to have been handled.
        for (int i = 0; i < 200 && window.HasCapture(); ++i)
            Pump();
        Pump();
    }

    template <class W> W* Make(wxSize size)
    {
        // The frame becomes the parent and deletes the control with itself, so callers hold a
        // plain pointer. Init is left to the caller. Controls all land on the same spot, so a test
        // that drags several destroys one before making the next.
        auto* w = new W();
        w->Create(frame_, wxID_ANY, wxPoint(20, 20), size);
        return w;
    }

    std::vector<wxEventType> announced;
};

TEST_F(EditorGuiTest, MaskingDragsGiveThePredictedValues)
{
    // 200 × 40 with 8 × 8 cursors: a 184-pixel ramp; a pixel of drag is 1.5 / 184.
    const float px = 1.5f / 184.0f;
    // Only the position is set below, so the cases rest on the initial width of 0.5 and smooth of
    // 0.2. Moving the top left cursor in by 12 pixels takes 2 * 12 * 1.5 / 184 = 0.196 off the
    // width, doubled because both sides move. In the last case the pointer ends at x 399, far
    // outside the window, and the width stops at 1.
    const struct
    {
        const char* what;
        wxPoint at;
        int dx;
        float position, width, smooth;
    } cases[] = {
        {"top right cursor out", {149, 4}, 20, 0.5f, 0.5f + 2 * 20 * px, 0.2f},
        {"top left cursor in", {49, 4}, 12, 0.5f, 0.5f - 2 * 12 * px, 0.2f},
        {"bottom right cursor out", {167, 36}, 10, 0.5f, 0.5f, 0.2f + 2 * 10 * px},
        {"ramp to the left", {100, 20}, -30, 0.5f + 30 * px, 0.5f, 0.2f},
        {"top right cursor far right", {149, 4}, 250, 0.5f, 1.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto* mask = Make<RUDMaskingControl>(wxSize(200, 40));
        mask->Init(L"tl.png", L"tr.png", L"bl.png", L"br.png", L"chroma_ramp.jpg", L"luma_ramp.jpg");
        mask->SetPosition(0.5f);
        Pump();
        announced.clear();
        Drag(*mask, c.at, c.dx, 0);
        EXPECT_NEAR(mask->GetPosition(), c.position, 1e-4);
        EXPECT_NEAR(mask->GetWidth(), c.width, 1e-4);
        EXPECT_NEAR(mask->GetSmooth(), c.smooth, 1e-4);
        EXPECT_FALSE(announced.empty());
        for (wxEventType type : announced)
            EXPECT_EQ(type, wxEVT_SCROLL_THUMBTRACK);
        mask->Destroy();
        Pump();
    }
}

TEST_F(EditorGuiTest, LoopHandleDragsGiveThePredictedValuesInsideTheWindow)
{
    // 310 × 24 as the parameter panel sizes it: a 281-pixel track from x 15, handles 7 × 6 below
    // it, inside the window.
    auto* loop = Make<RUDPlaybackControl>(wxSize(310, 24));
    loop->Init(L"current.png", L"begin.png", L"end.png");
    loop->SetBeginFrame(0.2f);
    loop->SetLoopLength(0.3f);
    Pump();
    const GPU::Vector2DI begin = loop->GetLayout().GetBeginHandle();
    ASSERT_LE(begin.y + 6, 24) << "the handles are inside the window";

    announced.clear();
    // 112 pixels of the 281-pixel track are 0.3986, which puts the start at 0.5986, past the end
    // at 0.5. The length is therefore 0.5 - 0.5986 + 1 = 0.9014. The extra 3 pixels aim at the
    // middle of the handle.
    Drag(*loop, wxPoint(begin.x + 3, begin.y + 3), 112, 0);
    EXPECT_NEAR(loop->GetBeginFrame(), 0.2f + 112.0f / 281.0f, 1e-4);
    EXPECT_NEAR(loop->GetEndFrame(), 0.5f, 1e-4) << "the end stays";
    EXPECT_NEAR(loop->GetLoopLength(), 0.5f - (0.2f + 112.0f / 281.0f) + 1.0f, 1e-4) << "now wrapping";
    ASSERT_FALSE(announced.empty());
    EXPECT_EQ(announced.back(), wxEVT_SCROLL_PAGEDOWN);

    const GPU::Vector2DI end = loop->GetLayout().GetEndHandle();
    announced.clear();
    const float before = loop->GetBeginFrame();
    // The end moves by 0.0996 to 0.5996, just past the start at 0.5986, so the loop stops wrapping
    // and shrinks to about 0.001.
    Drag(*loop, wxPoint(end.x + 3, end.y + 3), 28, 0);
    EXPECT_NEAR(loop->GetBeginFrame(), before, 1e-6) << "the start stays";
    EXPECT_NEAR(loop->GetEndFrame(), 0.5f + 28.0f / 281.0f, 1e-4);
    ASSERT_FALSE(announced.empty());
    EXPECT_EQ(announced.back(), wxEVT_SCROLL_PAGEUP);

    Drag(*loop, wxPoint(loop->GetLayout().GetEndHandle().x + 3, end.y + 3), 400, 0);
    EXPECT_NEAR(loop->GetEndFrame(), 1.0f, 1e-4) << "stops at the right end";
}

// What is drawn: a wrapping loop lights the track from its start to the right and from the left
// to its end, and the hue under the middle of the mask ramp is the centre's.
TEST_F(EditorGuiTest, LoopHighlightAndMaskRampShowTheirValues)
{
    auto* loop = Make<RUDPlaybackControl>(wxSize(310, 24));
    loop->Init(L"current.png", L"begin.png", L"end.png");
    loop->SetBeginFrame(0.8f);
    loop->SetLoopLength(0.5f);
    Pump();
    const wxBitmap& track = loop->ZelBackBufferWidget::GetBackBuffer();
    ASSERT_TRUE(track.IsOk());
    // Start 0.8 and length 0.5 end at 0.3 after the wrap, so the samples at 0.9 and 0.1 of the
    // track are lit and 0.55 lies in the gap.
    const int y = loop->GetLayout().GetTrackOrigin().y + loop->GetLayout().GetTrackSize().y / 2;
    const wxColour lit(94, 101, 102), dark(9, 10, 10);
    EXPECT_EQ(PixelOf(track, 15 + static_cast<int>(0.9f * 281), y), lit);
    EXPECT_EQ(PixelOf(track, 15 + static_cast<int>(0.1f * 281), y), lit);
    EXPECT_EQ(PixelOf(track, 15 + static_cast<int>(0.55f * 281), y), dark);

    auto* mask = Make<RUDMaskingControl>(wxSize(200, 40));
    mask->Init(L"tl.png", L"tr.png", L"bl.png", L"br.png", L"chroma_ramp.jpg", L"luma_ramp.jpg");
    const struct
    {
        float centre;
        wxColour hue;
    } hues[] = {{0.0f, *wxRED}, {1.0f / 3.0f, wxColour(0, 255, 0)}, {2.0f / 3.0f, wxColour(0, 0, 255)}};
    for (const auto& h : hues)
    {
        mask->SetPosition(h.centre);
        Pump();
        // Neighbouring columns of the 184-pixel hue ramp are about 2 degrees apart, which changes
        // a channel by roughly 8. A tolerance of 12 allows one column of rounding but not two.
        const wxColour middle = PixelOf(mask->ZelBackBufferWidget::GetBackBuffer(), 100, 20);
        EXPECT_NEAR(middle.Red(), h.hue.Red(), 12) << h.centre;
        EXPECT_NEAR(middle.Green(), h.hue.Green(), 12) << h.centre;
        EXPECT_NEAR(middle.Blue(), h.hue.Blue(), 12) << h.centre;
    }
}

TEST_F(EditorGuiTest, PositionDragsMoveAndResizeAsPredicted)
{
    auto* position = Make<RUDPositionControl>(wxSize(10, 10));
    position->Init(L"background.png", L"inactive.png", L"sizer.png", L"grid.png");
    EXPECT_EQ(position->GetSize(), wxSize(96, 72)) << "the window takes the picture's size";
    position->SetLayerPosition(GPU::Vector2DF(0.5f, 0.5f));
    position->SetLayerSize(GPU::Vector2DF(0.5f, 0.5f));
    Pump();
    // Moving: the rectangle follows the pointer (a pixel is 1.5 / 96 across, 1.5 / 72 down).
    Drag(*position, wxPoint(48, 36), 16, -12);
    EXPECT_NEAR(position->GetLayerPosition().x, 0.5f + 16 * 1.5f / 96, 1e-4);
    EXPECT_NEAR(position->GetLayerPosition().y, 0.5f - 12 * 1.5f / 72, 1e-4);
    EXPECT_EQ(position->GetLayerSize().x, 0.5f);
    // Resizing with the handle: the size grows by the same factors, the centre by a quarter of it.
    const GPU::Vector2DI sizer = position->GetLayout().GetSizerCorner();
    // Read after the move, since the resize shifts the centre from where the move left it, x 0.75:
    // 8 pixels add 0.125 to the size and 0.03125 to the centre.
    const GPU::Vector2DF centre = position->GetLayerPosition();
    Drag(*position, wxPoint(sizer.x + 3, sizer.y + 3), 8, 6);
    EXPECT_NEAR(position->GetLayerSize().x, 0.5f + 8 * 1.5f / 96, 1e-4);
    EXPECT_NEAR(position->GetLayerSize().y, 0.5f + 6 * 1.5f / 72, 1e-4);
    EXPECT_NEAR(position->GetLayerPosition().x, centre.x + 8 * 1.5f / 96 * 0.25f, 1e-4);
    ASSERT_FALSE(announced.empty());
    EXPECT_EQ(announced.back(), wxEVT_SCROLL_THUMBTRACK);
}

TEST_F(EditorGuiTest, KeystoneCornersFollowThePointerAndStayInTheirQuarters)
{
    auto* keystone = Make<ZelKeystoneControl>(wxSize(200, 100));
    keystone->Init(L"background.png", L"sizer.png", L"grid.png");
    keystone->updateAndRefresh();
    // Corners that are not set lie at (0, 0), with their handles stacked on one point. Without
    // these calls the presses at (190, 5) and (190, 95) would find no handle.
    keystone->SetTopRight(GPU::Vector2DF(1.0f, 0.0f));
    keystone->SetBottomLeft(GPU::Vector2DF(0.0f, 1.0f));
    keystone->SetBottomRight(GPU::Vector2DF(1.0f, 1.0f));
    Pump();
    // The frame spans 5 % to 95 %: a pixel is 1 / 180 across and 1 / 90 down.
    Drag(*keystone, wxPoint(10, 5), 18, 9);
    EXPECT_NEAR(keystone->GetTopLeft().x, 0.1f, 1e-4);
    EXPECT_NEAR(keystone->GetTopLeft().y, 0.1f, 1e-4);
    Drag(*keystone, wxPoint(190, 5), -150, 0);
    EXPECT_EQ(keystone->GetTopRight().x, 0.5f) << "stops at the centre line";
    Drag(*keystone, wxPoint(190, 95), -9, -18);
    EXPECT_NEAR(keystone->GetBottomRight().x, 0.95f, 1e-4);
    EXPECT_NEAR(keystone->GetBottomRight().y, 0.8f, 1e-4);
    EXPECT_FALSE(announced.empty());
}

TEST_F(EditorGuiTest, RadioClicksAnnounceTheValueAndTheSharedEdgeSelectsBoth)
{
    MakeSkin("radio/a-on.png", 19, 19, *wxGREEN);
    MakeSkin("radio/a-off.png", 19, 19, *wxBLACK);
    auto* group = Make<ZelRadioGroup>(wxSize(1, 1));
    group->Init(19, 0, false);
    Path folder(L"bitmap:radio");
    for (int value : {0, 2, 1})
        group->AddItem(value, folder, L"a", 10, 0, 0);
    EXPECT_EQ(group->GetSize(), wxSize(57, 19));
    std::vector<int> values;
    frame_->Bind(wxEVT_RADIOBUTTON, [&](wxCommandEvent& e) { values.push_back(e.GetInt()); });
    Pump();
    // x 19 is the right edge of the first item and the left edge of the second. Both announce in
    // item order, 0 and then 2, and the last one keeps the selection.
    Drag(*group, wxPoint(19, 5), 0, 0);
    EXPECT_EQ(values, (std::vector<int>{0, 2}));
    EXPECT_EQ(group->GetSelection(), 2);
    Drag(*group, wxPoint(45, 5), 0, 0);
    Drag(*group, wxPoint(45, 5), 0, 0);
    EXPECT_EQ(values, (std::vector<int>{0, 2, 1, 1})) << "a click on the selected item announces again";
    group->SetSelection(0);
    EXPECT_EQ(values.size(), 4u) << "the model's side announces nothing";
}
} // namespace
