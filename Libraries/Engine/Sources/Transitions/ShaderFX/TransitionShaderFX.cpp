#include "Transitions/ShaderFX/TransitionShaderFX.h"

#include <boost/intrusive_ptr.hpp>

#include "Effects/ShaderFXLoader/FXCore.h"
#include "Effects/ShaderFXLoader/FXProcessor.h"
#include "Framework/Breakpad.h"
#include "Framework/Path.h"
#include "Framework/Trace.h"
#include "GPU/RenderTargetPool.h"
#include "GPUService/RenderTarget2D.h"
#include "GPUService/Renderer.h"
#include "Transitions/TransitionLibrary.h"

TransitionShaderFX::TransitionShaderFX(const FXCore& description)
    : Transition(L""), description_(std::make_shared<FXCore>(description))
{
    SetName(description_->GetName().c_str());
    requiredGPULevel_ = description_->GetGPULevel();
}

TransitionShaderFX::~TransitionShaderFX() = default;

bool TransitionShaderFX::Init(GPU::Renderer& renderer)
{
    renderer_ = &renderer;
    return description_->FXInit(renderer);
}

void TransitionShaderFX::Close()
{
    description_->FXClose();
    renderer_ = nullptr;
}

Processor* TransitionShaderFX::CreateProcessor()
{
    return renderer_ ? new TransitionShaderFXProcessor(*renderer_, *description_) : nullptr;
}

int TransitionShaderFX::GetParameterCount() const
{
    return description_->GetParameterCount();
}

const wchar_t* TransitionShaderFX::GetParameterName(int index) const
{
    return description_->GetParameterName(index);
}

float TransitionShaderFX::GetPameterDefault(int index) const
{
    return description_->GetPameterDefault(index);
}

bool TransitionShaderFX::DoesGenerateAlpha() const
{
    return description_->GeneratesAlpha();
}

TransitionShaderFXProcessor::TransitionShaderFXProcessor(GPU::Renderer& renderer, const FXCore& description)
    : TransitionProcessor(renderer), runner_(std::make_unique<FXProcessor>(renderer, description))
{
}

TransitionShaderFXProcessor::~TransitionShaderFXProcessor() = default;

bool TransitionShaderFXProcessor::Start(GPU::Renderer&, double& time)
{
    return runner_->FXStart(time);
}

void TransitionShaderFXProcessor::Stop()
{
    runner_->FXStop();
}

void TransitionShaderFXProcessor::BeforeFrame(double& time)
{
    runner_->FXBeforeFrame(time);
}

void TransitionShaderFXProcessor::AfterFrame()
{
    runner_->FXAfterFrame();
}

bool TransitionShaderFXProcessor::ProcessFrame(GPU::Renderer& renderer, GPU::RenderTarget2D* target,
                                               GPU::Texture2D* a, GPU::Texture2D* b,
                                               const RenderTargetProperties& properties, const float& level,
                                               const float& mix, const GPU::Vector4DF& rectangleA,
                                               const GPU::Vector4DF& rectangleB,
                                               const GPU::Vector2DI& viewportOrigin,
                                               const GPU::Vector2DI& viewportSize, const GPU::Vector2DF&,
                                               const GPU::Vector2DF&, int count, float* values)
{
    if (!a || !b || !target)
        return false;
    // A transition that could not be built shows the plain mix rather than half a picture.
    const bool full = level == 1.0f || !runner_->IsUsable();
    boost::intrusive_ptr<GPU::RenderTarget2D> pooled;
    GPU::RenderTarget2D* intermediate = target;
    if (!full)
    {
        pooled = RenderTargetPool::Instance()->Allocate(properties);
        if (!pooled)
            return false;
        intermediate = pooled.get();
    }
    RenderDefaultCopy(renderer, intermediate, a, b, 1.0f - mix, mix, rectangleA, rectangleB, viewportOrigin,
                      viewportSize);
    if (full)
        return true;
    if (FXVariable* transLevel = runner_->GetBuiltin("trans_level"))
        transLevel->update_value(level, 0.0f, nullptr, nullptr);
    runner_->FXProcessFrame(count, values);
    runner_->PrepareTargets(properties);
    Breakpad::Guard(__FILE_NAME__, __LINE__,
                    [&]
                    {
                        runner_->process_render_to_texture_passes(a, b);
                        if (renderer.BeginScene(*target) != 0)
                            return;
                        for (int p = 0; p < runner_->GetPassCount(); ++p)
                        {
                            if (!runner_->IsOutputPass(p) || !runner_->RunsPass(p))
                                continue;
                            if (!Breakpad::Guard(__FILE_NAME__, __LINE__,
                                                 [&] { runner_->shader_render_code(p, a, intermediate); }))
                                break;
                        }
                        renderer.EndScene();
                    });
    if (renderer.IsInScene())
        renderer.EndScene();
    runner_->ReleaseTargets();
    return true;
}

bool TransitionShaderFXLoader::Initialize(TransitionLibrary* library)
{
    if (list_.initialize(Path(L"tx:", true)) < 0)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Could not initialize ShaderFX list");
        return false;
    }
    if (!library)
        return true;
    for (int i = 0; i < list_.get_shader_fx_count(); ++i)
    {
        std::shared_ptr<FXCore> description = list_.get_shader_fx(i);
        library->Add(*new TransitionShaderFX(*description), description->GetCategory().c_str());
    }
    return true;
}
