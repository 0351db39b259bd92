/*
 * Draws a fan of triangles around the centre of the target, each showing the same rotating
 * triangle of the picture. Start builds one mapping and all the quads up front, so the number of
 * divisions can change from frame to frame without new allocations. ProcessFrame advances
 * rotation_ and works out the segment count, then Draw rewrites the corners and texels of that
 * many quads.
 */
#include "Effects/Kaleido/KaleidoProcessor.h"

#include <cmath>
#include <utility>

#include "GPUService/Mapping.h"
#include "GPUService/RenderTarget2D.h"
#include "GPUService/Renderer.h"
#include "GPUService/Shapes/Quad.h"

KaleidoProcessor::~KaleidoProcessor()
{
    Stop();
}

bool KaleidoProcessor::Start(GPU::Renderer& renderer, double& time)
{
    Stop();
    mapping_ = GPU::Mapping::Create(renderer, 1);
    if (!mapping_ || mapping_->GetStatus() != 0)
    {
        delete mapping_;
        mapping_ = nullptr;
        return false;
    }
    // Only as many segments as can be drawn are made.
    for (GPU::Quad*& segment : segments_)
    {
        segment = NewQuad(renderer, *mapping_, false);
        if (segment->GetStatus() != 0)
        {
            // The failed slot and those after it stay null, so ProcessFrame refuses to draw. The
            // quads already made stay until Stop.
            delete segment;
            segment = nullptr;
            return false;
        }
    }
    ResetClock(time);
    return true;
}

void KaleidoProcessor::Stop()
{
    // The quads were built on the mapping, so they go first.
    for (GPU::Quad*& segment : segments_)
    {
        delete segment;
        segment = nullptr;
    }
    delete mapping_;
    mapping_ = nullptr;
}

int KaleidoProcessor::SegmentCount(int count, const float* values)
{
    // The cast drops the fraction: 0.2 gives 2.6, so 2 divisions and 8 segments; 1.0 gives 9 and
    // 36. The clamp below keeps the count within segments_.
    const int divisions = count >= 2 && values ? static_cast<int>(values[1] * 8.0f + 1.0f) : 1;
    return 4 * (divisions < 1 ? 1 : divisions > 9 ? 9 : divisions);
}

GPU::Vector2DF KaleidoProcessor::Rotate(GPU::Vector2DF point, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return GPU::Vector2DF(c * point.x - s * point.y, s * point.x + c * point.y);
}

bool KaleidoProcessor::ProcessFrame(GPU::Renderer& renderer, GPU::RenderTarget2D* target,
                                    GPU::Texture2D* input, const RenderTargetProperties&, int count,
                                    float* values)
{
    // Start fills the array in order, so a last quad that exists means they all do.
    if (!IsUsable(input) || !target || !segments_[kMaxSegments - 1])
        return false;
    const float speed = Value(count, values, 0);
    // Speed is squared for finer control at the low end: 0.5 turns by 2.5 radians per unit of
    // frameDelta_, 1.0 by 10.
    rotation_ += static_cast<float>(speed * speed * (frameDelta_ * 10.0));
    const int segments = SegmentCount(count, values);
    return Guarded(renderer, [&] { return Draw(renderer, *target, *input, segments); });
}

bool KaleidoProcessor::Draw(GPU::Renderer& renderer, GPU::RenderTarget2D& target, GPU::Texture2D& input,
                            int segments)
{
    if (!BeginScene(renderer, target))
        return false;
    renderer.SetRenderState(GPU::RST_DepthTest, false);
    renderer.ClearColorBuffer(GPU::Color(0.0f, 0.0f, 0.0f, 0.0f));
    renderer.SetBlending(GPU::Blending(GPU::BF_Add, GPU::BSF_One, GPU::BDF_Zero));
    mapping_->SetSamplerTexture(0, input);
    const float pi = 3.14159274f;
    auto border = [&](int i)
    {
        // Starting at 45 degrees with a multiple of 4 segments puts a border through each corner
        // of the target, so no triangle has to reach around a corner. With 4 segments the first
        // point grows from 0.707 to about 1.035 on both axes.
        const float a = static_cast<float>(static_cast<float>(2 * i) * pi / static_cast<float>(segments) +
                                           0.7853981633974483);
        float x = std::cos(a), y = std::sin(a);
        // Out to the border of the target or beyond, so the segments cover it.
        while (std::fabs(x) < 1.0f && std::fabs(y) < 1.0f)
        {
            x *= 1.1f;
            y *= 1.1f;
        }
        return GPU::Vector2DF(x, y);
    };
    for (int i = 0; i < segments; ++i)
    {
        const GPU::Vector2DF p1 = border(i), p2 = border(i + 1);
        // The centre is repeated as the fourth corner, which folds the quad into a triangle.
        const float positions[4][2] = {{0.0f, 0.0f}, {p1.x, p1.y}, {p2.x, p2.y}, {0.0f, 0.0f}};
        GPU::Vector2DF t0(-1.3f, -1.3f), t1(1.3f, -1.3f), t2(0.0f, 1.3f);
        // An even segment ends on t2 and the odd one after it starts on t2, so their shared edge
        // shows the same texels. The count is even, so the last segment also matches the first.
        if (i % 2)
            std::swap(t1, t2);
        t0 = Rotate(t0, rotation_);
        t1 = Rotate(t1, rotation_);
        t2 = Rotate(t2, rotation_);
        // Maps -1..1 to 0..1. Before turning, 1.3 becomes 1.15 and -1.3 becomes -0.15, slightly
        // outside the picture.
        auto uv = [](const GPU::Vector2DF& t)
        { return GPU::Vector2DF((t.x + 1.0f) * 0.5f, (t.y + 1.0f) * 0.5f); };
        const GPU::Vector2DF u0 = uv(t0), u1 = uv(t1), u2 = uv(t2);
        const float texels[4][2] = {{u0.x, u0.y}, {u1.x, u1.y}, {u2.x, u2.y}, {u0.x, u0.y}};
        SetPositions(*segments_[i], positions);
        SetTexels(*segments_[i], texels);
        segments_[i]->Display();
    }
    renderer.EndScene();
    return true;
}
