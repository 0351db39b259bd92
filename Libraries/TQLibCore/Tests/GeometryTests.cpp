/*
 * Checks how the rectangle, triangle and grid shapes turn their corners into textured vertices,
 * and how those shapes answer edits, hit tests and saved text. A shape is built on a vertex array
 * and an aspect pair owned by the test, so results are read from that array. A sampling shape is
 * reconstructed first with no partner; an output shape is then reconstructed against it and takes
 * its texture coordinates from it, so the order of these calls matters. Grid shapes also carry a
 * group id, a screen id and a notifier, through which observers of a group learn of control point
 * changes.
 */
#include "TestSupport.h"

#include "Model/VirtScreenGridNotifier.h"
#include "Model/VirtualScreen/Geometry/TQGeometryGridGeomCorrection.h"
#include "Model/VirtualScreen/Geometry/TQGeometryGridOutput.h"
#include "Model/VirtualScreen/Geometry/TQGeometryGridSampling.h"
#include "Model/VirtualScreen/Geometry/TQGeometryRectangleOutput.h"
#include "Model/VirtualScreen/Geometry/TQGeometryRotRectangleOutput.h"
#include "Model/VirtualScreen/Geometry/TQGeometryRotRectangleSampling.h"
#include "Model/VirtualScreen/Geometry/TQGeometryTriangleOutput.h"
#include "Model/VirtualScreen/Geometry/TQGeometryTriangleSampling.h"

#include "LibBase/Framework/Notifications/T_CallbackObserver.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace TQ;

using GPU::Vector2DF;
using GPU::Vector3DF;
using Vertices = TQGeometry::Vertices;

namespace
{

// One row of an expected vertex table: position, first texture pair, second texture pair. Depth
// and alpha have no column because the comparison holds them to 0 and 1 for each vertex.
struct Expected
{
    float x, y, u, v, u2, v2;
};

// Compares vertices in array order, so a table also fixes the order in which a shape emits its
// corners. The size is asserted first because the loop indexes vs by the table's length; a failed
// assertion leaves only this helper, and the calling test goes on. Pass checkSecond as false for
// shapes whose second texture pair is of no interest.
void ExpectVertices(const Vertices& vs, std::initializer_list<Expected> expected, bool checkSecond = true)
{
    ASSERT_EQ(vs.size(), expected.size());
    size_t i = 0;
    for (const Expected& e : expected)
    {
        const auto& v = vs[i];
        EXPECT_NEAR(v.x, e.x, 1e-5f) << "vertex " << i;
        EXPECT_NEAR(v.y, e.y, 1e-5f) << "vertex " << i;
        EXPECT_NEAR(v.u, e.u, 1e-5f) << "vertex " << i;
        EXPECT_NEAR(v.v, e.v, 1e-5f) << "vertex " << i;
        if (checkSecond)
        {
            EXPECT_NEAR(v.u2, e.u2, 1e-5f) << "vertex " << i;
            EXPECT_NEAR(v.v2, e.v2, 1e-5f) << "vertex " << i;
        }
        EXPECT_EQ(v.z, 0.0f);
        EXPECT_EQ(v.a, 1.0f);
        ++i;
    }
}

// Keeps a copy of each payload, so a test can look at the notifications after the sending call has
// returned.
class NotificationRecorder : public T_CallbackObserver<NotificationRecorder>
{
public:
    void OnGrid(Observable&, ObservableData* data)
    {
        // The cast is unchecked, so this callback may be registered only with a
        // VirtScreenGridNotifier.
        const auto* d = static_cast<VirtScreenGridNotifier::Data*>(data);
        received.push_back(*d);
    }
    std::vector<VirtScreenGridNotifier::Data> received;
};

} // namespace

// Vertices come as lower left, lower right, upper left, upper right. Texture v runs against y: u =
// (x + 1) / 2 and v = (1 - y) / 2, so the corner (-1, -1) gets (0, 1).
TEST(RectangleGeometry, SamplingAndOutputVertexTables)
{
    Vector2DF aspect(1, 1);
    Vertices sv, ov;
    TQGeometryRotRectangleSampling sampling(sv, aspect);
    TQGeometryRotRectangleOutput output(ov, aspect);
    EXPECT_EQ(sampling.GetKind(), EVIRTSCREENTGEOMTYPE_ROTRECTANGLE);
    sampling.Reconstruct(nullptr);
    ExpectVertices(sv, {{-1, -1, 0, 1, 0, 0}, {1, -1, 1, 1, 0, 0}, {-1, 1, 0, 0, 0, 0}, {1, 1, 1, 0, 0, 0}});
    // An output that was given no rectangle has half size 0.5 around the origin. As the sampling
    // spans the whole canvas, both texture pairs run over the full 0 to 1 range.
    output.Reconstruct(&sampling);
    ExpectVertices(ov, {{-0.5f, -0.5f, 0, 1, 0, 1},
                        {0.5f, -0.5f, 1, 1, 1, 1},
                        {-0.5f, 0.5f, 0, 0, 0, 0},
                        {0.5f, 0.5f, 1, 0, 1, 0}});
    // Box 1 is the middle of the lower edge: x = (-0.5 + 0.5) / 2 = 0, y = -0.5.
    EXPECT_NEAR(output.GetCornerBox(1).x, 0.0f, 1e-6f);
    EXPECT_NEAR(output.GetCornerBox(1).y, -0.5f, 1e-6f);

    Vertices av;
    TQGeometryRectangleOutput plain(av, aspect);
    // The plain rectangle starts with centre 0.25 and half size 0.125, hence edges at 0.125 and
    // 0.375. It leaves the second texture pair at zero.
    plain.Reconstruct(&sampling);
    ExpectVertices(av, {{0.125f, 0.125f, 0, 1, 0, 0},
                        {0.375f, 0.125f, 1, 1, 0, 0},
                        {0.125f, 0.375f, 0, 0, 0, 0},
                        {0.375f, 0.375f, 1, 0, 0, 0}});
    // For the plain rectangle the upper right corner itself counts as inside, unlike the rotated
    // rectangle, which excludes its upper and right edges. The second point misses because 0.38
    // lies beyond the edge at 0.375.
    EXPECT_TRUE(plain.IsInVSPolygon(Vector2DF(0.375f, 0.375f)));
    EXPECT_FALSE(plain.IsInVSPolygon(Vector2DF(0.38f, 0.2f)));

    // Moving a sampling updates its texture coordinates at once, with no further Reconstruct. The
    // lower left corner goes to (-0.8, -0.6), so u = 0.2 / 2 = 0.1 and v = 1.6 / 2 = 0.8.
    sampling.Move(Vector2DF(0.2f, 0.4f));
    EXPECT_NEAR(sv[0].u, 0.1f, 1e-6f);
    EXPECT_NEAR(sv[0].v, 0.8f, 1e-6f);
}

// The hit test is half open: the lower and left edges belong to the shape, the upper and right
// edges do not. A point on the border shared by two neighbouring rectangles therefore hits just
// one of them.
TEST(RectangleGeometry, RotatedHitTestEdgesAndSnapping)
{
    Vector2DF aspect(1, 1);
    Vertices sv;
    TQGeometryRotRectangleSampling r(sv, aspect);
    r.Reconstruct(nullptr);
    EXPECT_TRUE(r.IsInVSPolygon(Vector2DF(0, -1))); // edge 0-1
    EXPECT_TRUE(r.IsInVSPolygon(Vector2DF(-1, 0))); // edge 0-2
    EXPECT_FALSE(r.IsInVSPolygon(Vector2DF(1, 0))); // edge 1-3
    EXPECT_FALSE(r.IsInVSPolygon(Vector2DF(0, 1))); // edge 3-2
    EXPECT_FALSE(r.IsInVSPolygon(Vector2DF(1, 1))); // vertex 3

    float distance = -1;
    Vector3DF snapped(7, 7, 7);
    // Within 0.1 of two edges at once, the point is pulled to the corner, so both coordinates
    // change. The next query is near the upper edge only, and the reported distance is 1 - 0.97 =
    // 0.03.
    EXPECT_TRUE(
        r.SnapToOuterEdge(Vector3DF(0.95f, 0.95f, 0), Vector2DF(0.1f, 0.1f), 1.0f, distance, snapped));
    EXPECT_FLOAT_EQ(snapped.x, 1.0f);
    EXPECT_FLOAT_EQ(snapped.y, 1.0f);
    EXPECT_TRUE(r.SnapToOuterEdge(Vector3DF(0.2f, 0.97f, 0), Vector2DF(0.1f, 0.1f), 1.0f, distance, snapped));
    EXPECT_NEAR(snapped.y, 1.0f, 1e-6f);
    EXPECT_NEAR(distance, 0.03f, 1e-5f);
    // The value 7 is a marker: a query that finds no edge within the radius must leave the
    // caller's point as it was.
    snapped = Vector3DF(7, 7, 7);
    EXPECT_FALSE(r.SnapToOuterEdge(Vector3DF(0.2f, 0.5f, 0), Vector2DF(0.1f, 0.1f), 1.0f, distance, snapped));
    EXPECT_EQ(snapped.x, 7.0f);

    int box = -1;
    // Boxes 0 at (-1, -1) and 1 at (0, -1) are both 0.5 away in x, inside the 0.6 radius. The tie
    // goes to the lower index.
    EXPECT_TRUE(r.IsCornerBoxInRadius(Vector2DF(-0.5f, -1.0f), Vector2DF(0.6f, 0.1f), box, nullptr));
    EXPECT_EQ(box, 0);
}

TEST(RectangleGeometry, AspectRotationAndResize)
{
    // The pair holds width / height and its inverse, here for a canvas twice as wide as high.
    Vector2DF aspect(2.0f, 0.5f);
    Vertices v;
    TQGeometryRotRectangleOutput r(v, aspect);
    Vector2DF out;
    const float c = std::cos(static_cast<float>(M_PI / 2)), s = std::sin(static_cast<float>(M_PI / 2));
    // Rotation keeps lengths in canvas proportions, not in normalised units. One unit of x is as
    // long as two units of y here, so (1, 0) turns into (0, 2) and (0, 1) into (-0.5, 0).
    r.rotateVector2D(out, Vector2DF(1, 0), c, s);
    EXPECT_NEAR(out.x, 0.0f, 1e-6f);
    EXPECT_NEAR(out.y, 2.0f, 1e-6f);
    r.rotateVector2D(out, Vector2DF(0, 1), c, s);
    EXPECT_NEAR(out.x, -0.5f, 1e-6f);
    EXPECT_NEAR(out.y, 0.0f, 1e-6f);

    Vector2DF square(1, 1);
    Vertices sv, ov;
    TQGeometryRotRectangleSampling sampling(sv, square);
    sampling.Reconstruct(nullptr);
    TQGeometryRotRectangleOutput o(ov, square);
    o.SetRectangle(GPU::Rectangle(1, 1, 1, 1));
    o.Reconstruct(&sampling);
    // Resize applies the change from the first box to the second to the shape's own rectangle and
    // refreshes the vertices too. Centre 2 with half width 2 puts the left edge at 0, which ov[0]
    // shows.
    o.Resize(GPU::Rectangle(1, 1, 1, 1), GPU::Rectangle(2, 1, 2, 1));
    EXPECT_FLOAT_EQ(o.GetRectangle().x, 2.0f);
    EXPECT_FLOAT_EQ(o.GetRectangle().halfWidth, 2.0f);
    EXPECT_FLOAT_EQ(ov[0].x, 0.0f);
    o.Resize(GPU::Rectangle(2, 1, 2, 1), GPU::Rectangle(2, 1, -2, 1)); // mirrored: ignored
    EXPECT_FLOAT_EQ(o.GetRectangle().halfWidth, 2.0f);
    // A source box of zero width has no ratio, so that axis keeps scale 1 instead of dividing by
    // zero. The other axis gives 2 / 1 = 2.
    const Vector2DF scale = o.calcScale(GPU::Rectangle(0, 0, 0, 1), GPU::Rectangle(0, 0, 3, 2));
    EXPECT_EQ(scale.x, 1.0f);
    EXPECT_EQ(scale.y, 2.0f);
}

TEST(RectangleGeometry, SizeElementRoundTripAndErrors)
{
    Vector2DF aspect(1, 1);
    Vertices v;
    TQGeometryRotRectangleOutput a(v, aspect);
    // The four values are centre x, centre y, half width and half height; all differ, so values
    // swapped on the way through the text would show.
    a.SetRectangle(GPU::Rectangle(0.1f, 0.2f, 0.3f, 0.4f));
    a.SetAngle(0.5f);
    Vertices w;
    TQGeometryRotRectangleOutput b(w, aspect);
    ASSERT_TRUE(b.FromString(a.ToString()));
    EXPECT_FLOAT_EQ(b.GetRectangle().halfHeight, 0.4f);
    EXPECT_FLOAT_EQ(b.GetAngle(), 0.5f);

    LogCapture log;
    // Returning false does not tell which check refused the text, so the logged message is tested
    // as well. An OBB element does not stand in for SIZE here, and SIZE without ROTATION is
    // refused too.
    EXPECT_FALSE(b.FromString("<CLIPBOARDDATA><GEOMETRY><OBB/></GEOMETRY></CLIPBOARDDATA>"));
    EXPECT_TRUE(log.Contains(L"'SIZE' element missing"));
    EXPECT_FALSE(b.FromString("<CLIPBOARDDATA><GEOMETRY><SIZE X=\"0\" Y=\"0\" WIDTH=\"1\" "
                              "HEIGHT=\"1\"/></GEOMETRY></CLIPBOARDDATA>"));
    EXPECT_TRUE(log.Contains(L"expected attribute 'ROTATION' of type float"));
}

// Corners are numbered lower left, lower right, apex, but the vertices are written lower left,
// apex, lower right. Index 1 in the array is therefore corner 2, which matters when corners and
// vertices are compared.
TEST(TriangleGeometry, SamplingAndOutputVertexTables)
{
    Vector2DF aspect(1, 1);
    Vertices sv, ov;
    TQGeometryTriangleSampling s(sv, aspect);
    TQGeometryTriangleOutput o(ov, aspect);
    EXPECT_EQ(s.GetKind(), EVIRTSCREENTGEOMTYPE_TRIANGLE);
    s.Reconstruct(nullptr);
    ExpectVertices(sv, {{-1, -1, 0, 1, 0, 1}, {0, 1, 0.5f, 0, 0.5f, 0}, {1, -1, 1, 1, 1, 1}});
    o.Reconstruct(&s);
    ExpectVertices(ov, {{-1, -1, 0, 1, 0, 1}, {0, 1, 0.5f, 0, 0.5f, 0}, {1, -1, 1, 1, 1, 1}});
    // The handle starts at the middle of the edge from apex to lower right, ((0 + 1) / 2, (1 - 1)
    // / 2). Its offset is that edge's outward normal (2, 1) / sqrt(5) at length 15, giving
    // (13.416, 6.708).
    EXPECT_NEAR(o.GetRotationHandleBase().x, 0.5f, 1e-6f);
    EXPECT_NEAR(o.GetRotationHandleBase().y, 0.0f, 1e-6f);
    EXPECT_NEAR(o.GetRotationHandleOffset().x, 13.416f, 1e-3f);
    EXPECT_NEAR(o.GetRotationHandleOffset().y, 6.708f, 1e-3f);

    EXPECT_FALSE(s.IsInVSPolygon(Vector2DF(0.5f, 0.0f))); // edge corner 1 - corner 2
    EXPECT_TRUE(s.IsInVSPolygon(Vector2DF(0.0f, -1.0f))); // edge through corner 0

    Vertices two(2);
    Vertices keep = ov;
    // This partner is bound to an array of two entries and is not reconstructed. Such a partner
    // cannot supply three corners, so the output must keep its previous vertices.
    TQGeometryTriangleSampling tiny(two, aspect);
    o.Reconstruct(&tiny);
    EXPECT_EQ(ov.size(), keep.size());
    EXPECT_EQ(ov[1].x, keep[1].x);
}

TEST(TriangleGeometry, RotateMoveAndCorners)
{
    Vector2DF aspect(1, 1);
    Vertices v;
    TQGeometryTriangleSampling t(v, aspect);
    const Vector2DF g = t.GetCentre2D();
    // Rotate takes the angle from the unrotated shape, not from the last one: after a half turn,
    // angle 0 brings the original corners back, and the centre does not drift.
    t.Rotate(static_cast<float>(M_PI));
    t.Rotate(0.0f);
    EXPECT_NEAR(t.GetCorner(0).x, -1.0f, 1e-5f);
    EXPECT_NEAR(t.GetCorner(2).y, 1.0f, 1e-5f);
    EXPECT_NEAR(t.GetCentre2D().x, g.x, 1e-6f);
    t.Reconstruct(nullptr);
    t.Move(Vector2DF(0.2f, 0.4f));
    EXPECT_NEAR(v[0].u, 0.1f, 1e-6f);
    EXPECT_NEAR(v[0].v, 0.8f, 1e-6f);

    float d = 0;
    Vector3DF snapped;
    t.SetCorner(1, Vector3DF(1.2f, -0.6f, 0.5f));
    // The query lies 0.05 and 0.02 from corner 1, so it snaps to it. The snapped depth is the
    // corner's 0.5, not the query's 0.
    EXPECT_TRUE(t.SnapToOuterEdge(Vector3DF(1.15f, -0.58f, 0), Vector2DF(0.1f, 0.1f), 1.0f, d, snapped));
    EXPECT_FLOAT_EQ(snapped.z, 0.5f);

    Vertices w;
    TQGeometryTriangleOutput o(w, aspect);
    // Z is optional and reads as 0, and a fourth corner does not disturb the first three.
    ASSERT_TRUE(
        o.FromString("<CLIPBOARDDATA><GEOMETRY><CORNER_SET><CORNER X=\"0.5\" Y=\"0.25\"/>"
                     "<CORNER X=\"1\" Y=\"1\" Z=\"1\"/><CORNER X=\"2\" Y=\"2\"/><CORNER X=\"9\" Y=\"9\"/>"
                     "</CORNER_SET></GEOMETRY></CLIPBOARDDATA>"));
    EXPECT_FLOAT_EQ(o.GetCorner(0).x, 0.5f);
    EXPECT_FLOAT_EQ(o.GetCorner(0).z, 0.0f);
    EXPECT_FLOAT_EQ(o.GetCorner(2).x, 2.0f);
    const std::string text = o.ToString();
    // Coordinates are written with six decimals.
    EXPECT_NE(text.find("X=\"0.500000\""), std::string::npos);
    EXPECT_FALSE(o.FromString("<CLIPBOARDDATA><GEOMETRY/></CLIPBOARDDATA>"));
}

TEST(GridGeometry, OrientedBoxCornerBoxesAndTextureCoordinates)
{
    Vector2DF aspect(1, 1);
    VirtScreenGridNotifier notifier;
    Vertices sv, ov;
    const unsigned group = 7, screen = 9;
    TQGeometryGridSampling s(sv, group, screen, aspect, notifier);
    TQGeometryGridOutput o(ov, group, screen, aspect, notifier);
    s.Reconstruct(nullptr);
    o.Reconstruct(&s);
    EXPECT_NEAR(s.GetBoxCentre().x, 0.0f, 1e-6f);
    EXPECT_NEAR(s.GetBoxHalfSize().x, 1.0f, 1e-6f);
    // The boxes run counter-clockwise from the lower left; even indices are corners and odd ones
    // are edge middles.
    const float expected[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
    for (int k = 0; k < 8; ++k)
    {
        EXPECT_NEAR(s.GetCornerBoxes()[k].x, expected[k][0], 1e-6f) << k;
        EXPECT_NEAR(s.GetCornerBoxes()[k].y, expected[k][1], 1e-6f) << k;
    }
    // With no rotation the handle sits on the middle of the upper edge and points straight up by
    // 20.
    EXPECT_NEAR(s.GetRotationHandleBase().y, 1.0f, 1e-6f);
    EXPECT_NEAR(s.GetRotationHandleOffset().y, 20.0f, 1e-5f);
    ASSERT_EQ(sv.size(), ov.size());
    // Grids of equal size pair up vertex by vertex: an output vertex reads the texture at the
    // position of the sampling vertex with the same index, with y flipped.
    for (size_t k = 0; k < sv.size(); ++k)
    {
        EXPECT_NEAR(ov[k].u, 0.5f * sv[k].x + 0.5f, 1e-6f);
        EXPECT_NEAR(ov[k].v, 0.5f - 0.5f * sv[k].y, 1e-6f);
    }

    // A 3 x 3 output grid over a 2 x 2 sampling grid uses the sampling grid's corners.
    o.GetGridObject()->AddControlPoint(Vector2DF(0.5f, 0.5f));
    s.Move(Vector2DF(0.5f, 0.0f));
    s.Reconstruct(nullptr);
    o.Reconstruct(&s);
    EXPECT_NEAR(ov.front().u, 0.25f, 1e-5f); // sampling corner (-0.5, -1)
    // The right edge moves to 1.5, so u = 0.75 + 0.5 = 1.25. Texture coordinates past the canvas
    // are not clamped to 1.
    EXPECT_NEAR(ov.back().u, 1.25f, 1e-5f);

    Vertices rv;
    TQGeometryRotRectangleOutput rect(rv, aspect);
    Vertices sq;
    TQGeometryRotRectangleSampling rs(sq, aspect);
    rs.Reconstruct(nullptr);
    // Reconstructing against a rectangle first gives the output other coordinates, which the grid
    // partner in the next call has to replace.
    rect.Reconstruct(&rs);
    rect.Reconstruct(&s);
    // Against a grid partner the rectangle takes the grid's four corner vertices.
    EXPECT_NEAR(rv[0].u, sv.front().u, 1e-5f);
    EXPECT_NEAR(rv[3].v, sv.back().v, 1e-5f);
}

TEST(GridGeometry, RotatedBoxMoveAndRestoreForms)
{
    Vector2DF aspect(1, 1);
    VirtScreenGridNotifier notifier;
    Vertices sv;
    TQGeometryGridSampling s(sv, 1, 2, aspect, notifier);
    s.Reconstruct(nullptr);
    // A quarter turn takes the lower left corner (-1, -1) to (1, -1). Box 0 follows its corner,
    // while centre and half size stay the same.
    s.setNewRectangle(static_cast<float>(M_PI / 2), GPU::Rectangle(0, 0, 1, 1));
    EXPECT_NEAR(s.GetBoxCentre().x, 0.0f, 1e-5f);
    EXPECT_NEAR(s.GetBoxHalfSize().x, 1.0f, 1e-5f);
    EXPECT_NEAR(s.GetCornerBoxes()[0].x, 1.0f, 1e-5f);
    EXPECT_NEAR(s.GetCornerBoxes()[0].y, -1.0f, 1e-5f);

    Vertices a;
    TQGeometryGridOutput o(a, 1, 2, aspect, notifier);
    o.Reconstruct(nullptr);
    const Vertices before = a;
    // Moving an output shifts its positions only. Its texture coordinates stay, since they
    // describe the sampling side.
    o.Move(Vector2DF(0.2f, 0.4f));
    EXPECT_EQ(a[5].u, before[5].u);
    EXPECT_NEAR(a[5].x, before[5].x + 0.2f, 1e-6f);

    Vertices b;
    TQGeometryGridOutput restored(b, 1, 2, aspect, notifier);
    ASSERT_TRUE(restored.FromString(o.ToString()));
    // The text has to carry the moved control points: the lower left one went from -1 to -1 + 0.2
    // = -0.8.
    EXPECT_NEAR(restored.GetGridObject()->GetCoreData().GetControlPoint(0, 0).position.x, -0.8f, 1e-6f);

    // The older "SIZE" form wins over "OBB".
    ASSERT_TRUE(
        restored.FromString("<CLIPBOARDDATA><GEOMETRY><OBB c_x=\"0\" c_y=\"0\" w=\"2\" h=\"2\" angle=\"0\"/>"
                            "<SIZE X=\"0.5\" Y=\"0\" WIDTH=\"1\" HEIGHT=\"2\" ROTATION=\"0\"/>"
                            "</GEOMETRY></CLIPBOARDDATA>"));
    // WIDTH is a full width here: 0.5 - 1 / 2 = 0 and 0.5 + 1 / 2 = 1. Had the OBB been used, the
    // corners would be at -1 and 1.
    EXPECT_NEAR(restored.GetGridObject()->GetCoreData().GetControlPoint(0, 0).position.x, 0.0f, 1e-6f);
    EXPECT_NEAR(restored.GetGridObject()->GetCoreData().GetControlPoint(1, 1).position.x, 1.0f, 1e-6f);
    // A box alone does not describe a grid, so OBB without grid data or SIZE is refused.
    EXPECT_FALSE(restored.FromString("<CLIPBOARDDATA><GEOMETRY><OBB c_x=\"0\" c_y=\"0\" w=\"2\" h=\"2\" "
                                     "angle=\"0\"/></GEOMETRY></CLIPBOARDDATA>"));

    Vertices three(3);
    const auto box = s.GetBoxCentre();
    // An array of three vertices cannot hold a rectangle's four corners, so the call must leave
    // the grid and its box alone.
    s.ConstructGridFromRotRectangle(three, GPU::Rectangle(5, 5, 1, 1), 0.0f);
    EXPECT_EQ(s.GetBoxCentre().x, box.x);
}

TEST(GridGeometry, NotifiesGroupObserversAndCorrectionGridIgnoresEdits)
{
    Vector2DF aspect(1, 1);
    VirtScreenGridNotifier notifier, other;
    NotificationRecorder rec;
    rec.RegisterCallback(notifier, &NotificationRecorder::OnGrid);
    Vertices ov;
    TQGeometryGridOutput o(ov, 3, 4, aspect, notifier);
    o.SendControlPointSelectionUpdate();
    // A ghost point update with no ghost point set carries -1 for both values; the kind tells it
    // from a selection update.
    o.SendGhostControlPointUpdate();
    ASSERT_EQ(rec.received.size(), 2u);
    EXPECT_EQ(rec.received[0].updateKind, 0);
    EXPECT_EQ(rec.received[1].updateKind, 1);
    EXPECT_EQ(rec.received[1].groupId, 3u);
    EXPECT_EQ(rec.received[1].virtualScreenId, 4u);
    EXPECT_EQ(rec.received[1].value0, -1);
    EXPECT_EQ(rec.received[1].value1, -1);
    // After rebinding, the grid talks to the other notifier, so the recorder on the first one
    // hears nothing more.
    o.RebindOutputGroup(8, other);
    o.SendControlPointSelectionUpdate();
    EXPECT_EQ(rec.received.size(), 2u);

    Vertices cv;
    // The correction grid takes neither moves nor resizes, is hit at any point tried, even far off
    // the canvas, and sends no selection update. It shares group 3 with the recorder's notifier,
    // so an update sent by it would raise the count.
    TQGeometryGridGeomCorrection corr(cv, 3, 5, aspect, notifier);
    const Vertices before = cv;
    corr.Move(Vector2DF(1, 1));
    corr.Resize(GPU::Rectangle(0, 0, 1, 1), GPU::Rectangle(0, 0, 2, 2));
    EXPECT_EQ(cv.size(), before.size());
    EXPECT_TRUE(corr.IsInVSPolygon(Vector2DF(50, 50)));
    corr.SendControlPointSelectionUpdate();
    EXPECT_EQ(rec.received.size(), 2u);
}

// The words nan and inf parse as floats, so the restore has to test for finite values itself. A
// refused text leaves the shape as it was and logs one message.
TEST(GeometryRestore, RefusesBoxesThatAreNotNumbers)
{
    Vector2DF aspect(1, 1);
    VirtScreenGridNotifier notifier;
    LogCapture log;
    Vertices v;
    TQGeometryGridSampling g(v, 1, 2, aspect, notifier);
    g.Reconstruct(nullptr);
    EXPECT_FALSE(g.FromString("<CLIPBOARDDATA><GEOMETRY><SIZE X=\"nan\" Y=\"0\" WIDTH=\"1\" HEIGHT=\"1\" "
                              "ROTATION=\"0\"/></GEOMETRY></CLIPBOARDDATA>"));
    EXPECT_NEAR(g.GetBoxCentre().x, 0.0f, 1e-6f);
    Vertices w;
    TQGeometryRotRectangleSampling r(w, aspect);
    EXPECT_FALSE(r.FromString("<CLIPBOARDDATA><GEOMETRY><SIZE X=\"0\" Y=\"0\" WIDTH=\"inf\" HEIGHT=\"1\" "
                              "ROTATION=\"0\"/></GEOMETRY></CLIPBOARDDATA>"));
    EXPECT_FLOAT_EQ(r.GetRectangle().halfWidth, 1.0f);
    EXPECT_EQ(log.messages.size(), 2u);
}
