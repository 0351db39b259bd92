/*
 * Turns shader descriptions into crossfader transitions and renders them. The loader reads the
 * list and adds one transition per description to the library, and each transition creates
 * processors that draw the frames. A processor first mixes the two inputs, then runs the
 * description's passes over that mix, unless the level is exactly 1 or its passes are unusable.
 */
#include "Transitions/ShaderFX/TransitionShaderFX.h"

#include <boost/intrusive_ptr.hpp>

#include "Effects/ShaderFXLoader/FXCore.h"
#include "Effects/ShaderFXLoader/FXProcessor.h"
#include "Framework/Path.h"
#include "Framework/Trace.h"
#include "GPU/RenderTargetPool.h"
#include "GPUService/RenderTarget2D.h"
#include "GPUService/Renderer.h"
#include "Transitions/TransitionLibrary.h"

// The transition makes its own copy of the description, so changing or releasing the loader's list
// later doesn't alter this one.
TransitionShaderFX::TransitionShaderFX(const FXCore& description)
    : FXDescribed(std::make_shared<FXCore>(description))
{
    SetName(description_->GetName().c_str());
    requiredGPULevel_ = description_->GetGPULevel();
}

TransitionShaderFX::~TransitionShaderFX() = default;

Processor* TransitionShaderFX::CreateProcessor()
{
    // Gives null until a renderer is set, so callers must check the result.
    return renderer_ ? new TransitionShaderFXProcessor(*renderer_, *description_) : nullptr;
}

TransitionShaderFXProcessor::TransitionShaderFXProcessor(GPU::Renderer& renderer, const FXCore& description)
    : FXRunning(renderer, description)
{
}

TransitionShaderFXProcessor::~TransitionShaderFXProcessor() = default;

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
    // Holds the pooled target until the function returns; the passes read the mix through the raw
    // pointer below, so this reference must outlive them.
    boost::intrusive_ptr<GPU::RenderTarget2D> pooled;
    GPU::RenderTarget2D* intermediate = target;
    if (!full)
    {
        pooled = RenderTargetPool::Instance()->Allocate(properties);
        if (!pooled)
            return false;
        intermediate = pooled.get();
    }
    // The weights add up to 1: a mix of 0.25 takes 0.75 of a and 0.25 of b. When full, this draws
    // straight into the target and is the whole picture; otherwise it goes to the intermediate,
    // which the passes read while they write the target.
    RenderDefaultCopy(renderer, intermediate, a, b, 1.0f - mix, mix, rectangleA, rectangleB, viewportOrigin,
                      viewportSize);
    if (full)
        return true;
    // A description need not use the level, so the variable may be absent. It is set before the
    // frame is processed, so that this frame's values can depend on it.
    if (FXVariable* transLevel = runner_->GetBuiltin("trans_level"))
        transLevel->update_value(level, 0.0f, nullptr, nullptr);
    runner_->FXProcessFrame(count, values);
    // The passes' own targets are held only around the rendering: prepared for these properties,
    // used, then released in the same frame.
    runner_->PrepareTargets(properties);
    runner_->RenderPasses(renderer, *target, a, b, intermediate);
    runner_->ReleaseTargets();
    return true;
}

bool TransitionShaderFXLoader::Initialize(TransitionLibrary* library)
{
    // A negative result means failure, and nothing is registered then. An empty list still
    // succeeds and adds no transitions.
    if (list_.initialize(Path(L"tx:", true)) < 0)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Could not initialize ShaderFX list");
        return false;
    }
    // Without a library the descriptions are still read and stay available through GetList.
    if (!library)
        return true;
    for (int i = 0; i < list_.get_shader_fx_count(); ++i)
    {
        std::shared_ptr<FXCore> description = list_.get_shader_fx(i);
        library->Add(*new TransitionShaderFX(*description), description->GetCategory().c_str());
    }
    return true;
}
