/*
 * Supplies the common steps for shapes laid out as a grid of vertices stored row by row, vertex
 * (i, j) at index i * (columns + 1) + j. A shape first creates the mesh with its indexes, then
 * fills in positions, from which normals can be made, and texture coordinates. Each writer uploads
 * the array it has filled. Columns and rows must be at least 1, as both serve as divisors.
 */
#include "GPUService/Shapes/GridShape.h"

#include <cmath>

#include "GPUService/Mesh.h"

namespace GPU
{
namespace GridShape
{

Mesh* CreateMesh(Renderer& renderer, unsigned long columns, unsigned long rows,
                 const MeshArraysConfiguration& configuration)
{
    // Cells need one more vertex than their count in each direction: 2 columns and 1 row give 6
    // vertices and the indexes 0, 3, 1, 4, 2, 5.
    const unsigned long width = columns + 1;
    Mesh* mesh =
        Mesh::CreateIndexed(renderer, width * (rows + 1), 2 * width * rows, VCM_TriangleStrip, configuration);
    unsigned long n = 0;
    // Stops before the last row of vertices, which has no row below it to pair with.
    for (unsigned long k = 0; k < width * rows; ++k)
    {
        mesh->SetIndex(n++, static_cast<uint32_t>(k));
        mesh->SetIndex(n++, static_cast<uint32_t>(k + width));
    }
    mesh->UpdateIndexesBuffer();
    return mesh;
}

void WriteTexels(Mesh& mesh, int array, unsigned long columns, unsigned long rows, const Vector2DF& last,
                 const Vector2DF& first, const std::function<float(unsigned long)>& g)
{
    // The range is checked before array is used to look up the configuration or the texel pointer.
    if (array < 0 || array >= mesh.arrayCount)
        return;
    const int k = mesh.configuration.GetTexelComponents(static_cast<size_t>(array));
    float* texels = mesh.texels[array];
    if (k == 0 || !texels)
        return;
    for (unsigned long i = 0; i <= rows; ++i)
    {
        const float v = first.y + (last.y - first.y) * static_cast<float>(i) / static_cast<float>(rows);
        for (unsigned long j = 0; j <= columns; ++j)
        {
            // Only the horizontal share can be reshaped by g; the vertical one stays linear in the
            // row.
            const float share = g ? g(j) : static_cast<float>(j) / static_cast<float>(columns);
            // The stride is k floats per vertex: with 4 columns and k = 3, row 1, column 2 starts
            // at float 3 * (5 + 2) = 21.
            float* t = texels + static_cast<size_t>(k) * (i * (columns + 1) + j);
            t[0] = first.x + (last.x - first.x) * share;
            if (k >= 2)
                t[1] = v;
            if (k >= 3)
                t[2] = 0.0f;
        }
    }
    mesh.UpdateTexelsBuffer(static_cast<unsigned char>(array));
}

void NormalisePositionsIntoNormals(Mesh& mesh)
{
    if (!mesh.normals)
        return;
    for (uint32_t v = 0; v < mesh.vertexCount; ++v)
    {
        const float* p = mesh.positions + 3 * v;
        float* n = mesh.normals + 3 * v;
        const float length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        // A vertex at the origin gets a zero normal instead of a division by zero; (3, 0, 4) has
        // length 5 and becomes (0.6, 0, 0.8).
        const float scale = length > 0.0f ? 1.0f / length : 0.0f;
        n[0] = p[0] * scale;
        n[1] = p[1] * scale;
        n[2] = p[2] * scale;
    }
    mesh.UpdateNormalsBuffer();
}

void WritePositions(Mesh& mesh, unsigned long columns, unsigned long rows,
                    const std::function<void(unsigned long i, unsigned long j, float* xyz)>& position)
{
    for (unsigned long i = 0; i <= rows; ++i)
        for (unsigned long j = 0; j <= columns; ++j)
            position(i, j, mesh.positions + 3 * (i * (columns + 1) + j));
    mesh.UpdateVertexBuffer();
    // Has to follow the loop, since it reads the positions just written.
    NormalisePositionsIntoNormals(mesh);
}

} // namespace GridShape
} // namespace GPU
