#pragma once

// The shared-memory segment between the mapping program (which creates and owns it) and Morvane
// (its client): the segment's name, its five named objects and their records. Both sides include
// this header; the layout is the same in every 64-bit process (checked below), and every record is
// guarded by the one robust process-shared mutex inside the connection record.

#include <pthread.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include <string>

#include <boost/interprocess/allocators/allocator.hpp>
#include <boost/interprocess/containers/vector.hpp>
#include <boost/interprocess/managed_external_buffer.hpp>
#include <boost/interprocess/managed_shared_memory.hpp>

namespace TQ_IPC_DATA
{

constexpr const char* kSegmentName = "Tessaplanar_SharedMemory";
constexpr std::size_t kSegmentSize = 0x80000;
constexpr const char* kConnectionInfoName = "ConnectionInfo_Instance";
constexpr const char* kUpdateName = "Update_Instance";
constexpr const char* kClientUpdateName = "ClientUpdate_Instance";
constexpr const char* kCanvasInfoName = "CanvasInfo_Instance";
constexpr const char* kZoneVectorName = "VectorZoneName";

// What a reader accepts from its peer.
constexpr int kMaxZones = 256;
constexpr int kMaxCanvasDimension = 16384;
constexpr int kZoneNameChars = 256;

enum UpdateType : int32_t
{
    UT_ServerStarted = 0,
    UT_RenderZoneList = 1,
    UT_CanvasSize = 2,
    UT_ZoneNameChanged = 3,
    UT_NewMappingLoaded = 4
};

enum ClientUpdateType : int32_t
{
    CUT_ClientFullscreen = 0,
    CUT_Blackout = 1
};

// "ConnectionInfo_Instance", 64 bytes. The two process ids sit at offsets 4 and 12, where no
// 64-bit integer is aligned, so they are kept as bytes and read and written through memcpy. The
// mutex owns bytes 20 to 63; the pthread mutex (40 bytes here) starts at the area's first 8-byte
// boundary, offset 24, so that it is aligned in every process that maps the segment.
struct SharedConnectionInfo
{
    uint8_t serverConnected;
    uint8_t clientConnected;
    uint8_t serverDataReady;
    uint8_t serverRestarted;
    uint8_t clientPID[8]; // signed 64-bit, little-endian
    uint8_t serverPID[8];
    uint8_t mutexArea[4];
    pthread_mutex_t mutex; // robust and process-shared (InitSharedMutex)

    int64_t GetClientPID() const { return readPID(clientPID); }
    int64_t GetServerPID() const { return readPID(serverPID); }
    void SetClientPID(int64_t pid) { writePID(clientPID, pid); }
    void SetServerPID(int64_t pid) { writePID(serverPID, pid); }

private:
    static int64_t readPID(const uint8_t (&bytes)[8])
    {
        int64_t pid;
        std::memcpy(&pid, bytes, sizeof pid);
        return pid;
    }
    static void writePID(uint8_t (&bytes)[8], int64_t pid) { std::memcpy(bytes, &pid, sizeof pid); }
};

// The server's copy of bytes 0 to 19 of the connection record (in memory only).
struct ConnectionInfo
{
    uint8_t serverConnected = 0;
    uint8_t clientConnected = 0;
    uint8_t serverDataReady = 0;
    uint8_t serverRestarted = 0;
    int64_t clientPID = 0;
    int64_t serverPID = 0;

    static ConnectionInfo From(const SharedConnectionInfo& shared)
    {
        ConnectionInfo info;
        info.serverConnected = shared.serverConnected;
        info.clientConnected = shared.clientConnected;
        info.serverDataReady = shared.serverDataReady;
        info.serverRestarted = shared.serverRestarted;
        info.clientPID = shared.GetClientPID();
        info.serverPID = shared.GetServerPID();
        return info;
    }
};

struct Update
{
    uint8_t pending;
    uint8_t padding[3];
    int32_t type;
    int32_t parameter;
};

struct ClientUpdate
{
    uint8_t pending;
    uint8_t padding[3];
    int32_t type;
    int32_t value;
};

struct CanvasInfo
{
    int32_t width;
    int32_t height;
    uint8_t reserved[4];
    uint8_t engineFullscreen;
    uint8_t clientFullscreen;
    uint8_t padding[2];
};

// One element of "VectorZoneName", 1060 bytes: the picture the client renders for the zone
// (source size), the part of it the zone publishes (crop offset, y from the top, and render size),
// a position the server leaves at 0, the zone id (its sampling virtual screen's id) and the name.
struct SharedRenderZoneInfo
{
    int32_t sourceWidth;
    int32_t sourceHeight;
    int32_t cropX;
    int32_t cropY;
    int32_t positionX;
    int32_t positionY;
    int32_t renderWidth;
    int32_t renderHeight;
    uint32_t zoneId;
    uint32_t name[kZoneNameChars]; // UTF-32, zero-terminated
};

static_assert(offsetof(SharedConnectionInfo, serverConnected) == 0);
static_assert(offsetof(SharedConnectionInfo, clientConnected) == 1);
static_assert(offsetof(SharedConnectionInfo, serverDataReady) == 2);
static_assert(offsetof(SharedConnectionInfo, serverRestarted) == 3);
static_assert(offsetof(SharedConnectionInfo, clientPID) == 4);
static_assert(offsetof(SharedConnectionInfo, serverPID) == 12);
static_assert(offsetof(SharedConnectionInfo, mutexArea) == 20);
static_assert(offsetof(SharedConnectionInfo, mutex) == 24);
static_assert(sizeof(pthread_mutex_t) <= 40 && sizeof(SharedConnectionInfo) == 64);
static_assert(offsetof(Update, pending) == 0 && offsetof(Update, type) == 4 &&
              offsetof(Update, parameter) == 8);
static_assert(sizeof(Update) == 12 && sizeof(ClientUpdate) == 12);
static_assert(offsetof(ClientUpdate, type) == 4 && offsetof(ClientUpdate, value) == 8);
static_assert(offsetof(CanvasInfo, width) == 0 && offsetof(CanvasInfo, height) == 4);
static_assert(offsetof(CanvasInfo, engineFullscreen) == 12 && offsetof(CanvasInfo, clientFullscreen) == 13);
static_assert(sizeof(CanvasInfo) == 16);
static_assert(offsetof(SharedRenderZoneInfo, sourceWidth) == 0 &&
              offsetof(SharedRenderZoneInfo, cropX) == 8 && offsetof(SharedRenderZoneInfo, positionX) == 16 &&
              offsetof(SharedRenderZoneInfo, renderWidth) == 24 &&
              offsetof(SharedRenderZoneInfo, renderHeight) == 28);
static_assert(offsetof(SharedRenderZoneInfo, zoneId) == 32 && offsetof(SharedRenderZoneInfo, name) == 36);
static_assert(sizeof(SharedRenderZoneInfo) == 1060);
static_assert(sizeof(void*) == 8, "the segment is shared between 64-bit processes only");

using SegmentManager = boost::interprocess::managed_shared_memory::segment_manager;
// The client maps the object it checked itself and opens the segment manager inside it.
using SegmentView = boost::interprocess::basic_managed_external_buffer<
    char, boost::interprocess::managed_shared_memory::memory_algorithm, boost::interprocess::iset_index>;
static_assert(std::is_same_v<SegmentManager, SegmentView::segment_manager>);
using ZoneAllocator = boost::interprocess::allocator<SharedRenderZoneInfo, SegmentManager>;
using ZoneVector = boost::interprocess::vector<SharedRenderZoneInfo, ZoneAllocator>;

// The server makes the mutex robust: when its owner dies, the next locker is told so and takes
// the lock over instead of waiting for ever.
bool InitSharedMutex(pthread_mutex_t& mutex);

enum class LockResult
{
    Locked,    // this process holds the lock
    Recovered, // held now, taken over from an owner that died (the records may be half written)
    Busy,      // another live process holds it
    Unusable   // the mutex cannot be locked any more (or is not a mutex)
};
// Never blocks, whatever the mutex's bytes hold: a mutex not of the kind InitSharedMutex makes is
// not tried (the C library would take other kinds' paths on garbage), and one that is busy for a
// thread that no longer exists, which the kernel would have marked as its owner's death, is unusable.
LockResult TryLockSharedMutex(pthread_mutex_t& mutex);
// Whether the mutex's kind is the one InitSharedMutex makes.
bool SharedMutexIsOurs(const pthread_mutex_t& mutex);
void UnlockSharedMutex(pthread_mutex_t& mutex);

// The segment as the interprocess library lays it out: a 32-bit mark at offset 0 that says
// whether its maker finished it, then the segment manager at SegmentManagerOffset().
constexpr uint32_t kSegmentInitialised = 2; // the library's mark of a finished segment
std::size_t SegmentManagerOffset();
// Why the mapping at `base` (`size` bytes, the whole object) cannot be used as a segment: its
// maker's mark or the segment manager's recorded size is not what a finished segment holds; empty
// when both are sound.
std::string SegmentHeaderDamage(const void* base, std::size_t size);
// How long a lock may stay busy before it is taken to be held for good (a hung peer, or a lock
// word that names a live thread by chance): no peer holds it more than a second.
constexpr double kLockHeldLimitSeconds = 3.0;

// Where the C library keeps the object that shm_open names `name` (a file of /dev/shm).
std::string ObjectPath(const std::string& name);
// Whether a live server holds the lock object "<name>.lock": a server takes it before it makes the
// segment and lets it go only after it removed the segment (or with its process).
bool ServerLockHeld(const std::string& name);
// Whether the name still names the object (device, inode) that the caller checked.
bool NamesObject(const std::string& name, dev_t device, ino_t inode);
// Removes a segment found stale, only while its name still names the object the caller checked
// and no server holds the lock: a server started meanwhile keeps its new segment.
bool RemoveStaleSegment(const std::string& name, dev_t device, ino_t inode);

} // namespace TQ_IPC_DATA
