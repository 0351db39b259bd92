#pragma once

// Frames shared between processes of one user by name: a publishing server owns one POSIX
// shared-memory object (mode 0600) holding a header and two frame slots; readers list the objects
// of their own user, check owner and header, and copy the newest frame. The byte layout is written
// down in this library's README so that programs outside the project can read it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace FrameSharing
{

// Fixed layout of the object's header (little-endian, offsets in bytes).
namespace Layout
{
constexpr uint32_t kMagic = 0x3153465Au; // "ZFS1"
constexpr uint32_t kVersion = 1;
constexpr uint32_t kHeaderSize = 512;
constexpr uint32_t kFormatBGRA = 0x41524742u; // "BGRA"
constexpr uint32_t kSlotCount = 2;
constexpr uint32_t kNameBytes = 128;
constexpr uint32_t kFlagPrivate = 1u;      // not listed
constexpr uint32_t kFlagRowsBottomUp = 2u; // in a slot: row 0 is the picture's bottom
constexpr int kMaxDimension = 16384;
constexpr uint64_t kMaxSlotBytes = 256ull << 20;

constexpr size_t kMagicAt = 0;
constexpr size_t kVersionAt = 4;
constexpr size_t kHeaderSizeAt = 8;
constexpr size_t kServerIdAt = 12;
constexpr size_t kPidAt = 16;          // int64
constexpr size_t kStartTimeAt = 24;    // uint64, clock ticks after boot (/proc/PID/stat field 22)
constexpr size_t kFrameCounterAt = 32; // uint64, frames published so far
constexpr size_t kClientSeenAt = 40;   // uint64, CLOCK_MONOTONIC ns of the last reader's visit
constexpr size_t kFormatAt = 48;
constexpr size_t kSlotCountAt = 52;
constexpr size_t kSlotBytesAt = 56; // capacity of each slot
constexpr size_t kFlagsAt = 60;
constexpr size_t kSlotsAt = 64; // kSlotCount records of kSlotRecordSize
constexpr size_t kSlotRecordSize = 32;
// Within a slot record:
constexpr size_t kSlotFrameAt = 0; // uint64: frame number held, 0 while being written
constexpr size_t kSlotWidthAt = 8;
constexpr size_t kSlotHeightAt = 12;
constexpr size_t kSlotStrideAt = 16;
constexpr size_t kSlotFlagsAt = 20;
constexpr size_t kSlotOffsetAt = 24; // uint64: offset of the pixels from the object's start
constexpr size_t kNameAt = 128;      // UTF-8, zero-terminated
constexpr size_t kAppNameAt = 256;   // UTF-8, zero-terminated
constexpr size_t kCreatedAt = 384;   // uint64, CLOCK_REALTIME ns of the server's creation (listing order)
} // namespace Layout

// Where a frame-sharing object of this user lives: "/dev/shm/<kObjectPrefix><uid>-<id as 8 hex>".
extern const char* const kObjectPrefix;

// One line of the directory.
struct ServerDescription
{
    std::string name;
    std::string appName;
    uint32_t id = 0;
    int64_t pid = 0;
    uint64_t startTime = 0; // of the publisher's process, as IsProcessAlive takes it
    int width = 0;          // of the newest frame, 0 before the first
    int height = 0;
    uint32_t pixelFormat = Layout::kFormatBGRA;
    uint64_t frameCounter = 0;
    uint64_t created = 0;   // listing order
    std::string objectName; // the shm_open name
};

// A separate directory for the calling process (tests that must not see other processes'
// servers): object names become "zfs<tag>-<uid>-<id>". Empty (the default) is the shared one. Set
// before any server or client exists.
void SetDirectoryTag(const std::string& tag);
// The name prefix of this user's objects in the current directory ("zfs-<uid>-").
std::string DirectoryPrefix();

// Lines go here (default: standard error). Any thread.
void SetLogHook(std::function<void(const std::string&)> hook);

// Whether process `pid` is running and started at `startTime` (0: any start time).
bool IsProcessAlive(int64_t pid, uint64_t startTime);
// The start time of a process as /proc gives it, 0 when it cannot be read.
uint64_t ProcessStartTime(int64_t pid);

// The servers of this user whose publisher is alive, oldest first; private servers
// and objects that fail the checks are left out (the check's reason is logged once per object).
std::vector<ServerDescription> ListServers();
// Removes this user's objects whose publisher has ended. Returns how many were removed.
int RemoveStaleServers();

class Server
{
public:
    // A new server with a fresh id; null on failure (logged).
    static std::unique_ptr<Server> Create(const std::string& name, const std::string& appName,
                                          bool isPrivate = false);
    ~Server(); // unlinks the object
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // A reader looked at the server within the last two seconds. Like GetFrameCounter, safe to call
    // from another thread than the one publishing, even while a bigger frame moves the mapping.
    bool HasClients() const;

    // The slot for the next frame, at least width x height BGRA rows of `stride` bytes; null for a
    // size out of bounds or when the object cannot grow. Publish makes it the newest frame.
    uint8_t* BeginFrame(int width, int height, int& stride);
    void Publish(bool rowsBottomUp = false);
    // Copies and publishes rows given top first.
    bool PublishFrame(const uint8_t* pixels, int width, int height, int stride);

    uint32_t GetId() const { return id_; }
    const std::string& GetName() const { return name_; }
    const std::string& GetObjectName() const { return objectName_; }
    uint64_t GetFrameCounter() const;

private:
    Server() = default;
    bool grow(uint64_t slotBytes);

    // The header is read where base_ points at the time; growing moves the mapping under remap_,
    // which the readers from other threads take.
    uint64_t readHeader64(size_t at) const;

    int fd_ = -1;
    mutable std::mutex remap_;
    uint8_t* base_ = nullptr;
    size_t mapped_ = 0;
    uint32_t id_ = 0;
    std::string name_;
    std::string objectName_;
    int writingSlot_ = -1;
    uint64_t writingFrame_ = 0;
};

// A reader of one server.
class Client
{
public:
    // Opens the server named (or labelled by its application when the name is empty) `name`, or
    // with that id; null when none passes the checks (logged).
    static std::unique_ptr<Client> Open(const std::string& name);
    static std::unique_ptr<Client> OpenObject(const std::string& objectName);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // The frame number of the newest frame (0: none yet), marking a visit.
    uint64_t GetFrameCounter();
    // Copies the newest frame as BGRA rows, top first, tightly packed (width * 4 bytes a row).
    // False when there is none, the publisher has ended, or the header fails its checks.
    bool ReadFrame(std::vector<uint8_t>& pixels, int& width, int& height, uint64_t* frame = nullptr);
    // Runs `use` on the newest frame in place (rows as stored, stride and bottom-up flag given);
    // true when the frame stayed whole while `use` ran.
    bool UseFrame(
        const std::function<void(const uint8_t* rows, int width, int height, int stride, bool bottomUp)>& use,
        uint64_t* frame = nullptr);
    bool IsPublisherAlive() const;
    const ServerDescription& GetDescription() const { return description_; }

private:
    Client() = default;
    bool remap();

    int fd_ = -1;
    uint8_t* base_ = nullptr;
    size_t mapped_ = 0;
    uint64_t startTime_ = 0;
    ServerDescription description_;
};

} // namespace FrameSharing
