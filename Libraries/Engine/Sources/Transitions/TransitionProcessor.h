#pragma once

#include <string>

#include "Effects/Processor.h"
#include "GPU/Common/Vector2DI.h"
#include "GPU/Common/Vector4DF.h"
#include "GPUService/GPUTypes.h"
#include "Transitions/BlenderCopyMode.h"

namespace GPU
{
class PixelShader;
class ShaderProgram;
} // namespace GPU

// The processor of every transition and the layer blender: lays texture B (the layer) over
// texture A (the layers below) with one of the 24 blend modes and two weights. From GPU level 2
// each mode is a pixel shader; below it six modes are blending equations, mixed through an
// intermediate target when the layer is faded. The shaders, surfaces and that target are shared
// by every transition processor between LoadResources and UnloadResources. Engine thread only.
class TransitionProcessor : public Processor
{
public:
    explicit TransitionProcessor(GPU::Renderer& renderer);
    ~TransitionProcessor() override;

    using Processor::ProcessFrame;
    // The transition's frame: level and opacity of the layer (0..1), the rectangles of the two
    // pictures in their textures, the viewport, the layer's placement and the parameters.
    virtual bool ProcessFrame(GPU::Renderer& renderer, GPU::RenderTarget2D* target, GPU::Texture2D* a,
                              GPU::Texture2D* b, const RenderTargetProperties& properties, const float& level,
                              const float& opacity, const GPU::Vector4DF& rectangleA,
                              const GPU::Vector4DF& rectangleB, const GPU::Vector2DI& viewportOrigin,
                              const GPU::Vector2DI& viewportSize, const GPU::Vector2DF& position,
                              const GPU::Vector2DF& size, int count, float* values) = 0;

    // The same frame drawn straight onto target, which already holds picture A at the viewport
    // (A's rectangle is the whole target): one texture read per pixel and no second target.
    // layerOpaque says that every pixel of B has alpha 1 (or 0). False, nothing drawn, when this
    // frame cannot be drawn that way; the caller then draws with ProcessFrame into another target.
    virtual bool ProcessFrameOnto(GPU::Renderer& renderer, GPU::RenderTarget2D& target, GPU::Texture2D* b,
                                  const float& level, const float& opacity, const GPU::Vector4DF& rectangleB,
                                  const GPU::Vector2DI& viewportOrigin, const GPU::Vector2DI& viewportSize,
                                  bool layerOpaque);

    // Always true; at engine start.
    static bool LoadResources(GPU::Renderer& renderer);
    static void UnloadResources();

    void SetCopyMode(BlenderCopyMode mode);
    void SetCopyModeNoneNoAlpha();
    void RenderDefaultCopy(GPU::Renderer& renderer, GPU::RenderTarget2D* target, GPU::Texture2D* a,
                           GPU::Texture2D* b, float factorA, float factorB, const GPU::Vector4DF& rectangleA,
                           const GPU::Vector4DF& rectangleB, const GPU::Vector2DI& viewportOrigin,
                           const GPU::Vector2DI& viewportSize);

    // RenderDefaultCopy's mix done by GL's blending onto the target that holds A, for the modes
    // whose mix the blend equations give exactly when factorA + factorB = 1 with factorB within
    // 0..1 (see CanBlendOnto); false, nothing drawn, for other modes or weights and below GPU
    // level 2.
    bool RenderDefaultCopyOnto(GPU::Renderer& renderer, GPU::RenderTarget2D& target, GPU::Texture2D* b,
                               float factorA, float factorB, const GPU::Vector4DF& rectangleB,
                               const GPU::Vector2DI& viewportOrigin, const GPU::Vector2DI& viewportSize,
                               bool layerOpaque);
    // True for the modes that have a blend-equation form: none, invert, multiply, invert_multiply
    // and screen at any weight; add, subtract, minimum and maximum (see BlendsOntoOnlyAtFullWeight).
    static bool CanBlendOnto(BlenderCopyMode mode);
    // Add, subtract, minimum and maximum clamp or pick before they are weighed, which the blend
    // stage cannot follow: their form gives the mix only where the layer counts wholly or not at
    // all, that is for an opaque layer at weight 0 or 1.
    static bool BlendsOntoOnlyAtFullWeight(BlenderCopyMode mode);
    // None, add, maximum and invert: over the transparent picture their mix is exactly what their
    // one-texture form writes, so RenderDefaultCopy reads B alone there.
    static bool OntoFormIsMixOverNothing(BlenderCopyMode mode);

    // Batching: consecutive layers of one picture mixed in one pass, one texture read each, in
    // place of a pass (and a target's round trip) per layer. BeginBatch opens a batch of this
    // frame's mix into target over `below` (null: over nothing); AddToBatch adds this frame's mix
    // on top of the batch open on `target`. The batch is drawn when anything else begins a
    // scene, reads back, uploads or presents on this thread (GPU::Renderer's pending drawing),
    // or at FlushBatch. Both are false, nothing queued, where the frame cannot be batched: below
    // GPU level 2, for a processor that does not mix through RenderDefaultCopy, a viewport that
    // is not the whole target, or (AddToBatch) no batch open on target or no unit left; the
    // caller then draws as before. The mix is the same as ProcessFrame's, but kept unrounded
    // between the layers. With a stage, B goes through that colour stage of the layer's effect
    // before it is mixed, and the effect draws no pass of its own (the stage's text must live as
    // long as the frame).
    bool BeginBatch(GPU::Renderer& renderer, GPU::RenderTarget2D& target, GPU::Texture2D* below,
                    GPU::Texture2D* b, const float& level, const float& opacity,
                    const GPU::Vector4DF& rectangleB, const GPU::Vector2DI& viewportOrigin,
                    const GPU::Vector2DI& viewportSize, const ColourStage* stage = nullptr);
    bool AddToBatch(GPU::RenderTarget2D& target, GPU::Texture2D* b, const float& level, const float& opacity,
                    const GPU::Vector4DF& rectangleB, const GPU::Vector2DI& viewportOrigin,
                    const GPU::Vector2DI& viewportSize, const ColourStage* stage = nullptr);
    static void FlushBatch();
    // Whether this processor's frames at this level and opacity can be batched at all.
    bool CanBatch(const float& level, const float& opacity) const;
    // Whether this frame's mix at this level and opacity shows B alone where B is opaque: mode none
    // at weights 0 and 1. Nothing below shows through such a layer that is opaque and covers the target.
    bool HidesBelow(const float& level, const float& opacity) const;
    // Drops the batch open on `target` undrawn, for a layer drawn next that hides all it would
    // mix; false, nothing dropped, when no batch is open on target.
    static bool DropBatch(const GPU::RenderTarget2D& target);
    // A batch reads at most `units` texture units, fewer than the renderer has, as a renderer
    // with that many would draw (0: as many as the renderer's programs sample). Finishes the open
    // batch. For comparing the two.
    static void LimitBatchUnits(int units);
    // Passes drawn for batches since LoadResources, layers they mixed and the sets of texture
    // coordinates their programs read (for tests and benches).
    static long GetBatchPassCount();
    static long GetBatchedLayerCount();
    static long GetBatchCoordinateSetCount();

    // Where a rectangle (x, y, w, h, in 0..1 from the top left) of a texture starts, in texels,
    // and its scale: (W x, H y, w, h), or counted from the bottom for a picture stored upside down.
    static GPU::Vector4DF ComputeTexcoFix(const GPU::Texture2D& texture, const GPU::Vector4DF& rectangle);

    const GPU::Blending& GetBlending() const { return blending_; }
    GPU::PixelShader* GetCurrentShader() const { return currentShader_; }
    GPU::ShaderProgram* GetCurrentProgram() const { return currentProgram_; }
    // The shared objects, for diagnostics.
    static GPU::RenderTarget2D* GetIntermediateTarget();
    static GPU::Texture2D* GetTransparentTexture();
    static GPU::PixelShader* GetBlendShader(BlenderCopyMode mode);

    static std::wstring defaultPixelShaderProfile_;

protected:
    // The weights ProcessFrame mixes the two pictures with through RenderDefaultCopy at this
    // level and opacity; false for a processor that draws otherwise (it is never batched).
    virtual bool GetMixWeights(float level, float opacity, float& factorA, float& factorB) const;

private:
    // This frame's weights where it can be batched into target at that viewport.
    bool batchWeights(const GPU::RenderTarget2D& target, const GPU::Vector2DI& viewportOrigin,
                      const GPU::Vector2DI& viewportSize, float level, float opacity, float& factorA,
                      float& factorB) const;
    void RenderWithShader(GPU::Renderer& renderer, GPU::RenderTarget2D& target, GPU::Texture2D& a,
                          GPU::Texture2D& b, float factorA, float factorB, const GPU::Vector4DF& rectangleA,
                          const GPU::Vector4DF& rectangleB, const GPU::Vector2DI& viewportOrigin,
                          const GPU::Vector2DI& viewportSize);
    void RenderFixedFunction(GPU::Renderer& renderer, GPU::RenderTarget2D& target, GPU::Texture2D& a,
                             GPU::Texture2D& b, float factorB);
    // The mode's one-texture form over the viewport of the target, with the mode's blend equation
    // or, without blend, written as it is.
    bool DrawOntoForm(GPU::Renderer& renderer, GPU::RenderTarget2D& target, GPU::Texture2D& b, float factorB,
                      const GPU::Vector4DF& rectangleB, const GPU::Vector2DI& viewportOrigin,
                      const GPU::Vector2DI& viewportSize, bool blend);

    GPU::Blending blending_;
    BlenderCopyMode mode_ = BCM_None;
    GPU::PixelShader* currentShader_ = nullptr;
    GPU::ShaderProgram* currentProgram_ = nullptr;
};
