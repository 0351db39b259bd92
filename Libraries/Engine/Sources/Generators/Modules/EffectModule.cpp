/*
 * Runs one effect of the effect library as a generator pass. Loading resolves the texture and the
 * effect by name, Start creates the effect's processor and a surface for plain copies, and Process
 * computes four values from the parameters and the bass and lets the processor draw. The caller's
 * scene on the target is closed around that work and opened again afterwards, whether it succeeds
 * or throws.
 */
#include "Generators/Modules/EffectModule.h"

#include "Effects/Effect.h"
#include "Effects/EffectLibrary.h"
#include "Effects/Processor.h"
#include "Framework/Breakpad.h"
#include "Framework/Trace.h"
#include "GPUService/GPUSurface.h"
#include "GPUService/RenderTarget2D.h"
#include "GPUService/RenderTargetProperties.h"
#include "GPUService/Renderer.h"
#include "GPUService/Texture.h"
#include "Generators/GeneratorInputs.h"
#include "Generators/GeneratorTextures.h"

EffectModuleProcessor::~EffectModuleProcessor()
{
    Stop();
}

bool EffectModuleProcessor::LoadParameterRessources(const std::wstring& name, const std::wstring& value)
{
    if (name == L"texture")
    {
        findTextureByName(value, texture_);
        return true;
    }
    if (name == L"name")
    {
        name_.InitFromString(value);
        // Overwrites the earlier effect even when nothing is found; the null result then makes
        // Start refuse.
        effect_ = EffectLibrary::Instance()->FindByName(value.c_str(), nullptr);
        if (effect_)
            return true;
        Trace::UserLog(__FILE_NAME__, __LINE__,
                       L"GENERATORS: EffectModuleProcessor could not find effect: %ls", value.c_str());
        return false;
    }
    for (int k = 0; k < 4; ++k)
    {
        // Parameter names count from 1 while the arrays count from 0: "param1" and
        // "param1_bass_influence" both land at index 0.
        const std::wstring param = L"param" + std::to_wstring(k + 1);
        if (name == param)
        {
            params_[k].InitFromString(value);
            return true;
        }
        if (name == param + L"_bass_influence")
        {
            influences_[k].InitFromString(value);
            return true;
        }
    }
    return false;
}

bool EffectModuleProcessor::Start(double time)
{
    if (!texture_ || !effect_ || !renderer_)
        return false;
    Stop();
    processor_ = effect_->CreateProcessor();
    if (!processor_)
        return false;
    // Made on every start, since only the return value of ProcessFrame tells whether a frame needs
    // the copy.
    passThrough_ = new GPUSurface(*renderer_, 1, GPU::MeshArraysConfiguration(true, false, {GPU::TCT_2D}),
                                  GPU::Vector2DF(1.0f, 1.0f), GPU::Vector2DF(1.0f, 1.0f));
    double at = time;
    return processor_->Start(*renderer_, at);
}

void EffectModuleProcessor::Stop()
{
    if (processor_)
    {
        // The processor is stopped before it is deleted, and the null pointer turns later Process
        // calls into no-ops.
        processor_->Stop();
        delete processor_;
        processor_ = nullptr;
    }
    delete passThrough_;
    passThrough_ = nullptr;
}

void EffectModuleProcessor::Values(float bass, float (&values)[4]) const
{
    // The sum is not clamped: a parameter of 0.5 with an influence of 0.4 gives 0.6 at a bass of
    // 0.25, and a negative influence lowers the value.
    for (int k = 0; k < 4; ++k)
        values[k] = params_[k].Get() + influences_[k].Get() * bass;
}

void EffectModuleProcessor::Process(double time, GPU::RenderTarget2D* target,
                                    const RenderTargetProperties& properties)
{
    // Returns before EndScene, so the caller's scene stays open untouched.
    if (!processor_ || !target)
        return;
    // The caller has a scene open on the target; it is ended here so that the processor, and the
    // copy below, can begin their own.
    renderer_->EndScene();
    try
    {
        float bass = 0.0f;
        // A failed lookup counts as silence, whatever it may have written to the variable.
        if (!GeneratorInputs::ChannelValue(L"audio:0:bass", bass))
            bass = 0.0f;
        float values[4];
        Values(bass, values);
        GPU::Texture2D* input = texture_->GetGPUTexture();
        double at = time;
        processor_->BeforeFrame(at);
        const bool drawn = processor_->ProcessFrame(*renderer_, target, input, properties, 4, values);
        processor_->AfterFrame();
        // An effect at its neutral values draws nothing and leaves its input to the caller: the
        // input is the pass's picture then.
        if (!drawn && input && renderer_->BeginScene(*target) == 0)
        {
            renderer_->SetRenderState(GPU::RST_DepthTest, false);
            renderer_->SetBlending(GPU::Blending(GPU::BF_Add, GPU::BSF_One, GPU::BDF_Zero));
            passThrough_->SetTexture(0, *input);
            passThrough_->Display(properties.size);
            renderer_->EndScene();
        }
    }
    catch (...)
    {
        Breakpad::ReportException(__FILE_NAME__, __LINE__);
        // The exception may have come from inside a scene or between two; ending only an open one
        // keeps the calls paired for the BeginScene below.
        if (renderer_->IsInScene())
            renderer_->EndScene();
    }
    // Reached on the normal path and after a caught exception alike, so the caller gets back an
    // open scene.
    renderer_->BeginScene(*target);
}
