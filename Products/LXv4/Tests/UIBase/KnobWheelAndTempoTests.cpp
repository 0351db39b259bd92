// Knobs, the scratch wheel, the previewer's playback bar, the tempo button and the labelled and
// stretchable toggle buttons: their rules as tables, then their mouse and model behaviour.
#include "KitGuiTest.h"

#include <cmath>
#include <limits>
#include <vector>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/tglbtn.h>

#include "Model/Control/ControlRoom.h"
#include "UIBase/Widgets/BPMButton.h"
#include "UIBase/Widgets/LXScratchWheelButton.h"
#include "UIBase/Widgets/RUDPreviewPlaybackControl.h"
#include "UIBase/Widgets/RUDToggleButton.h"
#include "UIBase/Widgets/ZelRotaryButton.h"

namespace
{
// Tests the controls in two layers: rule functions are checked against tables of plain numbers,
// then real widgets in the test frame receive hand-made mouse, key and menu events through their
// handlers. Skins are written before the widget that shows them is created, and the fixture
// records the positions a widget announces, so a test can tell a changed value from an announced
// one. For knobs and the wheel a value from 0 to 1 becomes a position from 0 to 255, and the
// position picks the picture. Mouse turns are announced, while values set by the model are not.
TEST(RotaryRulesTest, PositionsFramesAndLabels)
{
    const struct
    {
        float value;
        float position;
        int frameUp, frameCut;
        const char *positive, *bipolar;
    } cases[] = {
        {0.5f, 127, 10, 9, "50", " 0"}, // 127.5 cut; ceil(9.96) and trunc(9.96)
        {1.0f, 255, 20, 20, "100", "100"}, {0.0f, 0, 0, 0, " 0", "-99"},
        {1.7f, 255, 20, 20, "100", "100"}, // beyond the range: the top
        {-0.3f, 0, 0, 0, " 0", "-99"},     {std::numeric_limits<float>::quiet_NaN(), 0, 0, 0, " 0", "-99"},
    };
    for (const auto& c : cases)
    {
        // Frames and labels are computed from this position and not from the value, so values out
        // of range and NaN are dealt with once, here. For 0.5 the position is 127, and 127 x 20 /
        // 255 = 9.96 is the number the two frame rules round differently.
        const float p = RotaryRules::PositionForValue(c.value, 0, 255);
        EXPECT_EQ(p, c.position) << c.value;
        EXPECT_EQ(RotaryRules::FrameUp(p, 0, 255), c.frameUp) << c.value;
        EXPECT_EQ(RotaryRules::FrameCut(p, 0, 255), c.frameCut) << c.value;
        EXPECT_EQ(RotaryRules::Label(p, false), c.positive) << c.value;
        EXPECT_EQ(RotaryRules::Label(p, true), c.bipolar) << c.value;
    }
}

// A turn adds half the sum of both movements and wraps by whole ranges of 255: from 10, a move of
// 1100 gives 560, and 560 - 2 x 255 = 50. Landing exactly on the top stays 255 and does not become
// 0, as the last row shows. The picture is the position divided by 3, cut, modulo 5: 14 gives 4,
// 15 gives 0.
TEST(ScratchWheelRulesTest, TheWheelTurnsRoundAndItsPictureEveryThreeUnits)
{
    const struct
    {
        float from;
        int dx, dy;
        float to;
    } turns[] = {
        {0, 10, 4, 7},                                  // (10 + 4) / 2
        {254, 6, 0, 2},                                 // 257 wraps past the seam
        {1, -6, 0, 253},                                // -2 wraps the other way
        {100, 5, -5, 100},                              // right and up by as much: no turn
        {100, -3, -1, 98},   {255, 1, 0, 255.5f - 255}, // half a unit past the top
        {10, 1100, 0, 50},                              // one event that turns it round twice
        {10, -1100, 0, 225},                            // and twice the other way
        {0, 1020, 0, 255},                              // two whole turns come back to the seam
    };
    for (const auto& t : turns)
        EXPECT_FLOAT_EQ(ScratchWheelRules::Turn(t.from, t.dx, t.dy, 0, 255), t.to) << t.from << " " << t.dx;
    const struct
    {
        float position;
        int frame;
    } frames[] = {{0, 0}, {2, 0}, {3, 1}, {5, 1}, {12, 4}, {14, 4}, {15, 0}, {255, 0}};
    for (const auto& f : frames)
        EXPECT_EQ(ScratchWheelRules::Frame(f.position, 0), f.frame) << f.position;
}

TEST(PreviewBarLayoutTest, TrackPositionsMarkerAndLine)
{
    const PreviewBarLayout init = PreviewBarLayout::AtInit(200, 30);
    EXPECT_EQ(init.trackSize.x, 192);
    EXPECT_EQ(init.trackSize.y, 22);
    EXPECT_EQ(init.trackOrigin.x, 4);
    EXPECT_EQ(init.trackOrigin.y, 4);
    const PreviewBarLayout bar = PreviewBarLayout::AtSize(210, 30);
    EXPECT_EQ(bar.trackSize.x, 200);
    EXPECT_EQ(bar.trackSize.y, 13);
    EXPECT_EQ(bar.trackOrigin.x, 5);
    EXPECT_EQ(bar.trackOrigin.y, 0);
    const struct
    {
        int x;
        bool on;
        float position;
    } clicks[] = {
        {5, true, 0.0f}, {205, true, 1.0f}, {105, true, 0.5f}, {4, false, 0.0f}, {206, false, 1.0f}};
    // The track covers x from 5 to 205 with both ends included, and the position is (x - 5) / 200:
    // 105 gives 0.5. Points beside the track are reported as off it, yet their position is still
    // limited to 0 or 1, which a drag leaving the bar relies on.
    for (const auto& c : clicks)
    {
        EXPECT_EQ(bar.OnTrack(c.x), c.on) << c.x;
        EXPECT_FLOAT_EQ(bar.PositionAt(c.x), c.position) << c.x;
    }
    // The marker (9 px) one pixel inside the track's ends, the line not drawn at the end.
    EXPECT_EQ(bar.MarkerX(0.0f, 9), 5 - 4 + 1);
    // Half of the 9 pixel marker is 4 after cutting. In the middle it is centred, 105 - 4 = 101;
    // at the right end it is held one pixel further in, 205 - 4 - 1 = 200.
    EXPECT_EQ(bar.MarkerX(1.0f, 9), 205 - 4 - 1);
    EXPECT_EQ(bar.MarkerX(0.5f, 9), 105 - 4);
    EXPECT_TRUE(bar.DrawsLine(bar.LineX(0.5f)));
    EXPECT_FALSE(bar.DrawsLine(bar.LineX(1.0f)));
    EXPECT_EQ(bar.LineX(std::numeric_limits<float>::quiet_NaN()), 5) << "a NaN position draws at the start";
    PreviewBarLayout none;
    EXPECT_EQ(none.PositionAt(10), 0.0f) << "a track without width never divides";
}

TEST(StretchedButtonLayoutTest, BackTilesFillTheGapsAroundTheCentre)
{
    // 100 high, top and bottom 3, centre 10, back 4: h 50, m 5, fill 42.
    const ZelVScaleLayout layout = ZelVScaleLayout::Compute(100, 3, 4, 10, 3, 24);
    EXPECT_EQ(layout.fill, 42);
    // Tiles of 4 pixels start at 3 and run to 43, so the last one reaches 47 and goes past the
    // centre piece's top at 45. The gap of 42 is no multiple of 4, so the tiles overrun it; below
    // the centre, lowerClip bounds them to the rows 55 to 96.
    EXPECT_EQ(layout.upperBacks.front(), 3);
    EXPECT_EQ(layout.upperBacks.back(), 43);
    EXPECT_EQ(layout.centreY, 45);
    EXPECT_EQ(layout.lowerBacks.front(), 55);
    EXPECT_EQ(layout.lowerClip, wxRect(0, 55, 24, 42));
    EXPECT_EQ(layout.bottomY, 97);
    // Here half the height is 5, and 5 - 5 - 3 = -3 leaves no gap to fill, so both tile lists must
    // stay empty.
    const ZelVScaleLayout tiny = ZelVScaleLayout::Compute(10, 3, 4, 10, 3, 24);
    EXPECT_LT(tiny.fill, 0);
    EXPECT_TRUE(tiny.upperBacks.empty());
    EXPECT_TRUE(tiny.lowerBacks.empty());
}

TEST(TempoTextTest, AtLeastThreeDigits)
{
    EXPECT_EQ(BPMButton::TempoText(7), "007");
    EXPECT_EQ(BPMButton::TempoText(120), "120");
    EXPECT_EQ(BPMButton::TempoText(1000), "1000");
}

// Fixture for the widget tests: it writes numbered skins, creates widgets in the shared frame and
// collects their thumb-track events in scrolls_. All widgets made through Make write to that one
// list, so a test that needs only the later events clears it first.
class KnobTest : public LearnModeTest
{
protected:
    void TearDown() override
    {
        // This is a static call, so it concerns what the knobs share, not one knob. The skins
        // belong to this test's temporary HOME, and the next test writes its own.
        ZelRotaryButton::ReleaseSkins();
        LearnModeTest::TearDown();
    }
    // Frame n of a strip in a colour that tells it: red n x 10.
    void MakeStrip(const std::string& folder, int count, int first, int w, int h)
    {
        // The count is the number of the last file, not how many are written: 21 with first 0
        // makes 22 files. The red channel holds one byte, so numbers above 25 would no longer give
        // distinct, rising reds.
        for (int i = first; i <= count; ++i)
            MakeSkin(folder + std::to_string(i) + ".png", w, h, wxColour(i * 10, 0, 0));
    }
    // Creation takes two steps, so the caller passes a widget that is constructed but has no
    // window yet. The frame becomes its parent and destroys it in TearDown; tests must not delete
    // it.
    template <class W> W* Make(W* widget, wxSize size)
    {
        widget->Create(frame_, wxID_ANY, wxPoint(0, 0), size);
        widget->Bind(wxEVT_SCROLL_THUMBTRACK,
                     [this](wxScrollEvent& e) { scrolls_.push_back(e.GetPosition()); });
        return widget;
    }
};

TEST_F(KnobTest, KnobTurnsOneUnitPerPixelRightOrUpAndStopsAtItsEnds)
{
    MakeStrip("rotary/positive/", 21, 1, 48, 38);
    auto* knob = Make(new ZelRotaryButton(), wxSize(10, 10));
    knob->initSize();
    EXPECT_EQ(knob->GetSize(), wxSize(48, 38));
    SendMouse(*knob, wxEVT_LEFT_DOWN, 20, 30);
    EXPECT_EQ(knob->GetValue(), 0.0f) << "the press itself changes nothing";
    // Window y grows downwards, so going from 30 to 20 is 10 up and adds 10 units.
    SendMouse(*knob, wxEVT_MOTION, 20, 20); // 10 up
    EXPECT_FLOAT_EQ(knob->GetValue(), 10.0f / 255);
    SendMouse(*knob, wxEVT_MOTION, 30, 10); // 10 right and 10 up: twice as much
    EXPECT_FLOAT_EQ(knob->GetPosition(), 30.0f);
    SendMouse(*knob, wxEVT_MOTION, 40, 20); // right and down cancel out
    EXPECT_FLOAT_EQ(knob->GetPosition(), 30.0f);
    SendMouse(*knob, wxEVT_MOTION, 40, -300);
    EXPECT_FLOAT_EQ(knob->GetValue(), 1.0f) << "300 more up stops at the top";
    SendMouse(*knob, wxEVT_LEFT_UP, 40, -300);
    // SendMouse marks each motion as having the left button down, so this late move can be ignored
    // only through the knob's own record that the drag has ended.
    SendMouse(*knob, wxEVT_MOTION, 0, 500);
    EXPECT_FLOAT_EQ(knob->GetValue(), 1.0f) << "released: moves change nothing";
    // Four moves give four events. The move whose two directions cancel out is still announced,
    // hence the second 30, while the release at the last point and the move after it add nothing.
    EXPECT_EQ(scrolls_, (std::vector<int>{10, 30, 30, 255}));
    EXPECT_EQ(knob->CurrentFrame(), 20);

    scrolls_.clear();
    knob->SetValue(0.5f, false);
    EXPECT_EQ(knob->GetPosition(), 127.0f);
    EXPECT_EQ(knob->CurrentFrame(), 10);
    EXPECT_TRUE(scrolls_.empty()) << "the model's values are not announced";
}

TEST_F(KnobTest, AReleaseAwayFromTheLastMoveTurnsTheKnobToWhereItIs)
{
    // A busy window may get the release before the last moves: the release ends the turn there.
    MakeStrip("rotary/positive/", 21, 1, 48, 38);
    auto* knob = Make(new ZelRotaryButton(), wxSize(48, 38));
    knob->initSize();
    SendMouse(*knob, wxEVT_LEFT_DOWN, 20, 30);
    SendMouse(*knob, wxEVT_MOTION, 20, 20); // 10 up
    // The release carries its own place: from y 20 to -10 is 30 up, so 10 + 30 = 40, and this last
    // step is announced like a move.
    SendMouse(*knob, wxEVT_LEFT_UP, 20, -10);
    EXPECT_FLOAT_EQ(knob->GetPosition(), 40.0f) << "30 more up at the release";
    SendMouse(*knob, wxEVT_MOTION, 20, -30);
    EXPECT_FLOAT_EQ(knob->GetPosition(), 40.0f) << "a late move after the release changes nothing";
    EXPECT_EQ(scrolls_, (std::vector<int>{10, 40}));
    // Released where the last move was: no further step.
    SendMouse(*knob, wxEVT_LEFT_DOWN, 20, 30);
    // The second press sets a new starting point, so the distance from the earlier release is not
    // counted: 5 up gives 40 + 5 = 45.
    SendMouse(*knob, wxEVT_MOTION, 20, 25);
    SendMouse(*knob, wxEVT_LEFT_UP, 20, 25);
    EXPECT_EQ(scrolls_, (std::vector<int>{10, 40, 45}));
}

TEST_F(KnobTest, InactiveOrLearningKnobIsNotTurned)
{
    MakeStrip("rotary/positive/", 21, 0, 48, 38);
    auto* knob = Make(new ZelRotaryButton(), wxSize(48, 38));
    knob->SetActive(false);
    EXPECT_EQ(knob->CurrentFrame(), -1) << "the inactive picture";
    SendMouse(*knob, wxEVT_LEFT_DOWN, 20, 30);
    SendMouse(*knob, wxEVT_MOTION, 20, 0);
    SendMouse(*knob, wxEVT_LEFT_UP, 20, 0);
    EXPECT_EQ(knob->GetValue(), 0.0f);
    EXPECT_TRUE(scrolls_.empty());

    knob->SetActive(true);
    host_->mode = 1;
    wxBitmap target(48, 38);
    {
        // The inner block ends the memory DC, and with it the hold on the bitmap, before the test
        // goes on. Setting the host's mode does not by itself reach the knob.
        wxMemoryDC dc(target);
        knob->drawMappingOverlay(dc); // the knob reads the learn mode where it paints
    }
    SendMouse(*knob, wxEVT_LEFT_DOWN, 20, 30);
    EXPECT_FALSE(knob->IsDragging()) << "in learn mode a press only focuses the knob";
}

TEST_F(KnobTest, PlainKnobTurnsHalfAUnitPerPixelRightOrDown)
{
    // The strip starts at file 0 because a frame's file number is one higher than its index: the
    // inactive frame -1 is 0.png, and frame 9 is 10.png.
    MakeStrip("rotary/positive/", 21, 0, 40, 40);
    auto* knob = Make(new RUDRotaryButton(), wxSize(40, 40));
    SendMouse(*knob, wxEVT_LEFT_DOWN, 0, 0);
    // Downwards raises this knob, the opposite of ZelRotaryButton: 510 x 0.5 = 255 is the full
    // range. Going back 10 pixels takes off 5 and gives 250.
    SendMouse(*knob, wxEVT_MOTION, 0, 510);
    EXPECT_FLOAT_EQ(knob->GetValue(), 1.0f) << "510 pixels down cover the range";
    SendMouse(*knob, wxEVT_MOTION, 0, 500);
    EXPECT_FLOAT_EQ(knob->GetPosition(), 250.0f) << "upwards lowers it";
    SendMouse(*knob, wxEVT_LEFT_UP, 0, 500);
    knob->SetValue(0.5f, false);
    EXPECT_EQ(knob->CurrentFrame(), 9) << "the plain knob cuts its frame";
    const wxBitmap& buffer = knob->GetBackBuffer();
    EXPECT_EQ(PixelOf(buffer, 5, 5), wxColour(100, 0, 0)) << "frame 9 is the file 10.png";
    knob->SetActive(false);
    SendMouse(*knob, wxEVT_LEFT_DOWN, 0, 0);
    SendMouse(*knob, wxEVT_MOTION, 0, 100);
    EXPECT_EQ(knob->GetPosition(), 127.0f) << "an inactive plain knob ignores presses";
    EXPECT_EQ(PixelOf(knob->GetBackBuffer(), 5, 5), wxColour(0, 0, 0)) << "its inactive picture 0.png";
}

TEST_F(KnobTest, WheelWrapsRoundItsSeamAndItsPictureTurns)
{
    // Six files serve five turning pictures and the inactive one. Frame n is file n + 1, so frame
    // 4 shows jogwheel-5 with red 5 x 40 = 200.
    for (int i = 0; i <= 5; ++i)
        MakeSkin("scratch/jogwheel-" + std::to_string(i) + ".png", 102, 34, wxColour(i * 40, 0, 0));
    auto* wheel = Make(new LXScratchWheelButton(), wxSize(102, 34));
    wheel->SetValue(253.9f / 255, false);
    EXPECT_EQ(wheel->GetPosition(), 253.0f) << "253.9 cut";
    wheel->SetValue(1.2f, false);
    EXPECT_EQ(wheel->GetPosition(), 255.0f);
    EXPECT_EQ(wheel->GetValue(), 1.0f);
    wheel->SetValue(0.0f, false);
    SendMouse(*wheel, wxEVT_LEFT_DOWN, 10, 10);
    // 10 right and 4 down give (10 + 4) / 2 = 7, and 7 / 3 cut is picture 2. For the wheel
    // downwards counts as forward, unlike the knob above.
    SendMouse(*wheel, wxEVT_MOTION, 20, 14);
    EXPECT_FLOAT_EQ(wheel->GetPosition(), 7.0f);
    EXPECT_FLOAT_EQ(wheel->GetValue(), 7.0f / 255);
    EXPECT_EQ(wheel->CurrentFrame(), 2);
    SendMouse(*wheel, wxEVT_MOTION, 25, 9);
    EXPECT_FLOAT_EQ(wheel->GetPosition(), 7.0f) << "right and up by as much";
    SendMouse(*wheel, wxEVT_MOTION, 13, 9);
    EXPECT_FLOAT_EQ(wheel->GetPosition(), 1.0f);
    // 6 left is -3 units: 1 - 3 = -2, and adding the range of 255 gives 253.
    SendMouse(*wheel, wxEVT_MOTION, 7, 9);
    EXPECT_FLOAT_EQ(wheel->GetPosition(), 253.0f) << "past the seam backwards";
    SendMouse(*wheel, wxEVT_LEFT_UP, 7, 9);
    EXPECT_EQ(scrolls_, (std::vector<int>{7, 7, 1, 253}));

    // Wheels may share loaded pictures, so one is created and destroyed while the first still
    // needs its own. The first is then painted again and a pixel in its middle is read to show
    // that its picture survived.
    auto* second = Make(new LXScratchWheelButton(), wxSize(102, 34));
    second->Destroy();
    Pump();
    EXPECT_EQ(wheel->CurrentFrame(), 4) << "253 / 3 = 84, the fifth picture";
    wheel->Refresh();
    Pump();
    const wxBitmap shot = wheel->Picture();
    EXPECT_EQ(PixelOf(shot, 50, 17), wxColour(200, 0, 0))
        << "a second wheel's end leaves the first one's pictures";

    wheel->SetActive(false);
    EXPECT_EQ(wheel->CurrentFrame(), -1);
    scrolls_.clear();
    SendMouse(*wheel, wxEVT_LEFT_DOWN, 10, 10);
    SendMouse(*wheel, wxEVT_MOTION, 50, 10);
    EXPECT_FLOAT_EQ(wheel->GetPosition(), 253.0f) << "an inactive wheel is not turned";
    EXPECT_TRUE(scrolls_.empty());
}

// Values from files and controllers: the channel holds what the knob or wheel shows, within
// [0, 1], NaN as 0, and nothing is announced.
TEST_F(KnobTest, KnobsAndWheelKeepModelValuesWithinTheirRange)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A value within the range is kept as given, even though the position is cut: 0.25 x 255 =
    // 63.75 becomes 63, yet the value stays 0.25. It must therefore not be recomputed from the
    // position. The NaN row works with plain equality because 0 is expected, never NaN.
    const struct
    {
        float in, value, position;
    } cases[] = {{0.5f, 0.5f, 127.0f}, {nan, 0.0f, 0.0f},   {1.7f, 1.0f, 255.0f}, {-3.0f, 0.0f, 0.0f},
                 {-1.0f, 0.0f, 0.0f},  {inf, 1.0f, 255.0f}, {-inf, 0.0f, 0.0f},   {0.25f, 0.25f, 63.0f}};
    auto* knob = Make(new ZelRotaryButton(), wxSize(48, 38));
    auto* plain = Make(new RUDRotaryButton(), wxSize(40, 40));
    auto* wheel = Make(new LXScratchWheelButton(), wxSize(102, 34));
    for (const auto& c : cases)
    {
        // The flag is true here and false in the other knob and wheel tests; the list of
        // announcements stays empty either way.
        knob->SetValue(c.in, true);
        plain->SetValue(c.in, true);
        wheel->SetValue(c.in, true);
        EXPECT_EQ(knob->GetValue(), c.value) << c.in;
        EXPECT_EQ(knob->GetPosition(), c.position) << c.in;
        EXPECT_EQ(plain->GetValue(), c.value) << c.in;
        EXPECT_EQ(plain->GetPosition(), c.position) << c.in;
        EXPECT_EQ(wheel->GetValue(), c.value) << c.in;
        EXPECT_EQ(wheel->GetPosition(), c.position) << c.in;
    }
    EXPECT_TRUE(scrolls_.empty());
}

TEST_F(KnobTest, PreviewBarAnnouncesPressDragAndReleaseAndNudges)
{
    MakeSkin("playbackcontrol/current_frame_up.png", 9, 7, *wxWHITE);
    auto* bar = new RUDPreviewPlaybackControl();
    bar->Create(frame_, wxID_ANY, wxPoint(0, 0), wxSize(210, 30));
    bar->Init(L"current_frame_up.png");
    // Setting the size it already has would bring no size event, so the height changes and goes
    // back. That makes the bar replace its first layout, whose track would be 210 - 8 = 202 wide,
    // with the one for its size, 210 - 10 = 200, as asserted below.
    bar->SetSize(wxSize(210, 31));
    bar->SetSize(wxSize(210, 30));
    Pump();
    ASSERT_EQ(bar->GetLayout().trackSize.x, 200);
    std::vector<std::pair<wxEventType, float>> heard;
    for (const wxEventTypeTag<wxScrollEvent>& type :
         {wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_CHANGED, wxEVT_SCROLL_PAGEUP})
        bar->Bind(type, [&heard, bar](wxScrollEvent& e)
                  { heard.emplace_back(e.GetEventType(), bar->GetCurrentFrame()); });

    SendMouse(*bar, wxEVT_LEFT_DOWN, 4, 5);
    EXPECT_TRUE(heard.empty()) << "a press one pixel beside the track";
    SendMouse(*bar, wxEVT_LEFT_DOWN, 5, 5);
    SendMouse(*bar, wxEVT_MOTION, 105, 5);
    SendMouse(*bar, wxEVT_MOTION, 400, 5);
    // The drag goes on outside the track, limited to 1.0, but a release there ends it without a
    // page-up. The next press and release end on the track, so there a page-up follows with the
    // position of the release.
    SendMouse(*bar, wxEVT_LEFT_UP, 400, 5);
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0], std::make_pair(static_cast<wxEventType>(wxEVT_SCROLL_PAGEDOWN), 0.0f));
    EXPECT_EQ(heard[1], std::make_pair(static_cast<wxEventType>(wxEVT_SCROLL_CHANGED), 0.5f));
    EXPECT_EQ(heard[2], std::make_pair(static_cast<wxEventType>(wxEVT_SCROLL_CHANGED), 1.0f));
    EXPECT_FALSE(bar->IsDragging()) << "released beside the track: no page-up";

    heard.clear();
    SendMouse(*bar, wxEVT_LEFT_DOWN, 205, 5);
    SendMouse(*bar, wxEVT_LEFT_UP, 105, 5);
    EXPECT_EQ(heard.back(), std::make_pair(static_cast<wxEventType>(wxEVT_SCROLL_PAGEUP), 0.5f));

    bar->SetCurrentFrame(0.0f);
    heard.clear();
    for (int i = 0; i < 5; ++i)
    {
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = WXK_RIGHT;
        bar->GetEventHandler()->ProcessEvent(key);
    }
    // Five presses reach 0.01, so each adds 0.002. The sum of float steps is not exact, hence the
    // tolerance.
    EXPECT_NEAR(bar->GetCurrentFrame(), 0.01f, 1e-6);
    EXPECT_EQ(heard.size(), 5u);
    wxKeyEvent other(wxEVT_KEY_DOWN);
    other.m_keyCode = 'A';
    bar->GetEventHandler()->ProcessEvent(other);
    EXPECT_EQ(heard.size(), 5u) << "other keys do nothing";
    bar->SetCurrentFrame(std::numeric_limits<float>::quiet_NaN());
    bar->Refresh();
    Pump(); // a NaN from the previewer paints without trouble
}

// A tempo button whose dialog answers what the test says.
class AnsweringBPMButton : public BPMButton
{
public:
    // What askTempo returns; -1 stands for a cancelled dialog and leaves the tempo alone.
    int answer = -1;

protected:
    int askTempo(int) override { return answer; }
};

TEST_F(KnobTest, TempoButtonShowsSetsAndTapsItsTempo)
{
    auto* button = new AnsweringBPMButton();
    button->Create(frame_, wxID_ANY, wxPoint(0, 0), wxSize(48, 24));
    button->Init(Path(L"bitmap:buttons/masterpreview/"), L"autopilot-dark-bpm", 184);
    std::vector<int> taps;
    button->Bind(wxEVT_TOGGLEBUTTON, [&](wxCommandEvent& e) { taps.push_back(e.GetInt()); });
    // The slider covers 480 beats, so 0.5 gives 240, but the lowest tempo is 1: a slider at 0 or
    // below gives 1, and so does SetBPM(0).
    const struct
    {
        float slider;
        int tempo;
    } cases[] = {{0.0f, 1}, {0.5f, 240}, {1.0f, 480}, {-2.0f, 1}};
    for (const auto& c : cases)
    {
        button->SetSliderValue(c.slider);
        EXPECT_EQ(button->GetBPM(), c.tempo) << c.slider;
    }
    button->SetBPM(0);
    EXPECT_EQ(button->GetBPM(), 1);
    button->SetBPM(120);
    // -1 means that no size has been fitted since the last change. Picture paints the button and
    // so fits the text; setting the same tempo again, 0.25 x 480 = 120, must not throw that size
    // away.
    EXPECT_EQ(button->GetFittedFontSize(), -1);
    EXPECT_TRUE(button->Picture().IsOk());
    const int fitted = button->GetFittedFontSize();
    EXPECT_GE(fitted, 4) << "fitted at the first paint after a change";
    button->SetSliderValue(0.25f); // 120 again: no change
    EXPECT_EQ(button->GetFittedFontSize(), fitted);

    SendMouse(*button, wxEVT_LEFT_DOWN, 5, 5);
    EXPECT_EQ(taps, (std::vector<int>{0}));
    button->SetActive(false);
    SendMouse(*button, wxEVT_LEFT_DOWN, 5, 5);
    EXPECT_EQ(taps.size(), 1u) << "an inactive button sends nothing";
    button->SetActive(true);

    // A quick run of presses: the toolkit gives the first as a press, the second as a double click
    // and swallows the third, whose release still comes. Each is a tap, timed by its press.
    std::vector<long> times;
    // The handler bound last runs first and does not skip the event, so from here on taps are
    // recorded in times and no longer in taps.
    button->Bind(wxEVT_TOGGLEBUTTON, [&](wxCommandEvent& e) { times.push_back(e.GetTimestamp()); });
    const auto send = [&](wxEventType type, long at)
    {
        wxMouseEvent event(type);
        event.SetTimestamp(at);
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    };
    send(wxEVT_LEFT_DOWN, 1000);
    send(wxEVT_LEFT_UP, 1060);
    send(wxEVT_LEFT_DCLICK, 1350);
    send(wxEVT_LEFT_UP, 1400);
    // This release has no press of its own, so its press time is estimated from the previous hold:
    // 1400 - 1350 = 50, and 1750 - 50 = 1700.
    send(wxEVT_LEFT_UP, 1750); // the third press, swallowed, was held as long as the second
    send(wxEVT_LEFT_DOWN, 2050);
    send(wxEVT_LEFT_UP, 2110);
    EXPECT_EQ(times, (std::vector<long>{1000, 1350, 1700, 2050}));
    button->SetActive(false);
    send(wxEVT_LEFT_UP, 2500);
    EXPECT_EQ(times.size(), 4u) << "an inactive button counts no release either";
    button->SetActive(true);

    MenuHelper menu(*button);
    // The menu is filled before the ID is used, since the command event below is made by hand and
    // has to carry the ID of the entry.
    menu.Fill();
    ASSERT_NE(BPMButton::GetSetTempoID(), -1);
    EXPECT_EQ(menu.GetLabelText(BPMButton::GetSetTempoID()), "Set Tempo");
    wxCommandEvent choose(wxEVT_MENU, BPMButton::GetSetTempoID());
    button->answer = -1;
    button->ProcessMenuEvent(choose);
    EXPECT_EQ(button->GetBPM(), 120) << "cancelled";
    button->answer = 87;
    button->ProcessMenuEvent(choose);
    EXPECT_EQ(button->GetBPM(), 87);
}

TEST_F(KnobTest, LabelledToggleDrawsItsLabelInTheColourOfItsStateAndFlipsOncePerDoubleClick)
{
    for (const char* state : {"on", "off", "disabled"})
        MakeSkin(std::string("buttons/blendmode-") + state + ".png", 96, 24, wxColour(30, 30, 30));
    auto* button = new RUDLabelToggleButton();
    button->Create(frame_, wxID_ANY, wxPoint(0, 0), wxSize(10, 10));
    button->Init(Path(L"bitmap:buttons"), L"blendmode", 20);
    EXPECT_EQ(button->GetSize(), wxSize(96, 24)) << "the labelled button takes its skin's size";
    wxString text = "Add";
    button->SetLabelText(text);
    EXPECT_EQ(button->GetLabelText(), "Add");
    wxColour colour;
    EXPECT_TRUE(button->LabelLook(colour));
    EXPECT_EQ(colour, wxColour(192, 192, 192));
    button->SetToggleValue(true);
    button->LabelLook(colour);
    EXPECT_EQ(colour, *wxBLACK);
    // The button is still switched on here, so the grey shows that the inactive look takes
    // precedence over the on and off colours.
    button->SetActive(false);
    button->LabelLook(colour);
    EXPECT_EQ(colour, wxColour(80, 80, 80));
    button->SetActive(true);
    button->SetToggleValue(false);
    // A double click arrives as press, release, double-click event, release. Starting from off,
    // one flip gives on; if the double-click event flipped as well, the button would end up off
    // again.
    SendMouse(*button, wxEVT_LEFT_DOWN, 5, 5);
    SendMouse(*button, wxEVT_LEFT_UP, 5, 5);
    SendMouse(*button, wxEVT_LEFT_DCLICK, 5, 5);
    SendMouse(*button, wxEVT_LEFT_UP, 5, 5);
    EXPECT_TRUE(button->GetToggleValue()) << "the double click's second press does not flip it back";
}
} // namespace

namespace
{
// The labelled button with its paint in reach, to draw it into a picture of its face.
class PaintedLabelButton : public RUDLabelToggleButton
{
public:
    using RUDLabelToggleButton::doPaintForeground;
};

// The rows and columns of a picture where a light label shows on a dark face.
struct Ink
{
    // Rows and columns count from 0, so -1 marks a picture in which no label pixel was found.
    int top = -1, bottom = -1, left = -1;
};
// A pixel counts as label when its red is above 70, between the face's 30 and the label's 192, so
// faint edge pixels of the letters are left out. Rows are read from the top, so the first hit
// fixes the top and the latest one is the bottom, while the left edge needs the smallest x over
// all rows.
Ink InkOf(const wxBitmap& bitmap)
{
    const wxImage image = bitmap.ConvertToImage();
    Ink ink;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetRed(x, y) > 70)
            {
                if (ink.top < 0)
                    ink.top = y;
                ink.bottom = y;
                if (ink.left < 0 || x < ink.left)
                    ink.left = x;
            }
    return ink;
}
} // namespace

TEST_F(KnobTest, PopupLabelStaysInsideItsFaceWhateverTheFont)
{
    // A popup face: 110 by 20, dark, its label light grey while the button is off.
    const int faceHeight = 20;
    for (const char* state : {"on", "off", "disabled"})
        MakeSkin(std::string("buttons/popup-") + state + ".png", 110, faceHeight, wxColour(30, 30, 30));
    auto* button = new PaintedLabelButton();
    button->Create(frame_, wxID_ANY, wxPoint(0, 0), wxSize(10, 10));
    button->Init(Path(L"bitmap:buttons"), L"popup", 120);
    // Kept because each round sets a font on the button; starting from this one stops a size from
    // carrying over into the next case.
    const wxFont standard = button->GetFont();
    const struct
    {
        int points; // 0: the toolkit's default font
        const char* label;
        bool keepsItsPlace; // small enough for (5, 6)
    } cases[] = {
        {0, "Replace", false},  {0, "Presets", false},         {7, "Replace", true},
        {14, "Replace", false}, {24, "Max Luminosity", false},
    };
    for (const auto& c : cases)
    {
        wxFont font = standard;
        if (c.points)
            font.SetPointSize(c.points);
        button->SetFont(font);
        wxString text = c.label;
        button->SetLabelText(text);
        wxBitmap picture(110, faceHeight);
        wxRect box;
        {
            // The DC must be gone before the picture is read, since a bitmap still selected into a
            // DC should not be converted. FitLabel needs the same DC because it measures the text
            // with it.
            wxMemoryDC dc(picture);
            button->doPaintForeground(dc);
            box = button->FitLabel(dc, faceHeight);
        }
        const Ink ink = InkOf(picture);
        const std::string what =
            std::string(c.label) + " at " + std::to_string(font.GetPointSize()) + " points";
        // This check stops the test first because an empty result would hold -1, and a bottom of
        // -1 would pass the upper limit below.
        ASSERT_GE(ink.top, 0) << what << ": the label shows";
        EXPECT_GE(ink.top, 1) << what;
        EXPECT_LE(ink.bottom, faceHeight - 2) << what << ": the row inside the bottom edge stays clear";
        EXPECT_GE(ink.left, 5) << what << ": the left inset";
        EXPECT_LE(box.GetBottom(), faceHeight - 1) << what << ": the label's line fits the face";
        // Small text keeps its usual place at (5, 6). Larger text may only move vertically to fit
        // into the 20 rows, so just its x is fixed.
        if (c.keepsItsPlace)
            EXPECT_EQ(box.GetTopLeft(), wxPoint(5, 6)) << what;
        else
            EXPECT_EQ(box.x, 5) << what;
    }
}
