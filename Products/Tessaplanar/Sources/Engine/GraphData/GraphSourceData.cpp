/*
 * Turns the pool's current source into controllers and passes their textures to the sampling
 * screens. Init and every dispatched message rebuild the controllers from scratch through
 * ChangeVisualSource. ProcessFrame then takes the textures from the first supplier that applies:
 * the host's zone pictures, the controllers per zone, or the single controller. Zone ids equal
 * sampling ids, which is how a picture finds its screen.
 */
#include "Model/VisualSources/TQSourcePool.h"

#include "GraphData/GraphSourceData.h"

#include "GraphData/GraphData.h"
#include "GraphData/GraphImageSourceController.h"
#include "GraphData/GraphVirtualScreen/GraphVirtualScreenData.h"
#include "LibBase/System/Debug/TQLog.h"
#include "Model/Halcyondeck/TQHalcyondeckSource.h"
#include "ThreadMessage/ThreadMessageQueue.h"
#include "GPU/Renderer/GPUObject.h"

namespace TQ
{

int GraphSourceData::Init(TQSourcePool* pool)
{
    pool_ = pool;
    ChangeVisualSource();
    return 0;
}

void GraphSourceData::RegisterToMessageQueue(ThreadMessageQueue& queue)
{
    queue.AddMessageDispatcher(ETHM_CATEGORY_SOURCE, *this);
}

void GraphSourceData::UnregisterToMessageQueue(ThreadMessageQueue& queue)
{
    queue.RemoveMessageDispatcher(*this);
}

void GraphSourceData::DispatchMessage(ThreadMessage*)
{
    ChangeVisualSource();
}

void GraphSourceData::destroyAllSourceControllers()
{
    for (auto& [id, c] : zoneControllers_)
        c->Release();
    zoneControllers_.clear();
    TQ::GPU::ReleaseReference(controller_);
    sourceKind_ = 0;
}

void GraphSourceData::ChangeVisualSource()
{
    // Released before the new source is looked up, so an empty pool leaves no controllers and kind
    // 0.
    destroyAllSourceControllers();
    TQSource* source = pool_ ? pool_->GetCurrentSource() : nullptr;
    if (!source)
        return;
    SSourceControllerParams params{initParams.renderer, initParams.miniRenderer};
    if (source->GetKind() == ESOURCE_TYPE_HALCYONDECK)
    {
        // The companion program: one picture per render zone, each zone's id that of its sampling
        // virtual screen.
        sourceKind_ = ESOURCE_TYPE_HALCYONDECK;
        auto* companion = dynamic_cast<TQHalcyondeckSource*>(source);
        if (!companion)
            return;
        for (auto it = companion->GetVirtScreenSourceControllerBegin();
             it != companion->GetVirtScreenSourceControllerEnd(); ++it)
        {
            if (!it->second || !it->second->seen)
                continue;
            unsigned zoneId = 0xFFFFFFFFu;
            TQSourceController* c = companion->GetVirtScreenSourceController(it, params, zoneId);
            if (!c)
            {
                TQLog::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                               L"Source: Failed to create sourcecontroller from source!");
                continue;
            }
            // emplace refuses an id that is already present. The first controller stays, and the
            // reference to the second is given back here because the map did not take it.
            if (!zoneControllers_.emplace(zoneId, c).second)
                c->Release();
        }
        return;
    }
    controller_ = GraphImageSourceController::Create(*source, params);
    if (!controller_)
    {
        TQLog::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                       L"Source: Failed to create sourcecontroller from source!");
        return;
    }
    // Set only once the controller exists, so after a failure the kind stays 0. The companion
    // branch sets its kind before looking at the zones.
    sourceKind_ = source->GetKind();
}

void GraphSourceData::ProcessFrame(const double&, const double&)
{
    if (!graphData_)
        return;
    if (zonePictures_)
    {
        // A null picture is passed on as well and clears the screen's texture.
        for (auto& [id, d] : graphData_->GetSamplingsById())
            d->SetSamplingTexture(zonePictures_->GetZoneTexture(id));
        return;
    }
    if (!zoneControllers_.empty())
    {
        const auto& samplings = graphData_->GetSamplingsById();
        // Screens are looked up by zone id, and a zone without a matching screen is skipped.
        for (auto& [id, c] : zoneControllers_)
            if (auto it = samplings.find(id); it != samplings.end())
                it->second->SetSamplingTexture(SourceControllerTexture(c));
        return;
    }
    // An ordinary source has one picture, which all sampling screens share.
    TQ::GPU::Texture2D* texture = SourceControllerTexture(controller_);
    for (auto& [id, d] : graphData_->GetSamplingsById())
        d->SetSamplingTexture(texture);
}

} // namespace TQ
