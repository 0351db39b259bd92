#pragma once

#include <memory>

#include "Effects/ShaderFXLoader/FXDescribed.h"
#include "Framework/T_Singleton.h"
#include "Transitions/Transition.h"
#include "Transitions/TransitionProcessor.h"
#include "Effects/ShaderFXLoader/FXList.h"

class FXCore;
class TransitionLibrary;

// A crossfader transition described by a "shader_fx" file under "tx:": the ordinary mix of the
// two decks, then, while under way, the description's passes with deck A as "input_visual", the
// mixed picture as "input_visual_B" and the level in "trans_level".
class TransitionShaderFX : public FXDescribed<Transition>
{
public:
    explicit TransitionShaderFX(const FXCore& description);
    ~TransitionShaderFX() override;

    Processor* CreateProcessor() override;

    FXCore& GetDescription() const { return *description_; }
};

class TransitionShaderFXProcessor : public FXRunning<TransitionProcessor>
{
public:
    TransitionShaderFXProcessor(GPU::Renderer& renderer, const FXCore& description);
    ~TransitionShaderFXProcessor() override;

    using TransitionProcessor::ProcessFrame;
    // False when either input is missing. A processor whose description could not be built shows
    // the plain mix.
    bool ProcessFrame(GPU::Renderer& renderer, GPU::RenderTarget2D* target, GPU::Texture2D* a,
                      GPU::Texture2D* b, const RenderTargetProperties& properties, const float& level,
                      const float& mix, const GPU::Vector4DF& rectangleA, const GPU::Vector4DF& rectangleB,
                      const GPU::Vector2DI& viewportOrigin, const GPU::Vector2DI& viewportSize,
                      const GPU::Vector2DF& position, const GPU::Vector2DF& size, int count,
                      float* values) override;
};

// Reads "tx:" (and the user's "TXFiles") at start-up and registers the transitions. UI thread.
class TransitionShaderFXLoader : public T_Singleton<TransitionShaderFXLoader>
{
public:
    bool Initialize(TransitionLibrary* library);
    bool Release()
    {
        list_.release();
        return true;
    }
    FXList& GetList() { return list_; }

private:
    FXList list_;
};
