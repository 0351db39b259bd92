/*
 * Creates a shader in a fixed order: the object, its source, its back end, then compilation. The
 * back end must be in place first, because compile returns an error without one. A failure is kept
 * as the shader's status.
 */
#include "GPUService/ShaderCG.h"

namespace GPU
{

VertexShaderCG* VertexShaderCG::Create(Renderer& renderer, const std::wstring& source, CGprofile profile)
{
    auto* shader = new VertexShaderCG(renderer);
    shader->source_ = source;
    shader->implementation_ = new VertexShaderImplCGPlatformSpecific(*shader, renderer, profile);
    int result = shader->compile(source);
    if (result != 0)
        shader->SetStatus(result);
    return shader;
}

PixelShaderCG* PixelShaderCG::Create(Renderer& renderer, const std::wstring& source, CGprofile profile)
{
    auto* shader = new PixelShaderCG(renderer);
    shader->source_ = source;
    shader->implementation_ = new PixelShaderImplCGPlatformSpecific(*shader, renderer, profile);
    int result = shader->compile(source);
    if (result != 0)
        shader->SetStatus(result);
    return shader;
}

} // namespace GPU
