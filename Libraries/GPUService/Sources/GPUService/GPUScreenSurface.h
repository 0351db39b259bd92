#pragma once

#include "GPU/Common/Vector2DI.h"
#include "GPUService/GPUTypes.h"
#include "GPUService/GraphicalObject.h"
#include "GPUService/MeshArraysConfiguration.h"

namespace GPU
{
class Texture;
}

// A rectangle in screen pixels (origin at the top left, y down), textured with the textures' own
// alpha. Positions exist only after SetShape.
class GPUScreenSurface : public GPU::GraphicalObject
{
public:
    GPUScreenSurface(GPU::Renderer& renderer, unsigned char units,
                     const GPU::MeshArraysConfiguration& configuration);
    ~GPUScreenSurface() override;

    int Display() override;
    void SetShape(const GPU::Vector2DI& position, const GPU::Vector2DI& size,
                  const GPU::Vector2DI& screenSize);

    int SetTexture(unsigned char unit, GPU::Texture& texture);
    void SetColor(const GPU::Color& color);
    // One colour per vertex, in vertex order (top left, bottom left, top right, bottom right).
    void SetColor(const GPU::Color& first, const GPU::Color& second, const GPU::Color& third,
                  const GPU::Color& fourth);
    // A vertical gradient.
    void SetColor(const GPU::Color& top, const GPU::Color& bottom);

private:
    unsigned char units_;
    GPU::MeshArraysConfiguration configuration_;
    GPU::Vector2DI screenSize_;
};
