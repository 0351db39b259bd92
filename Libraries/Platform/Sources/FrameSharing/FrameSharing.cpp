/*
 * Publishes video frames from one process to others of the same user through a POSIX shared memory
 * object, a fixed header and slot table followed by pixel slots. A server creates the object,
 * writes each frame between BeginFrame and Publish, and unlinks it when destroyed. Clients find
 * objects by listing /dev/shm, check the header, then read the newest slot in place. No lock
 * crosses the processes: each slot carries its frame number, set to 0 while it is rewritten, and a
 * reader compares it before and after using the pixels. Clients write back one thing, the time
 * they last looked.
 */
#include "FrameSharing/FrameSharing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

namespace FrameSharing
{

// The trailing dash matters: userPrefix cuts the last character off to put a tag before it.
const char* const kObjectPrefix = "zfs-";

namespace
{
using namespace Layout;

// Guards both the hook and the set of refusals below.
std::mutex logMutex;
std::function<void(const std::string&)> logHook;
std::set<std::string> loggedRefusals; // one line per refused object and reason

// The hook is copied under the lock and called after it is released, so a hook that logs or
// replaces itself does not deadlock on the mutex. Without a hook the line goes to stderr.
void log(const std::string& line)
{
    std::function<void(const std::string&)> hook;
    {
        std::lock_guard<std::mutex> lock(logMutex);
        hook = logHook;
    }
    if (hook)
        hook(line);
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

// ListServers can meet the same bad object on each call, so a pair of object and reason is logged
// the first time and then stays in the set for the life of the process. The lock must end before
// log, which takes the same mutex.
void logRefusalOnce(const std::string& object, const std::string& reason)
{
    {
        std::lock_guard<std::mutex> lock(logMutex);
        if (!loggedRefusals.insert(object + "|" + reason).second)
            return;
    }
    log("FrameSharing: refused " + object + ": " + reason);
}

// Copies the bytes with memcpy, so the offset needs no alignment for T. This is a plain read with
// no ordering: fields that change while another process looks go through atomic64 or are covered
// by a slot's frame number.
template <class T> T load(const uint8_t* base, size_t at)
{
    T value;
    std::memcpy(&value, base + at, sizeof(T));
    return value;
}

template <class T> void store(uint8_t* base, size_t at, T value)
{
    std::memcpy(base + at, &value, sizeof(T));
}

// std::atomic_ref needs its object aligned. The mapping starts on a page boundary, so it is the
// offset passed here that must be a multiple of 8.
std::atomic_ref<uint64_t> atomic64(uint8_t* base, size_t at)
{
    return std::atomic_ref<uint64_t>(*reinterpret_cast<uint64_t*>(base + at));
}

// CLOCK_MONOTONIC is shared by the processes of the machine and does not jump when the date is
// set, so a time stamped by a client can be compared in the server.
uint64_t monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

std::string directoryTag; // set by tests before any server or client exists

// For user 1000 this gives "zfs-1000-", and with the tag "test" it gives "zfstest-1000-". The dash
// after the user id keeps user 100 from matching the objects of user 1000.
std::string userPrefix()
{
    std::string prefix(kObjectPrefix);
    if (!directoryTag.empty())
        prefix = prefix.substr(0, prefix.size() - 1) + directoryTag + "-";
    return prefix + std::to_string(geteuid()) + "-";
}

// The length is bounded by the field and not by a terminator, since another process wrote these
// bytes.
std::string readText(const uint8_t* base, size_t at)
{
    const char* text = reinterpret_cast<const char*>(base + at);
    return std::string(text, strnlen(text, kNameBytes - 1));
}

// Text longer than kNameBytes - 1 bytes is cut. Clearing the field first leaves a terminating zero
// in place whatever the length.
void writeText(uint8_t* base, size_t at, const std::string& text)
{
    std::memset(base + at, 0, kNameBytes);
    std::memcpy(base + at, text.data(), std::min<size_t>(text.size(), kNameBytes - 1));
}

size_t slotAt(int slot)
{
    return kSlotsAt + static_cast<size_t>(slot) * kSlotRecordSize;
}

// Opens an object and checks what a reader must know before trusting it: a regular file of this
// user that no one else may read or write, a complete header of this version, a slot table that fits.
bool openChecked(const std::string& objectName, int& fdOut, uint8_t*& baseOut, size_t& mappedOut,
                 ServerDescription& description, uint64_t& startTime, bool logRefusals)
{
    // Returns false so that each check can log and leave in one statement. It releases nothing:
    // before the mapping exists the descriptor is closed by hand, afterwards the fail lambda below
    // does both. The out parameters are written once every check has passed, and from then on the
    // caller owns the descriptor and the mapping.
    auto refuse = [&](const std::string& reason)
    {
        if (logRefusals)
            logRefusalOnce(objectName, reason);
        return false;
    };
    // Opened for writing too, because a client stamps the time it was last seen into the header.
    int fd = shm_open(("/" + objectName).c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0);
    if (fd < 0)
        return refuse(std::string("cannot open (") + std::strerror(errno) + ")");
    struct stat st
    {
    };
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        close(fd);
        return refuse("not a regular object");
    }
    if (st.st_uid != geteuid())
    {
        close(fd);
        return refuse("owned by uid " + std::to_string(st.st_uid) + ", not by this user");
    }
    // Any group or other bit refuses the object: 0600 & 077 is 0 and passes, 0640 & 077 is 040 and
    // does not.
    if ((st.st_mode & 077) != 0)
    {
        close(fd);
        char mode[16];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        return refuse(std::string("mode ") + mode + " lets other users in");
    }
    // The lower bound makes every header load below stay inside the mapping, and the upper one
    // caps what is mapped. An object its server has created but not yet sized has size 0 and is
    // refused here.
    if (st.st_size < static_cast<off_t>(kHeaderSize) ||
        static_cast<uint64_t>(st.st_size) > kHeaderSize + kSlotCount * kMaxSlotBytes)
    {
        close(fd);
        return refuse("size " + std::to_string(st.st_size) + " out of bounds");
    }
    size_t size = static_cast<size_t>(st.st_size);
    void* map = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED)
    {
        close(fd);
        return refuse("cannot map");
    }
    auto* base = static_cast<uint8_t*>(map);
    auto fail = [&](const std::string& reason)
    {
        munmap(map, size);
        close(fd);
        return refuse(reason);
    };
    if (load<uint32_t>(base, kMagicAt) != kMagic || load<uint32_t>(base, kVersionAt) != kVersion ||
        load<uint32_t>(base, kHeaderSizeAt) != kHeaderSize)
        return fail("no frame-sharing header of version 1");
    if (load<uint32_t>(base, kFormatAt) != kFormatBGRA || load<uint32_t>(base, kSlotCountAt) != kSlotCount)
        return fail("unknown pixel format or slot count");
    // Widened to 64 bits before the multiplication. A slot size of 0 is valid: it is what a server
    // has before its first frame, when the object is just the header.
    uint64_t slotBytes = load<uint32_t>(base, kSlotBytesAt);
    if (slotBytes > kMaxSlotBytes || kHeaderSize + kSlotCount * slotBytes > size)
        return fail("slot table larger than the object");
    description.objectName = objectName;
    description.name = readText(base, kNameAt);
    description.appName = readText(base, kAppNameAt);
    description.id = load<uint32_t>(base, kServerIdAt);
    description.pid = load<int64_t>(base, kPidAt);
    description.created = load<uint64_t>(base, kCreatedAt);
    description.pixelFormat = kFormatBGRA;
    startTime = load<uint64_t>(base, kStartTimeAt);
    fdOut = fd;
    baseOut = base;
    mappedOut = size;
    return true;
}

// The newest frame's slot, checked against the mapping; -1 when there is none.
int newestSlot(uint8_t* base, size_t mapped, uint64_t& frame, int& width, int& height, int& stride,
               uint32_t& flags, uint64_t& offset)
{
    // Besides a slot index and -1, the result can be -2 when the slot's number does not match the
    // counter, which is worth a retry, and -3 when its record does not fit this mapping. The frame
    // number is set in each case, the other outputs only when the slot record has been read.
    frame = atomic64(base, kFrameCounterAt).load(std::memory_order_acquire);
    if (frame == 0)
        return -1;
    // Frames start at 1 and take the slots in turn: with two slots, frame 5 is in slot 0 and frame
    // 6 in slot 1. BeginFrame uses the same formula, and the two must agree.
    int slot = static_cast<int>((frame - 1) % kSlotCount);
    size_t at = slotAt(slot);
    if (atomic64(base, at + kSlotFrameAt).load(std::memory_order_acquire) != frame)
        return -2; // being rewritten: try again
    width = static_cast<int>(load<uint32_t>(base, at + kSlotWidthAt));
    height = static_cast<int>(load<uint32_t>(base, at + kSlotHeightAt));
    stride = static_cast<int>(load<uint32_t>(base, at + kSlotStrideAt));
    flags = load<uint32_t>(base, at + kSlotFlagsAt);
    offset = load<uint64_t>(base, at + kSlotOffsetAt);
    uint64_t slotBytes = load<uint32_t>(base, kSlotBytesAt);
    // These values come from memory another process can write, so they are checked as copied here
    // and the caller uses the copies. A width or height above the int range turns negative and
    // fails the first tests. The offset must be exactly the one grow stores for this slot, and the
    // whole slot must lie inside the mapping.
    if (width < 1 || height < 1 || width > kMaxDimension || height > kMaxDimension || stride < width * 4 ||
        static_cast<uint64_t>(stride) * static_cast<uint64_t>(height) > slotBytes ||
        offset != kHeaderSize + static_cast<uint64_t>(slot) * slotBytes || offset + slotBytes > mapped)
        return -3;
    return slot;
}
} // namespace

void SetDirectoryTag(const std::string& tag)
{
    directoryTag = tag;
}

std::string DirectoryPrefix()
{
    return userPrefix();
}

void SetLogHook(std::function<void(const std::string&)> hook)
{
    std::lock_guard<std::mutex> lock(logMutex);
    logHook = std::move(hook);
}

uint64_t ProcessStartTime(int64_t pid)
{
    if (pid <= 0)
        return 0;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%lld/stat", static_cast<long long>(pid));
    FILE* file = std::fopen(path, "re");
    if (!file)
        return 0;
    char buffer[1024];
    size_t got = std::fread(buffer, 1, sizeof buffer - 1, file);
    std::fclose(file);
    buffer[got] = 0;
    // The command name may hold spaces and parentheses: the fields start after the last ')'.
    char* end = std::strrchr(buffer, ')');
    if (!end)
        return 0;
    // This is the space before field 3, and each of the 19 steps moves to the space before the
    // next field, so the loop ends at the space before field 22. In "12 (a b) S 1 ..." the search
    // for the last ')' has already skipped the space inside the name.
    char* field = end + 1;
    // Field 3 (state) follows; the start time is field 22.
    for (int index = 3; index < 22; ++index)
    {
        field = std::strchr(field + 1, ' ');
        if (!field)
            return 0;
    }
    return std::strtoull(field + 1, nullptr, 10);
}

// A process id alone can be reused, so the start time recorded in the header is compared as well.
// A startTime of 0 means it is not known, and that comparison is skipped. The pid is a 64-bit
// value read from shared memory, hence the range check.
bool IsProcessAlive(int64_t pid, uint64_t startTime)
{
    if (pid <= 0 || pid > 0x7fffffff)
        return false;
    uint64_t actual = ProcessStartTime(pid);
    if (actual == 0)
        return false;
    if (startTime != 0 && actual != startTime)
        return false; // the id was taken by a later process
    // A zombie has ended: its stat line still exists.
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%lld/stat", static_cast<long long>(pid));
    FILE* file = std::fopen(path, "re");
    if (!file)
        return false;
    char buffer[512];
    size_t got = std::fread(buffer, 1, sizeof buffer - 1, file);
    std::fclose(file);
    buffer[got] = 0;
    const char* end = std::strrchr(buffer, ')');
    return end && end[1] == ' ' && end[2] != 'Z' && end[2] != 'X';
}

namespace
{
// Relies on Linux showing shared memory objects as files in /dev/shm. The prefix limits the result
// to this user and tag by name alone, so each object still has to pass openChecked. The list is
// empty when the folder cannot be opened.
std::vector<std::string> userObjects()
{
    std::vector<std::string> names;
    std::string prefix = userPrefix();
    DIR* dir = opendir("/dev/shm");
    if (!dir)
        return names;
    while (dirent* entry = readdir(dir))
        if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0)
            names.emplace_back(entry->d_name);
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}
} // namespace

std::vector<ServerDescription> ListServers()
{
    std::vector<ServerDescription> servers;
    for (const std::string& object : userObjects())
    {
        int fd = -1;
        uint8_t* base = nullptr;
        size_t mapped = 0;
        uint64_t startTime = 0;
        ServerDescription description;
        if (!openChecked(object, fd, base, mapped, description, startTime, true))
            continue;
        uint32_t flags = load<uint32_t>(base, kFlagsAt);
        // Private servers are left out here, and so Client::Open does not find them either. They
        // are reached through OpenObject by a caller that knows the object name.
        if (IsProcessAlive(description.pid, startTime) && !(flags & kFlagPrivate))
        {
            uint64_t frame = 0;
            int stride = 0;
            uint32_t slotFlags = 0;
            uint64_t offset = 0;
            int width = 0, height = 0;
            // A server with no frame yet, or one caught in the middle of a rewrite, is still
            // listed, just without the size of its picture.
            if (newestSlot(base, mapped, frame, width, height, stride, slotFlags, offset) >= 0)
            {
                description.width = width;
                description.height = height;
            }
            description.frameCounter = frame;
            description.startTime = startTime;
            servers.push_back(description);
        }
        munmap(base, mapped);
        close(fd);
    }
    // Oldest first, with the id breaking ties. Client::Open takes the first match, so among
    // servers of the same name the oldest wins.
    std::sort(servers.begin(), servers.end(),
              [](const ServerDescription& a, const ServerDescription& b)
              { return a.created != b.created ? a.created < b.created : a.id < b.id; });
    return servers;
}

// An object that fails openChecked is left alone, not removed. That protects a server another
// process is just creating: until its magic is written it looks invalid, and deleting it would
// take the name away from a live publisher.
int RemoveStaleServers()
{
    int removed = 0;
    for (const std::string& object : userObjects())
    {
        int fd = -1;
        uint8_t* base = nullptr;
        size_t mapped = 0;
        uint64_t startTime = 0;
        ServerDescription description;
        if (!openChecked(object, fd, base, mapped, description, startTime, false))
            continue;
        munmap(base, mapped);
        close(fd);
        if (!IsProcessAlive(description.pid, startTime) && shm_unlink(("/" + object).c_str()) == 0)
            ++removed;
    }
    return removed;
}

// ---- Server ----

std::unique_ptr<Server> Server::Create(const std::string& name, const std::string& appName, bool isPrivate)
{
    RemoveStaleServers();
    std::unique_ptr<Server> server(new Server());
    for (int attempt = 0; attempt < 16 && server->fd_ < 0; ++attempt)
    {
        // Each attempt draws a new random id, and 0 is not used. O_EXCL makes a name already taken
        // fail with EEXIST, which leads to another draw, while any other error ends the creation.
        uint32_t id = 0;
        if (getrandom(&id, sizeof id, 0) != sizeof id || id == 0)
            continue;
        char object[96];
        std::snprintf(object, sizeof object, "%s%08x", userPrefix().c_str(), id);
        int fd = shm_open((std::string("/") + object).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;
            log(std::string("FrameSharing: cannot create a server object: ") + std::strerror(errno));
            return nullptr;
        }
        fchmod(fd, 0600); // whatever the umask
        // From here the Server owns the object, so each early return below closes and unlinks it
        // through the destructor.
        server->fd_ = fd;
        server->id_ = id;
        server->objectName_ = object;
    }
    if (server->fd_ < 0)
        return nullptr;
    server->name_ = name;
    // The new bytes read as zero, so the frame counter and the client time start at 0, meaning no
    // frame and no client yet.
    if (ftruncate(server->fd_, kHeaderSize) != 0)
    {
        log("FrameSharing: cannot size the server object");
        return nullptr;
    }
    void* map = mmap(nullptr, kHeaderSize, PROT_READ | PROT_WRITE, MAP_SHARED, server->fd_, 0);
    if (map == MAP_FAILED)
        return nullptr;
    server->base_ = static_cast<uint8_t*>(map);
    server->mapped_ = kHeaderSize;
    uint8_t* base = server->base_;
    store<uint32_t>(base, kVersionAt, kVersion);
    store<uint32_t>(base, kHeaderSizeAt, kHeaderSize);
    store<uint32_t>(base, kServerIdAt, server->id_);
    store<int64_t>(base, kPidAt, getpid());
    store<uint64_t>(base, kStartTimeAt, ProcessStartTime(getpid()));
    store<uint32_t>(base, kFormatAt, kFormatBGRA);
    store<uint32_t>(base, kSlotCountAt, kSlotCount);
    // With no slot bytes, the first BeginFrame always has to call grow, which adds the slots at
    // the size of that frame.
    store<uint32_t>(base, kSlotBytesAt, 0);
    store<uint32_t>(base, kFlagsAt, isPrivate ? kFlagPrivate : 0u);
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    store<uint64_t>(base, kCreatedAt,
                    static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec));
    writeText(base, kNameAt, name);
    writeText(base, kAppNameAt, appName);
    // The magic last: a reader never takes a half-written header for a server.
    std::atomic_thread_fence(std::memory_order_release);
    std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(base + kMagicAt))
        .store(kMagic, std::memory_order_release);
    return server;
}

// Unlinking removes the name, so no new client can open the object. Clients that have it mapped
// keep valid memory until they unmap it.
Server::~Server()
{
    if (base_)
        munmap(base_, mapped_);
    if (fd_ >= 0)
    {
        close(fd_);
        shm_unlink(("/" + objectName_).c_str());
    }
}

// The lock keeps grow from moving the mapping while another thread reads through base_.
uint64_t Server::readHeader64(size_t at) const
{
    std::lock_guard<std::mutex> lock(remap_);
    return atomic64(base_, at).load(std::memory_order_relaxed);
}

bool Server::HasClients() const
{
    uint64_t seen = readHeader64(kClientSeenAt);
    // A client counts for two seconds after its last look: seen 1.5 seconds ago gives true, 2
    // seconds ago gives false.
    return seen != 0 && monotonicNs() - seen < 2000000000ull;
}

uint64_t Server::GetFrameCounter() const
{
    return readHeader64(kFrameCounterAt);
}

// Enlarges both the object and this mapping; BeginFrame calls it just when a frame needs more than
// the current slot size, so slots do not shrink. A 640x480 frame needs 1228800 bytes, a later
// 1280x720 one 3686400 and grows the object, and going back to 640x480 changes nothing. The frame
// counter is kept, so readers see a mismatch and retry until the next Publish.
bool Server::grow(uint64_t slotBytes)
{
    // Readers may still be copying from the old slots: mark both as being rewritten first, so a
    // copy that overlaps the new layout fails its check.
    for (uint32_t slot = 0; slot < kSlotCount; ++slot)
        atomic64(base_, slotAt(static_cast<int>(slot)) + kSlotFrameAt).store(0, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    size_t size = kHeaderSize + kSlotCount * slotBytes;
    if (ftruncate(fd_, static_cast<off_t>(size)) != 0)
        return false;
    {
        std::lock_guard<std::mutex> lock(remap_);
        // The mapping may move, so pointers into the old one, such as rows returned by an earlier
        // BeginFrame, are no longer valid.
        void* map = mremap(base_, mapped_, size, MREMAP_MAYMOVE);
        if (map == MAP_FAILED)
            return false;
        base_ = static_cast<uint8_t*>(map);
        mapped_ = size;
    }
    store<uint32_t>(base_, kSlotBytesAt, static_cast<uint32_t>(slotBytes));
    for (uint32_t slot = 0; slot < kSlotCount; ++slot)
        store<uint64_t>(base_, slotAt(static_cast<int>(slot)) + kSlotOffsetAt,
                        kHeaderSize + slot * slotBytes);
    return true;
}

// Returns the slot's memory for the caller to fill, with rows stride bytes apart, or null when the
// size is out of range or the object cannot grow. The frame becomes visible at Publish; a second
// BeginFrame before that takes the same number and slot again.
uint8_t* Server::BeginFrame(int width, int height, int& stride)
{
    if (width < 1 || height < 1 || width > kMaxDimension || height > kMaxDimension)
        return nullptr;
    stride = width * 4;
    uint64_t needed = static_cast<uint64_t>(stride) * static_cast<uint64_t>(height);
    if (needed > kMaxSlotBytes)
        return nullptr;
    if (needed > load<uint32_t>(base_, kSlotBytesAt) && !grow(needed))
    {
        log("FrameSharing: cannot grow server " + name_);
        return nullptr;
    }
    writingFrame_ = GetFrameCounter() + 1;
    writingSlot_ = static_cast<int>((writingFrame_ - 1) % kSlotCount);
    size_t at = slotAt(writingSlot_);
    // The slot must be marked before any of it changes. The fence keeps the writes below from
    // becoming visible ahead of the 0, so a reader that has picked up new pixels finds the number
    // changed.
    atomic64(base_, at + kSlotFrameAt).store(0, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    store<uint32_t>(base_, at + kSlotWidthAt, static_cast<uint32_t>(width));
    store<uint32_t>(base_, at + kSlotHeightAt, static_cast<uint32_t>(height));
    store<uint32_t>(base_, at + kSlotStrideAt, static_cast<uint32_t>(stride));
    return base_ + load<uint64_t>(base_, at + kSlotOffsetAt);
}

void Server::Publish(bool rowsBottomUp)
{
    if (writingSlot_ < 0)
        return;
    size_t at = slotAt(writingSlot_);
    store<uint32_t>(base_, at + kSlotFlagsAt, rowsBottomUp ? kFlagRowsBottomUp : 0u);
    // The slot's number goes first and the counter second, both with release. A reader that sees
    // the new counter then also sees the matching slot number and the finished pixels; in the
    // other order it would find a mismatch and have to retry.
    atomic64(base_, at + kSlotFrameAt).store(writingFrame_, std::memory_order_release);
    atomic64(base_, kFrameCounterAt).store(writingFrame_, std::memory_order_release);
    // Makes a second Publish without a new BeginFrame do nothing.
    writingSlot_ = -1;
}

bool Server::PublishFrame(const uint8_t* pixels, int width, int height, int stride)
{
    int slotStride = 0;
    uint8_t* rows = BeginFrame(width, height, slotStride);
    if (!rows || stride < width * 4)
        return false;
    // Equal strides allow one copy. Otherwise only the pixels of each row are taken: for 100
    // pixels with a source stride of 512, 400 bytes are copied and 112 skipped.
    if (stride == slotStride)
        std::memcpy(rows, pixels, static_cast<size_t>(stride) * static_cast<size_t>(height));
    else
        for (int y = 0; y < height; ++y)
            std::memcpy(rows + static_cast<size_t>(y) * slotStride, pixels + static_cast<size_t>(y) * stride,
                        static_cast<size_t>(width) * 4);
    Publish(false);
    return true;
}

// ---- Client ----

std::unique_ptr<Client> Client::OpenObject(const std::string& objectName)
{
    std::unique_ptr<Client> client(new Client());
    if (!openChecked(objectName, client->fd_, client->base_, client->mapped_, client->description_,
                     client->startTime_, true))
        return nullptr;
    if (!client->IsPublisherAlive())
    {
        logRefusalOnce(objectName, "its publisher has ended");
        return nullptr;
    }
    // Called for its side effect: it stamps the client time, so the server's HasClients turns true
    // as soon as a client has opened it.
    client->GetFrameCounter();
    return client;
}

// Tries the server name, then the application name of servers that have no name of their own, then
// the id in hexadecimal, so "2a" finds id 42. An empty name matches the oldest server without a
// name. If the match found by one rule cannot be opened, the next rule is tried, not the next
// match.
std::unique_ptr<Client> Client::Open(const std::string& name)
{
    std::vector<ServerDescription> servers = ListServers();
    auto pick = [&](auto match) -> std::unique_ptr<Client>
    {
        for (const ServerDescription& server : servers)
            if (match(server))
                return OpenObject(server.objectName);
        return nullptr;
    };
    if (auto client = pick([&](const ServerDescription& s) { return s.name == name; }))
        return client;
    if (auto client = pick([&](const ServerDescription& s) { return s.name.empty() && s.appName == name; }))
        return client;
    char* end = nullptr;
    unsigned long id = std::strtoul(name.c_str(), &end, 16);
    if (!name.empty() && end && *end == 0)
        if (auto client = pick([&](const ServerDescription& s) { return s.id == id; }))
            return client;
    log("FrameSharing: no server named \"" + name + "\"");
    return nullptr;
}

Client::~Client()
{
    if (base_)
        munmap(base_, mapped_);
    if (fd_ >= 0)
        close(fd_);
}

bool Client::IsPublisherAlive() const
{
    return IsProcessAlive(description_.pid, startTime_);
}

// Also acts as the sign of life for HasClients, so a client that wants to count as present has to
// call this or UseFrame at least every two seconds.
uint64_t Client::GetFrameCounter()
{
    atomic64(base_, kClientSeenAt).store(monotonicNs(), std::memory_order_relaxed);
    return atomic64(base_, kFrameCounterAt).load(std::memory_order_acquire);
}

// Follows a server that has grown its object since the last look. On failure the old mapping stays
// in place and owned. On success base_ may have moved, so pointers into the old mapping must not
// be kept.
bool Client::remap()
{
    struct stat st
    {
    };
    if (fstat(fd_, &st) != 0)
        return false;
    size_t size = static_cast<size_t>(st.st_size);
    if (size == mapped_)
        return true;
    if (size < kHeaderSize || size > kHeaderSize + kSlotCount * kMaxSlotBytes)
        return false;
    void* map = mremap(base_, mapped_, size, MREMAP_MAYMOVE);
    if (map == MAP_FAILED)
        return false;
    base_ = static_cast<uint8_t*>(map);
    mapped_ = size;
    return true;
}

// Hands the newest frame to use without copying it. The check comes after the callback, so use may
// run several times and may see a half-rewritten picture; its result counts only when this returns
// true. The rows are valid only during the call. False means no frame yet, a failed remap, a bad
// slot, or 64 attempts without an undisturbed read.
bool Client::UseFrame(
    const std::function<void(const uint8_t* rows, int width, int height, int stride, bool bottomUp)>& use,
    uint64_t* frameOut)
{
    GetFrameCounter();
    for (int attempt = 0; attempt < 64; ++attempt)
    {
        if (!remap())
            return false;
        uint64_t frame = 0, offset = 0;
        int width = 0, height = 0, stride = 0;
        uint32_t flags = 0;
        int slot = newestSlot(base_, mapped_, frame, width, height, stride, flags, offset);
        if (slot == -1)
            return false;
        if (slot == -3)
        {
            // The object may have grown since it was mapped.
            struct stat st
            {
            };
            // A different size means the server grew the object after remap ran, so the next
            // attempt maps it again. With the size unchanged the record itself is wrong and the
            // frame is refused.
            if (fstat(fd_, &st) == 0 && static_cast<size_t>(st.st_size) != mapped_)
                continue;
            logRefusalOnce(description_.objectName, "slot out of bounds");
            return false;
        }
        if (slot < 0)
        {
            usleep(100);
            continue;
        }
        use(base_ + offset, width, height, stride, (flags & kFlagRowsBottomUp) != 0);
        // Keeps the pixel reads in use ahead of the load below. If the server began rewriting the
        // slot meanwhile, its number is now 0 or a later frame and the attempt is repeated.
        std::atomic_thread_fence(std::memory_order_acquire);
        if (atomic64(base_, slotAt(slot) + kSlotFrameAt).load(std::memory_order_relaxed) == frame)
        {
            if (frameOut)
                *frameOut = frame;
            return true;
        }
    }
    return false;
}

// Copies the newest frame into tightly packed rows, top row first. The outputs are written on each
// attempt, so they may have changed even when this returns false.
bool Client::ReadFrame(std::vector<uint8_t>& pixels, int& width, int& height, uint64_t* frame)
{
    if (!IsPublisherAlive())
        return false;
    return UseFrame(
        [&](const uint8_t* rows, int w, int h, int stride, bool bottomUp)
        {
            width = w;
            height = h;
            size_t row = static_cast<size_t>(w) * 4;
            pixels.resize(row * static_cast<size_t>(h));
            for (int y = 0; y < h; ++y)
            {
                // Flips pictures stored bottom up: with a height of 3, output row 0 comes from
                // stored row 2.
                int source = bottomUp ? h - 1 - y : y;
                std::memcpy(pixels.data() + row * static_cast<size_t>(y),
                            rows + static_cast<size_t>(source) * static_cast<size_t>(stride), row);
            }
        },
        frame);
}

} // namespace FrameSharing
