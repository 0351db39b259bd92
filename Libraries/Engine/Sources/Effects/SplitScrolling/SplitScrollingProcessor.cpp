/*
 * Scrolls three rows of tiles that share one mapping, so a frame sets the input texture once for
 * all of them. Start has to build the tiles before a frame can draw. ProcessFrame turns the speed
 * value into a step and moves the offsets, then Draw wraps each offset to one tile length and
 * places the row from it.
 */
#include "Effects/SplitScrolling/SplitScrollingProcessor.h"

#include <algorithm>
#include <cmath>

#include "GPUService/Mapping.h"
#include "GPUService/RenderTarget2D.h"
#include "GPUService/Renderer.h"
#include "GPUService/Shapes/Quad.h"

SplitScrollingProcessor::~SplitScrollingProcessor()
{
    Stop();
}

bool SplitScrollingProcessor::Start(GPU::Renderer& renderer, double& time)
{
    // Frees what an earlier Start made and leaves every tile null, which the test in ProcessFrame
    // relies on.
    Stop();
    mapping_ = GPU::Mapping::Create(renderer, 1);
    for (GPU::Quad*& tile : tiles_)
    {
        tile = NewQuad(renderer, *mapping_, false);
        if (tile->GetStatus() != 0)
            return false;
    }
    for (float& offset : offsets_)
        offset = 0.0f;
    ResetClock(time);
    return true;
}

void SplitScrollingProcessor::Stop()
{
    // The tiles go first, since they were built on the mapping; the null pointers let Stop run
    // again.
    for (GPU::Quad*& tile : tiles_)
    {
        delete tile;
        tile = nullptr;
    }
    delete mapping_;
    mapping_ = nullptr;
}

double SplitScrollingProcessor::Velocity(float s)
{
    // Beyond either mark the distance counts fivefold before the cube: 0.25 gives -1, 0.9 gives
    // 1.6^3 = 4.096, and 1 becomes 1.4, which gives 3.6^3 = 46.656.
    if (s > 0.9f)
        s = (s - 0.9f) * 5.0f + 0.9f;
    if (s < 0.1f)
        s = (s - 0.1f) * 5.0f + 0.1f;
    const double v = (s - 0.5f) * 4.0f;
    return v * v * v;
}

const SplitScrollingProcessor::Layout& SplitScrollingProcessor::LayoutFor(float mode)
{
    // The wide band holds 6 tiles, the narrow ones 9.
    static const Layout layouts[3] = {{{-1.0f, -0.5f, 0.5f, 1.0f}, {9, 6, 9}},
                                      {{-1.0f, -0.5f, 0.0f, 1.0f}, {9, 9, 6}},
                                      {{-1.0f, 0.0f, 0.5f, 1.0f}, {6, 9, 9}}};
    // Each half of the mode range runs through the three layouts: 0.2 and 0.7 both give q = 0.4
    // and pick the second. Draw takes the direction from the half.
    const double q = 2.0 * std::fmod(static_cast<double>(mode), 0.5);
    return layouts[q <= 0.33 ? 0 : q <= 0.66 ? 1 : 2];
}

bool SplitScrollingProcessor::ProcessFrame(GPU::Renderer& renderer, GPU::RenderTarget2D* target,
                                           GPU::Texture2D* input, const RenderTargetProperties&, int count,
                                           float* values)
{
    // Start fills the tiles in order, so a null last one means that it has not run or stopped at
    // an earlier tile.
    if (!IsUsable(input) || !target || !tiles_[kBands * kMaxTiles - 1])
        return false;
    const float d = static_cast<float>(frameDelta_ * Velocity(Value(count, values, 0)));
    offsets_[0] += d;
    offsets_[1] -= d;
    offsets_[2] += d * 1.5f;
    // Both tile lengths (2/3 and 1) divide 2: kept within +-2, the offsets place the tiles as
    // before but do not lose precision as a long show goes on.
    for (float& offset : offsets_)
        offset = std::fmod(offset, 2.0f);
    const float mode = Value(count, values, 1);
    return Guarded(renderer, [&] { return Draw(renderer, *target, *input, mode); });
}

bool SplitScrollingProcessor::Draw(GPU::Renderer& renderer, GPU::RenderTarget2D& target,
                                   GPU::Texture2D& input, float mode)
{
    if (!BeginScene(renderer, target))
        return false;
    renderer.SetRenderState(GPU::RST_DepthTest, false);
    renderer.ClearColorBuffer(GPU::Color(0.0f, 0.0f, 0.0f, 0.0f));
    renderer.SetBlending(GPU::Blending(GPU::BF_Add, GPU::BSF_One, GPU::BDF_Zero));
    mapping_->SetSamplerTexture(0, input);
    const Layout& layout = LayoutFor(mode);
    const bool vertical = mode >= 0.5f;
    for (int k = 0; k < kBands; ++k)
    {
        const int n = layout.tiles[k];
        const float w = 6.0f / static_cast<float>(n);
        // The row starts between -2 and -2 + w whatever the offset, so it covers the target.
        float start = static_cast<float>(std::fmod(static_cast<double>(offsets_[k]), w));
        // fmod keeps the sign of the offset: -0.5 with w = 2/3 stays -0.5 and becomes 1/6 here, so
        // the row runs from -11/6 to 25/6.
        if (start < 0.0f)
            start += w;
        const float x0 = start - 2.0f;
        const float e0 = layout.edges[k], e1 = layout.edges[k + 1];
        for (int t = 0; t < n; ++t)
        {
            // Each tile is placed from its index, not from the tile before it, so rounding errors
            // do not add up along the row.
            const float a = static_cast<float>(t) * 6.0f / static_cast<float>(n) + x0, b = a + w;
            float corners[4][2];
            if (!vertical)
            {
                const float c[4][2] = {{a, e1}, {b, e1}, {a, e0}, {b, e0}};
                std::copy(&c[0][0], &c[0][0] + 8, &corners[0][0]);
            }
            else
            {
                // The same corner order with the axes exchanged: the band spans x, the row climbs
                // in y and the picture stays upright.
                const float c[4][2] = {{e0, b}, {e1, b}, {e0, a}, {e1, a}};
                std::copy(&c[0][0], &c[0][0] + 8, &corners[0][0]);
            }
            GPU::Quad& tile = *tiles_[k * kMaxTiles + t];
            SetPositions(tile, corners);
            tile.Display();
        }
    }
    renderer.EndScene();
    return true;
}
