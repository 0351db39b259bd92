#pragma once

#include "GPUService/GPUTypes.h"
#include "GPUService/GraphicalObject.h"
#include "GPUService/MeshArraysConfiguration.h"

namespace GPU
{

// A cube of the given edge centred on the origin: 36 vertices in separate triangles, six faces of
// two triangles with the full texture on each.
class Cube : public GraphicalObject
{
public:
    Cube(Renderer& renderer, Mapping& mapping, const MeshArraysConfiguration& configuration, float edge);

    virtual void SetColor(const Color& color);
    virtual void fillData();

protected:
    float edge_;
    MeshArraysConfiguration configuration_;
};

} // namespace GPU
