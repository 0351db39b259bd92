#include "TQIntegrationEngine.h"

#include "TQIntegrationMapping.h"

#include "GL/GLContext.h"
#include "GPU/Renderer/GPUObject.h"
#include "GPU/Renderer/Renderer.h"
#include "LibBase/System/Debug/TQLog.h"
#include "PerformanceDisplays.h"

namespace TQ
{

namespace
{
constexpr int kMaxPictureSide = 16384;
constexpr size_t kMaxZones = 1024;

void logText(const wchar_t* text)
{
    TQLog::UserLog(__FILE_NAME__, __LINE__, L"%ls", text);
}

// The engine's renderer, made current again on this thread: the host drew with its own contexts
// since our last call.
void reclaim(EngineAdapter& engine)
{
    if (auto* renderer = dynamic_cast<TQ::GPU::X11OGLRenderer*>(engine.GetRenderer().get()))
        renderer->ReclaimCurrentContext();
}
} // namespace

TQIntegrationEngine::TQIntegrationEngine(TQIntegrationMapping& mapping,
                                         const TQINTEGRATION_INTEGRATION_OPTIONS& options)
    : mapping_(&mapping), options_(options)
{
    mapping_->AddRef();
}

TQIntegrationEngine::~TQIntegrationEngine()
{
    Stop();
    TQ::GPU::ReleaseReference(mapping_);
}

int TQIntegrationEngine::Launch(const TQINTEGRATION_LAUNCH_PARAMS& host)
{
    if (engine_)
    {
        logText(L"TQIntegration: the mapping engine runs already");
        return -1;
    }
    if (!host.glContext || !host.glDisplay)
    {
        logText(L"TQIntegration: the program gave no OpenGL context to share");
        return -1;
    }
    // Our contexts are made on the program's display, so that they share its textures.
    const PlatformGL::Backend backend =
        host.windows ? PlatformGL::Backend::X11 : PlatformGL::Backend::Surfaceless;
    if (!PlatformGL::UseHostDisplay(host.glDisplay, backend) && PlatformGL::GetEGLDisplay() != host.glDisplay)
    {
        logText(L"TQIntegration: the program's OpenGL display is not the one of the first launch");
        return -1;
    }
    host_ = PlatformGL::GLContext::ForSharingWith(host.glContext);

    PlatformGL::CurrentContextScope keep;
    PerformanceMachine& machine = mapping_->GetMachine();
    int enabled = 0;
    boost::intrusive_ptr<TQ::GPU::DisplaySettings> settings =
        MakePerformanceDisplaySettings(machine.GetLayout(), PerformedDisplays(mapping_->GetManager()),
                                       machine.IsOffscreen() || !host.windows, enabled);
    if (!enabled)
    {
        logText(L"TQIntegration: the mapping shows on no display of this machine");
        return -1;
    }
    auto engine = std::make_unique<EngineAdapter>(&machine.GetGPUService(), mapping_->GetManager(), nullptr);
    engine->SetTimerEnabled(false); // the program's engine thread drives the frames
    engine->SetZonePictures(this);
    TQ::GPU::ZEL_OUTPUTWINDOW_PROPS window;
    window.showCursor = options_.showCursor ? 1 : 0;
    engine->SetOutputWindowProperties(window);
    PlatformGL::GLContext* share = host_.get();
    engine->SetRendererFactory(
        [&machine, share](const boost::intrusive_ptr<TQ::GPU::GPULayout>& layout,
                          const boost::intrusive_ptr<TQ::GPU::DisplaySettings>& displays,
                          TQ::GPU::ZEL_GPU_DESC_RENDERER& description,
                          boost::intrusive_ptr<TQ::GPU::Renderer>& out, std::string* error)
        {
            description.sharedContext = share;
            return machine.CreateRenderer(layout, displays, description, out, error);
        });
    if (engine->Start(machine.GetLayout(), settings, EENGINEADAPTERMODE_PERFORMANCE) < 0 ||
        engine->GetState() != EngineAdapter::State_Running)
    {
        logText(L"TQIntegration: the mapping engine did not start");
        engine->Stop();
        return -1;
    }
    engine_ = std::move(engine);
    mapping_->SetPerformed(true);
    frameFailureLogged_ = false;
    TQLog::UserLog(__FILE_NAME__, __LINE__, L"TQIntegration: the mapping shows on %d display(s)", enabled);
    return 0;
}

int TQIntegrationEngine::Frame()
{
    if (!engine_)
        return -1;
    {
        PlatformGL::CurrentContextScope keep;
        reclaim(*engine_);
        if (engine_->HasFrameFailed())
        {
            // The host's frames are our watchdog: the engine restarts as often as it allows. The
            // zones' textures belong to the renderer that goes; the pictures handed over stay.
            for (auto& [id, zone] : zones_)
                TQ::GPU::ReleaseReference(zone.shell);
            engine_->Trigger();
            if (engine_->GetState() != EngineAdapter::State_Running)
                return -1;
            frameFailureLogged_ = false;
            reclaim(*engine_);
        }
        mapping_->ApplyPendingRefresh();
        engine_->run();
        returnZones();
    }
    // A zone shows the picture handed over for this frame only; one not handed over again goes.
    for (auto it = zones_.begin(); it != zones_.end();)
    {
        if (it->second.fresh)
        {
            it->second.fresh = false;
            ++it;
            continue;
        }
        TQ::GPU::ReleaseReference(it->second.shell);
        it = zones_.erase(it);
    }
    if (!engine_->HasFrameFailed() && engine_->GetState() == EngineAdapter::State_Running)
        return 0;
    if (!frameFailureLogged_)
        logText(L"TQIntegration: a frame of the mapping failed");
    frameFailureLogged_ = true;
    return -1;
}

int TQIntegrationEngine::SetZoneTexture(uint32_t zoneId, const TQINTEGRATION_ZONE_TEXTURE& texture)
{
    if (texture.textureName == 0 || texture.width < 1 || texture.height < 1 ||
        texture.width > kMaxPictureSide || texture.height > kMaxPictureSide)
        return -1;
    auto it = zones_.find(zoneId);
    if (it == zones_.end())
    {
        if (zones_.size() >= kMaxZones)
            return -1;
        it = zones_.emplace(zoneId, Zone{}).first;
    }
    it->second.handed = texture;
    it->second.fresh = true;
    it->second.levelsMade = false;
    return 0;
}

TQ::GPU::Texture2D* TQIntegrationEngine::GetZoneTexture(uint32_t zoneId)
{
    if (blackout_)
        return nullptr;
    auto it = zones_.find(zoneId);
    if (it == zones_.end() || !it->second.fresh || !engine_)
        return nullptr;
    Zone& zone = it->second;
    const TQINTEGRATION_ZONE_TEXTURE& want = zone.handed;
    const bool levels = zone.levelsScale > TQ::GPU::Texture::kMipLevelsNeededAbove;
    // The program's zone pictures come from its pool of render targets, so a zone's texture may be
    // another one from frame to frame.
    if (!zone.shell || zone.shell->GetOGLName() != want.textureName ||
        zone.shell->GetDescriptor().Width != uint32_t(want.width) ||
        zone.shell->GetDescriptor().Height != uint32_t(want.height) ||
        (zone.shell->GetDescriptor().MipMapped != 0) != levels)
    {
        TQ::GPU::ReleaseReference(zone.shell);
        zone.lent = false;
        auto* renderer = dynamic_cast<TQ::GPU::OGLRenderer*>(engine_->GetRenderer().get());
        if (!renderer)
            return nullptr;
        TQ::GPU::ZEL_GPU_DESC_TEXTURE d;
        d.Width = uint32_t(want.width);
        d.Height = uint32_t(want.height);
        d.Format = TQ::GPU::ZEL_GPU_FORMAT_RGBA8;
        d.MipMapped = levels ? 1 : 0;
        if (renderer->CreateOGLTexture2DShell(d, want.textureName, TQ::GPU::OGLRenderer::kTexture2DTarget,
                                              &zone.shell) < 0)
        {
            zone.shell = nullptr;
            return nullptr;
        }
    }
    if (!zone.lent)
    {
        zone.shell->KeepOwnerSampling();
        zone.lent = true;
    }
    // Made in the host's texture from the picture of this frame; a zone that no output shows
    // smaller pays nothing.
    if (levels && !zone.levelsMade)
    {
        zone.shell->GenerateMipLevels(TQ::GPU::Texture::LastMipLevelFor(zone.levelsScale));
        zone.levelsMade = true;
    }
    return zone.shell;
}

void TQIntegrationEngine::returnZones()
{
    for (auto& [id, zone] : zones_)
    {
        if (!zone.lent || !zone.shell)
            continue;
        zone.lent = false;
        // The outputs ask again in each frame that shows the zone smaller.
        zone.levelsScale = zoneMipLevels ? zone.shell->MipScaleWanted() : 0.0f;
        zone.shell->ClearMipLevelsWanted();
        // The host samples its textures with its own filters (and keeps a record of them): ours,
        // with mip levels it does not make again, would show it old pictures where it draws one
        // smaller.
        zone.shell->RestoreOwnerSampling();
    }
}

void TQIntegrationEngine::releaseZones()
{
    for (auto& [id, zone] : zones_)
        TQ::GPU::ReleaseReference(zone.shell);
    zones_.clear();
}

void TQIntegrationEngine::Stop()
{
    if (engine_)
    {
        PlatformGL::CurrentContextScope keep;
        reclaim(*engine_);
        releaseZones();
        engine_->Stop();
        engine_.reset();
        mapping_->SetPerformed(false);
    }
    releaseZones();
    host_.reset();
}

} // namespace TQ
