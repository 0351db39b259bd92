/*
 * Collects names and prefixes in one mutex-guarded registry, whose destructor unlinks the matching
 * shared-memory objects when static objects are destroyed at normal exit.
 */
#include "Testing/SharedMemoryNames.h"

#include <sys/mman.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <vector>

namespace
{

struct Names
{
    std::mutex mutex;
    std::vector<std::string> names, prefixes;
    ~Names()
    {
        // Only the process that made a name removes it (a forked peer ends with its own copy).
        if (getpid() != owner)
            return;
        // A name may never have been used for an object; shm_unlink then just fails, and the
        // result is ignored.
        for (const std::string& name : names)
        {
            shm_unlink(("/" + name).c_str());
            shm_unlink(("/" + name + ".lock").c_str());
        }
        std::error_code error;
        // With the error code, a folder that cannot be opened gives an empty loop instead of an
        // exception.
        for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", error))
        {
            const std::string file = entry.path().filename().string();
            for (const std::string& prefix : prefixes)
                if (file.compare(0, prefix.size(), prefix) == 0)
                    shm_unlink(("/" + file).c_str());
        }
    }
    pid_t owner = getpid();
};

Names& Registry()
{
    static Names names;
    return names;
}

} // namespace

std::string UniqueSharedMemoryName(const std::string& prefix)
{
    Names& r = Registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Names are never taken off the list, so its size numbers them: prefix "t_" in process 812
    // gives "t_812_1", then "t_812_2".
    const std::string name = prefix + std::to_string(getpid()) + "_" + std::to_string(r.names.size() + 1);
    r.names.push_back(name);
    return name;
}

void RemoveSharedMemoryAtExit(const std::string& prefix)
{
    // An empty prefix would match every object in /dev/shm, other programs' included.
    if (prefix.empty())
        return;
    Names& r = Registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.prefixes.push_back(prefix);
}
