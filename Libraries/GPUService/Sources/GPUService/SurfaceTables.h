#pragma once

// Vertex tables shared by the surfaces: corners in two-triangle strip order (top left, bottom
// left, top right, bottom right), texture coordinate (0,0) at the top left.
namespace SurfaceTables
{
inline constexpr float surface_vertex[12] = {-1, 1, 0, -1, -1, 0, 1, 1, 0, 1, -1, 0};
inline constexpr float surface_normals[12] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
inline constexpr float surface_texels[8] = {0, 0, 0, 1, 1, 0, 1, 1};
inline constexpr float crop_surface_normals[18] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
} // namespace SurfaceTables
