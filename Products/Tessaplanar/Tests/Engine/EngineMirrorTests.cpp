/*
 * Checks the engine's copy of the virtual screens: meshes, outlines and sprites have to follow the
 * model's geometry. A test creates a screen, starts the engine, changes the model's grid or an
 * engine option, and runs a frame before comparing the two sides. Changes made directly on the
 * grid object are announced by a message the test pushes itself. The remaining tests cover the
 * larger variants for full-screen editing and the size of each output's identifier texture.
 */
#include "Model/VirtualScreen/Geometry/GeometryGrid/SWGridObject.h"
#include "Model/VirtualScreen/Geometry/TQGeometryGrid.h"
#include "Model/VirtualScreen/TQVirtualScreenOutput.h"

#include "EngineTestSupport.h"
#include "GraphData/GraphData.h"
#include "GraphData/GraphOutputData.h"
#include "GraphData/GraphVirtualScreen/GraphVirtualScreenData.h"
#include "ThreadMessage/Messages/ThreadMessages.h"

#include <cmath>
#include <ostream>

using namespace TQ;
using namespace TQ::EngineTesting;

namespace
{

// Works without the glue, so a change to the model reaches the engine only when the test pushes a
// message for it. The helpers assume one screen, the first in the group.
class EngineMirrorTest : public EngineFixture
{
protected:
    TQVirtualScreenOutput* OnlyScreen() const
    {
        return group->GetVirtualScreenOutputs().empty() ? nullptr
                                                        : group->GetVirtualScreenOutputs().begin()->second;
    }
    GraphVirtualScreenData* OnlyScreenData() const
    {
        // Null when the engine has no data for the group or no screen in it yet, so tests assert
        // the result before using it.
        GraphOutputGroupData* g = GroupData();
        return g && !g->GetOutputScreens().empty() ? g->GetOutputScreens().begin()->second : nullptr;
    }
    void PushChanged(uint32_t id)
    {
        // Allocated on the heap and not deleted here after it is handed to the engine. The change
        // shows only after the next run().
        auto* m = new ThreadMessage_VirtualScreen_General;
        m->action = ThreadMessage_VirtualScreen_General::Action_Changed;
        m->groupId = group->GetId();
        m->outputs.push_back({group->GetId(), id});
        engine->PushThreadMessage(*m);
    }
};

TEST_F(EngineMirrorTest, GridMeshFollowsTheVertexGridSizeAndIsReusedWhileItStays)
{
    // Created before Start, so the engine builds its mesh from the model while starting and no
    // message is needed yet.
    mapping.manager->CreateNewVirtualScreen(group->GetId(), EVIRTSCREENTGEOMTYPE_GRID);
    ASSERT_NE(nullptr, OnlyScreen());
    ASSERT_EQ(0, Start());
    GraphVirtualScreenData* d = OnlyScreenData();
    ASSERT_NE(nullptr, d);
    ASSERT_NE(nullptr, d->GetGridMesh());
    auto* geometry = dynamic_cast<TQGeometryGrid*>(OnlyScreen()->GetGeometry());
    ASSERT_NE(nullptr, geometry);
    SWGridObject* grid = geometry->GetGridObject();
    EXPECT_EQ(grid->GetVertexGridSize().x, d->GetGridMeshSize().x);
    EXPECT_EQ(grid->GetVertexGridSize().y, d->GetGridMeshSize().y);

    // The pointer serves as identity: after a move it must be the same mesh object, not one of
    // equal size.
    VivAvev::MeshGrid* before = d->GetGridMesh();
    grid->Move(::GPU::Vector2DF(0.1f, 0.0f)); // same size: the mesh stays, its vertices reload
    PushChanged(OnlyScreen()->GetId());
    engine->run();
    EXPECT_EQ(before, d->GetGridMesh());

    const ::GPU::Vector2DI old = grid->GetVertexGridSize();
    grid->EvolveHorizontalControlPoints(); // one more column of control points
    // Evolving changes the control points; the vertex grid is brought up to date by this call.
    grid->UpdateGrid(nullptr);
    // Makes sure the size really changed, since otherwise the comparison after the frame would
    // hold without any new mesh.
    ASSERT_NE(old.x, grid->GetVertexGridSize().x);
    PushChanged(OnlyScreen()->GetId());
    engine->run();
    EXPECT_EQ(grid->GetVertexGridSize().x, d->GetGridMeshSize().x) << "a new mesh of the new size";
    int rows = 0, columns = 0;
    // Fills both arguments by reference, rows first and columns second.
    d->GetGridData()->GetCoreData()->GetControlPointArraySize(rows, columns);
    int modelRows = 0, modelColumns = 0;
    grid->GetCoreData().GetControlPointArraySize(modelRows, modelColumns);
    EXPECT_EQ(modelColumns, columns) << "the engine's copy of the control points follows";
}

TEST_F(EngineMirrorTest, GridSegmentLinesOfATwoByTwoGrid)
{
    mapping.manager->CreateNewVirtualScreen(group->GetId(), EVIRTSCREENTGEOMTYPE_GRID);
    ASSERT_EQ(0, Start());
    GraphVirtualScreenData* d = OnlyScreenData();
    ASSERT_NE(nullptr, d);
    int rows = 0, columns = 0;
    d->GetGridData()->GetCoreData()->GetControlPointArraySize(rows, columns);
    using Lines = std::vector<std::pair<::GPU::Vector3DF, ::GPU::Vector3DF>>;
    // The segment lines split into border lines (with the cross) and inner ones.
    const auto build =
        [&](const ::GPU::Vector2DF& P, bool fullScreen, bool cross, Lines& border, Lines& inner)
    {
        std::vector<GraphVirtualScreenGridData::SegmentLine> lines;
        Lines white;
        // The last argument takes the white lines, which are collected apart and not counted in
        // this test.
        d->GetGridData()->BuildSegmentLines(OnlyScreen()->GetVertices(), P, fullScreen, cross, lines, white);
        for (const auto& l : lines)
            (l.border ? border : inner).emplace_back(l.a, l.b);
    };
    Lines border, inner;
    // One output pixel, given that the group spans 2 units in each direction.
    const ::GPU::Vector2DF P(2.0f / kWidth, 2.0f / kHeight);
    build(P, false, true, border, inner);
    // Straight segments: rows * (columns - 1) + (rows - 1) * columns, of which the outer ring is border.
    const size_t segments = size_t(rows * (columns - 1) + (rows - 1) * columns);
    // For 3 rows and 3 columns there are 3 * 2 + 2 * 3 = 12 segments, of which 2 * 2 + 2 * 2 = 8
    // form the ring, leaving 4 inner ones.
    const size_t ring = size_t(2 * (columns - 1) + 2 * (rows - 1));
    EXPECT_EQ(ring + 2, border.size()) << "the border and the centre cross";
    EXPECT_EQ(segments - ring, inner.size());
    // With the full-screen offset every border line moves 2.5 pixels toward the grid's inside.
    Lines moved, movedInner;
    // Built without the cross, so the border holds the ring alone and its size can be compared
    // exactly.
    build(P, true, false, moved, movedInner);
    ASSERT_EQ(ring, moved.size());
    const ::GPU::Vector2DF centre = d->GetGridData()->GetBoxCentre();
    for (size_t i = 0; i < ring; ++i)
    {
        // The distance to the box's centre turns "toward the inside" into one number that works
        // for all four sides.
        auto dist = [&](const ::GPU::Vector3DF& p) { return std::hypot(p.x - centre.x, p.y - centre.y); };
        // Middles are compared, index by index, so both builds must list the ring in the same
        // order, with the cross lines after it.
        const float mid0 = dist(::GPU::Vector3DF((border[i].first.x + border[i].second.x) / 2,
                                                 (border[i].first.y + border[i].second.y) / 2, 0));
        const float mid1 = dist(::GPU::Vector3DF((moved[i].first.x + moved[i].second.x) / 2,
                                                 (moved[i].first.y + moved[i].second.y) / 2, 0));
        EXPECT_LT(mid1, mid0) << "border line " << i;
    }
}

// The first texture coordinate of sprite i, which tells the icon it shows.
::GPU::Vector2DF SpriteIcon(VivAvev::MeshSprites& sprites, unsigned i)
{
    const ::GPU::VERTEX_3P4C2T* v = sprites.GetSpriteDataColored() + 4 * i;
    return ::GPU::Vector2DF(v[0].u, v[0].v);
}
// Compares exactly: the sprite must carry the very coordinates of the icon's table entry. Both are
// needed, since icons may share one of them.
bool ShowsIcon(VivAvev::MeshSprites& sprites, unsigned i, int icon)
{
    const ::GPU::Vector2DF uv = SpriteIcon(sprites, i);
    return uv.x == GraphData::kGuiIcons[icon].first.x && uv.y == GraphData::kGuiIcons[icon].first.y;
}

TEST_F(EngineMirrorTest, GridDecorationsFollowTheControlPointsTheGhostPointsAndFullScreenEditing)
{
    mapping.manager->CreateNewVirtualScreen(group->GetId(), EVIRTSCREENTGEOMTYPE_GRID);
    ASSERT_EQ(0, Start());
    GraphVirtualScreenData* d = OnlyScreenData();
    ASSERT_NE(nullptr, d);
    GraphVirtualScreenGridData* g = d->GetGridData();
    SWGridObject* grid = dynamic_cast<TQGeometryGrid*>(OnlyScreen()->GetGeometry())->GetGridObject();
    int rows = 0, columns = 0;
    g->GetCoreData()->GetControlPointArraySize(rows, columns);
    const unsigned points = unsigned(rows * columns);
    const int lines = grid->GetLineCount();
    // Announces a change of the grid and runs a frame, so the sprites can be checked right after
    // the call. Kind 0 is used after selecting control points, kind 1 after changing the ghost
    // points.
    const auto gridMessage = [&](int kind)
    {
        auto* m = new ThreadMessage_VirtualScreen_Grid;
        m->kind = kind;
        m->first = {group->GetId(), OnlyScreen()->GetId()};
        engine->PushThreadMessage(*m);
        engine->run();
    };

    // The editor's decorations: every segment and, on an output side, the centre cross.
    ASSERT_NE(nullptr, g->GetSegmentLines());
    // Two more than the grid's lines, for the cross. The capacity equals the line count, so the
    // mesh is exactly full and one further line would not fit.
    EXPECT_EQ(unsigned(lines + 2), g->GetSegmentLines()->capacity);
    EXPECT_EQ(lines + 2, g->GetSegmentLines()->lineCount);
    ASSERT_NE(nullptr, g->GetBoxLines());
    // Four edges of the box plus one line for the tick.
    EXPECT_EQ(5, g->GetBoxLines()->lineCount) << "the oriented box and its tick";
    ASSERT_NE(nullptr, g->GetBoxSprites());
    EXPECT_EQ(9u, g->GetBoxSprites()->spriteCount);
    ASSERT_NE(nullptr, g->GetControlPointSprites());
    ASSERT_EQ(points, g->GetControlPointSprites()->spriteCount);
    EXPECT_EQ(nullptr, g->GetGhostPointSprites());

    // A control point's box shows the selected small box exactly while it is selected.
    grid->SelectAllControlPoints();
    gridMessage(0);
    for (unsigned i = 0; i < points; ++i)
        EXPECT_TRUE(ShowsIcon(*g->GetControlPointSprites(), i, 3)) << "point " << i;
    grid->DeSelectAllControlPoints();
    gridMessage(0);
    for (unsigned i = 0; i < points; ++i)
        EXPECT_TRUE(ShowsIcon(*g->GetControlPointSprites(), i, 2)) << "point " << i;

    // Ghost points come and go with their meshes.
    ::GPU::VERTEX_3P2T ghost{};
    ghost.x = 0.25f;
    ghost.y = -0.125f;
    // Two ghost points at the same place are enough, because the number of sprites and their icon
    // are checked, not their positions.
    grid->GetGhostPoints().assign(2, ghost);
    gridMessage(1);
    ASSERT_NE(nullptr, g->GetGhostPointSprites());
    EXPECT_EQ(2u, g->GetGhostPointSprites()->spriteCount);
    // Looks at the second sprite, so the icon is known to be set beyond the first one.
    EXPECT_TRUE(ShowsIcon(*g->GetGhostPointSprites(), 1, 8));
    EXPECT_EQ(nullptr, g->GetFullScreenGhostPointSprites()) << "not editing on the full-screen outputs";
    grid->GetGhostPoints().clear();
    gridMessage(1);
    EXPECT_EQ(nullptr, g->GetGhostPointSprites()) << "no ghost points: no mesh";

    // Editing on the full-screen outputs builds the larger variants, sized in output pixels.
    EXPECT_EQ(nullptr, g->GetFullScreenSegmentLines());
    EXPECT_EQ(nullptr, d->GetFullScreenBorder());
    engine->GetGraphData()->SetFullScreenEditing(true, true);
    engine->run();
    // Fetched again after the frame, so the checks do not depend on the engine having kept the
    // same objects when full-screen editing was switched on.
    d = OnlyScreenData();
    g = d->GetGridData();
    ASSERT_NE(nullptr, g->GetFullScreenSegmentLines());
    EXPECT_EQ(lines + 2, g->GetFullScreenSegmentLines()->lineCount);
    // A pixel is 2 / kWidth, the line is 5 pixels wide, and the mesh stores half the width, hence
    // the factor 0.5.
    EXPECT_FLOAT_EQ(0.5f * 5.0f * 2.0f / kWidth, g->GetFullScreenSegmentLines()->halfWidth.x)
        << "5 pixels wide";
    ASSERT_NE(nullptr, g->GetFullScreenInnerLines());
    // The number of segments in the outer ring: 8 for a grid of 3 by 3 control points.
    EXPECT_EQ(2 * (rows - 1) + 2 * (columns - 1), g->GetFullScreenInnerLines()->lineCount)
        << "a white line beside each border segment";
    ASSERT_NE(nullptr, g->GetFullScreenControlPointSprites());
    EXPECT_EQ(points, g->GetFullScreenControlPointSprites()->spriteCount);
    // Overfilling a line mesh shows up in the log, so this covers all the meshes built above at
    // once.
    EXPECT_FALSE(Logged(L"Line Buffer is full")) << "every mesh has room for its lines";
}

TEST_F(EngineMirrorTest, FullScreenOutlinesOfARectangleLieInsideItsEdges)
{
    mapping.manager->CreateNewVirtualScreen(group->GetId(), EVIRTSCREENTGEOMTYPE_ROTRECTANGLE);
    ASSERT_EQ(0, Start());
    // The full-screen meshes are built by the frame after the switch, so the data is read only
    // after run().
    engine->GetGraphData()->SetFullScreenEditing(true, true);
    engine->run();
    GraphVirtualScreenData* d = OnlyScreenData();
    ASSERT_NE(nullptr, d);
    VivAvev::MeshLineSimple* outline = d->GetFullScreenSelectionOutline();
    VivAvev::MeshLineSimple* inner = d->GetFullScreenInnerLine();
    ASSERT_NE(nullptr, outline);
    ASSERT_NE(nullptr, inner);
    ASSERT_NE(nullptr, d->GetFullScreenBorder());
    ASSERT_NE(nullptr, d->GetFullScreenCornerBoxes());
    // 4 edges + 2 lines of the cross + 1 tick = 7; the inner line has the 4 edges alone.
    EXPECT_EQ(7, outline->lineCount) << "four edges, the cross and the tick";
    EXPECT_EQ(4, inner->lineCount);
    EXPECT_FLOAT_EQ(0.5f * 5.0f * 2.0f / kWidth, outline->halfWidth.x);
    // Each edge of the outline runs 2.5 output pixels inside the editor's outline, the inner line
    // half a pixel outside it.
    VivAvev::MeshLineSimple* editor = d->GetSelectionOutline();
    ASSERT_NE(nullptr, editor);
    // The bounding box's x and y are used as its middle, the reference point for inside and
    // outside.
    const ::GPU::Vector2DF centre(d->GetBoundingBox().x, d->GetBoundingBox().y);
    const auto distance = [&](const VivAvev::MeshLineSimple::Vertex* v)
    { return std::hypot(v->x - centre.x, v->y - centre.y); };
    // A line is a band of six vertices; its first point is the middle of vertices 0 and 2.
    const auto start = [&](VivAvev::MeshLineSimple& l, int i)
    {
        const VivAvev::MeshLineSimple::Vertex* v = l.vertices + 6 * i;
        VivAvev::MeshLineSimple::Vertex m = v[0];
        m.x = (v[0].x + v[2].x) / 2;
        m.y = (v[0].y + v[2].y) / 2;
        return m;
    };
    // Only the first four lines are edges; the cross and the tick follow them and have no
    // counterpart in the inner line.
    for (int i = 0; i < 4; ++i)
    {
        auto a = start(*editor, i), b = start(*outline, i), c = start(*inner, i);
        EXPECT_LT(distance(&b), distance(&a)) << "edge " << i << " moves inward";
        EXPECT_GT(distance(&c), distance(&a)) << "edge " << i << ": the inner line lies outside";
    }
}

// A display size and the size its identifier image must have.
struct IdentifierCase
{
    int width, height;
    int imageWidth, imageHeight;
};

void PrintTo(const IdentifierCase& c, std::ostream* os)
{
    *os << c.width << "x" << c.height;
}

class IdentifierTextureTest : public EngineMirrorTest, public ::testing::WithParamInterface<IdentifierCase>
{
};

TEST_P(IdentifierTextureTest, ImageIsTheDisplaySizeClampedToOneToFiveThousand)
{
    // Set before Start, because the texture is made while the engine starts and takes its size
    // from these settings.
    for (auto& o : settings->outputs)
    {
        o->width = GetParam().width;
        o->height = GetParam().height;
    }
    ASSERT_EQ(0, Start());
    ASSERT_EQ(1u, engine->GetGraphData()->GetOutputs().size());
    GraphOutputData* out = engine->GetGraphData()->GetOutputs().begin()->second;
    TQ::GPU::Texture2D* t = out->GetIdentifierTexture();
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(uint32_t(GetParam().imageWidth), t->GetDescriptor().Width);
    EXPECT_EQ(uint32_t(GetParam().imageHeight), t->GetDescriptor().Height);
    // Building again at the same size must return early with the old texture; comparing pointers
    // shows that none was created.
    out->ConstructIdentifierTexture();
    EXPECT_EQ(t, out->GetIdentifierTexture()) << "an unchanged display keeps its texture";
}

// The cases cover a size inside the range, both axes raised from 0 to 1, and one axis cut from
// 6000 to 5000. In the last one the height stays 100, so each axis is clamped on its own and the
// proportions are not kept.
INSTANTIATE_TEST_SUITE_P(Sizes, IdentifierTextureTest,
                         ::testing::Values(IdentifierCase{64, 48, 64, 48}, IdentifierCase{0, 0, 1, 1},
                                           IdentifierCase{6000, 100, 5000, 100}));

} // namespace
