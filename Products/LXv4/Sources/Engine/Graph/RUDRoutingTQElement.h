#pragma once

#include "GPU/Common/Vector2DI.h"
#include "GPU/Common/Vector4DF.h"
#include "Graph/RUDElement.h"

class GPUSurface;
class RenderZoneEngine;
struct RenderLayerEngine;
namespace GPU
{
class RenderTarget2D;
class Texture2D;
} // namespace GPU

// The last step of a layer in mixer mode: passes the layer's picture on unchanged and copies the
// part of it each render zone shows into the zones of the render layer of the layer's mixer
// output, a zone taking the picture of one layer only (the top-most with content that targets it
// in display output mode 1, the top layer otherwise). In live mode it only passes the picture on
// (the blenders draw into the zones themselves). Engine thread only.
class RUDRoutingTQElement : public RUDElement
{
public:
    RUDRoutingTQElement(Layer& layer, RenderLayerEngine** renderLayer);
    ~RUDRoutingTQElement() override;

    // The shared crop program ("shaders:crop.psh"); true when it exists.
    static bool LoadResources(GPU::Renderer& renderer);
    static void UnloadResources();

    bool Init(GraphInitParams& params) override;
    void Close() override;
    void ProcessFrame() override;
    bool IsTerminal() override { return true; }

    RUDSharedBitmapPin* GetPinIn() const { return in_; }
    RUDSharedBitmapPin* GetPinOut() const { return out_; }
    // What the copy hands the crop shader for a zone's source rectangle of a texture.
    static GPU::Vector4DF TexcoFix(const GPU::Texture2D& texture, const GPU::Vector4DF& rectangle);

private:
    bool anotherLayerIsRenderingOnRenderZone(RenderZoneEngine* zone) const;
    void copyToRenderTargetZoneCropped(GPU::RenderTarget2D& target, GPU::Texture2D& texture,
                                       const GPU::Vector4DF& source, const GPU::Vector2DI& position,
                                       const GPU::Vector2DI& size);

    int displayOutputMode_ = 0;
    RenderLayerEngine** renderLayer_;
    GPUSurface* quad_ = nullptr; // owned
    RUDSharedBitmapPin* out_;
    RUDSharedBitmapPin* in_;
};
