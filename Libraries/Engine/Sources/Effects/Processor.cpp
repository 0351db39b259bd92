/*
 * Gives processors their default answers and shared helpers. A derived class overrides the form of
 * ProcessFrame it draws with; the others report that nothing was drawn. Guarded hands exceptions
 * to ReportException.
 */
#include "Effects/Processor.h"

#include "Framework/Breakpad.h"
#include "Framework/Trace.h"
#include "GPUService/Mapping.h"
#include "GPUService/Renderer.h"
#include "GPUService/Texture.h"

bool Processor::ProcessFrame(GPU::Renderer&, GPU::RenderTarget2D*, GPU::Texture2D*,
                             const RenderTargetProperties&, int, float*)
{
    return false;
}

GPU::Texture2D* Processor::ProcessFrame(GPU::Renderer&, GPU::Texture2D*, const RenderTargetProperties&, int,
                                        float*)
{
    return nullptr;
}

bool Processor::ProcessFrame(GPU::Renderer&, GPU::RenderTarget2D*, GPU::Texture2D*, GPU::Texture2D*,
                             const float&, const float&, const GPU::Vector2DF&, const GPU::Vector2DF&, int,
                             float*)
{
    return false;
}

bool Processor::IsUsable(const GPU::Texture2D* texture)
{
    // The null test comes first, as the other two read the texture.
    return texture && texture->GetStatus() == 0 && texture->GetImplementation() != nullptr;
}

void Processor::ReportException(GPU::Renderer& renderer)
{
    // The file and line reported are those of this call, not of the throw.
    Breakpad::ReportException(__FILE_NAME__, __LINE__);
    // The throwing draw's scene, if it is still open, ends here.
    GPU::SceneGuard scene(renderer);
}

void Processor::MatchFiltering(GPU::Mapping& mapping, unsigned char unit, const GPU::Texture2D& texture,
                               const GPU::Vector2DI& drawSize)
{
    // A 1920x1080 texture drawn at 1920x1080 gets point sampling; drawn at 1280x720 it gets
    // linear.
    const GPU::SamplerFilteringParameter mode =
        texture.GetSize() == drawSize ? GPU::SFP_Point : GPU::SFP_Linear;
    mapping.SetSamplerFiltering(unit, GPU::SamplerFiltering(mode, mode));
}

bool Processor::GetColourStage(int, const float*, ColourStage&)
{
    // The stage is left untouched, so callers must check the result before reading it.
    return false;
}
