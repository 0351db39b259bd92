/*
 * Supplies render zones and the canvas from one of two sources: the mapping program over IPC while
 * its client is connected, otherwise a mapping file read by the integration library.
 * SetVideoMappingMode creates or drops the client, and Trigger polls it and goes back to the file
 * when the link is lost. Changes go out through ipcNotifier and modeNotifier. For drawing,
 * CreateIntServiceEngine returns an engine object that has to be launched before it accepts frames
 * and zone textures.
 */
#include "Model/TQIntegration/TQIntegrationService.h"

#include <exception>

#include "Framework/Breakpad.h"
#include "Framework/Path.h"
#include "Framework/TimeService.h"
#include "Framework/Trace.h"
#include "GL/GLContext.h"
#include "Model/Preferences.h"
#include "System/DisplayProperties.h"
#include "System/MonitorService.h"
#include "System/StringService.h"

namespace
{
constexpr int kOutputsThroughMappingProgram = 1;
constexpr int kLinked = 1;
constexpr int kStandalone = 2;
// Longest path in bytes that is handed to the library.
constexpr size_t kMaxLibraryPath = 2047;

double now()
{
    return TimeService::Instance()->GetTime();
}
} // namespace

// ---- The engine's hold on a mapping ----

TQIntegrationServiceEngine::TQIntegrationServiceEngine(ITQIntegrationService& service,
                                                       ITQMappingObject& mapping)
    : service_(&service), mapping_(&mapping)
{
    // These references let the engine go on using its mapping after the service has released it,
    // for instance when the file is reloaded.
    service_->AddRef();
    mapping_->AddRef();
}

TQIntegrationServiceEngine::~TQIntegrationServiceEngine()
{
    Destroy();
}

int TQIntegrationServiceEngine::LaunchEngine(void* glContext)
{
    if (!service_ || !mapping_)
        return -1;
    launchParameters_.reserved = 0;
    launchParameters_.glContext = glContext;
    launchParameters_.glDisplay = PlatformGL::GetEGLDisplay();
    launchParameters_.windows = PlatformGL::GetBackend() == PlatformGL::Backend::X11 ? 1 : 0;
    frameResult_ = 0;
    // A null context counts as a failed launch without the library being asked.
    if (!glContext || service_->LaunchEngine(&launchParameters_) < 0)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__,
                       L"TQIntegrationServiceEngine: LaunchEngine: Failed to launch the DLL engine.");
        return -1;
    }
    launched_ = true;
    return 0;
}

int TQIntegrationServiceEngine::PrepareFrame()
{
    // Gives -1 before a successful launch and after StopEngine.
    frameResult_ = service_ && launched_ ? service_->BeginFrame() : -1;
    return frameResult_;
}

void TQIntegrationServiceEngine::SetZoneTexture(const uint32_t* zoneId, const uint32_t* textureName,
                                                int width, int height)
{
    if (!service_ || !launched_ || !zoneId || !textureName)
        return;
    // The descriptor is a local variable, so its address is valid only during the call.
    TQINTEGRATION_ZONE_TEXTURE texture;
    texture.textureName = *textureName;
    texture.width = width;
    texture.height = height;
    service_->SetZoneTexture(zoneId, &texture);
}

void TQIntegrationServiceEngine::StopEngine()
{
    if (service_)
        service_->StopEngine();
    launched_ = false;
}

// On success the caller owns the new object. On failure *out is not written, so the caller has to
// initialise it.
void TQIntegrationServiceEngine::CreateSlaveDisplayProperties(DisplayProperties** out, wxWindow* window)
{
    TQ_IPC_DATA::CanvasInfo canvas{};
    if (!mapping_ || mapping_->GetCanvasInfo(&canvas) < 0)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"TQIntegrationServiceEngine: Failed to get CanvasInfo");
        return;
    }
    auto* properties = new DisplayProperties();
    properties->width = canvas.width;
    properties->height = canvas.height;
    MonitorService* monitors = T_Installable<MonitorService>::Instance();
    if (monitors && window)
        monitors->FillInWindowProps(properties, *window);
    *out = properties;
}

void TQIntegrationServiceEngine::Destroy()
{
    // Also after a launch that failed: the library lets go of the engine it set up.
    if (service_)
        service_->StopEngine();
    launched_ = false;
    // The engine is stopped before the mapping it draws with is released, and the service goes
    // last. The pointers are then cleared, so the destructor does nothing more after an explicit
    // Destroy.
    if (mapping_)
        mapping_->Release();
    mapping_ = nullptr;
    if (service_)
        service_->Release();
    service_ = nullptr;
}

// ---- The service ----

TQIntegrationService::TQIntegrationService() : timeStamp_(now())
{
    canvas_ = TQ_IPC_DATA::CanvasInfo{};
    // Until a mapping is loaded the canvas is 1 by 1, which avoids a size of zero.
    canvas_.width = 1;
    canvas_.height = 1;
}

TQIntegrationService::~TQIntegrationService()
{
    Destroy();
}

int TQIntegrationService::Init(const std::shared_ptr<Trace>& trace,
                               const std::shared_ptr<StringService>& strings,
                               const std::shared_ptr<System>& system,
                               const std::shared_ptr<Breakpad>& breakpad, int32_t x, int32_t y,
                               bool& noGraphics, bool& graphicsTooOld, bool& otherFailure)
{
    // Also resets mappingMode_, without which SetVideoMappingMode below could take the mode as
    // unchanged and return early.
    Destroy();
    loadX_ = x;
    loadY_ = y;
    int result = CreateTQIntegrationService(trace, strings, system, breakpad, &service_, &noGraphics,
                                            &graphicsTooOld, &otherFailure);
    // Both graphics failures go back to the caller under their own codes; other failures are
    // logged and become -2.
    if (result == kTQIntegrationNoGraphics || result == kTQIntegrationGraphicsTooOld)
        return result;
    if (result != 0 || !service_)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__,
                       L"TQIntegrationService:: FATAL ERROR: Failed to initalize TQ Integration service!");
        service_ = nullptr;
        return -2;
    }
    // Needs service_ in place, since choosing the mapping program loads the mapping file through
    // it.
    SetVideoMappingMode(Preferences::Instance()->GetVideoMappingMode());
    determineIntegrationMode();
    return 0;
}

void TQIntegrationService::stopClient()
{
    if (!client_)
        return;
    client_->Enable(false);
    // The notifier is part of the client, so the callback has to go before the client does.
    UnregisterCallback(client_->notifier);
    client_.reset();
}

void TQIntegrationService::releaseMapping()
{
    if (mapping_)
        mapping_->Release();
    mapping_ = nullptr;
}

// Entering the mapping mode starts a new client and reads the file at once, so there are zones
// before a link exists. Any other mode drops the client, the zones and the mapping.
void TQIntegrationService::SetVideoMappingMode(int mode)
{
    if (mode == mappingMode_)
        return;
    mappingMode_ = mode;
    if (mode == kOutputsThroughMappingProgram)
    {
        stopClient();
        client_ = std::make_unique<IPCManager>();
        // The segment name has to be set before Init runs.
        client_->segmentName = segmentName;
        client_->Init(true);
        RegisterCallback(client_->notifier, &TQIntegrationService::ipcManagerUpdate);
        ReloadMappingFile();
    }
    else
    {
        stopClient();
        zones_.clear();
        releaseMapping();
        timeStamp_ = now();
    }
    determineIntegrationMode();
}

// Notifies even when the mode stays the same, whereas Trigger notifies only on a change.
void TQIntegrationService::determineIntegrationMode()
{
    if (mappingMode_ == kOutputsThroughMappingProgram)
        integrationMode_ = client_ && client_->connected ? kLinked : kStandalone;
    else
        integrationMode_ = kStandalone;
    modeNotifier.Notify();
}

// Compares the client's connection with the last known mode after each poll. Exceptions, including
// those from observers called here, are logged and dumped and do not reach the caller.
void TQIntegrationService::Trigger(double& time)
{
    if (!client_)
        return;
    try
    {
        client_->MasterTrigger(time);
        int mode = client_->connected ? kLinked : kStandalone;
        if (mode == integrationMode_)
            return;
        // The file is read before modeNotifier fires, so its observers already find the file's
        // zones. The reload's own announcements go out while integrationMode_ still says linked.
        if (mode == kStandalone)
            ReloadMappingFile(); // the link was lost
        integrationMode_ = mode;
        modeNotifier.Notify();
    }
    catch (const std::exception& exception)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Exception [%s]", exception.what());
        Breakpad::Dump();
    }
    catch (...)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Unknown exception");
        Breakpad::Dump();
    }
}

void TQIntegrationService::ipcManagerUpdate(Observable&, ObservableData* data)
{
    if (mappingMode_ != kOutputsThroughMappingProgram || !data)
        return;
    int type = static_cast<IPCManager::IPCManagerNotifier::Data*>(data)->type;
    // Only the lowest bit counts: 3 means fullscreen, 2 does not.
    if (type == TQ_IPC_DATA::UT_CanvasSize)
        mappingProgramFullscreen_ = (GetCanvasInfo().engineFullscreen & 1) != 0;
    ipcNotifier.Notify(type);
}

// The old mapping is released first, so after a failure there is none. Trouble reading zones or
// canvas from a loaded mapping is logged, yet the load still counts as successful.
bool TQIntegrationService::ReloadMappingFile()
{
    if (!service_)
        return false;
    // The callers (link started, link lost, file changed by the user) want an up-to-date mapping:
    // it is loaded again every time.
    releaseMapping();
    timeStamp_ = now();
    std::string path;
    if (!StringService::Native_to_MultiByte(Path(L"userres:Tessaplanar/Mapping.xml").GetPath(), path) ||
        path.empty() || path.size() > kMaxLibraryPath)
        return false;
    zones_.clear();
    const int loaded = service_->LoadMappingFile(path.c_str(), &mapping_, loadX_, loadY_);
    if (loaded < 0 || !mapping_)
    {
        mapping_ = nullptr;
        // Without a library its absence was reported once already.
        if (loaded != kTQIntegrationStandaloneUnavailable)
            Trace::UserLog(__FILE_NAME__, __LINE__,
                           L"TQIntegrationService:: Failed to load TQ Mapping file: %s", path.c_str());
        return false;
    }
    int count = mapping_->GetRenderZoneCount();
    // A count outside the limits is treated as no zones, which keeps a bad value from sizing the
    // vector.
    if (count < 0 || count > TQ_IPC_DATA::kMaxZones)
        count = 0;
    zones_.resize(static_cast<size_t>(count));
    if (mapping_->GetRenderZones(&zones_) < 0)
        Trace::UserLog(__FILE_NAME__, __LINE__,
                       L"TQIntegrationService:: Failed to get render zones from TQ Mapping file: %s",
                       path.c_str());
    if (mapping_->GetCanvasInfo(&canvas_) < 0)
        Trace::UserLog(__FILE_NAME__, __LINE__,
                       L"TQIntegrationService:: Failed to get canvas info from TQ Mapping file: %s",
                       path.c_str());
    // The canvas is announced before the zones, so observers know its size when the zones arrive.
    ipcNotifier.Notify(TQ_IPC_DATA::UT_CanvasSize);
    ipcNotifier.Notify(TQ_IPC_DATA::UT_RenderZoneList);
    return true;
}

const std::vector<TQ_IPC_DATA::RenderZoneInfo>& TQIntegrationService::GetRenderZoneList() const
{
    // The reference may point into the client, so it must not be kept across a change of mode or
    // link.
    return client_ && client_->connected ? client_->zones : zones_;
}

const TQ_IPC_DATA::CanvasInfo& TQIntegrationService::GetCanvasInfo() const
{
    return client_ && client_->connected ? client_->canvas : canvas_;
}

GPU::Vector2DI TQIntegrationService::GetCanvasSize()
{
    const TQ_IPC_DATA::CanvasInfo& canvas = GetCanvasInfo();
    return GPU::Vector2DI(canvas.width, canvas.height);
}

bool TQIntegrationService::IsDataAvailable()
{
    // Either source is enough, but outside the mapping mode neither counts.
    return mappingMode_ == kOutputsThroughMappingProgram && (mapping_ || (client_ && client_->connected));
}

void TQIntegrationService::RegenerateGPULayout()
{
    if (mapping_)
        mapping_->RegenerateGPULayout();
}

bool TQIntegrationService::InTheMappingFileAreThereAnyFullscreenWindowsEnabled()
{
    return mapping_ && mapping_->AnyFullscreenWindowEnabled();
}

// The caller owns the returned engine, which holds its own references. Null means no mapping is
// loaded or the library refused; both option fields are overwritten here, whatever the caller put
// in them.
TQIntegrationServiceEngine*
TQIntegrationService::CreateIntServiceEngine(TQINTEGRATION_INTEGRATION_OPTIONS& options)
{
    if (!service_ || !mapping_)
        return nullptr;
    options.reserved = 0;
    options.value = 8;
    if (service_->InitEngine(&options, mapping_) < 0)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"IntGrService: FAILED to init engine");
        return nullptr;
    }
    return new TQIntegrationMRVServiceEngine(*service_, *mapping_);
}

void TQIntegrationService::OnFullScreenStateChange(bool fullscreen)
{
    if (client_)
        client_->clientFullscreen = fullscreen;
}

void TQIntegrationService::OnBlackoutStateChange(bool on)
{
    if (mappingMode_ != kOutputsThroughMappingProgram)
        return;
    // Standalone, the library does the drawing and is told directly; linked, the request goes to
    // the mapping program through the client.
    if (integrationMode_ == kStandalone && service_)
        service_->SetBlackout(on);
    else if (integrationMode_ == kLinked && client_ && client_->connected)
        client_->WriteBlackout(on);
}

void TQIntegrationService::Destroy()
{
    // The client goes first because its callback reaches into this object, and the mapping is
    // released before the service that loaded it.
    stopClient();
    releaseMapping();
    zones_.clear();
    if (service_)
        service_->Release();
    service_ = nullptr;
    // Neither 0 (own outputs) nor 1 (mapping program), so the next SetVideoMappingMode with either
    // of them takes effect.
    mappingMode_ = 2;
}
