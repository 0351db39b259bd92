#include "System/InstanceClaim.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <map>
#include <mutex>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
struct Held
{
    int fd = -1;
    int count = 0;
};
std::mutex heldMutex;
std::map<std::string, Held> held; // under heldMutex

// The abstract address of a name: a NUL, then the name (cut to what the address holds).
socklen_t addressOf(const std::string& name, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    const std::size_t length = std::min(name.size(), sizeof(address.sun_path) - 1);
    std::memcpy(address.sun_path + 1, name.data(), length);
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
}

// The process listening on the address; 0 when it cannot be told. The holder never accepts: the
// connection waits in its queue until the system drops it with our socket, and a full queue only
// leaves the holder untold.
pid_t holderOf(const sockaddr_un& address, socklen_t length)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return 0;
    pid_t pid = 0;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0)
    {
        ucred credentials{};
        socklen_t size = sizeof(credentials);
        if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0)
            pid = credentials.pid;
    }
    close(fd);
    return pid;
}
} // namespace

std::unique_ptr<InstanceClaim> InstanceClaim::Take(const std::string& name, pid_t* holder)
{
    if (holder)
        *holder = 0;
    std::lock_guard<std::mutex> lock(heldMutex);
    auto found = held.find(name);
    if (found != held.end())
    {
        ++found->second.count;
        return std::unique_ptr<InstanceClaim>(new InstanceClaim(name));
    }
    sockaddr_un address;
    const socklen_t length = addressOf(name, address);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 || listen(fd, 4) != 0))
    {
        const bool taken = errno == EADDRINUSE;
        close(fd);
        fd = -1;
        if (taken)
        {
            if (holder)
                *holder = holderOf(address, length);
            return nullptr;
        }
    }
    // A claim the system could not make at all (no socket) keeps nothing from the caller.
    held[name] = {fd, 1};
    return std::unique_ptr<InstanceClaim>(new InstanceClaim(name));
}

InstanceClaim::~InstanceClaim()
{
    std::lock_guard<std::mutex> lock(heldMutex);
    auto found = held.find(name_);
    if (found == held.end() || --found->second.count > 0)
        return;
    if (found->second.fd >= 0)
        close(found->second.fd);
    held.erase(found);
}
