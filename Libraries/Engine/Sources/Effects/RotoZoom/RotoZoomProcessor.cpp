/*
 * Draws two turning grids of picture tiles whose zoom runs half a cycle apart, so that one hides
 * the other's jump back to the start. Start builds the tiles for both grids on one shared mapping;
 * ProcessFrame advances the angle and zoom phase by the frame time, and Draw lays the first grid
 * down opaque and blends the second over it.
 */
#include "Effects/RotoZoom/RotoZoomProcessor.h"

#include <cmath>

#include "GPUService/Mapping.h"
#include "GPUService/RenderTarget2D.h"
#include "GPUService/Renderer.h"
#include "GPUService/Shapes/Quad.h"

RotoZoomProcessor::~RotoZoomProcessor()
{
    Stop();
}

bool RotoZoomProcessor::Start(GPU::Renderer& renderer, double& time)
{
    Stop();
    mapping_ = GPU::Mapping::Create(renderer, 1);
    Combine(*mapping_, Combiners::TextureColour(), Combiners::VertexTimesTextureAlpha());
    for (GPU::Quad*& tile : tiles_)
        tile = NewQuad(renderer, *mapping_, true);
    angle_ = 0.0f;
    zoomPhase_ = 0.0f;
    // Matches the alpha the new tiles begin with, since Draw recolours the second grid only when
    // its alpha differs from this.
    secondAlpha_ = 1.0f;
    ResetClock(time);
    return true;
}

void RotoZoomProcessor::Stop()
{
    // The tiles were built on the mapping, so they go first.
    for (GPU::Quad*& tile : tiles_)
    {
        delete tile;
        tile = nullptr;
    }
    delete mapping_;
    mapping_ = nullptr;
}

bool RotoZoomProcessor::ProcessFrame(GPU::Renderer& renderer, GPU::RenderTarget2D* target,
                                     GPU::Texture2D* input, const RenderTargetProperties&, int count,
                                     float* values)
{
    if (!IsUsable(input) || !target || !mapping_)
        return false;
    const float r = Value(count, values, 0) - 0.5f;
    const float z = Value(count, values, 1) - 0.5f;
    angle_ += static_cast<float>(r * frameDelta_) * -10.0f;
    // fmod keeps the sign of its operand, so zooming out can give a negative phase: 0.1 with a
    // step of -0.3 gives -0.2, which the next step lifts to 0.8.
    zoomPhase_ = static_cast<float>(std::fmod(static_cast<float>(z * frameDelta_) * 3.0f + zoomPhase_, 1.0f));
    if (zoomPhase_ < 0.0f)
        zoomPhase_ += 1.0f;
    return Guarded(renderer, [&] { return Draw(renderer, *target, *input); });
}

// With 17 tiles half a side is 8.5 edges: upright, an edge of about 0.118 is enough, while at 45
// degrees it takes about 0.166.
bool RotoZoomProcessor::Covers(float edge) const
{
    // The layer is a square of 17 tiles a side turned by the angle: it covers the target when
    // every corner of the target, turned back, lies inside it.
    const float half = 0.5f * kSide * edge;
    const float c = std::cos(angle_), s = std::sin(angle_);
    for (float x : {-1.0f, 1.0f})
        for (float y : {-1.0f, 1.0f})
            if (std::fabs(c * x + s * y) > half || std::fabs(-s * x + c * y) > half)
                return false;
    return true;
}

void RotoZoomProcessor::DrawLayer(GPU::Quad* const* tiles, float g)
{
    const float h = 0.5f * g;
    for (int i = 0; i < kSide; ++i)
        for (int j = 0; j < kSide; ++j)
        {
            // Offsets run from -8 to 8, which puts the middle tile on the origin, the point the
            // whole grid turns about.
            const float cx = static_cast<float>(j - kSide / 2) * g,
                        cy = static_cast<float>(i - kSide / 2) * g;
            const float corners[4][2] = {
                {cx - h, cy + h}, {cx + h, cy + h}, {cx - h, cy - h}, {cx + h, cy - h}};
            float turned[4][2];
            Turn(corners, angle_, turned);
            GPU::Quad& tile = *tiles[i * kSide + j];
            SetPositions(tile, turned);
            tile.Display();
        }
}

bool RotoZoomProcessor::Draw(GPU::Renderer& renderer, GPU::RenderTarget2D& target, GPU::Texture2D& input)
{
    if (!BeginScene(renderer, target))
        return false;
    renderer.SetRenderState(GPU::RST_DepthTest, false);
    renderer.SetRenderState(GPU::RST_Blending, true);
    const float g = TileEdge(zoomPhase_);
    // A target from the pool holds whatever was drawn into it before: where the turned grid
    // leaves the corners uncovered they are cleared rather than left showing that.
    if (!Covers(g))
        renderer.ClearColorBuffer(GPU::Color(0.0f, 0.0f, 0.0f, 0.0f));
    renderer.SetBlending(GPU::Blending(GPU::BF_Add, GPU::BSF_One, GPU::BDF_Zero));
    mapping_->SetSamplerTexture(0, input);
    GPU::Quad* const* first = tiles_;
    GPU::Quad* const* second = tiles_ + kSide * kSide;
    DrawLayer(first, g); // white since Start: the picture's own alpha
    renderer.SetBlending(GPU::Blending(GPU::BF_Add, GPU::BSF_SrcAlpha, GPU::BDF_OneMinusSrcAlpha));
    const float z2 = static_cast<float>(std::fmod(zoomPhase_ + 0.5f, 1.0f));
    // At phase 0, where the first grid restarts, z2 is 0.5 and the second is opaque; at phase 0.5
    // the second restarts with alpha 0.
    const float a2 = std::sin(z2 * 3.14159203f);
    if (a2 != secondAlpha_)
    {
        secondAlpha_ = a2;
        // Only the alpha matters: the colour combiner set in Start takes its colour from the
        // texture, so the black does not darken the picture.
        for (int t = 0; t < kSide * kSide; ++t)
            second[t]->SetColor(GPU::Color(0.0f, 0.0f, 0.0f, a2));
    }
    DrawLayer(second, TileEdge(z2));
    renderer.EndScene();
    return true;
}
