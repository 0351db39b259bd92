/*
 * Checks the layout classes behind the drawn editors by plain calls, with numbers worked out by
 * hand. The draggable ones share a pattern: they are given their sizes first, the keystone through
 * Init and then Update, setters feed in values, HitTest names the part under a point and DragStep
 * turns a pixel offset into new values. DragStep returns false when nothing moved or there is no
 * area to measure in. NaN, values out of range, absent skins and tiny windows are covered beside
 * the ordinary cases.
 */
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

#include "UIBase/Widgets/KeystoneLayout.h"
#include "UIBase/Widgets/MaskingLayout.h"
#include "UIBase/Widgets/PlaybackLayout.h"
#include "UIBase/Widgets/PositionLayout.h"
#include "UIBase/Widgets/RadioGroupLayout.h"

// The editors' geometry and value rules, without a window: where each part lies, what a click
// grabs and what a drag of so many pixels makes of the values.

namespace
{
using V = GPU::Vector2DI;
// NaN compares false with everything, so a clamp built from plain comparisons can let it through.
// The tests feed it to the setters to show that it ends inside the range.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(RadioGroupLayoutTest, ItemsLineUpAndTouchingEdgesBelongToBoth)
{
    RadioGroupLayout row;
    row.Init(19, 0, false);
    for (int value : {0, 2, 1})
        row.AddItem(value, V(19, 19));
    EXPECT_EQ(row.GetItem(1).corner, V(19, 0));
    EXPECT_EQ(row.GetItem(2).corner, V(38, 0));
    EXPECT_EQ(row.ComputeWindowSize(), V(57, 19));
    // ItemsAt returns indexes, not values: x 19 closes item 0 and opens item 1, as both edges
    // count as inside. Index 2 holds value 1, so a caller has to go through GetItem to learn the
    // value.
    EXPECT_EQ(row.ItemsAt(19, 5), (std::vector<int>{0, 1}));
    EXPECT_EQ(row.GetItem(row.ItemsAt(45, 5).back()).value, 1) << "values in any order";
    EXPECT_TRUE(row.ItemsAt(60, 5).empty());
    EXPECT_EQ(row.HoveredItem(60, 5), 0) << "outside every item: the first item's help";
    EXPECT_EQ(row.HoveredItem(40, 5), 2);

    // Only the last item counts for the size; items without skins take the item size.
    RadioGroupLayout column;
    // The arguments are the item size, the gap and whether items stack downwards. The first item
    // lies at (2, 2) and is 30 high, so the second starts at 2 + 30 + 2 = 34. Having no skin, it
    // takes 10 × 10, which makes the window 2 + 10 + 2 = 14 wide and 34 + 10 + 2 = 46 high.
    column.Init(10, 2, true);
    column.AddItem(5, V(30, 30));
    column.AddItem(6, V(0, 0));
    EXPECT_EQ(column.GetItem(1).corner, V(2, 34));
    EXPECT_EQ(column.ComputeWindowSize(), V(14, 46));
    RadioGroupLayout high;
    high.Init(19, 2, false);
    high.AddItem(0, V(19, 19));
    high.AddItem(1, V(19, 30));
    EXPECT_EQ(high.ComputeWindowSize().y, 34);

    RadioGroupLayout empty;
    empty.Init(19, 0, false);
    EXPECT_EQ(empty.ComputeWindowSize(), V(0, 0));
    // -1 is no valid index, so callers have to test for it before they use GetItem.
    EXPECT_EQ(empty.HoveredItem(3, 3), -1) << "no items: hovering refers to none";
}

// A 200 × 40 editor with 8 × 8 cursors: a 184 × 24 ramp, h = 91.5.
TEST(MaskingLayoutTest, CursorsFollowTheValuesAndTheRampKeepsTheCentreInTheMiddle)
{
    MaskingLayout m;
    m.Init(V(200, 40), V(8, 8));
    EXPECT_EQ(m.GetRampSize(), V(184, 24));
    // The inner edge of a cursor marks its value: the left one ends at 45 + 8 = 53 and the right
    // one starts at 145, each about 46 pixels from the ramp's middle. The bottom pair lies k
    // further out, where k is 91.5 * 0.2 = 18.3 cut to 18.
    EXPECT_EQ(m.GetCursor(0), V(45, 0));  // 91.5 - 45.75
    EXPECT_EQ(m.GetCursor(1), V(145, 0)); // 8 + 137.25
    EXPECT_EQ(m.GetCursor(2), V(27, 32)); // k = 18
    EXPECT_EQ(m.GetCursor(3), V(163, 32));
    // In mode 2 the rotation is 92 plus the whole part of (1 - position) * 183, modulo 184:
    // position 0 gives 275 - 184 = 91. Mode 0 with position 1 yields the same as position 0.5 in
    // mode 2, so it leaves the position out.
    const struct
    {
        int mode;
        float position;
        int rotation;
    } rotations[] = {
        {2, 0.0f, 92 + 183 - 184}, {2, 1.0f, 92}, {2, 0.5f, (92 + 91) % 184}, {0, 1.0f, (92 + 91) % 184}};
    for (const auto& r : rotations)
    {
        m.SetMode(r.mode);
        m.SetPosition(r.position);
        EXPECT_EQ(m.GetRampRotation(), r.rotation) << r.mode << " " << r.position;
    }
    // The hue under the middle of the ramp is the centre's.
    m.SetMode(2);
    m.SetPosition(1.0f / 3.0f);
    const int w = m.GetRampSize().x;
    // Undoes the rotation to find the source column shown in the middle. In C++ the result of %
    // keeps the sign of the dividend, so the width is added and the remainder taken again:
    // rotation 183 gives 92 - 183 = -91, which becomes column 93.
    const int source = ((w / 2 - m.GetRampRotation()) % w + w) % w;
    unsigned char rgb[3];
    MaskingLayout::HuePixel(source, w, rgb);
    EXPECT_LE(rgb[0], 8);
    EXPECT_EQ(rgb[1], 255) << "green, 120 degrees";
    EXPECT_EQ(MaskingLayout::GreyPixel(92, 184), 255);
    EXPECT_EQ(MaskingLayout::GreyPixel(0, 184), 0);
}

TEST(MaskingLayoutTest, DragsChangeTheValuesWithinTheirLimits)
{
    MaskingLayout m;
    m.Init(V(200, 40), V(8, 8));
    m.SetPosition(0.5f);
    const float step = 10.0f / 184.0f * 1.5f; // a 10-pixel drag
    // Ten pixels change the position by 0.0815 and width or smooth by twice that, 0.163. Width has
    // priority: it may grow to 1 and squeeze smooth to 0, whereas smooth stops at 1 - width.
    // Dragging the ramp to the right lowers the position.
    const struct
    {
        MaskingLayout::Drag drag;
        int dx;
        float position, width, smooth;
    } cases[] = {
        {MaskingLayout::TopRight, 10, 0.5f, 0.5f + 2 * step, 0.2f},
        {MaskingLayout::TopLeft, 10, 0.5f, 0.5f - 2 * step, 0.2f},
        {MaskingLayout::BottomRight, 10, 0.5f, 0.5f, 0.2f + 2 * step},
        {MaskingLayout::BottomLeft, -10, 0.5f, 0.5f, 0.2f + 2 * step},
        {MaskingLayout::Ramp, 10, 0.5f - step, 0.5f, 0.2f},
        {MaskingLayout::TopRight, 1000, 0.5f, 1.0f, 0.0f},
        {MaskingLayout::BottomRight, 1000, 0.5f, 0.5f, 0.5f},
        {MaskingLayout::BottomLeft, 1000, 0.5f, 0.5f, 0.0f},
        {MaskingLayout::Ramp, 1000, 0.0f, 0.5f, 0.2f},
        {MaskingLayout::Ramp, -1000, 1.0f, 0.5f, 0.2f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.drag << " by " << c.dx);
        m.SetPosition(0.5f);
        m.SetWidth(0.5f);
        m.SetSmooth(0.2f);
        EXPECT_TRUE(m.DragStep(c.drag, c.dx, 0));
        EXPECT_NEAR(m.GetPosition(), c.position, 1e-5);
        EXPECT_NEAR(m.GetWidth(), c.width, 1e-5);
        EXPECT_NEAR(m.GetSmooth(), c.smooth, 1e-5);
        EXPECT_LE(m.GetWidth() + m.GetSmooth(), 1.0f + 1e-6f);
    }
    EXPECT_FALSE(m.DragStep(MaskingLayout::Ramp, 0, 0)) << "no movement, no step";
}

TEST(MaskingLayoutTest, ClicksGrabCursorsBeforeTheRampAndLearnClicksChooseByThirds)
{
    MaskingLayout m;
    m.Init(V(200, 40), V(8, 8));
    // (53, 8) is also a point of the ramp, which spans 8 to 192 across and 8 to 32 down, so this
    // holds only while the cursors are tested first.
    EXPECT_EQ(m.HitTest(45 + 8, 8), MaskingLayout::TopLeft) << "the far edge still hits";
    EXPECT_EQ(m.HitTest(150, 4), MaskingLayout::TopRight);
    EXPECT_EQ(m.HitTest(30, 36), MaskingLayout::BottomLeft);
    EXPECT_EQ(m.HitTest(165, 36), MaskingLayout::BottomRight);
    EXPECT_EQ(m.HitTest(100, 20), MaskingLayout::Ramp);
    EXPECT_EQ(m.HitTest(2, 20), MaskingLayout::None);
    // 40 / 3 is 13 in integers, so the thirds of the height begin at 13 and 26.
    EXPECT_EQ(MaskingLayout::LearnTargetAt(10, 40), MaskingLayout::WidthTarget);
    EXPECT_EQ(MaskingLayout::LearnTargetAt(13, 40), MaskingLayout::CenterTarget);
    EXPECT_EQ(MaskingLayout::LearnTargetAt(26, 40), MaskingLayout::SmoothTarget);
}

TEST(MaskingLayoutTest, ValuesFromOutsideAreClampedAndTinyControlsNeverDivide)
{
    MaskingLayout m;
    m.Init(V(200, 40), V(8, 8));
    const struct
    {
        float given, kept;
    } values[] = {{kNaN, 0.0f}, {-3.0f, 0.0f}, {7.5f, 1.0f}, {0.25f, 0.25f}};
    for (const auto& v : values)
    {
        // The setters limit each value on its own: 7.5 leaves width and smooth both at 1. Keeping
        // their sum within 1 is a rule of DragStep.
        m.SetPosition(v.given);
        m.SetWidth(v.given);
        m.SetSmooth(v.given);
        EXPECT_EQ(m.GetPosition(), v.kept);
        EXPECT_EQ(m.GetWidth(), v.kept);
        EXPECT_EQ(m.GetSmooth(), v.kept);
        EXPECT_GE(m.GetRampRotation(), 0);
        EXPECT_LT(m.GetRampRotation(), 184) << "the rotation stays within the row";
    }
    // Two 8-pixel cursors use up 16 pixels, so none of these widths leaves a ramp, and a drag has
    // no width to be measured against.
    for (V size : {V(16, 40), V(10, 10), V(0, 0), V(-5, 3)})
    {
        MaskingLayout small;
        small.Init(size, V(8, 8));
        EXPECT_FALSE(small.HasRamp());
        EXPECT_EQ(small.GetRampRotation(), 0);
        EXPECT_FALSE(small.DragStep(MaskingLayout::Ramp, 5, 0));
        EXPECT_EQ(small.GetPosition(), 0.0f);
    }
}

// The parameter panel's 310 × 24 editor with 7 × 6 handles and a 7 × 6 marker: a 281-pixel track.
PlaybackLayout panelLoop()
{
    // Start and length keep their initial values, 0 and 0.99999, which the tests rely on until
    // they set their own.
    PlaybackLayout p;
    p.Init(V(310, 24), V(7, 6), V(7, 6), V(7, 6));
    return p;
}

TEST(PlaybackLayoutTest, HandlesLieInsideTheWindowAndMarkTheLoop)
{
    PlaybackLayout p = panelLoop();
    EXPECT_EQ(p.GetTrackSize(), V(281, 12));
    EXPECT_EQ(p.GetTrackOrigin(), V(15, 6));
    for (GPU::Vector2DI handle : {p.GetBeginHandle(), p.GetEndHandle()})
    {
        EXPECT_GE(handle.y, 0);
        EXPECT_LE(handle.y + 6, 24) << "a handle can be seen and grabbed";
    }
    EXPECT_EQ(p.GetBeginHandle().x, 15 - 7);
    EXPECT_NEAR(p.GetEndFrame(), 0.99999f, 1e-6);
    EXPECT_EQ(p.GetEndHandle().x, static_cast<int>((0.99999f - 0.0001f) * 281 + 15));
    // Room for two pieces, each an x and a width; the return value is the number of pieces. They
    // keep 2 pixels inside the track, which gives the limits 17 and 294.
    int spans[4];
    ASSERT_EQ(p.GetHighlight(spans), 1);
    EXPECT_EQ(spans[0], 17);
    EXPECT_EQ(spans[0] + spans[1], 15 + 281 - 2) << "the whole track between the limits";

    p.SetBeginFrame(0.8f);
    p.SetLoopLength(0.5f);
    EXPECT_NEAR(p.GetEndFrame(), 0.3f, 1e-6);
    ASSERT_EQ(p.GetHighlight(spans), 2) << "a wrapping loop is lit in two pieces";
    EXPECT_EQ(spans[0] + spans[1], 15 + 281 - 2);
    EXPECT_EQ(spans[2], 17);

    p.SetLoopLength(0.0f);
    EXPECT_EQ(p.GetEndFrame(), 0.8f);
    EXPECT_EQ(p.GetHighlight(spans), 0);

    p.SetCurrentFrame(0.0f);
    // Half of the 7-pixel marker is 3, so its middle is at 13 + 3 = 16. At frame 1 it is at 292 +
    // 3 = 295, one pixel short of the track's end at 296.
    EXPECT_EQ(p.GetMarker(), V(15 - 3 + 1, 0)) << "one pixel inside the track's start";
    EXPECT_EQ(p.GetMarkerLine(), 15);
    p.SetCurrentFrame(1.0f);
    EXPECT_EQ(p.GetMarker().x, 15 + 281 - 3 - 1);
    EXPECT_EQ(p.GetMarkerLine(), -1) << "no line at the track's end";
}

TEST(PlaybackLayoutTest, HandleDragsMoveOneEndAndKeepTheOther)
{
    // A start on 1 sits on the wrap point, so with the end at 0.7 the length is 0.7 - 1 + 1 = 0.7.
    // An end dragged to 0 with the start at 0.5 gives 0 - 0.5 + 1 = 0.5 and is reported as 1.
    const struct
    {
        float begin, length;
        PlaybackLayout::Drag drag;
        int dx;
        float beginAfter, lengthAfter, endAfter;
    } cases[] = {
        // Start 0.2, length 0.3, the start dragged to 0.6: the loop wraps, the end stays at 0.5.
        {0.2f, 0.3f, PlaybackLayout::Begin, 0, 0.6f, 0.9f, 0.5f},
        {0.2f, 0.3f, PlaybackLayout::End, 28, 0.2f, 0.3f + 28.0f / 281.0f, 0.5f + 28.0f / 281.0f},
        {0.5f, 0.2f, PlaybackLayout::Begin, 10000, 1.0f, 0.7f, 0.7f},
        {0.5f, 0.2f, PlaybackLayout::End, 10000, 0.5f, 0.5f, 1.0f},
        // The end stops at 0, which is the wrap point 1 of the circular loop.
        {0.5f, 0.2f, PlaybackLayout::End, -10000, 0.5f, 0.5f, 1.0f},
        // Brought onto the start: an empty loop.
        {0.0f, 0.5f, PlaybackLayout::End, -10000, 0.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.begin << "+" << c.length << " drag " << c.drag << " by " << c.dx);
        PlaybackLayout p = panelLoop();
        p.SetBeginFrame(c.begin);
        p.SetLoopLength(c.length);
        // A dx of 0 marks the first row and never reaches DragStep. The drag is 112 whole pixels,
        // which gives 0.5986 and a length of 0.9014, so that row has its own checks with a wider
        // tolerance for the length.
        int dx = c.dx;
        if (dx == 0) // the start dragged to 0.6
            dx = static_cast<int>(std::lround(0.4f * 281.0f));
        EXPECT_TRUE(p.DragStep(c.drag, dx, 0));
        if (c.dx == 0)
        {
            EXPECT_NEAR(p.GetBeginFrame(), 0.2f + dx / 281.0f, 1e-5);
            EXPECT_NEAR(p.GetEndFrame(), 0.5f, 1e-5);
            EXPECT_NEAR(p.GetLoopLength(), 0.9f, 0.01f);
            continue;
        }
        EXPECT_NEAR(p.GetBeginFrame(), c.beginAfter, 1e-5);
        EXPECT_NEAR(p.GetLoopLength(), c.lengthAfter, 1e-5);
        EXPECT_NEAR(p.GetEndFrame(), c.endAfter, 1e-5);
    }
    PlaybackLayout p = panelLoop();
    EXPECT_EQ(p.HitTest(p.GetEndHandle().x + 2, p.GetEndHandle().y + 2), PlaybackLayout::End);
    EXPECT_EQ(p.HitTest(p.GetBeginHandle().x, p.GetBeginHandle().y), PlaybackLayout::Begin);
    p.SetLoopLength(0.0f);
    // With start 0 and no length the handles meet at column 15: the start handle spans 8 to 15,
    // edges included, and the end handle begins about there.
    EXPECT_EQ(p.HitTest(p.GetBeginHandle().x + 7, p.GetBeginHandle().y + 1), PlaybackLayout::End)
        << "the end handle wins where they overlap";
    EXPECT_EQ(PlaybackLayout::LearnTargetAt(150, 310), PlaybackLayout::LoopPositionTarget);
    EXPECT_EQ(PlaybackLayout::LearnTargetAt(250, 310), PlaybackLayout::LoopLengthTarget);
}

TEST(PlaybackLayoutTest, ValuesAreClampedAndMissingSkinsAndTinyWindowsAreSafe)
{
    PlaybackLayout p;
    p.Init(V(310, 24), V(0, 0), V(0, 0), V(0, 0));
    EXPECT_EQ(p.GetBeginSize(), V(PlaybackLayout::kDefaultHandleWidth, PlaybackLayout::kDefaultHandleHeight));
    for (float v : {kNaN, -1.0f, 4.0f})
    {
        p.SetBeginFrame(v);
        p.SetLoopLength(v);
        p.SetCurrentFrame(v);
        EXPECT_GE(p.GetBeginFrame(), 0.0f);
        EXPECT_LE(p.GetBeginFrame(), 1.0f);
        EXPECT_GE(p.GetLoopLength(), 0.0f);
        EXPECT_LE(p.GetLoopLength(), 1.0f);
    }
    PlaybackLayout tiny;
    tiny.Init(V(20, 5), V(7, 6), V(7, 6), V(7, 6));
    EXPECT_EQ(tiny.GetTrackSize(), V(0, 0));
    // A track of width 0 gives a pixel no value, so the drag is refused.
    EXPECT_FALSE(tiny.DragStep(PlaybackLayout::End, 5, 0));
}

// A 96 × 72 picture with a 6 × 6 sizer.
TEST(PositionLayoutTest, TheRectangleFollowsPositionAndSize)
{
    PositionLayout p;
    p.Init(V(96, 72), V(6, 6));
    p.SetLayerPosition(GPU::Vector2DF(0.5f, 0.5f));
    // No size has been set, so this is the initial size of 1. Positions run from one sixth to five
    // sixths of the picture: 0.5 lies at 16 + 0.5 * 64 = 48, and half the rectangle's width less
    // gives corner x 32.
    EXPECT_EQ(p.GetRectSize(), V(32, 24)) << "size 1 is a third of the picture";
    EXPECT_EQ(p.GetRectCorner(), V(32, 24)) << "the middle third";
    EXPECT_EQ(p.GetSizerCorner(), V(64, 48));
    p.SetLayerSize(GPU::Vector2DF(0.01f, 0.0f));
    EXPECT_EQ(p.GetRectSize(), V(8, 6)) << "a tiny layer can still be grabbed";
    p.SetLayerPosition(GPU::Vector2DF(0.0f, 1.0f));
    EXPECT_EQ(p.GetRectCorner(), V(16 - 4, 60 - 3)) << "positions 0 and 1 at a sixth from the edges";
    for (float v : {kNaN, -2.0f, 3.0f})
    {
        p.SetLayerPosition(GPU::Vector2DF(v, v));
        p.SetLayerSize(GPU::Vector2DF(v, v));
        EXPECT_GE(p.GetLayerPosition().x, 0.0f);
        EXPECT_LE(p.GetLayerPosition().y, 1.0f);
        EXPECT_GE(p.GetLayerSize().x, 0.0f);
        EXPECT_LE(p.GetLayerSize().y, 1.0f);
    }
}

TEST(PositionLayoutTest, MovingFollowsThePointerAndResizingKeepsTheTopLeftCorner)
{
    // A position unit is 64 pixels across, a size unit 32. Resizing by 16 pixels adds 0.25 to the
    // size, which is 8 pixels, and a quarter of that, 0.0625, to the centre, which is 4 pixels.
    // The centre moves by half the growth, so the left edge stays at 40.
    const struct
    {
        PositionLayout::Drag drag;
        int dx, dy;
        GPU::Vector2DF position, size;
    } cases[] = {
        {PositionLayout::Move, 16, -8, {0.5f + 0.25f, 0.5f - 1.0f / 6.0f}, {0.5f, 0.5f}},
        {PositionLayout::Move, 1000, -1000, {1.0f, 0.0f}, {0.5f, 0.5f}},
        {PositionLayout::Resize, 16, 12, {0.5f + 0.0625f, 0.5f + 0.0625f}, {0.75f, 0.75f}},
        // Beyond size 1 only the kept part of the change moves the centre.
        {PositionLayout::Resize, 1000, 0, {0.5f + 0.125f, 0.5f}, {1.0f, 0.5f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.drag << " by " << c.dx << "," << c.dy);
        PositionLayout p;
        p.Init(V(96, 72), V(6, 6));
        p.SetLayerPosition(GPU::Vector2DF(0.5f, 0.5f));
        p.SetLayerSize(GPU::Vector2DF(0.5f, 0.5f));
        const GPU::Vector2DI corner = p.GetRectCorner();
        ASSERT_TRUE(p.DragStep(c.drag, c.dx, c.dy));
        EXPECT_NEAR(p.GetLayerPosition().x, c.position.x, 1e-5);
        EXPECT_NEAR(p.GetLayerPosition().y, c.position.y, 1e-5);
        EXPECT_NEAR(p.GetLayerSize().x, c.size.x, 1e-5);
        EXPECT_NEAR(p.GetLayerSize().y, c.size.y, 1e-5);
        if (c.drag == PositionLayout::Move && c.dx == 16)
        {
            EXPECT_EQ(p.GetRectCorner(), corner + V(16, -8)) << "pixel for pixel";
        }
        if (c.drag == PositionLayout::Resize && c.dx == 16)
        {
            EXPECT_NEAR(p.GetRectCorner().x, corner.x, 1) << "the top-left corner stays";
        }
    }
    PositionLayout p;
    p.Init(V(96, 72), V(6, 6));
    p.SetLayerPosition(GPU::Vector2DF(0.5f, 0.5f));
    EXPECT_EQ(p.HitTest(40, 30), PositionLayout::Move);
    EXPECT_EQ(p.HitTest(64, 48), PositionLayout::Resize) << "the sizer wins where they touch";
    EXPECT_EQ(p.HitTest(5, 5), PositionLayout::None);
    EXPECT_FALSE(p.DragStep(PositionLayout::Move, 0, 0));
}

TEST(KeystoneLayoutTest, CornersStayInTheirQuartersAndHandlesFollowThePointer)
{
    KeystoneLayout k;
    k.Init(V(9, 9));
    // Init sets the handle size and Update the window size. For 200 × 100 the frame runs from (10,
    // 5) to (190, 95), so a full unit is 180 pixels across and 90 down.
    k.Update(V(200, 100));
    EXPECT_EQ(k.GetPoint(KeystoneLayout::TopLeft), V(10, 5));
    EXPECT_EQ(k.HitTest(10, 5), KeystoneLayout::TopLeft) << "all at (0,0): top left is found first";
    k.SetCorner(KeystoneLayout::TopRight, GPU::Vector2DF(1.0f, 0.0f));
    k.SetCorner(KeystoneLayout::BottomLeft, GPU::Vector2DF(0.0f, 1.0f));
    k.SetCorner(KeystoneLayout::BottomRight, GPU::Vector2DF(1.0f, 1.0f));
    EXPECT_EQ(k.GetPoint(KeystoneLayout::BottomRight), V(190, 95)) << "on the frame's corner";
    // The 9 × 9 handle is centred on its point, so its first pixel is at 190 - 4 = 186 and 95 - 4
    // = 91.
    EXPECT_EQ(k.HitTest(186, 91), KeystoneLayout::BottomRight);
    EXPECT_EQ(k.HitTest(100, 50), KeystoneLayout::None);

    ASSERT_TRUE(k.DragStep(KeystoneLayout::TopLeft, 18, 9));
    EXPECT_NEAR(k.GetCorner(KeystoneLayout::TopLeft).x, 0.1f, 1e-5);
    EXPECT_NEAR(k.GetCorner(KeystoneLayout::TopLeft).y, 0.1f, 1e-5);
    EXPECT_EQ(k.GetPoint(KeystoneLayout::TopLeft), V(28, 14)) << "pixel for pixel";
    ASSERT_TRUE(k.DragStep(KeystoneLayout::TopRight, -1000, 0));
    EXPECT_EQ(k.GetCorner(KeystoneLayout::TopRight).x, 0.5f) << "stops at the centre line";
    ASSERT_TRUE(k.DragStep(KeystoneLayout::BottomLeft, 0, -1000));
    EXPECT_EQ(k.GetCorner(KeystoneLayout::BottomLeft).y, 0.5f);
    EXPECT_FALSE(k.DragStep(KeystoneLayout::BottomLeft, 0, 0));

    // From the model: kept inside the quarter, NaN included.
    k.SetCorner(KeystoneLayout::BottomRight, GPU::Vector2DF(kNaN, 0.2f));
    // The limits depend on the corner: bottom right keeps to 0.5 to 1 and top left to 0 to 0.5.
    // NaN ends on the lower limit, which is 0.5 here and not 0.
    EXPECT_EQ(k.GetCorner(KeystoneLayout::BottomRight).x, 0.5f);
    EXPECT_EQ(k.GetCorner(KeystoneLayout::BottomRight).y, 0.5f);
    k.SetCorner(KeystoneLayout::TopLeft, GPU::Vector2DF(-1.0f, 0.7f));
    EXPECT_EQ(k.GetCorner(KeystoneLayout::TopLeft).x, 0.0f);
    EXPECT_EQ(k.GetCorner(KeystoneLayout::TopLeft).y, 0.5f);

    KeystoneLayout none;
    none.Init(V(0, 0));
    EXPECT_EQ(none.GetHandleSize(), V(KeystoneLayout::kDefaultHandle, KeystoneLayout::kDefaultHandle));
    none.Update(V(0, 0));
    EXPECT_FALSE(none.DragStep(KeystoneLayout::TopLeft, 3, 3)) << "a window without area";
}
} // namespace
