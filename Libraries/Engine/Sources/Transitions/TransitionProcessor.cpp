#include "Transitions/TransitionProcessor.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GPU/GPUEnginePreferencesService.h"
#include "GPU/GPUResourceService.h"
#include "GPUService/BitmapTexture2D.h"
#include "GPUService/GPULevelService.h"
#include "GPUService/GPUSurface.h"
#include "GPUService/Mapping.h"
#include "GPUService/RenderTarget2D.h"
#include "GPUService/Renderer.h"
#include "GPUService/Shader.h"
#include "GPUService/ShaderFactory.h"
#include "GPUService/ShaderProgram.h"
#include "Transitions/platform_specific/CGGL/BlendShaderSources.h"

const wchar_t* const blenderCopyModeNames[BCM_Count] = {
    L"none",        L"invert",      L"multiply",     L"add",          L"subtract",
    L"difference",  L"exclusion",   L"darken",       L"lighten",      L"invert_multiply",
    L"pin_light",   L"hard_mix",    L"minimum",      L"maximum",      L"screen",
    L"overlay",     L"hard_light",  L"soft_light",   L"color_dodge",  L"color_burn",
    L"linear_burn", L"vivid_light", L"linear_light", L"none_no_alpha"};

std::wstring TransitionProcessor::defaultPixelShaderProfile_ = L"CG_PROFILE_ARBFP1";

namespace
{

const GPU::Blending kCopy(GPU::BF_Add, GPU::BSF_One, GPU::BDF_Zero);

// Sets the blending of the modes blending equations can do below GPU level 2; the other modes
// keep the blending already set.
void SetFixedBlending(BlenderCopyMode mode, GPU::Blending& blending)
{
    switch (mode)
    {
    case BCM_None:
        blending = GPU::Blending(GPU::BF_Add, GPU::BSF_SrcAlpha, GPU::BDF_OneMinusSrcAlpha);
        break;
    case BCM_Multiply:
        blending = GPU::Blending(GPU::BF_Add, GPU::BSF_DstColor, GPU::BDF_Zero);
        break;
    case BCM_Add:
        blending = GPU::Blending(GPU::BF_Add, GPU::BSF_One, GPU::BDF_One);
        break;
    case BCM_Subtract:
        blending = GPU::Blending(GPU::BF_ReverseSubtract, GPU::BSF_One, GPU::BDF_One);
        break;
    case BCM_Minimum:
        blending = GPU::Blending(GPU::BF_Min, GPU::BSF_One, GPU::BDF_One);
        break;
    case BCM_Maximum:
        blending = GPU::Blending(GPU::BF_Max, GPU::BSF_One, GPU::BDF_One);
        break;
    default:
        break;
    }
}

// How the blend stage combines a mode's one-texture output (rgb, s) with the target holding A;
// the alpha of every mode is A.a * (1 - s) + s.
GPU::BlendingSeparate OntoBlending(BlenderCopyMode mode)
{
    GPU::BlendingFunction function = GPU::BF_Add;
    GPU::BlendingSrcFactor src = GPU::BSF_One;
    GPU::BlendingDstFactor dst = GPU::BDF_OneMinusSrcAlpha;
    switch (mode)
    {
    case BCM_Add:
        dst = GPU::BDF_One;
        break;
    case BCM_Subtract:
        function = GPU::BF_ReverseSubtract;
        dst = GPU::BDF_One;
        break;
    case BCM_Minimum:
        function = GPU::BF_Min;
        break;
    case BCM_Maximum:
        function = GPU::BF_Max;
        break;
    case BCM_Multiply:
        src = GPU::BSF_Zero;
        dst = GPU::BDF_SrcColor;
        break;
    case BCM_Screen:
        dst = GPU::BDF_OneMinusSrcColor;
        break;
    case BCM_InvertMultiply:
        src = GPU::BSF_Zero;
        dst = GPU::BDF_OneMinusSrcColor;
        break;
    case BCM_Invert:
        src = GPU::BSF_OneMinusDstColor;
        dst = GPU::BDF_OneMinusSrcColor;
        break;
    default:
        break;
    }
    return GPU::BlendingSeparate(function, src, dst, GPU::BF_Add, GPU::BSF_One, GPU::BDF_OneMinusSrcAlpha);
}

void FinishBatch();

// Shared by every transition processor; engine thread only.
struct Resources
{
    GPU::Texture2D* transparentTexture = nullptr;
    std::unique_ptr<GPUSurface> quad1;
    std::unique_ptr<GPUSurface> quad2;
    std::unique_ptr<GPU::RenderTarget2D> renderTarget;
    // By mode, each made the first time the mode is used (the 24 modes' two shaders took a good
    // part of the engine's start): the two-texture shader and the one-texture form (null for a
    // mode without one), and the form's one-unit quad.
    std::vector<std::unique_ptr<GPU::PixelShader>> pixelShaders;
    std::vector<std::unique_ptr<GPU::ShaderProgram>> shaderPrograms;
    std::vector<std::unique_ptr<GPU::PixelShader>> ontoShaders;
    std::vector<std::unique_ptr<GPU::ShaderProgram>> ontoPrograms;
    std::vector<bool> modeMade;
    GPU::Renderer* modeRenderer = nullptr; // the one the modes' shaders are made for
    std::unique_ptr<GPUSurface> ontoQuad;

    // Batches: the programs by their modes (and whether they read a picture below), a quad per
    // unit count, and the one batch open on this thread.
    struct BatchProgram
    {
        std::unique_ptr<GPU::PixelShader> shader;
        std::unique_ptr<GPU::ShaderProgram> program;
    };
    std::map<std::string, BatchProgram> batchPrograms;
    std::unique_ptr<GPUSurface> batchQuads[GPU::Mapping::MaxShaderUnits];
    GPU::Renderer* batchRenderer = nullptr; // the one the programs and quads are made for
    long batchPasses = 0, batchedLayers = 0, batchCoordinateSets = 0;

    void ClearBatches()
    {
        FinishBatch();
        batchPrograms.clear();
        for (auto& quad : batchQuads)
            quad.reset();
        batchRenderer = nullptr;
    }

    void Clear()
    {
        ClearBatches();
        ontoPrograms.clear();
        ontoShaders.clear();
        ontoQuad.reset();
        shaderPrograms.clear();
        pixelShaders.clear();
        modeMade.clear();
        modeRenderer = nullptr;
        quad1.reset();
        quad2.reset();
        renderTarget.reset();
        transparentTexture = nullptr;
    }
};

// Never destroyed by the exit code: its GPU objects belong to a renderer that is gone by then, so
// the engine's stop (UnloadResources) is the one place they are freed.
Resources& Shared()
{
    static Resources* resources = new Resources;
    return *resources;
}

int Level()
{
    return GPULevelService::Instance()->GetLevel();
}

// Makes the shaders of `mode` the first time it is asked for; false for a mode out of range or
// before LoadResources.
bool MakeMode(Resources& r, int mode)
{
    if (mode < 0 || static_cast<size_t>(mode) >= r.modeMade.size() || !r.modeRenderer)
        return false;
    if (r.modeMade[mode])
        return true;
    r.modeMade[mode] = true;
    GPU::Renderer& renderer = *r.modeRenderer;
    std::wstring& profile = TransitionProcessor::defaultPixelShaderProfile_;
    std::wstring source = BlendShaderSources::Get(static_cast<BlenderCopyMode>(mode));
    GPU::PixelShader* shader = ShaderFactory::CreatePixelShader(renderer, source, profile);
    r.pixelShaders[mode].reset(shader);
    r.shaderPrograms[mode].reset(shader ? ShaderFactory::CreateShaderProgram(*shader) : nullptr);
    std::wstring onto = BlendShaderSources::GetOnto(static_cast<BlenderCopyMode>(mode));
    GPU::PixelShader* ontoShader =
        onto.empty() ? nullptr : ShaderFactory::CreatePixelShader(renderer, onto, profile);
    // A form that did not compile is left out: its mode mixes through the two-texture shader.
    if (ontoShader && ontoShader->GetStatus() != 0)
    {
        delete ontoShader;
        ontoShader = nullptr;
    }
    r.ontoShaders[mode].reset(ontoShader);
    r.ontoPrograms[mode].reset(ontoShader ? ShaderFactory::CreateShaderProgram(*ontoShader) : nullptr);
    return true;
}

// The one-texture form of `mode`, made if need be; null for a mode without one.
GPU::ShaderProgram* OntoProgram(Resources& r, int mode)
{
    return MakeMode(r, mode) ? r.ontoPrograms[mode].get() : nullptr;
}

const GPU::Blending kBatchCopy(GPU::BF_Add, GPU::BSF_One, GPU::BDF_Zero);

// The batch open on the engine thread: its target, the picture below (or none) and its layers.
class OpenBatch : public GPU::PendingDrawing
{
public:
    struct Layer
    {
        GPU::Texture2D* texture;
        BlenderCopyMode mode;
        float factorA, factorB;
        GPU::Vector4DF rectangle;
        TransitionProcessor* processor; // the layer's, alive for the frame
        const char* stage;              // the colour stage the picture goes through, or null
        GPU::Vector4DF stageParameters;
        int coordinates; // the unit whose texture coordinates the picture is read at
    };

    GPU::Renderer* renderer = nullptr;
    GPU::RenderTarget2D* target = nullptr;
    GPU::Texture2D* below = nullptr;
    GPU::Vector2DI viewportSize;
    std::vector<Layer> layers;

    bool IsOpenOn(const GPU::RenderTarget2D& on) const { return target == &on && !layers.empty(); }
    int Units() const { return static_cast<int>(layers.size()) + (below ? 1 : 0); }

    // The program for the layers so far followed by one in `next` through `nextStage`, read at
    // unit `nextCoordinates`' coordinates (next BCM_Count: none), made the first time it is asked
    // for; null where it does not compile.
    Resources::BatchProgram* Program(BlenderCopyMode next, const char* nextStage = nullptr,
                                     int nextCoordinates = -1) const;
    // The unit whose coordinates the next unit reads `texture` through `rectangle` at: an
    // earlier one's that samples alike (a software rasteriser interpolates each set of
    // coordinates a program reads, for every pixel), else its own where the renderer has
    // coordinates for it; -1 where neither.
    int CoordinatesFor(const GPU::Texture2D& texture, const GPU::Vector4DF& rectangle) const;

    void FinishPendingDrawing() override { Draw(); }
    void Draw();
    void Clear()
    {
        target = nullptr;
        below = nullptr;
        layers.clear();
    }
};

thread_local OpenBatch tBatch;

void FinishBatch()
{
    if (!tBatch.layers.empty())
        GPU::Renderer::FinishPendingDrawing();
    tBatch.Clear();
}

int tBatchUnitLimit = 0; // engine thread: TransitionProcessor::LimitBatchUnits

// The units a batch may read: as many as the renderer's programs sample.
int MaxBatchUnits(GPU::Renderer& renderer)
{
    const int units = GPU::Mapping::GetShaderUnitLimit(renderer);
    return tBatchUnitLimit > 0 && tBatchUnitLimit < units ? tBatchUnitLimit : units;
}

// The units that have texture coordinates of their own (the fixed-function stage's).
int CoordinateUnits(GPU::Renderer& renderer)
{
    const uint32_t units = renderer.GetGPUCapabilities().MultitextureUnits;
    const uint32_t arrays = GPU::MeshArraysConfiguration::MaxTexelArrays;
    return static_cast<int>(units < arrays ? units : arrays);
}

// The program mixing `modes` (each picture through its stage, where it has one) over a picture
// below (below) or nothing, made the first time it is asked for; null where it does not compile
// (that batch is never formed).
Resources::BatchProgram* BatchProgramFor(GPU::Renderer& renderer, bool below,
                                         const std::vector<BlenderCopyMode>& modes,
                                         const std::vector<const char*>& stages,
                                         const std::vector<int>& coordinates)
{
    Resources& r = Shared();
    if (&renderer != r.batchRenderer)
        return nullptr;
    // Asked for every batched layer of every frame: the key is built in a buffer that keeps its
    // room, so a program already made is found without an allocation.
    thread_local std::string key;
    key.assign(1, below ? 'b' : 'n');
    const size_t first = below ? 1 : 0;
    for (size_t i = 0; i < modes.size(); ++i)
    {
        key += static_cast<char>('a' + modes[i]);
        if (stages[i])
        {
            key += '{';
            key += stages[i];
            key += '}';
        }
        // A unit reading another's coordinates names it.
        if (coordinates[first + i] != static_cast<int>(first + i))
        {
            key += '@';
            key += static_cast<char>('a' + coordinates[first + i]);
        }
    }
    auto found = r.batchPrograms.find(key);
    if (found != r.batchPrograms.end())
        return found->second.program ? &found->second : nullptr;
    std::wstring source = BlendShaderSources::GetBatch(below, modes.data(), static_cast<int>(modes.size()),
                                                       stages.data(), coordinates.data());
    Resources::BatchProgram& made = r.batchPrograms[key];
    if (source.empty())
        return nullptr;
    GPU::PixelShader* shader =
        ShaderFactory::CreatePixelShader(renderer, source, TransitionProcessor::defaultPixelShaderProfile_);
    if (!shader || shader->GetStatus() != 0)
    {
        delete shader;
        return nullptr;
    }
    made.shader.reset(shader);
    made.program.reset(ShaderFactory::CreateShaderProgram(*shader));
    return made.program ? &made : nullptr;
}

Resources::BatchProgram* OpenBatch::Program(BlenderCopyMode next, const char* nextStage,
                                            int nextCoordinates) const
{
    if (!renderer)
        return nullptr;
    thread_local std::vector<BlenderCopyMode> modes;
    thread_local std::vector<const char*> stages;
    thread_local std::vector<int> coordinates;
    modes.clear();
    stages.clear();
    coordinates.clear();
    if (below)
        coordinates.push_back(0);
    for (const Layer& layer : layers)
    {
        modes.push_back(layer.mode);
        stages.push_back(layer.stage);
        coordinates.push_back(layer.coordinates);
    }
    if (next != BCM_Count)
    {
        modes.push_back(next);
        stages.push_back(nextStage);
        coordinates.push_back(nextCoordinates < 0 ? static_cast<int>(coordinates.size()) : nextCoordinates);
    }
    return BatchProgramFor(*renderer, below != nullptr, modes, stages, coordinates);
}

int OpenBatch::CoordinatesFor(const GPU::Texture2D& texture, const GPU::Vector4DF& rectangle) const
{
    const int unit = Units();
    const int own = renderer ? CoordinateUnits(*renderer) : 0;
    const GPU::Vector4DF window = TransitionProcessor::ComputeTexcoFix(texture, rectangle);
    const GPU::Vector4DF full(0, 0, 1, 1);
    int at = 0;
    if (below)
    {
        if (GPU::Mapping::SamplesAlike(*below, TransitionProcessor::ComputeTexcoFix(*below, full), texture,
                                       window))
            return 0;
        ++at;
    }
    for (const Layer& layer : layers)
    {
        if (at >= own)
            break;
        if (layer.coordinates == at &&
            GPU::Mapping::SamplesAlike(*layer.texture,
                                       TransitionProcessor::ComputeTexcoFix(*layer.texture, layer.rectangle),
                                       texture, window))
            return at;
        ++at;
    }
    return unit < own ? unit : -1;
}

void OpenBatch::Draw()
{
    if (layers.empty() || !renderer || !target)
    {
        Clear();
        return;
    }
    Resources& r = Shared();
    GPU::Renderer& drawer = *renderer;
    GPU::RenderTarget2D& into = *target;
    GPU::Texture2D* picture = below;
    const GPU::Vector2DI size = viewportSize;
    // A layer left alone is drawn as it would have been unbatched: its mode's own shader (or
    // one-texture form over nothing) keeps the rasteriser's fast paths that the batch's clamps
    // between layers lose; one with a colour stage needs the batch's program for it. It needs
    // none of the batch's program or quad.
    if (GPU::Renderer::IsTracingDraws())
    {
        std::string line = picture ? "mix over a picture of modes" : "mix over nothing of modes";
        for (const Layer& layer : layers)
        {
            char part[64];
            std::snprintf(part, sizeof part, " %d (%.3f/%.3f%s)", static_cast<int>(layer.mode), layer.factorA,
                          layer.factorB, layer.stage ? ", stage" : "");
            line += part;
        }
        GPU::Renderer::TraceDraw(line);
    }
    if (layers.size() == 1 && !layers.front().stage)
    {
        // Taken apart first: the drawing below begins a scene, which would finish the batch again.
        const Layer layer = layers.front();
        Clear();
        layer.processor->SetCopyMode(layer.mode);
        layer.processor->RenderDefaultCopy(
            drawer, &into, picture ? picture : r.transparentTexture, layer.texture, layer.factorA,
            layer.factorB, GPU::Vector4DF(0, 0, 1, 1), layer.rectangle, GPU::Vector2DI(0, 0), size);
        return;
    }
    Resources::BatchProgram* program = Program(BCM_Count);
    const int units = Units();
    std::unique_ptr<GPUSurface>& quad = r.batchQuads[units - 1];
    if (!quad && program)
    {
        // The units past those with coordinates of their own read another unit's.
        const int own = CoordinateUnits(drawer);
        std::vector<GPU::TexelCoordType> coordinates(static_cast<size_t>(units < own ? units : own),
                                                     GPU::TCT_2D);
        const GPU::Vector2DF one(1.0f, 1.0f);
        quad.reset(GPUSurface::CreateForShaders(drawer, static_cast<unsigned char>(units),
                                                GPU::MeshArraysConfiguration(false, false, coordinates), one,
                                                one));
        if (quad->GetMapping()->GetStatus() != 0)
            quad.reset();
    }
    // Taken apart first: the drawing below begins a scene, which would finish the batch again.
    std::vector<Layer> mixed;
    mixed.swap(layers);
    Clear();
    if (!program || !quad)
        return;
    ++r.batchPasses;
    r.batchedLayers += static_cast<long>(mixed.size());
    // The sets of texture coordinates the program reads: each unit reads its own or an earlier's.
    r.batchCoordinateSets += picture ? 1 : 0;
    for (size_t i = 0; i < mixed.size(); ++i)
        if (mixed[i].coordinates == static_cast<int>(i) + (picture ? 1 : 0))
            ++r.batchCoordinateSets;
    Processor::Guarded(
        drawer,
        [&]
        {
            if (drawer.BeginScene(into) != 0)
                return drawer.EndScene(), false;
            drawer.SetViewport(GPU::Vector2DI(0, 0), size);
            drawer.SetRenderState(GPU::RST_DepthTest, false);
            drawer.SetBlending(kBatchCopy);
            GPU::Mapping& mapping = *quad->GetMapping();
            unsigned char unit = 0;
            const GPU::Vector4DF full(0, 0, 1, 1);
            if (picture)
            {
                quad->SetTexture(unit, *picture);
                Processor::MatchFiltering(mapping, unit, *picture, size);
                mapping.SetSamplerWindow(unit, TransitionProcessor::ComputeTexcoFix(*picture, full));
                ++unit;
            }
            for (size_t i = 0; i < mixed.size(); ++i, ++unit)
            {
                const Layer& layer = mixed[i];
                quad->SetTexture(unit, *layer.texture);
                Processor::MatchFiltering(mapping, unit, *layer.texture,
                                          layer.rectangle == full ? size : GPU::Vector2DI(0, 0));
                mapping.SetSamplerWindow(
                    unit, TransitionProcessor::ComputeTexcoFix(*layer.texture, layer.rectangle));
                const std::string n = std::to_string(i);
                program->shader->SetParameter(GPU::ShaderFloat("factor_A_" + n, layer.factorA));
                program->shader->SetParameter(GPU::ShaderFloat("factor_B_" + n, layer.factorB));
                if (layer.stage)
                    program->shader->SetParameter(
                        GPU::ShaderFloat4("stage_param_" + n, layer.stageParameters));
            }
            drawer.BindShaderProgram(*program->program, false);
            quad->Display(size);
            drawer.EndScene();
            return true;
        });
}

} // namespace

TransitionProcessor::TransitionProcessor(GPU::Renderer& renderer) : Processor(renderer), blending_(kCopy) {}

TransitionProcessor::~TransitionProcessor() = default;

bool TransitionProcessor::LoadResources(GPU::Renderer& renderer)
{
    Resources& r = Shared();
    r.transparentTexture = GPUResourceService::Instance()->transparentTexture;
    const GPU::Vector2DF one(1.0f, 1.0f);
    if (Level() < 2)
    {
        r.quad1.reset(
            new GPUSurface(renderer, 1, GPU::MeshArraysConfiguration(false, false, {GPU::TCT_2D}), one, one));
        r.quad1->GetMapping()->SetAlphaCombination(
            0, GPU::SamplerAlphaCombination(GPU::SAF_Replace, GPU::SAA_Texture, GPU::SAA_Texture,
                                            GPU::SAA_Texture));
        r.quad2.reset(
            new GPUSurface(renderer, 1, GPU::MeshArraysConfiguration(true, false, {GPU::TCT_2D}), one, one));
        r.renderTarget.reset(GPU::RenderTarget2D::Create(
            renderer, GPUEnginePreferencesService::Instance()->GetBestRenderTargetSize(renderer),
            GPU::TCF_RGBA32, L"Transition for level <2"));
    }
    else
    {
        r.ClearBatches();
        r.batchRenderer = &renderer;
        r.shaderPrograms.clear();
        r.pixelShaders.clear();
        r.ontoPrograms.clear();
        r.ontoShaders.clear();
        r.shaderPrograms.resize(BCM_Count);
        r.pixelShaders.resize(BCM_Count);
        r.ontoPrograms.resize(BCM_Count);
        r.ontoShaders.resize(BCM_Count);
        r.modeMade.assign(BCM_Count, false);
        r.modeRenderer = &renderer;
        r.ontoQuad.reset(
            new GPUSurface(renderer, 1, GPU::MeshArraysConfiguration(false, false, {GPU::TCT_2D}), one, one));
        r.quad1.reset(new GPUSurface(
            renderer, 2, GPU::MeshArraysConfiguration(false, false, {GPU::TCT_2D, GPU::TCT_2D}), one, one));
    }
    return true;
}

void TransitionProcessor::UnloadResources()
{
    Shared().Clear();
}

void TransitionProcessor::SetCopyMode(BlenderCopyMode mode)
{
    if (mode < 0 || mode >= BCM_Count)
        return;
    mode_ = mode;
    if (Level() >= 2)
    {
        Resources& r = Shared();
        if (MakeMode(r, mode))
        {
            currentShader_ = r.pixelShaders[mode].get();
            currentProgram_ = r.shaderPrograms[mode].get();
        }
    }
    else
        SetFixedBlending(mode, blending_);
}

void TransitionProcessor::SetCopyModeNoneNoAlpha()
{
    if (Level() >= 2)
        SetCopyMode(BCM_NoneNoAlpha);
}

GPU::Vector4DF TransitionProcessor::ComputeTexcoFix(const GPU::Texture2D& texture,
                                                    const GPU::Vector4DF& rectangle)
{
    const float w = static_cast<float>(texture.GetSize().x);
    const float h = static_cast<float>(texture.GetSize().y);
    const float y =
        (texture.GetFlags() & GPU::TF_BottomUp) ? h * (1.0f - (rectangle.y + rectangle.w)) : h * rectangle.y;
    return GPU::Vector4DF(w * rectangle.x, y, rectangle.z, rectangle.w);
}

GPU::RenderTarget2D* TransitionProcessor::GetIntermediateTarget()
{
    return Shared().renderTarget.get();
}

GPU::Texture2D* TransitionProcessor::GetTransparentTexture()
{
    return Shared().transparentTexture;
}

GPU::PixelShader* TransitionProcessor::GetBlendShader(BlenderCopyMode mode)
{
    Resources& r = Shared();
    return MakeMode(r, mode) ? r.pixelShaders[mode].get() : nullptr;
}

void TransitionProcessor::RenderDefaultCopy(GPU::Renderer& renderer, GPU::RenderTarget2D* target,
                                            GPU::Texture2D* a, GPU::Texture2D* b, float factorA,
                                            float factorB, const GPU::Vector4DF& rectangleA,
                                            const GPU::Vector4DF& rectangleB,
                                            const GPU::Vector2DI& viewportOrigin,
                                            const GPU::Vector2DI& viewportSize)
{
    Resources& r = Shared();
    if (!a)
        a = r.transparentTexture;
    if (!b)
        b = r.transparentTexture;
    if (!target || !a || !b || !r.quad1)
        return;
    if (Level() >= 2)
        RenderWithShader(renderer, *target, *a, *b, factorA, factorB, rectangleA, rectangleB, viewportOrigin,
                         viewportSize);
    else
        RenderFixedFunction(renderer, *target, *a, *b, factorB);
}

bool TransitionProcessor::ProcessFrameOnto(GPU::Renderer&, GPU::RenderTarget2D&, GPU::Texture2D*,
                                           const float&, const float&, const GPU::Vector4DF&,
                                           const GPU::Vector2DI&, const GPU::Vector2DI&, bool)
{
    return false;
}

bool TransitionProcessor::CanBlendOnto(BlenderCopyMode mode)
{
    return !BlendShaderSources::GetOnto(mode).empty();
}

bool TransitionProcessor::BlendsOntoOnlyAtFullWeight(BlenderCopyMode mode)
{
    return mode == BCM_Add || mode == BCM_Subtract || mode == BCM_Minimum || mode == BCM_Maximum;
}

bool TransitionProcessor::RenderDefaultCopyOnto(GPU::Renderer& renderer, GPU::RenderTarget2D& target,
                                                GPU::Texture2D* b, float factorA, float factorB,
                                                const GPU::Vector4DF& rectangleB,
                                                const GPU::Vector2DI& viewportOrigin,
                                                const GPU::Vector2DI& viewportSize, bool layerOpaque)
{
    Resources& r = Shared();
    // The blend stage weighs A by 1 - s and the mode by s: the two-texture mix only where the
    // weights are complementary (every linear fade) and B's lies within 0..1, where the form
    // needs no clamp.
    if (Level() < 2 || std::fabs(factorA + factorB - 1.0f) > 1e-6f || factorB < 0.0f || factorB > 1.0f ||
        !r.ontoQuad || !OntoProgram(r, mode_))
        return false;
    if (BlendsOntoOnlyAtFullWeight(mode_) && !(layerOpaque && (factorB == 1.0f || factorB == 0.0f)))
        return false;
    if (!b)
        b = r.transparentTexture;
    return b && DrawOntoForm(renderer, target, *b, factorB, rectangleB, viewportOrigin, viewportSize, true);
}

bool TransitionProcessor::DrawOntoForm(GPU::Renderer& renderer, GPU::RenderTarget2D& target,
                                       GPU::Texture2D& b, float factorB, const GPU::Vector4DF& rectangleB,
                                       const GPU::Vector2DI& viewportOrigin,
                                       const GPU::Vector2DI& viewportSize, bool blend)
{
    Resources& r = Shared();
    GPU::PixelShader& shader = *r.ontoShaders[mode_];
    GPU::ShaderProgram& program = *r.ontoPrograms[mode_];
    GPUSurface& quad = *r.ontoQuad;
    return Guarded(renderer,
                   [&]
                   {
                       if (renderer.BeginScene(target) != 0)
                           return renderer.EndScene(), false;
                       renderer.SetViewport(viewportOrigin, viewportSize);
                       renderer.SetRenderState(GPU::RST_DepthTest, false);
                       renderer.SetRenderState(GPU::RST_Blending, blend);
                       if (blend)
                           renderer.SetBlending(OntoBlending(mode_));
                       else
                           renderer.SetBlending(kCopy);
                       quad.SetTexture(0, b);
                       const GPU::Vector4DF full(0, 0, 1, 1);
                       MatchFiltering(*quad.GetMapping(), 0, b,
                                      rectangleB == full ? viewportSize : GPU::Vector2DI(0, 0));
                       const GPU::Vector4DF fixB = ComputeTexcoFix(b, rectangleB);
                       quad.GetMapping()->SetSamplerWindow(0, fixB);
                       shader.SetParameter(GPU::ShaderFloat4("texcoBFix", fixB));
                       shader.SetParameter(GPU::ShaderFloat("factor_B", factorB));
                       renderer.BindShaderProgram(program, false);
                       quad.Display(viewportSize);
                       renderer.SetBlending(kCopy);
                       renderer.EndScene();
                       return true;
                   });
}

bool TransitionProcessor::GetMixWeights(float, float, float&, float&) const
{
    return false;
}

bool TransitionProcessor::CanBatch(const float& level, const float& opacity) const
{
    float factorA = 0.0f, factorB = 0.0f;
    return Level() >= 2 && GetMixWeights(level, opacity, factorA, factorB);
}

bool TransitionProcessor::HidesBelow(const float& level, const float& opacity) const
{
    float factorA = 0.0f, factorB = 0.0f;
    return mode_ == BCM_None && GetMixWeights(level, opacity, factorA, factorB) && factorA == 0.0f &&
           factorB == 1.0f;
}

bool TransitionProcessor::DropBatch(const GPU::RenderTarget2D& target)
{
    OpenBatch& batch = tBatch;
    if (!batch.IsOpenOn(target) || !GPU::Renderer::HasPendingDrawing())
        return false;
    // A batch without layers draws nothing when it is finished.
    batch.layers.clear();
    GPU::Renderer::FinishPendingDrawing();
    return true;
}

bool TransitionProcessor::batchWeights(const GPU::RenderTarget2D& target,
                                       const GPU::Vector2DI& viewportOrigin,
                                       const GPU::Vector2DI& viewportSize, float level, float opacity,
                                       float& factorA, float& factorB) const
{
    return Level() >= 2 && viewportOrigin == GPU::Vector2DI(0, 0) && viewportSize == target.GetSize() &&
           GetMixWeights(level, opacity, factorA, factorB);
}

bool TransitionProcessor::BeginBatch(GPU::Renderer& renderer, GPU::RenderTarget2D& target,
                                     GPU::Texture2D* below, GPU::Texture2D* b, const float& level,
                                     const float& opacity, const GPU::Vector4DF& rectangleB,
                                     const GPU::Vector2DI& viewportOrigin, const GPU::Vector2DI& viewportSize,
                                     const ColourStage* stage)
{
    float factorA = 0.0f, factorB = 0.0f;
    if (!batchWeights(target, viewportOrigin, viewportSize, level, opacity, factorA, factorB))
        return false;
    // A stage applies to the layer's picture, not to the transparent one that stands for none.
    if (!b)
        stage = nullptr;
    Resources& r = Shared();
    if (!b)
        b = r.transparentTexture;
    // The shared transparent picture below is nothing at all.
    if (below == r.transparentTexture)
        below = nullptr;
    if (!b || b == &target || below == &target || MaxBatchUnits(renderer) < (below ? 2 : 1))
        return false;
    // Another batch is drawn now, before this one takes its place.
    GPU::Renderer::FinishPendingDrawing();
    OpenBatch& batch = tBatch;
    batch.Clear();
    batch.renderer = &renderer;
    batch.below = below;
    const char* function = stage ? stage->function : nullptr;
    const int coordinates = batch.CoordinatesFor(*b, rectangleB);
    if (coordinates < 0 || !batch.Program(mode_, function, coordinates))
    {
        batch.Clear();
        return false;
    }
    batch.target = &target;
    batch.viewportSize = viewportSize;
    batch.layers.push_back({b, mode_, factorA, factorB, rectangleB, this, function,
                            stage ? stage->parameters : GPU::Vector4DF(), coordinates});
    GPU::Renderer::SetPendingDrawing(&batch);
    return true;
}

bool TransitionProcessor::AddToBatch(GPU::RenderTarget2D& target, GPU::Texture2D* b, const float& level,
                                     const float& opacity, const GPU::Vector4DF& rectangleB,
                                     const GPU::Vector2DI& viewportOrigin, const GPU::Vector2DI& viewportSize,
                                     const ColourStage* stage)
{
    OpenBatch& batch = tBatch;
    float factorA = 0.0f, factorB = 0.0f;
    if (!batch.IsOpenOn(target) || !GPU::Renderer::HasPendingDrawing() ||
        viewportSize != batch.viewportSize ||
        !batchWeights(target, viewportOrigin, viewportSize, level, opacity, factorA, factorB) ||
        batch.Units() >= MaxBatchUnits(*batch.renderer))
        return false;
    Resources& r = Shared();
    if (!b)
    {
        b = r.transparentTexture;
        stage = nullptr;
    }
    const char* function = stage ? stage->function : nullptr;
    if (!b || b == &target)
        return false;
    const int coordinates = batch.CoordinatesFor(*b, rectangleB);
    if (coordinates < 0 || !batch.Program(mode_, function, coordinates))
        return false;
    batch.layers.push_back({b, mode_, factorA, factorB, rectangleB, this, function,
                            stage ? stage->parameters : GPU::Vector4DF(), coordinates});
    return true;
}

void TransitionProcessor::FlushBatch()
{
    GPU::Renderer::FinishPendingDrawing();
}

void TransitionProcessor::LimitBatchUnits(int units)
{
    FinishBatch();
    tBatchUnitLimit = units;
}

long TransitionProcessor::GetBatchPassCount()
{
    return Shared().batchPasses;
}

long TransitionProcessor::GetBatchedLayerCount()
{
    return Shared().batchedLayers;
}

long TransitionProcessor::GetBatchCoordinateSetCount()
{
    return Shared().batchCoordinateSets;
}

bool TransitionProcessor::OntoFormIsMixOverNothing(BlenderCopyMode mode)
{
    return mode == BCM_None || mode == BCM_Add || mode == BCM_Maximum || mode == BCM_Invert;
}

void TransitionProcessor::RenderWithShader(GPU::Renderer& renderer, GPU::RenderTarget2D& target,
                                           GPU::Texture2D& a, GPU::Texture2D& b, float factorA, float factorB,
                                           const GPU::Vector4DF& rectangleA, const GPU::Vector4DF& rectangleB,
                                           const GPU::Vector2DI& viewportOrigin,
                                           const GPU::Vector2DI& viewportSize)
{
    Resources& r = Shared();
    GPUSurface& quad = *r.quad1;
    // A processor that never had a mode selected mixes as "none" rather than not at all.
    if (!currentShader_)
        SetCopyMode(BCM_None);
    // Over the transparent picture (nothing below yet) these modes' mix is exactly their
    // one-texture form written without blending: B alone is read, through the form's own shader.
    if (&a == r.transparentTexture && OntoFormIsMixOverNothing(mode_) && factorB >= 0.0f && factorB <= 1.0f &&
        r.ontoQuad && OntoProgram(r, mode_))
    {
        DrawOntoForm(renderer, target, b, factorB, rectangleB, viewportOrigin, viewportSize, false);
        return;
    }
    const GPU::Vector4DF fixA = ComputeTexcoFix(a, rectangleA), fixB = ComputeTexcoFix(b, rectangleB);
    if (currentShader_)
    {
        currentShader_->SetParameter(GPU::ShaderFloat4("texcoAFix", fixA));
        currentShader_->SetParameter(GPU::ShaderFloat4("texcoBFix", fixB));
        currentShader_->SetParameter(GPU::ShaderFloat("factor_A", factorA));
        currentShader_->SetParameter(GPU::ShaderFloat("factor_B", factorB));
    }
    Guarded(renderer,
            [&]
            {
                if (renderer.BeginScene(target) != 0)
                    return renderer.EndScene(), false;
                renderer.SetViewport(viewportOrigin, viewportSize);
                renderer.SetRenderState(GPU::RST_DepthTest, false);
                renderer.SetBlending(kCopy);
                quad.SetTexture(0, a);
                quad.SetTexture(1, b);
                const GPU::Vector4DF full(0, 0, 1, 1);
                // The shared transparent picture is one colour: sampled nearest it gives the same.
                if (&a == Shared().transparentTexture)
                    MatchFiltering(*quad.GetMapping(), 0, a, a.GetSize());
                else if (rectangleA == full)
                    MatchFiltering(*quad.GetMapping(), 0, a, viewportSize);
                else
                    MatchFiltering(*quad.GetMapping(), 0, a, GPU::Vector2DI(0, 0));
                if (rectangleB == full)
                    MatchFiltering(*quad.GetMapping(), 1, b, viewportSize);
                else
                    MatchFiltering(*quad.GetMapping(), 1, b, GPU::Vector2DI(0, 0));
                quad.GetMapping()->SetSamplerWindow(0, fixA);
                quad.GetMapping()->SetSamplerWindow(1, fixB);
                if (currentProgram_)
                    renderer.BindShaderProgram(*currentProgram_, false);
                quad.Display(viewportSize);
                renderer.EndScene();
                return true;
            });
}

void TransitionProcessor::RenderFixedFunction(GPU::Renderer& renderer, GPU::RenderTarget2D& target,
                                              GPU::Texture2D& a, GPU::Texture2D& b, float factorB)
{
    Resources& r = Shared();
    GPUSurface& quad1 = *r.quad1;
    const bool direct = factorB == 1.0f;
    GPU::RenderTarget2D* sceneTarget = direct ? &target : r.renderTarget.get();
    if (!sceneTarget || sceneTarget->GetStatus() != 0 || !r.quad2)
        return;
    Guarded(renderer,
            [&]
            {
                if (renderer.BeginScene(*sceneTarget) != 0)
                    return renderer.EndScene(), false;
                renderer.SetRenderState(GPU::RST_DepthTest, false);
                renderer.SetBlending(kCopy);
                quad1.SetTexture(0, a);
                MatchFiltering(*quad1.GetMapping(), 0, a, sceneTarget->GetSize());
                quad1.Display(sceneTarget->GetSize());
                renderer.SetBlending(blending_);
                quad1.SetTexture(0, b);
                MatchFiltering(*quad1.GetMapping(), 0, b, sceneTarget->GetSize());
                quad1.Display(sceneTarget->GetSize());
                renderer.EndScene();
                return true;
            });
    if (direct)
        return;
    GPUSurface& quad2 = *r.quad2;
    Guarded(renderer,
            [&]
            {
                if (renderer.BeginScene(target) != 0)
                    return renderer.EndScene(), false;
                renderer.SetBlending(kCopy);
                quad1.SetTexture(0, a);
                MatchFiltering(*quad1.GetMapping(), 0, a, target.GetSize());
                quad1.Display(target.GetSize());
                renderer.SetBlending(
                    GPU::Blending(GPU::BF_Add, GPU::BSF_SrcAlpha, GPU::BDF_OneMinusSrcAlpha));
                quad2.SetTexture(0, *r.renderTarget);
                MatchFiltering(*quad2.GetMapping(), 0, *r.renderTarget, target.GetSize());
                quad2.SetColor(GPU::Color(1.0f, 1.0f, 1.0f, factorB));
                quad2.Display(target.GetSize());
                renderer.SetBlending(kCopy);
                renderer.EndScene();
                return true;
            });
}
