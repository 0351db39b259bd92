// The geometry of the matrix and keyboard bank views, without windows: cell sizes for a window,
// the grid origin, where each cell stands and which cell a point hits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <tuple>

#include "UIBase/BankViews/KeyboardLayout.h"
#include "UIBase/BankViews/MatrixLayout.h"

namespace
{
TEST(MatrixLayoutTest, CellsFitTheWindowAt4By3WithinTheirLimits)
{
    const struct
    {
        int columns, rows, width, height;
        int cellWidth, cellHeight, originX, originY;
    } cases[] = {
        {8, 6, 900, 600, 98, 84, 2, 6},    // the width limits
        {4, 4, 800, 600, 165, 135, 42, 2}, // the height limits
        {12, 12, 300, 200, 40, 41, 2, 2},  // the smallest cells; the grid overflows the window
        {8, 4, 1000, 500, 110, 93, 4, 36}, {1, 1, 100, 100, 82, 72, 2, 7},
    };
    for (const auto& c : cases)
    {
        MatrixLayout layout;
        ASSERT_TRUE(layout.Compute(c.columns, c.rows, c.width, c.height));
        const std::string what = std::to_string(c.columns) + "x" + std::to_string(c.rows) + " in " +
                                 std::to_string(c.width) + "x" + std::to_string(c.height);
        EXPECT_EQ(layout.cellWidth, c.cellWidth) << what;
        EXPECT_EQ(layout.cellHeight, c.cellHeight) << what;
        EXPECT_EQ(layout.originX, c.originX) << what;
        EXPECT_EQ(layout.originY, c.originY) << what;
        // The picture above the strip keeps 4:3, the longer side giving way.
        const int picture = layout.cellHeight - MatrixLayout::kStripHeight;
        EXPECT_LE(std::abs(layout.cellWidth * 3 - picture * 4), 4) << what;
    }
}

TEST(MatrixLayoutTest, NothingToLayOutKeepsTheLayout)
{
    MatrixLayout layout;
    ASSERT_TRUE(layout.Compute(8, 6, 900, 600));
    for (const auto& [columns, rows, width, height] :
         {std::tuple{0, 6, 900, 600}, {8, 0, 900, 600}, {8, 6, 0, 600}, {8, 6, 900, -1}})
    {
        EXPECT_FALSE(layout.Compute(columns, rows, width, height));
        EXPECT_EQ(layout.cellWidth, 98);
        EXPECT_EQ(layout.columns, 8);
    }
    MatrixLayout empty;
    EXPECT_EQ(empty.HitTest(wxPoint(5, 5)), -1);
    EXPECT_EQ(empty.CellOrigin(0), wxPoint(0, 0));
}

TEST(MatrixLayoutTest, PointsHitTheCellOfTheirDecorationAndTheGapAfterIt)
{
    MatrixLayout layout;
    ASSERT_TRUE(layout.Compute(8, 6, 900, 600)); // pitch 112 x 98, origin (2, 6)
    ASSERT_EQ(layout.Pitch(true), 112);
    ASSERT_EQ(layout.Pitch(false), 98);
    const struct
    {
        int x, y, cell;
    } cases[] = {
        {3, 7, -1},    // the gap before the first decoration
        {4, 8, 0},     // the first decoration's corner
        {12, 16, 0},   // the first picture's corner
        {115, 50, 0},  // the 2-pixel gap right of cell 0's decoration
        {116, 50, 1},  // cell 1's decoration
        {60, 103, 0},  // the bottom of cell 0's decoration
        {60, 105, 0},  // the gap below it
        {60, 106, 8},  // the next row
        {899, 50, -1}, // right of the last column
        {4 + 7 * 112 + 109, 50, 7},
        {4 + 7 * 112 + 110, 50, -1}, // the 2 pixels right of the last column's decoration
        {60, 8 + 5 * 98 + 95, 40},
        {60, 8 + 5 * 98 + 96, -1}, // and below the last row
        {-5, -5, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(layout.HitTest(wxPoint(c.x, c.y)), c.cell) << c.x << "," << c.y;
    // Each cell's own rectangle hits it, from its corners to its centre.
    for (int i = 0; i < 48; ++i)
    {
        const wxRect r = layout.CellRect(i);
        EXPECT_EQ(r.GetSize(), wxSize(98, 84));
        for (const wxPoint& p :
             {r.GetTopLeft(), r.GetBottomRight(), wxPoint(r.x + r.width / 2, r.y + r.height / 2)})
            EXPECT_EQ(layout.HitTest(p), i) << i;
    }
    EXPECT_EQ(layout.CellOrigin(9), wxPoint(2 + 112 + 8, 6 + 98 + 8));
    EXPECT_EQ(layout.CellOrigin(48), wxPoint(0, 0)) << "no cell";
}

TEST(KeyboardLayoutTest, KeySizesFollowTheClientHeightWithinItsLimits)
{
    const struct
    {
        int height;
        int w, h, pitch, octave, black, virtualWidth, start;
    } cases[] = {
        {200, 78, 69, 92, 644, 99, 6900, 2162},        {300, 144, 119, 158, 1106, 149, 11850, 3713},
        {1000, 144, 119, 158, 1106, 149, 11850, 3713}, {122, 40, 41, 54, 378, 71, 4050, 1269},
        {50, 40, 41, 54, 378, 71, 4050, 1269},
    };
    for (const auto& c : cases)
    {
        KeyboardLayout layout;
        ASSERT_TRUE(layout.Compute(800, c.height));
        EXPECT_EQ(layout.keyWidth, c.w) << c.height;
        EXPECT_EQ(layout.cellHeight, c.h) << c.height;
        EXPECT_EQ(layout.pitch, c.pitch) << c.height;
        EXPECT_EQ(layout.octave, c.octave) << c.height;
        EXPECT_EQ(layout.blackHeight, c.black) << c.height;
        EXPECT_EQ(layout.VirtualWidth(), c.virtualWidth) << c.height;
        EXPECT_EQ(layout.StartScrollX(), c.start) << c.height;
    }
    KeyboardLayout none;
    EXPECT_FALSE(none.Compute(800, 0));
    EXPECT_EQ(none.HitTest(wxPoint(10, 10)), -1);
}

TEST(KeyboardLayoutTest, KeysAreClassedAndHitOnTheirPicturesOnly)
{
    const KeyboardLayout::KeyClass expected[12] = {
        KeyboardLayout::WhiteBlackRight, KeyboardLayout::Black,          KeyboardLayout::WhiteBlackBoth,
        KeyboardLayout::Black,           KeyboardLayout::WhiteBlackLeft, KeyboardLayout::WhiteBlackRight,
        KeyboardLayout::Black,           KeyboardLayout::WhiteBlackBoth, KeyboardLayout::Black,
        KeyboardLayout::WhiteBlackBoth,  KeyboardLayout::Black,          KeyboardLayout::WhiteBlackLeft};
    for (int note = 0; note < 24; ++note)
        EXPECT_EQ(KeyboardLayout::ClassOf(note), expected[note % 12]) << note;

    KeyboardLayout layout;
    ASSERT_TRUE(layout.Compute(800, 200)); // w 78, h 69, pitch 92
    // White pictures 117 pixels down, black ones 16.
    EXPECT_EQ(layout.CellRect(0), wxRect(7, 117, 78, 69));
    EXPECT_EQ(layout.CellRect(1), wxRect(53, 16, 78, 69));
    EXPECT_EQ(layout.CellRect(60).y, 117);
    for (int note = 0; note < KeyboardLayout::kKeys; ++note)
    {
        const wxRect r = layout.CellRect(note);
        EXPECT_EQ(layout.HitTest(wxPoint(r.x + r.width / 2, r.y + r.height / 2)), note) << note;
    }
    // A key outside its picture hits nothing: a white key's top, between black keys.
    EXPECT_EQ(layout.HitTest(wxPoint(20, 100)), -1);
    EXPECT_EQ(layout.HitTest(wxPoint(3, 150)), -1);
    EXPECT_EQ(layout.HitTest(wxPoint(50, 5)), -1);
}
} // namespace
