/*
 * Checks the warp grid from vertex generation and curve evaluation through dirty marking,
 * inserting and deleting lines, selection and hit testing to saving and restoring. Tests edit a
 * GridFixture through its grid or directly through core(), run UpdateGrid where vertices are
 * needed, and then read the results. A direct write to a control point has to be followed by an
 * invalidate call before UpdateGrid. Control point indices are (row, column) with row 0 at the
 * bottom, while size holds columns in x and rows in y. Texture y runs the other way from position
 * y: it is 1 at the bottom and 0 at the top.
 */
#include "GridTestSupport.h"
#include "TestSupport.h"

#include "Model/VirtualScreen/Geometry/GeometryGrid/GridModifiers/SWGridModifier_CurveTools.h"

#include <tinyxml2.h>

using namespace TQ;

using GPU::Vector2DF;
using GPU::Vector2DI;
using Tools = SWGridBaseModifier_CatmullRomSplineTools;

namespace
{

// One grid size with the results expected for it. Each cell contributes subdivision + 1 vertex
// steps and the last line adds one vertex, so width = (columns - 1) * (subdivision + 1) + 1. For 5
// columns at subdivision 6 that is 4 * 7 + 1 = 29, and 3 rows give 2 * 7 + 1 = 15.
struct SizeCase
{
    int columns, rows, subdivision, width, height;
};

class GridSizeTable : public ::testing::TestWithParam<SizeCase>
{
};

} // namespace

TEST_P(GridSizeTable, SubdivisionAndVertexGridFollowTheLargerSide)
{
    const SizeCase c = GetParam();
    GridFixture f;
    f.MakeRegular(c.columns, c.rows);
    EXPECT_EQ(f.core().ivs, c.subdivision);
    EXPECT_EQ(f.grid->GetVertexGridSize().x, c.width);
    EXPECT_EQ(f.grid->GetVertexGridSize().y, c.height);
    f.ExpectConsistent();
}

// One subdivision serves both directions and drops as the larger side grows: 4 columns still get
// 10, 5 get 6, 9 get 5 and 17 get 3. The 9 by 2 grid therefore has only 7 vertex rows.
INSTANTIATE_TEST_SUITE_P(Sizes, GridSizeTable,
                         ::testing::Values(SizeCase{2, 2, 10, 12, 12}, SizeCase{4, 2, 10, 34, 12},
                                           SizeCase{5, 3, 6, 29, 15}, SizeCase{8, 8, 6, 50, 50},
                                           SizeCase{9, 2, 5, 49, 7}, SizeCase{17, 2, 3, 65, 5},
                                           SizeCase{31, 31, 3, 121, 121}));

TEST(WarpGrid, DefaultGridVerticesAndTextureCoordinates)
{
    GridFixture f;
    f.grid->UpdateGrid(nullptr);
    EXPECT_EQ(f.core().GetControlPointCount(), 4);
    EXPECT_EQ(f.grid->GetLineCount(), 4);
    // Two control points per side at subdivision 10 give 12 vertices per side, and 12 * 12 = 144.
    // The loops below index the vertices, so a wrong size must end the test.
    ASSERT_EQ(f.vertices.size(), 144u);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
        {
            const auto& v = f.V(y, x);
            EXPECT_NEAR(v.x, -1.0f + 2.0f * x / 11.0f, 1e-5f);
            EXPECT_NEAR(v.y, -1.0f + 2.0f * y / 11.0f, 1e-5f);
            EXPECT_NEAR(v.u2, x / 11.0f, 1e-5f);
            EXPECT_NEAR(v.v2, 1.0f - y / 11.0f, 1e-5f);
            // Sampling side: the first coordinate follows the position.
            EXPECT_NEAR(v.u, 0.5f * v.x + 0.5f, 1e-6f);
            EXPECT_NEAR(v.v, 0.5f - 0.5f * v.y, 1e-6f);
        }
    f.grid->SetTypeToAllControlPoints(ECONTROLPOINTTYPE_CURVED);
    // The four segments of the default grid count as one line each while straight. Curved, each is
    // split into its 11 vertex steps, so 4 * 11 = 44.
    EXPECT_EQ(f.grid->GetLineCount(), 44);
}

TEST(WarpGrid, CurveToolsClampAndInvert)
{
    // The second argument is a count, so with 5 the valid indices are 0 to 4.
    EXPECT_EQ(Tools::getClampedIndex(-1, 5), 0);
    EXPECT_EQ(Tools::getClampedIndex(5, 5), 4);
    EXPECT_EQ(Tools::getClampedIndex(2, 5), 2);
    // Evenly spaced points on a line make the curve between p[1] and p[2] run at constant speed
    // from x = 0 to x = 1. Parameter and distance then agree, and table entry k must be k / 100.
    Vector2DF p[4] = {{-1, 0}, {0, 0}, {1, 0}, {2, 0}};
    Vector2DF c[4];
    // 101 entries, because both ends of the 100 steps are stored.
    float table[101];
    Tools::CreateCatmullRomSplineVector(c, &p[0], &p[1], &p[2], &p[3]);
    Tools::CreateCatmullRomeSplineConstantStepArray(p[1], p[2], c, table);
    for (int k = 0; k <= 100; ++k)
        EXPECT_NEAR(table[k], k / 100.0f, 1e-5f);
    EXPECT_NEAR(Tools::GetCatmullRomConstantStepValue(table, 0.37f), 0.37f, 1e-5f);
    // A value below the table's range comes back unchanged instead of being clamped, and the upper
    // end 1 maps exactly to itself.
    EXPECT_EQ(Tools::GetCatmullRomConstantStepValue(table, -0.5f), -0.5f);
    EXPECT_EQ(Tools::GetCatmullRomConstantStepValue(table, 1.0f), 1.0f);
    Vector2DF out;
    Tools::GetCatmullRomSplinePoint(&out, c, 0.25f);
    EXPECT_NEAR(out.x, 0.25f, 1e-6f);
}

TEST(WarpGrid, CollinearCurvedPointsEvaluateLikeStraightOnes)
{
    GridFixture straight, curved;
    straight.MakeRegular(4, 4, ECONTROLPOINTTYPE_STRAIGHT);
    curved.MakeRegular(4, 4, ECONTROLPOINTTYPE_CURVED);
    // Both grids are compared index by index, so their vertex counts must match first. The
    // comparison includes the border cells, where a curve has no further control point beyond its
    // end.
    ASSERT_EQ(straight.vertices.size(), curved.vertices.size());
    for (size_t k = 0; k < straight.vertices.size(); ++k)
    {
        EXPECT_NEAR(straight.vertices[k].x, curved.vertices[k].x, 1e-4f) << k;
        EXPECT_NEAR(straight.vertices[k].y, curved.vertices[k].y, 1e-4f) << k;
    }
}

TEST(WarpGrid, CurvedRowBendsThroughItsPointsWhileStraightRowStaysFlat)
{
    for (int type : {ECONTROLPOINTTYPE_STRAIGHT, ECONTROLPOINTTYPE_CURVED})
    {
        GridFixture f;
        f.MakeRegular(3, 3, type);
        // Lift the middle point of the top row.
        f.core().GetControlPointPointer(2, 1)->position.y = 1.3f;
        // The position was written straight into the core, so the grid has to be told that the
        // cells around row 2, column 1 need recomputing.
        f.grid->InvalidateControlPoint(Vector2DI(2, 1));
        f.grid->UpdateGrid(nullptr);
        // s1 is the number of vertex steps per cell. Vertex row 2 * s1 is therefore the top
        // control row, and vertex column s1 lies on the middle control column.
        const int s1 = f.core().ivs + 1, top = 2 * s1;
        const auto& mid = f.V(top, s1);
        EXPECT_NEAR(mid.y, 1.3f, 1e-5f);
        // A quarter of the way: straight lies on the chord, curved bulges above it.
        const float chord = 1.0f + 0.3f * 0.5f;
        // s1 / 2 is an integer division, so with ivs at 10 this is step 5 of 11. The straight row
        // gives 1 + 0.3 * 5 / 11, about 1.136. In the curved bound the two 0.3 * 0.5 terms cancel,
        // leaving the same height plus a margin of 0.001.
        const auto& quarter = f.V(top, s1 / 2);
        if (type == ECONTROLPOINTTYPE_STRAIGHT)
            EXPECT_NEAR(quarter.y, 1.0f + 0.3f * (static_cast<float>(s1 / 2) / s1), 1e-5f);
        else
            EXPECT_GT(quarter.y, chord - 0.3f * 0.5f + 0.3f * (static_cast<float>(s1 / 2) / s1) + 0.001f);
        // The bottom row stays where it was.
        EXPECT_NEAR(f.V(0, s1 / 2).y, -1.0f, 1e-5f);
        f.ExpectFiniteVertices();
    }
}

// Coincident neighbours give a curve segment of zero length, where scaling by length could produce
// infinities or NaN.
TEST(WarpGrid, CoincidentCurvedPointsGiveFiniteVertices)
{
    GridFixture f;
    f.MakeRegular(3, 3, ECONTROLPOINTTYPE_CURVED);
    *f.core().GetControlPointPointer(1, 1) = f.core().GetControlPoint(1, 0);
    // The assignment above copied the whole control point, including its texture coordinate. The
    // centre value is put back so that only the positions coincide and the columns stay distinct
    // in texture space.
    f.core().GetControlPointPointer(1, 1)->uv = Vector2DF(0.5f, 0.5f);
    f.core().GetControlPointPointer(2, 2)->position = f.core().GetControlPoint(2, 1).position;
    // Links are rebuilt because a whole control point was replaced, and everything is then
    // invalidated, since the core was edited without the grid's knowledge.
    f.core().RebuildLinks();
    f.grid->InvalidateAll();
    f.grid->UpdateGrid(nullptr);
    f.ExpectFiniteVertices();
    GPU::VERTEX_3P2T v;
    // Texture coordinate (0.75, 0.25) falls in the top right cell, whose upper edge has collapsed
    // because point (2, 2) sits on (2, 1).
    v.u = 0.75f;
    v.v = 0.25f;
    f.grid->UpdatePoint(v, nullptr);
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
}

TEST(WarpGrid, UpdateLeavesNothingDirtyAndUpdatePointHitsControlPoints)
{
    GridFixture f;
    f.MakeRegular(4, 3, ECONTROLPOINTTYPE_CURVED);
    // No UpdateGrid call is needed before this check: MakeRegular is expected to return a grid
    // that is already up to date.
    for (const auto& row : f.core().cells)
        for (const auto& c : row.cells)
            EXPECT_EQ(c.dirty, 0);
    for (const auto* lines : {&f.core().hLines, &f.core().vLines})
        for (const auto& l : *lines)
            for (const auto& s : l.segments)
                EXPECT_EQ(s.boundsDirty, 0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
        {
            const SWControlPoint p = f.core().GetControlPoint(i, j);
            GPU::VERTEX_3P2T v;
            // UpdatePoint takes u and v as input and fills in the position. At a control point's
            // own texture coordinate the result has to be that point's position.
            v.u = p.uv.x;
            v.v = p.uv.y;
            f.grid->UpdatePoint(v, nullptr);
            EXPECT_NEAR(v.x, p.position.x, 1e-4f);
            EXPECT_NEAR(v.y, p.position.y, 1e-4f);
        }
}

TEST(WarpGrid, InvalidateControlPointMarksOnlyTheNeighbourhood)
{
    GridFixture f;
    f.MakeRegular(6, 6);
    // Resets all marks before each case, so those left by building the grid or by the previous
    // case cannot hide a missing or surplus one.
    auto clear = [&f]
    {
        for (auto& row : f.core().cells)
            for (auto& c : row.cells)
                c.dirty = 0;
        for (auto* lines : {&f.core().hLines, &f.core().vLines})
            for (auto& l : *lines)
                for (auto& s : l.segments)
                    s.boundsDirty = s.splineDirty = 0;
    };
    struct Case
    {
        Vector2DI index;
        int rowLo, rowHi, colLo, colHi; // dirty cell block, inclusive; rowLo > rowHi for none
    };
    // A curve segment depends on four control points, so moving one affects two cells on either
    // side. Point (3, 2) dirties rows 3 - 2 to 3 + 1 and columns 2 - 2 to 2 + 1, which is 1 to 4
    // and 0 to 3. At the corner (5, 5) the range is cut to the last cell, 4. The row -1 is out of
    // range and must mark nothing.
    const Case cases[] = {
        {{0, 0}, 0, 1, 0, 1}, {{3, 2}, 1, 4, 0, 3}, {{5, 5}, 3, 4, 3, 4}, {{-1, 3}, 1, 0, 1, 0}};
    for (const Case& c : cases)
    {
        clear();
        f.grid->InvalidateControlPoint(c.index);
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j)
            {
                const bool expected = i >= c.rowLo && i <= c.rowHi && j >= c.colLo && j <= c.colHi;
                EXPECT_EQ(f.core().cells[i].cells[j].dirty != 0, expected)
                    << "point " << c.index.x << "," << c.index.y << " cell " << i << "," << j;
            }
        for (int r = 0; r < 6; ++r)
            for (int j = 0; j < 5; ++j)
            {
                const bool expected = r == c.index.x && j >= c.colLo && j <= c.colHi;
                EXPECT_EQ(f.core().hLines[r].segments[j].boundsDirty != 0, expected);
                EXPECT_EQ(f.core().hLines[r].segments[j].splineDirty != 0, expected);
            }
        // The same rule turned round: vertical lines are matched by the point's column, and their
        // segments by the row range.
        for (int col = 0; col < 6; ++col)
            for (int i = 0; i < 5; ++i)
            {
                const bool expected = col == c.index.y && i >= c.rowLo && i <= c.rowHi;
                EXPECT_EQ(f.core().vLines[col].segments[i].boundsDirty != 0, expected);
            }
    }
}

TEST(WarpGrid, EvolveAndDevolveUndoEachOther)
{
    GridFixture f;
    // Adds a column midway between the two existing ones, so the new points land at x = 0 on the
    // bottom and top edges.
    f.grid->EvolveHorizontalControlPoints();
    f.ExpectConsistent();
    ASSERT_EQ(f.core().size, Vector2DI(3, 2));
    const SWControlPoint bottomMid = f.core().GetControlPoint(0, 1), topMid = f.core().GetControlPoint(1, 1);
    EXPECT_NEAR(bottomMid.position.x, 0.0f, 1e-6f);
    EXPECT_NEAR(bottomMid.position.y, -1.0f, 1e-6f);
    EXPECT_NEAR(topMid.position.y, 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(bottomMid.uv.x, 0.5f);
    EXPECT_FLOAT_EQ(bottomMid.uv.y, 1.0f);
    EXPECT_FLOAT_EQ(topMid.uv.y, 0.0f);
    // The inserted column carries addi 1. The copy and text tests further down check that this
    // value survives.
    EXPECT_EQ(f.core().vLines[1].addi, 1);

    // Each gap between columns receives a new one, so 3 columns with two gaps become 5.
    f.grid->EvolveHorizontalControlPoints();
    f.ExpectConsistent();
    EXPECT_EQ(f.core().size.x, 5);
    f.grid->EvolveVerticalControlPoints();
    f.ExpectConsistent();
    EXPECT_EQ(f.core().size, Vector2DI(5, 3));
    f.grid->UpdateGrid(nullptr);
    f.ExpectFiniteVertices();

    // Rows and columns are undone independently: removing the added row leaves all 5 columns,
    // which then go back to 3 and to 2.
    f.grid->DevolveVerticalControlPoints();
    f.ExpectConsistent();
    EXPECT_EQ(f.core().size, Vector2DI(5, 2));
    f.grid->DevolveHorizontalControlPoints();
    f.ExpectConsistent();
    EXPECT_EQ(f.core().size.x, 3);
    f.grid->DevolveHorizontalControlPoints();
    f.ExpectConsistent();
    EXPECT_EQ(f.core().size.x, 2);
    // Lines of the default grid are never removed.
    f.grid->DevolveHorizontalControlPoints();
    f.grid->DevolveVerticalControlPoints();
    f.ExpectConsistent();
    EXPECT_EQ(f.core().size, Vector2DI(2, 2));
}

TEST(WarpGrid, AddControlPointInsertsRowAndColumnOnTheSurface)
{
    GridFixture f;
    const int counter = f.core().iac;
    // Texture coordinate (0.25, 0.5) lies on no existing line, so both a column and a row are
    // inserted, and their crossing is returned as (row, column).
    EXPECT_EQ(f.grid->AddControlPoint(Vector2DF(0.25f, 0.5f)), Vector2DI(1, 1));
    f.ExpectConsistent();
    EXPECT_EQ(f.core().size, Vector2DI(3, 3));
    // The counter advances once for each inserted line, here one row and one column.
    EXPECT_EQ(f.core().iac, counter + 2);
    const SWControlPoint p = f.core().GetControlPoint(1, 1);
    EXPECT_FLOAT_EQ(p.uv.x, 0.25f);
    EXPECT_FLOAT_EQ(p.uv.y, 0.5f);
    // The new point keeps the surface's shape: x = -1 + 2 * 0.25 = -0.5, and halfway up is y = 0.
    EXPECT_NEAR(p.position.x, -0.5f, 1e-5f);
    EXPECT_NEAR(p.position.y, 0.0f, 1e-5f);

    // 0.50005 is close enough to the row at 0.5 to reuse it. The existing point is returned and
    // the size stays the same, yet the counter still moves on by one.
    EXPECT_EQ(f.grid->AddControlPoint(Vector2DF(0.25f, 0.50005f)), Vector2DI(1, 1));
    EXPECT_EQ(f.core().iac, counter + 3);
    EXPECT_EQ(f.core().size, Vector2DI(3, 3));
    // A coordinate outside 0 to 1 is refused with (-1, -1) and leaves the counter alone.
    EXPECT_EQ(f.grid->AddControlPoint(Vector2DF(1.5f, 0.5f)), Vector2DI(-1, -1));
    EXPECT_EQ(f.core().iac, counter + 3);

    // Curved neighbours make the new segments curved.
    f.grid->SetTypeToAllControlPoints(ECONTROLPOINTTYPE_CURVED);
    f.grid->AddControlPoint(Vector2DF(0.75f, 0.25f));
    f.ExpectConsistent();
    EXPECT_EQ(f.core().size, Vector2DI(4, 4));
    for (const auto* lines : {&f.core().hLines, &f.core().vLines})
        for (const auto& l : *lines)
            for (const auto& s : l.segments)
                EXPECT_EQ(s.type, ECONTROLPOINTTYPE_CURVED);
    f.grid->UpdateGrid(nullptr);
    f.ExpectFiniteVertices();
}

TEST(WarpGrid, DeleteMarkedRemovesRowsAndColumnsButNeverCorners)
{
    struct Case
    {
        int row, column;
        Vector2DI expectedSize;
    };
    // An interior mark removes both its row and its column. The outermost lines stay, so a mark on
    // the bottom edge at (0, 1) removes only column 1 and leaves 2 columns by 3 rows, while (1, 0)
    // removes only row 1. A marked corner changes nothing.
    const Case cases[] = {{1, 1, {2, 2}}, {0, 0, {3, 3}}, {0, 1, {2, 3}}, {1, 0, {3, 2}}, {2, 2, {3, 3}}};
    for (const Case& c : cases)
    {
        GridFixture f;
        f.MakeRegular(3, 3);
        f.core().GetControlPointPointer(c.row, c.column)->marked = 1;
        f.grid->DeleteMarkedControlPoints();
        f.ExpectConsistent();
        EXPECT_EQ(f.core().size, c.expectedSize) << c.row << "," << c.column;
        f.grid->UpdateGrid(nullptr);
        f.ExpectFiniteVertices();
    }
    GridFixture f;
    f.MakeRegular(3, 3);
    f.core().GetControlPointPointer(1, 1)->marked = 1;
    f.grid->DeleteMarkedControlPoints();
    // With the middle row and column gone, index (1, 1) now names the former (2, 2), the top right
    // corner.
    EXPECT_NEAR(f.core().GetControlPoint(1, 1).position.x, 1.0f, 1e-6f);
    EXPECT_NEAR(f.core().GetControlPoint(1, 1).position.y, 1.0f, 1e-6f);
}

TEST(WarpGrid, SelectionNavigationWraps)
{
    GridFixture f;
    f.MakeRegular(4, 3);
    // With nothing selected yet, moving left starts at the top left point. The grid has 3 rows and
    // 4 columns, so that is (2, 0).
    SWControlPoint* p = f.grid->SelectNextControlPointLeft();
    ASSERT_EQ(p, f.core().GetControlPointPointer(2, 0));
    f.grid->DeSelectAllControlPoints();
    f.core().GetControlPointPointer(2, 0)->selected = 1;
    // Each call moves on from the point the previous one selected, so the order matters. Left from
    // column 0 wraps to column 3 in the same row, next from the last point goes to (0, 0), and
    // down from row 0 wraps to row 2.
    EXPECT_EQ(f.grid->SelectNextControlPointLeft(), f.core().GetControlPointPointer(2, 3));
    EXPECT_EQ(f.grid->SelectNextControlPoint(), f.core().GetControlPointPointer(0, 0));
    EXPECT_EQ(f.grid->SelectNextControlPointUp(), f.core().GetControlPointPointer(1, 0));
    EXPECT_EQ(f.grid->SelectNextControlPointDown(), f.core().GetControlPointPointer(0, 0));
    EXPECT_EQ(f.grid->SelectNextControlPointDown(), f.core().GetControlPointPointer(2, 0));
}

TEST(WarpGridHitTest, DefaultGridPolygonAndPointQueries)
{
    GridFixture f;
    f.grid->UpdateGrid(nullptr);
    EXPECT_TRUE(f.grid->IsInPolygon(Vector2DF(0, 0)));
    EXPECT_FALSE(f.grid->IsInPolygon(Vector2DF(1.5f, 0)));
    // A position exactly on the corner counts as inside.
    EXPECT_TRUE(f.grid->IsInPolygon(Vector2DF(1, 1)));

    Vector2DI index;
    SWControlPoint* point = nullptr;
    // The radius applies per axis. An offset of 0.08 in x is within 0.1 and finds the corner, but
    // the same offset in y exceeds 0.05. On that miss the index is set to (-1, -1).
    EXPECT_TRUE(
        f.grid->IsControlPointInRadius(Vector2DF(-0.92f, -1.0f), Vector2DF(0.1f, 0.05f), index, &point));
    EXPECT_EQ(index, Vector2DI(0, 0));
    EXPECT_FALSE(
        f.grid->IsControlPointInRadius(Vector2DF(-1.0f, -0.92f), Vector2DF(0.1f, 0.05f), index, &point));
    EXPECT_EQ(index, Vector2DI(-1, -1));

    std::vector<SSWGRIDTEXCORESOLVE> results;
    f.grid->ResolveVertexPosToTexcoordPos(Vector2DF(0, 0), results, false, nullptr);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_NEAR(results[0].texcoord.x, 0.5f, 1e-5f);
    EXPECT_NEAR(results[0].texcoord.y, 0.5f, 1e-5f);
    EXPECT_EQ(results[0].onRowLine, 0);
    EXPECT_EQ(results[0].onColumnLine, 0);
    results.clear();
    f.grid->ResolveVertexPosToTexcoordPos(Vector2DF(2, 0), results, false, nullptr);
    EXPECT_TRUE(results.empty());

    Vector2DF radius(0.1f, 0.1f);
    // The click is 0.03 above the bottom edge, within the radius, so it snaps to texture y = 1 and
    // reports a row line. No column line is near, so x stays at (0.02 + 1) / 2 = 0.51.
    f.grid->ResolveVertexPosToTexcoordPos(Vector2DF(0.02f, -0.97f), results, true, &radius);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_NEAR(results[0].texcoord.x, 0.51f, 1e-4f);
    EXPECT_NEAR(results[0].texcoord.y, 1.0f, 1e-5f);
    EXPECT_EQ(results[0].onRowLine, 1);
    EXPECT_EQ(results[0].onColumnLine, 0);
}

TEST(WarpGridHitTest, SnapAtSharedCornerAndToOuterEdge)
{
    GridFixture f;
    f.MakeRegular(3, 3);
    std::vector<SSWGRIDTEXCORESOLVE> results;
    Vector2DF radius(0.1f, 0.1f);
    f.grid->ResolveVertexPosToTexcoordPos(Vector2DF(0.01f, 0.01f), results, true, &radius);
    // Only the cell whose bounds hold the click answers; its corner (1, 1) comes first.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_NEAR(results[0].texcoord.x, 0.5f, 1e-6f);
    EXPECT_NEAR(results[0].texcoord.y, 0.5f, 1e-6f);
    results.clear();
    // The exact centre lies on the bounds of all four cells. Bounds are inclusive, so each cell
    // gives its own result.
    f.grid->ResolveVertexPosToTexcoordPos(Vector2DF(0.0f, 0.0f), results, true, &radius);
    EXPECT_EQ(results.size(), 4u);

    // Both offsets, 0.07 in x and 0.05 in y, are within the radius, so the position snaps to the
    // corner. At (0.5, 0.96) only the top edge is near: x is kept and the distance is 0.04.
    GPU::Vector3DF pos(0.93f, -0.95f, 0.0f), snapped;
    float distance = 0;
    EXPECT_TRUE(f.grid->SnapToOuterEdge(pos, Vector2DF(0.1f, 0.1f), 1.0f, distance, snapped));
    EXPECT_FLOAT_EQ(snapped.x, 1.0f);
    EXPECT_FLOAT_EQ(snapped.y, -1.0f);
    pos = GPU::Vector3DF(0.5f, 0.96f, 0.0f);
    EXPECT_TRUE(f.grid->SnapToOuterEdge(pos, Vector2DF(0.1f, 0.1f), 1.0f, distance, snapped));
    EXPECT_NEAR(snapped.x, 0.5f, 1e-6f);
    EXPECT_NEAR(snapped.y, 1.0f, 1e-6f);
    EXPECT_NEAR(distance, 0.04f, 1e-5f);
    pos = GPU::Vector3DF(0.5f, 0.5f, 0.0f);
    EXPECT_FALSE(f.grid->SnapToOuterEdge(pos, Vector2DF(0.1f, 0.1f), 1.0f, distance, snapped));
}

TEST(WarpGridHitTest, ResolvesPositionsOnARotatedGrid)
{
    GridFixture f;
    // After a quarter turn the row lines run vertically, where a slope-based calculation could
    // divide by almost zero.
    f.grid->Rotate(Vector2DF(0, 0), static_cast<float>(M_PI / 2));
    f.grid->UpdateGrid(nullptr);
    std::vector<SSWGRIDTEXCORESOLVE> results;
    f.grid->ResolveVertexPosToTexcoordPos(Vector2DF(0.3f, 0.1f), results, false, nullptr);
    // An empty result would let the loop below pass without checking anything.
    ASSERT_FALSE(results.empty());
    for (const auto& r : results)
        EXPECT_TRUE(std::isfinite(r.texcoord.x) && std::isfinite(r.texcoord.y));
}

TEST(GridCore, SavesAndRestoresThroughText)
{
    GridFixture f;
    f.grid->AddControlPoint(Vector2DF(0.25f, 0.5f));
    f.core().GetControlPointPointer(1, 1)->position = Vector2DF(-0.4f, 0.1f);
    f.core().hLines[1].segments[0].type = ECONTROLPOINTTYPE_CURVED;
    const std::string text = f.grid->ToString();
    // The default type stays 0 although one segment is curved, so segment types have to be stored
    // on their own.
    EXPECT_NE(text.find("defcvtype=\"0\""), std::string::npos);

    GridFixture g;
    ASSERT_TRUE(g.grid->FromString(text));
    g.ExpectConsistent();
    EXPECT_EQ(g.core().size, Vector2DI(3, 3));
    EXPECT_EQ(g.core().iac, f.core().iac);
    EXPECT_FLOAT_EQ(g.core().GetControlPoint(1, 1).position.x, -0.4f);
    EXPECT_EQ(g.core().hLines[1].segments[0].type, ECONTROLPOINTTYPE_CURVED);
    EXPECT_EQ(g.core().vLines[1].addi, f.core().vLines[1].addi);
}

namespace
{

// Wraps control point rows in the text form that FromString reads. The dimensions are passed as
// raw attributes so a case can leave one out, and extra takes optional SEGH and SEGV elements.
std::string GridXml(const char* dims, const char* rows, const char* extra = "")
{
    return std::string("<CLIPBOARDDATA><GEOMGRID tepol0=\"1\" tepol1=\"3\"><GRIDCORE ") + dims +
           " defcvtype=\"0\" ivs=\"10\" iac=\"0\"><CTRPOINTS>" + rows + "</CTRPOINTS>" + extra +
           "</GRIDCORE></GEOMGRID></CLIPBOARDDATA>";
}

// The type value 7 must be read back as ECONTROLPOINTTYPE_CURVED, which the restore cases below
// check.
const char* kPt = "<CTRPT uvx=\"0\" uvy=\"1\" px=\"-1\" py=\"-1\" type=\"7\"/>";

} // namespace

TEST(GridCore, RestoreRejectsInconsistentGridsAndKeepsThePreviousOne)
{
    const std::string row2 = std::string("<CTRPOINTSV ch_count=\"2\">") + kPt + kPt + "</CTRPOINTSV>";
    // Declares three points but holds two, so the declared count and the content can be tested
    // separately.
    const std::string row3short = std::string("<CTRPOINTSV ch_count=\"3\">") + kPt + kPt + "</CTRPOINTSV>";
    const std::string row1 = std::string("<CTRPOINTSV ch_count=\"1\">") + kPt + "</CTRPOINTSV>";
    const std::string seg1 = "<SEG addi=\"0\" count=\"1\"><SEG type=\"0\"/></SEG>";
    const std::string seg2 = "<SEG addi=\"0\" count=\"2\"><SEG type=\"0\"/><SEG type=\"0\"/></SEG>";
    // A three-row grid whose "dimy" says two: the first two rows are used.
    const std::string threeRowLines =
        "<SEGH>" + seg1 + seg1 + seg1 + "</SEGH><SEGV>" + seg2 + seg2 + "</SEGV>";
    struct Case
    {
        std::string xml;
        bool ok;
    };
    // Surplus rows and points are ignored, but missing ones are an error. A dimx of 1 is refused
    // even though the rows hold enough points, so a grid needs at least two columns. Segment lists
    // may be absent, but if present they must cover the grid.
    const Case cases[] = {
        {GridXml("dimx=\"2\" dimy=\"2\"", (row2 + row2).c_str()), true},
        {GridXml("dimx=\"2\" dimy=\"2\"", (row2 + row2 + row2).c_str()), true}, // surplus rows ignored
        {GridXml("dimx=\"2\" dimy=\"2\"", row2.c_str()), false},                // missing row
        {GridXml("dimx=\"2\" dimy=\"2\"", (row2 + row1).c_str()), false},       // short row
        {GridXml("dimx=\"2\" dimy=\"2\"", (row2 + row3short).c_str()), true},   // long row cut to dimx
        {GridXml("dimx=\"2\" dimy=\"2\"", (row2 + row2 + row2).c_str(), threeRowLines.c_str()), true},
        {GridXml("dimx=\"2\" dimy=\"3\"", (row2 + row2 + row2).c_str(),
                 ("<SEGV>" + seg1 + seg1 + "</SEGV>").c_str()),
         false}, // column lines shorter than the rows need
        {GridXml("dimx=\"40\" dimy=\"2\"", (row2 + row2).c_str()), false},
        {GridXml("dimx=\"1\" dimy=\"2\"", (row2 + row2).c_str()), false},
        {GridXml("dimx=\"2\" dimy=\"2\"", (row2 + row2).c_str(),
                 "<SEGH><SEG addi=\"0\" count=\"3\"><SEG type=\"1\"/></SEG></SEGH>"),
         false},
        {GridXml("dimx=\"2\"", (row2 + row2).c_str()), false},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        GridFixture f;
        // Makes the starting grid 3 by 2, so a grid kept after a failure can be told apart from a
        // restored 2 by 2 one.
        f.grid->EvolveHorizontalControlPoints();
        EXPECT_EQ(f.grid->FromString(c.xml), c.ok) << c.xml;
        f.ExpectConsistent();
        if (c.ok)
        {
            EXPECT_EQ(f.core().size, Vector2DI(2, 2));
            EXPECT_EQ(f.core().GetControlPoint(0, 0).type, ECONTROLPOINTTYPE_CURVED);
        }
        else
        {
            EXPECT_EQ(f.core().size, Vector2DI(3, 2)) << c.xml;
            EXPECT_FALSE(log.messages.empty());
        }
    }
}

// A row is accepted by its declared count: ch_count 3 satisfies dimx 3 although only two points
// follow, and the third is filled with zeros.
TEST(GridCore, ShortRowIsPaddedWithZeroPoints)
{
    const std::string row3 = std::string("<CTRPOINTSV ch_count=\"3\">") + kPt + kPt + "</CTRPOINTSV>";
    GridFixture f;
    ASSERT_TRUE(f.grid->FromString(GridXml("dimx=\"3\" dimy=\"2\"", (row3 + row3).c_str())));
    EXPECT_EQ(f.core().GetControlPoint(1, 2).position.x, 0.0f);
    EXPECT_EQ(f.core().GetControlPoint(1, 2).uv.y, 0.0f);
    // An index out of range gives a zero point when read by value and a null pointer when asked
    // for by pointer.
    EXPECT_EQ(f.core().GetControlPoint(-1, 0).position.x, 0.0f);
    EXPECT_EQ(f.core().GetControlPointPointer(5, 0), nullptr);
}

TEST(GridCore, CopyAndSyncRebuildOwnLinks)
{
    GridFixture f;
    f.grid->EvolveHorizontalControlPoints();
    f.core().hLines[0].segments[1].type = ECONTROLPOINTTYPE_CURVED;
    f.core().GetControlPointPointer(0, 1)->type = ECONTROLPOINTTYPE_CURVED;
    // GetCopy hands ownership to the caller. The copy keeps addi and the control point types, but
    // its aspect pointer is null.
    std::unique_ptr<SWGridObjectCoreData> copy(f.core().GetCopy());
    EXPECT_TRUE(copy->IsConsistent());
    EXPECT_EQ(copy->aspect, nullptr);
    EXPECT_EQ(copy->vLines[1].addi, 1);
    EXPECT_EQ(copy->GetControlPoint(0, 1).type, ECONTROLPOINTTYPE_CURVED);

    SWGridObjectCoreData mirror;
    // Syncing carries over the line layout and segment types but not the control point type: (0,
    // 1) is curved in the source and straight in the mirror.
    mirror.SyncEssentialDataWith(f.core());
    EXPECT_TRUE(mirror.IsConsistent());
    EXPECT_EQ(mirror.hLines[0].segments[1].type, ECONTROLPOINTTYPE_CURVED);
    EXPECT_EQ(mirror.GetControlPoint(0, 1).type, ECONTROLPOINTTYPE_STRAIGHT);
    EXPECT_FLOAT_EQ(mirror.GetControlPoint(0, 1).position.x, 0.0f);
}
