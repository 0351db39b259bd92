/*
 * Exercises the editing, transforming and hit testing of the warp grid through GridFixture. An
 * edit changes the rows of control points together with the horizontal and vertical lines that
 * join them, so the tests run the consistency check after such steps. UpdateGrid then turns the
 * control points into vertices, which have to stay finite. Control points are addressed as row,
 * column in the core data, but as x, y pairs in the grid's own calls.
 */
#include "GridTestSupport.h"

using namespace TQ;

using GPU::Vector2DF;
using GPU::Vector2DI;

TEST(GridEditing, NewSegmentTypeFollowsMajorityThenLeftOrUpperNeighbour)
{
    // Left and bottom edges curved, top and right straight: a tie.
    auto prepare = [](GridFixture& f)
    {
        f.core().vLines[0].segments[0].type = ECONTROLPOINTTYPE_CURVED;
        f.core().hLines[0].segments[0].type = ECONTROLPOINTTYPE_CURVED;
    };
    // Evolving changes the grid, so each variant starts from a new fixture with two rows and two
    // columns.
    GridFixture column;
    prepare(column);
    column.grid->EvolveHorizontalControlPoints();
    column.ExpectConsistent();
    EXPECT_EQ(column.core().vLines[1].segments[0].type, ECONTROLPOINTTYPE_CURVED); // copies the left side

    GridFixture row;
    prepare(row);
    row.grid->EvolveVerticalControlPoints();
    row.ExpectConsistent();
    EXPECT_EQ(row.core().hLines[1].segments[0].type, ECONTROLPOINTTYPE_STRAIGHT); // copies the upper side
    // Both halves of a split segment keep its type.
    EXPECT_EQ(row.core().vLines[0].segments[0].type, ECONTROLPOINTTYPE_CURVED);
    EXPECT_EQ(row.core().vLines[0].segments[1].type, ECONTROLPOINTTYPE_CURVED);
    EXPECT_EQ(row.core().GetControlPoint(1, 0).type, ECONTROLPOINTTYPE_CURVED);

    GridFixture majority;
    // Three curved edges against one straight edge settle the type by count, and no neighbour has
    // to break a tie.
    majority.grid->SetTypeToAllControlPoints(ECONTROLPOINTTYPE_CURVED);
    majority.core().hLines[1].segments[0].type = ECONTROLPOINTTYPE_STRAIGHT;
    majority.grid->EvolveHorizontalControlPoints();
    EXPECT_EQ(majority.core().vLines[1].segments[0].type, ECONTROLPOINTTYPE_CURVED);
}

TEST(GridEditing, DeletingLastInteriorRowKeepsTopLine)
{
    GridFixture f;
    f.MakeRegular(2, 3);
    // The value 5 and the curved type tag the top line, so it can be recognised after it moves
    // from index 2 to index 1. Marking a single point of the interior row removes the whole row,
    // and the lines have to shift along with the points.
    f.core().hLines[2].addi = 5;
    f.core().hLines[2].segments[0].type = ECONTROLPOINTTYPE_CURVED;
    f.core().GetControlPointPointer(1, 0)->marked = 1;
    f.grid->DeleteMarkedControlPoints();
    f.ExpectConsistent();
    ASSERT_EQ(f.core().size, Vector2DI(2, 2));
    EXPECT_EQ(f.core().hLines[1].addi, 5);
    EXPECT_EQ(f.core().hLines[1].segments[0].type, ECONTROLPOINTTYPE_CURVED);
}

TEST(GridEditing, LongEditSequenceKeepsInvariants)
{
    GridFixture f;
    // Each point adds a column at its x and a row at its y unless they exist. The fourth, (0.3,
    // 0.2), falls on lines made by the first two, so the sequence ends with six columns and six
    // rows.
    const Vector2DF points[] = {{0.3f, 0.7f}, {0.6f, 0.2f}, {0.1f, 0.9f}, {0.3f, 0.2f}, {0.95f, 0.05f}};
    for (const Vector2DF& p : points)
    {
        const Vector2DI at = f.grid->AddControlPoint(p);
        f.ExpectConsistent();
        // AddControlPoint returns x, y while GetControlPoint takes row, column, hence the swapped
        // order.
        const SWControlPoint q = f.core().GetControlPoint(at.y, at.x);
        EXPECT_FLOAT_EQ(q.uv.x, p.x);
        EXPECT_NEAR(q.uv.y, p.y, 0.0001f);
        f.grid->UpdateGrid(nullptr);
        f.ExpectFiniteVertices();
    }
    f.grid->SetTypeToAllControlPoints(ECONTROLPOINTTYPE_CURVED);
    f.core().GetControlPointPointer(2, 2)->position.x += 0.2f;
    // A position written straight into the core data is unknown to the grid until the point is
    // invalidated; UpdateGrid then works from the new place.
    f.grid->InvalidateControlPoint(Vector2DI(2, 2));
    f.grid->UpdateGrid(nullptr);
    f.ExpectFiniteVertices();
    f.grid->EvolveVerticalControlPoints();
    f.ExpectConsistent();
    f.grid->UpdateGrid(nullptr);
    f.ExpectFiniteVertices();
    // With six columns at the start, index 2 stays an interior point on all three passes even if
    // each pass removes a column.
    for (int k = 0; k < 3; ++k)
    {
        f.core().GetControlPointPointer(2, 2)->marked = 1;
        f.grid->DeleteMarkedControlPoints();
        f.ExpectConsistent();
        f.grid->UpdateGrid(nullptr);
        f.ExpectFiniteVertices();
    }
    f.grid->DevolveVerticalControlPoints();
    f.ExpectConsistent();
    f.grid->ResetControlPoints();
    f.ExpectConsistent();
    EXPECT_EQ(f.core().size, Vector2DI(2, 2));
}

TEST(GridEditing, MaximumIsReportedAtThirtyOnePoints)
{
    GridFixture f;
    // The maximum counts as exceeded as soon as 31 points are reached, and each direction is
    // judged by itself.
    f.MakeRegular(30, 2);
    EXPECT_FALSE(f.grid->ExceededHorizontalControlPointMaximum());
    f.MakeRegular(31, 2);
    EXPECT_TRUE(f.grid->ExceededHorizontalControlPointMaximum());
    EXPECT_FALSE(f.grid->ExceededVerticalControlPointMaximum());
}

// No edit makes a grid that a stored grid may not be: an evolve that would pass 31 points and an
// added point that needs a column or row beyond them change nothing; the largest grid reads back.
TEST(GridEditing, EditsStopAtTheLargestGridAFileHolds)
{
    GridFixture f;
    // Evolving puts a new line into each gap, so n points become 2n - 1: 16 gives exactly 31,
    // while 17 would give 33 and is refused.
    f.MakeRegular(16, 2);
    ASSERT_TRUE(f.grid->CanEvolveHorizontalControlPoints());
    f.grid->EvolveHorizontalControlPoints();
    EXPECT_EQ(f.core().size, Vector2DI(31, 2));
    f.MakeRegular(17, 17);
    EXPECT_FALSE(f.grid->CanEvolveHorizontalControlPoints());
    EXPECT_FALSE(f.grid->CanEvolveVerticalControlPoints());
    // A refused edit must also leave the change counter alone, or users of the grid would take it
    // for a new state.
    const int counter = f.core().iac;
    f.grid->EvolveHorizontalControlPoints();
    f.grid->EvolveVerticalControlPoints();
    EXPECT_EQ(f.core().size, Vector2DI(17, 17));
    EXPECT_EQ(counter, f.core().iac);
    f.ExpectConsistent();

    // All columns are used up but one row is free. The first point lies on row 0, whose uv.y is 1,
    // so it needs only the column that no longer fits.
    f.MakeRegular(31, 30);
    const float between = (f.core().GetControlPoint(0, 0).uv.x + f.core().GetControlPoint(0, 1).uv.x) / 2.0f;
    const float betweenRows =
        (f.core().GetControlPoint(0, 0).uv.y + f.core().GetControlPoint(1, 0).uv.y) / 2.0f;
    EXPECT_EQ(Vector2DI(-1, -1), f.grid->AddControlPoint(Vector2DF(between, 1.0f))) << "a 32nd column";
    EXPECT_EQ(f.core().size, Vector2DI(31, 30));
    EXPECT_EQ(Vector2DI(0, 1), f.grid->AddControlPoint(Vector2DF(0.0f, betweenRows))) << "a row still fits";
    EXPECT_EQ(f.core().size, Vector2DI(31, 31));
    const int full = f.core().iac;
    // Half of betweenRows is about 0.491, which falls between the old rows at 14 / 29 and 15 / 29
    // and would need a new one.
    EXPECT_EQ(Vector2DI(-1, -1), f.grid->AddControlPoint(Vector2DF(0.0f, betweenRows / 2.0f)))
        << "a 32nd row";
    EXPECT_EQ(full, f.core().iac);
    // A full grid still finds a point that exists, since nothing has to be inserted.
    EXPECT_EQ(Vector2DI(0, 1), f.grid->AddControlPoint(Vector2DF(0.0f, betweenRows))) << "an existing point";
    f.ExpectConsistent();

    GridFixture back;
    ASSERT_TRUE(back.grid->FromString(f.grid->ToString()));
    EXPECT_EQ(back.core().size, Vector2DI(31, 31));
    back.ExpectConsistent();
}

TEST(GridTransforms, ResizeFromFlatBoxOnlyMovesAlongThatAxis)
{
    GridFixture f;
    // The old box has no width, so no x ratio exists. In y, the upper points go to -2 + (1 + 1) *
    // 2 = 2.
    f.grid->Resize(GPU::Rectangle(0, 0, 0, 1), GPU::Rectangle(0.5f, 0, 3, 2));
    // x: scale 1, moved from min 0 to min -2.5; y: scale 2 from min -1 to min -2.
    EXPECT_NEAR(f.core().GetControlPoint(0, 0).position.x, -1.0f - 2.5f, 1e-6f);
    EXPECT_NEAR(f.core().GetControlPoint(1, 1).position.y, 2.0f, 1e-6f);
    f.grid->UpdateGrid(nullptr);
    f.ExpectFiniteVertices();
}

TEST(GridTransforms, RotateTurnsPointsInCanvasProportions)
{
    GridFixture f;
    // The grid was built on the fixture's aspect member, so changing it here takes effect in
    // Rotate.
    f.aspect = Vector2DF(2.0f, 0.5f);
    f.grid->Rotate(Vector2DF(0, 0), static_cast<float>(M_PI / 2));
    // (1, -1) turns to (0.5, 2) on a canvas twice as wide as high.
    EXPECT_NEAR(f.core().GetControlPoint(0, 1).position.x, 0.5f, 1e-5f);
    EXPECT_NEAR(f.core().GetControlPoint(0, 1).position.y, 2.0f, 1e-5f);
}

TEST(GridHitTest, SnapsToCurvedOuterSegment)
{
    GridFixture f;
    f.MakeRegular(3, 2, ECONTROLPOINTTYPE_CURVED);
    // Pulling the middle lower point down makes the curve leave the canvas edge. A snapped y below
    // -1 shows that the curve was met and not the straight border.
    f.core().GetControlPointPointer(0, 1)->position.y = -1.2f;
    f.grid->InvalidateControlPoint(Vector2DI(0, 1));
    f.grid->UpdateGrid(nullptr);
    GPU::Vector3DF pos(-0.5f, -1.1f, 0), snapped;
    float distance = 0;
    ASSERT_TRUE(f.grid->SnapToOuterEdge(pos, Vector2DF(0.2f, 0.2f), 1.0f, distance, snapped));
    EXPECT_LT(snapped.y, -1.0f);
    EXPECT_LT(distance, 0.2f);
    Vector2DF tex;
    // This asks for the first lower segment directly. With three columns it covers u from 0 to
    // 0.5, so the hit must lie strictly between them.
    EXPECT_TRUE(f.grid->snapToCurvedSegment(Vector2DF(-0.5f, -1.1f), 0, 0, 0, 1.0f, Vector2DF(0.2f, 0.2f),
                                            &tex, nullptr, nullptr));
    EXPECT_GT(tex.x, 0.0f);
    EXPECT_LT(tex.x, 0.5f);
}
