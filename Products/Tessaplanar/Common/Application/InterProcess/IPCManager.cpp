#include "Application/InterProcess/IPCManager.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

#include "FrameSharing/FrameSharing.h"
#include "Framework/Trace.h"

namespace bip = boost::interprocess;
using namespace TQ_IPC_DATA;

// The segment the client opened: the object it checked, mapped by itself, with the segment
// manager opened inside the mapping. The name is looked up once, so what is used is what was checked.
struct IPCManager::Mapping
{
    ~Mapping()
    {
        manager.reset();
        if (base)
            munmap(base, size);
    }
    uint8_t* base = nullptr;
    std::size_t size = 0;
    dev_t device = 0;
    ino_t inode = 0;
    std::unique_ptr<SegmentView> manager;
};

namespace
{
// The segment's object must be a regular object of this user that nobody else may write; empty
// when it is one.
std::string checkSegmentObject(const struct stat& st)
{
    if (!S_ISREG(st.st_mode))
        return "is not a regular shared-memory object";
    if (st.st_uid != geteuid())
        return "is owned by uid " + std::to_string(st.st_uid) + ", not by this user";
    if (st.st_mode & 022)
        return "may be written by other users";
    if (st.st_size < 4096 || st.st_size > (64 << 20))
        return "has a size out of bounds (" + std::to_string(st.st_size) + " bytes)";
    return {};
}

template <class T> bool inside(const uint8_t* base, std::size_t size, const T* object, std::size_t count = 1)
{
    auto begin = reinterpret_cast<uintptr_t>(base);
    auto end = begin + size;
    auto at = reinterpret_cast<uintptr_t>(object);
    return object && at >= begin && at <= end && count <= (end - at) / sizeof(T);
}

bool validCanvas(const CanvasInfo& canvas)
{
    return canvas.width >= 1 && canvas.height >= 1 && canvas.width <= kMaxCanvasDimension &&
           canvas.height <= kMaxCanvasDimension;
}

// One zone record as the client keeps it; false (with the reason) for values out of bounds.
bool convertZone(const SharedRenderZoneInfo& shared, RenderZoneInfo& zone, std::string& reason)
{
    const int32_t geometry[8] = {shared.sourceWidth, shared.sourceHeight, shared.cropX,
                                 shared.cropY,       shared.positionX,    shared.positionY,
                                 shared.renderWidth, shared.renderHeight};
    for (int32_t value : geometry)
        if (value < -4 * kMaxCanvasDimension || value > 4 * kMaxCanvasDimension)
        {
            reason = "geometry out of bounds";
            return false;
        }
    if (shared.sourceWidth < 1 || shared.sourceHeight < 1 || shared.sourceWidth > kMaxCanvasDimension ||
        shared.sourceHeight > kMaxCanvasDimension)
    {
        reason = "canvas of a zone out of bounds";
        return false;
    }
    if (shared.renderWidth < 0 || shared.renderHeight < 0 || shared.renderWidth > kMaxCanvasDimension ||
        shared.renderHeight > kMaxCanvasDimension)
    {
        reason = "zone size out of bounds";
        return false;
    }
    for (int i = 0; i < 8; ++i)
        zone.geometry[i] = static_cast<float>(geometry[i]);
    zone.id = shared.zoneId;
    zone.name.clear();
    if (shared.name[kZoneNameChars - 1] != 0)
    {
        reason = "zone name not terminated";
        return false;
    }
    for (uint32_t c : shared.name)
    {
        if (c == 0)
            break;
        bool valid = c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
        zone.name.push_back(static_cast<wchar_t>(valid ? c : 0xFFFD));
    }
    return true;
}
} // namespace

IPCManager::IPCManager()
{
    canvas = CanvasInfo{};
    canvas.width = 999;
    canvas.height = 999;
}

IPCManager::~IPCManager()
{
    if (connected)
        disconnectFromServer();
    dropSegment();
}

bool IPCManager::Init(bool enable)
{
    Enable(enable);
    return true;
}

void IPCManager::Enable(bool enable)
{
    if (enable && !connected)
    {
        enabled = true;
        forceFullRead = true;
        ConnectToMemory();
    }
    else if (!enable && connected)
    {
        enabled = false;
        disconnectFromServer();
    }
    else if (!enable)
        enabled = false;
}

void IPCManager::MasterTrigger(double& now)
{
    if (!enabled)
        return;
    now_ = now;
    if (!connected)
    {
        ConnectToMemory();
        return;
    }
    if (now - lastReadTime > kReadInterval)
    {
        ReadSharedMemory(forceFullRead);
        lastReadTime = now;
    }
}

void IPCManager::logOnce(const std::string& text)
{
    if (text == lastLogged_)
        return;
    lastLogged_ = text;
    Trace::UserLog(__FILE_NAME__, __LINE__, L"IPC: the mapping link's segment %s %s", segmentName.c_str(),
                   text.c_str());
}

void IPCManager::refuse(const std::string& reason)
{
    logOnce("is refused: " + reason);
}

void IPCManager::notReady(const std::string& reason)
{
    logOnce("is not ready: " + reason);
}

void IPCManager::dropSegment()
{
    connectionInfo_ = nullptr;
    update_ = nullptr;
    clientUpdate_ = nullptr;
    canvasInfo_ = nullptr;
    zoneVector_ = nullptr;
    segment_.reset();
}

LockResult IPCManager::lock(std::string& trouble)
{
    LockResult result = TryLockSharedMutex(connectionInfo_->mutex);
    if (result == LockResult::Busy)
    {
        // A lock busy for longer than any peer holds it is held for good: a hung peer, or a lock
        // word that names a live thread by chance.
        if (busySince_ < 0)
            busySince_ = now_;
        else if (now_ - busySince_ > kLockHeldLimitSeconds)
        {
            trouble = "its lock has been held for more than " +
                      std::to_string(static_cast<int>(kLockHeldLimitSeconds)) + " s";
            return LockResult::Unusable;
        }
        return LockResult::Busy;
    }
    busySince_ = -1;
    if (result == LockResult::Recovered)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"IPC: took over the segment lock of a process that ended");
        return LockResult::Locked;
    }
    if (result == LockResult::Unusable)
        trouble = "its lock cannot be taken any more";
    return result;
}

bool IPCManager::tryLock()
{
    std::string trouble;
    return lock(trouble) == LockResult::Locked;
}

void IPCManager::dropDamaged(const std::string& why)
{
    // Nothing of it can be trusted or even locked: the client lets it go without writing to it and
    // connects again, to whatever the mapping program serves next under the name.
    logOnce("is damaged (" + why + "): the link is dropped");
    connected = false;
    forceFullRead = true;
    attemptLogged_ = false;
    dropSegment();
}

void IPCManager::staleOrNotReady(const std::string& why)
{
    // A mapping program holds its lock from before it makes the segment until it has removed it:
    // without one, nothing will ever finish or clear what is there.
    const bool removed = segment_ && RemoveStaleSegment(segmentName, segment_->device, segment_->inode);
    if (removed)
        logOnce("is stale (" + why + ", and no mapping program holds it): removed");
    else if (ServerLockHeld(segmentName))
        notReady(why);
    else
        refuse(why);
}

bool IPCManager::openSegment()
{
    const int fd = shm_open(("/" + segmentName).c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0);
    if (fd < 0)
    {
        if (errno != ENOENT)
            refuse(std::string("cannot be opened: ") + std::strerror(errno));
        return false;
    }
    struct stat st
    {
    };
    std::string reason = fstat(fd, &st) == 0 ? checkSegmentObject(st) : "cannot be examined";
    if (!reason.empty())
    {
        close(fd);
        refuse(reason);
        return false;
    }
    auto mapping = std::make_unique<Mapping>();
    mapping->device = st.st_dev;
    mapping->inode = st.st_ino;
    mapping->size = static_cast<std::size_t>(st.st_size);
    void* base = mmap(nullptr, mapping->size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (base == MAP_FAILED)
    {
        refuse(std::string("cannot be mapped: ") + std::strerror(errno));
        return false;
    }
    mapping->base = static_cast<uint8_t*>(base);
    segment_ = std::move(mapping);
    const std::string damage = SegmentHeaderDamage(segment_->base, segment_->size);
    if (!damage.empty())
    {
        staleOrNotReady(damage);
        dropSegment();
        return false;
    }
    if (segment_->device != busyDevice_ || segment_->inode != busyInode_)
    {
        busyDevice_ = segment_->device;
        busyInode_ = segment_->inode;
        busySince_ = -1;
    }
    const std::size_t offset = SegmentManagerOffset();
    try
    {
        segment_->manager =
            std::make_unique<SegmentView>(bip::open_only, segment_->base + offset, segment_->size - offset);
    }
    catch (const std::exception&)
    {
    }
    if (!segment_->manager)
    {
        staleOrNotReady("its header is damaged (its recorded size is not the object's)");
        dropSegment();
        return false;
    }
    return true;
}

bool IPCManager::ConnectToMemory()
{
    dropSegment();
    if (!openSegment())
        return false;
    // Said once for each run of attempts, not for every tick a refused segment is tried again.
    const bool sayAttempt = !attemptLogged_;
    attemptLogged_ = true;
    if (sayAttempt)
        Trace::UserLog(__FILE_NAME__, __LINE__,
                       L"IPC : try to find named memory segment in shared memory ...");
    SegmentView& segment = *segment_->manager;
    const uint8_t* base = segment_->base;
    const std::size_t size = segment_->size;
    try
    {
        // Without the segment's own lock: a mapping program that died inside an allocation would
        // otherwise hold it for ever.
        auto info = segment.find_no_lock<SharedConnectionInfo>(kConnectionInfoName);
        auto update = segment.find_no_lock<Update>(kUpdateName);
        auto clientUpdate = segment.find_no_lock<ClientUpdate>(kClientUpdateName);
        auto canvasInfo = segment.find_no_lock<CanvasInfo>(kCanvasInfoName);
        auto zoneVector = segment.find_no_lock<ZoneVector>(kZoneVectorName);
        if (info.first && info.second == 1 && inside(base, size, info.first))
        {
            connectionInfo_ = info.first;
            if (sayAttempt)
                Trace::UserLog(__FILE_NAME__, __LINE__, L"**Connection to Shared Mem, server connected : %d",
                               static_cast<int>(connectionInfo_->serverConnected));
        }
        if (update.second == 1 && inside(base, size, update.first))
            update_ = update.first;
        if (clientUpdate.second == 1 && inside(base, size, clientUpdate.first))
            clientUpdate_ = clientUpdate.first;
        if (canvasInfo.second == 1 && inside(base, size, canvasInfo.first))
            canvasInfo_ = canvasInfo.first;
        if (zoneVector.second == 1 && inside(base, size, zoneVector.first))
            zoneVector_ = zoneVector.first;
    }
    catch (const std::exception&)
    {
    }
    if (!connectionInfo_ || !update_ || !clientUpdate_ || !canvasInfo_ || !zoneVector_)
    {
        notReady("its records are not all there");
        connectionInfo_ = nullptr;
        return false; // the handle stays open until the next attempt drops it
    }
    // A segment whose mapping program has ended without clearing it, or that none runs.
    const int64_t serverPID = connectionInfo_->GetServerPID();
    if (!connectionInfo_->serverConnected || !FrameSharing::IsProcessAlive(serverPID, 0))
    {
        staleOrNotReady(connectionInfo_->serverConnected
                            ? "its mapping program (process " + std::to_string(serverPID) + ") has ended"
                            : "no mapping program serves it");
        dropSegment();
        return false;
    }
    return InitSharedMemVariables();
}

bool IPCManager::InitSharedMemVariables()
{
    std::string trouble;
    switch (lock(trouble))
    {
    case LockResult::Locked:
        break;
    case LockResult::Busy:
        return false;
    default:
        // Its mapping program (when one holds it) is to make it anew; without one it is stale.
        staleOrNotReady(trouble);
        dropSegment();
        return false;
    }
    // Another live client of this user (a second Morvane, a test beside a show) holds the link:
    // taking it over would give the mapping program two companions' pictures by turns. The one that
    // holds it keeps it; this one tries again on the next polls.
    const int64_t other = connectionInfo_->GetClientPID();
    if (connectionInfo_->clientConnected && other != static_cast<int64_t>(getpid()) &&
        FrameSharing::IsProcessAlive(other, 0))
    {
        UnlockSharedMutex(connectionInfo_->mutex);
        refuse("it is in use by another program of this user (process " + std::to_string(other) + ")");
        dropSegment();
        return false;
    }
    connectionInfo_->clientConnected = 1;
    connectionInfo_->SetClientPID(static_cast<int64_t>(getpid()));
    // The server's id names its process only together with the start time of the process that
    // had it when the client came: a later process of the same id is not the server.
    serverStartTime_ = FrameSharing::ProcessStartTime(connectionInfo_->GetServerPID());
    connected = true;
    lastLogged_.clear();
    attemptLogged_ = false;
    canvasInfo_->clientFullscreen = clientFullscreen ? 1 : 0;
    clientUpdate_->type = CUT_ClientFullscreen;
    clientUpdate_->pending = 1;
    Trace::UserLog(__FILE_NAME__, __LINE__, L"IPC: Connected to Tessaplanar!");
    copyCanvas();
    UnlockSharedMutex(connectionInfo_->mutex);
    return true;
}

bool IPCManager::copyCanvas()
{
    CanvasInfo copy = *canvasInfo_;
    // The host writes its canvas after it made the segment: until then both sizes are 0, which is
    // waited for, not refused.
    if (copy.width == 0 && copy.height == 0)
        return false;
    if (!validCanvas(copy))
    {
        refuse("canvas " + std::to_string(copy.width) + " x " + std::to_string(copy.height) +
               " out of bounds");
        return false;
    }
    canvas = copy;
    return true;
}

bool IPCManager::RenderZonesHaveChanged()
{
    const ZoneVector& shared = *zoneVector_;
    std::size_t count = shared.size();
    if (count > static_cast<std::size_t>(kMaxZones))
    {
        refuse("zone count " + std::to_string(count) + " out of bounds");
        return false;
    }
    const SharedRenderZoneInfo* records = count ? shared.data() : nullptr;
    if (count && !inside(segment_->base, segment_->size, records, count))
    {
        refuse("zone list lies outside the segment");
        return false;
    }
    // The peer writes the list's position too: records read at an address out of their alignment
    // are undefined behaviour, whatever this processor makes of them.
    if (count && reinterpret_cast<uintptr_t>(records) % alignof(SharedRenderZoneInfo) != 0)
    {
        refuse("zone list is not aligned");
        return false;
    }
    std::vector<RenderZoneInfo> copy(count);
    std::set<uint32_t> ids;
    for (std::size_t i = 0; i < count; ++i)
    {
        std::string reason;
        if (!convertZone(records[i], copy[i], reason))
        {
            refuse("zone " + std::to_string(i) + ": " + reason);
            return false;
        }
        if (!ids.insert(copy[i].id).second)
        {
            refuse("zone id " + std::to_string(copy[i].id) + " appears twice");
            return false;
        }
    }
    zones.swap(copy);
    return true;
}

void IPCManager::ReadSharedMemory(bool force)
{
    if (!connected || !connectionInfo_)
        return;
    std::string trouble;
    const LockResult locked = lock(trouble);
    if (locked == LockResult::Busy)
        return;
    if (locked != LockResult::Locked)
    {
        dropDamaged(trouble);
        return;
    }
    // Its maker's mark written over while linked: the rest of it is not to be trusted either.
    const std::string damage = SegmentHeaderDamage(segment_->base, segment_->size);
    if (!damage.empty())
    {
        UnlockSharedMutex(connectionInfo_->mutex);
        dropDamaged(damage);
        return;
    }
    SharedConnectionInfo& info = *connectionInfo_;
    // Alive check, under the lock (a dead owner's lock is taken over by tryLock).
    if (!info.serverConnected)
    {
        UnlockSharedMutex(info.mutex);
        disconnectFromServer();
        return;
    }
    if (!serverStartTime_ || !FrameSharing::IsProcessAlive(info.GetServerPID(), serverStartTime_))
    {
        ServerStillAliveCheck();
        return;
    }
    std::vector<int> announcements;
    if (info.serverDataReady && (update_->pending || force))
    {
        int type = update_->type;
        if (type == UT_CanvasSize || force)
            if (copyCanvas())
                announcements.push_back(UT_CanvasSize);
        if (type == UT_RenderZoneList || force)
        {
            bool copied = RenderZonesHaveChanged();
            if (info.serverRestarted || force)
                announcements.push_back(UT_NewMappingLoaded);
            if (copied)
                announcements.push_back(UT_RenderZoneList);
            if (type == UT_NewMappingLoaded)
                announcements.push_back(UT_NewMappingLoaded);
        }
        else if (type == UT_NewMappingLoaded)
            announcements.push_back(UT_NewMappingLoaded);
        else if (type == UT_ZoneNameChanged && RenderZonesHaveChanged())
            announcements.push_back(UT_ZoneNameChanged);
        update_->pending = 0;
        forceFullRead = false;
    }
    UnlockSharedMutex(info.mutex);
    // Observers run with the segment free, so the mapping program keeps its own tick meanwhile.
    for (int type : announcements)
        notifier.Notify(type);
}

void IPCManager::ServerStillAliveCheck()
{
    // Called with the lock held, after the server was found gone.
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Server was not closed properly -> disconnect from memory");
    connectionInfo_->serverConnected = 0;
    connectionInfo_->serverDataReady = 0;
    connectionInfo_->SetServerPID(0);
    UnlockSharedMutex(connectionInfo_->mutex);
    // The owner was checked at connection: the stale segment is ours to remove, unless a new
    // mapping program has put its own under the name meanwhile.
    if (segment_)
        RemoveStaleSegment(segmentName, segment_->device, segment_->inode);
    // Still connected: the next poll finds the server-connected byte clear and disconnects.
}

void IPCManager::disconnectFromServer()
{
    if (!connectionInfo_)
    {
        connected = false;
        dropSegment();
        return;
    }
    if (tryLock())
    {
        update_->pending = 0; // a waiting server may post again
        connectionInfo_->clientConnected = 0;
        if (connectionInfo_->GetClientPID() == static_cast<int64_t>(getpid()))
            connectionInfo_->SetClientPID(0);
        UnlockSharedMutex(connectionInfo_->mutex);
    }
    connected = false;
    dropSegment();
}

bool IPCManager::WriteBlackout(bool on)
{
    if (!connected || !connectionInfo_ || !tryLock())
        return false;
    clientUpdate_->type = CUT_Blackout;
    clientUpdate_->value = on ? 1 : 0;
    clientUpdate_->pending = 1;
    UnlockSharedMutex(connectionInfo_->mutex);
    return true;
}
