/*
 * Checks meshes from their memory layout to the pixels they draw. Some tests read the mesh arrays
 * directly after filling them, for index width, interleaving and face normals; others draw inside
 * a frame and a scene and compare pixels read back from the drawable. The rest cover texel arrays
 * derived from a mapping, the error codes for meshes the renderer must refuse, and the OpenGL
 * state behind a light.
 */
#include <cmath>
#include <memory>
#include <new>

#include "GPUService/BitmapTexture2D.h"
#include "GPUService/BitmapTexture3D.h"
#include "GPUService/Light.h"
#include "GPUService/Mapping.h"
#include "GPUService/Mesh.h"
#include "GPUService/OGL/MeshOGL.h"
#include "GPUService/Service.h"
#include "GPUTestFixture.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

using namespace GPU;

namespace
{
// A mesh whose construction is reported as failed.
class BrokenMesh : public MeshOGL
{
public:
    explicit BrokenMesh(Renderer& renderer)
        : MeshOGL(renderer, 3, 0, VCM_Triangles, MeshArraysConfiguration(false, false), false)
    {
        // Runs after the base constructor, so the object is fully built and can be passed to
        // DrawMesh, yet reports a failure.
        SetStatus(GPU_ERR_CREATION);
    }
};

struct IndexWidthCase
{
    unsigned long vertices;
    unsigned long indexes;
    int bytes;
};
} // namespace

class MeshTest : public GPUTest
{
};

TEST_F(MeshTest, IndexWidthFollowsTheIndexCountNotTheVertexCount)
{
    // The switch to 4 bytes comes at 65535 indexes: 65534 still take 2 bytes each. The vertex
    // count has no say, so 70000 vertices with 6 indexes stay at 2 bytes.
    const IndexWidthCase cases[] = {
        {4, 6, 2}, {100, 65534, 2}, {100, 65535, 4}, {70000, 6, 2}, {10, 70000, 4}};
    for (const IndexWidthCase& c : cases)
    {
        std::unique_ptr<Mesh> mesh(Mesh::CreateIndexed(*renderer_, c.vertices, c.indexes, VCM_Triangles,
                                                       MeshArraysConfiguration(false, false)));
        EXPECT_EQ(mesh->indexSize, c.bytes) << c.indexes << " indexes";
        auto* ogl = static_cast<MeshOGL*>(mesh.get());
        EXPECT_EQ(ogl->GetIndexType(), c.bytes == 2 ? GLenum(GL_UNSIGNED_SHORT) : GLenum(GL_UNSIGNED_INT));
        // Uses the last slot and the largest value 16 bits can hold, so it must come back
        // unchanged at both widths.
        mesh->SetIndex(c.indexes - 1, 65535);
        EXPECT_EQ(mesh->GetIndex(c.indexes - 1), 65535u);
    }
}

TEST_F(MeshTest, InterleavedVertexPacksPositionNormalColourThenTexels)
{
    std::unique_ptr<Mesh> mesh(
        Mesh::CreateInterwined(*renderer_, 2, VCM_Lines, MeshArraysConfiguration(true, true, {TCT_2D})));
    // Position, normal, colour and one 2D texel take 3 + 3 + 4 + 2 = 12 floats, or 48 bytes. The
    // texel follows the first 10 floats, hence offset 40.
    EXPECT_EQ(mesh->stride, 48);
    EXPECT_EQ(mesh->GetInterwinedTexelOffset(0), 40);
    EXPECT_EQ(mesh->positions, nullptr);
    // The setters take no vertex number. Each writes at its own cursor, which has to move on by
    // one stride for the second round of the loop to land at byte 48.
    mesh->ResetInterwinedArrayCursors();
    const float p[3] = {1, 2, 3}, n[3] = {0, 0, 1}, c[4] = {1, 0, 0, 1}, t[2] = {0.25f, 0.75f};
    for (int v = 0; v < 2; ++v)
    {
        mesh->SetNextInterwinedVertex(p);
        mesh->SetNextInterwinedNormal(n);
        mesh->SetNextInterwinedColor(c);
        mesh->SetNextInterwined2DTexel(0, t);
    }
    const float* second = reinterpret_cast<const float*>(mesh->interleavedBuffer + 48);
    EXPECT_EQ(second[0], 1.0f);
    EXPECT_EQ(second[5], 1.0f);   // normal z
    EXPECT_EQ(second[6], 1.0f);   // red
    EXPECT_EQ(second[10], 0.25f); // u at byte 40
    EXPECT_EQ(second[11], 0.75f);
}

TEST_F(MeshTest, ConfigurationFromMappingSkipsUnitsWithoutATexture)
{
    auto bitmap = MakeBitmap(4, 4, [](int, int) { return 0xFF000000u; });
    std::unique_ptr<BitmapTexture2D> flat(
        BitmapTexture2D::CreateFromBitmap(*renderer_, *bitmap, TCF_RGBA32, 0));
    // The 2 x 4 bitmap has the 8 pixels needed for a volume of 2 x 2 x 2 texels.
    auto volumeBitmap = MakeBitmap(2, 4, [](int, int) { return 0xFF000000u; });
    std::unique_ptr<BitmapTexture3D> volume(
        BitmapTexture3D::CreateFromBitmap(*renderer_, *volumeBitmap, Vector3DI(2, 2, 2), TCF_RGBA32, 0));
    std::unique_ptr<Mapping> mapping(Mapping::Create(*renderer_, 3));
    mapping->SetSamplerTexture(0, *flat);
    mapping->SetSamplerTexture(2, *volume);
    MeshArraysConfiguration configuration(false, false, *mapping);
    ASSERT_EQ(configuration.GetTexelArrayCount(), 2u);
    EXPECT_EQ(configuration.texelTypes[0], TCT_2D);
    EXPECT_EQ(configuration.texelTypes[1], TCT_3D); // the third unit's coordinates are array 1

    // Nine texel types are more than a configuration takes; the constructor throws instead of
    // dropping the extra ones.
    const std::vector<TexelCoordType> nine(9, TCT_2D);
    EXPECT_THROW(MeshArraysConfiguration(false, false, nine), std::bad_alloc);
}

TEST_F(MeshTest, RendererRefusesInvalidAndForeignMeshes)
{
    BrokenMesh broken(*renderer_);
    EXPECT_EQ(renderer_->DrawMesh(broken, -1), GPU_ERR_MESH);
    Renderer* other = T_Installable<Service>::Instance()->CreateRenderer(properties_, Vector2DI(8, 8),
                                                                         RendererParameters());
    ASSERT_NE(other, nullptr);
    std::unique_ptr<Mesh> foreign(
        Mesh::Create(*other, 3, VCM_Triangles, MeshArraysConfiguration(false, false)));
    renderer_->BeginFrame();
    EXPECT_EQ(renderer_->DrawMesh(*foreign, -1), GPU_ERR_OTHER_RENDERER);
    renderer_->EndFrame();
    // The mesh was created from the other renderer, so it is released first, while that renderer
    // still exists.
    foreign.reset();
    delete other;
}

TEST_F(MeshTest, DrawCountLimitsNonIndexedMeshes)
{
    // Four triangles: the first six vertices fill the left half, the last six the right half.
    float halves[36] = {-1, -1, 0, -1, 1, 0, 0, 1, 0, -1, -1, 0, 0, 1, 0, 0, -1, 0,
                        0,  -1, 0, 0,  1, 0, 1, 1, 0, 0,  -1, 0, 1, 1, 0, 1, -1, 0};
    std::unique_ptr<Mesh> mesh(
        Mesh::CreateFromTrianglesArray(*renderer_, 4, halves, Color(1, 1, 1, 1), false));
    struct Case
    {
        int count;
        bool rightDrawn;
    };
    // A count of 6 vertices draws the first two triangles only, so the right half keeps the black
    // of the clear. A count of -1 draws the whole mesh.
    for (Case c : {Case{6, false}, Case{-1, true}})
    {
        renderer_->BeginFrame();
        renderer_->BeginScene(-1);
        renderer_->ClearColorBuffer(Color(0, 0, 0, 1));
        EXPECT_EQ(renderer_->DrawMesh(*mesh, c.count), 0);
        renderer_->EndScene();
        auto pixels = ReadPixels();
        renderer_->EndFrame();
        EXPECT_EQ(PixelAt(pixels, kWidth / 4, kHeight / 2), 0xFFFFFFFFu) << c.count;
        EXPECT_EQ(PixelAt(pixels, 3 * kWidth / 4, kHeight / 2), c.rightDrawn ? 0xFFFFFFFFu : 0xFF000000u)
            << c.count;
    }
}

TEST_F(MeshTest, TrianglesArrayGetsFaceNormals)
{
    // The cross product of the edges from the first vertex is (0, 0, 2), so a z of 1 shows that
    // the normal points towards +z and is scaled to unit length.
    float positions[9] = {0, 1, 0, 0, 0, 0, 2, 0, 0};
    std::unique_ptr<Mesh> mesh(
        Mesh::CreateFromTrianglesArray(*renderer_, 1, positions, Color(0, 1, 0, 1), true));
    for (int v = 0; v < 3; ++v)
    {
        // Normals take three floats per vertex and colours four, so these are the normal's z and
        // the colour's green.
        EXPECT_FLOAT_EQ(mesh->normals[3 * v + 2], 1.0f);
        EXPECT_FLOAT_EQ(mesh->colors[4 * v + 1], 1.0f);
    }
}

TEST_F(MeshTest, DirectionalLightPointsOpenGLDownNegatedZ)
{
    std::unique_ptr<DirectionnalLight> light(
        DirectionnalLight::Create(*renderer_, Vector3DF(0, 0, 1), Color(0.5f, 0.25f, 1, 1)));
    renderer_->BeginFrame();
    renderer_->BeginScene(-1);
    renderer_->ActivateLight(*light);
    GLfloat position[4] = {};
    GLfloat diffuse[4] = {};
    glGetLightfv(GL_LIGHT0, GL_POSITION, position);
    glGetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    renderer_->DeactivateLight(*light);
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
    renderer_->EndScene();
    renderer_->EndFrame();
    // The light was created with direction z = 1 and OpenGL holds the opposite sign. A fourth
    // component of 0 is how OpenGL marks a directional light.
    EXPECT_FLOAT_EQ(position[2], -1.0f);
    EXPECT_FLOAT_EQ(position[3], 0.0f);
    EXPECT_FLOAT_EQ(diffuse[0], 0.5f);
}

TEST_F(MeshTest, InterleavedIndexedMeshDrawsWithItsColours)
{
    std::unique_ptr<Mesh> mesh(Mesh::CreateInterwinedIndexed(*renderer_, 4, 6, VCM_Triangles,
                                                             MeshArraysConfiguration(true, true, {TCT_2D})));
    const float corners[4][3] = {{-1, 1, 0}, {-1, -1, 0}, {1, 1, 0}, {1, -1, 0}};
    const float normal[3] = {0, 0, 1}, yellow[4] = {1, 1, 0, 1}, texel[2] = {0, 0};
    mesh->ResetInterwinedArrayCursors();
    for (const auto& corner : corners)
    {
        mesh->SetNextInterwinedVertex(corner);
        mesh->SetNextInterwinedNormal(normal);
        mesh->SetNextInterwinedColor(yellow);
        mesh->SetNextInterwined2DTexel(0, texel);
    }
    // Two triangles share the diagonal from the bottom left to the top right corner. The first
    // covers the top left of the viewport, the second the bottom right.
    const uint32_t indexes[6] = {0, 1, 2, 2, 1, 3};
    for (unsigned i = 0; i < 6; ++i)
        mesh->SetIndex(i, indexes[i]);
    mesh->UpdateInterwinedArray();
    renderer_->BeginFrame();
    renderer_->BeginScene(-1);
    renderer_->ClearColorBuffer(Color(0, 0, 0, 1));
    // Two indexes could not make even one triangle, so the yellow pixels below also prove that the
    // count was ignored.
    EXPECT_EQ(renderer_->DrawMesh(*mesh, 2), 0); // an indexed mesh draws all its indexes
    renderer_->EndScene();
    auto pixels = ReadPixels();
    renderer_->EndFrame();
    // One sample near the top left and one near the bottom right, so each of the two triangles is
    // checked.
    EXPECT_EQ(PixelAt(pixels, 3, 3), 0xFFFFFF00u);
    EXPECT_EQ(PixelAt(pixels, kWidth - 3, kHeight - 3), 0xFFFFFF00u);
}
