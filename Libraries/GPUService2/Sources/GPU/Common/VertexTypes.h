#pragma once

namespace GPU
{

// Vertex records shared by the mapping model and the meshes; plain floats in this order, all zero
// when default-constructed.

// Position, colour, first texture coordinate, second texture coordinate (44 bytes).
struct VERTEX_3P4C2T2T
{
    float x = 0, y = 0, z = 0;
    float r = 0, g = 0, b = 0, a = 0;
    float u = 0, v = 0;
    float u2 = 0, v2 = 0;
};

// Position, colour, one texture coordinate (36 bytes): a sprite corner.
struct VERTEX_3P4C2T
{
    float x = 0, y = 0, z = 0;
    float r = 0, g = 0, b = 0, a = 0;
    float u = 0, v = 0;
};

// Position and one texture coordinate (20 bytes).
struct VERTEX_3P2T
{
    float x = 0, y = 0, z = 0;
    float u = 0, v = 0;
};

static_assert(sizeof(VERTEX_3P4C2T2T) == 44, "vertex layout is shared with GPU buffers");
static_assert(sizeof(VERTEX_3P4C2T) == 36, "vertex layout is shared with GPU buffers");
static_assert(sizeof(VERTEX_3P2T) == 20, "vertex layout is shared with GPU buffers");

} // namespace GPU
