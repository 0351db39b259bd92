/*
 * Builds a feedback trail by drawing the new picture and then the previous result, twisted, over
 * it. BeforeFrame must run ahead of ProcessFrame, because the smoothed frame duration it keeps
 * sets the turn angle. ProcessFrame rewrites both grids' texture coordinates, lets Draw compose
 * into front_ and copy that to the target, then swaps the accumulators so that back_ holds the
 * result for the next frame.
 */
#include "Effects/TwirlFeedback/TwirlFeedbackProcessor.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "GPUService/GPUGrid.h"
#include "GPUService/GPUSurface.h"
#include "GPUService/Mapping.h"
#include "GPUService/Mesh.h"
#include "GPUService/RenderTarget2D.h"
#include "GPUService/Renderer.h"

namespace
{
// Texture coordinates are interpolated linearly inside a cell, while the push in Twirl grows with
// the radius, so the grid needs enough cells to follow the curve.
const int kCells = 30;
}

TwirlFeedbackProcessor::~TwirlFeedbackProcessor()
{
    Stop();
}

// An accumulator that cannot be made ends the start early; the pointers not yet set stay null,
// which ProcessFrame checks. The time is stored so that the first BeforeFrame measures from the
// start.
bool TwirlFeedbackProcessor::Start(GPU::Renderer& renderer, double& time)
{
    Stop();
    front_ = NewAccumulator(renderer, L"Blur accumulator");
    if (!front_)
        return false;
    back_ = NewAccumulator(renderer, L"Blur accumulator");
    if (!back_)
        return false;
    input_ = NewFullSurface(renderer);
    copy_ = NewFullSurface(renderer);
    for (GPUGrid*& grid : grids_)
        grid = new GPUGrid(renderer, 1, GPU::MeshArraysConfiguration(true, false, {GPU::TCT_2D}),
                           GPU::Vector2DI(kCells, kCells), GPU::Vector2DF(1.0f, 1.0f));
    frameDuration_ = 0.04f;
    lastTime_ = time;
    firstFrame_ = true;
    return true;
}

// Every pointer is nulled after deletion, so the repeated calls from Start and the destructor do
// no harm.
void TwirlFeedbackProcessor::Stop()
{
    for (GPUSurface** surface : {&input_, &copy_})
    {
        delete *surface;
        *surface = nullptr;
    }
    for (GPUGrid*& grid : grids_)
    {
        delete grid;
        grid = nullptr;
    }
    for (GPU::RenderTarget2D** target : {&front_, &back_})
    {
        delete *target;
        *target = nullptr;
    }
}

void TwirlFeedbackProcessor::BeforeFrame(double& time)
{
    // An exponential average: a 0.14 s frame after a steady 0.04 s moves it only to 0.036 + 0.014
    // = 0.05, so one slow frame does not jerk the rotation.
    frameDuration_ = frameDuration_ * 0.9f + (time - lastTime_) * 0.1f;
    lastTime_ = time;
    time_ = time;
}

void TwirlFeedbackProcessor::Twirl(GPUGrid& grid, float angle, float push)
{
    GPU::Mesh* mesh = grid.GetMesh();
    const float c = std::cos(angle), s = std::sin(angle);
    for (uint32_t v = 0; v < mesh->vertexCount; ++v)
    {
        const float* position = mesh->positions + 3 * v;
        // Positions from -1 to 1 become offsets from the texture centre, with y flipped. The
        // divisor below is the corner's distance from the centre, so k is 1 in the middle and 1 +
        // push at a corner: with push 0.03 and no turn, corner (1, 1) samples at (1.015, -0.015).
        float px = 0.5f * position[0], py = -0.5f * position[1];
        const float k = static_cast<float>(std::sqrt(px * px + py * py) / 0.7071067811865476) * push + 1.0f;
        px *= k;
        py *= k;
        mesh->texels[0][2 * v] = c * px - s * py + 0.5f;
        mesh->texels[0][2 * v + 1] = s * px + c * py + 0.5f;
    }
    mesh->UpdateTexelsBuffer(0);
}

bool TwirlFeedbackProcessor::ProcessFrame(GPU::Renderer& renderer, GPU::RenderTarget2D* target,
                                          GPU::Texture2D* input, const RenderTargetProperties& properties,
                                          int count, float* values)
{
    // back_ and the second grid are the last of their kind that Start creates, so checking them
    // covers the earlier ones.
    if (!IsUsable(input) || !target || !back_ || !grids_[1])
        return false;
    const float blur = Value(count, values, 0);
    const float rotation = Value(count, values, 1);
    // In radians: Rotation 0.8 at 0.04 s per frame gives 0.3 * 3 * 0.04 = 0.036. The second grid
    // turns half as far.
    const float theta = static_cast<float>((rotation - 0.5f) * 3.0f * frameDuration_);
    Twirl(*grids_[0], theta, 0.03f);
    Twirl(*grids_[1], theta * 0.5f, 0.0314999968f);
    const bool drawn = Guarded(renderer, [&] { return Draw(renderer, *target, *input, properties, blur); });
    // Swapped only after Draw, which still copies from front_ to the target.
    std::swap(front_, back_);
    return drawn;
}

bool TwirlFeedbackProcessor::Draw(GPU::Renderer& renderer, GPU::RenderTarget2D& target, GPU::Texture2D& input,
                                  const RenderTargetProperties& properties, float blur)
{
    if (!BeginScene(renderer, *front_))
        return false;
    renderer.SetRenderState(GPU::RST_DepthTest, false);
    renderer.SetRenderState(GPU::RST_Blending, true);
    input_->SetTexture(0, input);
    // back_ holds no earlier result yet, so the first frame is the plain picture without an echo.
    if (firstFrame_)
    {
        firstFrame_ = false;
        renderer.SetBlending(GPU::Blending(GPU::BF_Add, GPU::BSF_One, GPU::BDF_Zero));
        input_->SetColor(GPU::Color(1.0f, 1.0f, 1.0f, 1.0f));
        input_->Display(front_->GetSize());
    }
    else
    {
        // The picture weighted by its vertex alpha, as blending (source alpha, zero) would give it
        // (alpha a², colour x a), written straight: the blend stage would read the target for nothing.
        const float a = blur > 0.6f ? 1.0f - (blur - 0.6f) : 1.0f;
        renderer.SetBlending(GPU::Blending(GPU::BF_Add, GPU::BSF_One, GPU::BDF_Zero));
        Combine(*input_->GetMapping(), Combiners::VertexTimesTexture(), Combiners::VertexAlpha());
        input_->SetColor(GPU::Color(a, a, a, a * a));
        input_->Display(front_->GetSize());
        renderer.SetBlending(GPU::Blending(GPU::BF_Add, GPU::BSF_SrcAlpha, GPU::BDF_OneMinusSrcAlpha));
        // Weight of the main echo: Blur 0.7 gives 0.583 + 0.01 = 0.593, and Blur 0 still leaves
        // 0.01.
        const float first = static_cast<float>(std::min(1.0, (blur / 0.8f) / 1.5 + 0.01));
        grids_[0]->SetTexture(0, *back_);
        grids_[0]->SetColor(GPU::Color(1.0f, 1.0f, 1.0f, first));
        grids_[0]->Display();
        // Zero or negative up to Blur 0.6, which skips the second echo; 0.7 gives 0.0625 and 1.0
        // gives 0.25. It is added on top, so it brightens the trail without dimming what is there.
        const float second = static_cast<float>((blur - 0.6f) * 0.25 / 0.3999999761581421);
        if (second > 0.0f)
        {
            renderer.SetBlending(GPU::Blending(GPU::BF_Add, GPU::BSF_SrcAlpha, GPU::BDF_One));
            grids_[1]->SetTexture(0, *back_);
            grids_[1]->SetColor(GPU::Color(1.0f, 1.0f, 1.0f, second));
            grids_[1]->Display();
        }
    }
    // The scene on front_ ends before front_ is read as the source of the copy.
    renderer.EndScene();

    return CopyScene(renderer, target, *copy_, *front_, properties);
}
