#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include <boost/container/static_vector.hpp>

namespace GPU
{

class Mapping;

// Components of one texture-coordinate array; a value above 3 means the entry gets no array.
enum TexelCoordType : int32_t
{
    TCT_1D = 1,
    TCT_2D = 2,
    TCT_3D = 3,
    TCT_None = 4
};

// The primitive a mesh draws.
enum VertexCombinationMode : int32_t
{
    VCM_Points = 0,
    VCM_Lines = 1,
    VCM_LineStrip = 2,
    VCM_Triangles = 3,
    VCM_TriangleStrip = 4,
    VCM_TriangleFan = 5
};

// Which vertex arrays a mesh has: colours, normals and up to 8 texture-coordinate arrays in
// texture-unit order.
class MeshArraysConfiguration
{
public:
    static constexpr int MaxTexelArrays = 8;
    using TexelTypes = boost::container::static_vector<TexelCoordType, MaxTexelArrays>;

    MeshArraysConfiguration(bool colors, bool normals);
    // More than 8 types raise std::bad_alloc.
    MeshArraysConfiguration(bool colors, bool normals, const std::vector<TexelCoordType>& types);
    MeshArraysConfiguration(bool colors, bool normals, std::initializer_list<TexelCoordType> types);
    // One entry per unit of the mapping, from the kind of texture bound there; units holding no
    // texture of kind 1 to 4 add no entry.
    MeshArraysConfiguration(bool colors, bool normals, const Mapping& mapping);
    MeshArraysConfiguration(const MeshArraysConfiguration& other) = default;
    MeshArraysConfiguration& operator=(const MeshArraysConfiguration& other) = default;
    virtual ~MeshArraysConfiguration() = default;

    bool HasColors() const { return colors; }
    bool HasNormals() const { return normals; }
    size_t GetTexelArrayCount() const { return texelTypes.size(); }
    // Floats per vertex of array i (0 for an entry above 3).
    int GetTexelComponents(size_t array) const
    {
        return array < texelTypes.size() && texelTypes[array] <= TCT_3D ? static_cast<int>(texelTypes[array])
                                                                        : 0;
    }

    bool colors;
    bool normals;
    TexelTypes texelTypes;
};

} // namespace GPU
