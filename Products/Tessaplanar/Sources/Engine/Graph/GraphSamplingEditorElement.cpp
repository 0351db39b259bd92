#include "Model/VirtualScreen/TQVirtualScreenSampling.h"

#include "Graph/GraphSamplingEditorElement.h"

#include "Graph/GraphDrawing.h"
#include "GraphData/GraphData.h"
#include "GraphData/GraphOutputGroupData.h"
#include "GraphData/GraphSamplingEditorData.h"
#include "GraphData/GraphSourceData.h"
#include "GraphData/GraphVirtualScreen/GraphVirtualScreenData.h"

#include <cmath>
#include <map>

namespace TQ
{

using GraphDrawing::Pool;

namespace
{
// Both dimensions must match exactly, and a null texture never matches.
bool hasSize(const TQ::GPU::Texture2D* t, const ::GPU::Vector2DI& size)
{
    return t && int(t->GetDescriptor().Width) == size.x && int(t->GetDescriptor().Height) == size.y;
}
} // namespace

GraphSamplingEditorElement::GraphSamplingEditorElement(const GraphCoreInitParams& params,
                                                       GraphData& graphData, GraphSamplingEditorData& editor)
    : GraphEditorElement(params, "GraphSamplingEditorElement", graphData, editor)
{
}

GraphSamplingEditorData* GraphSamplingEditorElement::data() const
{
    return static_cast<GraphSamplingEditorData*>(editorData_);
}

void GraphSamplingEditorElement::ProcessFrame(const double&)
{
    if (graphData_ && graphData_->cropMode)
        ProcessFrameCropMode();
}

// Without a texture, or without the companion, the screen counts as ready, so it is not replaced
// by the previous one. With both, a 960x540 texture for a 1920x1080 source is not ready yet.
bool GraphSamplingEditorElement::isReadyToBeUsed(GraphVirtualScreenData* s) const
{
    if (!s)
        return false;
    const TQ::GPU::Texture2D* t = s->GetSamplingTexture();
    const GraphSourceData* source = graphData_ ? graphData_->GetSourceData() : nullptr;
    if (!t || !source || !source->IsConnectToZentil())
        return true;
    return hasSize(t, s->GetRenderZoneInfo().renderSourceSize);
}

void GraphSamplingEditorElement::drawCropModeImage(int w, int h)
{
    TQ::GPU::Texture2D* image = graphData_->cropModeTexture;
    if (!image || !graphData_->identityQuad)
        return;
    const auto& r = initParams.renderer;
    GraphDrawing::SetBlend(*r, 1);
    // The projection becomes one unit per view pixel, replacing the one the view was begun with.
    // That is harmless only because this path draws nothing else into the view afterwards. The
    // scale is half the image size since the quad reaches one unit either side of its centre: an
    // image 640 wide is scaled by 320.
    if (TQ::GPU::RenderState* s = r->GetCurrentState())
    {
        // At the image's own size around the middle of the view.
        s->projection.Orthographic(0.0f, float(w), 0.0f, float(h), -1.0f, 1.0f);
        s->world.LoadIdentity();
        s->world.current->Scale(::GPU::Vector3DF(float(image->GetDescriptor().Width) / 2.0f,
                                                 float(image->GetDescriptor().Height) / 2.0f, 1.0f));
        // The centre is floored to a whole pixel: a view 801 wide puts it at 400, not 400.5.
        s->world.current->Translate(
            ::GPU::Vector3DF(std::floor(float(w) / 2.0f), std::floor(float(h) / 2.0f), 0.0f));
    }
    if (GraphDrawing::UseProgram(initParams, Pool::Slot_Textured, image))
        graphData_->identityQuad->Render(r);
}

void GraphSamplingEditorElement::ProcessFrameCropMode()
{
    if (!graphData_ || !editorData_ || !initParams.renderer)
        return;
    TQ::GPU::SwapChain* chain = viewSwapChain();
    if (!chain)
        return;
    const auto& r = initParams.renderer;
    GraphSamplingEditorData* d = data();
    beginView(*chain);
    GraphDrawing::SetRasterizer(*r, 0);
    GraphDrawing::SetBlend(*r, 1);
    GraphDrawing::SetDepthStencil(*r, 0);
    GraphDrawing::UseProgram(initParams, Pool::Slot_Textured);
    r->SetSamplerState(0u, graphData_->samplerState);
    // The previous screen stands in while the current one's picture is still on its way at full
    // size.
    GraphVirtualScreenData* s = nullptr;
    if (isReadyToBeUsed(d->GetCurrentScreen()))
        s = d->GetCurrentScreen();
    else if (isReadyToBeUsed(d->GetPreviousScreen()))
        s = d->GetPreviousScreen();
    GraphOutputGroupData* group = d->GetGroupData();
    const GraphSourceData* source = graphData_->GetSourceData();
    const bool companion = source && source->IsConnectToZentil();
    if (!s)
        drawCropModeImage(d->GetView()->width, d->GetView()->height);
    else
    {
        // With no group nothing is drawn, yet the view is still resolved and ended below.
        bool draw = group != nullptr;
        if (s->GetSamplingTexture() && companion)
            draw = draw && hasSize(s->GetSamplingTexture(), s->GetRenderZoneInfo().renderSourceSize);
        if (draw)
        {
            DrawBackground(*s, *group);
            DrawVirtualScreenElements(s->GetRenderZoneInfo(), *s, companion);
            if (d->IsShowingAll())
            {
                // The others go on top of the main screen, in ascending id order. The test against
                // s keeps the main screen from being drawn twice.
                const std::map<uint32_t, GraphVirtualScreenData*> others = group->GetSamplings();
                for (const auto& [id, t] : others)
                    if (t && t != s && !t->IsRemoved())
                        DrawVirtualScreenElements(t->GetRenderZoneInfo(), *t, companion);
            }
        }
    }
    multiSampleResolvePass(*chain);
    endView(chain);
}

// Expects blending to be on, as ProcessFrameCropMode sets it. With ordinary alpha blending, a
// white texel becomes 0.2 in the first pass and 0.2 x 1 + 0.8 x 0.2 = 0.36 in the second.
void GraphSamplingEditorElement::DrawBackground(GraphVirtualScreenData& s, GraphOutputGroupData& g)
{
    const auto& r = initParams.renderer;
    TQ::GPU::RenderState* state = r->GetCurrentState();
    if (state)
        state->world.LoadIdentity();
    r->SetSamplerState(0u, graphData_->samplerState);
    // The whole picture, dimmed: at a fifth of its brightness with a fifth of it blended over.
    for (const ::GPU::Vector4DF& colour :
         {::GPU::Vector4DF(0.2f, 0.2f, 0.2f, 1.0f), ::GPU::Vector4DF(1, 1, 1, 0.2f)})
        if (GraphDrawing::UseProgram(initParams, Pool::Slot_TexColArg, s.GetSamplingTexture(), &colour) &&
            graphData_->identityQuad)
            graphData_->identityQuad->Render(r);
    if (state)
        state->world.LoadIdentity();
    rebuildCanvasFrame(::GPU::Vector4DF(40.0f / 255.0f, 128.0f / 255.0f, 215.0f / 255.0f, 0.7f));
    if (canvasFrame_ && GraphDrawing::UseProgram(initParams, Pool::Slot_Line))
        canvasFrame_->Render(r);
    if (g.GetResolutionLabelTexture() && g.GetSamplingEditorLabelSprite())
    {
        // The label sits one unit to the right. The world matrix is left moved, so whatever is
        // drawn next must reset it.
        if (state)
            state->world.current->Translate(::GPU::Vector3DF(1.0f, 0.0f, 0.0f));
        if (GraphDrawing::UseProgram(initParams, Pool::Slot_Textured, g.GetResolutionLabelTexture()))
            g.GetSamplingEditorLabelSprite()->Render(r, -1);
    }
}

void GraphSamplingEditorElement::DrawVirtualScreenElements(const STQVirtualScreenSamplingRenderZoneInfo& zone,
                                                           GraphVirtualScreenData& s, bool companion)
{
    const auto& r = initParams.renderer;
    // Clears the shift DrawBackground may have left for the label, which would otherwise move the
    // screen's outline and picture off the background.
    if (TQ::GPU::RenderState* state = r->GetCurrentState())
        state->world.LoadIdentity();
    TQ::GPU::Texture2D* texture = s.GetSamplingTexture();
    ::GPU::Matrix4x4 m;
    // A texture of another size is mapped through its zone. ProcessFrameCropMode has already
    // checked the main screen's size, so in practice this concerns the screens added by show all.
    if (texture && companion && !hasSize(texture, zone.renderSourceSize))
        m = GraphDrawing::ZoneTexcoords(zone, -zone.textureRect.w);
    if (VivAvev::DefaultShaderProgram* p = GraphDrawing::Wrapper(initParams, Pool::Slot_TexturedTexcoParams);
        GraphDrawing::BindProgram(initParams, p))
    {
        if (p->texture0)
            r->SetResource(p->texture0, texture);
        if (p->texcoords)
            p->texcoords->SetMatrix(m);
        p->ApplyShaderParameters(r);
        GraphDrawing::SetRasterizer(*r, graphData_->wireFrame ? 3 : 2);
        // Only a selected screen gets its part painted bright; an unselected one shows just its
        // border over the dimmed picture.
        if (s.IsSelected())
        {
            if (VivAvev::MeshGrid* g = s.GetGridMesh())
                g->Render(r);
            if (VivAvev::MeshTriangles* t = s.GetTriangleMesh())
                t->Render(r);
        }
    }
    // The rasterizer state chosen for the meshes must not carry over to the lines and sprites.
    GraphDrawing::SetRasterizer(*r, 0);
    if (GraphDrawing::UseProgram(initParams, Pool::Slot_Line))
    {
        if (VivAvev::MeshLineSimple* lines = s.IsSelected() ? s.GetSelectionOutline() : s.GetBorder())
            lines->Render(r);
    }
    if (GraphDrawing::UseProgram(initParams, Pool::Slot_Textured, graphData_->guiTexture) && s.IsSelected() &&
        s.GetCornerBoxes())
        s.GetCornerBoxes()->Render(r, -1);
    if (s.GetKind() == EVIRTSCREENTGEOMTYPE_GRID)
        DrawGridElements(s);
}

// Segment lines are drawn in either state, in their own colour when selected and in translucent
// grey otherwise. Points and boxes appear only on a selected screen.
void GraphSamplingEditorElement::DrawGridElements(GraphVirtualScreenData& s)
{
    const GraphVirtualScreenGridData* grid = s.GetGridData();
    if (!grid)
        return;
    const auto& r = initParams.renderer;
    static const ::GPU::Vector4DF grey(180.0f / 255.0f, 181.0f / 255.0f, 181.0f / 255.0f, 0.4f);
    const bool selected = s.IsSelected();
    if (grid->GetSegmentLines() &&
        (selected ? GraphDrawing::UseProgram(initParams, Pool::Slot_Line)
                  : GraphDrawing::UseProgram(initParams, Pool::Slot_LineColorArg, nullptr, &grey)))
        grid->GetSegmentLines()->Render(r);
    if (!selected || !GraphDrawing::UseProgram(initParams, Pool::Slot_Textured, graphData_->guiTexture))
        return;
    if (grid->GetControlPointSprites())
        grid->GetControlPointSprites()->Render(r, -1);
    if (grid->GetBoxLines() && GraphDrawing::UseProgram(initParams, Pool::Slot_Line))
        grid->GetBoxLines()->Render(r);
    // The box lines may have switched the program to Slot_Line, so the textured one is bound again
    // for the sprites.
    if (grid->GetBoxSprites() &&
        GraphDrawing::UseProgram(initParams, Pool::Slot_Textured, graphData_->guiTexture))
        grid->GetBoxSprites()->Render(r, -1);
}

} // namespace TQ
