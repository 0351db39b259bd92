/*
 * Checks the flat drawing surfaces in two ways: by reading the arrays of their meshes, and by
 * drawing into the offscreen frame and comparing pixels at known places. A surface is built from
 * the fixture's renderer, then textured, coloured or shaped, and displayed between BeginScene and
 * EndScene; where pixels are compared, they are read after EndScene and before EndFrame. The plain
 * surface, the grid and the crop surface use positions from -1 to 1 with y upwards, while the
 * screen grid and the screen surface count pixels from the top left. The last test follows the
 * draw trace instead of the picture.
 */
#include <memory>
#include <string>
#include <vector>

#include <boost/array.hpp>

#include "GPUService/BitmapTexture2D.h"
#include "GPUService/GPUCropSurface.h"
#include "GPUService/GPUGrid.h"
#include "GPUService/GPUScreenGrid.h"
#include "GPUService/GPUScreenSurface.h"
#include "GPUService/GPUSurface.h"
#include "GPUService/Mesh.h"
#include "GPUService/RenderTarget2D.h"
#include "GPUService/Renderer.h"
#include "GPUTestFixture.h"

using namespace GPU;

class SurfaceTest : public GPUTest
{
protected:
    // Quadrants red (top left), green (top right), blue (bottom left), white (bottom right).
    std::unique_ptr<ZelBitmap> Quadrants(int w, int h)
    {
        return MakeBitmap(w, h,
                          [w, h](int x, int y)
                          {
                              // The middle column and row belong to the right and bottom halves:
                              // at width 4, x = 0 and 1 are left, 2 and 3 are right. Pixels are
                              // packed as alpha, red, green, blue from the high byte down.
                              const bool right = x >= w / 2, bottom = y >= h / 2;
                              if (!bottom)
                                  return right ? 0xFF00FF00u : 0xFFFF0000u;
                              return right ? 0xFFFFFFFFu : 0xFF0000FFu;
                          });
    }
};

TEST_F(SurfaceTest, UnitSurfaceCoversTheFrameWithOriginTopLeft)
{
    GPUSurface surface(*renderer_, 1, MeshArraysConfiguration(false, false, {TCT_2D}), Vector2DF(1, 1),
                       Vector2DF(1, 1));
    const Mesh& mesh = *surface.GetMesh();
    ASSERT_EQ(mesh.vertexCount, 4u);
    EXPECT_EQ(mesh.mode, VCM_TriangleStrip);
    // Strip order is top left, bottom left, top right, bottom right. The size (1, 1) is a half
    // extent here, so the quad reaches from -1 to 1 on both axes.
    const float expected[8] = {-1, 1, -1, -1, 1, 1, 1, -1};
    for (int v = 0; v < 4; ++v)
    {
        EXPECT_EQ(mesh.positions[3 * v], expected[2 * v]);
        EXPECT_EQ(mesh.positions[3 * v + 1], expected[2 * v + 1]);
    }
    EXPECT_EQ(mesh.texels[0][0], 0.0f);
    EXPECT_EQ(mesh.texels[0][1], 0.0f);
    EXPECT_EQ(mesh.texels[0][6], 1.0f);
    EXPECT_EQ(mesh.texels[0][7], 1.0f);
    auto bitmap = Quadrants(4, 4);
    std::unique_ptr<BitmapTexture2D> texture(
        BitmapTexture2D::CreateFromBitmap(*renderer_, *bitmap, TCF_RGBA32, 0));
    // Units count from 0, so a surface made with one unit has unit 0 alone, and unit 1 is refused
    // with an error code.
    EXPECT_EQ(surface.SetTexture(1, *texture), GPU_ERR_TEXTURE_UNIT);
}

TEST_F(SurfaceTest, SurfaceShowsABitmapTextureUpright)
{
    auto bitmap = Quadrants(kWidth, kHeight);
    std::unique_ptr<BitmapTexture2D> texture(
        BitmapTexture2D::CreateFromBitmap(*renderer_, *bitmap, TCF_RGBA32, 0));
    GPUSurface surface(*renderer_, 1, MeshArraysConfiguration(false, false, {TCT_2D}), Vector2DF(1, 1),
                       Vector2DF(1, 1));
    surface.SetTexture(0, *texture);
    renderer_->BeginFrame();
    renderer_->BeginScene(-1);
    EXPECT_EQ(surface.Display(), 0);
    renderer_->EndScene();
    auto pixels = ReadPixels();
    renderer_->EndFrame();
    // The sample points lie 8 pixels in from the edges, well inside their quadrants, so filtering
    // where the colours meet cannot change the result.
    EXPECT_EQ(PixelAt(pixels, 8, 8), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(pixels, kWidth - 8, 8), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(pixels, 8, kHeight - 8), 0xFF0000FFu);
    EXPECT_EQ(PixelAt(pixels, kWidth - 8, kHeight - 8), 0xFFFFFFFFu);
}

TEST_F(SurfaceTest, GridBandsJoinThroughDegenerateTriangles)
{
    GPUGrid one(*renderer_, 1, MeshArraysConfiguration(false, false, {TCT_2D}), Vector2DI(1, 1),
                Vector2DF(1, 1));
    const Mesh& mesh = *one.GetMesh();
    ASSERT_EQ(mesh.vertexCount, 4u);
    ASSERT_EQ(mesh.indexCount, 8u);
    // The band itself is 0 2 1 3. The pairs 1 1 and 2 2 add triangles with a repeated vertex,
    // which cover no area and let a single strip move on to another band. They are present even
    // when there is just one band.
    const uint32_t expected[8] = {0, 2, 1, 3, 1, 1, 2, 2};
    for (unsigned i = 0; i < 8; ++i)
        EXPECT_EQ(mesh.GetIndex(i), expected[i]) << i;

    GPUGrid grid(*renderer_, 1, MeshArraysConfiguration(false, true, {TCT_2D}), Vector2DI(4, 2),
                 Vector2DF(1, 0.5f));
    const Mesh& big = *grid.GetMesh();
    // A 4 x 2 grid has 5 x 3 = 15 vertices. A band takes 2 * 4 + 2 strip indexes and 4 joining
    // ones, so 14 a band and 28 in all. Vertex 7 is row 1, column 2, from 1 * 5 + 2.
    EXPECT_EQ(big.vertexCount, 15u);
    EXPECT_EQ(big.indexCount, (2u * 4 + 6) * 2);
    // Vertex (row 1, column 2): the centre, texture (0.5, 0.5).
    EXPECT_FLOAT_EQ(big.positions[3 * 7], 0.0f);
    EXPECT_FLOAT_EQ(big.positions[3 * 7 + 1], 0.0f);
    EXPECT_FLOAT_EQ(big.texels[0][2 * 7], 0.5f);
    EXPECT_FLOAT_EQ(big.texels[0][2 * 7 + 1], 0.5f);
    EXPECT_FLOAT_EQ(big.positions[1], 0.5f); // row 0 is the top
}

TEST_F(SurfaceTest, CropSurfaceFansAroundTheCentreWithFeather)
{
    GPUCropSurface crop(*renderer_, 1, MeshArraysConfiguration(false, false, {TCT_3D}));
    // Corners are given from 0 to 1 with the origin at the top left and are turned into frame
    // positions, so (0, 0) becomes (-1, 1). They reach the surface through Display, which is why
    // the mesh is examined after drawing.
    boost::array<Vector2DF, 4> corners = {Vector2DF(0, 0), Vector2DF(0, 1), Vector2DF(1, 1), Vector2DF(1, 0)};
    renderer_->BeginFrame();
    renderer_->BeginScene(-1);
    crop.Display(corners, 2.0f);
    renderer_->EndScene();
    renderer_->EndFrame();
    const Mesh& mesh = *crop.GetMesh();
    EXPECT_EQ(mesh.mode, VCM_TriangleFan);
    EXPECT_FLOAT_EQ(mesh.positions[0], 0.0f);
    EXPECT_FLOAT_EQ(mesh.positions[1], 0.0f);
    EXPECT_FLOAT_EQ(mesh.positions[3], -1.0f); // corner 0 (0, 0): top left
    EXPECT_FLOAT_EQ(mesh.positions[4], 1.0f);
    // The fan has the centre as vertex 0, the corners as vertices 1 to 4 and corner 0 again as
    // vertex 5, whose x is at 15. Without the repeat the last side would stay open.
    EXPECT_FLOAT_EQ(mesh.positions[15], mesh.positions[3]); // closed on corner 0
    EXPECT_FLOAT_EQ(mesh.texels[0][0], 0.5f);
    EXPECT_FLOAT_EQ(mesh.texels[0][1], 0.5f);
    // Texels have three components here. The third carries the feather: 1 / 2 = 0.5 at the centre,
    // falling to 0 at the corners, so index 2 belongs to the centre and index 5 to corner 0.
    EXPECT_FLOAT_EQ(mesh.texels[0][2], 0.5f); // 1 / feather at the centre
    EXPECT_FLOAT_EQ(mesh.texels[0][5], 0.0f); // 0 at the corners
}

TEST_F(SurfaceTest, ScreenGridLayoutAndHighlight)
{
    GPUScreenGrid grid(*renderer_);
    const Color white(1, 1, 1, 1), red(1, 0, 0, 1);
    grid.SetGrid(Vector2DI(0, 0), Vector2DI(100, 100), 2, 2, 1, Vector2DI(100, 100), white);
    ASSERT_NE(grid.GetMesh(), nullptr);
    EXPECT_EQ(grid.GetCellWidth(), 48u);
    EXPECT_EQ(grid.GetMesh()->vertexCount, 54u);
    grid.SetHighlight(3, red);
    ASSERT_NE(grid.GetHighlightMesh(), nullptr);
    // Cell 3 is the second cell of the second row. It starts one step from the origin on both
    // axes, and a step is the cell width of 48 plus the 1 given to SetGrid.
    EXPECT_EQ(grid.GetHighlightMesh()->positions[0], 49.0f);
    EXPECT_EQ(grid.GetHighlightMesh()->positions[1], 49.0f);
    EXPECT_EQ(grid.GetHighlightMesh()->colors[0], 1.0f);

    // Same layout, other colour: nothing is rebuilt, the highlight stays.
    grid.SetGrid(Vector2DI(0, 0), Vector2DI(100, 100), 2, 2, 1, Vector2DI(100, 100), red);
    // Index 1 is the green component, which is 1 in white and 0 in red, so it shows that the first
    // colour is still in the mesh.
    EXPECT_EQ(grid.GetMesh()->colors[1], 1.0f);
    EXPECT_EQ(grid.GetHighlightedCell(), 3);
    // A screen of zero width changes nothing.
    grid.SetGrid(Vector2DI(0, 0), Vector2DI(90, 90), 1, 3, 1, Vector2DI(0, 100), white);
    EXPECT_EQ(grid.GetMesh()->vertexCount, 54u);
    grid.SetGrid(Vector2DI(0, 0), Vector2DI(100, 100), 1, 3, 1, Vector2DI(100, 100), white);
    EXPECT_EQ(grid.GetMesh()->vertexCount, 60u);
    // A new layout is built afresh and drops the highlight, since a cell number from the old
    // layout need not mean the same place in the new one; -1 stands for no cell.
    EXPECT_EQ(grid.GetHighlightedCell(), -1);

    renderer_->BeginFrame();
    renderer_->BeginScene(-1);
    renderer_->ClearColorBuffer(Color(0, 0, 0, 1));
    EXPECT_EQ(grid.Display(), 0);
    renderer_->EndScene();
    renderer_->EndFrame();
}

TEST_F(SurfaceTest, ScreenSurfaceIsPlacedInPixelsFromTheTopLeft)
{
    GPUScreenSurface rectangle(*renderer_, 1, MeshArraysConfiguration(true, false, {TCT_2D}));
    rectangle.SetShape(Vector2DI(0, 0), Vector2DI(kWidth / 2, kHeight / 2), Vector2DI(kWidth, kHeight));
    const float* p = rectangle.GetMesh()->positions;
    // Positions take three floats, so index 4 is the y of vertex 1 and index 6 the x of vertex 2.
    // Both are plain pixel counts, with y growing downwards.
    EXPECT_EQ(p[4], static_cast<float>(kHeight / 2)); // vertex 1: bottom left
    EXPECT_EQ(p[6], static_cast<float>(kWidth / 2));  // vertex 2: top right
    rectangle.SetColor(Color(1, 0, 0, 1), Color(0, 0, 1, 1));
    EXPECT_EQ(rectangle.GetMesh()->colors[4 * 2], 1.0f);     // top right: the top colour
    EXPECT_EQ(rectangle.GetMesh()->colors[4 * 3 + 2], 1.0f); // bottom right: the bottom colour
    rectangle.SetColor(Color(1, 1, 1, 1));
    renderer_->BeginFrame();
    renderer_->BeginScene(-1);
    renderer_->ClearColorBuffer(Color(0, 0, 0, 1));
    EXPECT_EQ(rectangle.Display(), 0);
    renderer_->EndScene();
    auto pixels = ReadPixels();
    renderer_->EndFrame();
    // The rectangle fills the top left quarter of the frame. The first point is in its middle; the
    // second is in the opposite quarter, where the cleared black must remain.
    EXPECT_EQ(PixelAt(pixels, kWidth / 4, kHeight / 4), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(pixels, kWidth * 3 / 4, kHeight * 3 / 4), 0xFF000000u);
}

TEST_F(SurfaceTest, ADrawTraceListsEachClearAndDrawWithItsTargetAndTexturesWhileItIsSet)
{
    auto bitmap = Quadrants(4, 4);
    std::unique_ptr<BitmapTexture2D> texture(
        BitmapTexture2D::CreateFromBitmap(*renderer_, *bitmap, TCF_RGBA32, 0));
    std::unique_ptr<RenderTarget2D> target(
        RenderTarget2D::Create(*renderer_, Vector2DI(32, 16), TCF_RGBA32, L"traced"));
    ASSERT_EQ(target->GetStatus(), 0);
    GPUSurface surface(*renderer_, 1, MeshArraysConfiguration(false, false, {TCT_2D}), Vector2DF(1, 1),
                       Vector2DF(1, 1));
    surface.SetTexture(0, *texture);
    auto drawFrame = [&]
    {
        renderer_->BeginFrame();
        renderer_->BeginScene(*target);
        // The trace entry for the clear reports the viewport as well as the target, so the
        // viewport is set before clearing.
        renderer_->SetViewport(Vector2DI(0, 0), Vector2DI(32, 16));
        renderer_->ClearColorBuffer(Color(0, 0, 0, 0));
        EXPECT_EQ(surface.Display(), 0);
        renderer_->EndScene();
        renderer_->EndFrame();
    };
    std::vector<std::string> trace;
    // The trace is set on the class, not on one renderer, and writes into the caller's vector.
    // That vector has to live until the trace is taken off with nullptr.
    Renderer::SetDrawTrace(&trace);
    EXPECT_TRUE(Renderer::IsTracingDraws());
    drawFrame();
    Renderer::SetDrawTrace(nullptr);
    EXPECT_FALSE(Renderer::IsTracingDraws());
    ASSERT_EQ(trace.size(), 2u);
    // Calling rfind with position 0 tests for a prefix. The clear must come first, then the draw,
    // which also names the size of the 4 x 4 texture it used.
    EXPECT_EQ(trace[0].rfind("clear ", 0), 0u) << trace[0];
    EXPECT_NE(trace[0].find("target=32x16 viewport=0,0 32x16"), std::string::npos) << trace[0];
    EXPECT_EQ(trace[1].rfind("draw ", 0), 0u) << trace[1];
    EXPECT_NE(trace[1].find("target=32x16"), std::string::npos) << trace[1];
    EXPECT_NE(trace[1].find(" 4x4 "), std::string::npos) << trace[1];
    // Taken off, the list hears of no more drawing.
    drawFrame();
    EXPECT_EQ(trace.size(), 2u);
}
