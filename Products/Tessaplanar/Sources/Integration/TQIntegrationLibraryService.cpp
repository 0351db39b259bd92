#include "TQIntegrationLibraryService.h"

#include "TQIntegrationEngine.h"
#include "TQIntegrationLog.h"
#include "TQIntegrationMapping.h"

#include "LibBase/System/Debug/TQLog.h"

#include <cstring>
#include <exception>

namespace TQ
{

namespace
{
// Runs one call of the host; an exception becomes a log line and a failure.
template <class Work> int guarded(const char* file, int line, Work&& work)
{
    try
    {
        return work();
    }
    catch (const std::exception& e)
    {
        TQLog::UserLog(file, line, L"Exception [%s]", e.what());
    }
    catch (...)
    {
        TQLog::UserLog(file, line, L"Unknown exception");
    }
    return -1;
}

std::atomic<int> gLiveServices{0};
} // namespace

TQIntegrationLibraryService::TQIntegrationLibraryService(std::vector<std::pair<int, int>> offscreen)
    : offscreen_(std::move(offscreen))
{
    ++gLiveServices;
}

TQIntegrationLibraryService::~TQIntegrationLibraryService()
{
    guarded(__FILE_NAME__, __LINE__,
            [this]
            {
                replaceEngine(nullptr);
                return 0;
            });
}

int TQIntegrationLibraryService::Release()
{
    const int left = --references_;
    if (left == 0)
    {
        delete this;
        // The host's log is not ours to keep once the host let go of the library.
        if (--gLiveServices == 0)
            TQIntegrationLog::Stop();
    }
    return left;
}

int TQIntegrationLibraryService::LoadMappingFile(const char* path, ITQMappingObject** mapping, int32_t,
                                                 int32_t)
{
    return guarded(__FILE_NAME__, __LINE__,
                   [&]
                   {
                       if (!mapping)
                           return -1;
                       *mapping = nullptr;
                       if (!path || !*path || std::strlen(path) > kMaxPath)
                       {
                           TQLog::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                                          L"TQIntegration: no mapping file, or its path is too long");
                           return -1;
                       }
                       std::string reason;
                       TQIntegrationMapping* loaded = TQIntegrationMapping::Load(path, offscreen_, reason);
                       if (!loaded)
                       {
                           TQLog::UserLog(__FILE_NAME__, __LINE__,
                                          L"TQIntegration: the mapping file %s is not used: %s", path,
                                          reason.c_str());
                           return -2;
                       }
                       *mapping = loaded;
                       return 0;
                   });
}

int TQIntegrationLibraryService::InitEngine(TQINTEGRATION_INTEGRATION_OPTIONS* options,
                                            ITQMappingObject* mapping)
{
    return guarded(__FILE_NAME__, __LINE__,
                   [&]
                   {
                       // Only mappings this library loaded can be performed by it.
                       auto* ours = dynamic_cast<TQIntegrationMapping*>(mapping);
                       if (!options || !ours)
                           return -1;
                       if (engine_ && engine_->IsLaunched())
                       {
                           TQLog::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                                          L"TQIntegration: a mapping is performed already");
                           return -3;
                       }
                       auto engine = std::make_unique<TQIntegrationEngine>(*ours, *options);
                       engine->SetBlackout(blackout_);
                       replaceEngine(std::move(engine));
                       return 0;
                   });
}

int TQIntegrationLibraryService::LaunchEngine(TQINTEGRATION_LAUNCH_PARAMS* parameters)
{
    return guarded(__FILE_NAME__, __LINE__,
                   [&] { return engine_ && parameters ? engine_->Launch(*parameters) : -1; });
}

int TQIntegrationLibraryService::BeginFrame()
{
    return guarded(__FILE_NAME__, __LINE__, [&] { return engine_ ? engine_->Frame() : -1; });
}

int TQIntegrationLibraryService::SetZoneTexture(const uint32_t* zoneId,
                                                const TQINTEGRATION_ZONE_TEXTURE* texture)
{
    return guarded(
        __FILE_NAME__, __LINE__,
        [&] { return engine_ && zoneId && texture ? engine_->SetZoneTexture(*zoneId, *texture) : -1; });
}

int TQIntegrationLibraryService::StopEngine()
{
    return guarded(__FILE_NAME__, __LINE__,
                   [&]
                   {
                       replaceEngine(nullptr);
                       return 0;
                   });
}

void TQIntegrationLibraryService::replaceEngine(std::unique_ptr<TQIntegrationEngine> next)
{
    std::unique_ptr<TQIntegrationEngine> gone;
    {
        std::lock_guard<std::mutex> lock(engineMutex_);
        gone = std::move(engine_);
        engine_ = std::move(next);
    }
    // The old performance ends outside the lock: it draws while it stops.
    gone.reset();
}

int TQIntegrationLibraryService::SetBlackout(bool on)
{
    blackout_ = on;
    std::lock_guard<std::mutex> lock(engineMutex_);
    if (engine_)
        engine_->SetBlackout(on);
    return 0;
}

} // namespace TQ
