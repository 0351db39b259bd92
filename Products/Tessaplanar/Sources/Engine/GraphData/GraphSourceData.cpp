#include "Model/VisualSources/TQSourcePool.h"

#include "GraphData/GraphSourceData.h"

#include "GraphData/GraphData.h"
#include "GraphData/GraphImageSourceController.h"
#include "GraphData/GraphVirtualScreen/GraphVirtualScreenData.h"
#include "LibBase/System/Debug/TQLog.h"
#include "ThreadMessage/ThreadMessageQueue.h"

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
    if (controller_)
    {
        controller_->Release();
        controller_ = nullptr;
    }
    sourceKind_ = 0;
}

void GraphSourceData::ChangeVisualSource()
{
    destroyAllSourceControllers();
    TQSource* source = pool_ ? pool_->GetCurrentSource() : nullptr;
    if (!source)
        return;
    SSourceControllerParams params{initParams.renderer, initParams.miniRenderer};
    // Companion-program sources (one picture per render zone) come with the companion link; until
    // then every source gives one controller.
    controller_ = GraphImageSourceController::Create(*source, params);
    if (!controller_)
    {
        TQLog::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                       L"Source: Failed to create sourcecontroller from source!");
        return;
    }
    sourceKind_ = source->GetKind();
}

void GraphSourceData::ProcessFrame(const double&, const double&)
{
    if (!graphData_)
        return;
    if (!zoneControllers_.empty())
    {
        const auto& samplings = graphData_->GetSamplingsById();
        for (auto& [id, c] : zoneControllers_)
            if (auto it = samplings.find(id); it != samplings.end())
                it->second->SetSamplingTexture(SourceControllerTexture(c));
        return;
    }
    TQ::GPU::Texture2D* texture = SourceControllerTexture(controller_);
    for (auto& [id, d] : graphData_->GetSamplingsById())
        d->SetSamplingTexture(texture);
}

} // namespace TQ
