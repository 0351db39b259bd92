/*
 * Draws a layer's picture through a keying or tinting shader into a pooled target, or hands the
 * input texture on when there is nothing to change. Init builds the surfaces and the filter
 * bitmap. BeforeFrame then copies the layer's settings, refills the filter if the band or mode
 * moved, picks the surface and shader pair and decides the bypass, all of which ProcessFrame
 * relies on. The three shader programs and the filter size are shared by the elements through
 * Shared(), while the surfaces, filter texture and target belong to one element. Below GPU level 2
 * no shader is used and the tint goes through the surface's colour.
 */
#include "Graph/RUDMaskingElement.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "Effects/Processor.h"
#include "Framework/Breakpad.h"
#include "Framework/Path.h"
#include "Framework/Trace.h"
#include "Framework/ZelBitmap.h"
#include "GPU/GPUResourceService.h"
#include "GPU/RenderLayerListEngine.h"
#include "GPU/RenderTargetPool.h"
#include "GPUService/BitmapTexture2D.h"
#include "GPUService/BitmapTexture3D.h"
#include "GPUService/GPULevelService.h"
#include "GPUService/GPUSurface.h"
#include "GPUService/LittleTools.h"
#include "GPUService/Mapping.h"
#include "GPUService/Renderer.h"
#include "GPUService/Shader.h"
#include "GPUService/ShaderFactory.h"
#include "GPUService/ShaderParameter.h"
#include "GPUService/ShaderProgram.h"
#include "Graph/RUDGraph.h"
#include "Graph/RUDLayerElement.h"
#include "Model/Layer.h"

// One keying program, compiled the first time a layer draws with it: compiling the three at the
// graph's start held the engine's first frame back, and most layers are never keyed or tinted.
struct KeyingShader
{
    // Read and compiled in Use() at the first draw, not when the table is built.
    const wchar_t* file;
    // True for the two keying shaders, which are given the filter texture's size as a parameter;
    // the plain tint has no filter.
    bool withFilterSize;
    std::unique_ptr<GPU::PixelShader> shader;
    std::unique_ptr<GPU::ShaderProgram> program;
    // Set by the first attempt, whether it worked or not; only Forget() clears it.
    bool tried = false;
};

namespace
{
// Slack taken off the hue distance in FilterCurve. It is far smaller than the step between two
// keys, about 0.001 at 1024 keys, so it changes rounding at the band's edge and not the band's
// visible width.
constexpr float kEdge = 1e-6f;

struct Shaders
{
    KeyingShader luma{L"shaders:luma_keying.psh", true, nullptr, nullptr};
    KeyingShader chroma{L"shaders:chroma_keying.psh", true, nullptr, nullptr};
    KeyingShader rgb{L"shaders:rgb.psh", false, nullptr, nullptr};
    bool initialized = false;
    // Settled by initCommon before Init sizes a filter bitmap from it, and passed to a shader
    // once, when that shader is compiled. A later change would not reach a compiled shader until
    // Forget() and a new Use().
    GPU::Vector2DI filterSize{1024, 2};
};

Shaders& Shared()
{
    // Never destroyed at exit: its GPU objects belong to a renderer gone by then.
    static Shaders* shaders = new Shaders;
    return *shaders;
}

// Compiles the program on its first use; a file that cannot be read or compiled leaves it null
// (logged once) and the layer is drawn without it.
KeyingShader& Use(GPU::Renderer& renderer, KeyingShader& keying)
{
    if (keying.tried)
        return keying;
    // Marked before the work, so a missing or broken file is not read and compiled again on every
    // frame.
    keying.tried = true;
    std::wstring text = LittleTools::Instance()->ReadTextFile(Path(keying.file));
    if (text.empty())
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Could not read %ls", keying.file);
    keying.shader.reset(text.empty() ? nullptr
                                     : ShaderFactory::CreatePixelShader(
                                           renderer, text, ShaderFactory::defaultPixelShaderProfile_));
    // A shader with a non-zero status is kept but gets no program, so the caller must test the
    // program by itself before binding it.
    keying.program.reset(keying.shader && keying.shader->GetStatus() == 0
                             ? ShaderFactory::CreateShaderProgram(*keying.shader)
                             : nullptr);
    if (keying.shader && keying.withFilterSize)
    {
        const GPU::Vector2DI& size = Shared().filterSize;
        keying.shader->SetParameter(GPU::ShaderFloat2(
            "filterSize", GPU::Vector2DF(static_cast<float>(size.x), static_cast<float>(size.y))));
    }
    return keying;
}

// Releases the program before the shader it was made from, and lets the next Use() compile again.
void Forget(KeyingShader& keying)
{
    keying.program.reset();
    keying.shader.reset();
    keying.tried = false;
}

GPUSurface* MakeSurface(GPU::Renderer& renderer, unsigned char units, bool colours)
{
    // One 2D coordinate set per texture unit, so the unit count must cover what ProcessFrame
    // binds: one for the plain surface, two for luma, three for chroma.
    std::vector<GPU::TexelCoordType> sets(units, GPU::TCT_2D);
    const GPU::Vector2DF one(1.0f, 1.0f);
    auto* surface =
        new GPUSurface(renderer, units, GPU::MeshArraysConfiguration(colours, false, sets), one, one);
    // The drawn alpha is the picture's (keyed in the shader).
    surface->GetMapping()->SetAlphaCombination(
        0,
        GPU::SamplerAlphaCombination(GPU::SAF_Replace, GPU::SAA_Texture, GPU::SAA_Texture, GPU::SAA_Texture));
    return surface;
}
} // namespace

RUDMaskingElement::RUDMaskingElement(Layer& layer, const wchar_t* name, RenderLayerEngine** renderLayer)
    : RUDElement(layer, NameFor(name, layer)), out_(AddPin(PD_Output)), in_(AddPin(PD_Input)),
      renderLayer_(renderLayer)
{
}

RUDMaskingElement::RUDMaskingElement(Layer& layer, const std::wstring& fullName,
                                     RenderLayerEngine** renderLayer)
    : RUDElement(layer, fullName), out_(AddPin(PD_Output)), in_(AddPin(PD_Input)), renderLayer_(renderLayer)
{
}

RUDMaskingElement::~RUDMaskingElement()
{
    deleteSurfaces();
}

// Compiles nothing and cannot fail; it only settles the filter size and raises the flag that Init
// tests.
bool RUDMaskingElement::initCommon(GPU::Renderer&)
{
    Shaders& s = Shared();
    if (GPULevelService::Instance()->GetLevel() > 1)
    {
        GPULevelService* levels = GPULevelService::Instance();
        s.filterSize = GPU::Vector2DI(static_cast<int>(levels->GetBestResolution(1024)),
                                      static_cast<int>(levels->GetBestResolution(2)));
    }
    s.initialized = true;
    return true;
}

// Clears the contents but keeps the structs, so a currentKeying_ pointer held by an element stays
// valid and its next draw compiles again.
void RUDMaskingElement::closeCommon()
{
    Shaders& s = Shared();
    Forget(s.luma);
    Forget(s.chroma);
    Forget(s.rgb);
    s.initialized = false;
}

// A program that failed to compile is held as null and is not counted.
int RUDMaskingElement::CompiledKeyingPrograms()
{
    const Shaders& s = Shared();
    return (s.luma.program ? 1 : 0) + (s.chroma.program ? 1 : 0) + (s.rgb.program ? 1 : 0);
}

std::vector<uint8_t> RUDMaskingElement::FilterCurve(int mode, float b, float e, float f, int size)
{
    // Starts fully visible, which is also the answer for a mode outside the four keying modes. A
    // size of zero or less gives an empty curve.
    std::vector<uint8_t> curve(size > 0 ? size : 0, 255);
    if (mode < MM_LumaReject || mode > MM_ChromaPass)
        return curve;
    for (int i = 0; i < size; ++i)
    {
        // The key runs from 0 up to, but not including, 1: with 8 keys the last is 0.875.
        const float k = static_cast<float>(i) / static_cast<float>(size);
        float d;
        if (mode == MM_LumaReject || mode == MM_LumaPass)
        {
            // A trapezoid: with centre 0.5, half width 0.125 and smoothing 0.25, key 0.25 lies
            // between 0.125 and 0.375 and gives (0.25 - 0.125) / 0.25 = 0.5. With zero smoothing
            // both ramps are empty ranges, so the divisions by f are never reached.
            if (k < b - e - f)
                d = 0.0f;
            else if (k < b - e)
                d = (k - (b - e - f)) / f;
            else if (k <= b + e)
                d = 1.0f;
            else if (k <= b + e + f)
                d = 1.0f - (k - (b + e)) / f;
            else
                d = 0.0f;
        }
        else
        {
            // Hue wraps from 1 back to 0.
            // The band's edges belong to the band: a centre of 0.95 and a half width of 0.05
            // reach hue 0 although 1 - 0.95 is a hair above 0.05 in floats.
            const float g =
                std::min({std::fabs(k - b), std::fabs(k + 1.0f - b), std::fabs(k - 1.0f - b)}) - kEdge;
            // The distance is the shortest way round the hue circle: key 0.125 and centre 0.875
            // are 0.25 apart, not 0.75. With half width 0.125 and smoothing 0.25 that gives about
            // 0.5. Zero smoothing again skips the division.
            if (g > e + f)
                d = 0.0f;
            else if (g > e)
                d = std::min(1.0f, 1.0f - (g - e) / f);
            else
                d = 1.0f;
        }
        const bool pass = mode == MM_LumaPass || mode == MM_ChromaPass;
        // The reject modes are the pass curve inverted, and the cast cuts the fraction: a d of 0.5
        // gives 127 in both.
        const int value = pass ? static_cast<int>(255.0f * d) : static_cast<int>(255.0f - 255.0f * d);
        curve[i] = static_cast<uint8_t>(value & 0xFF);
    }
    return curve;
}

bool RUDMaskingElement::Init(GraphInitParams& params)
{
    RUDElement::Init(params);
    level_ = GPULevelService::Instance()->GetLevel();
    if (!Shared().initialized && renderer_)
        initCommon(*renderer_);
    // Makes a repeated Init release the earlier surfaces before new ones replace the pointers.
    deleteSurfaces();
    if (renderer_)
    {
        if (level_ > 1)
        {
            const GPU::Vector2DI& size = Shared().filterSize;
            filterBitmap_ = ZelBitmap::CreateBitmap(size.x, size.y, ZBT_ARGB, true);
            if (filterBitmap_)
                filterTexture_ =
                    GPU::BitmapTexture2D::CreateFromBitmap(*renderer_, *filterBitmap_, GPU::TCF_RGBA32, 0);
            lumaSurface_ = MakeSurface(*renderer_, 2, false);
            chromaSurface_ = MakeSurface(*renderer_, 3, false);
            plainSurface_ = MakeSurface(*renderer_, 1, false);
        }
        else
        {
            colourSurface_ = MakeSurface(*renderer_, 1, true);
            // Without shaders the tint is the texture colour multiplied by the surface colour that
            // BeforeFrame sets.
            colourSurface_->GetMapping()->SetColorCombination(
                0, GPU::SamplerColorCombination(GPU::SCF_Modulate, GPU::SCA_TextureColor,
                                                GPU::SCA_PreviousColor, GPU::SCA_TextureColor));
        }
    }
    // The settings are stored and the filter filled here, so the first BeforeFrame refills it only
    // if something has changed since.
    const GPU::Vector3DF rgb = layer_.GetRGB();
    colour_ = rgb;
    centre_ = layer_.GetMaskCenter();
    width_ = layer_.GetMaskWidth();
    smoothing_ = layer_.GetMaskSmoothing();
    mode_ = layer_.GetMaskingMode();
    if (level_ > 1)
    {
        updateFilterTexture();
        updateMaskShaders();
    }
    return true;
}

void RUDMaskingElement::updateFilterTexture()
{
    // With no keying the filter is not read, so it may go stale; returning to a keying mode
    // changes mode_ and brings a refill.
    if (mode_ == MM_None || !filterBitmap_)
        return;
    const int width = filterBitmap_->GetWidth();
    const std::vector<uint8_t> curve = FilterCurve(mode_, centre_, width_, smoothing_, width);
    for (int y = 0; y < filterBitmap_->GetHeight(); ++y)
    {
        // Rows are stepped by the bitmap's own row size, which need not equal width * 4.
        uint8_t* row = filterBitmap_->GetDataPtr() + static_cast<size_t>(y) * filterBitmap_->GetRowBytes();
        // The four bytes of a pixel get the same value, so the shader may read any channel, and
        // identical rows make the vertical coordinate irrelevant.
        for (int i = 0; i < width; ++i)
            std::memset(row + i * 4, curve[i], 4);
    }
    if (filterTexture_)
        filterTexture_->Update();
    ++filterFills_;
}

// Only selects pointers; compiling waits for ProcessFrame. Surface and shader must change
// together, as the surface decides which textures are bound.
void RUDMaskingElement::updateMaskShaders()
{
    Shaders& s = Shared();
    switch (layer_.GetMaskingMode())
    {
    case MM_LumaReject:
    case MM_LumaPass:
        currentKeying_ = &s.luma;
        currentSurface_ = lumaSurface_;
        break;
    case MM_ChromaReject:
    case MM_ChromaPass:
        currentKeying_ = &s.chroma;
        currentSurface_ = chromaSurface_;
        break;
    case MM_None:
        currentKeying_ = &s.rgb;
        currentSurface_ = plainSurface_;
        break;
    // An unknown mode keeps the previous choice, which is null if none was made.
    default:
        break;
    }
}

void RUDMaskingElement::BeforeFrame(double&)
{
    colour_ = layer_.GetRGB();
    if (level_ > 1)
    {
        const float centre = layer_.GetMaskCenter(), width = layer_.GetMaskWidth(),
                    smoothing = layer_.GetMaskSmoothing();
        const int mode = layer_.GetMaskingMode();
        // The tint is left out of this test because it is a shader parameter set at each draw and
        // never touches the filter.
        if (centre != centre_ || width != width_ || smoothing != smoothing_ || mode != mode_)
        {
            centre_ = centre;
            width_ = width;
            smoothing_ = smoothing;
            mode_ = mode;
            updateFilterTexture();
        }
        updateMaskShaders();
    }
    else if (colourSurface_)
    {
        currentSurface_ = colourSurface_;
        colourSurface_->SetColor(GPU::Color(colour_.x, colour_.y, colour_.z, 1.0f));
    }
    // Comes last because the decision reads the colour_ and mode_ stored above.
    bypass_ = shouldByPass();
}

bool RUDMaskingElement::shouldByPass()
{
    if (layer_.GetTransparency() == 0.0f || !layer_.IsRunning() || layer_.IsPaused())
        return true;
    RUDLayerElement* element =
        RUDGraph::Exists() ? RUDGraph::Instance()->GetLayerElement(layer_.GetIndex()) : nullptr;
    const bool finished = element && element->IsMovieFinished();
    // A tint needs a draw even without keying: red, green, blue of (1, 1, 0.5) in MM_None is
    // drawn, while (1, 1, 1) in MM_None is forwarded. A finished movie is forwarded in either
    // case.
    if (colour_.x != 1.0f || colour_.y != 1.0f || colour_.z != 1.0f)
        return finished;
    if (mode_ == MM_None || level_ < 2)
        return true;
    return finished;
}

void RUDMaskingElement::ProcessFrame()
{
    // Gives up the last frame's target before anything else, so a bypassed element does not hold
    // on to one.
    target_.reset();
    // Read through the double pointer on each frame, so the element follows a render layer that is
    // replaced or removed.
    RenderLayerEngine* renderLayer = renderLayer_ ? *renderLayer_ : nullptr;
    if (bypass_ || !renderLayer || !currentSurface_ || !renderer_)
        return Forward(*out_, *in_);
    const RenderTargetProperties properties = renderLayer->GetRenderTargetProperties();
    // The quad covers the whole target with blending off: nothing to clear first.
    target_ = RenderTargetPool::Instance()->Allocate(properties, RenderTargetPool::Contents::Uncleared);
    if (!target_)
        return Forward(*out_, *in_);
    // An input pin without a texture is drawn as black instead of being forwarded as null.
    GPU::Texture2D* in = in_->GetTexture();
    if (!in)
        in = GPUResourceService::Instance()->blackTexture;
    GPU::Renderer& renderer = *renderer_;
    try
    {
        GPU::SceneGuard scene(renderer);
        if (renderer.BeginScene(*target_) == 0)
        {
            renderer.SetRenderState(GPU::RST_DepthTest, false);
            renderer.SetBlending(GPU::Blending(GPU::BF_Add, GPU::BSF_One, GPU::BDF_Zero));
            GPUSurface& surface = *currentSurface_;
            surface.SetTexture(0, *in);
            Processor::MatchFiltering(*surface.GetMapping(), 0, *in, properties.size);
            if (level_ > 1)
            {
                // Luma reads its curve from unit 1; chroma needs the RGB to HSV lookup there and
                // takes its curve from unit 2.
                if (&surface == lumaSurface_ && filterTexture_)
                    surface.SetTexture(1, *filterTexture_);
                if (&surface == chromaSurface_)
                {
                    if (GPU::BitmapTexture3D* hsv = GPUResourceService::Instance()->rgbToHsvTexture)
                        surface.SetTexture(1, *hsv);
                    if (filterTexture_)
                        surface.SetTexture(2, *filterTexture_);
                }
                // The first draw with a program compiles it here, inside the open scene.
                KeyingShader* keying = currentKeying_ ? &Use(renderer, *currentKeying_) : nullptr;
                if (keying && keying->shader)
                {
                    keying->shader->SetParameter(GPU::ShaderFloat3("color", colour_));
                    keying->shader->SetParameter(GPU::ShaderFloat3("hsl", GPU::Vector3DF(0.0f, 1.0f, 1.0f)));
                    keying->shader->SetParameter(GPU::ShaderFloat("offset", 1.0f));
                }
                if (keying && keying->program)
                    renderer.BindShaderProgram(*keying->program, false);
            }
            surface.Display(properties.size);
        }
        renderer.EndScene();
    }
    catch (...)
    {
        Breakpad::ReportException(__FILE_NAME__, __LINE__);
    }
    // The pin is given a plain pointer; target_ keeps the reference that holds the texture for
    // readers later in the frame.
    out_->SetTexture(target_.get());
}

// May be called repeatedly, since the pointers are nulled. currentSurface_ only aliases one of the
// four surfaces, so it is cleared and not deleted.
void RUDMaskingElement::deleteSurfaces()
{
    delete lumaSurface_;
    delete chromaSurface_;
    delete plainSurface_;
    delete colourSurface_;
    lumaSurface_ = chromaSurface_ = plainSurface_ = colourSurface_ = currentSurface_ = nullptr;
    delete filterTexture_;
    filterTexture_ = nullptr;
    delete filterBitmap_;
    filterBitmap_ = nullptr;
}

void RUDMaskingElement::Close()
{
    ClosePins();
    target_.reset();
    // The flag lets the first element to close release the shared programs and the rest skip it.
    if (Shared().initialized)
        closeCommon();
    deleteSurfaces();
}
