/*
 * Creates, finds and sweeps picture buffers that processes of one user share through named POSIX
 * shared memory. The maker sizes and maps a new object, fills in its header and writes the magic
 * last; a lookup rebuilds the same name from the id, checks the object and its header, and maps it
 * read-only. The name prefix and the header's byte offsets are the contract between making,
 * finding and sweeping, so they must change together. Destroying the maker's surface removes the
 * name, and the sweep does the same for makers that ended without doing so.
 */
#include "FrameSharing/SharedSurface.h"

#include "FrameSharing/FrameSharing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace SharedSurface
{
namespace
{
const char* const kPrefix = "zsurf-";

// Copies through memcpy, so the value needs neither alignment nor a matching object type at that
// offset. Bytes land in the machine's own order, and callers keep `at` plus the value's size
// inside the header.
template <class T> void store(uint8_t* base, size_t at, T value)
{
    std::memcpy(base + at, &value, sizeof(T));
}

template <class T> T load(const uint8_t* base, size_t at)
{
    T value;
    std::memcpy(&value, base + at, sizeof(T));
    return value;
}

// The trailing dash matters to the sweep: the prefix for user 100, "zsurf-100-", does not match an
// object of user 1000, "zsurf-1000-...".
std::string userPrefix()
{
    return std::string(kPrefix) + std::to_string(static_cast<unsigned long>(geteuid())) + "-";
}

// A regular object of this user that no one else may open.
bool ownedPrivately(int fd)
{
    struct stat info;
    // 077 covers all group and other permission bits: mode 0600 passes, while 0640 leaves 040 and
    // fails.
    return fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
           (info.st_mode & 077) == 0;
}
} // namespace

// The id is padded to eight digits, so user 1000 and id 0x2a give "/zsurf-1000-0000002a". The
// leading slash is for shm_open; entries in /dev/shm lack it.
std::string ObjectName(uint32_t id)
{
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08x", id);
    return "/" + userPrefix() + hex;
}

// Tries up to 16 random ids. A failed random read, an id of 0 and a name already taken each use up
// one try; other errors end the search at once, since a new id would not cure them.
std::unique_ptr<Surface> Surface::Create(int width, int height)
{
    if (width < 1 || height < 1 || width > kMaxDimension || height > kMaxDimension)
        return nullptr;
    const int stride = width * 4;
    // With both sides at most 16384, the stride stays within 65536 and the total within 1 GiB plus
    // the 64-byte header, so neither the int nor the size_t overflows.
    const size_t bytes = kHeaderSize + static_cast<size_t>(stride) * static_cast<size_t>(height);
    for (int attempt = 0; attempt < 16; ++attempt)
    {
        uint32_t id = 0;
        if (getrandom(&id, sizeof id, 0) != sizeof id || id == 0)
            continue;
        const std::string name = ObjectName(id);
        const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;
            return nullptr;
        }
        void* map = MAP_FAILED;
        // Growing a new object fills it with zeros, so the magic reads as 0 until it is stored
        // below, and the rest of the header needs no clearing.
        if (ftruncate(fd, static_cast<off_t>(bytes)) == 0)
            map = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        // The mapping stays valid without the descriptor.
        close(fd);
        if (map == MAP_FAILED)
        {
            // The name has to go here: without a magic the sweep would pass this object over.
            shm_unlink(name.c_str());
            return nullptr;
        }
        std::unique_ptr<Surface> surface(new Surface);
        surface->id_ = id;
        surface->width_ = width;
        surface->height_ = height;
        surface->stride_ = stride;
        surface->base_ = static_cast<uint8_t*>(map);
        surface->pixels_ = surface->base_ + kHeaderSize;
        surface->mapped_ = bytes;
        surface->owner_ = true;
        surface->objectName_ = name;
        uint8_t* base = surface->base_;
        store<uint32_t>(base, 4, static_cast<uint32_t>(width));
        store<uint32_t>(base, 8, static_cast<uint32_t>(height));
        store<uint32_t>(base, 12, static_cast<uint32_t>(stride));
        store<uint32_t>(base, 16, kPixelFormatBGRA);
        store<uint32_t>(base, 20, 4u);
        store<int64_t>(base, 24, static_cast<int64_t>(getpid()));
        store<uint64_t>(base, 32, FrameSharing::ProcessStartTime(getpid()));
        // The release store pairs with the acquire load in Lookup: a reader that sees the magic
        // also sees the fields stored above it.
        __atomic_store_n(reinterpret_cast<uint32_t*>(base), kMagic, __ATOMIC_RELEASE);
        return surface;
    }
    return nullptr;
}

std::unique_ptr<Surface> Surface::Lookup(uint32_t id)
{
    if (id == 0)
        return nullptr;
    const std::string name = ObjectName(id);
    const int fd = shm_open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;
    struct stat info;
    // The size is checked before mapping, because touching mapped pages beyond the object's end
    // raises SIGBUS.
    if (!ownedPrivately(fd) || fstat(fd, &info) != 0 || static_cast<size_t>(info.st_size) < kHeaderSize)
    {
        close(fd);
        return nullptr;
    }
    const size_t bytes = static_cast<size_t>(info.st_size);
    void* map = mmap(nullptr, bytes, PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    if (map == MAP_FAILED)
        return nullptr;
    auto* base = static_cast<uint8_t*>(map);
    const uint32_t magic = __atomic_load_n(reinterpret_cast<uint32_t*>(base), __ATOMIC_ACQUIRE);
    const uint32_t width = load<uint32_t>(base, 4), height = load<uint32_t>(base, 8),
                   stride = load<uint32_t>(base, 12);
    // The order counts: width is bounded before width * 4 is formed, so that product cannot wrap,
    // and the total is computed in 64 bits. A 640 x 480 picture with stride 2560 needs 64 +
    // 1228800 = 1228864 bytes.
    const bool sane = magic == kMagic && load<uint32_t>(base, 16) == kPixelFormatBGRA && width >= 1 &&
                      height >= 1 && width <= kMaxDimension && height <= kMaxDimension &&
                      stride >= width * 4 && kHeaderSize + uint64_t(stride) * height <= bytes;
    if (!sane)
    {
        munmap(map, bytes);
        return nullptr;
    }
    // owner_ stays false, so destroying this surface leaves the name in place. Its pixels are
    // mapped without write access; writing through GetBaseAddress would fault.
    std::unique_ptr<Surface> surface(new Surface);
    surface->id_ = id;
    surface->width_ = static_cast<int>(width);
    surface->height_ = static_cast<int>(height);
    surface->stride_ = static_cast<int>(stride);
    surface->base_ = base;
    surface->pixels_ = base + kHeaderSize;
    surface->mapped_ = bytes;
    surface->objectName_ = name;
    return surface;
}

// Unlinking takes away only the name: processes that already mapped the surface keep their pixels
// until they unmap, but later lookups fail.
Surface::~Surface()
{
    if (base_)
        munmap(base_, mapped_);
    if (owner_)
        shm_unlink(objectName_.c_str());
}

// Returns 0 also when the folder cannot be opened. Objects that cannot be opened or read are
// skipped and do not stop the sweep.
int RemoveStaleSurfaces()
{
    DIR* folder = opendir("/dev/shm");
    if (!folder)
        return 0;
    const std::string prefix = userPrefix();
    int removed = 0;
    while (dirent* entry = readdir(folder))
    {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string object = "/" + name;
        const int fd = shm_open(object.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0);
        if (fd < 0)
            continue;
        uint8_t header[kHeaderSize] = {};
        const bool read = ownedPrivately(fd) && pread(fd, header, sizeof header, 0) == sizeof header;
        close(fd);
        // A header never finished belongs to a maker that ended while making it, or one that is
        // making it now: only a finished header with an ended maker is taken away.
        if (!read || load<uint32_t>(header, 0) != kMagic)
            continue;
        // The start time tells the maker from a later process that was given the same process id.
        // Only a successful unlink is counted.
        if (!FrameSharing::IsProcessAlive(load<int64_t>(header, 24), load<uint64_t>(header, 32)) &&
            shm_unlink(object.c_str()) == 0)
            ++removed;
    }
    closedir(folder);
    return removed;
}

} // namespace SharedSurface
