/*
 * Fills the target with four copies of the picture that meet at a movable split point. Start makes
 * four quads on one shared mapping, and Draw binds the input to that mapping once, then moves the
 * corners of each quad before showing it. started_ gates ProcessFrame between Start and Stop.
 */
#include "Effects/Mirror/MirrorProcessor.h"

#include "GPUService/Mapping.h"
#include "GPUService/Mesh.h"
#include "GPUService/RenderTarget2D.h"
#include "GPUService/Renderer.h"
#include "GPUService/Shapes/Quad.h"

MirrorProcessor::~MirrorProcessor()
{
    Stop();
}

bool MirrorProcessor::Start(GPU::Renderer& renderer, double&)
{
    Stop();
    mapping_ = GPU::Mapping::Create(renderer, 1);
    // The 2 by 2 size is only a starting shape: Draw overwrites all four corners every frame.
    for (auto& quad : quads_)
        quad = new GPU::Quad(renderer, *mapping_, GPU::MeshArraysConfiguration(false, false, {GPU::TCT_2D}),
                             GPU::Vector2DI(1, 1), GPU::Vector2DF(2.0f, 2.0f));
    started_ = true;
    return true;
}

void MirrorProcessor::Stop()
{
    for (auto& quad : quads_)
    {
        delete quad;
        quad = nullptr;
    }
    delete mapping_;
    mapping_ = nullptr;
    started_ = false;
}

bool MirrorProcessor::ProcessFrame(GPU::Renderer& renderer, GPU::RenderTarget2D* target,
                                   GPU::Texture2D* input, const RenderTargetProperties&, int count,
                                   float* values)
{
    if (!IsUsable(input) || !target || !started_)
        return false;
    // A missing parameter counts as 0, which puts the split point on the left or top edge.
    float x = count >= 1 && values ? values[0] : 0.0f;
    float y = count >= 2 && values ? values[1] : 0.0f;
    return Guarded(renderer, [&] { return Draw(renderer, *target, *input, x, y); });
}

bool MirrorProcessor::Draw(GPU::Renderer& renderer, GPU::RenderTarget2D& target, GPU::Texture2D& input,
                           float x, float y)
{
    if (renderer.BeginScene(target) != 0)
    {
        renderer.EndScene();
        return false;
    }
    renderer.SetBlending(GPU::Blending(GPU::BF_Add, GPU::BSF_One, GPU::BDF_Zero));
    mapping_->SetSamplerTexture(0, input);
    // Parameters run 0 to 1 from the top left, while clip space runs -1 to 1 with y upwards. So x
    // 0.25 and y 0.25 become px -0.5 and py 0.5.
    const float px = 2.0f * x - 1.0f;
    const float py = 1.0f - 2.0f * y;
    // The outer x and y of each quad; its inner corner is always the split point. Vertex order:
    // top-left, top-right, bottom-left, bottom-right of the picture it holds.
    const float outer[4][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}};
    for (int q = 0; q < 4; ++q)
    {
        const float ox = outer[q][0];
        const float oy = outer[q][1];
        // The picture's right edge lies on px and its top edge on py in all four quads, so
        // neighbours meet along equal texels. An outer x of 1 puts the picture's left edge on the
        // right, which mirrors it.
        const float vertices[4][2] = {{ox, py}, {px, py}, {ox, oy}, {px, oy}};
        GPU::Mesh* mesh = quads_[q]->GetMesh();
        for (int v = 0; v < 4; ++v)
        {
            mesh->positions[3 * v] = vertices[v][0];
            mesh->positions[3 * v + 1] = vertices[v][1];
            mesh->positions[3 * v + 2] = 0.0f;
        }
        // The positions were changed in the mesh's own array; the vertex buffer must be refreshed
        // before Display.
        mesh->UpdateVertexBuffer();
        quads_[q]->Display();
    }
    renderer.EndScene();
    return true;
}
