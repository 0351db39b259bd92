/*
 * Turns a parsed description into an effect and its per-use processors. The constructor edits the
 * shared description's shader text, so the declarations are in place before anything compiles.
 * Init supplies the renderer, Prepare compiles for it, and CreateProcessor returns null until that
 * has worked. Each frame the processor hands the parameter values to its runner, which then draws
 * the passes.
 */
#include "Effects/ShaderFXLoader/ShaderFXEffect.h"

#include "Effects/ShaderFXLoader/FXCore.h"
#include "Effects/ShaderFXLoader/FXProcessor.h"
#include "GPUService/RenderTarget2D.h"
#include "GPUService/Renderer.h"
#include "GPUService/ShaderFactory.h"

ShaderFXEffect::ShaderFXEffect(const std::shared_ptr<FXCore>& description) : FXDescribed(description)
{
    SetIconFilename(description_->get_icon_filename().c_str());
    SetName(description_->GetName().c_str());
    requiredGPULevel_ = description_->GetGPULevel();
    AddColorAdjustment(*description_);
}

ShaderFXEffect::~ShaderFXEffect() = default;

void ShaderFXEffect::AddColorAdjustment(FXCore& description)
{
    for (int p = 0; p < description.GetPasses().GetCount(); ++p)
    {
        FXShader* shader = description.get_pixel_shader(p);
        if (!shader)
            continue;
        const std::wstring& code = shader->GetCode();
        // The search is plain text: the uniforms count as declared when all three names occur
        // anywhere in the code. The prefix holds them all, so a second effect built on the same
        // description does not add it again.
        if (code.find(L"apply_color_adjustment") == std::wstring::npos ||
            (code.find(L"red_adjustment") != std::wstring::npos &&
             code.find(L"green_adjustment") != std::wstring::npos &&
             code.find(L"blue_adjustment") != std::wstring::npos))
            continue;
        // GLSL is what our shader layer compiles: uniforms and vec types.
        const bool uniforms = ShaderFactory::GetShaderType() != 0;
        // Type 0 gets plain globals and float4, type 2 uniforms and vec4, other types uniforms
        // with float4.
        std::wstring prefix =
            uniforms ? L"uniform float red_adjustment;\nuniform float green_adjustment;\nuniform "
                       L"float blue_adjustment;\n"
                     : L"float red_adjustment;\nfloat green_adjustment;\nfloat blue_adjustment;\n";
        prefix += ShaderFactory::GetShaderType() == 2
                      ? L"vec4 apply_color_adjustment(vec4 color)\n{\n\treturn vec4(color.rgb * "
                        L"vec3(red_adjustment, "
                        L"green_adjustment, blue_adjustment), color.a);\n}\n"
                      : L"float4 apply_color_adjustment(float4 color)\n{\n\treturn float4(color.rgb * "
                        L"float3(red_adjustment, green_adjustment, blue_adjustment), color.a);\n}\n";
        shader->SetCode(prefix + code);
    }
}

bool ShaderFXEffect::Init(GPU::Renderer& renderer)
{
    bind(renderer);
    // Back to NotYet, so that an earlier success or failure does not stand for the new renderer.
    compiled_ = Compiled::NotYet;
    return true;
}

bool ShaderFXEffect::Prepare()
{
    // Without a renderer the state stays NotYet and a later call can still compile; a failure is
    // kept until the next Init.
    if (compiled_ == Compiled::NotYet && renderer_)
        compiled_ = compile() ? Compiled::Yes : Compiled::Failed;
    return compiled_ == Compiled::Yes;
}

Processor* ShaderFXEffect::CreateProcessor()
{
    return renderer_ && Prepare() ? new ShaderFXProcessor(*renderer_, *description_) : nullptr;
}

ShaderFXProcessor::ShaderFXProcessor(GPU::Renderer& renderer, const FXCore& description)
    : FXRunning(renderer, description)
{
}

ShaderFXProcessor::~ShaderFXProcessor() = default;

bool ShaderFXProcessor::ProcessFrame(GPU::Renderer& renderer, GPU::RenderTarget2D* target,
                                     GPU::Texture2D* input, const RenderTargetProperties& properties,
                                     int count, float* values)
{
    // Runs before the input test, so the variables keep following the parameters in frames that
    // draw nothing.
    runner_->FXProcessFrame(count, values);
    if (!input || !target || !runner_->IsUsable())
        return false;
    runner_->PrepareTargets(properties);
    // The result is held so that the targets are released whether the passes drew or not.
    const bool drawn = runner_->RenderPasses(renderer, *target, input, nullptr, nullptr);
    runner_->ReleaseTargets();
    return drawn;
}
