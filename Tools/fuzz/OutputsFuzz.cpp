// The output table ("Outputs.xml"): read twice over three zones from the mapping program, then
// saved.
#include "FuzzSupport.h"

#include "Framework/T_Singleton.h"
#include "Model/ModelHost.h"
#include "Model/RenderLayers/RenderLayerManager.h"
#include "Model/RenderLayers/RenderLayerManagerService.h"

#include <algorithm>

namespace
{
TQ_IPC_DATA::RenderZoneInfo Zone(uint32_t id, const wchar_t* name, float left)
{
    TQ_IPC_DATA::RenderZoneInfo record;
    const float geometry[8] = {1920, 1080, left, 0, 0, 0, 960, 540};
    std::copy(geometry, geometry + 8, record.geometry);
    record.id = id;
    record.name = name;
    return record;
}

class Link : public RenderLayerIntegration, public RenderLayerPreferences
{
public:
    bool IsDataAvailable() override { return true; }
    std::vector<TQ_IPC_DATA::RenderZoneInfo> GetRenderZones() override
    {
        return {Zone(10, L"A", 0), Zone(20, L"B", 480), Zone(30, L"C", 960)};
    }
    GPU::Vector2DI GetCanvasSize() override { return GPU::Vector2DI(1920, 1080); }
    int GetMode() override { return 1; }
    int GetVideoMappingMode() override { return 1; }
    GPU::Vector2DI GetMappingResolution() override { return GPU::Vector2DI(1920, 1080); }
    void SetMappingResolution(const GPU::Vector2DI&) override {}
    GPU::Vector2DI GetFullScreenSize() override { return GPU::Vector2DI(800, 600); }
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Folder();
    ModelHost::Install(new ModelHost());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Link link;
    RenderLayerManager manager;
    manager.Init(&link, &link);
    RenderLayerManagerService service;
    service.SetFolders(fuzz::Wide(fuzz::Folder()));
    service.Init(&manager);
    // The input is in place before the first zone list, which reads it as the program does; it is
    // then read again over the presets that read made, as after a new mapping. Nothing of an
    // earlier input (its saved file) is read.
    const std::wstring& path = service.GetFilePath();
    fuzz::WriteInput(std::string(path.begin() + fuzz::Folder().size() + 1, path.end()), data, size);
    manager.integrationServiceUpdate(1);
    service.Reset();
    if (service.Load())
        service.Save();
    service.Destroy();
    return 0;
}
