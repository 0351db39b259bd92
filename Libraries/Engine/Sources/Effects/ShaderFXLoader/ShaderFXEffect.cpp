#include "Effects/ShaderFXLoader/ShaderFXEffect.h"

#include "Effects/ShaderFXLoader/FXCore.h"
#include "Effects/ShaderFXLoader/FXProcessor.h"
#include "Framework/Breakpad.h"
#include "GPUService/RenderTarget2D.h"
#include "GPUService/Renderer.h"
#include "GPUService/ShaderFactory.h"

ShaderFXEffect::ShaderFXEffect(const std::shared_ptr<FXCore>& description)
    : Effect(L""), description_(description)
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
        if (code.find(L"apply_color_adjustment") == std::wstring::npos ||
            (code.find(L"red_adjustment") != std::wstring::npos &&
             code.find(L"green_adjustment") != std::wstring::npos &&
             code.find(L"blue_adjustment") != std::wstring::npos))
            continue;
        // GLSL is what our shader layer compiles: uniforms and vec types.
        const bool uniforms = ShaderFactory::GetShaderType() != 0;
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
    renderer_ = &renderer;
    return description_->FXInit(renderer);
}

void ShaderFXEffect::Close()
{
    description_->FXClose();
    renderer_ = nullptr;
}

Processor* ShaderFXEffect::CreateProcessor()
{
    return renderer_ ? new ShaderFXProcessor(*renderer_, *description_) : nullptr;
}

int ShaderFXEffect::GetParameterCount() const
{
    return description_->GetParameterCount();
}

const wchar_t* ShaderFXEffect::GetParameterName(int index) const
{
    return description_->GetParameterName(index);
}

float ShaderFXEffect::GetPameterDefault(int index) const
{
    return description_->GetPameterDefault(index);
}

bool ShaderFXEffect::DoesGenerateAlpha() const
{
    return description_->GeneratesAlpha();
}

ShaderFXProcessor::ShaderFXProcessor(GPU::Renderer& renderer, const FXCore& description)
    : Processor(renderer), runner_(std::make_unique<FXProcessor>(renderer, description))
{
}

ShaderFXProcessor::~ShaderFXProcessor() = default;

bool ShaderFXProcessor::Start(GPU::Renderer&, double& time)
{
    return runner_->FXStart(time);
}

void ShaderFXProcessor::Stop()
{
    runner_->FXStop();
}

void ShaderFXProcessor::BeforeFrame(double& time)
{
    runner_->FXBeforeFrame(time);
}

void ShaderFXProcessor::AfterFrame()
{
    runner_->FXAfterFrame();
}

bool ShaderFXProcessor::ProcessFrame(GPU::Renderer& renderer, GPU::RenderTarget2D* target,
                                     GPU::Texture2D* input, const RenderTargetProperties& properties,
                                     int count, float* values)
{
    runner_->FXProcessFrame(count, values);
    if (!input || !target || !runner_->IsUsable())
        return false;
    runner_->PrepareTargets(properties);
    bool drawn = false;
    Breakpad::Guard(__FILE_NAME__, __LINE__,
                    [&]
                    {
                        runner_->process_render_to_texture_passes(input, nullptr);
                        if (renderer.BeginScene(*target) != 0)
                            return;
                        drawn = true;
                        for (int p = 0; p < runner_->GetPassCount(); ++p)
                        {
                            if (!runner_->IsOutputPass(p) || !runner_->RunsPass(p))
                                continue;
                            if (!Breakpad::Guard(__FILE_NAME__, __LINE__,
                                                 [&] { runner_->shader_render_code(p, input, nullptr); }))
                                break;
                        }
                        renderer.EndScene();
                    });
    if (renderer.IsInScene())
        renderer.EndScene();
    runner_->ReleaseTargets();
    return drawn;
}
