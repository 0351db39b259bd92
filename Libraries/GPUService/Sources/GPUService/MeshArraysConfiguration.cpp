/*
 * Records which vertex arrays a mesh has, taking the texel types from an explicit list or deriving
 * them from the textures bound in a mapping. Mesh reads the result to size its buffers.
 */
#include "GPUService/MeshArraysConfiguration.h"

#include <new>

#include "GPUService/Mapping.h"
#include "GPUService/Texture.h"

namespace GPU
{

MeshArraysConfiguration::MeshArraysConfiguration(bool colors_, bool normals_)
    : colors(colors_), normals(normals_)
{
}

MeshArraysConfiguration::MeshArraysConfiguration(bool colors_, bool normals_,
                                                 const std::vector<TexelCoordType>& types)
    : colors(colors_), normals(normals_)
{
    // The size is checked before copying because the list has a fixed capacity of MaxTexelArrays.
    if (types.size() > MaxTexelArrays)
        throw std::bad_alloc();
    texelTypes.assign(types.begin(), types.end());
}

MeshArraysConfiguration::MeshArraysConfiguration(bool colors_, bool normals_,
                                                 std::initializer_list<TexelCoordType> types)
    : colors(colors_), normals(normals_)
{
    if (types.size() > MaxTexelArrays)
        throw std::bad_alloc();
    texelTypes.assign(types.begin(), types.end());
}

MeshArraysConfiguration::MeshArraysConfiguration(bool colors_, bool normals_, const Mapping& mapping)
    : colors(colors_), normals(normals_)
{
    for (unsigned char unit = 0; unit < mapping.GetUnitCount() && texelTypes.size() < MaxTexelArrays; ++unit)
    {
        const Texture* texture = mapping.GetTexture(unit);
        // Skipped units close up the list, so an entry number can differ from its unit number:
        // with a 2D texture in unit 0, nothing in unit 1 and a 3D texture in unit 2, entry 1 is
        // the 3D one.
        if (!texture)
            continue;
        switch (texture->GetType())
        {
        case TT_1D:
        case TT_CubeMap:
            texelTypes.push_back(TCT_1D);
            break;
        case TT_2D:
            texelTypes.push_back(TCT_2D);
            break;
        case TT_3D:
            texelTypes.push_back(TCT_3D);
            break;
        default:
            break;
        }
    }
}

} // namespace GPU
