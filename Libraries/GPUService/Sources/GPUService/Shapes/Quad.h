#pragma once

#include "GPU/Common/Vector2DF.h"
#include "GPU/Common/Vector2DI.h"
#include "GPUService/GPUTypes.h"
#include "GPUService/GraphicalObject.h"
#include "GPUService/MeshArraysConfiguration.h"

namespace GPU
{

// A flat grid of columns x rows cells, width x height, centred; row 0 is the top edge.
class Quad : public GraphicalObject
{
public:
    Quad(Renderer& renderer, Mapping& mapping, const MeshArraysConfiguration& configuration,
         const Vector2DI& resolution, const Vector2DF& size);

    // Coordinate `first` at the first column and row, `last` at the last ones.
    virtual void UpdateTexels(int array, const Vector2DF& last, const Vector2DF& first);
    virtual void SetColor(const Color& color);
    virtual void fillData();

protected:
    Vector2DF size_;
    Vector2DI resolution_;
    int32_t unitCount_;
    MeshArraysConfiguration configuration_;
};

} // namespace GPU
