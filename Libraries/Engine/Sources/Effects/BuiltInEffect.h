#pragma once

#include "Effects/Effect.h"
#include "Effects/Processor.h"
#include "GPUService/SamplerTypes.h"

class GPUSurface;
namespace GPU
{
class GraphicalObject;
class Quad;
} // namespace GPU

// The base of the effects built into the program: Init keeps the engine's renderer for the
// processors the effect makes and Close forgets it, so that an effect asked for a processor after
// its graph closed makes none rather than one drawing with a renderer that is gone.
class BuiltInEffect : public Effect
{
public:
    using Effect::Effect;
    bool Init(GPU::Renderer& renderer) override
    {
        renderer_ = &renderer;
        return true;
    }
    void Close() override { renderer_ = nullptr; }

protected:
    GPU::Renderer* renderer_ = nullptr; // not owned; set by Init
};

// The base of the built-in effects' processors: one input drawn into one target each frame, the
// frame's time kept from BeforeFrame, nothing to do after the frame.
class BuiltInProcessor : public Processor
{
public:
    using Processor::Processor;
    void BeforeFrame(double& time) override { time_ = time; }
    void AfterFrame() override {}

protected:
    // Value i of a frame's parameters; 0 when the caller passed fewer.
    static float Value(int count, const float* values, int i)
    {
        return values && count > i ? values[i] : 0.0f;
    }
    // A pass over the whole target: one texture unit, vertex colours, no normals; white vertices.
    static GPUSurface* NewFullSurface(GPU::Renderer& renderer);
    static void Combine(GPU::Mapping& mapping, const GPU::SamplerColorCombination& colour,
                        const GPU::SamplerAlphaCombination& alpha);
    // A render target of the processor's own that keeps its picture from frame to frame, at the
    // engine's working size; null when it cannot be made (the failure is logged).
    static GPU::RenderTarget2D* NewAccumulator(GPU::Renderer& renderer, const wchar_t* name);
    // Opens a scene on the target; false, with nothing left open, when it cannot be opened.
    static bool BeginScene(GPU::Renderer& renderer, GPU::RenderTarget2D& target);
    // Writes the x and y of four vertices (in the object's own vertex order) and uploads them.
    static void SetPositions(GPU::GraphicalObject& object, const float (&xy)[4][2]);
    // Writes the texture coordinates of four vertices (unit 0) and uploads them.
    static void SetTexels(GPU::GraphicalObject& object, const float (&uv)[4][2]);
    // Four points turned counter-clockwise by an angle (radians) around the origin.
    static void Turn(const float (&xy)[4][2], float angle, float (&turned)[4][2]);
    // A quad of the whole picture on a shared mapping, 2 x 2 clip units, one set of texture
    // coordinates, with or without vertex colours.
    static GPU::Quad* NewQuad(GPU::Renderer& renderer, GPU::Mapping& mapping, bool colours);
    // One scene that copies a texture over the whole target with `surface`.
    static bool CopyScene(GPU::Renderer& renderer, GPU::RenderTarget2D& target, GPUSurface& surface,
                          GPU::Texture2D& texture, const RenderTargetProperties& properties);

    double time_ = 0.0; // of the frame being drawn
};

// A built-in processor that moves with the time between frames: BeforeFrame keeps the elapsed
// time since the previous frame (or since Start, which calls ResetClock).
class FrameDeltaProcessor : public BuiltInProcessor
{
public:
    using BuiltInProcessor::BuiltInProcessor;
    void BeforeFrame(double& time) override
    {
        frameDelta_ = time - lastTime_;
        lastTime_ = time;
        time_ = time;
    }

protected:
    void ResetClock(double time)
    {
        lastTime_ = time;
        frameDelta_ = 0.0;
    }
    double lastTime_ = 0.0;
    double frameDelta_ = 0.0; // seconds
};

// The texture-combiner settings the built-in effects use.
namespace Combiners
{
inline GPU::SamplerColorCombination TextureColour()
{
    return {GPU::SCF_Replace, GPU::SCA_TextureColor, GPU::SCA_TextureColor, GPU::SCA_TextureColor};
}
inline GPU::SamplerColorCombination VertexColour()
{
    return {GPU::SCF_Replace, GPU::SCA_PreviousColor, GPU::SCA_PreviousColor, GPU::SCA_PreviousColor};
}
inline GPU::SamplerColorCombination VertexTimesTexture()
{
    return {GPU::SCF_Modulate, GPU::SCA_TextureColor, GPU::SCA_PreviousColor, GPU::SCA_TextureColor};
}
inline GPU::SamplerColorCombination VertexMinusTexture()
{
    return {GPU::SCF_Subtract, GPU::SCA_PreviousColor, GPU::SCA_TextureColor, GPU::SCA_TextureColor};
}
inline GPU::SamplerAlphaCombination TextureAlpha()
{
    return {GPU::SAF_Replace, GPU::SAA_Texture, GPU::SAA_Texture, GPU::SAA_Texture};
}
inline GPU::SamplerAlphaCombination VertexAlpha()
{
    return {GPU::SAF_Replace, GPU::SAA_Previous, GPU::SAA_Previous, GPU::SAA_Previous};
}
inline GPU::SamplerAlphaCombination VertexTimesTextureAlpha()
{
    return {GPU::SAF_Modulate, GPU::SAA_Texture, GPU::SAA_Previous, GPU::SAA_Texture};
}
} // namespace Combiners
