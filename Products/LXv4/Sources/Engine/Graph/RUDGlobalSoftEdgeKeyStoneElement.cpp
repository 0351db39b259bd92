/*
 * Spreads the picture over a grid of screens with overlapping, faded edges, then warps the result
 * by four corner offsets. BeforeFrame reads both settings from MasterControl, rebuilds the warp
 * grid or the fade ramp when they changed, and decides whether the frame is bypassed. ProcessFrame
 * picks a source (test pattern, input pin or fullscreen zone), runs the soft edge pass into one
 * pool target and the keystone pass into another, and hands on the last picture drawn. Init raises
 * forceUpdate_ and ProcessFrame lowers it, so BeforeFrame has to run between them.
 */
#include "Graph/RUDGlobalSoftEdgeKeyStoneElement.h"
#include "Model/ApplicationModes.h"

#include <cmath>
#include <exception>

#include "Framework/Breakpad.h"
#include "Framework/Trace.h"
#include "Framework/ZelBitmap.h"
#include "GPU/RenderLayerListEngine.h"
#include "GPU/RenderTargetPool.h"
#include "GPUService/BitmapTexture2D.h"
#include "GPUService/GPUGrid.h"
#include "GPUService/GraphicalObject.h"
#include "GPUService/Mapping.h"
#include "GPUService/Mesh.h"
#include "GPUService/Overlay.h"
#include "GPUService/Renderer.h"
#include "GPUService/SurfaceTools.h"
#include "GPUService/TransformationMatrix.h"
#include "Graph/Base/GraphInitParams.h"
#include "Graph/RUDGraph.h"
#include "Model/MasterControl.h"
#include "Model/ModelHost.h"

// A textured quad whose four corners and texture coordinates are set for each draw: one screen's
// window of the picture, or one fade strip.
class SoftEdgeQuad : public GPU::GraphicalObject
{
public:
    explicit SoftEdgeQuad(GPU::Renderer& renderer) : GPU::GraphicalObject(renderer)
    {
        mapping_ = SurfaceTools::CreateSurfaceMapping(renderer, 1, false);
        SetMesh(GPU::Mesh::Create(renderer, 4, GPU::VCM_TriangleStrip,
                                  GPU::MeshArraysConfiguration(false, false, {GPU::TCT_2D})));
    }
    ~SoftEdgeQuad() override { delete mapping_; }

    // Corners in strip order: top left, bottom left, top right, bottom right (clip space), each
    // with its (u, v).
    void Set(const float positions[8], const float texels[8])
    {
        for (int v = 0; v < 4; ++v)
        {
            // The mesh holds three floats per vertex and the input two: vertex 2 reads
            // positions[4] and [5] and writes 6, 7 and 8, with z at 0.
            mesh_->positions[3 * v] = positions[2 * v];
            mesh_->positions[3 * v + 1] = positions[2 * v + 1];
            mesh_->positions[3 * v + 2] = 0.0f;
        }
        mesh_->UpdateVertexBuffer();
        SurfaceTools::WriteTexels(*mesh_, texels);
    }
    void SetTexture(GPU::Texture& texture) { mapping_->SetSamplerTexture(0, texture); }
};

namespace
{
// The comparison is exact, so the smallest change counts as new settings and rebuilds the grid.
bool Same(const RUDKeyStoneSettings& a, const RUDKeyStoneSettings& b)
{
    return a.topLeftX == b.topLeftX && a.topLeftY == b.topLeftY && a.bottomLeftX == b.bottomLeftX &&
           a.bottomLeftY == b.bottomLeftY && a.bottomRightX == b.bottomRightX &&
           a.bottomRightY == b.bottomRightY && a.topRightX == b.topRightX && a.topRightY == b.topRightY;
}

// updateSoftEdge relies on this to notice changes: a setting left out of the comparison would not
// take effect until another one changed.
bool Same(const RUDSoftEdgeSettings& a, const RUDSoftEdgeSettings& b)
{
    return a.screensAcross == b.screensAcross && a.screensDown == b.screensDown && a.curve == b.curve &&
           a.width == b.width && a.testPattern == b.testPattern;
}

bool IsZero(const RUDKeyStoneSettings& k)
{
    // Neutral means equal to a default-constructed struct, so the struct's default values decide
    // when the keystone pass is skipped.
    return Same(k, RUDKeyStoneSettings());
}

RUDSoftEdgeSettings ElementDefaults()
{
    RUDSoftEdgeSettings s;
    // A width of 0 keeps the soft edge pass off until the first settings are read; the other
    // fields keep the struct's own defaults.
    s.width = 0.0f;
    s.curve = 0.0f;
    return s;
}
} // namespace

RUDGlobalSoftEdgeKeyStoneElement::RUDGlobalSoftEdgeKeyStoneElement()
    : GraphElement(L"RUDGlobalSoftEdgeKeyStoneElement"),
      keyStoneSettings_(std::make_unique<RUDKeyStoneSettings>()),
      softEdgeSettings_(std::make_unique<RUDSoftEdgeSettings>(ElementDefaults()))
{
    out_ = new RUDSharedBitmapPin(*this, PD_Output);
    Insert(out_);
    in_ = new RUDSharedBitmapPin(*this, PD_Input);
    Insert(in_);
}

RUDGlobalSoftEdgeKeyStoneElement::~RUDGlobalSoftEdgeKeyStoneElement() = default;

bool RUDGlobalSoftEdgeKeyStoneElement::IsShowingSetupVisual() const
{
    return softEdgeSettings_->testPattern;
}

std::vector<uint8_t> RUDGlobalSoftEdgeKeyStoneElement::FadeRamp(float curve)
{
    std::vector<uint8_t> ramp(kRampWidth);
    for (int i = 0; i < kRampWidth; ++i)
    {
        const double x = static_cast<double>(i) / kRampWidth;
        // With a curve of 1 and x = 0.5 this is 255 * 0.125^0.4545, about 99.1, stored as 99. A
        // curve of 0 gives 255 throughout, so nothing fades. With a positive curve the ramp starts
        // at 0 and ends just short of 255, as x never reaches 1.
        const double value = 255.0 * std::pow(std::pow(x, 3.0 * curve), 0.45454544);
        ramp[i] = static_cast<uint8_t>(static_cast<long>(value) & 0xFF);
    }
    return ramp;
}

// Returns the part of the picture, in texture coordinates, that screen column m and row r shows.
// The first window starts at 0, the last ends at 1, and the ones between are evenly spaced. For 2
// screens across and width 1: nx = 2, fadeX = 0.35, gx = 0.5 / 0.65 = 0.769, so the windows are 0
// to 0.769 and 0.231 to 1. Both counts must be at least 1, which updateSoftEdge ensures for its
// callers here.
RUDGlobalSoftEdgeKeyStoneElement::Window
RUDGlobalSoftEdgeKeyStoneElement::ScreenWindow(int m, int r, int across, int down, float width)
{
    const int nx = 2 * across - 2, ny = 2 * down - 2;
    // updateSoftEdge uses the same formula for the strip sizes. The two must change together: in
    // the example the windows share 70% of their width, and the strips cover 70% of a screen.
    const float fadeX = nx > 0 ? width * 0.7f / static_cast<float>(nx) : 0.0f;
    const float fadeY = ny > 0 ? width * 0.7f / static_cast<float>(ny) : 0.0f;
    Window w;
    w.gx = (1.0f / static_cast<float>(across)) / (1.0f - static_cast<float>(nx) * fadeX * 0.5f);
    w.gy = (1.0f / static_cast<float>(down)) / (1.0f - static_cast<float>(ny) * fadeY * 0.5f);
    w.tx = across > 1 ? static_cast<float>(m) * (1.0f - w.gx) / static_cast<float>(across - 1) : 0.0f;
    w.ty = down > 1 ? static_cast<float>(r) * (1.0f - w.gy) / static_cast<float>(down - 1) : 0.0f;
    return w;
}

void RUDGlobalSoftEdgeKeyStoneElement::KeyStonePoint(const RUDKeyStoneSettings& k, float u, float v, float& x,
                                                     float& y)
{
    // The grid spans 2 × 2 clip units: a corner value of 1 moves it by half the picture.
    const float w = 2.0f, h = 2.0f;
    // Each corner's offset is weighted by how near the point is to it, with (0, 0) as top left.
    // The signs make positive values pull corners inwards: topLeftX = 0.5 moves that corner's x
    // from -1 to -0.5. Equal offsets on all four corners cancel out at the centre.
    x += 0.5f * w *
         (k.topLeftX * (1 - u) * (1 - v) + k.bottomLeftX * (1 - u) * v - k.topRightX * u * (1 - v) -
          k.bottomRightX * u * v);
    y += 0.5f * h *
         (-k.topLeftY * (1 - u) * (1 - v) - k.topRightY * u * (1 - v) + k.bottomLeftY * (1 - u) * v +
          k.bottomRightY * u * v);
}

bool RUDGlobalSoftEdgeKeyStoneElement::Init(GraphInitParams& params)
{
    renderer_ = params.renderer;
    in_->Init(renderer_);
    out_->Init(renderer_);
    displayOutputMode_ = params.mappingMode;
    // The settings are reset below and may then equal the model's, which would look like "no
    // change"; the flag makes the first BeforeFrame fill the grid and the ramp regardless.
    forceUpdate_ = true;
    (*keyStoneSettings_) = RUDKeyStoneSettings();
    (*softEdgeSettings_) = ElementDefaults();
    if (!renderer_)
        return true;
    grid_ =
        std::make_unique<GPUGrid>(*renderer_, 1, GPU::MeshArraysConfiguration(false, false, {GPU::TCT_2D}),
                                  GPU::Vector2DI(kGridCells, kGridCells), GPU::Vector2DF(1.0f, 1.0f));
    GPU::Mesh* mesh = grid_->GetMesh();
    // updateKeyStoning overwrites the mesh positions, so it needs this copy to warp from;
    // otherwise each change would add to the one before.
    restPositions_.assign(mesh->positions, mesh->positions + 3 * mesh->vertexCount);
    grid_->GetMapping()->SetAlphaCombination(
        0,
        GPU::SamplerAlphaCombination(GPU::SAF_Replace, GPU::SAA_Texture, GPU::SAA_Texture, GPU::SAA_Texture));
    fadeBitmap_.reset(ZelBitmap::CreateBitmap(kRampWidth, 2, ZBT_ARGB, true));
    if (fadeBitmap_)
        fadeTexture_.reset(
            GPU::BitmapTexture2D::CreateFromBitmap(*renderer_, *fadeBitmap_, GPU::TCF_RGBA32, 0));
    fadeQuad_ = std::make_unique<SoftEdgeQuad>(*renderer_);
    // The ramp texture stays bound to this quad for good and only its contents change, while
    // pictureQuad_ gets its source anew in each soft edge pass.
    if (fadeTexture_)
        fadeQuad_->SetTexture(*fadeTexture_);
    pictureQuad_ = std::make_unique<SoftEdgeQuad>(*renderer_);
    return true;
}

void RUDGlobalSoftEdgeKeyStoneElement::Close()
{
    ClosePins();
    patternTarget_.reset();
    softEdgeTarget_.reset();
    keyStoneTarget_.reset();
    grid_.reset();
    restPositions_.clear();
    // Users go before what they use: the quads before the ramp texture, and the texture before the
    // bitmap it was made from.
    pictureQuad_.reset();
    fadeQuad_.reset();
    fadeTexture_.reset();
    fadeBitmap_.reset();
    overlay_.reset();
    overlayVerticalSeams_ = 0;
}

void RUDGlobalSoftEdgeKeyStoneElement::updateKeyStoning()
{
    RUDKeyStoneSettings k;
    MasterControl::Instance()->GetKeyStoneSettings(k);
    if (Same(k, (*keyStoneSettings_)) && !forceUpdate_)
        return;
    (*keyStoneSettings_) = k;
    if (!grid_ || !renderer_)
        return;
    GPU::Mesh* mesh = grid_->GetMesh();
    const GPU::Vector2DF offset = renderer_->GetPixelOffset();
    for (int i = 0; i <= kGridCells; ++i)
        for (int j = 0; j <= kGridCells; ++j)
        {
            // Points are stored row by row, i counting rows and j columns. There is one more point
            // than cells on each side, hence the + 1 here and the <= in the loops.
            const size_t index = static_cast<size_t>(i * (kGridCells + 1) + j);
            float x = restPositions_[3 * index], y = restPositions_[3 * index + 1];
            KeyStonePoint(k, static_cast<float>(j) / kGridCells, static_cast<float>(i) / kGridCells, x, y);
            // The pixel offset is the same for all points, so it shifts the grid without changing
            // the warp.
            mesh->positions[3 * index] = x + offset.x;
            mesh->positions[3 * index + 1] = y + offset.y;
        }
    mesh->UpdateVertexBuffer();
}

void RUDGlobalSoftEdgeKeyStoneElement::updateSoftEdge()
{
    RUDSoftEdgeSettings s;
    MasterControl::Instance()->GetSoftEdgeSettings(s);
    // The model keeps the span within 1..32; a span read from elsewhere is held there too, so a
    // controller can never divide the picture into nothing.
    s.screensAcross = s.screensAcross < 1 ? 1 : (s.screensAcross > 32 ? 32 : s.screensAcross);
    s.screensDown = s.screensDown < 1 ? 1 : (s.screensDown > 32 ? 32 : s.screensDown);
    if (Same(s, (*softEdgeSettings_)) && !forceUpdate_)
        return;
    (*softEdgeSettings_) = s;
    // Counts faded edges, two for each inner seam: 3 screens have 2 seams and 4 faded edges, so
    // width 1 gives a strip size of 0.7 / 4 = 0.175. A single screen has none, and the checks
    // below avoid dividing by zero.
    seamsX_ = 2 * s.screensAcross - 2;
    seamsY_ = 2 * s.screensDown - 2;
    fadeSizeX_ = seamsX_ > 0 ? s.width * 0.7f / static_cast<float>(seamsX_) : 0.0f;
    fadeSizeY_ = seamsY_ > 0 ? s.width * 0.7f / static_cast<float>(seamsY_) : 0.0f;
    if (!fadeBitmap_ || !fadeTexture_)
        return;
    const std::vector<uint8_t> ramp = FadeRamp(s.curve);
    // Both rows get the same ramp because the strips sample at v = 0.5, on the border between
    // them. The value goes into all four channels, so that alpha fades along with the colours.
    for (int row = 0; row < 2; ++row)
    {
        uint8_t* p = fadeBitmap_->GetDataPtr() + row * fadeBitmap_->GetRowBytes();
        for (int i = 0; i < kRampWidth; ++i)
            for (int b = 0; b < 4; ++b)
                p[4 * i + b] = ramp[i];
    }
    fadeTexture_->Update();
}

// The updates come first because the bypass decision reads the settings they store. In another
// output mode even the test pattern is bypassed. Otherwise the pattern forces processing, and
// without it a 2 by 1 span of width 0 is bypassed only while the corners are neutral.
void RUDGlobalSoftEdgeKeyStoneElement::BeforeFrame(double&)
{
    updateKeyStoning();
    updateSoftEdge();
    if (displayOutputMode_ != DisplayOutputMode_OwnDisplays)
        bypass_ = true;
    else if ((*softEdgeSettings_).testPattern)
        bypass_ = false;
    else if (((*softEdgeSettings_).screensAcross == 1 && (*softEdgeSettings_).screensDown == 1) ||
             (*softEdgeSettings_).width == 0.0f)
        bypass_ = IsZero((*keyStoneSettings_));
    else
        bypass_ = false;
}

// Works only inside a catch handler, as it rethrows the current exception to find its type. It
// returns normally, so the caller can still close its scene.
void RUDGlobalSoftEdgeKeyStoneElement::reportException() const
{
    try
    {
        if (std::exception_ptr current = std::current_exception())
            std::rethrow_exception(current);
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Unknown exception");
    }
    catch (const std::exception& e)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Exception [%s]", e.what());
    }
    catch (...)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Unknown exception");
    }
    Breakpad::Dump();
}

void RUDGlobalSoftEdgeKeyStoneElement::ProcessFrame()
{
    forceUpdate_ = false;
    // The three targets are members so that a picture handed to the output pin or the zone
    // outlives this call; last frame's are released before new ones are taken.
    patternTarget_.reset();
    softEdgeTarget_.reset();
    keyStoneTarget_.reset();
    if (bypass_ || !renderer_)
    {
        out_->SetTexture(in_->GetTexture());
        return;
    }
    RenderTargetPool* pool = RenderTargetPool::Instance();
    const RenderTargetProperties& properties = pool->GetDefaultProperties();
    const int mode = ModelHost::Get().GetMode();
    RenderLayerListEngine* mirror = RUDGraph::Instance()->GetRenderLayers();
    RenderZoneEngine* zone = mirror ? mirror->GetFullscreenDisplayRenderZone() : nullptr;
    GPU::Texture2D* source = nullptr;
    if ((*softEdgeSettings_).testPattern)
    {
        patternTarget_ = pool->Allocate(properties, RenderTargetPool::Contents::Uncleared);
        if (patternTarget_)
        {
            if (renderer_->BeginScene(*patternTarget_) == 0)
            {
                try
                {
                    // Exceptions are caught inside the scene, so that EndScene below still runs
                    // after one.
                    drawSetupVisual();
                }
                catch (...)
                {
                    reportException();
                }
            }
            renderer_->EndScene();
        }
        source = patternTarget_.get();
    }
    else if (mode == 1)
        source = in_->GetTexture();
    else if (mode == 0)
        source = zone ? zone->targetB.get() : nullptr;
    // Reached when the pattern got no target, the input is empty, there is no fullscreen zone, or
    // the mode is neither 0 nor 1.
    if (!source)
    {
        out_->SetTexture(nullptr);
        return;
    }
    out_->ClearUpdate();
    softEdgeTarget_ = pool->Allocate(properties, RenderTargetPool::Contents::Uncleared);
    keyStoneTarget_ = pool->Allocate(properties, RenderTargetPool::Contents::Uncleared);
    // Without both targets neither pass runs: the source goes out as it is and the zone keeps its
    // picture.
    if (!softEdgeTarget_ || !keyStoneTarget_)
    {
        out_->SetTexture(source);
        return;
    }
    const bool softEdged = processSoftEdge(*softEdgeTarget_, *source);
    if (softEdged)
        source = softEdgeTarget_.get();
    // processKeystone also sets the output pin, whether it draws or not, which is why nothing here
    // does so afterwards.
    const bool keyStoned = processKeystone(*keyStoneTarget_, *source);
    if (mode == 0 && zone)
    {
        // Takes the result of the last pass that ran. With the pattern on, one screen and neutral
        // corners, neither pass draws and the pattern itself becomes the zone's picture.
        GPU::RenderTarget2D* last =
            keyStoned ? keyStoneTarget_.get() : (softEdged ? softEdgeTarget_.get() : patternTarget_.get());
        if (last)
            zone->SwitchFinalRenderTarget(last);
    }
}

bool RUDGlobalSoftEdgeKeyStoneElement::processSoftEdge(GPU::RenderTarget2D& target, GPU::Texture2D& source)
{
    // Tested here as well as in BeforeFrame, because a frame may be processed for the keystone or
    // the pattern alone.
    if (((*softEdgeSettings_).screensAcross == 1 && (*softEdgeSettings_).screensDown == 1) ||
        (*softEdgeSettings_).width == 0.0f)
        return false;
    if (renderer_->BeginScene(target) == 0)
    {
        renderer_->UnbindShaderProgram();
        renderer_->SetRenderState(GPU::RST_DepthTest, false);
        renderer_->SetRenderState(GPU::RST_Blending, true);
        pictureQuad_->SetTexture(source);
        try
        {
            // The screens tile the target without gaps and each replaces what was there, so the
            // uncleared target needs no clear.
            for (int m = 0; m < (*softEdgeSettings_).screensAcross; ++m)
                for (int r = 0; r < (*softEdgeSettings_).screensDown; ++r)
                    drawScreen(m, r);
        }
        catch (...)
        {
            reportException();
        }
    }
    renderer_->EndScene();
    return true;
}

void RUDGlobalSoftEdgeKeyStoneElement::drawScreen(int m, int r)
{
    const int across = (*softEdgeSettings_).screensAcross, down = (*softEdgeSettings_).screensDown;
    const float sx = 2.0f / static_cast<float>(across), sy = 2.0f / static_cast<float>(down);
    // Row 0 is at the top while clip space y points up, so y0 is the screen's bottom edge. With 2
    // across and 1 down, screen (1, 0) has x0 = 0, y0 = -1, sx = 1 and sy = 2, the right half.
    const float x0 = static_cast<float>(m) * sx - 1.0f, y0 = 1.0f - static_cast<float>(r + 1) * sy;
    const Window w = ScreenWindow(m, r, across, down, (*softEdgeSettings_).width);

    renderer_->SetBlending(GPU::Blending(GPU::BF_Add, GPU::BSF_One, GPU::BDF_Zero));
    const float positions[8] = {x0, y0 + sy, x0, y0, x0 + sx, y0 + sy, x0 + sx, y0};
    const float texels[8] = {w.tx, w.ty, w.tx, w.ty + w.gy, w.tx + w.gx, w.ty, w.tx + w.gx, w.ty + w.gy};
    // One quad serves all the screens, so it has to be displayed before the next Set overwrites
    // its corners.
    pictureQuad_->Set(positions, texels);
    pictureQuad_->Display();

    if (!fadeTexture_)
        return;
    // The result is strip times picture, so the strips must follow the picture. Where a side strip
    // crosses a top or bottom one, both factors apply.
    renderer_->SetBlending(GPU::Blending(GPU::BF_Add, GPU::BSF_DstColor, GPU::BDF_Zero));
    // The strip sizes are fractions of the output, and clip space is 2 units wide and high.
    const float fx = 2.0f * fadeSizeX_, fy = 2.0f * fadeSizeY_;
    // u per corner in strip order (top left, bottom left, top right, bottom right).
    if (m > 0)
    {
        // Only edges that meet another screen fade. The ramp's start (u = 0) lies on the seam and
        // its end inside the screen; the right strip below mirrors this.
        const float u[4] = {0, 0, 1, 1};
        drawStrip(x0, y0, x0 + fx, y0 + sy, u);
    }
    if (m < across - 1)
    {
        const float u[4] = {1, 1, 0, 0};
        drawStrip(x0 + sx - fx, y0, x0 + sx, y0 + sy, u);
    }
    if (r > 0)
    {
        // In strip order 0, 1, 0, 1 puts u = 0 on both top corners, so this ramp runs downwards;
        // the bottom strip runs upwards.
        const float u[4] = {0, 1, 0, 1};
        drawStrip(x0, y0 + sy - fy, x0 + sx, y0 + sy, u);
    }
    if (r < down - 1)
    {
        const float u[4] = {1, 0, 1, 0};
        drawStrip(x0, y0, x0 + sx, y0 + fy, u);
    }
}

void RUDGlobalSoftEdgeKeyStoneElement::drawStrip(float left, float bottom, float right, float top,
                                                 const float u[4])
{
    const float positions[8] = {left, top, left, bottom, right, top, right, bottom};
    const float texels[8] = {u[0], 0.5f, u[1], 0.5f, u[2], 0.5f, u[3], 0.5f};
    fadeQuad_->Set(positions, texels);
    fadeQuad_->Display();
}

bool RUDGlobalSoftEdgeKeyStoneElement::processKeystone(GPU::RenderTarget2D& target, GPU::Texture2D& source)
{
    if (IsZero((*keyStoneSettings_)) || !grid_)
    {
        // A neutral keystone still has to publish the picture, here the soft edge result or the
        // untouched source.
        out_->SetTexture(&source);
        return false;
    }
    if (renderer_->BeginScene(target) == 0)
    {
        try
        {
            // Corners pulled inwards leave part of the target uncovered, and it was allocated
            // uncleared; the clear makes that border transparent black.
            renderer_->ClearColorBuffer(GPU::Color(0, 0, 0, 0));
            renderer_->UnbindShaderProgram();
            renderer_->SetRenderState(GPU::RST_DepthTest, false);
            // The soft edge pass leaves blending on with a multiplying mode, which would darken
            // the warped picture, so both are set again.
            renderer_->SetRenderState(GPU::RST_Blending, false);
            renderer_->SetBlending(GPU::Blending(GPU::BF_Add, GPU::BSF_One, GPU::BDF_Zero));
            // The grid's strip winds against the renderer's front faces: culling would hide it.
            renderer_->SetFaceVisibility(GPU::F_Both);
            grid_->SetTexture(0, source);
            grid_->Display();
        }
        catch (...)
        {
            reportException();
        }
    }
    renderer_->EndScene();
    out_->SetTexture(&target);
    return true;
}

void RUDGlobalSoftEdgeKeyStoneElement::initSetupVisual()
{
    overlay_.reset(GPU::OverlayService::Create(*renderer_));
    if (!overlay_)
        return;
    GPU::Overlay& o = *overlay_;
    const int across = (*softEdgeSettings_).screensAcross, down = (*softEdgeSettings_).screensDown;
    const float p = 1.0f / static_cast<float>(renderer_->GetSize().x);
    const float q = 1.0f / static_cast<float>(renderer_->GetSize().y);
    // Opaque throughout, so that the pattern shows wherever the output is composited.
    const GPU::Color white(1, 1, 1, 1), red(1, 0, 0, 1), black(0, 0, 0, 1), blue(0, 0, 1, 1);
    // Positions and sizes are fractions of the output. The white blocks leave 0.25 to 0.4375 and
    // 0.5625 to 0.75 free, which the grey and coloured bands below fill exactly.
    o.AddRectangle(0, 0.75f, 1, 0.25f, white);
    o.AddRectangle(0, 0, 1, 0.25f, white);
    o.AddRectangle(0, 0.4375f, 1, 0.125f, white);
    const float offsets[3] = {-30.0f, 0.0f, 30.0f};
    const GPU::Color seamColours[3] = {red, black, blue};
    for (int c = 0; c < 3; ++c)
        for (int k = 1; k < across; ++k)
        {
            // Each seam gets three lines one pixel wide, 30 pixels apart. On an output 1920 wide
            // with 2 screens, red is at 0.484, black at 0.5 and blue at 0.516.
            const float s = static_cast<float>(k) / static_cast<float>(across) + offsets[c] * p;
            o.AddRectangle(s, 0.75f, p, 0.25f, seamColours[c]);
            o.AddRectangle(s, 0, p, 0.25f, seamColours[c]);
        }
    const float heights[4] = {0.0625f, 0.046875f, 0.03125f, 0.015625f};
    const float levels[4] = {1.0f, 0.75f, 0.5f, 0.25f};
    struct Band
    {
        float y, r, g, b;
    };
    const Band bands[5] = {
        {0.6875f, 1, 0, 0}, {0.625f, 0, 1, 0}, {0.5625f, 0, 0, 1}, {0.375f, 1, 1, 0}, {0.3125f, 0, 1, 1}};
    // The four rectangles of a band share one edge and get shorter, each covering part of the one
    // before. What stays visible is four steps of 0.015625 each, so the order from tall to short
    // matters.
    for (const Band& band : bands)
        for (int i = 0; i < 4; ++i)
            o.AddRectangle(0, band.y, 1, heights[i],
                           GPU::Color(band.r * levels[i], band.g * levels[i], band.b * levels[i], 1));
    const float greys[4] = {1.0f, 0.5f, 0.25f, 0.0f};
    for (int i = 0; i < 4; ++i)
        o.AddRectangle(0, 0.25f, 1, heights[i], GPU::Color(greys[i], greys[i], greys[i], 1));
    // With more than one row, white columns go over the bands at both sides, as a plain ground for
    // the horizontal seam lines added next.
    if (down - 1 >= 1)
    {
        o.AddRectangle(0, 0, 0.25f, 1, white);
        o.AddRectangle(0.75f, 0, 0.25f, 1, white);
    }
    for (int c = 0; c < 3; ++c)
        for (int k = 1; k < down; ++k)
        {
            const float t = static_cast<float>(k) / static_cast<float>(down) + offsets[c] * q;
            o.AddRectangle(0.75f, t, 0.25f, q, seamColours[c]);
            o.AddRectangle(0, t, 0.25f, q, seamColours[c]);
        }
    overlayVerticalSeams_ = across - 1;
}

void RUDGlobalSoftEdgeKeyStoneElement::drawSetupVisual()
{
    // Built once for the span of its first use and kept until Close.
    if (!overlay_)
        initSetupVisual();
    renderer_->GetModelviewMatrix()->LoadIdentity();
    renderer_->GetProjectionMatrix()->LoadIdentity();
    // The pattern's target is allocated uncleared. If the overlay could not be created, the
    // pattern is plain black and the next pattern frame tries again.
    renderer_->ClearColorBuffer(GPU::Color(0, 0, 0, 1));
    if (overlay_)
        overlay_->Display(*renderer_);
}
