#pragma once

#include <exception>

#include "GPU/Common/Vector2DF.h"
#include "GPU/Common/Vector2DI.h"
#include "GPU/Common/Vector4DF.h"
#include "GPUService/RenderTargetProperties.h"

namespace GPU
{
class Mapping;
class Renderer;
class RenderTarget2D;
class Texture2D;
} // namespace GPU

// A change of each pixel's colour that reads nothing but that pixel of the input picture: the
// layer blender can apply it while it mixes the layer, in place of the effect's own pass.
struct ColourStage
{
    // GLSL text of "vec4 stage(vec4 c, vec4 p)": the colour made of input colour c (not
    // premultiplied, as sampled), p the parameters. Programs are made per text.
    const char* function = nullptr;
    GPU::Vector4DF parameters;
};

// The per-use half of an effect: bound to the engine's renderer, it draws one input texture into
// an output render target every frame. Engine thread only.
class Processor
{
public:
    explicit Processor(GPU::Renderer& renderer) : renderer_(renderer) {}
    virtual ~Processor() = default;
    Processor(const Processor&) = delete;
    Processor& operator=(const Processor&) = delete;

    // True for processors that make their own output texture (second ProcessFrame).
    virtual bool ProvidesOwnOutput() { return false; }
    virtual bool Start(GPU::Renderer& renderer, double& time) = 0;
    virtual void Stop() = 0;
    virtual void BeforeFrame(double& time) = 0;
    // True when the target holds the result; false lets the caller pass the input through.
    virtual bool ProcessFrame(GPU::Renderer& renderer, GPU::RenderTarget2D* target, GPU::Texture2D* input,
                              const RenderTargetProperties& properties, int count, float* values);
    virtual GPU::Texture2D* ProcessFrame(GPU::Renderer& renderer, GPU::Texture2D* input,
                                         const RenderTargetProperties& properties, int count, float* values);
    virtual bool ProcessFrame(GPU::Renderer& renderer, GPU::RenderTarget2D* target, GPU::Texture2D* a,
                              GPU::Texture2D* b, const float& levelA, const float& levelB,
                              const GPU::Vector2DF& position, const GPU::Vector2DF& size, int count,
                              float* values);
    virtual void AfterFrame() = 0;
    // The colour stage that the first ProcessFrame draws at these values, for a processor whose
    // drawing is one; false where it draws anything else or nothing at these values (the caller
    // then draws, or passes the input through, as before). The stage gives the same picture as
    // the pass where the input is drawn texel for pixel.
    virtual bool GetColourStage(int count, const float* values, ColourStage& stage);
    // True where the first ProcessFrame draws nothing at these values (the caller passes the
    // input through): a caller that would take a target for the draw need not take one.
    virtual bool PassesThroughAt(int count, const float* values) const
    {
        (void)count;
        (void)values;
        return false;
    }

    GPU::Renderer& GetRenderer() const { return renderer_; }
    bool DoStart(double& time) { return Start(renderer_, time); }
    void DoStop() { Stop(); }
    void DoBeforeFrame(double& time) { BeforeFrame(time); }
    bool DoProcessFrame(GPU::RenderTarget2D* target, GPU::Texture2D* input,
                        const RenderTargetProperties& properties, int count, float* values)
    {
        return ProcessFrame(renderer_, target, input, properties, count, values);
    }
    void DoAfterFrame() { AfterFrame(); }

    // A texture that exists and was made without error.
    static bool IsUsable(const GPU::Texture2D* texture);
    // Nearest sampling when the texture is drawn texel for pixel (the same picture, several times
    // cheaper on software renderers), linear otherwise.
    static void MatchFiltering(GPU::Mapping& mapping, unsigned char unit, const GPU::Texture2D& texture,
                               const GPU::Vector2DI& drawSize);
    // Runs one drawing step. An exception is logged ("Exception [%s]" or "Unknown exception"), a
    // crash report is written, a scene left open is ended and the step counts as not drawn, so the
    // caller never hands on a half-drawn target.
    template <class Draw> static bool Guarded(GPU::Renderer& renderer, Draw&& draw)
    {
        try
        {
            return draw();
        }
        catch (...)
        {
            ReportException(renderer);
        }
        return false;
    }

protected:
    // Called from a catch block.
    static void ReportException(GPU::Renderer& renderer);

    GPU::Renderer& renderer_;
};
