#pragma once

#include <boost/array.hpp>

#include "GPU/Common/Vector2DF.h"
#include "GPUService/GPUTypes.h"
#include "GPUService/GraphicalObject.h"
#include "GPUService/MeshArraysConfiguration.h"

namespace GPU
{
class Texture;
}

// A quadrilateral given by four corners in unit coordinates (x right, y down, 0 to 1), drawn as a
// fan around their centre. Three-component coordinate arrays carry the feather: 1/f at the centre
// and 0 at the corners for f > 0, else 1 everywhere.
class GPUCropSurface : public GPU::GraphicalObject
{
public:
    GPUCropSurface(GPU::Renderer& renderer, unsigned char units,
                   const GPU::MeshArraysConfiguration& configuration);
    ~GPUCropSurface() override;

    using GPU::GraphicalObject::Display;
    virtual int Display(const boost::array<GPU::Vector2DF, 4>& corners, float feather);

    int SetTexture(unsigned char unit, GPU::Texture& texture);
    void SetColor(const GPU::Color& color);

private:
    void Build();

    unsigned char units_;
    GPU::MeshArraysConfiguration configuration_;
    GPU::Vector2DF pixelOffset_;
    boost::array<GPU::Vector2DF, 4> corners_;
    float feather_ = -1.0f;
};
