/*
 * Builds a cube by scaling a fixed table of corners and expanding short per-face tables to all 36
 * vertices. Corners are not shared between faces, so each face keeps its own normal and texture
 * coordinates. Construction runs the whole build, and colour can be changed later without touching
 * the geometry.
 */
#include "GPUService/Shapes/Cube.h"

#include "GPUService/Mesh.h"
#include "GPUService/SurfaceTools.h"

namespace GPU
{

namespace
{
// Front, right, back, left, top, bottom; six vertices (two triangles) each.
const float cube_vertex[108] = {-1, 1,  1,  -1, -1, 1,  1,  -1, 1,  1,  -1, 1,  1,  1,  1,  -1, 1,  1,  //
                                1,  1,  1,  1,  -1, 1,  1,  -1, -1, 1,  -1, -1, 1,  1,  -1, 1,  1,  1,  //
                                1,  1,  -1, 1,  -1, -1, -1, -1, -1, -1, -1, -1, -1, 1,  -1, 1,  1,  -1, //
                                -1, 1,  -1, -1, -1, -1, -1, -1, 1,  -1, -1, 1,  -1, 1,  1,  -1, 1,  -1, //
                                -1, 1,  -1, -1, 1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  -1, -1, 1,  -1, //
                                1,  -1, -1, 1,  -1, 1,  -1, -1, 1,  -1, -1, 1,  -1, -1, -1, 1,  -1, -1};
// One normal for each face, in the face order of cube_vertex.
const float face_normals[18] = {0, 0, 1, 1, 0, 0, 0, 0, -1, -1, 0, 0, 0, 1, 0, 0, -1, 0};
// One (u, v) pair for each of a face's six vertices; the two triangles repeat the corners they
// share.
const float face_texels[12] = {0, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0};
} // namespace

Cube::Cube(Renderer& renderer, Mapping& mapping, const MeshArraysConfiguration& configuration, float edge)
    : GraphicalObject(renderer), edge_(edge), configuration_(configuration)
{
    mapping_ = &mapping;
    fillData();
}

void Cube::fillData()
{
    SetMesh(Mesh::Create(*renderer_, 36, VCM_Triangles, configuration_));
    // The table spans -1 to 1, two units, so half the edge is the scale: an edge of 3 puts the
    // corners at -1.5 and 1.5.
    const float half = edge_ / 2.0f;
    for (int i = 0; i < 108; ++i)
        mesh_->positions[i] = cube_vertex[i] * half;
    mesh_->UpdateVertexBuffer();
    // Normals are optional in the configuration, and the array is null without them.
    if (mesh_->normals)
    {
        for (int v = 0; v < 36; ++v)
            for (int c = 0; c < 3; ++c)
                mesh_->normals[3 * v + c] = face_normals[3 * (v / 6) + c];
        mesh_->UpdateNormalsBuffer();
    }
    float pairs[72];
    for (int v = 0; v < 36; ++v)
    {
        // v % 6 is the place within the face: vertex 13 is place 1 and gets (0, 1).
        pairs[2 * v] = face_texels[2 * (v % 6)];
        pairs[2 * v + 1] = face_texels[2 * (v % 6) + 1];
    }
    SurfaceTools::WriteTexels(*mesh_, pairs);
    SetColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
}

void Cube::SetColor(const Color& color)
{
    SurfaceTools::SetMeshColor(*mesh_, color);
}

} // namespace GPU
