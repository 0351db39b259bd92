/*
 * Hands a layer's picture from the input pin to the output pin and, in mixer mode, also draws the
 * part each render zone shows into that zone's target. Elements share one crop shader and program,
 * which LoadResources must have made before a copy can happen; the quad that draws it belongs to
 * each element and is made in Init. ProcessFrame decides whether to route and which zones this
 * layer owns, then copyToRenderTargetZoneCropped does the drawing. Forwarding does not depend on
 * the copies, so a missing program or a failed draw still leaves the picture on the output.
 */
#include "Graph/RUDRoutingTQElement.h"
#include "Model/ApplicationModes.h"

#include <memory>
#include <string>

#include "Effects/Processor.h"
#include "Framework/Breakpad.h"
#include "Framework/Path.h"
#include "Framework/Trace.h"
#include "GPU/GPUResourceService.h"
#include "GPU/RenderLayerListEngine.h"
#include "GPUService/BitmapTexture2D.h"
#include "GPUService/GPUSurface.h"
#include "GPUService/LittleTools.h"
#include "GPUService/Renderer.h"
#include "GPUService/Shader.h"
#include "GPUService/ShaderFactory.h"
#include "GPUService/ShaderParameter.h"
#include "GPUService/ShaderProgram.h"
#include "Graph/Base/GraphInitParams.h"
#include "Graph/RUDGraph.h"
#include "Model/Layer.h"

namespace
{
// The program is created from the shader, so the two are filled in that order and released in the
// reverse one.
struct Crop
{
    std::unique_ptr<GPU::PixelShader> shader;
    std::unique_ptr<GPU::ShaderProgram> program;
};

Crop& Shared()
{
    // Never destroyed at exit: its GPU objects belong to a renderer gone by then.
    static Crop* crop = new Crop;
    return *crop;
}
} // namespace

RUDRoutingTQElement::RUDRoutingTQElement(Layer& layer, RenderLayerEngine** renderLayer)
    : RUDElement(layer, NameFor(L"RUDRoutingTQElement", layer)), renderLayer_(renderLayer),
      out_(AddPin(PD_Output)), in_(AddPin(PD_Input))
{
}

RUDRoutingTQElement::~RUDRoutingTQElement()
{
    delete quad_;
}

bool RUDRoutingTQElement::LoadResources(GPU::Renderer& renderer)
{
    // Emptying the shared pair first means that a failed read below leaves no old program behind,
    // and ProcessFrame then skips the zone copies.
    UnloadResources();
    Crop& c = Shared();
    std::wstring text = LittleTools::Instance()->ReadTextFile(Path(L"shaders:crop.psh"));
    if (text.empty())
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Could not read %ls", L"shaders:crop.psh");
        return false;
    }
    c.shader.reset(
        ShaderFactory::CreatePixelShader(renderer, text, ShaderFactory::defaultPixelShaderProfile_));
    // A program is attempted only from a shader that reports status 0; otherwise the pointer
    // becomes null.
    c.program.reset(c.shader && c.shader->GetStatus() == 0 ? ShaderFactory::CreateShaderProgram(*c.shader)
                                                           : nullptr);
    return c.program && c.program->GetStatus() == 0;
}

void RUDRoutingTQElement::UnloadResources()
{
    Shared().program.reset();
    Shared().shader.reset();
}

bool RUDRoutingTQElement::Init(GraphInitParams& params)
{
    RUDElement::Init(params);
    displayOutputMode_ = params.mappingMode;
    // Init may run again without a Close in between, so the old quad goes first. Without a
    // renderer the pointer stays null, and the copy returns early on that.
    delete quad_;
    quad_ = nullptr;
    if (renderer_)
    {
        const GPU::Vector2DF one(1.0f, 1.0f);
        quad_ = new GPUSurface(*renderer_, 1, GPU::MeshArraysConfiguration(false, false, {GPU::TCT_2D}), one,
                               one);
    }
    return true;
}

void RUDRoutingTQElement::Close()
{
    ClosePins();
    delete quad_;
    // Nulling the pointer keeps the destructor from deleting the quad a second time and makes a
    // later copy return early.
    quad_ = nullptr;
}

// Turns the origin of the source rectangle into texels and leaves its width and height as
// fractions. A bottom-up texture counts rows from the other end, so the origin is measured from
// there: for 1920x1080 and the rectangle (0.5, 0, 0.5, 0.25), x is 960 and y is 0 top-down, but
// 1080 * (1 - 0.25) = 810 bottom-up.
GPU::Vector4DF RUDRoutingTQElement::TexcoFix(const GPU::Texture2D& texture, const GPU::Vector4DF& r)
{
    const float w = static_cast<float>(texture.GetSize().x);
    const float h = static_cast<float>(texture.GetSize().y);
    const float y = (texture.GetFlags() & GPU::TF_BottomUp) ? h * (1.0f - (r.y + r.w)) : h * r.y;
    return GPU::Vector4DF(w * r.x, y, r.z, r.w);
}

bool RUDRoutingTQElement::anotherLayerIsRenderingOnRenderZone(RenderZoneEngine* zone) const
{
    // In mapping mode the graph names one layer index per zone, and only that layer draws. In
    // other modes the layer with index 0 draws into every zone and the others into none.
    if (displayOutputMode_ == DisplayOutputMode_Mapping)
        return RUDGraph::Instance()->GetLastLayerIndexRenderingOnRenderZone(zone) != layer_.GetIndex();
    return layer_.GetIndex() != 0;
}

void RUDRoutingTQElement::ProcessFrame()
{
    out_->ClearUpdate();
    RUDGraph* graph = RUDGraph::Instance();
    // Switching a layer's output off counts in mapping mode only. It stops the zone copies, not
    // the forwarding at the end.
    const bool off = displayOutputMode_ == DisplayOutputMode_Mapping && !layer_.IsRenderLayerOutputEnabled();
    if (graph->IsApplicationInMixerMode() && !off && renderLayer_ && !graph->ShouldLayerBypassRouting(layer_))
    {
        RenderLayerEngine* renderLayer = *renderLayer_;
        if (!renderLayer)
        {
            // With no render layer behind the pointer there are no zones to fill, so the output
            // gets the shared black texture instead of the input's picture.
            out_->SetTexture(GPUResourceService::Instance()->blackTexture);
            return;
        }
        GPU::Texture2D* texture = in_->GetTexture();
        if (texture && Shared().program)
            for (RenderZoneEngine* zone : renderLayer->zones)
            {
                if (!zone || anotherLayerIsRenderingOnRenderZone(zone))
                    continue;
                GPU::RenderTarget2D* target = nullptr;
                GPU::Texture2D* previous = nullptr;
                if (zone->GetRenderTargets(target, previous) && target)
                    copyToRenderTargetZoneCropped(*target, *texture, zone->frameSourceRectangle,
                                                  zone->framePosition, zone->frameSize);
            }
    }
    Forward(*out_, *in_);
}

void RUDRoutingTQElement::copyToRenderTargetZoneCropped(GPU::RenderTarget2D& target, GPU::Texture2D& texture,
                                                        const GPU::Vector4DF& source,
                                                        const GPU::Vector2DI& position,
                                                        const GPU::Vector2DI& size)
{
    if (!renderer_ || !quad_)
        return;
    GPU::Renderer& renderer = *renderer_;
    Crop& c = Shared();
    // An exception is reported and swallowed here, so one failing zone stops neither the remaining
    // zones nor the forwarding in ProcessFrame.
    try
    {
        GPU::SceneGuard scene(renderer);
        if (renderer.BeginScene(target) == 0)
        {
            renderer.SetViewport(position, size);
            // Factors one and zero replace what the target held, so nothing from an earlier frame
            // shows through transparent parts of the picture.
            renderer.SetBlending(GPU::Blending(GPU::BF_Add, GPU::BSF_One, GPU::BDF_Zero));
            c.shader->SetParameter(GPU::ShaderFloat4("texcoFix", TexcoFix(texture, source)));
            renderer.BindShaderProgram(*c.program, false);
            quad_->SetTexture(0, texture);
            // A zone showing the whole picture at its own size copies texel for pixel.
            const GPU::Vector4DF full(0, 0, 1, 1);
            Processor::MatchFiltering(*quad_->GetMapping(), 0, texture,
                                      source == full ? size : GPU::Vector2DI(0, 0));
            quad_->Display(size);
        }
        renderer.EndScene();
    }
    catch (...)
    {
        Breakpad::ReportException(__FILE_NAME__, __LINE__);
    }
}
