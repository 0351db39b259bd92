/*
 * Carries pictures through the last stages of the graph, from a source through an output group to
 * the displays. The group element either draws its virtual screens into its own render target and
 * hands that on through its output pin, or sets drawnOnDisplays_ and leaves the drawing to the
 * output elements, which call its DrawGroup with their own cell of the canvas. An output must
 * therefore run after its group within a frame. Textures taken from an input pin and swap chains
 * taken from the renderer carry a reference that is released before the method ends. The drawing
 * steps share the renderer's blend and sampler state, so a step that changes it for one surface
 * puts it back.
 */
#include "Model/VirtualScreen/TQVirtualScreenSampling.h"

#include "Graph/GraphElements.h"

#include "Graph/GraphDrawing.h"
#include "GraphData/GraphData.h"
#include "GraphData/GraphOutputData.h"
#include "GraphData/GraphOutputGroupData.h"
#include "GraphData/GraphSourceData.h"
#include "GraphData/GraphVirtualScreen/GraphVirtualScreenData.h"
#include "LibBase/System/Debug/TQLog.h"
#include "VivAvev/Meshes/Meshes.h"
#include "VivAvev/Shaders/ShaderProgramPool.h"
#include "VivAvev/VivAvevRenderer.h"
#include "GPU/Renderer/GPUObject.h"

#include <algorithm>
#include <cmath>

namespace TQ
{

using GraphDrawing::Pool;

namespace
{
// The sampler the outputs bind for the pictures they draw: anisotropic, clamped to the edge.
constexpr int kOutputSamplerEntry = 7;
} // namespace

// ---- source element

GraphSourceElement::GraphSourceElement(const GraphCoreInitParams& params, GraphData& graphData,
                                       GraphSourceData& sourceData)
    : GraphCoreElement(params, "GraphSourceElement"), graphData_(&graphData), sourceData_(&sourceData)
{
    // Pairs with the releases in Destroy, as does the reference that creating the pin leaves in
    // output_.
    graphData.AddRef();
    sourceData.AddRef();
    output_ = new GraphTexturePin(*this, PIN_DIRECTION_OUTPUT);
    AddPin(*output_);
}

void GraphSourceElement::ProcessFrame(const double&)
{
    // Drops the picture of the previous frame, so that a frame in which nothing new is set does
    // not hand on an old one.
    if (output_)
        output_->SetTexture(nullptr);
}

void GraphSourceElement::Destroy()
{
    GraphCoreElement::Destroy();
    TQ::GPU::ReleaseReference(output_);
    TQ::GPU::ReleaseReference(sourceData_);
    TQ::GPU::ReleaseReference(graphData_);
}

// ---- output group element

GraphOutputGroupElement::GraphOutputGroupElement(const GraphCoreInitParams& params, GraphData& graphData,
                                                 GraphOutputGroupData& group)
    : GraphCoreElement(params, "GraphOutputGroupElement"), graphData_(&graphData), group_(&group)
{
    graphData.AddRef();
    group.AddRef();
    input_ = new GraphTexturePin(*this, PIN_DIRECTION_INPUT);
    AddPin(*input_);
    output_ = new GraphTexturePin(*this, PIN_DIRECTION_OUTPUT);
    AddPin(*output_);
}

void GraphOutputGroupElement::Destroy()
{
    // The base class is taken down first, while this element still holds its own references to the
    // pins and the data.
    GraphCoreElement::Destroy();
    for (GraphTexturePin** p : {&input_, &output_})
        TQ::GPU::ReleaseReference(*p);
    TQ::GPU::ReleaseReference(group_);
    TQ::GPU::ReleaseReference(graphData_);
}

// Chooses among twelve programs by three questions: the mask (none, mode 0 or another mode),
// flashing, and the checker overlay. An unmasked, unlocked screen with flash level 0.5 and no
// overlay gets Slot_TexFlashColArg; locking it gives Slot_TexturedTexcoParams, because a locked
// screen does not flash. Without a screen or graph data the result is -1, which is no slot.
int GraphOutputGroupElement::getCorrectMeshShaderProgram(const GraphVirtualScreenData* s) const
{
    if (!s || !graphData_)
        return -1;
    const bool flashing = s->GetFlashLevel() != 0.0f && !s->IsLocked();
    const bool checker = graphData_->checkerOverlay;
    if (!s->HasMask())
    {
        if (!flashing)
            return checker ? Pool::Slot_TexturedChecker : Pool::Slot_TexturedTexcoParams;
        return checker ? Pool::Slot_TexFlashColArgChecker : Pool::Slot_TexFlashColArg;
    }
    if (s->GetMaskMode() == 0)
    {
        if (!flashing)
            return checker ? Pool::Slot_TransMaskTexturedCheck : Pool::Slot_TransMaskTextured;
        return checker ? Pool::Slot_TransMaskTexturedCheckFlash : Pool::Slot_TransMaskTexturedFlash;
    }
    if (!flashing)
        return checker ? Pool::Slot_BlackMaskTexturedCheck : Pool::Slot_BlackMaskTextured;
    return checker ? Pool::Slot_BlackMaskTexturedFlashCheck : Pool::Slot_BlackMaskTexturedFlash;
}

// Tells whether the texture holds just a zone's part of the source, judged by size alone. Take a
// source of 1920x1080 and a render size of 960x540: a 960x540 texture gives true, a 1920x1080 one
// false. An 800x600 texture gives true only with the flag set, as the flag waives the match with
// the render size. When the render size equals the source size, the result without the flag is
// false for any texture.
bool GraphOutputGroupElement::ReceivedFullTextureSize(const TQ::GPU::Texture2D* texture,
                                                      const STQVirtualScreenSamplingRenderZoneInfo& info,
                                                      bool flag)
{
    if (!texture)
        return false;
    const int w = int(texture->GetDescriptor().Width), h = int(texture->GetDescriptor().Height);
    const bool differsFromSource = w != info.renderSourceSize.x || h != info.renderSourceSize.y;
    if (flag)
        return differsFromSource;
    return w == info.renderSize.x && h == info.renderSize.y && differsFromSource;
}

// Draws the picture of each visible screen, the selected ones included; only the decorations at
// the end of the loop are limited to screens that are unselected or locked. Screens are drawn in
// list order, so a later one lies over an earlier one. DrawGroup must have set the transforms and
// states beforehand.
void GraphOutputGroupElement::DrawUnselectedVirtualScreens()
{
    const auto& r = initParams.renderer;
    const std::vector<GraphVirtualScreenData*> list = group_->GetZOrder();
    for (GraphVirtualScreenData* s : list)
    {
        if (!s || s->IsRemoved() || !s->IsVisible())
            continue;
        // The slot is kept as well as the program, because the test for skipping the blend further
        // down needs to know which one was chosen.
        const int slot = getCorrectMeshShaderProgram(s);
        VivAvev::DefaultShaderProgram* p = GraphDrawing::Wrapper(initParams, slot);
        if (!GraphDrawing::BindProgram(initParams, p))
            continue;
        // The picture belongs to the partner screen, while mesh, mask and flash level come from s.
        // Without a partner or a sampled picture the surface is still drawn, with the black
        // texture.
        GraphVirtualScreenData* partner = s->GetPartner();
        TQ::GPU::Texture2D* texture = partner ? partner->GetSamplingTexture() : nullptr;
        if (!texture)
            texture = graphData_->blackTexture;
        // The programs differ in the parameters they have, and a missing one is null in the
        // wrapper, hence the test before each is used.
        if (p->texture0)
            r->SetResource(p->texture0, texture);
        if (s->HasMask() && p->maskTexture)
            r->SetResource(p->maskTexture, s->GetMaskTexture());
        if (p->flashValue)
            p->flashValue->SetFloat(s->GetFlashLevel());
        if (p->color)
            p->color->SetFloat4(::GPU::Vector4DF(1, 1, 1, 1));
        if (p->invertMask)
            p->invertMask->SetFloat(s->IsMaskInverted() ? 1.0f : 0.0f);
        if (p->checkerSize)
        {
            p->checkerSize->SetFloat(graphData_->checkerValue);
            if (p->checkerDimensions)
                p->checkerDimensions->SetFloat2(group_->GetSize());
        }
        // The texels of the picture per unit of the surface's texture coordinates: a zone's part of
        // the companion's picture spreads over the whole texture.
        ::GPU::Vector2DF texels = texture ? ::GPU::Vector2DF(float(texture->GetDescriptor().Width),
                                                             float(texture->GetDescriptor().Height))
                                          : ::GPU::Vector2DF(1.0f, 1.0f);
        if (p->texcoords)
        {
            ::GPU::Matrix4x4 m;
            const GraphSourceData* source = graphData_->GetSourceData();
            // The matrix is changed only for a picture that covers a zone; in the other cases it
            // keeps its default value and the texel density stays that of the whole texture.
            if (partner && texture && source && source->IsConnectToZentil() &&
                ReceivedFullTextureSize(texture, partner->GetRenderZoneInfo(), s->IsSelected()))
            {
                const STQVirtualScreenSamplingRenderZoneInfo& zone = partner->GetRenderZoneInfo();
                m = GraphDrawing::ZoneTexcoords(zone, zone.textureRect.y - 1.0f);
                const ::GPU::Vector4DF& t = zone.textureRect;
                // A picture 960 texels wide whose zone runs from 0.25 to 0.75 packs them into half
                // a unit, which makes 1920 texels per unit. The absolute value allows for either
                // direction of the rectangle, and the lower bound keeps an empty zone from
                // dividing by zero.
                texels.x /= std::max(std::abs(t.z - t.x), 1e-6f);
                texels.y /= std::max(std::abs(t.y - t.w), 1e-6f);
            }
            p->texcoords->SetMatrix(m);
        }
        // The picture's filter for this surface; the pool's anisotropic entry is put back after it
        // for everything else the pass binds to the unit.
        TQ::GPU::SamplerState* chosen = nullptr;
        if (graphData_->chooseOutputSamplers && texture && p->texture0 && r->samplerPool)
        {
            // Must follow the zone correction above: with the uncorrected density a zone's picture
            // would look coarser than it is, and the filter would be chosen for the wrong scale.
            const VivAvev::TextureFootprint& footprint = s->GetOutputFootprint(texels);
            const bool mipMapped = texture->GetDescriptor().MipMapped != 0;
            // A live picture shown smaller than it is comes with the mip levels this scale reads
            // from its next frame on, while some output shows it smaller.
            if (footprint.maxScale > 1.0f)
                texture->SetMipLevelsWanted(footprint.maxScale);
            TQ::GPU::SamplerState* sampler =
                GraphDrawing::OutputSampler(*r->samplerPool, footprint, mipMapped);
            // In the usual case the wanted sampler is already bound. Then chosen stays null, and
            // both the change and the later restore are skipped.
            if (sampler != r->samplerPool->entries[kOutputSamplerEntry])
            {
                chosen = sampler;
                r->SetSamplerState(p->texture0, chosen);
            }
        }
        // Comes after all parameters are set and before the meshes are rendered; a value set later
        // would miss this surface.
        p->ApplyShaderParameters(r);
        // An opaque picture drawn as it is covers what lies below it whole: the blend would give
        // the picture itself, at the cost of reading the target.
        const bool covers =
            texture && texture->IsOpaque() && slot == Pool::Slot_TexturedTexcoParams && r->blendPool;
        if (covers)
            r->SetBlendState(nullptr);
        // The two meshes are independent: a screen may have either, and if it has both, both are
        // drawn with the same program and picture.
        if (VivAvev::MeshWithVertices* g = s->GetOutputDrawMesh())
            g->Render(r);
        if (VivAvev::MeshTriangles* t = s->GetTriangleMesh())
            t->Render(r);
        // Blending has to be on again before the decorations and before the next screen, which may
        // have a mask or a picture that is not opaque.
        if (covers)
            GraphDrawing::SetBlend(*r, 1);
        if (chosen)
            r->SetSamplerState(p->texture0, r->samplerPool->entries[kOutputSamplerEntry]);
        // Drawn inside the loop, so that a screen higher in the order also covers the decorations
        // of those below it. The decorations of selected, unlocked screens wait for
        // DrawSelectedVirtualScreens and end up above all pictures.
        if (graphData_->fullScreenEditing && (!s->IsSelected() || s->IsLocked()))
            drawUnselectedDecorations(*s);
    }
}

// Both label styles share one sprite and differ only in the texture. The checks make the label all
// or nothing: names switched off, a label that does not fit, or a missing texture or sprite skips
// it.
void GraphOutputGroupElement::drawFullScreenLabel(GraphVirtualScreenData& s, bool highlighted)
{
    if (!graphData_->showNames || !s.LabelFitsFullScreen() || !s.GetHighlightedNameTexture() ||
        !s.GetFullScreenLabelSprite())
        return;
    // Sets the canvas matrix afresh, so the label lands in the right place both in the group's
    // target and in a display's cell.
    canvasTransforms();
    TQ::GPU::Texture2D* texture = highlighted ? s.GetHighlightedNameTexture() : s.GetPlainNameTexture();
    if (GraphDrawing::UseProgram(initParams, Pool::Slot_Textured, texture))
        s.GetFullScreenLabelSprite()->Render(initParams.renderer, -1);
}

void GraphOutputGroupElement::drawUnselectedDecorations(GraphVirtualScreenData& s)
{
    const auto& r = initParams.renderer;
    drawFullScreenLabel(s, false);
    if (s.GetFullScreenBorder() && GraphDrawing::UseProgram(initParams, Pool::Slot_Line))
        s.GetFullScreenBorder()->Render(r);
    // Grid data is asked for only when the screen is of the grid kind; for other kinds the null
    // pointer skips the segment lines.
    const GraphVirtualScreenGridData* grid =
        s.GetKind() == EVIRTSCREENTGEOMTYPE_GRID ? s.GetGridData() : nullptr;
    static const ::GPU::Vector4DF grey(181.0f / 255.0f, 181.0f / 255.0f, 181.0f / 255.0f, 0.4f);
    if (grid && grid->GetFullScreenSegmentLines() &&
        GraphDrawing::UseProgram(initParams, Pool::Slot_LineColorArg, nullptr, &grey))
        grid->GetFullScreenSegmentLines()->Render(r);
}

// A second pass over the same order that draws decorations alone, since the pictures are already
// in place. Its condition, selected and not locked, is the exact opposite of the one in the first
// pass, so a screen gets one set of decorations or the other, not both.
void GraphOutputGroupElement::DrawSelectedVirtualScreens()
{
    if (!graphData_->fullScreenEditing)
        return;
    const auto& r = initParams.renderer;
    const std::vector<GraphVirtualScreenData*> list = group_->GetZOrder();
    for (GraphVirtualScreenData* s : list)
    {
        if (!s || s->IsRemoved() || !s->IsVisible() || !s->IsSelected() || s->IsLocked())
            continue;
        drawFullScreenLabel(*s, true);
        if (GraphDrawing::UseProgram(initParams, Pool::Slot_Line))
        {
            // Never the orientation tick, the outline's last line.
            if (VivAvev::MeshLineSimple* outline = s->GetFullScreenSelectionOutline())
                outline->Render(r, outline->capacity - 1);
            if (VivAvev::MeshLineSimple* inner = s->GetFullScreenInnerLine())
                inner->Render(r);
        }
        // The corner boxes without the rotation handle, the last sprite.
        if (VivAvev::MeshSprites* boxes = s->GetFullScreenCornerBoxes();
            boxes && s->IsSoleSelection() && boxes->spriteCount > 0 &&
            GraphDrawing::UseProgram(initParams, Pool::Slot_Textured, graphData_->guiTexture))
            boxes->Render(r, int(boxes->spriteCount) - 1);
        const GraphVirtualScreenGridData* grid =
            s->GetKind() == EVIRTSCREENTGEOMTYPE_GRID ? s->GetGridData() : nullptr;
        if (!grid)
            continue;
        if (GraphDrawing::UseProgram(initParams, Pool::Slot_Line))
        {
            if (grid->GetFullScreenSegmentLines())
                grid->GetFullScreenSegmentLines()->Render(r);
            if (grid->GetFullScreenInnerLines())
                grid->GetFullScreenInnerLines()->Render(r);
        }
        // Handles appear only while a single screen is selected, as with the corner boxes above;
        // the grid's lines are shown for each selected grid.
        if (s->IsSoleSelection() &&
            GraphDrawing::UseProgram(initParams, Pool::Slot_Textured, graphData_->guiTexture))
        {
            if (grid->GetFullScreenControlPointSprites())
                grid->GetFullScreenControlPointSprites()->Render(r, -1);
            if (grid->GetFullScreenGhostPointSprites())
                grid->GetFullScreenGhostPointSprites()->Render(r, -1);
        }
    }
}

// Decides for the whole group at once: a single active display that does not fit sends all of them
// back to the group's target. Outputs that are disabled, or lack settings, an identifier or a swap
// chain, have no say, and if none remains the answer is false. A running fade also rules direct
// drawing out, because GraphOutputElement fades by scaling the colour of the finished group
// picture.
bool GraphOutputGroupElement::displaysDrawTheGroup() const
{
    const auto& r = initParams.renderer;
    if (!graphData_->drawOutputsDirectly || graphData_->IsFadeRunning())
        return false;
    // Each display that shows a picture must show its cell of the canvas one to one: its swap
    // chain is the cell's size, so that the surfaces' meshes and filters (made for the group's
    // size) fit it as they fit the group's target.
    const ::GPU::Vector2DF& size = group_->GetSize();
    bool any = false;
    for (const auto& [id, o] : group_->GetOutputs())
    {
        const auto& settings = o ? o->GetDisplaySettingsOutput() : nullptr;
        if (!settings || !settings->enabled || !settings->uniqueIdentifier)
            continue;
        TQ::GPU::SwapChain* chain = r->GetSwapChain(*settings->uniqueIdentifier);
        if (!chain)
            continue;
        const ::GPU::Matrix4x4 cell = o->OutputTransformation();
        // Elements 0 and 5 are the horizontal and vertical scale of the cell. For a group of
        // 3840x1080 over two displays of 1920x1080 side by side, the scales are 2 and 1: 1920 * 2
        // = 3840 and 1080 * 1 = 1080, so the display fits. Rounding both sides absorbs small float
        // errors in the scale.
        const bool fits = std::lround(float(chain->width) * cell.m[0]) == std::lround(size.x) &&
                          std::lround(float(chain->height) * cell.m[5]) == std::lround(size.y);
        // Released before the result is looked at, so that the early return does not keep the
        // reference.
        chain->Release();
        if (!fits)
            return false;
        any = true;
    }
    return any;
}

// Uses the matrix that DrawGroup stored last, so it is meaningful only while a DrawGroup call is
// running.
void GraphOutputGroupElement::canvasTransforms() const
{
    GraphDrawing::IdentityTransforms(*initParams.renderer);
    if (TQ::GPU::RenderState* s = initParams.renderer->GetCurrentState())
        s->world.SetMatrix(canvasToTarget_);
}

void GraphOutputGroupElement::ProcessFrame(const double&)
{
    // Reset before any early return; a value left from the last frame would make the outputs draw
    // the group directly although nobody decided so for this frame.
    drawnOnDisplays_ = false;
    if (!group_ || !group_->GetRenderTarget() || !initParams.renderer)
        return;
    const auto& r = initParams.renderer;
    TQ::GPU::Texture2D* in = input_ ? input_->GetTexture() : nullptr;
    if (displaysDrawTheGroup())
    {
        drawnOnDisplays_ = true;
        // The pin carries no picture in this case. The outputs still find the group, because they
        // follow the pin's connection and not its texture.
        if (output_)
            output_->SetTexture(nullptr);
    }
    else
    {
        TQ::GPU::RenderTarget2D* target = group_->GetRenderTarget();
        r->SetRenderTarget(1, &target, nullptr);
        const auto& desc = target->GetDescriptor();
        r->SetViewport(TQ::GPU::GPURect{0, 0, int32_t(desc.Width), int32_t(desc.Height)});
        // The default matrix lets the canvas fill the group's own target, with no cell applied.
        DrawGroup(::GPU::Matrix4x4());
        // The target has to be unbound before the outputs read it as a texture, since the GPU
        // cannot use one resource as target and as shader input at the same time.
        r->UnBindRenderTargets();
        if (output_)
            output_->SetTexture(group_->GetRenderTarget());
    }
    if (in)
        in->Release();
}

// Draws into whatever target and viewport the caller has bound, and clears that target first. It
// runs once per frame for the group's target, or once for each display that draws the group
// directly, so it sets all the states it relies on instead of expecting them from the previous
// call.
void GraphOutputGroupElement::DrawGroup(const ::GPU::Matrix4x4& canvasToTarget)
{
    if (!group_ || !initParams.renderer)
        return;
    const auto& r = initParams.renderer;
    const ::GPU::Vector2DF& size = group_->GetSize();
    // Test pattern mode 1 is just this grey background, while mode 2 draws the test card further
    // down. In both modes the virtual screens are still drawn on top.
    const bool grey = group_->GetTestPatternMode() == 1;
    r->Clear(TQ::GPU::CLEAR_COLOR,
             grey ? ::GPU::Vector4DF(0.5f, 0.5f, 0.5f, 0.0f) : ::GPU::Vector4DF(0, 0, 0, 0), 1.0f);
    // Kept in a member because the labels, drawn deep inside the passes below, apply it again
    // through canvasTransforms.
    canvasToTarget_ = canvasToTarget;
    canvasTransforms();
    if (r->rasterizerPool)
        r->SetRasterizerState(r->rasterizerPool->entries[0]);
    if (r->blendPool)
        r->SetBlendState(r->blendPool->entries[1]);
    if (r->depthStencilPool)
        r->SetDepthStencilState(r->depthStencilPool->entries[0]);
    if (r->samplerPool)
    {
        // This entry on unit 0 is the baseline for the pass: the code that picks another sampler
        // for one picture returns to it afterwards.
        r->SetSamplerState(0u, r->samplerPool->entries[kOutputSamplerEntry]);
        r->SetSamplerState(1u, r->samplerPool->entries[6]);
    }
    if (TQ::GPU::Texture2D* card =
            group_->GetTestPatternMode() == 2 ? group_->GetOutputGroupTestScreenTexture() : nullptr;
        card && graphData_->identityQuad && GraphDrawing::UseProgram(initParams, Pool::Slot_Textured, card))
    {
        // The test card spans the whole target: its filter from the two sizes, as a surface's.
        TQ::GPU::SamplerState* chosen = nullptr;
        if (graphData_->chooseOutputSamplers && r->samplerPool)
        {
            // For a card of 1920x1080 on a group of 3840x1080, sx is 0.5 and sy is 1. The scale
            // becomes 1, from the denser axis, and the stretch 1 / 0.5 = 2.
            const float sx = float(card->GetDescriptor().Width) / size.x,
                        sy = float(card->GetDescriptor().Height) / size.y;
            VivAvev::TextureFootprint f;
            f.minScale = f.maxScale = std::max(sx, sy);
            f.maxStretch = std::max(sx, sy) / std::max(std::min(sx, sy), 1e-6f);
            TQ::GPU::SamplerState* sampler =
                GraphDrawing::OutputSampler(*r->samplerPool, f, card->GetDescriptor().MipMapped != 0);
            if (sampler != r->samplerPool->entries[kOutputSamplerEntry])
            {
                chosen = sampler;
                r->SetSamplerState(0u, chosen);
            }
        }
        graphData_->identityQuad->Render(r);
        if (chosen)
            r->SetSamplerState(0u, r->samplerPool->entries[kOutputSamplerEntry]);
    }
    DrawUnselectedVirtualScreens();
    DrawSelectedVirtualScreens();
    // The group's border flashes above the screens, so it follows both passes. A flash value of
    // zero skips it entirely.
    if (group_->GetFlashValue() != 0.0f && group_->GetBorderSprites())
        if (VivAvev::DefaultShaderProgram* p = GraphDrawing::Wrapper(initParams, Pool::Slot_ColoredFlash);
            GraphDrawing::BindProgram(initParams, p))
        {
            if (p->flashValue)
                p->flashValue->SetFloat(group_->GetFlashValue());
            if (p->color)
                p->color->SetFloat4(::GPU::Vector4DF(1, 1, 1, 1));
            p->ApplyShaderParameters(r);
            group_->GetBorderSprites()->Render(r, -1);
        }
    // The cross is drawn last, above everything else, and only in the group that the mouse is in.
    if (graphData_->fullScreenMouse && graphData_->GetMouseGroupId() == group_->GetId() &&
        graphData_->GetMouseCross())
        if (TQ::GPU::ShaderProgram* line = initParams.miniRenderer->shaderPool->GetProgram(Pool::Slot_Line))
        {
            r->SetShaderProgram(line);
            r->ApplyShaderParameters();
            graphData_->GetMouseCross()->Render(r);
        }
}

// ---- output element

GraphOutputElement::GraphOutputElement(const GraphCoreInitParams& params, GraphData& graphData,
                                       GraphOutputData& output)
    : GraphCoreElement(params, "GraphOutputElement"), graphData_(&graphData), output_(&output)
{
    // Taken for the lifetime of the element and returned in Destroy, where the pin's reference is
    // released too.
    graphData.AddRef();
    output.AddRef();
    input_ = new GraphTexturePin(*this, PIN_DIRECTION_INPUT);
    AddPin(*input_);
}

void GraphOutputElement::Destroy()
{
    GraphCoreElement::Destroy();
    TQ::GPU::ReleaseReference(input_);
    TQ::GPU::ReleaseReference(output_);
    TQ::GPU::ReleaseReference(graphData_);
}

// Fills one display in one of three ways: the group's screens drawn directly, the group's finished
// picture drawn through the output's matrix, or plain black. An output without an enabled display
// or a swap chain is left untouched.
void GraphOutputElement::ProcessFrame(const double&)
{
    if (!output_ || !initParams.renderer)
        return;
    const auto& settings = output_->GetDisplaySettingsOutput();
    if (!settings || !settings->enabled || !settings->uniqueIdentifier)
        return;
    const auto& r = initParams.renderer;
    TQ::GPU::SwapChain* chain = r->GetSwapChain(*settings->uniqueIdentifier);
    if (!chain)
        return;
    // Fetched only after the last early return, so none of those returns has a picture to release.
    TQ::GPU::Texture2D* picture = input_ ? input_->GetTexture() : nullptr;
    GraphCorePin* feeder = input_ ? input_->GetConnection() : nullptr;
    // Null when the pin is unconnected or fed by another kind of element; the output then shows
    // the picture from the pin.
    auto* group = feeder ? dynamic_cast<GraphOutputGroupElement*>(feeder->GetElement()) : nullptr;
    r->SetRenderTarget(chain);
    r->SetViewport(TQ::GPU::GPURect{0, 0, chain->width, chain->height});
    GraphDrawing::IdentityTransforms(*r);
    if (r->rasterizerPool)
        r->SetRasterizerState(r->rasterizerPool->entries[0]);
    if (r->blendPool)
        r->SetBlendState(r->blendPool->entries[0]);
    if (r->depthStencilPool)
        r->SetDepthStencilState(r->depthStencilPool->entries[0]);
    const bool black = graphData_->IsForceToBlack(), fading = graphData_->IsFadeRunning();
    // Forced black takes precedence over direct drawing, so a group that is marked as drawn on the
    // displays is still hidden by the clear in the other branch.
    if (group && group->IsDrawnOnDisplays() && !black)
    {
        // The group's screens straight from their pictures onto the display, its cell of the
        // canvas over the whole display: no copy of the group's target.
        group->DrawGroup(output_->OutputTransformation());
    }
    else
    {
        r->Clear(TQ::GPU::CLEAR_COLOR, ::GPU::Vector4DF(0, 0, 0, 0), 1.0f);
        // The group's picture (no mip levels) bilinearly: the anisotropic sampler the group draws
        // its surfaces with would read every texel a smaller output covers, and blur a gap of a
        // pixel or two between surfaces away.
        if (r->samplerPool)
            r->SetSamplerState(0u, r->samplerPool->entries[5]);
        if (TQ::GPU::RenderState* s = r->GetCurrentState())
            s->world.SetMatrix(output_->OutputTransformation());
        // Once black is reached and no fade is running, the clear above is the whole picture.
        if (!black || fading)
        {
            // With a fade value of 0.25 the picture is scaled by 0.25 on the way to black and by
            // 0.75 on the way back. A value falling from 1 to 0 therefore darkens the display in
            // the first case and brightens it in the second.
            const float v = black ? graphData_->GetFadeValue() : 1.0f - graphData_->GetFadeValue();
            const ::GPU::Vector4DF fade(v, v, v, v);
            if (GraphDrawing::UseProgram(initParams, fading ? Pool::Slot_TexColArg : Pool::Slot_Textured,
                                         picture, fading ? &fade : nullptr) &&
                graphData_->identityQuad)
                graphData_->identityQuad->Render(r);
        }
    }
    // Placed after both branches, so the identifier also appears on a black display. The world
    // matrix still holds the output's cell at this point and would scale and shift the identifier
    // if it were not reset.
    if (graphData_->screenIdentifiers)
    {
        // The identifier is made at the display's own size: drawn one to one.
        if (TQ::GPU::RenderState* s = r->GetCurrentState())
            s->world.LoadIdentity();
        if (r->blendPool)
            r->SetBlendState(r->blendPool->entries[1]);
        if (GraphDrawing::UseProgram(initParams, Pool::Slot_Textured, output_->GetIdentifierTexture()) &&
            graphData_->identityQuad)
            graphData_->identityQuad->Render(r);
    }
    // Both branches above run through to here without returning, so the picture and the chain are
    // each released once.
    if (picture)
        picture->Release();
    chain->Release();
}

} // namespace TQ
