#include "Application/InterProcess/TQSharedMemoryServer.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <new>

namespace bip = boost::interprocess;
using namespace TQ_IPC_DATA;

namespace
{
// A shared-memory object of this user that nobody else may read or write; empty when it is one.
std::string checkOwnObject(int fd)
{
    struct stat st
    {
    };
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return "is not a regular shared-memory object";
    if (st.st_uid != geteuid())
        return "is owned by uid " + std::to_string(st.st_uid) + ", not by this user";
    if (st.st_mode & 077)
        return "may be used by other users";
    return {};
}

// The lock object that names the one live server; held with an open-file-description lock, which
// the kernel releases with the process.
int takeServerLock(const std::string& name, TQSharedMemoryServer::Refusal& refusal, std::string& why)
{
    const std::string lockName = "/" + name + ".lock";
    int fd = shm_open(lockName.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
    {
        refusal = TQSharedMemoryServer::Refusal::NotOurs;
        why = "the lock object " + lockName + " cannot be opened: " + std::strerror(errno);
        return -1;
    }
    why = checkOwnObject(fd);
    if (!why.empty())
    {
        close(fd);
        refusal = TQSharedMemoryServer::Refusal::NotOurs;
        why = "the lock object " + lockName + " " + why;
        return -1;
    }
    struct flock lock
    {
    };
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (fcntl(fd, F_OFD_SETLK, &lock) != 0)
    {
        const int error = errno;
        close(fd);
        refusal = error == EAGAIN || error == EACCES ? TQSharedMemoryServer::Refusal::AnotherServer
                                                     : TQSharedMemoryServer::Refusal::Failed;
        why = refusal == TQSharedMemoryServer::Refusal::AnotherServer
                  ? "another server is connected to the shared memory"
                  : std::string("the lock object cannot be locked: ") + std::strerror(error);
        return -1;
    }
    return fd;
}
} // namespace

std::unique_ptr<TQSharedMemoryServer> TQSharedMemoryServer::Create(const std::string& name, Refusal* refusal,
                                                                   std::string* why)
{
    Refusal refused = Refusal::None;
    std::string reason;
    auto fail = [&](Refusal r, const std::string& text) -> std::unique_ptr<TQSharedMemoryServer>
    {
        if (refusal)
            *refusal = r;
        if (why)
            *why = text;
        return nullptr;
    };
    std::unique_ptr<TQSharedMemoryServer> server(new TQSharedMemoryServer());
    server->name_ = name;
    server->lockFd_ = takeServerLock(name, refused, reason);
    if (server->lockFd_ < 0)
    {
        if (refusal)
            *refusal = refused;
        if (why)
            *why = reason;
        return nullptr;
    }

    // Holding the lock, anything under the name is left by a server that ended: ours to replace.
    // Another user's object cannot be replaced (the folder is sticky) and is refused, and so is
    // anything but a plain object.
    const std::string objectName = "/" + name;
    int old = shm_open(objectName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0);
    if (old >= 0 || errno == ELOOP || errno == EACCES)
    {
        struct stat st
        {
        };
        const bool ours = old >= 0 && fstat(old, &st) == 0 && st.st_uid == geteuid() && S_ISREG(st.st_mode);
        if (old >= 0)
            close(old);
        if (!ours)
            return fail(Refusal::NotOurs,
                        old >= 0 && st.st_uid != geteuid()
                            ? "the segment " + name + " is owned by uid " + std::to_string(st.st_uid) +
                                  ", not by this user"
                            : "the segment " + name + " is not a plain object of this user");
        server->replacedStale_ = true;
    }
    if (!server->makeSegment(refused, reason))
        return fail(refused, reason);
    return server;
}

void TQSharedMemoryServer::unmap()
{
    connectionInfo_ = nullptr;
    update_ = nullptr;
    clientUpdate_ = nullptr;
    canvasInfo_ = nullptr;
    zoneVector_ = nullptr;
    segment_.reset();
}

bool TQSharedMemoryServer::makeSegment(Refusal& refusal, std::string& why)
{
    // The segment is made and filled under a name of its own, then renamed into place: a client
    // never finds it half made (a client that came between the making and the first state was
    // cleared by it, and never seen). The rename replaces what the name held.
    const std::string draft = name_ + ".new";
    auto fail = [&](Refusal r, const std::string& text)
    {
        refusal = r;
        why = text;
        unmap();
        shm_unlink(("/" + draft).c_str());
        return false;
    };
    shm_unlink(("/" + draft).c_str()); // a draft of a server that died while it made one
    try
    {
        bip::permissions permissions(0600);
        segment_ = std::make_unique<bip::managed_shared_memory>(bip::create_only, draft.c_str(), kSegmentSize,
                                                                nullptr, permissions);
    }
    catch (const std::exception& e)
    {
        return fail(Refusal::Failed, e.what());
    }
    // What the draft's name refers to must be what was just made: this user's, private.
    int made = shm_open(("/" + draft).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0);
    std::string reason = made >= 0 ? checkOwnObject(made) : "vanished";
    if (made >= 0)
        close(made);
    if (!reason.empty())
        return fail(Refusal::NotOurs, "the new segment " + reason);
    try
    {
        bip::managed_shared_memory& segment = *segment_;
        connectionInfo_ = segment.construct<SharedConnectionInfo>(kConnectionInfoName)();
        update_ = segment.construct<Update>(kUpdateName)();
        clientUpdate_ = segment.construct<ClientUpdate>(kClientUpdateName)();
        canvasInfo_ = segment.construct<CanvasInfo>(kCanvasInfoName)();
        zoneVector_ =
            segment.construct<ZoneVector>(kZoneVectorName)(ZoneAllocator(segment.get_segment_manager()));
    }
    catch (const std::exception& e)
    {
        return fail(Refusal::Failed, e.what());
    }
    SharedConnectionInfo& info = *connectionInfo_;
    std::memset(&info, 0, sizeof info);
    std::memset(update_, 0, sizeof(Update));
    std::memset(clientUpdate_, 0, sizeof(ClientUpdate));
    std::memset(canvasInfo_, 0, sizeof(CanvasInfo));
    if (reinterpret_cast<uintptr_t>(&info.mutex) % alignof(pthread_mutex_t) != 0 ||
        !InitSharedMutex(info.mutex))
        return fail(Refusal::Failed, "the segment's mutex cannot be made");
    // The server's first state: started, no client, no data yet; the update says the server
    // (re)initialised and waits for a client to take it.
    info.SetServerPID(getpid());
    info.serverConnected = 1;
    info.serverRestarted = 1;
    update_->type = UT_ServerStarted;
    update_->pending = 1;
    if (rename(ObjectPath(draft).c_str(), ObjectPath(name_).c_str()) != 0)
        return fail(Refusal::Failed, "the segment cannot be named " + name_ + ": " + std::strerror(errno));
    return true;
}

std::string TQSharedMemoryServer::Damage() const
{
    if (!segment_)
        return "it is not there";
    // The library's address of a managed segment is that of the mapping, its mark first.
    std::string damage = SegmentHeaderDamage(segment_->get_address(), kSegmentSize);
    if (damage.empty() && !SharedMutexIsOurs(connectionInfo_->mutex))
        damage = "its lock is not a lock any more";
    return damage;
}

bool TQSharedMemoryServer::Remake(std::string& why)
{
    // Whatever still maps the damaged segment learns that its server left it, as far as it can
    // read anything there; its lock is not taken, it cannot be trusted.
    if (connectionInfo_)
    {
        connectionInfo_->serverConnected = 0;
        connectionInfo_->serverDataReady = 0;
    }
    unmap();
    Refusal refusal = Refusal::None;
    return makeSegment(refusal, why);
}

TQSharedMemoryServer::~TQSharedMemoryServer()
{
    // A client that holds the lock for a whole second is hung: the segment goes without the flags
    // cleared, and the client's alive check finds this process gone.
    if (connectionInfo_ && Lock(1000))
    {
        connectionInfo_->serverConnected = 0;
        connectionInfo_->serverDataReady = 0;
        connectionInfo_->SetServerPID(0);
        Unlock();
    }
    if (segment_)
    {
        segment_.reset();
        // Removed only when made here: a refused start leaves the other server's segment alone.
        bip::shared_memory_object::remove(name_.c_str());
    }
    if (lockFd_ >= 0)
        close(lockFd_); // the lock object itself stays: removing it would let two servers lock two objects
}

bool TQSharedMemoryServer::Lock(int timeoutMs)
{
    // A lock written over is not waited on: the C library may take any path on its bytes.
    if (!SharedMutexIsOurs(connectionInfo_->mutex))
        return false;
    int result = 0;
    if (timeoutMs < 0)
        result = pthread_mutex_lock(&connectionInfo_->mutex);
    else
    {
        timespec until{};
        clock_gettime(CLOCK_REALTIME, &until);
        until.tv_sec += timeoutMs / 1000;
        until.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1000000L;
        if (until.tv_nsec >= 1000000000L)
        {
            until.tv_nsec -= 1000000000L;
            ++until.tv_sec;
        }
        result = pthread_mutex_timedlock(&connectionInfo_->mutex, &until);
    }
    if (result == EOWNERDEAD)
        return pthread_mutex_consistent(&connectionInfo_->mutex) == 0;
    return result == 0;
}

void TQSharedMemoryServer::Unlock()
{
    UnlockSharedMutex(connectionInfo_->mutex);
}

bool TQSharedMemoryServer::ZoneVectorIsSound() const
{
    const ZoneVector& zones = *zoneVector_;
    const std::size_t size = zones.size(), capacity = zones.capacity();
    if (size > capacity || capacity > kSegmentSize / sizeof(SharedRenderZoneInfo))
        return false;
    if (capacity == 0)
        return true;
    const auto begin = reinterpret_cast<uintptr_t>(segment_->get_address());
    const auto end = begin + segment_->get_size();
    const auto at = reinterpret_cast<uintptr_t>(zones.data());
    return at >= begin && at <= end && capacity <= (end - at) / sizeof(SharedRenderZoneInfo);
}

void TQSharedMemoryServer::ResetZoneVector()
{
    new (zoneVector_) ZoneVector(ZoneAllocator(segment_->get_segment_manager()));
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
                                                    const int32_t (&geometry)[8])
{
    SharedRenderZoneInfo zone{};
    zone.sourceWidth = geometry[0];
    zone.sourceHeight = geometry[1];
    zone.cropX = geometry[2];
    zone.cropY = geometry[3];
    zone.positionX = geometry[4];
    zone.positionY = geometry[5];
    zone.renderWidth = geometry[6];
    zone.renderHeight = geometry[7];
    zone.zoneId = id;
    for (std::size_t i = 0; i < name.size() && i + 1 < static_cast<std::size_t>(kZoneNameChars); ++i)
        zone.name[i] = static_cast<uint32_t>(name[i]);
    return zone;
}
