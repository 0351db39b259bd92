/*
 * Moves four strips and redraws them over the input each frame. ProcessFrame reads speed and mode;
 * Draw lays the ground, then for each strip calls Move, then updateStripQuad, then sets up what
 * the mode shows. Since Move runs inside Draw, the strips stand still in frames that are refused.
 * Positions are in target widths, half widths in clip units, two of which make a target width.
 */
#include "Effects/Strips/StripsProcessor.h"

#include <cmath>
#include <cstdlib>

#include "GPUService/GPUSurface.h"
#include "GPUService/Mapping.h"
#include "GPUService/RenderTarget2D.h"
#include "GPUService/Renderer.h"

namespace
{
// A value in [0, 1) from the process-wide sequence.
float Unit()
{
    // The scale 2^31 takes the highest rand() to be 2^31 - 1, as do the thresholds in Start and
    // Move.
    return static_cast<float>(std::rand() * (1.0 / 2147483648.0));
}
} // namespace

StripsProcessor::~StripsProcessor()
{
    Stop();
}

bool StripsProcessor::Start(GPU::Renderer& renderer, double& time)
{
    Stop();
    background_ = NewFullSurface(renderer);
    for (int i = 0; i < kStrips; ++i)
    {
        strips_[i] = NewFullSurface(renderer);
        position_[i] = Unit();
        // An even chance of either side. At -0.4 the centre lies at -1.8 in clip units, and half
        // widths reach 0.4 at most, so the strip is wholly outside there.
        targetPosition_[i] = std::rand() > 1073741823 ? 1.4f : -0.4f;
        halfWidth_[i] = static_cast<float>(std::rand() * 0.4 * (1.0 / 2147483648.0));
        targetHalfWidth_[i] = static_cast<float>(std::rand() * 0.37 * (1.0 / 2147483648.0) + 0.03);
        speed_[i] = 0.1f;
        updateStripQuad(i);
    }
    ResetClock(time);
    return true;
}

void StripsProcessor::Stop()
{
    delete background_;
    background_ = nullptr;
    for (GPUSurface*& strip : strips_)
    {
        delete strip;
        strip = nullptr;
    }
}

float StripsProcessor::SpeedFactor(float s)
{
    if (s <= 0.8f)
        return s;
    // Joins the linear part at 0.8, then climbs steeply: 0.9 gives 1 + 0.8 = 1.8 and 1 gives 8 +
    // 0.8 = 8.8.
    const double c = (s - 0.8f) * 10.0;
    return static_cast<float>(c * c * c + 0.800000011920929);
}

void StripsProcessor::updateStripQuad(int i)
{
    if (!strips_[i])
        return;
    // Position 0.25 with half width 0.2 gives x = -0.5, edges at -0.7 and -0.3, and texels from
    // 0.15 to 0.35, the part of the picture that the strip covers.
    const float x = 2.0f * position_[i] - 1.0f;
    const float l = x - halfWidth_[i], r = x + halfWidth_[i];
    const float positions[4][2] = {{l, 1.0f}, {l, -1.0f}, {r, 1.0f}, {r, -1.0f}};
    const float texels[4][2] = {
        {(l + 1) / 2, 0.0f}, {(l + 1) / 2, 1.0f}, {(r + 1) / 2, 0.0f}, {(r + 1) / 2, 1.0f}};
    SetPositions(*strips_[i], positions);
    SetTexels(*strips_[i], texels);
}

void StripsProcessor::Move(int i, float k)
{
    const float step = static_cast<float>(k * frameDelta_);
    float& p = position_[i];
    float& goal = targetPosition_[i];
    // fmin and fmax end exactly on the goal, so the next call finds both equal and takes the
    // arrival branch.
    if (goal > p)
        p = std::fmin(p + step, goal);
    else if (p > goal)
        p = std::fmax(p - step, goal);
    else
    {
        // Arrived: start again from outside the target, mostly moving to the right.
        if (std::rand() > 429496729)
        {
            // The threshold is a fifth of 2^31, so about four in five runs go this way.
            p = -0.4f;
            goal = 1.4f;
        }
        else
        {
            p = 1.4f;
            goal = -0.4f;
        }
        speed_[i] = static_cast<float>(std::rand() * 0.1 * (1.0 / 2147483648.0) + 0.05);
    }
    float& w = halfWidth_[i];
    float& width = targetHalfWidth_[i];
    // A fifth of the position's step: while the strip moves by 0.1, its half width changes by
    // 0.02.
    const float grow = static_cast<float>(k * frameDelta_ * 0.4000000059604645 * 0.5);
    if (width > w)
        w = std::fmin(w + grow, width);
    else if (w > width)
        w = std::fmax(w - grow, width);
    else
        width = static_cast<float>(std::rand() * 0.37 * (1.0 / 2147483648.0) + 0.03);
}

bool StripsProcessor::ProcessFrame(GPU::Renderer& renderer, GPU::RenderTarget2D* target,
                                   GPU::Texture2D* input, const RenderTargetProperties& properties, int count,
                                   float* values)
{
    if (!IsUsable(input) || !target || !strips_[kStrips - 1])
        return false;
    const float factor = SpeedFactor(Value(count, values, 0));
    const float mode = Value(count, values, 1);
    return Guarded(renderer, [&] { return Draw(renderer, *target, *input, properties, factor, mode); });
}

bool StripsProcessor::Draw(GPU::Renderer& renderer, GPU::RenderTarget2D& target, GPU::Texture2D& input,
                           const RenderTargetProperties& properties, float factor, float m)
{
    if (!BeginScene(renderer, target))
        return false;
    renderer.SetRenderState(GPU::RST_DepthTest, false);
    renderer.SetRenderState(GPU::RST_Blending, true);
    // One times the source plus zero times the target replaces what is there, so a later strip
    // covers an earlier one where they cross.
    renderer.SetBlending(GPU::Blending(GPU::BF_Add, GPU::BSF_One, GPU::BDF_Zero));
    if (m < 0.25f)
        renderer.ClearColorBuffer(GPU::Color(0.0f, 0.0f, 0.0f, 0.0f));
    else
    {
        background_->SetTexture(0, input);
        Combine(*background_->GetMapping(), Combiners::TextureColour(), Combiners::TextureAlpha());
        MatchFiltering(*background_->GetMapping(), 0, input, target.GetSize());
        background_->Display(properties.size);
    }
    for (int i = 0; i < kStrips; ++i)
    {
        // With the default speed value 0.2, a strip of speed 0.1 gets k = 0.1 * 5 * 0.2 = 0.1
        // target widths per second, so the way from -0.4 to 1.4 takes 18 seconds.
        Move(i, speed_[i] * 5.0f * factor);
        updateStripQuad(i);
        GPUSurface& strip = *strips_[i];
        GPU::Mapping& mapping = *strip.GetMapping();
        if (m < 0.25f)
            Combine(mapping, Combiners::TextureColour(), Combiners::TextureAlpha());
        else if (m < 0.5f)
        {
            strip.SetColor(GPU::Color(1.0f, 1.0f, 1.0f, 1.0f));
            Combine(mapping, Combiners::VertexMinusTexture(), Combiners::TextureAlpha());
        }
        else if (m < 0.75f)
        {
            strip.SetColor(GPU::Color(0.0f, 0.0f, 0.0f, 1.0f));
            Combine(mapping, Combiners::VertexColour(), Combiners::TextureAlpha());
        }
        else
        {
            // Strip i magnified 1.25^i around the target's centre.
            const double f = std::pow(0.800000011920929, i);
            const float x = 2.0f * position_[i] - 1.0f;
            const double l = x - halfWidth_[i], r = x + halfWidth_[i];
            const float ul = static_cast<float>((l * f + 1) * 0.5),
                        ur = static_cast<float>((r * f + 1) * 0.5);
            // f shrinks the part that is read: strip 3 has f = 0.512 and reads from 0.244 to
            // 0.756, while strip 0 has f = 1 and shows the picture at its own size.
            const float vt = static_cast<float>((1 - f) * 0.5), vb = static_cast<float>((f + 1) * 0.5);
            const float texels[4][2] = {{ul, vt}, {ul, vb}, {ur, vt}, {ur, vb}};
            // Replaces the texels from updateStripQuad, which sets them anew each frame, so a
            // change of mode leaves none of these behind.
            SetTexels(strip, texels);
            Combine(mapping, Combiners::TextureColour(), Combiners::TextureAlpha());
        }
        strip.SetTexture(0, input);
        // The qualified call runs GraphicalObject's own Display, not an override.
        strip.GPU::GraphicalObject::Display();
    }
    renderer.EndScene();
    return true;
}
