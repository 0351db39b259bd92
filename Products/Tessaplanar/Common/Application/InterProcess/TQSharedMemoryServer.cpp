#include "Application/InterProcess/TQSharedMemoryServer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "FrameSharing/FrameSharing.h"

namespace bip = boost::interprocess;
using namespace TQ_IPC_DATA;

std::unique_ptr<TQSharedMemoryServer> TQSharedMemoryServer::Create(const std::string& name)
{
    std::unique_ptr<TQSharedMemoryServer> server(new TQSharedMemoryServer());
    server->name_ = name;
    bip::shared_memory_object::remove(name.c_str());
    try
    {
        bip::permissions permissions(0600);
        server->segment_ = std::make_unique<bip::managed_shared_memory>(bip::create_only, name.c_str(),
                                                                        kSegmentSize, nullptr, permissions);
        bip::managed_shared_memory& segment = *server->segment_;
        server->connectionInfo_ = segment.construct<SharedConnectionInfo>(kConnectionInfoName)();
        server->update_ = segment.construct<Update>(kUpdateName)();
        server->clientUpdate_ = segment.construct<ClientUpdate>(kClientUpdateName)();
        server->canvasInfo_ = segment.construct<CanvasInfo>(kCanvasInfoName)();
        server->zoneVector_ =
            segment.construct<ZoneVector>(kZoneVectorName)(ZoneAllocator(segment.get_segment_manager()));
    }
    catch (const std::exception&)
    {
        return nullptr;
    }
    SharedConnectionInfo& info = *server->connectionInfo_;
    if (!InitSharedMutex(info.mutex))
        return nullptr;
    info.serverProcessId = getpid();
    info.serverStartTime = FrameSharing::ProcessStartTime(getpid());
    info.serverConnected = 1;
    return server;
}

TQSharedMemoryServer::~TQSharedMemoryServer()
{
    if (connectionInfo_ && Lock())
    {
        connectionInfo_->serverConnected = 0;
        connectionInfo_->serverDataReady = 0;
        connectionInfo_->serverProcessId = 0;
        Unlock();
    }
    segment_.reset();
    bip::shared_memory_object::remove(name_.c_str());
}

bool TQSharedMemoryServer::Lock()
{
    int result = pthread_mutex_lock(&connectionInfo_->mutex);
    if (result == EOWNERDEAD)
        return pthread_mutex_consistent(&connectionInfo_->mutex) == 0;
    return result == 0;
}

void TQSharedMemoryServer::Unlock()
{
    UnlockSharedMutex(connectionInfo_->mutex);
}

bool TQSharedMemoryServer::SetCanvas(int width, int height, bool engineFullscreen)
{
    if (!Lock())
        return false;
    canvasInfo_->width = width;
    canvasInfo_->height = height;
    canvasInfo_->engineFullscreen = engineFullscreen ? 1 : 0;
    Unlock();
    return true;
}

bool TQSharedMemoryServer::SetZones(const std::vector<SharedRenderZoneInfo>& zones)
{
    if (!Lock())
        return false;
    try
    {
        zoneVector_->assign(zones.begin(), zones.end());
    }
    catch (const std::exception&)
    {
        Unlock();
        return false;
    }
    Unlock();
    return true;
}

bool TQSharedMemoryServer::Post(int type, bool dataReady)
{
    if (!Lock())
        return false;
    update_->type = type;
    update_->pending = 1;
    connectionInfo_->serverDataReady = dataReady ? 1 : 0;
    Unlock();
    return true;
}

bool TQSharedMemoryServer::SetServerRestarted(bool restarted)
{
    if (!Lock())
        return false;
    connectionInfo_->serverRestarted = restarted ? 1 : 0;
    Unlock();
    return true;
}

bool TQSharedMemoryServer::TakeClientUpdate(ClientUpdate& update, CanvasInfo& canvas)
{
    if (!Lock())
        return false;
    bool pending = clientUpdate_->pending != 0;
    update = *clientUpdate_;
    canvas = *canvasInfo_;
    clientUpdate_->pending = 0;
    Unlock();
    return pending;
}

SharedRenderZoneInfo TQSharedMemoryServer::MakeZone(uint32_t id, const std::wstring& name,
                                                    const float (&geometry)[8])
{
    SharedRenderZoneInfo zone{};
    std::copy(std::begin(geometry), std::end(geometry), zone.geometry);
    zone.id = id;
    for (std::size_t i = 0; i < name.size() && i + 1 < static_cast<std::size_t>(kZoneNameChars); ++i)
        zone.name[i] = static_cast<uint32_t>(name[i]);
    return zone;
}
