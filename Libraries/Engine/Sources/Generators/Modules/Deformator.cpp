/*
 * Draws a texture through a grid whose vertices are displaced on the CPU, by one of six presets,
 * before the draw. Start builds the grid and stores its rest positions; each Process reads the
 * bass and the clock, runs deform and displays the result. Four presets compute from the rest
 * positions, so their displacement never accumulates. The two expanding presets work on the
 * current positions and run once per start, which the pending flag ensures.
 */
#include "Generators/Modules/Deformator.h"

#include <cmath>
#include <cstdlib>

#include "Framework/T_Installable.h"
#include "GPUService/GPUGrid.h"
#include "GPUService/Mapping.h"
#include "GPUService/Mesh.h"
#include "GPUService/Renderer.h"
#include "GPUService/Texture.h"
#include "Generators/GeneratorInputs.h"
#include "Generators/GeneratorTextures.h"
#include "System/SysTime.h"

DeformatorProcessor::~DeformatorProcessor()
{
    Stop();
}

bool DeformatorProcessor::LoadParameterRessources(const std::wstring& name, const std::wstring& value)
{
    if (name == L"texture")
        findTextureByName(value, texture_);
    else if (name == L"transparency")
        transparency_.InitFromString(value);
    else if (name == L"resolution")
        resolution_.InitFromString(value);
    else if (name == L"preset")
    {
        // The index found here is stored as the preset, so the names must stay in the order of the
        // Preset enum. An unknown name returns false and keeps the previous preset.
        static const wchar_t* const names[] = {L"Expand",     L"QuickExpand", L"Whirl",
                                               L"LargeWhirl", L"Rotate",      L"Random"};
        for (int32_t i = 0; i < 6; ++i)
            if (value == names[i])
            {
                preset_ = i;
                return true;
            }
        return false;
    }
    else
        return false;
    return true;
}

bool DeformatorProcessor::Start(double)
{
    if (!texture_ || !renderer_)
        return false;
    Stop();
    // Rearms the expanding presets, which clear this flag after their single step.
    deformPending_ = true;
    // The resolution is cut to whole numbers and read only here, so a new value takes effect at
    // the next start.
    grid_ = new GPUGrid(
        *renderer_, 1, GPU::MeshArraysConfiguration(true, false, {GPU::TCT_2D}),
        GPU::Vector2DI(static_cast<int>(resolution_.Get().x), static_cast<int>(resolution_.Get().y)),
        GPU::Vector2DF(1.0f, 1.0f));
    // The value becomes the vertex alpha, so despite its name 1 is opaque and 0 is invisible under
    // the blending Process sets.
    grid_->SetColor(GPU::Color(1.0f, 1.0f, 1.0f, transparency_.Get()));
    ModuleDrawing::TextureTimesVertex(*grid_->GetMapping(), false);
    GPU::Mesh* mesh = grid_->GetMesh();
    const GPU::Vector2DF offset = renderer_->GetPixelOffset();
    for (uint32_t v = 0; v < mesh->vertexCount; ++v)
    {
        mesh->positions[3 * v] += offset.x;
        mesh->positions[3 * v + 1] += offset.y;
    }
    mesh->UpdateVertexBuffer();
    // Taken after the pixel offset was added, so presets that start from the rest positions keep
    // that offset. Three floats per vertex, in the mesh's own order.
    rest_.assign(mesh->positions, mesh->positions + 3 * mesh->vertexCount);
    return true;
}

void DeformatorProcessor::Stop()
{
    delete grid_;
    grid_ = nullptr;
    rest_.clear();
}

void DeformatorProcessor::deform(float b, float s)
{
    if (!deformPending_ || !grid_)
        return;
    GPU::Mesh* mesh = grid_->GetMesh();
    float dx = 0, dy = 0, sx = 0, sy = 0;
    // Drawn once per call, not per vertex, so the whole grid shares one shift and one scale and
    // keeps straight edges. The values change with each call.
    if (preset_ == Random)
    {
        // With RAND_MAX at 2147483647 this gives about 0 to 2, so the shifts lie between -1.5 and
        // 0.5 and the scales between 0.1 and 2.1.
        auto u = [] { return static_cast<float>(2.0 * std::rand() / 2147483648.0); };
        dx = u() - 1.5f;
        dy = u() - 1.5f;
        sx = u() + 0.1f;
        sy = u() + 0.1f;
    }
    for (uint32_t v = 0; v < mesh->vertexCount; ++v)
    {
        float* p = mesh->positions + 3 * v;
        const float x0 = rest_[3 * v], y0 = rest_[3 * v + 1];
        GPU::Polar polar;
        GPU::Vector2DF out;
        switch (preset_)
        {
        case Expand:
        case QuickExpand:
            // Starts from the current position, not the rest one: a radius of 0.5 becomes 0.51
            // with Expand and 0.52 with QuickExpand.
            GeneratorTools::CartesianToPolar(GPU::Vector2DF(p[0], p[1]), polar);
            polar.radius += preset_ == Expand ? 0.01f : 0.02f;
            GeneratorTools::PolarToCartesian(polar, out);
            p[0] = out.x;
            p[1] = out.y;
            break;
        case Whirl:
        {
            // At zero bass the cosine is 1 and the sine below is 0, so the whole grid sits 0.02 to
            // the right of its rest position.
            const double x = x0 + 0.02 * std::cos(static_cast<double>(y0) * 18.0 * b);
            p[0] = static_cast<float>(x);
            // Uses the x just displaced, not x0, so the order of these two assignments matters.
            p[1] = static_cast<float>(y0 + 0.03 * std::sin(static_cast<double>(p[0]) * 14.0 * b));
            break;
        }
        case LargeWhirl:
        {
            const double B = b * 3.1415925;
            GeneratorTools::CartesianToPolar(GPU::Vector2DF(x0, y0), polar);
            // The radius varies by at most 3 percent either way; the bass, through B, shifts the
            // ripple along the angle.
            const double r =
                polar.radius * (1.0 + static_cast<double>(0.03f) * std::sin((polar.angle - B) * -7.0));
            polar.radius = static_cast<float>(r);
            // Reads the radius stored just above, so the angle ripple follows the displaced
            // radius.
            polar.angle =
                static_cast<float>(polar.angle + static_cast<double>(0.03f) * std::cos(polar.radius * 12.0));
            GeneratorTools::PolarToCartesian(polar, out);
            p[0] = out.x;
            p[1] = out.y;
            break;
        }
        case Rotate:
        {
            // Maps a sine of -1 to 1 onto 0.5 to 1.5, where the sine below stays positive: the
            // angle offset runs from about 0.038 to 0.080 and never changes sign.
            const float s2 = s * 0.5f + 1.0f;
            GeneratorTools::CartesianToPolar(GPU::Vector2DF(x0, y0), polar);
            polar.radius += 0.06f;
            polar.angle = static_cast<float>(polar.angle + static_cast<double>(0.08f) * std::sin(s2));
            GeneratorTools::PolarToCartesian(polar, out);
            p[0] = out.x;
            p[1] = out.y;
            break;
        }
        case Random:
        default:
            // Moves a rest range of -1 to 1 onto 0 to 1, then scales and shifts it. With sx 1.1
            // and dx -0.5, the left edge lands at -0.5 and the right edge at 0.6.
            p[0] = (x0 + 1.0f) * 0.5f * sx + dx;
            p[1] = (y0 + 1.0f) * 0.5f * sy + dy;
            break;
        }
    }
    if (preset_ == Expand || preset_ == QuickExpand)
        deformPending_ = false;
    mesh->UpdateVertexBuffer();
}

void DeformatorProcessor::Process(double, GPU::RenderTarget2D*, const RenderTargetProperties&)
{
    if (!grid_)
        return;
    // Without a GPU texture the grid keeps its earlier binding and is still deformed and drawn.
    GPU::Texture2D* texture = texture_->GetGPUTexture();
    if (texture)
        grid_->SetTexture(0, *texture);
    SysTime* clock = T_Installable<SysTime>::Instance();
    // Without a clock this is sin(0), so Rotate works with s2 at 1.
    const float s = static_cast<float>(std::sin(static_cast<float>(clock ? clock->GetMilliSecs() : 0)));
    deform(GeneratorInputs::AnalyzerBass(), s);
    renderer_->SetRenderState(GPU::RST_DepthTest, false);
    // Both faces: the flat grid faces the viewer, and in a render target (stored bottom up, with
    // the renderer's clockwise front faces) it is seen from behind, so culling back faces would
    // drop the whole grid.
    renderer_->SetFaceVisibility(GPU::F_Both);
    renderer_->SetBlending(GPU::Blending(GPU::BF_Add, GPU::BSF_SrcAlpha, GPU::BDF_OneMinusSrcAlpha));
    grid_->Display();
}
