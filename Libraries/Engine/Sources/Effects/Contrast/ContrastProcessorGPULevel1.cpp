/*
 * Applies brightness and contrast in a single shader pass. The constructor builds the shader and
 * program, which last until destruction, while Start and Stop only create and free the surface.
 * ProcessFrame derives v and k and has Draw render them; GetColourStage instead returns the same
 * calculation as a shader function with its parameters.
 */
#include "Effects/Contrast/ContrastProcessorGPULevel1.h"

#include <string>

#include "Effects/Contrast/Contrast.h"
#include "Effects/Contrast/ContrastValues.h"
#include "GPUService/GPUSurface.h"
#include "GPUService/Mapping.h"
#include "GPUService/RenderTarget2D.h"
#include "GPUService/Renderer.h"
#include "GPUService/Shader.h"
#include "GPUService/ShaderFactory.h"
#include "GPUService/ShaderProgram.h"

ContrastProcessorGPULevel1::ContrastProcessorGPULevel1(GPU::Renderer& renderer, Contrast& effect)
    : BuiltInProcessor(renderer), effect_(effect)
{
    std::wstring source = Contrast::GetShaderSource();
    shader_ = ShaderFactory::CreatePixelShader(renderer, source, ShaderFactory::defaultPixelShaderProfile_);
    // If the shader could not be created, program_ is not built here, and the later checks test
    // both pointers.
    if (shader_)
        program_ = ShaderFactory::CreateShaderProgram(*shader_);
}

ContrastProcessorGPULevel1::~ContrastProcessorGPULevel1()
{
    Stop();
    // The program was built from the shader, so it is deleted first.
    delete program_;
    delete shader_;
}

bool ContrastProcessorGPULevel1::Start(GPU::Renderer& renderer, double&)
{
    // Frees the surface of an earlier Start; the shader and program stay and need no rebuilding.
    Stop();
    surface_ = new GPUSurface(renderer, 1, GPU::MeshArraysConfiguration(true, false, {GPU::TCT_2D}),
                              GPU::Vector2DF(1.0f, 1.0f), GPU::Vector2DF(1.0f, 1.0f));
    return surface_->GetStatus() == 0;
}

void ContrastProcessorGPULevel1::Stop()
{
    delete surface_;
    surface_ = nullptr;
}

bool ContrastProcessorGPULevel1::ProcessFrame(GPU::Renderer& renderer, GPU::RenderTarget2D* target,
                                              GPU::Texture2D* input, const RenderTargetProperties& properties,
                                              int count, float* values)
{
    if (!IsUsable(input) || !target || !surface_)
        return false;
    float v = 0.0f, k = 0.0f;
    if (!ContrastValues(effect_, count, values, v, k))
        return false;
    return Guarded(renderer, [&] { return Draw(renderer, *target, *input, properties, v, k); });
}

bool ContrastProcessorGPULevel1::GetColourStage(int count, const float* values, ColourStage& stage)
{
    float v = 0.0f, k = 0.0f;
    // Without the compiled program or valid values no stage is offered, and the caller's stage
    // stays untouched.
    if (!shader_ || !program_ || !ContrastValues(effect_, count, values, v, k))
        return false;
    // The shader's own formula.
    stage.function = "vec4 stage(vec4 c, vec4 p)\n"
                     "{\n"
                     "    return vec4(clamp((c.rgb + vec3(p.x)) * (1.0 + p.y), 0.0, 1.0), c.a);\n"
                     "}\n";
    // The function reads v as p.x and k as p.y and ignores the last two. With v = -0.2 and k =
    // 0.5, a channel of 0.6 becomes 0.4 * 1.5 = 0.6.
    stage.parameters = GPU::Vector4DF(v, k, 0.0f, 0.0f);
    return true;
}

bool ContrastProcessorGPULevel1::Draw(GPU::Renderer& renderer, GPU::RenderTarget2D& target,
                                      GPU::Texture2D& input, const RenderTargetProperties& properties,
                                      float v, float k)
{
    if (renderer.BeginScene(target) != 0)
    {
        renderer.EndScene();
        return false;
    }
    renderer.SetRenderState(GPU::RST_DepthTest, false);
    // The shader already computes the final colour and alpha, so its output has to replace the
    // target's content rather than mix with it.
    renderer.SetRenderState(GPU::RST_Blending, false);
    // Without a program the surface is still displayed, but v and k have no effect.
    if (shader_ && program_)
    {
        // The names have to match the uniforms declared in Contrast::GetShaderSource.
        shader_->SetParameter(GPU::ShaderFloat("brightness", v));
        shader_->SetParameter(GPU::ShaderFloat("contrast", k));
        renderer.BindShaderProgram(*program_, false);
    }
    surface_->SetTexture(0, input);
    MatchFiltering(*surface_->GetMapping(), 0, input, target.GetSize());
    surface_->Display(properties.size);
    renderer.EndScene();
    return true;
}
