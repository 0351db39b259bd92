#include "Model/VirtualScreen/TQVirtualScreenSampling.h"

#include "Graph/GraphElements.h"

#include "GraphData/GraphData.h"
#include "GraphData/GraphOutputData.h"
#include "GraphData/GraphOutputGroupData.h"
#include "GraphData/GraphSourceData.h"
#include "GraphData/GraphVirtualScreen/GraphVirtualScreenData.h"
#include "LibBase/System/Debug/TQLog.h"
#include "VivAvev/Meshes/Meshes.h"
#include "VivAvev/Shaders/ShaderProgramPool.h"
#include "VivAvev/VivAvevRenderer.h"

namespace TQ
{

namespace
{
using Pool = VivAvev::ShaderProgramPool;

VivAvev::DefaultShaderProgram* wrapper(const GraphCoreInitParams& p, int slot)
{
    return p.miniRenderer && p.miniRenderer->shaderPool ? p.miniRenderer->shaderPool->GetWrapper(slot)
                                                        : nullptr;
}

void identityTransforms(TQ::GPU::Renderer& r)
{
    if (TQ::GPU::RenderState* s = r.GetCurrentState())
    {
        s->world.LoadIdentity();
        s->view.LoadIdentity();
        s->projection.LoadIdentity();
    }
}

// Binds the program and applies what its wrapper holds; false without program.
bool bindProgram(const GraphCoreInitParams& p, VivAvev::DefaultShaderProgram* w)
{
    if (!w || !w->program)
        return false;
    p.renderer->SetShaderProgram(w->program);
    return true;
}
} // namespace

// ---- source element

GraphSourceElement::GraphSourceElement(const GraphCoreInitParams& params, GraphData& graphData,
                                       GraphSourceData& sourceData)
    : GraphCoreElement(params, "GraphSourceElement"), graphData_(&graphData), sourceData_(&sourceData)
{
    graphData.AddRef();
    sourceData.AddRef();
    output_ = new GraphTexturePin(*this, PIN_DIRECTION_OUTPUT);
    AddPin(*output_);
}

void GraphSourceElement::ProcessFrame(const double&)
{
    if (output_)
        output_->SetTexture(nullptr);
}

void GraphSourceElement::Destroy()
{
    GraphCoreElement::Destroy();
    if (output_)
    {
        GraphTexturePin* p = output_;
        output_ = nullptr;
        p->Release();
    }
    if (sourceData_)
    {
        GraphSourceData* s = sourceData_;
        sourceData_ = nullptr;
        s->Release();
    }
    if (graphData_)
    {
        GraphData* d = graphData_;
        graphData_ = nullptr;
        d->Release();
    }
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
    GraphCoreElement::Destroy();
    for (GraphTexturePin** p : {&input_, &output_})
        if (*p)
        {
            GraphTexturePin* pin = *p;
            *p = nullptr;
            pin->Release();
        }
    if (group_)
    {
        GraphOutputGroupData* g = group_;
        group_ = nullptr;
        g->Release();
    }
    if (graphData_)
    {
        GraphData* d = graphData_;
        graphData_ = nullptr;
        d->Release();
    }
}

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

void GraphOutputGroupElement::DrawUnselectedVirtualScreens()
{
    const auto& r = initParams.renderer;
    const std::vector<GraphVirtualScreenData*> list = group_->GetZOrder();
    for (GraphVirtualScreenData* s : list)
    {
        if (!s || s->IsRemoved() || !s->IsVisible())
            continue;
        VivAvev::DefaultShaderProgram* p = wrapper(initParams, getCorrectMeshShaderProgram(s));
        if (!bindProgram(initParams, p))
            continue;
        GraphVirtualScreenData* partner = s->GetPartner();
        TQ::GPU::Texture2D* texture = partner ? partner->GetSamplingTexture() : nullptr;
        if (!texture)
            texture = graphData_->blackTexture;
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
        if (p->texcoords)
        {
            ::GPU::Matrix4x4 m;
            const GraphSourceData* source = graphData_->GetSourceData();
            if (partner && texture && source && source->IsConnectToZentil() &&
                ReceivedFullTextureSize(texture, partner->GetRenderZoneInfo(), s->IsSelected()))
            {
                const ::GPU::Vector4DF& t =
                    partner->GetRenderZoneInfo().textureRect; // left, bottom, right, top
                m.Translate(::GPU::Vector3DF(-t.x, t.y - 1.0f, 0.0f));
                m.Scale(::GPU::Vector3DF(1.0f / (t.z - t.x), 1.0f / (t.y - t.w), 1.0f));
            }
            p->texcoords->SetMatrix(m);
        }
        p->ApplyShaderParameters(r);
        if (VivAvev::MeshGrid* g = s->GetGridMesh())
            g->Render(r);
        if (VivAvev::MeshTriangles* t = s->GetTriangleMesh())
            t->Render(r);
    }
}

void GraphOutputGroupElement::DrawSelectedVirtualScreens()
{
    // Selected screens are decorated on the full-screen outputs only while editing there; the
    // decorations come with the editor views.
}

void GraphOutputGroupElement::ProcessFrame(const double&)
{
    if (!group_ || !group_->GetRenderTarget() || !initParams.renderer)
        return;
    const auto& r = initParams.renderer;
    TQ::GPU::Texture2D* in = input_ ? input_->GetTexture() : nullptr;
    TQ::GPU::RenderTarget2D* target = group_->GetMultiSampledRenderTarget()
                                          ? group_->GetMultiSampledRenderTarget()
                                          : group_->GetRenderTarget();
    r->SetRenderTarget(1, &target, nullptr);
    const auto& desc = target->GetDescriptor();
    r->SetViewport(TQ::GPU::GPURect{0, 0, int32_t(desc.Width), int32_t(desc.Height)});
    const bool grey = group_->GetTestPatternMode() == 1;
    r->Clear(TQ::GPU::CLEAR_COLOR,
             grey ? ::GPU::Vector4DF(0.5f, 0.5f, 0.5f, 0.0f) : ::GPU::Vector4DF(0, 0, 0, 0), 1.0f);
    identityTransforms(*r);
    if (r->rasterizerPool)
        r->SetRasterizerState(r->rasterizerPool->entries[0]);
    if (r->blendPool)
        r->SetBlendState(r->blendPool->entries[1]);
    if (r->depthStencilPool)
        r->SetDepthStencilState(r->depthStencilPool->entries[0]);
    if (r->samplerPool)
    {
        r->SetSamplerState(0u, r->samplerPool->entries[7]);
        r->SetSamplerState(1u, r->samplerPool->entries[6]);
    }
    if (group_->GetTestPatternMode() == 2)
        if (VivAvev::DefaultShaderProgram* p = wrapper(initParams, Pool::Slot_Textured);
            bindProgram(initParams, p))
        {
            if (p->texture0)
                r->SetResource(p->texture0, group_->GetOutputGroupTestScreenTexture());
            p->ApplyShaderParameters(r);
            if (graphData_->identityQuad)
                graphData_->identityQuad->Render(r);
        }
    DrawUnselectedVirtualScreens();
    DrawSelectedVirtualScreens();
    if (group_->GetFlashValue() != 0.0f && group_->GetBorderSprites())
        if (VivAvev::DefaultShaderProgram* p = wrapper(initParams, Pool::Slot_ColoredFlash);
            bindProgram(initParams, p))
        {
            if (p->flashValue)
                p->flashValue->SetFloat(group_->GetFlashValue());
            if (p->color)
                p->color->SetFloat4(::GPU::Vector4DF(1, 1, 1, 1));
            p->ApplyShaderParameters(r);
            group_->GetBorderSprites()->Render(r, -1);
        }
    if (graphData_->fullScreenMouse && graphData_->GetMouseGroupId() == group_->GetId() &&
        graphData_->GetMouseCross())
        if (TQ::GPU::ShaderProgram* line = initParams.miniRenderer->shaderPool->GetProgram(Pool::Slot_Line))
        {
            r->SetShaderProgram(line);
            r->ApplyShaderParameters();
            graphData_->GetMouseCross()->Render(r);
        }
    if (group_->GetMultiSampledRenderTarget())
        if (r->ResolveResource(group_->GetRenderTarget(), group_->GetMultiSampledRenderTarget()) < 0)
        {
            TQLog::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                           L"Failed to resolve multisampled rendertarget, disabling multisampling");
            group_->DropMultiSampledRenderTarget();
        }
    r->UnBindRenderTargets();
    if (output_)
        output_->SetTexture(group_->GetRenderTarget());
    if (in)
        in->Release();
}

// ---- output element

GraphOutputElement::GraphOutputElement(const GraphCoreInitParams& params, GraphData& graphData,
                                       GraphOutputData& output)
    : GraphCoreElement(params, "GraphOutputElement"), graphData_(&graphData), output_(&output)
{
    graphData.AddRef();
    output.AddRef();
    input_ = new GraphTexturePin(*this, PIN_DIRECTION_INPUT);
    AddPin(*input_);
}

void GraphOutputElement::Destroy()
{
    GraphCoreElement::Destroy();
    if (input_)
    {
        GraphTexturePin* p = input_;
        input_ = nullptr;
        p->Release();
    }
    if (output_)
    {
        GraphOutputData* o = output_;
        output_ = nullptr;
        o->Release();
    }
    if (graphData_)
    {
        GraphData* d = graphData_;
        graphData_ = nullptr;
        d->Release();
    }
}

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
    TQ::GPU::Texture2D* picture = input_ ? input_->GetTexture() : nullptr;
    r->SetRenderTarget(chain);
    r->SetViewport(TQ::GPU::GPURect{0, 0, chain->width, chain->height});
    identityTransforms(*r);
    if (r->rasterizerPool)
        r->SetRasterizerState(r->rasterizerPool->entries[0]);
    if (r->blendPool)
        r->SetBlendState(r->blendPool->entries[0]);
    if (r->depthStencilPool)
        r->SetDepthStencilState(r->depthStencilPool->entries[0]);
    r->Clear(TQ::GPU::CLEAR_COLOR, ::GPU::Vector4DF(0, 0, 0, 0), 1.0f);
    if (TQ::GPU::RenderState* s = r->GetCurrentState())
        s->world.SetMatrix(output_->OutputTransformation());
    const bool black = graphData_->IsForceToBlack(), fading = graphData_->IsFadeRunning();
    VivAvev::DefaultShaderProgram* p = nullptr;
    if (!black && !fading)
        p = wrapper(initParams, Pool::Slot_Textured);
    else if (fading)
    {
        p = wrapper(initParams, Pool::Slot_TexColArg);
        const float v = black ? graphData_->GetFadeValue() : 1.0f - graphData_->GetFadeValue();
        if (p && p->color)
            p->color->SetFloat4(::GPU::Vector4DF(v, v, v, v));
    }
    if (p && bindProgram(initParams, p) && graphData_->identityQuad)
    {
        if (p->texture0)
            r->SetResource(p->texture0, picture);
        p->ApplyShaderParameters(r);
        graphData_->identityQuad->Render(r);
    }
    if (graphData_->screenIdentifiers)
        if (VivAvev::DefaultShaderProgram* id = wrapper(initParams, Pool::Slot_Textured);
            bindProgram(initParams, id))
        {
            // The identifier is made at the display's own size: drawn one to one.
            if (TQ::GPU::RenderState* s = r->GetCurrentState())
                s->world.LoadIdentity();
            if (r->blendPool)
                r->SetBlendState(r->blendPool->entries[1]);
            if (id->texture0)
                r->SetResource(id->texture0, output_->GetIdentifierTexture());
            id->ApplyShaderParameters(r);
            if (graphData_->identityQuad)
                graphData_->identityQuad->Render(r);
        }
    if (picture)
        picture->Release();
    chain->Release();
}

} // namespace TQ
