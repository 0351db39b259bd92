#pragma once

#include "GPU/Common/Vector2DF.h"
#include "GPU/Common/Vector2DI.h"
#include "GPUService/GPUTypes.h"
#include "GPUService/GraphicalObject.h"
#include "GPUService/MeshArraysConfiguration.h"

namespace GPU
{
class Texture;
}

// The surface's rectangle subdivided into columns x rows cells, drawn as one indexed strip whose
// bands join through degenerate triangles.
class GPUGrid : public GPU::GraphicalObject
{
public:
    GPUGrid(GPU::Renderer& renderer, unsigned char units, const GPU::MeshArraysConfiguration& configuration,
            const GPU::Vector2DI& resolution, const GPU::Vector2DF& size);
    ~GPUGrid() override;

    int Display() override;
    int SetTexture(unsigned char unit, GPU::Texture& texture);
    void SetColor(const GPU::Color& color);

    const GPU::Vector2DI& GetResolution() const { return resolution_; }

private:
    void BuildPositions();

    GPU::Vector2DF size_;
    GPU::Vector2DI resolution_;
    unsigned char units_;
    GPU::MeshArraysConfiguration configuration_;
    GPU::Vector2DF pixelOffset_;
};
