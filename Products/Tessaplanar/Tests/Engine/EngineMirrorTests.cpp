#include "Model/VirtualScreen/Geometry/GeometryGrid/SWGridObject.h"
#include "Model/VirtualScreen/Geometry/TQGeometryGrid.h"
#include "Model/VirtualScreen/TQVirtualScreenOutput.h"

#include "EngineTestSupport.h"
#include "GraphData/GraphOutputData.h"
#include "GraphData/GraphVirtualScreen/GraphVirtualScreenData.h"
#include "ThreadMessage/Messages/ThreadMessages.h"

#include <cmath>
#include <ostream>

using namespace TQ;
using namespace TQ::EngineTesting;

namespace
{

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
        GraphOutputGroupData* g = GroupData();
        return g && !g->GetOutputScreens().empty() ? g->GetOutputScreens().begin()->second : nullptr;
    }
    void PushChanged(uint32_t id)
    {
        auto* m = new ThreadMessage_VirtualScreen_General;
        m->action = ThreadMessage_VirtualScreen_General::Action_Changed;
        m->groupId = group->GetId();
        m->outputs.push_back({group->GetId(), id});
        engine->PushThreadMessage(*m);
    }
};

TEST_F(EngineMirrorTest, GridMeshFollowsTheVertexGridSizeAndIsReusedWhileItStays)
{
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

    VivAvev::MeshGrid* before = d->GetGridMesh();
    grid->Move(::GPU::Vector2DF(0.1f, 0.0f)); // same size: the mesh stays, its vertices reload
    PushChanged(OnlyScreen()->GetId());
    engine->run();
    EXPECT_EQ(before, d->GetGridMesh());

    const ::GPU::Vector2DI old = grid->GetVertexGridSize();
    grid->EvolveHorizontalControlPoints(); // one more column of control points
    grid->UpdateGrid(nullptr);
    ASSERT_NE(old.x, grid->GetVertexGridSize().x);
    PushChanged(OnlyScreen()->GetId());
    engine->run();
    EXPECT_EQ(grid->GetVertexGridSize().x, d->GetGridMeshSize().x) << "a new mesh of the new size";
    int rows = 0, columns = 0;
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
    std::vector<std::pair<::GPU::Vector3DF, ::GPU::Vector3DF>> border, inner;
    const ::GPU::Vector2DF P(2.0f / kWidth, 2.0f / kHeight);
    d->GetGridData()->BuildSegmentLines(OnlyScreen()->GetVertices(), P, false, true, border, inner);
    // Straight segments: rows * (columns - 1) + (rows - 1) * columns, of which the outer ring is border.
    const size_t segments = size_t(rows * (columns - 1) + (rows - 1) * columns);
    const size_t ring = size_t(2 * (columns - 1) + 2 * (rows - 1));
    EXPECT_EQ(ring + 2, border.size()) << "the border and the centre cross";
    EXPECT_EQ(segments - ring, inner.size());
    // With the full-screen offset every border line moves 2.5 pixels toward the grid's inside.
    std::vector<std::pair<::GPU::Vector3DF, ::GPU::Vector3DF>> moved, movedInner;
    d->GetGridData()->BuildSegmentLines(OnlyScreen()->GetVertices(), P, true, false, moved, movedInner);
    ASSERT_EQ(ring, moved.size());
    const ::GPU::Vector2DF centre = d->GetGridData()->GetBoxCentre();
    for (size_t i = 0; i < ring; ++i)
    {
        auto dist = [&](const ::GPU::Vector3DF& p) { return std::hypot(p.x - centre.x, p.y - centre.y); };
        const float mid0 = dist(::GPU::Vector3DF((border[i].first.x + border[i].second.x) / 2,
                                                 (border[i].first.y + border[i].second.y) / 2, 0));
        const float mid1 = dist(::GPU::Vector3DF((moved[i].first.x + moved[i].second.x) / 2,
                                                 (moved[i].first.y + moved[i].second.y) / 2, 0));
        EXPECT_LT(mid1, mid0) << "border line " << i;
    }
}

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
    out->ConstructIdentifierTexture();
    EXPECT_EQ(t, out->GetIdentifierTexture()) << "an unchanged display keeps its texture";
}

INSTANTIATE_TEST_SUITE_P(Sizes, IdentifierTextureTest,
                         ::testing::Values(IdentifierCase{64, 48, 64, 48}, IdentifierCase{0, 0, 1, 1},
                                           IdentifierCase{6000, 100, 5000, 100}));

} // namespace
