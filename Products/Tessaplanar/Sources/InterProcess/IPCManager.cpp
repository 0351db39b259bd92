#include "Model/TQCanvas.h"
#include "Model/TQOutputManager.h"

#include "InterProcess/IPCManager.h"

#include "Application/InterProcess/TQSharedMemoryServer.h"
#include "EngineAdapter.h"
#include "FrameSharing/FrameSharing.h"
#include "InterProcess/TQApplicationNotifier.h"
#include "LibBase/System/Debug/TQLog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace TQ
{

namespace Shared = ::TQ_IPC_DATA;

// The canvas's zone records and the segment's are one layout.
#define TQ_SAME_FIELD(f) offsetof(TQ_IPC_DATA::RenderZoneInfo, f) == offsetof(Shared::SharedRenderZoneInfo, f)
static_assert(sizeof(TQ_IPC_DATA::RenderZoneInfo) == sizeof(Shared::SharedRenderZoneInfo));
static_assert(std::is_trivially_copyable_v<TQ_IPC_DATA::RenderZoneInfo> &&
              std::is_trivially_copyable_v<Shared::SharedRenderZoneInfo>);
static_assert(TQ_SAME_FIELD(sourceWidth) && TQ_SAME_FIELD(sourceHeight) && TQ_SAME_FIELD(cropX) &&
              TQ_SAME_FIELD(cropY) && TQ_SAME_FIELD(positionX) && TQ_SAME_FIELD(positionY) &&
              TQ_SAME_FIELD(renderWidth) && TQ_SAME_FIELD(renderHeight) && TQ_SAME_FIELD(zoneId) &&
              TQ_SAME_FIELD(name));
#undef TQ_SAME_FIELD

namespace
{
void logText(const wchar_t* text)
{
    TQLog::UserLog(__FILE_NAME__, __LINE__, L"%ls", text);
}

// The document's zone record has the segment's layout (checked above), so it is copied as it is.
Shared::SharedRenderZoneInfo toShared(const TQ_IPC_DATA::RenderZoneInfo& zone)
{
    Shared::SharedRenderZoneInfo out;
    std::memcpy(&out, &zone, sizeof out);
    return out;
}
} // namespace

IPCManager::IPCManager()
{
    localCanvas_.width = 1;
    localCanvas_.height = 1;
}

IPCManager::~IPCManager()
{
    UnregisterOutputManager();
    UnregisterEngineAdapter();
    if (application_)
        UnregisterCallback(*application_);
    connectionInfo_ = nullptr;
    update_ = nullptr;
    clientUpdate_ = nullptr;
    canvasInfo_ = nullptr;
    segment_.reset(); // clears serverConnected and serverDataReady, removes the segment
    queue_.reset();
}

void IPCManager::Init(TQApplicationNotifier* application)
{
    application_ = application;
    queue_ = std::make_unique<IPCMessageQueue>();
    ConstructSharedMemory();
    if (application_)
        RegisterCallback(*application_, &IPCManager::NewMappingLoaded);
}

bool IPCManager::AnotherServerIsRunning(const std::string& segment)
{
    struct stat st
    {
    };
    return lstat(Shared::ObjectPath(segment).c_str(), &st) == 0 && Shared::ServerLockHeld(segment);
}

void IPCManager::ConstructSharedMemory()
{
    TQSharedMemoryServer::Refusal refusal = TQSharedMemoryServer::Refusal::None;
    std::string why;
    segment_ = TQSharedMemoryServer::Create(segmentName, &refusal, &why);
    if (!segment_)
    {
        if (refusal == TQSharedMemoryServer::Refusal::AnotherServer)
            logText(L"Shared Memory : another server is connected to the shared memory");
        else if (refusal == TQSharedMemoryServer::Refusal::Failed)
            TQLog::UserLog(__FILE_NAME__, __LINE__, L"Exeption in boost interprocess : %s", why.c_str());
        else
            TQLog::UserLog(__FILE_NAME__, __LINE__, L"Shared Memory : refused: %s", why.c_str());
        return;
    }
    if (segment_->ReplacedStaleSegment())
        logText(L"Shared Memory : replaced the segment of a server that ended");
    connectionInfo_ = &segment_->GetConnectionInfo();
    update_ = &segment_->GetUpdate();
    clientUpdate_ = &segment_->GetClientUpdate();
    canvasInfo_ = &segment_->GetCanvasInfo();
    linkOpen_ = true;
    InitSharedMemVariables();
}

void IPCManager::InitSharedMemVariables()
{
    // The segment was published in the server's first state (TQSharedMemoryServer::Create): no
    // client, no data, the server-started update pending. A client that attached since then is a
    // change for the first tick to announce.
    localConnection_ = Shared::ConnectionInfo{};
    localConnection_.serverConnected = 1;
    localConnection_.serverRestarted = 1;
    localConnection_.serverPID = static_cast<int64_t>(getpid());
}

bool IPCManager::tryLock()
{
    switch (Shared::TryLockSharedMutex(connectionInfo_->mutex))
    {
    case Shared::LockResult::Locked:
        return true;
    case Shared::LockResult::Recovered:
        logText(L"Shared Memory : took over the lock of a client that ended");
        return true;
    case Shared::LockResult::Busy:
        return false;
    case Shared::LockResult::Unusable:
        if (!lockUnusableLogged_)
            logText(L"Shared Memory : the segment's lock cannot be taken any more");
        lockUnusableLogged_ = true;
        return false;
    }
    return false;
}

void IPCManager::unlock()
{
    Shared::UnlockSharedMutex(connectionInfo_->mutex);
}

void IPCManager::RegisterOutputManager(TQOutputManager* manager)
{
    UnregisterOutputManager();
    canvas_ = manager ? manager->GetCanvas() : nullptr;
    if (canvas_)
        RegisterCallback(canvas_->notifier, &IPCManager::CanvasHasChanged);
}

void IPCManager::UnregisterOutputManager()
{
    if (canvas_)
        UnregisterCallback(canvas_->notifier);
    canvas_ = nullptr;
}

void IPCManager::RegisterEngineAdapter(EngineAdapter* engine)
{
    if (engine_ || !engine)
        return;
    engine_ = engine;
    RegisterCallback(engine->masterAdapterNotifier, &IPCManager::EngineAdapterHasChanged);
}

void IPCManager::UnregisterEngineAdapter()
{
    if (engine_)
        UnregisterCallback(engine_->masterAdapterNotifier);
    engine_ = nullptr;
}

std::string IPCManager::segmentDamage()
{
    std::string damage = segment_->Damage();
    if (!damage.empty())
        return damage;
    // One try of the lock for the whole tick: the steps below skip a busy lock by themselves.
    switch (Shared::TryLockSharedMutex(connectionInfo_->mutex))
    {
    case Shared::LockResult::Recovered:
        logText(L"Shared Memory : took over the lock of a client that ended");
        [[fallthrough]];
    case Shared::LockResult::Locked:
        unlock();
        busyTicks_ = 0;
        return {};
    case Shared::LockResult::Busy:
        if (++busyTicks_ * kTickSeconds <= Shared::kLockHeldLimitSeconds)
            return {};
        return "its lock has been held for more than " +
               std::to_string(static_cast<int>(Shared::kLockHeldLimitSeconds)) + " s";
    case Shared::LockResult::Unusable:
        break;
    }
    return "its lock cannot be taken any more";
}

void IPCManager::remakeSegment(const std::string& damage)
{
    TQLog::UserLog(__FILE_NAME__, __LINE__, L"Shared Memory : the segment was damaged (%s): made anew",
                   damage.c_str());
    const bool hadClient = localConnection_.clientConnected != 0;
    busyTicks_ = 0;
    lockUnusableLogged_ = false;
    std::string why;
    const bool remade = segment_->Remake(why);
    connectionInfo_ = remade ? &segment_->GetConnectionInfo() : nullptr;
    update_ = remade ? &segment_->GetUpdate() : nullptr;
    clientUpdate_ = remade ? &segment_->GetClientUpdate() : nullptr;
    canvasInfo_ = remade ? &segment_->GetCanvasInfo() : nullptr;
    if (!remade)
    {
        TQLog::UserLog(__FILE_NAME__, __LINE__, L"Exeption in boost interprocess : %s", why.c_str());
        linkOpen_ = false;
    }
    else
    {
        InitSharedMemVariables();
        // What the client had is written again: the canvas with the engine's state, then the zones.
        *canvasInfo_ = localCanvas_;
        canvasInfo_->clientFullscreen = 0;
        if (dataWritten_)
            SyncSharedMemWithCanvasVariables();
    }
    if (hadClient)
    {
        localConnection_.clientConnected = 0;
        localConnection_.clientPID = 0;
        IPCManagerNotifier::Data d;
        notifier.NotifyObservers(&d);
    }
}

void IPCManager::Trigger()
{
    if (!linkOpen_)
        return;
    // A segment written over (by any process of the user) is made anew: the client drops what it
    // mapped and finds the new one under the name.
    if (const std::string damage = segmentDamage(); !damage.empty())
    {
        remakeSegment(damage);
        return;
    }
    ClientStillAliveCheck();
    WriteDatasToSharedMemory();
    ReadDatasFromSharedMemory();
    ReadAndNotifyConnectionInfoFromSharedMemory();
}

bool IPCManager::clientIsAlive(int64_t pid)
{
    if (pid != watchedClientPID_)
    {
        watchedClientPID_ = pid;
        watchedClientStart_ = FrameSharing::ProcessStartTime(pid);
    }
    return watchedClientStart_ != 0 && FrameSharing::IsProcessAlive(pid, watchedClientStart_);
}

void IPCManager::ClientStillAliveCheck()
{
    // A client that died holding the lock is recovered by the try-lock itself (the mutex is robust):
    // nothing is ever unlocked that this process does not hold.
    if (!tryLock())
        return;
    if (connectionInfo_->clientConnected)
    {
        const int64_t pid = connectionInfo_->GetClientPID();
        if (pid <= 0 || pid > 0x7fffffff)
        {
            TQLog::UserLog(__FILE_NAME__, __LINE__,
                           L"Shared Memory : the client's process id %lld is not valid -> cleanup",
                           static_cast<long long>(pid));
            connectionInfo_->clientConnected = 0;
            connectionInfo_->SetClientPID(0);
        }
        else if (!clientIsAlive(pid))
        {
            logText(L"Client was not closed properly -> cleanup");
            connectionInfo_->clientConnected = 0;
            connectionInfo_->SetClientPID(0);
        }
    }
    unlock();
}

void IPCManager::writeZones(const std::vector<Shared::SharedRenderZoneInfo>& zones)
{
    if (!segment_->ZoneVectorIsSound())
    {
        const Shared::ZoneVector& v = segment_->GetZoneVector();
        TQLog::UserLog(__FILE_NAME__, __LINE__,
                       L"Shared Memory : the zone list was damaged (%lld zones in room for %lld), made anew",
                       static_cast<long long>(v.size()), static_cast<long long>(v.capacity()));
        segment_->ResetZoneVector();
    }
    Shared::ZoneVector& vector = segment_->GetZoneVector();
    size_t count = zones.size();
    if (count > static_cast<size_t>(Shared::kMaxZones))
    {
        TQLog::UserLog(__FILE_NAME__, __LINE__,
                       L"Shared Memory : %d render zones, only the first %d are given to the companion",
                       static_cast<int>(count), Shared::kMaxZones);
        count = Shared::kMaxZones;
    }
    try
    {
        vector.clear();
        if (count > vector.capacity())
        {
            // The old block goes first, so that the segment never holds both.
            vector.shrink_to_fit();
            vector.reserve(count);
        }
        vector.insert(vector.end(), zones.begin(), zones.begin() + static_cast<std::ptrdiff_t>(count));
    }
    catch (const std::exception& e)
    {
        vector.clear();
        TQLog::UserLog(__FILE_NAME__, __LINE__, L"Exeption in boost interprocess : %s", e.what());
    }
}

void IPCManager::WriteDatasToSharedMemory()
{
    if (!queue_ || queue_->IsEmpty() || !tryLock())
        return;
    connectionInfo_->serverRestarted = 0;
    if (update_->pending != 1)
    {
        std::unique_ptr<IPCMessage> m(queue_->PopMessage());
        update_->pending = m->pending;
        update_->type = m->type;
        update_->parameter = m->parameter;
        switch (m->type)
        {
        case Shared::UT_RenderZoneList:
            writeZones(m->zones);
            break;
        case Shared::UT_CanvasSize:
            *canvasInfo_ = m->canvas;
            break;
        case Shared::UT_ZoneNameChanged:
            if (m->name.size() <= 255)
            {
                if (!segment_->ZoneVectorIsSound())
                    writeZones({});
                for (Shared::SharedRenderZoneInfo& zone : segment_->GetZoneVector())
                    if (zone.zoneId == m->zoneId)
                    {
                        std::fill(std::begin(zone.name), std::end(zone.name), 0u);
                        for (size_t i = 0; i < m->name.size(); ++i)
                            zone.name[i] = static_cast<uint32_t>(m->name[i]);
                    }
            }
            break;
        default:
            break;
        }
    }
    unlock();
}

void IPCManager::ReadDatasFromSharedMemory()
{
    if (!tryLock())
        return;
    IPCManagerNotifier::Data d;
    bool notify = false;
    if (clientUpdate_->pending == 1)
    {
        d.clientUpdate = *clientUpdate_;
        d.isClientUpdate = 1;
        localCanvas_.clientFullscreen = canvasInfo_->clientFullscreen != 0 ? 1 : 0;
        const int32_t type = d.clientUpdate.type, value = d.clientUpdate.value;
        if (type == Shared::CUT_ClientFullscreen)
            notify = true;
        else if (type == Shared::CUT_Blackout)
        {
            notify = value == 0 || value == 1;
            if (!notify)
                TQLog::UserLog(__FILE_NAME__, __LINE__,
                               L"Shared Memory : a blackout request of value %d was ignored", value);
        }
        clientUpdate_->pending = 0;
    }
    unlock();
    // Observers run with the segment free, so the client's own polls go on meanwhile.
    if (notify)
        notifier.NotifyObservers(&d);
}

void IPCManager::ReadAndNotifyConnectionInfoFromSharedMemory()
{
    if (!tryLock())
        return;
    const bool changed = connectionInfo_->clientConnected != localConnection_.clientConnected ||
                         connectionInfo_->GetClientPID() != localConnection_.clientPID;
    if (changed)
        localConnection_ = Shared::ConnectionInfo::From(*connectionInfo_);
    unlock();
    if (changed)
    {
        IPCManagerNotifier::Data d;
        d.code = 0;
        d.isClientUpdate = 0;
        notifier.NotifyObservers(&d);
    }
}

std::vector<Shared::SharedRenderZoneInfo> IPCManager::canvasZones() const
{
    std::vector<Shared::SharedRenderZoneInfo> zones;
    if (canvas_)
        for (const TQ_IPC_DATA::RenderZoneInfo& z : canvas_->GetZones())
            zones.push_back(toShared(z));
    return zones;
}

void IPCManager::pushZoneList()
{
    auto* m = new IPCMessage;
    m->type = Shared::UT_RenderZoneList;
    m->zones = canvasZones();
    queue_->PushMessage(m);
}

void IPCManager::pushCanvas()
{
    auto* m = new IPCMessage;
    m->type = Shared::UT_CanvasSize;
    m->canvas = localCanvas_;
    queue_->PushMessage(m);
}

void IPCManager::SyncSharedMemWithCanvasVariables()
{
    if (!linkOpen_ || !queue_)
        return;
    const GPU::Vector2DI resolution = canvas_ ? canvas_->GetCanvasResolution() : GPU::Vector2DI(1, 1);
    if (!segment_->Lock(kLockTimeoutMs))
    {
        // A client holds the segment far too long: the ticks write it once it lets go.
        logText(L"Shared Memory : the segment is held by the client; the mapping follows later");
        localCanvas_.width = resolution.x;
        localCanvas_.height = resolution.y;
        pushZoneList();
        pushCanvas();
        return;
    }
    if (!queue_->IsEmpty() && connectionInfo_->serverDataReady == 1)
    {
        unlock();
        localCanvas_.width = resolution.x;
        localCanvas_.height = resolution.y;
        pushZoneList();
        pushCanvas();
        return;
    }
    writeZones(canvasZones());
    update_->pending = 1;
    update_->type = Shared::UT_RenderZoneList;
    canvasInfo_->width = resolution.x;
    canvasInfo_->height = resolution.y;
    localCanvas_ = *canvasInfo_;
    connectionInfo_->serverDataReady = 1;
    dataWritten_ = true;
    unlock();
}

void IPCManager::CanvasHasChanged(Observable&, ObservableData* data)
{
    auto* d = dynamic_cast<TQCanvas::CanvasNotifier::Data*>(data);
    if (!d || mappingLoading_ || !update_ || !canvasInfo_ || !queue_)
        return;
    switch (d->type)
    {
    case TQCanvas::CanvasNotifier::Type_Resolution:
        localCanvas_.width = d->canvasResolution.x;
        localCanvas_.height = d->canvasResolution.y;
        pushCanvas();
        break;
    case TQCanvas::CanvasNotifier::Type_ZonesRegenerated:
        pushZoneList();
        break;
    case TQCanvas::CanvasNotifier::Type_ZoneRenamed:
        if (canvas_)
            for (const TQ_IPC_DATA::RenderZoneInfo& z : canvas_->GetZones())
                if (z.zoneId == d->zoneId)
                {
                    auto* m = new IPCMessage;
                    m->type = Shared::UT_ZoneNameChanged;
                    m->parameter = static_cast<int32_t>(d->zoneId);
                    m->zoneId = d->zoneId;
                    m->name = TQCanvas::ZoneName(z);
                    queue_->PushMessage(m);
                    break;
                }
        break;
    default:
        break;
    }
}

void IPCManager::EngineAdapterHasChanged(Observable&, ObservableData* data)
{
    auto* d = dynamic_cast<EngineAdapter::EngineAdapterCurrentMasterAdapter::Data*>(data);
    if (!d || !queue_)
        return;
    if (canvas_)
    {
        localCanvas_.width = canvas_->GetCanvasResolution().x;
        localCanvas_.height = canvas_->GetCanvasResolution().y;
    }
    localCanvas_.engineFullscreen = d->fullscreen ? 1 : 0;
    pushCanvas();
}

void IPCManager::NewMappingLoaded(Observable&, ObservableData* data)
{
    auto* d = dynamic_cast<TQApplicationNotifier::Data*>(data);
    if (!d || d->kind != TQApplicationNotifier::Kind_MappingLoading || !queue_)
        return;
    auto* m = new IPCMessage;
    m->type = Shared::UT_NewMappingLoaded;
    queue_->PushMessage(m);
}

} // namespace TQ
