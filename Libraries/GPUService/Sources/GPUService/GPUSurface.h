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

// A textured rectangle spanning -width..+width and -height..+height (half extents), texture
// coordinate (0,0) at the top left: the full-frame pass of outputs, effects and transitions.
// It owns its mapping of `units` units; the vertex colour's alpha passes, the textures' is ignored.
class GPUSurface : public GPU::GraphicalObject
{
public:
    GPUSurface(GPU::Renderer& renderer, unsigned char units,
               const GPU::MeshArraysConfiguration& configuration, const GPU::Vector2DF& size,
               const GPU::Vector2DF& offsetScale);
    // One only ever drawn through a shader program, with as many units as the renderer's programs
    // sample (GPU::Mapping::CreateForShaders); its mapping's status tells whether it has them.
    static GPUSurface* CreateForShaders(GPU::Renderer& renderer, unsigned char units,
                                        const GPU::MeshArraysConfiguration& configuration,
                                        const GPU::Vector2DF& size, const GPU::Vector2DF& offsetScale);
    ~GPUSurface() override;

    int Display() override;
    // Follows the renderer's pixel offset for a drawable of `size`.
    virtual int Display(const GPU::Vector2DI& size);

    int SetTexture(unsigned char unit, GPU::Texture& texture);
    int ClearTexture(unsigned char unit);
    void SetColor(const GPU::Color& color);

    const GPU::Vector2DF& GetSize() const { return size_; }
    unsigned char GetUnitCount() const { return units_; }

private:
    GPUSurface(GPU::Renderer& renderer, unsigned char units,
               const GPU::MeshArraysConfiguration& configuration, const GPU::Vector2DF& size,
               const GPU::Vector2DF& offsetScale, bool forShaders);
    void BuildPositions();
    int DisplayWithOffset(GPU::Vector2DF offset);

    GPU::Vector2DF size_;
    unsigned char units_;
    GPU::MeshArraysConfiguration configuration_;
    GPU::Vector2DF pixelOffset_;
    GPU::Vector2DF offsetScale_;
};
