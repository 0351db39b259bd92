#include "TQIntegrationMapping.h"

#include "Model/TQCanvas.h"
#include "Persistency/TQMappingFile.h"

#include <algorithm>
#include <type_traits>

namespace TQ
{

TQIntegrationMapping* TQIntegrationMapping::Load(const std::string& path,
                                                 const std::vector<std::pair<int, int>>& offscreen,
                                                 std::string& reason)
{
    auto* mapping = new TQIntegrationMapping();
    // Without an X display the mapping still gives its zones and canvas; it shows on no display.
    mapping->machine_.Open(offscreen);
    mapping->manager_.Init(mapping->machine_.GetDisplayService());
    mapping->manager_.DisplayHasReconfigured();
    TQMappingFile file;
    if (!file.Load(path, mapping->manager_, reason))
    {
        mapping->Release();
        return nullptr;
    }
    mapping->manager_.DisplayHasReconfigured();
    mapping->keepAnswers();
    return mapping;
}

int TQIntegrationMapping::Release()
{
    const int left = --references_;
    if (left == 0)
        delete this;
    return left;
}

int TQIntegrationMapping::RegenerateGPULayout()
{
    if (performed_)
    {
        refreshPending_ = true;
        return 0;
    }
    return refresh();
}

int TQIntegrationMapping::refresh()
{
    const int result = machine_.Refresh();
    manager_.DisplayHasReconfigured();
    keepAnswers();
    return result;
}

void TQIntegrationMapping::SetPerformed(bool performed)
{
    performed_ = performed;
    if (!performed)
        ApplyPendingRefresh();
}

void TQIntegrationMapping::ApplyPendingRefresh()
{
    if (refreshPending_.exchange(false))
        refresh();
}

void TQIntegrationMapping::keepAnswers()
{
    std::vector<::TQ_IPC_DATA::RenderZoneInfo> zones;
    ::TQ_IPC_DATA::CanvasInfo canvas{};
    canvas.width = canvas.height = 1;
    if (const TQCanvas* source = manager_.GetCanvas())
    {
        for (const TQ_IPC_DATA::RenderZoneInfo& z : source->GetZones())
        {
            ::TQ_IPC_DATA::RenderZoneInfo& out = zones.emplace_back();
            // The record's eight values in the order the shared segment carries them.
            const int32_t values[8] = {z.sourceWidth, z.sourceHeight, z.cropX,       z.cropY,
                                       z.positionX,   z.positionY,    z.renderWidth, z.renderHeight};
            for (int k = 0; k < 8; ++k)
                out.geometry[k] = static_cast<std::remove_reference_t<decltype(out.geometry[0])>>(values[k]);
            out.id = z.zoneId;
            out.name = TQCanvas::ZoneName(z);
        }
        canvas.width = std::max(1, source->GetCanvasResolution().x);
        canvas.height = std::max(1, source->GetCanvasResolution().y);
    }
    const bool anyFullscreen = !PerformedDisplays(manager_).empty();
    std::lock_guard<std::mutex> lock(answersMutex_);
    zones_ = std::move(zones);
    canvas_ = canvas;
    anyFullscreen_ = anyFullscreen;
}

bool TQIntegrationMapping::AnyFullscreenWindowEnabled()
{
    std::lock_guard<std::mutex> lock(answersMutex_);
    return anyFullscreen_;
}

int TQIntegrationMapping::GetRenderZoneCount()
{
    std::lock_guard<std::mutex> lock(answersMutex_);
    return static_cast<int>(zones_.size());
}

int TQIntegrationMapping::GetRenderZones(std::vector<::TQ_IPC_DATA::RenderZoneInfo>* zones)
{
    if (!zones)
        return -1;
    std::lock_guard<std::mutex> lock(answersMutex_);
    // The caller sized the list to the count it asked for.
    const size_t n = std::min(zones->size(), zones_.size());
    std::copy(zones_.begin(), zones_.begin() + static_cast<long>(n), zones->begin());
    return 0;
}

int TQIntegrationMapping::GetCanvasInfo(::TQ_IPC_DATA::CanvasInfo* canvas)
{
    if (!canvas)
        return -1;
    std::lock_guard<std::mutex> lock(answersMutex_);
    *canvas = canvas_;
    return 0;
}

} // namespace TQ
