/*
 * Builds flat and solid shapes on a live renderer and checks the numbers in their mesh arrays:
 * vertex and index counts, positions, normals, colours and texture coordinates. The fixture
 * supplies a one-unit mapping and an array configuration with one 2D texture set, and the tests
 * then read the arrays directly. Positions and normals take three floats a vertex, colours four
 * and texels two, so vertex v starts at 3 * v, 4 * v or 2 * v. The cube is the one shape that is
 * also drawn.
 */
#include <cmath>
#include <memory>

#include "GPUService/Mapping.h"
#include "GPUService/Mesh.h"
#include "GPUService/Shapes/Cube.h"
#include "GPUService/Shapes/Cylinder.h"
#include "GPUService/Shapes/Donut.h"
#include "GPUService/Shapes/Quad.h"
#include "GPUService/Shapes/Sphere.h"
#include "GPUTestFixture.h"

using namespace GPU;

class ShapeTest : public GPUTest
{
protected:
    void SetUp() override
    {
        GPUTest::SetUp();
        // The mapping is created from the renderer, so the base set-up has to run first; TearDown
        // goes the other way and releases the mapping before the base class tears down.
        mapping_.reset(Mapping::Create(*renderer_, 1));
    }
    void TearDown() override
    {
        mapping_.reset();
        GPUTest::TearDown();
    }
    MeshArraysConfiguration Textured(bool colors = true, bool normals = true) const
    {
        return MeshArraysConfiguration(colors, normals, {TCT_2D});
    }
    std::unique_ptr<Mapping> mapping_;
};

TEST_F(ShapeTest, QuadStripIndexesAndPlacement)
{
    struct Case
    {
        Vector2DI resolution;
        std::vector<uint32_t> indexes;
    };
    // A resolution counts cells, so an axis has one vertex more: 2 x 2 cells give 9 vertices. A
    // band of cells takes two indexes per vertex column, upper row then lower row, and the next
    // band follows with no joining indexes: 0 3 1 4 2 5, then 3 6 4 7 5 8.
    const Case cases[] = {{{1, 1}, {0, 2, 1, 3}}, {{2, 2}, {0, 3, 1, 4, 2, 5, 3, 6, 4, 7, 5, 8}}};
    for (const Case& c : cases)
    {
        Quad quad(*renderer_, *mapping_, Textured(), c.resolution, Vector2DF(2, 1));
        const Mesh& mesh = *quad.GetMesh();
        EXPECT_EQ(mesh.vertexCount, static_cast<uint32_t>((c.resolution.x + 1) * (c.resolution.y + 1)));
        ASSERT_EQ(mesh.indexCount, c.indexes.size());
        for (size_t i = 0; i < c.indexes.size(); ++i)
            EXPECT_EQ(mesh.GetIndex(i), c.indexes[i]) << i;
        // Size 2 x 1: x from -1 to 1, row 0 at y 0.5, the last row at -0.5.
        EXPECT_FLOAT_EQ(mesh.positions[0], -1.0f);
        EXPECT_FLOAT_EQ(mesh.positions[1], 0.5f);
        EXPECT_FLOAT_EQ(mesh.positions[3 * (mesh.vertexCount - 1)], 1.0f);
        EXPECT_FLOAT_EQ(mesh.positions[3 * (mesh.vertexCount - 1) + 1], -0.5f);
        EXPECT_EQ(mesh.colors[4 * (mesh.vertexCount - 1) + 3], 1.0f);
    }
}

TEST_F(ShapeTest, UpdateTexelsTilesAndShapesWithoutColoursIgnoreSetColor)
{
    Quad quad(*renderer_, *mapping_, Textured(false, false), Vector2DI(2, 2), Vector2DF(1, 1));
    quad.UpdateTexels(0, Vector2DF(2, 2), Vector2DF(0, 0));
    const Mesh& mesh = *quad.GetMesh();
    // The 3 x 3 vertices are numbered by row, so vertex 8 is the last corner and vertex 4 the
    // centre. Tiling by 2 from offset 0 puts 2.0 at the corner and 1.0 halfway.
    EXPECT_FLOAT_EQ(mesh.texels[0][2 * 8], 2.0f);
    EXPECT_FLOAT_EQ(mesh.texels[0][2 * 8 + 1], 2.0f);
    EXPECT_FLOAT_EQ(mesh.texels[0][2 * 4], 1.0f);
    quad.SetColor(Color(1, 0, 0, 1));
    EXPECT_EQ(mesh.colors, nullptr);
}

TEST_F(ShapeTest, SphereHasUnitNormalsAndTheExpectedCounts)
{
    Sphere sphere(*renderer_, *mapping_, Textured(), Vector3DF(2, 3, 4), 20);
    const Mesh& mesh = *sphere.GetMesh();
    // Resolution 20 gives 21 x 21 = 441 vertices, and 20 bands of 2 * 21 indexes give 840. Normals
    // must stay of unit length although the three radii differ.
    EXPECT_EQ(mesh.vertexCount, 441u);
    EXPECT_EQ(mesh.indexCount, 840u);
    for (uint32_t v = 0; v < mesh.vertexCount; ++v)
    {
        const float* n = mesh.normals + 3 * v;
        EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0f, 1e-5f) << v;
    }
    EXPECT_FLOAT_EQ(mesh.positions[2], 4.0f); // row 0 is the +z pole
}

TEST_F(ShapeTest, SymmetricShapesRunTheTextureForwardAndBack)
{
    struct Case
    {
        unsigned long n;
        std::vector<float> u;
    };
    // The texture coordinate climbs by 2 / n a column. With n = 4 it reaches 1 at the middle
    // column and comes back down; with n = 3 no column falls on the middle, so it climbs to 4 / 3
    // and returns to 0 at the last column.
    const Case cases[] = {{4, {0.0f, 0.5f, 1.0f, 0.5f, 0.0f}}, {3, {0.0f, 2.0f / 3, 4.0f / 3, 0.0f}}};
    for (const Case& c : cases)
    {
        SymetricSphere sphere(*renderer_, *mapping_, Textured(), Vector3DF(1, 1, 1), c.n);
        SymetricCylinder cylinder(*renderer_, *mapping_, Textured(), Vector3DF(1, 1, 1),
                                  Vector2DI(static_cast<int>(c.n), 2));
        for (size_t j = 0; j < c.u.size(); ++j)
        {
            EXPECT_NEAR(sphere.GetMesh()->texels[0][2 * j], c.u[j], 1e-5f)
                << "sphere n=" << c.n << " j=" << j;
            EXPECT_NEAR(cylinder.GetMesh()->texels[0][2 * j], c.u[j], 1e-5f)
                << "cylinder n=" << c.n << " j=" << j;
        }
    }
}

TEST_F(ShapeTest, CylinderSpansItsLengthAndTorusRingsTheXAxis)
{
    Cylinder cylinder(*renderer_, *mapping_, Textured(), Vector3DF(1, 1, 6), Vector2DI(20, 10));
    const Mesh& mesh = *cylinder.GetMesh();
    EXPECT_EQ(mesh.vertexCount, 21u * 11u);
    // A length of 6 is centred on the origin, so z runs from -3 in the first row to 3 in the last.
    EXPECT_FLOAT_EQ(mesh.positions[2], -3.0f);
    EXPECT_FLOAT_EQ(mesh.positions[3 * (mesh.vertexCount - 1) + 2], 3.0f);

    Donut donut(*renderer_, *mapping_, Textured(), Vector3DF(2, 2, 0), Vector2DF(0.5f, 0.5f),
                Vector2DI(8, 4));
    const float* p = donut.GetMesh()->positions; // row 0, column 0: phi = theta = 0
    EXPECT_FLOAT_EQ(p[0], 0.0f);
    EXPECT_FLOAT_EQ(p[1], 0.0f);
    EXPECT_FLOAT_EQ(p[2], 2.5f);
}

TEST_F(ShapeTest, CubeCornersNormalsAndWhiteColour)
{
    Cube cube(*renderer_, *mapping_, Textured(), 2.0f);
    const Mesh& mesh = *cube.GetMesh();
    ASSERT_EQ(mesh.vertexCount, 36u);
    EXPECT_EQ(mesh.indexed, false);
    for (uint32_t v = 0; v < 36; ++v)
    {
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(std::fabs(mesh.positions[3 * v + c]), 1.0f);
        EXPECT_EQ(mesh.colors[4 * v], 1.0f);
    }
    // Six vertices make a face, so vertex 6 opens the second face and vertex 30 the sixth.
    EXPECT_EQ(mesh.normals[3 * 6], 1.0f);       // right face
    EXPECT_EQ(mesh.normals[3 * 30 + 1], -1.0f); // bottom face
    EXPECT_EQ(mesh.texels[0][2 * 4], 1.0f);
    EXPECT_EQ(mesh.texels[0][2 * 4 + 1], 0.0f);

    renderer_->BeginFrame();
    renderer_->BeginScene(-1);
    EXPECT_EQ(cube.Display(), 0);
    renderer_->EndScene();
    renderer_->EndFrame();
}
