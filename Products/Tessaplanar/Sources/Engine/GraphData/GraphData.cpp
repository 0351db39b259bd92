#include "Model/TQOutput.h"
#include "Model/TQOutputGroup.h"
#include "Model/VirtualScreen/TQVirtualScreenSampling.h"

#include "GraphData/GraphData.h"

#include "GraphData/GraphOutputData.h"
#include "GraphData/GraphOutputGroupData.h"
#include "GraphData/GraphSourceData.h"
#include "GraphData/GraphVirtualScreen/GraphVirtualScreenData.h"
#include "LibBase/System/Debug/TQLog.h"
#include "ThreadMessage/Messages/ThreadMessages.h"
#include "ThreadMessage/ThreadMessageQueue.h"
#include "VivAvev/Meshes/Meshes.h"
#include "VivAvev/Textures/TexturePool.h"
#include "VivAvev/VivAvevRenderer.h"

#include <QImage>

namespace TQ
{

namespace
{
void logText(const wchar_t* text)
{
    TQLog::UserLog(__FILE_NAME__, __LINE__, L"%ls", text);
}
} // namespace

GraphData::GraphData(const GraphDataInitParams& params, TQOutputManager& manager,
                     TQSelectionController* selection,
                     const boost::intrusive_ptr<TQ::GPU::DisplaySettings>& settings,
                     const boost::intrusive_ptr<TQ::GPU::GPULayout>& layout)
    : GraphDataObject(params), manager_(&manager), selection_(selection), settings_(settings), layout_(layout)
{
}

int GraphData::Init(TQSourcePool* pool)
{
    identityQuad = std::make_unique<VivAvev::MeshQuad>();
    if (!initParams.renderer || identityQuad->Create(initParams.renderer) < 0)
    {
        identityQuad.reset();
        logText(L"Error: Failed to create Identity Quad");
        return -10;
    }
    if (initParams.miniRenderer && initParams.miniRenderer->texturePool)
    {
        // The black texture stands in for a screen without picture; made here rather than read from
        // a resource so that it cannot go missing.
        QImage black(4, 4, QImage::Format_ARGB32);
        black.fill(0xff000000u);
        TQ::GPU::ZEL_GPU_DESC_TEXTURE d;
        if (initParams.miniRenderer->texturePool->CreateTexture2DFromQPixMap(d, black, &blackTexture) < 0)
            logText(L"Failed to load black texture");
        TQ::GPU::ZEL_GPU_DESC_TEXTURE g;
        QImage gui(QStringLiteral(":/data/guibuttons1.png"));
        if (gui.isNull() ||
            initParams.miniRenderer->texturePool->CreateTexture2DFromQPixMap(g, gui, &guiTexture) < 0)
            guiTexture = nullptr;
    }
    sourceData_ = new GraphSourceData(*this, initParams);
    if (sourceData_->Init(pool) < 0)
    {
        logText(L"Error: Failed to init source graph data.");
        return -10;
    }
    SyncDataGraph();
    graphDirty = true;
    return 0;
}

void GraphData::SyncDataGraph()
{
    graphDirty = false;
    TQOutputManager& m = *manager_;
    SetFullScreenForceToBlack(m.IsForceToBlack());
    checkerValue = m.GetCheckerOverlayValue() * m.GetCheckerOverlayValue() * 0.025f + 0.0005f;
    showNames = m.AreVirtualScreenNamesShown();
    fullScreenMouse = m.IsFullScreenMouse();
    cropMode = m.IsSamplingEditingCropModeEnabled();
    resyncOutputGroups(m);
    resyncOutputs(m);
    for (auto& [id, g] : groups_)
        g->SyncGroupDimensionsWithModel();
    for (auto& [id, g] : groups_)
        g->SyncWithModel();
    outputsNeedUpdate = true;
    SyncVirtualScreenSamplingZOrder();
}

void GraphData::resyncOutputGroups(TQOutputManager& manager)
{
    for (auto& [id, g] : groups_)
        g->present = 0;
    for (const auto& [id, group] : manager.GetOutputGroups())
    {
        if (!group)
            continue;
        auto it = groups_.find(id);
        if (it != groups_.end())
        {
            it->second->present = 1;
            continue;
        }
        groups_[id] = new GraphOutputGroupData(initParams, *this, *group, selection_);
        graphDirty = true;
    }
    for (auto it = groups_.begin(); it != groups_.end();)
    {
        if (it->second->present)
        {
            ++it;
            continue;
        }
        GraphOutputGroupData* g = it->second;
        it = groups_.erase(it);
        if (mouseGroup_ == g)
        {
            mouseGroup_->Release();
            mouseGroup_ = nullptr;
        }
        g->Destroy();
        g->Release();
        graphDirty = true;
    }
}

void GraphData::resyncOutputs(TQOutputManager& manager)
{
    for (auto& [id, o] : outputs_)
        o->present = 0;
    for (const auto& [gid, group] : manager.GetOutputGroups())
    {
        auto g = groups_.find(gid);
        if (!group || g == groups_.end())
        {
            logText(
                L"GraphData: Error, big problem: Syncing of Output Groups, certain output group not found!");
            continue;
        }
        for (const auto& [oid, output] : group->GetOutputs())
        {
            if (!output)
                continue;
            auto o = outputs_.find(oid);
            if (o != outputs_.end() && o->second->GetParent() == g->second)
            {
                o->second->present = 1;
                o->second->ConstructIdentifierTexture();
            }
            else if (o == outputs_.end())
                addGraphOutputData(*output, *g->second);
        }
    }
    for (auto it = outputs_.begin(); it != outputs_.end();)
    {
        if (it->second->present && it->second->GetParent())
        {
            ++it;
            continue;
        }
        GraphOutputData* o = it->second;
        it = outputs_.erase(it);
        o->Destroy();
        o->Release();
        graphDirty = true;
    }
}

void GraphData::addGraphOutputData(TQOutput& output, GraphOutputGroupData& group)
{
    boost::intrusive_ptr<TQ::GPU::DisplaySettingsOutput> settingsOutput;
    const std::string wanted = output.GetUniqueIdentifier();
    if (settings_)
        for (const auto& s : settings_->outputs)
            if (s && s->uniqueIdentifier && s->uniqueIdentifier->SaveToString() == wanted && !wanted.empty())
            {
                settingsOutput = s;
                break;
            }
    if (!settingsOutput)
    {
        logText(L"GraphData: Did not found a corresponding DisplaySettings Output!");
        return;
    }
    if (!settingsOutput->enabled)
        return;
    const int usage = settingsOutput->outputType;
    if (usage != 1 && usage != 2 && usage != 4)
    {
        logText(L"GraphData: Invalid DisplaySettingsOutput usage type!");
        return;
    }
    unsigned int adapterIndex = 0, outputIndex = 0;
    TQ::GPU::GPUAdapterOutput* adapterOutput = TQ::GPU::DisplaySettings::GetCorrespondingGPUAdapterOutput(
        layout_, settingsOutput, &adapterIndex, &outputIndex);
    if (!adapterOutput)
    {
        if (usage == 4)
            logText(L"GraphData: Could not find according GPUAdapterOutput!");
        return;
    }
    auto* data = new GraphOutputData(initParams, output, group, settingsOutput, adapterOutput, adapterIndex,
                                     outputIndex);
    outputs_[output.GetId()] = data;
    graphDirty = true;
    data->ConstructIdentifierTexture();
}

void GraphData::SetFullScreenForceToBlack(const bool& on)
{
    if (on == forceToBlack_)
        return;
    forceToBlack_ = on;
    fadeValue_ = 1.0f;
    fadeRunning_ = true;
}

void GraphData::SetCheckerOverlay(const bool& on, float value)
{
    checkerOverlay = on;
    checkerValue = value * value * 0.025f + 0.0005f;
}

void GraphData::SetMultiSampled(const bool& on)
{
    if (on == multiSampled)
        return;
    multiSampled = on;
    for (auto& [id, g] : groups_)
        g->RegenMultiSampledData();
}

void GraphData::SetFullScreenEditing(const bool& on, bool allowResync)
{
    if (on == fullScreenEditing)
        return;
    fullScreenEditing = on;
    if (on && allowResync)
        SyncDataGraph();
}

void GraphData::dispatchOption(int32_t option, bool value, float value2)
{
    using O = ThreadMessage_General_Options;
    switch (option)
    {
    case O::Option_ForceToBlack:
        SetFullScreenForceToBlack(value);
        break;
    case O::Option_ScreenIdentifiers:
        screenIdentifiers = value;
        break;
    case O::Option_CheckerOverlay:
        SetCheckerOverlay(value, value2);
        break;
    case O::Option_WireFrame:
        wireFrame = value;
        break;
    case O::Option_MultiSampling:
        SetMultiSampled(value);
        break;
    case O::Option_ShowNames:
        showNames = value;
        break;
    case O::Option_FullScreenEditing:
        SetFullScreenEditing(value, true);
        break;
    case O::Option_FullScreenSelection:
        fullScreenSelection = value;
        break;
    case O::Option_FullScreenMouse:
        fullScreenMouse = value;
        break;
    case O::Option_CropMode:
        cropMode = value;
        break;
    case O::Option_Animations:
        animations = value;
        break;
    case O::Option_Resync:
        SyncDataGraph();
        break;
    default:
        break;
    }
}

void GraphData::dispatchOutputMouseMessage(ThreadMessage* message)
{
    auto* m = static_cast<ThreadMessage_General_OutputMouse*>(message);
    mouseGroupId_ = m->groupId;
    if (mouseGroup_ && (m->groupId == kNoId || mouseGroup_->GetId() != m->groupId))
    {
        mouseGroup_->Release();
        mouseGroup_ = nullptr;
    }
    if (m->groupId == kNoId)
        return;
    auto it = groups_.find(m->groupId);
    if (it == groups_.end())
        return;
    if (!mouseGroup_)
    {
        mouseGroup_ = it->second;
        mouseGroup_->AddRef();
    }
    if (!mouseCross_ && initParams.renderer)
    {
        mouseCross_ = std::make_unique<VivAvev::MeshLineSimple>();
        if (mouseCross_->Create(initParams.renderer, 2) < 0)
        {
            mouseCross_.reset();
            return;
        }
        mouseCross_->colour = ::GPU::Vector4DF(80.0f / 255.0f, 168.0f / 255.0f, 235.0f / 255.0f, 0.5f);
    }
    if (!mouseCross_)
        return;
    // One pixel of the group in clip units is 2/W; the cross runs across the whole canvas through
    // the centre of the pixel the position names.
    const ::GPU::Vector2DF size = mouseGroup_->GetSize();
    const float px = 2.0f / (size.x > 0 ? size.x : 1.0f), py = 2.0f / (size.y > 0 ? size.y : 1.0f);
    mouseCross_->halfWidth = ::GPU::Vector3DF(px * 1.5f * 0.5f, py * 1.5f * 0.5f, 0.0f);
    const float x = m->position.x + px * 0.5f, y = m->position.y + py * 0.5f;
    mouseCross_->BeginLineDrawing();
    mouseCross_->AddLine(::GPU::Vector3DF(-1.0f, y, 0.0f), ::GPU::Vector3DF(1.0f, y, 0.0f));
    mouseCross_->AddLine(::GPU::Vector3DF(x, -1.0f, 0.0f), ::GPU::Vector3DF(x, 1.0f, 0.0f));
    mouseCross_->EndLineDrawing();
}

void GraphData::DispatchMessage(ThreadMessage* message)
{
    if (!message)
        return;
    switch (message->category)
    {
    case ETHM_CATEGORY_CANVAS:
    {
        auto* m = static_cast<ThreadMessage_Canvas_General*>(message);
        for (auto& [id, g] : groups_)
            if (m->kind == 1)
                g->RenderZoneRegenerated();
            else if (m->kind == 0)
                g->SamplingEditorResize();
        break;
    }
    case ETHM_CATEGORY_VIRTUALSCREEN:
        if (message->type == 0)
        {
            auto* m = static_cast<ThreadMessage_VirtualScreen_General*>(message);
            if (m->groupId == kNoId)
            {
                const auto groups = groups_;
                for (auto& [id, g] : groups)
                    g->DispatchMessage(message);
            }
            else if (auto it = groups_.find(m->groupId); it != groups_.end())
                it->second->DispatchMessage(message);
        }
        else if (message->type == 1)
        {
            auto* m = static_cast<ThreadMessage_VirtualScreen_Grid*>(message);
            const uint32_t gid = m->first.groupId != kNoId ? m->first.groupId : m->second.groupId;
            if (auto it = groups_.find(gid); it != groups_.end())
                it->second->DispatchMessage(message);
        }
        break;
    case ETHM_CATEGORY_GENERAL:
        switch (message->type)
        {
        case ETHM_GENERAL_OUTPUTGROUPDISPLAYSETTINGSUPDATE:
            SyncDataGraph();
            break;
        case ETHM_GENERAL_GROUPPROPERTY:
        {
            auto* m = static_cast<ThreadMessage_General_Group_Property*>(message);
            if (auto it = groups_.find(m->groupId); it != groups_.end())
                it->second->DispatchMessage(message);
            break;
        }
        case ETHM_GENERAL_OUTPUTMOUSE:
            dispatchOutputMouseMessage(message);
            break;
        case ETHM_GENERAL_OPTIONS:
        {
            auto* m = static_cast<ThreadMessage_General_Options*>(message);
            dispatchOption(m->option, m->value, m->value2);
            break;
        }
        case ETHM_GENERAL_OUTPUTGROUPUPDATE:
            if (static_cast<ThreadMessage_General_OutputGroupUpdate*>(message)->value == 0)
                SyncDataGraph();
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
}

void GraphData::ProcessFrame(const double& time)
{
    const double dt = time - lastFrameTime_;
    if (sourceData_)
        sourceData_->ProcessFrame(time, dt);
    for (auto& [id, g] : groups_)
        g->ProcessFrame(time, dt);
    if (fadeRunning_)
    {
        fadeValue_ -= static_cast<float>(dt);
        if (fadeValue_ < 0.0f)
        {
            fadeValue_ = 0.0f;
            fadeRunning_ = false;
        }
    }
    lastFrameTime_ = time;
    if (outputsNeedUpdate)
    {
        outputsNeedUpdate = false;
        for (auto& [id, o] : outputs_)
            o->Update();
    }
}

void GraphData::RegisterToMessageQueue(ThreadMessageQueue& queue)
{
    queue.AddMessageDispatcher(ETHM_CATEGORY_GENERAL, *this);
    queue.AddMessageDispatcher(ETHM_CATEGORY_VIRTUALSCREEN, *this);
    queue.AddMessageDispatcher(ETHM_CATEGORY_CANVAS, *this);
    if (sourceData_)
        sourceData_->RegisterToMessageQueue(queue);
}

void GraphData::UnregisterToMessageQueue(ThreadMessageQueue& queue)
{
    queue.RemoveMessageDispatcher(*this);
    if (sourceData_)
        sourceData_->UnregisterToMessageQueue(queue);
}

void GraphData::SyncVirtualScreenSamplingZOrder()
{
    for (GraphVirtualScreenData* d : samplingZOrder_)
        if (d)
            d->Release();
    const std::vector<TQVirtualScreenSampling*>& model = manager_->GetSamplingZOrder();
    samplingZOrder_.assign(model.size(), nullptr);
    GraphOutputGroupData* last = nullptr;
    for (size_t i = 0; i < model.size(); ++i)
    {
        TQVirtualScreenSampling* s = model[i];
        if (!s)
            continue;
        if (!last || last->GetId() != s->GetGroupId())
        {
            auto it = groups_.find(s->GetGroupId());
            last = it == groups_.end() ? nullptr : it->second;
        }
        if (!last)
            continue;
        if (GraphVirtualScreenData* d = last->getVirtualScreenSampling(s->GetId()))
        {
            d->AddRef();
            samplingZOrder_[i] = d;
        }
    }
    for (auto& [id, d] : samplingById_)
        d->Release();
    samplingById_.clear();
    // Every sampling screen of every group, also those not in the manager's list, gets its picture.
    for (auto& [gid, g] : groups_)
        for (auto& [id, d] : g->GetSamplings())
            if (samplingById_.emplace(id, d).second)
                d->AddRef();
}

void GraphData::RemoveVirtualScreenSamplingZOrderOfGroup(const unsigned int& groupId)
{
    std::vector<GraphVirtualScreenData*> kept;
    for (GraphVirtualScreenData* d : samplingZOrder_)
    {
        if (d && d->GetGroupId() != groupId)
            kept.push_back(d);
        else if (d)
            d->Release();
    }
    samplingZOrder_.swap(kept);
    for (auto it = samplingById_.begin(); it != samplingById_.end();)
        if (it->second->GetGroupId() == groupId)
        {
            it->second->Release();
            it = samplingById_.erase(it);
        }
        else
            ++it;
}

void GraphData::Destroy()
{
    if (mouseGroup_)
    {
        mouseGroup_->Release();
        mouseGroup_ = nullptr;
    }
    for (GraphVirtualScreenData* d : samplingZOrder_)
        if (d)
            d->Release();
    samplingZOrder_.clear();
    for (auto& [id, d] : samplingById_)
        d->Release();
    samplingById_.clear();
    auto outputs = std::move(outputs_);
    outputs_.clear();
    for (auto& [id, o] : outputs)
    {
        o->Destroy();
        o->Release();
    }
    auto groups = std::move(groups_);
    groups_.clear();
    for (auto& [id, g] : groups)
    {
        g->Destroy();
        g->Release();
    }
    if (sourceData_)
    {
        sourceData_->Release();
        sourceData_ = nullptr;
    }
    if (mouseCross_)
        mouseCross_->Destroy();
    mouseCross_.reset();
    if (identityQuad)
        identityQuad->Destroy();
    identityQuad.reset();
    for (TQ::GPU::Texture2D** t : {&blackTexture, &guiTexture})
        if (*t)
        {
            (*t)->Release();
            *t = nullptr;
        }
    settings_.reset();
    layout_.reset();
}

} // namespace TQ
