#pragma once

// The shared-memory segment between the mapping program (which creates and owns it) and Morvane
// (its client): the segment's name, its five named objects and their records. Both sides include
// this header; the layout is the same in every 64-bit process (checked below), and every record is
// guarded by the one robust process-shared mutex inside the connection record.

#include <pthread.h>

#include <cstddef>
#include <cstdint>

#include <boost/interprocess/allocators/allocator.hpp>
#include <boost/interprocess/containers/vector.hpp>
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

struct SharedConnectionInfo
{
    uint8_t serverConnected;
    uint8_t clientConnected;
    uint8_t serverDataReady;
    uint8_t serverRestarted;
    uint32_t reserved;
    int64_t clientProcessId;
    int64_t serverProcessId;
    uint64_t clientStartTime; // /proc/PID/stat field 22: with the id it names one process
    uint64_t serverStartTime;
    pthread_mutex_t mutex; // robust and process-shared (InitSharedMutex)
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

struct SharedRenderZoneInfo
{
    float geometry[8]; // canvas width, height, left, top on the canvas, x, y, width, height in its target
    uint32_t id;
    uint32_t name[kZoneNameChars]; // UTF-32, zero-terminated unless all 256 are used
};

static_assert(offsetof(SharedConnectionInfo, serverConnected) == 0);
static_assert(offsetof(SharedConnectionInfo, clientConnected) == 1);
static_assert(offsetof(SharedConnectionInfo, serverDataReady) == 2);
static_assert(offsetof(SharedConnectionInfo, serverRestarted) == 3);
static_assert(offsetof(SharedConnectionInfo, clientProcessId) == 8);
static_assert(offsetof(SharedConnectionInfo, serverProcessId) == 16);
static_assert(offsetof(SharedConnectionInfo, clientStartTime) == 24);
static_assert(offsetof(SharedConnectionInfo, serverStartTime) == 32);
static_assert(offsetof(SharedConnectionInfo, mutex) == 40);
static_assert(sizeof(pthread_mutex_t) == 40 && sizeof(SharedConnectionInfo) == 80);
static_assert(offsetof(Update, pending) == 0 && offsetof(Update, type) == 4 &&
              offsetof(Update, parameter) == 8);
static_assert(sizeof(Update) == 12 && sizeof(ClientUpdate) == 12);
static_assert(offsetof(ClientUpdate, type) == 4 && offsetof(ClientUpdate, value) == 8);
static_assert(offsetof(CanvasInfo, width) == 0 && offsetof(CanvasInfo, height) == 4);
static_assert(offsetof(CanvasInfo, engineFullscreen) == 12 && offsetof(CanvasInfo, clientFullscreen) == 13);
static_assert(sizeof(CanvasInfo) == 16);
static_assert(offsetof(SharedRenderZoneInfo, id) == 32 && offsetof(SharedRenderZoneInfo, name) == 36);
static_assert(sizeof(SharedRenderZoneInfo) == 1060);
static_assert(sizeof(void*) == 8, "the segment is shared between 64-bit processes only");

using SegmentManager = boost::interprocess::managed_shared_memory::segment_manager;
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
// Never blocks.
LockResult TryLockSharedMutex(pthread_mutex_t& mutex);
void UnlockSharedMutex(pthread_mutex_t& mutex);

} // namespace TQ_IPC_DATA
