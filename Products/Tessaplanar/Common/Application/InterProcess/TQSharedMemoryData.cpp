#include "Application/InterProcess/TQSharedMemoryData.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

LockResult TryLockSharedMutex(pthread_mutex_t& mutex)
{
    int result = pthread_mutex_trylock(&mutex);
    switch (result)
    {
    case 0:
        return LockResult::Locked;
    case EBUSY:
        return LockResult::Busy;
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
