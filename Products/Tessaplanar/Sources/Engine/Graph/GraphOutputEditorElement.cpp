/*
 * Paints the current group's canvas into the view's swap chain from back to front. ProcessFrame
 * sets the shared render state, then lays down the canvas colour, an optional test card, the
 * screens, the selection box, the resolution label, the canvas frame and the rubber band. The
 * screens take two passes over one z-order list, so the decorations of unlocked selected screens
 * end up above every picture. Each drawing helper binds the programs it needs and renders meshes
 * that belong to the data objects.
 */
#include "Model/VirtualScreen/TQVirtualScreenSampling.h"

#include "Graph/GraphOutputEditorElement.h"

#include "Graph/GraphDrawing.h"
#include "Graph/GraphElements.h"
#include "GraphData/GraphData.h"
#include "GraphData/GraphOutputEditorData.h"
#include "GraphData/GraphOutputGroupData.h"
#include "GraphData/GraphSourceData.h"
#include "GraphData/GraphVirtualScreen/GraphVirtualScreenData.h"

namespace TQ
{

using GraphDrawing::Pool;

GraphOutputEditorElement::GraphOutputEditorElement(const GraphCoreInitParams& params, GraphData& graphData,
                                                   GraphOutputEditorData& editor)
    : GraphEditorElement(params, "GraphOutputEditorElement", graphData, editor)
{
}

GraphOutputEditorData* GraphOutputEditorElement::data() const
{
    // The unchecked cast holds because the constructor accepts only a GraphOutputEditorData and
    // passes that same object to the base class.
    return static_cast<GraphOutputEditorData*>(editorData_);
}

int GraphOutputEditorElement::getCorrectMeshShaderProgram(const GraphVirtualScreenData* s) const
{
    if (!s || !graphData_)
        return -1;
    // Mask and checker are chosen independently, and mask mode 0 is the only transparent one. With
    // the checker on, mode 0 gives Slot_TransMaskTexturedCheck, while any other mode gives
    // Slot_BlackMaskTexturedCheck. The mode is ignored when the screen has no mask.
    const bool checker = graphData_->checkerOverlay;
    if (!s->HasMask())
        return checker ? Pool::Slot_TexturedChecker : Pool::Slot_TexturedTexcoParams;
    if (s->GetMaskMode() == 0)
        return checker ? Pool::Slot_TransMaskTexturedCheck : Pool::Slot_TransMaskTextured;
    return checker ? Pool::Slot_BlackMaskTexturedCheck : Pool::Slot_BlackMaskTextured;
}

bool GraphOutputEditorElement::ReceivedFullTextureSize(const TQ::GPU::Texture2D* texture,
                                                       const STQVirtualScreenSamplingRenderZoneInfo& zone,
                                                       bool selected)
{
    return GraphOutputGroupElement::ReceivedFullTextureSize(texture, zone, selected);
}

// An output screen has geometry and mask of its own but takes its picture from its partner's
// sampling texture. With no partner, or a partner without a texture, the shape is still drawn,
// filled from blackTexture.
void GraphOutputEditorElement::drawScreenPicture(GraphVirtualScreenData& s, bool companion)
{
    const auto& r = initParams.renderer;
    VivAvev::DefaultShaderProgram* p = GraphDrawing::Wrapper(initParams, getCorrectMeshShaderProgram(&s));
    if (!GraphDrawing::BindProgram(initParams, p))
        return;
    GraphVirtualScreenData* partner = s.GetPartner();
    TQ::GPU::Texture2D* texture = partner ? partner->GetSamplingTexture() : nullptr;
    if (!texture)
        texture = graphData_->blackTexture;
    if (p->texcoords)
    {
        ::GPU::Matrix4x4 m;
        // The zone matrix is needed only when the companion supplies the picture and the size test
        // passes; otherwise the default matrix is sent. The second argument is an offset: a
        // textureRect.y of 0.25 gives -0.75.
        if (partner && companion &&
            ReceivedFullTextureSize(texture, partner->GetRenderZoneInfo(), s.IsSelected()))
        {
            const STQVirtualScreenSamplingRenderZoneInfo& zone = partner->GetRenderZoneInfo();
            m = GraphDrawing::ZoneTexcoords(zone, zone.textureRect.y - 1.0f);
        }
        // Set for every screen, zone or not, since the pool's program is shared and would
        // otherwise keep the matrix of the screen drawn before.
        p->texcoords->SetMatrix(m);
    }
    // The programs differ in the parameters they have, so each one is tested before it is filled.
    if (p->invertMask)
        p->invertMask->SetFloat(s.IsMaskInverted() ? 1.0f : 0.0f);
    if (p->texture0)
        r->SetResource(p->texture0, texture);
    if (s.HasMask() && p->maskTexture)
        r->SetResource(p->maskTexture, s.GetMaskTexture());
    if (p->checkerSize)
        p->checkerSize->SetFloat(graphData_->checkerValue);
    if (p->checkerDimensions && data()->GetGroupData())
        p->checkerDimensions->SetFloat2(data()->GetGroupData()->GetSize());
    // All parameters must be filled by now, because the meshes below are drawn with what this call
    // applies.
    p->ApplyShaderParameters(r);
    if (VivAvev::MeshGrid* g = s.GetGridMesh())
        g->Render(r);
    if (VivAvev::MeshTriangles* t = s.GetTriangleMesh())
        t->Render(r);
}

void GraphOutputEditorElement::drawLabel(GraphVirtualScreenData& s, bool highlighted)
{
    if (!graphData_->showNames || !s.LabelFitsInEditor() || !s.GetHighlightedNameTexture() ||
        !s.GetEditorLabelSprite())
        return;
    TQ::GPU::Texture2D* texture = highlighted ? s.GetHighlightedNameTexture() : s.GetPlainNameTexture();
    if (GraphDrawing::UseProgram(initParams, Pool::Slot_Textured, texture))
        s.GetEditorLabelSprite()->Render(initParams.renderer, -1);
}

// Draws the picture of every visible screen, selected ones included, and decorates those that the
// second pass will skip. A screen that is both selected and locked therefore gets its plain name
// and border here.
void GraphOutputEditorElement::drawUnselectedScreens(const std::vector<GraphVirtualScreenData*>& screens,
                                                     bool companion)
{
    const auto& r = initParams.renderer;
    for (GraphVirtualScreenData* s : screens)
    {
        if (!s || s->IsRemoved() || !s->IsVisible())
            continue;
        // Nothing at all for a screen the pool has no program for.
        VivAvev::DefaultShaderProgram* p = GraphDrawing::Wrapper(initParams, getCorrectMeshShaderProgram(s));
        // drawScreenPicture can leave out only the picture; without this test the name and border
        // would still be drawn.
        if (!p || !p->program)
            continue;
        drawScreenPicture(*s, companion);
        if (s->IsSelected() && !s->IsLocked())
            continue; // decorated in the second pass
        drawLabel(*s, false);
        if (GraphDrawing::UseProgram(initParams, Pool::Slot_Line) && s->GetBorder())
            s->GetBorder()->Render(r);
        if (const GraphVirtualScreenGridData* grid = gridOf(*s))
        {
            // The grid lines of undecorated screens get their colour from this argument, about
            // 0.71 grey at 0.4 alpha. drawSelectedGrid renders the same mesh through Slot_Line
            // without a colour argument, so one mesh serves both states.
            static const ::GPU::Vector4DF grey(180.0f / 255.0f, 181.0f / 255.0f, 181.0f / 255.0f, 0.4f);
            if (grid->GetSegmentLines() &&
                GraphDrawing::UseProgram(initParams, Pool::Slot_LineColorArg, nullptr, &grey))
                grid->GetSegmentLines()->Render(r);
        }
    }
}

void GraphOutputEditorElement::drawSelectedScreens(const std::vector<GraphVirtualScreenData*>& screens)
{
    const auto& r = initParams.renderer;
    for (GraphVirtualScreenData* s : screens)
    {
        // This condition must stay the opposite of the early continue in drawUnselectedScreens, or
        // a screen would be decorated twice or not at all.
        if (!s || s->IsRemoved() || !s->IsVisible() || !s->IsSelected() || s->IsLocked())
            continue;
        drawLabel(*s, true);
        // Hiding the tick works by drawing one line fewer, so the tick has to be the last line put
        // into the mesh. An outline with a capacity of 5 draws 5 lines for a sole selection and 4
        // for one of several.
        if (VivAvev::MeshLineSimple* outline = s->GetSelectionOutline();
            outline && GraphDrawing::UseProgram(initParams, Pool::Slot_Line))
        {
            // The orientation tick, the outline's last line, only for the sole selection.
            if (s->IsSoleSelection())
                outline->Render(r);
            else
                outline->Render(r, outline->capacity - 1);
        }
        if (s->IsSoleSelection() && s->GetCornerBoxes() &&
            GraphDrawing::UseProgram(initParams, Pool::Slot_Textured, graphData_->guiTexture))
            s->GetCornerBoxes()->Render(r, -1);
        if (const GraphVirtualScreenGridData* grid = gridOf(*s))
            drawSelectedGrid(*grid, s->IsSoleSelection());
    }
}

const GraphVirtualScreenGridData* GraphOutputEditorElement::gridOf(const GraphVirtualScreenData& s)
{
    return s.GetKind() == EVIRTSCREENTGEOMTYPE_GRID ? s.GetGridData() : nullptr;
}

void GraphOutputEditorElement::drawSelectedGrid(const GraphVirtualScreenGridData& grid, bool sole)
{
    const auto& r = initParams.renderer;
    // The oriented box's tick, its last line, and its boxes only for the sole selection.
    if (VivAvev::MeshLineSimple* box = grid.GetBoxLines();
        box && GraphDrawing::UseProgram(initParams, Pool::Slot_Line))
        sole ? box->Render(r) : box->Render(r, box->capacity - 1);
    if (sole && grid.GetBoxSprites() &&
        GraphDrawing::UseProgram(initParams, Pool::Slot_Textured, graphData_->guiTexture))
        grid.GetBoxSprites()->Render(r, -1);
    if (grid.GetSegmentLines() && GraphDrawing::UseProgram(initParams, Pool::Slot_Line))
        grid.GetSegmentLines()->Render(r);
    // Points come after the segment lines so that they lie on top of them. One bind serves both
    // sprite meshes.
    if (sole && GraphDrawing::UseProgram(initParams, Pool::Slot_Textured, graphData_->guiTexture))
    {
        if (grid.GetControlPointSprites())
            grid.GetControlPointSprites()->Render(r, -1);
        if (grid.GetGhostPointSprites())
            grid.GetGhostPointSprites()->Render(r, -1);
    }
}

void GraphOutputEditorElement::drawSelectionBox()
{
    const GraphOutputEditorData* d = data();
    if (!d->GetSelectionBox().active)
        return;
    const auto& r = initParams.renderer;
    // Lines first, then the handles, which cover the line ends.
    if (d->GetSelectionLines() && GraphDrawing::UseProgram(initParams, Pool::Slot_Line))
        d->GetSelectionLines()->Render(r);
    if (d->GetSelectionHandles() &&
        GraphDrawing::UseProgram(initParams, Pool::Slot_Textured, graphData_->guiTexture))
        d->GetSelectionHandles()->Render(r, -1);
}

void GraphOutputEditorElement::ProcessFrame(const double&)
{
    if (!graphData_ || !editorData_ || !initParams.renderer)
        return;
    const GraphSourceData* source = graphData_->GetSourceData();
    // Read once per frame so that all screens are treated alike; missing source data counts as not
    // connected.
    const bool companion = source && source->IsConnectToZentil();
    TQ::GPU::SwapChain* chain = viewSwapChain();
    // Leaving before beginView keeps every beginView paired with an endView.
    if (!chain)
        return;
    const auto& r = initParams.renderer;
    GraphOutputEditorData* d = data();
    // The group may be null. The black canvas, the selection box, the frame and the rubber band
    // are still drawn then, without screens or label.
    GraphOutputGroupData* group = d->GetGroupData();
    beginView(*chain);
    GraphDrawing::SetRasterizer(*r, 0);
    GraphDrawing::SetBlend(*r, 1);
    GraphDrawing::SetDepthStencil(*r, 0);
    if (r->samplerPool)
    {
        r->SetSamplerState(0u, r->samplerPool->entries[7]);
        r->SetSamplerState(1u, r->samplerPool->entries[6]);
    }
    // The canvas.
    if (VivAvev::DefaultShaderProgram* p = GraphDrawing::Wrapper(initParams, Pool::Slot_ColoredArg);
        GraphDrawing::BindProgram(initParams, p))
    {
        const bool grey = group && group->GetTestPatternMode() == 1;
        if (p->color)
            p->color->SetFloat4(grey ? ::GPU::Vector4DF(0.5f, 0.5f, 0.5f, 1.0f)
                                     : ::GPU::Vector4DF(0, 0, 0, 1.0f));
        p->ApplyShaderParameters(r);
        if (graphData_->identityQuad)
            graphData_->identityQuad->Render(r);
    }
    // Switched after the canvas quad, so wireframe mode leaves the canvas itself filled. State 0
    // returns before the selection box.
    GraphDrawing::SetRasterizer(*r, graphData_->wireFrame ? 3 : 0);
    if (group)
    {
        if (group->GetTestPatternMode() == 2)
        {
            GraphDrawing::SetRasterizer(*r, 0);
            if (GraphDrawing::UseProgram(initParams, Pool::Slot_Textured,
                                         group->GetOutputGroupTestScreenTexture()) &&
                graphData_->identityQuad)
                graphData_->identityQuad->Render(r);
        }
        const std::vector<GraphVirtualScreenData*> screens = group->GetZOrder();
        drawUnselectedScreens(screens, companion);
        drawSelectedScreens(screens);
    }
    GraphDrawing::SetRasterizer(*r, 0);
    drawSelectionBox();
    if (group && group->GetResolutionLabelTexture() && group->GetOutputEditorLabelSprite() &&
        GraphDrawing::UseProgram(initParams, Pool::Slot_Textured, group->GetResolutionLabelTexture()))
        group->GetOutputEditorLabelSprite()->Render(r, -1);
    // The frame has to be rebuilt before it is drawn below, and canvasFrame_ is tested afterwards
    // because it may still be null.
    rebuildCanvasFrame(::GPU::Vector4DF(40.0f / 255.0f, 128.0f / 255.0f, 215.0f / 255.0f, 0.4f));
    if (GraphDrawing::UseProgram(initParams, Pool::Slot_Colored))
    {
        if (canvasFrame_)
            canvasFrame_->Render(r);
        if (d->GetRubberBand().active)
        {
            if (d->GetRubberBandFill())
                d->GetRubberBandFill()->Render(r, -1);
            if (d->GetRubberBandOutline())
                d->GetRubberBandOutline()->Render(r);
        }
    }
    // Resolving comes after the last draw, since anything drawn later would be missing from the
    // resolved picture.
    multiSampleResolvePass(*chain);
    endView(chain);
}

} // namespace TQ
