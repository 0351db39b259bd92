/*
 * Frames the drawing of an editor view: beginView binds and clears the targets, rebuildCanvasFrame
 * prepares the canvas outline, multiSampleResolvePass copies a multisampled picture to the swap
 * chain, and endView unbinds it. The chain comes from viewSwapChain with a reference that the
 * caller owes back, and endView pays it. beginView and the resolve each ask the editor data for
 * the multisampled target, so a target dropped in between frames needs no other switch.
 */
#include "Graph/GraphEditorElement.h"

#include "Graph/GraphDrawing.h"
#include "GraphData/EditorMeshes.h"
#include "GraphData/GraphData.h"
#include "GraphData/GraphEditorData.h"
#include "LibBase/System/Debug/TQLog.h"

namespace TQ
{

GraphEditorElement::GraphEditorElement(const GraphCoreInitParams& params, const std::string& name,
                                       GraphData& graphData, GraphEditorData& editor)
    : GraphCoreElement(params, name), graphData_(&graphData), editorData_(&editor)
{
    // The members are raw pointers, so the references taken here keep both objects alive until
    // Destroy gives them back.
    graphData.AddRef();
    editor.AddRef();
    input_ = new GraphTexturePin(*this, PIN_DIRECTION_INPUT);
    AddPin(*input_);
    EditorMeshes::ReadyLines(params.renderer, canvasFrame_, 4);
}

void GraphEditorElement::Destroy()
{
    // The destructor calls Destroy as well, so a run after an explicit one must find nothing left
    // to release.
    GraphCoreElement::Destroy();
    TQ::GPU::ReleaseReference(input_);
    TQ::GPU::ReleaseReference(editorData_);
    TQ::GPU::ReleaseReference(graphData_);
    EditorMeshes::Drop(canvasFrame_);
}

TQ::GPU::SwapChain* GraphEditorElement::viewSwapChain() const
{
    if (!editorData_ || !initParams.renderer)
        return nullptr;
    const TQ::GPU::DisplaySettingsOutput* view = editorData_->GetView();
    if (!view || !view->enabled || !view->uniqueIdentifier)
        return nullptr;
    // A view without a size yet is not drawn.
    if (initParams.renderer->IsSwapchainReadyForDrawing(*view) < 0)
        return nullptr;
    return initParams.renderer->GetSwapChain(*view->uniqueIdentifier);
}

bool GraphEditorElement::IsTerminal()
{
    TQ::GPU::SwapChain* chain = viewSwapChain();
    if (!chain)
        return false;
    // Only the existence of the chain matters here; keeping the reference would leak one on each
    // call.
    chain->Release();
    return true;
}

void GraphEditorElement::beginView(TQ::GPU::SwapChain& chain)
{
    const auto& r = initParams.renderer;
    // The swap chain first: its context is current for everything drawn for this view.
    r->SetRenderTarget(&chain);
    if (TQ::GPU::RenderTarget2D* ms = editorData_->GetMultiSampledTarget())
        r->SetRenderTarget(1, &ms, nullptr);
    r->SetViewport(TQ::GPU::GPURect{0, 0, chain.width, chain.height});
    r->Clear(TQ::GPU::CLEAR_COLOR, ::GPU::Vector4DF(0.2f, 58.0f / 255.0f, 67.0f / 255.0f, 0.0f), 1.0f);
    GraphDrawing::IdentityTransforms(*r);
    // Loaded after the reset to identity, so that the editor's projection is the one in force for
    // the drawing that follows.
    if (TQ::GPU::RenderState* s = r->GetCurrentState())
        s->projection.SetMatrix(editorData_->GetProjection());
}

void GraphEditorElement::rebuildCanvasFrame(const ::GPU::Vector4DF& colour)
{
    if (!canvasFrame_)
        return;
    const ::GPU::Vector2DF& P = editorData_->GetEditorPixelSize();
    // P is one editor pixel in canvas units and the width counts to either side of the line: with
    // P.x = 0.004 the half width is 0.002.
    canvasFrame_->halfWidth = ::GPU::Vector3DF(P.x / 2.0f, P.y / 2.0f, P.x / 2.0f);
    canvasFrame_->colour = colour;
    canvasFrame_->BeginLineDrawing();
    EditorMeshes::AddRectangle(*canvasFrame_, ::GPU::Vector2DF(0.0f, 0.0f), ::GPU::Vector2DF(1.0f, 1.0f));
    canvasFrame_->EndLineDrawing();
}

void GraphEditorElement::multiSampleResolvePass(TQ::GPU::SwapChain& chain)
{
    TQ::GPU::RenderTarget2D* ms = editorData_->GetMultiSampledTarget();
    TQ::GPU::RenderTarget2D* resolved = editorData_->GetResolveTarget();
    if (!ms)
        return;
    const auto& r = initParams.renderer;
    if (!resolved || r->ResolveResource(resolved, ms) < 0)
    {
        TQLog::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                       L"Failed to resolve multisampled rendertarget, disabling multisampling");
        editorData_->DropMultiSampledData();
        // Leaves before the chain is bound, so what was drawn into the multisampled target this
        // frame is not copied.
        return;
    }
    GraphDrawing::SetBlend(*r, 0);
    r->SetRenderTarget(&chain);
    r->SetViewport(TQ::GPU::GPURect{0, 0, chain.width, chain.height});
    GraphDrawing::IdentityTransforms(*r);
    if (GraphDrawing::UseProgram(initParams, GraphDrawing::Pool::Slot_IdeTextured, resolved) &&
        graphData_->identityQuad)
        graphData_->identityQuad->Render(r);
}

void GraphEditorElement::endView(TQ::GPU::SwapChain* chain)
{
    initParams.renderer->UnBindRenderTargets();
    initParams.renderer->SetRenderTarget(static_cast<TQ::GPU::SwapChain*>(nullptr));
    // Given back only after the chain is no longer bound; a null chain is accepted.
    if (chain)
        chain->Release();
}

} // namespace TQ
