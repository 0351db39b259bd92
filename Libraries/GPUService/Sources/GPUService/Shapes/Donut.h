#pragma once

#include "GPU/Common/Vector2DF.h"
#include "GPU/Common/Vector2DI.h"
#include "GPU/Common/Vector3DF.h"
#include "GPUService/GPUTypes.h"
#include "GPUService/GraphicalObject.h"
#include "GPUService/MeshArraysConfiguration.h"

namespace GPU
{

// A torus around the x axis: ring radii size.x and size.y (size.z unused), tube radii, columns
// around the ring and rows around the tube.
class Donut : public GraphicalObject
{
public:
    Donut(Renderer& renderer, Mapping& mapping, const MeshArraysConfiguration& configuration,
          const Vector3DF& size, const Vector2DF& tubeRadii, const Vector2DI& resolution);

    virtual void UpdateTexels(int array, const Vector2DF& last, const Vector2DF& first);
    void SetColor(const Color& color);
    void fillData();

protected:
    Vector3DF size_;
    Vector2DF tubeRadii_;
    Vector2DI resolution_;
    MeshArraysConfiguration configuration_;
};

} // namespace GPU
