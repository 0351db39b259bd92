/*
 * Moves and shrinks a textured quad at random to shake the input picture. Start builds the
 * surface; ProcessFrame then compares time_ with the last jolt, picks a new jolt when the interval
 * has run out, and tells Draw whether the jolt is still showing. The jolt's offset and size stay
 * in members between frames, so one jolt holds still until the next replaces it.
 */
#include "Effects/EarthQuake/EarthQuakeProcessor.h"

#include <cstdlib>

#include "GPUService/GPUSurface.h"
#include "GPUService/Mapping.h"
#include "GPUService/Mesh.h"
#include "GPUService/RenderTarget2D.h"
#include "GPUService/Renderer.h"

namespace
{
// One value of rand() scaled into [0, 1).
float NextRandom()
{
    return static_cast<float>(std::rand()) * (1.0f / 2147483648.0f);
}
} // namespace

EarthQuakeProcessor::~EarthQuakeProcessor()
{
    Stop();
}

bool EarthQuakeProcessor::Start(GPU::Renderer& renderer, double&)
{
    // A second Start without a Stop would otherwise leak the surface.
    Stop();
    // Lies far enough back that a first frame at time 0 jolts at once: 1.0 exceeds the longest
    // interval, 0.25 at speed 0.
    lastJolt_ = -1.0;
    surface_ = new GPUSurface(renderer, 1, GPU::MeshArraysConfiguration(false, false, {GPU::TCT_2D}),
                              GPU::Vector2DF(1.0f, 1.0f), GPU::Vector2DF(1.0f, 1.0f));
    GPU::Mapping* mapping = surface_->GetMapping();
    mapping->SetColorCombination(0,
                                 GPU::SamplerColorCombination(GPU::SCF_Replace, GPU::SCA_TextureColor,
                                                              GPU::SCA_TextureColor, GPU::SCA_TextureColor));
    mapping->SetAlphaCombination(0, GPU::SamplerAlphaCombination(GPU::SAF_Replace, GPU::SAA_Texture,
                                                                 GPU::SAA_Texture, GPU::SAA_Texture));
    return true;
}

void EarthQuakeProcessor::Stop()
{
    delete surface_;
    // Null makes a repeated Stop harmless and lets ProcessFrame turn frames down until the next
    // Start.
    surface_ = nullptr;
}

bool EarthQuakeProcessor::ProcessFrame(GPU::Renderer& renderer, GPU::RenderTarget2D* target,
                                       GPU::Texture2D* input, const RenderTargetProperties& properties,
                                       int count, float* values)
{
    if (!IsUsable(input) || !target || !surface_)
        return false;
    float strength = count >= 1 && values ? values[0] : 0.0f;
    float speed = count >= 2 && values ? values[1] : 0.0f;
    // Speed 0.5 gives 0.125 between jolts; at speed 1 the interval is 0 and any advance of time
    // brings a new jolt.
    double interval = (1.0 - speed) * 0.25;
    if (time_ - lastJolt_ > interval)
    {
        lastJolt_ = time_;
        float a = strength * 0.25f;
        // Separate statements fix which number of the sequence goes to x, y and size, so a given
        // seed repeats the same jolts.
        float r1 = NextRandom();
        float r2 = NextRandom();
        float r3 = NextRandom();
        // With strength 0.5, a is 0.125: r1 = 0.75 shifts by 0.5 * 0.125 = 0.0625, and r3 = 0.2
        // gives the size 2 - 0.1 = 1.9.
        joltX_ = (2.0f * r1 - 1.0f) * a;
        joltY_ = (2.0f * r2 - 1.0f) * a;
        joltSize_ = 2.0f + a * (r3 - 1.0f);
    }
    // Without strength every jolt is the full frame: the input passes through, one pass saved.
    if (strength == 0.0f)
        return false;
    const bool shaken = interval / 3.0 >= time_ - lastJolt_;
    return Guarded(renderer, [&] { return Draw(renderer, *target, *input, properties, shaken); });
}

bool EarthQuakeProcessor::Draw(GPU::Renderer& renderer, GPU::RenderTarget2D& target, GPU::Texture2D& input,
                               const RenderTargetProperties& properties, bool shaken)
{
    if (renderer.BeginScene(target) != 0)
    {
        renderer.EndScene();
        return false;
    }
    // Black shows wherever the moved quad leaves the target uncovered.
    renderer.ClearColorBuffer(GPU::Color(0.0f, 0.0f, 0.0f, 1.0f));
    renderer.SetRenderState(GPU::RST_Blending, false);
    renderer.SetBlending(GPU::Blending(GPU::BF_Add, GPU::BSF_One, GPU::BDF_Zero));
    surface_->SetTexture(0, input);

    // Corners in the surface's order: top-left, bottom-left, top-right, bottom-right.
    float x = 0.0f, y = 0.0f, half = 1.0f;
    if (shaken)
    {
        x = joltX_;
        y = joltY_;
        // The full frame spans -1 to 1, hence size 2; a size of 1.9 gives a half of 0.95.
        half = joltSize_ / 2.0f;
    }
    // Shrunk during a jolt: filtered; full frame: texel for pixel when the sizes match.
    MatchFiltering(*surface_->GetMapping(), 0, input,
                   half == 1.0f && x == 0.0f && y == 0.0f ? target.GetSize() : GPU::Vector2DI(0, 0));
    const float corners[4][2] = {
        {x - half, y + half}, {x - half, y - half}, {x + half, y + half}, {x + half, y - half}};
    GPU::Mesh* mesh = surface_->GetMesh();
    // Written for unshaken frames too, since the mesh still holds the corners of the frame before.
    for (int v = 0; v < 4; ++v)
    {
        mesh->positions[3 * v] = corners[v][0];
        mesh->positions[3 * v + 1] = corners[v][1];
        mesh->positions[3 * v + 2] = 0.0f;
    }
    // Has to come after the position writes and before Display, which would otherwise draw the old
    // corners.
    mesh->UpdateVertexBuffer();
    surface_->Display(properties.size);
    renderer.EndScene();
    return true;
}
