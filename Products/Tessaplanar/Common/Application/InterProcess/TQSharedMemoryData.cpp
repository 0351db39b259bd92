#include "Application/InterProcess/TQSharedMemoryData.h"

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

} // namespace TQ_IPC_DATA
