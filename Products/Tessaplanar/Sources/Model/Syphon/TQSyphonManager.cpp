/*
 * Keeps a map of sources, keyed by server UUID, in step with the frame-sharing servers the
 * directory lists. Init sets up the directory and the name filter and runs the first scan; later
 * scans come through Trigger, which marks, adds and sweeps. Every source in the map carries a
 * reference of the manager's own beside the pool's, so its pointer holds until it is released
 * here. Destroy gives these references back and ends by clearing the pool pointer, after which
 * Trigger returns at once.
 */
#include "Model/Syphon/TQSyphonManager.h"

#include "FrameSharing/FrameSharing.h"
#include "GPU/Service/GPUService.h"
#include "LibBase/System/Debug/TQLog.h"
#include "Model/Syphon/TQSyphonServerDirectory.h"
#include "Model/Syphon/TQSyphonSource.h"
#include "Model/TQInputSourcePool.h"
#include "Model/TQText.h"

namespace TQ
{

namespace
{
void log(const wchar_t* text)
{
    TQLog::UserLog(__FILE__, __LINE__, L"%ls", text);
}
} // namespace

TQSyphonManager::TQSyphonManager(TQInputSourcePool& pool) : TQExternalSourceManager(pool) {}

TQSyphonManager::~TQSyphonManager()
{
    // Named in full because a virtual call in a destructor cannot reach a derived class. After an
    // earlier Destroy the map is empty and the pool pointer null, so a second run has nothing to
    // remove.
    TQSyphonManager::Destroy();
}

bool TQSyphonManager::Init(TQ::GPU::GPUService* service)
{
    // Only a service with another interface is refused; a null service passes.
    if (service && service->GetAPI() != TQ::GPU::SZELGPUAPI_OPENGL)
    {
        log(L"Texlink: Unsuitable graphics library used");
        return false;
    }
    directory_ = TQSyphonServerDirectory::Create();
    if (!directory_)
    {
        log(L"Syphon: Could not create syphon directory!");
        return false;
    }
    // The name is copied, so the pool must have its companion name before this runs. An empty name
    // still filters: it matches only servers whose application name is empty.
    appNameFilter_ = std::make_unique<std::string>(pool_ ? pool_->GetCompanionName() : std::string());
    Trigger();
    log(L"Syphon: Loaded!");
    return true;
}

void TQSyphonManager::Trigger()
{
    if (!directory_ || !pool_)
        return;
    const std::vector<TQSyphonServerInfo> servers =
        directory_->ServersMatching(serverNameFilter_.get(), appNameFilter_.get());
    // Sources still unmarked after the loop over the servers have lost their server and are swept
    // below.
    for (auto& [uuid, source] : sources_)
        source->SetSeen(false);
    bool changed = false;
    for (const TQSyphonServerInfo& server : servers)
    {
        if (auto it = sources_.find(server.uuid); it != sources_.end())
        {
            it->second->SetSeen(true);
            continue;
        }
        TQSyphonServerDesc desc;
        desc.appName = server.appName;
        desc.serverName = server.name;
        desc.uuid = server.uuid;
        desc.objectName = server.objectName;
        desc.publisherPid = server.publisherPid;
        desc.publisherStartTime = server.publisherStartTime;
        // Needs serverName set first: "_1234_7" gives pid 1234 and zone 7.
        desc.ParseZoneName();
        auto* source = new TQSyphonSource(TQSourcePool::GenerateNewID(), TQText::DecodeUtf8(server.uuid),
                                          &pool_->notifier);
        source->Init(desc);
        sources_[server.uuid] = source;
        source->AddRef(); // the manager's; the pool takes over the first
        pool_->AddSource(*source);
        changed = true;
    }
    for (auto it = sources_.begin(); it != sources_.end();)
    {
        if (it->second->IsSeen())
        {
            ++it;
            continue;
        }
        // The manager's reference keeps the source alive while the pool drops it, so Release comes
        // second.
        pool_->RemoveSource(it->second->GetId());
        it->second->Release();
        it = sources_.erase(it);
        changed = true;
    }
    // One step per scan, however much changed: two servers added and one removed on the first scan
    // take the counter from -1 to 0.
    if (changed)
        ++changeCounter_;
}

void TQSyphonManager::GetVirtualScreenSyphonSourceWithPID(unsigned long long pid,
                                                          std::map<unsigned int, TQSyphonSource*>& zones)
{
    zones.clear();
    // A name is what its publisher chose: only the servers that the client's process itself
    // publishes (by the object's header, its id and start time) are its zones, so that another
    // program of the user (a second Morvane, a test) naming its servers alike is never shown.
    const uint64_t start = FrameSharing::ProcessStartTime(static_cast<int64_t>(pid));
    for (auto& [uuid, source] : sources_)
    {
        const TQSyphonServerDesc& d = source->GetDesc();
        // Zone 0 is also what an unreadable name gives, and a printed zone of -1 reads back as
        // 0xFFFFFFFF.
        if (static_cast<unsigned long long>(d.pid) != pid || d.zoneId == 0 || d.zoneId == 0xFFFFFFFFu)
            continue;
        if (static_cast<unsigned long long>(d.publisherPid) != pid || start == 0 ||
            d.publisherStartTime != start)
            continue;
        zones.emplace(d.zoneId, source);
    }
}

void TQSyphonManager::Destroy()
{
    for (auto& [uuid, source] : sources_)
    {
        // At exit the pool has let go of its sources first.
        if (pool_ && pool_->GetSources().count(source->GetId()))
            pool_->RemoveSource(source->GetId());
        source->Release();
    }
    sources_.clear();
    directory_.reset();
    serverNameFilter_.reset();
    appNameFilter_.reset();
    // Last, since it clears the pool pointer that the loop above uses.
    TQExternalSourceManager::Destroy();
}

} // namespace TQ
