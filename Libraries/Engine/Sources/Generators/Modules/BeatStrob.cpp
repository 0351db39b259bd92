/*
 * Shows a texture over the whole frame at the marks of a rhythmic pattern and clears the frame to
 * black otherwise. Each Process call triggers the pattern, which advances its position by the
 * elapsed time and tempo, realigns it on beats and lets OnPosUpdated set the value that Process
 * tests. Start must set the pattern's clock before the first trigger.
 */
#include "Generators/Modules/BeatStrob.h"

#include <cmath>

#include "Framework/TimeService.h"
#include "GPUService/Mapping.h"
#include "GPUService/Renderer.h"
#include "GPUService/Shapes/Quad.h"
#include "GPUService/TransformationMatrix.h"
#include "Generators/GeneratorInputs.h"

void StrobPattern::Start()
{
    position_ = previousPosition_ = 0.0f;
    lastTime_ = TimeService::Instance()->GetTime();
}

void StrobPattern::Trigger()
{
    TriggerAt(TimeService::Instance()->GetTime(), GeneratorInputs::IsBeatTime(), GeneratorInputs::Tempo());
}

void StrobPattern::TriggerAt(double now, bool beat, float tempo)
{
    // A tempo of 0 or less (none known) counts as the default tempo rather than dividing by it.
    if (tempo <= 0.0f)
        tempo = 120.0f;
    const float unit = 120.0f / tempo;
    // One unit of position lasts two beats at any positive tempo: one second at 120, two at 60.
    position_ = static_cast<float>(position_ + (now - lastTime_) / unit);
    // A beat close to either end of the pattern snaps it to the start, which removes drift; beats
    // elsewhere change nothing.
    if (beat && (std::abs(position_ - length_) < 0.1f || std::abs(position_) < 0.1f))
        position_ = 0.0f;
    if (position_ >= length_)
        position_ = 0.0f;
    // Must run before previousPosition_ is overwritten, since the marks are found by comparing the
    // two positions.
    OnPosUpdated();
    previousPosition_ = position_;
    lastTime_ = now;
}

void SimpleStrobPattern2::OnPosUpdated()
{
    static const float marks[] = {0.0f, 1.0f, 2.0f, 3.0f, 3.25f, 3.5f};
    value_ = 0.0f;
    for (float m : marks)
        if (position_ == m || (position_ > m && previousPosition_ < m))
            value_ = 1.0f;
}

BeatStrobProcessor::~BeatStrobProcessor()
{
    Stop();
}

bool BeatStrobProcessor::LoadParameterRessources(const std::wstring& name, const std::wstring& value)
{
    return name == L"texture" && findTextureByName(value, texture_);
}

bool BeatStrobProcessor::Start(double)
{
    if (!texture_ || !renderer_)
        return false;
    Stop();
    ModuleDrawing::MakeTexturedQuad(*renderer_, mapping_, quad_);
    pattern_ = new SimpleStrobPattern2();
    pattern_->Start();
    return true;
}

void BeatStrobProcessor::Stop()
{
    delete pattern_;
    pattern_ = nullptr;
    delete quad_;
    quad_ = nullptr;
    delete mapping_;
    mapping_ = nullptr;
}

void BeatStrobProcessor::Process(double, GPU::RenderTarget2D*, const RenderTargetProperties&)
{
    if (!pattern_)
        return;
    pattern_->Trigger();
    if (pattern_->GetValue() <= 0.5f)
    {
        renderer_->ClearColorBuffer(GPU::Color(0.0f, 0.0f, 0.0f, 1.0f));
        return;
    }
    ModuleDrawing::BindTexture(*mapping_, texture_);
    renderer_->ClearDepthBuffer(1.0f);
    renderer_->SetRenderState(GPU::RST_DepthTest, true);
    renderer_->SetFaceVisibility(GPU::F_Both);
    renderer_->SetBlending(GPU::Blending(GPU::BF_Add, GPU::BSF_SrcAlpha, GPU::BDF_OneMinusSrcAlpha));
    ModuleDrawing::DrawFullFrame(*renderer_, *quad_);
}
