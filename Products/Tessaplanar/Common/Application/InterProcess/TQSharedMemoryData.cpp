#include "Application/InterProcess/TQSharedMemoryData.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace TQ_IPC_DATA
{

bool InitSharedMutex(pthread_mutex_t& mutex)
{
    pthread_mutexattr_t attributes;
    if (pthread_mutexattr_init(&attributes) != 0)
        return false;
    bool made = pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED) == 0 &&
                pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST) == 0 &&
                pthread_mutex_init(&mutex, &attributes) == 0;
    pthread_mutexattr_destroy(&attributes);
    return made;
}

namespace
{
// The C library's kind of a mutex, without the flags it may set of itself (lock elision).
int mutexKind(const pthread_mutex_t& mutex)
{
    return __atomic_load_n(&mutex.__data.__kind, __ATOMIC_RELAXED) & ~(256 | 512);
}

int ourMutexKind()
{
    static const int kind = []
    {
        pthread_mutex_t made;
        if (!InitSharedMutex(made))
            return -1;
        const int k = mutexKind(made);
        pthread_mutex_destroy(&made);
        return k;
    }();
    return kind;
}

// The owner a busy robust mutex names in its lock word (0 when none); the kernel sets the
// owner-died bit in that word before the thread's id is gone.
pid_t lockOwner(const pthread_mutex_t& mutex)
{
    constexpr unsigned kOwnerDied = 0x40000000u, kTidMask = 0x3fffffffu;
    const unsigned word = static_cast<unsigned>(__atomic_load_n(&mutex.__data.__lock, __ATOMIC_RELAXED));
    return (word & kOwnerDied) ? 0 : static_cast<pid_t>(word & kTidMask);
}

bool threadExists(pid_t tid)
{
    return kill(tid, 0) == 0 || errno == EPERM;
}
} // namespace

bool SharedMutexIsOurs(const pthread_mutex_t& mutex)
{
    return ourMutexKind() >= 0 && mutexKind(mutex) == ourMutexKind();
}

LockResult TryLockSharedMutex(pthread_mutex_t& mutex)
{
    if (!SharedMutexIsOurs(mutex))
        return LockResult::Unusable;
    int result = pthread_mutex_trylock(&mutex);
    switch (result)
    {
    case 0:
        return LockResult::Locked;
    case EBUSY:
    {
        const pid_t owner = lockOwner(mutex);
        return owner > 0 && !threadExists(owner) ? LockResult::Unusable : LockResult::Busy;
    }
    case EOWNERDEAD:
        // We own it now; marking it consistent keeps it usable for both sides.
        return pthread_mutex_consistent(&mutex) == 0 ? LockResult::Recovered : LockResult::Unusable;
    default:
        return LockResult::Unusable;
    }
}

void UnlockSharedMutex(pthread_mutex_t& mutex)
{
    pthread_mutex_unlock(&mutex);
}

std::size_t SegmentManagerOffset()
{
    using Algorithm = boost::interprocess::managed_shared_memory::memory_algorithm;
    return boost::interprocess::ipcdetail::shmem_open_or_create<
        Algorithm>::type::ManagedOpenOrCreateUserOffset;
}

std::string SegmentHeaderDamage(const void* base, std::size_t size)
{
    // The interprocess library's own open would wait, without end, for a maker that never marks
    // the segment finished: the mark is read first.
    uint32_t mark = 0;
    std::memcpy(&mark, base, sizeof mark);
    if (mark == 0 || mark == 1)
        return "its maker never marked it initialised";
    if (mark == 3)
        return "its maker marked it damaged";
    if (mark != kSegmentInitialised)
    {
        char text[64];
        std::snprintf(text, sizeof text, "its header is damaged (mark 0x%08x)", mark);
        return text;
    }
    // The segment manager records the size its maker gave it: anything else is not its header.
    const std::size_t offset = SegmentManagerOffset();
    bool sized = false;
    try
    {
        SegmentView view(boost::interprocess::open_only, static_cast<char*>(const_cast<void*>(base)) + offset,
                         size - offset);
        sized = view.get_size() == size - offset;
    }
    catch (const std::exception&)
    {
    }
    return sized ? std::string() : "its header is damaged (its recorded size is not the object's)";
}

std::string ObjectPath(const std::string& name)
{
    return "/dev/shm/" + name;
}

bool ServerLockHeld(const std::string& name)
{
    const int fd = shm_open(("/" + name + ".lock").c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0);
    if (fd < 0)
        return false;
    struct flock probe
    {
    };
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    const bool asked = fcntl(fd, F_OFD_GETLK, &probe) == 0;
    close(fd);
    // When the lock cannot be asked about, a server is taken to hold it: nothing is removed.
    return !asked || probe.l_type != F_UNLCK;
}

bool NamesObject(const std::string& name, dev_t device, ino_t inode)
{
    struct stat st
    {
    };
    return lstat(ObjectPath(name).c_str(), &st) == 0 && st.st_dev == device && st.st_ino == inode;
}

bool RemoveStaleSegment(const std::string& name, dev_t device, ino_t inode)
{
    if (ServerLockHeld(name) || !NamesObject(name, device, inode))
        return false;
    return unlink(ObjectPath(name).c_str()) == 0;
}

} // namespace TQ_IPC_DATA
