#include "System/InstanceClaim.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace
{
// Every other run that finds the name taken connects once to learn who holds it; the holder
// answers each connection by closing it, on a thread of its own, so that its queue never fills:
// a full queue left the runs after the first few without the holder's process id.
class Answerer
{
public:
    explicit Answerer(int listening) : listening_(listening), stop_(eventfd(0, EFD_CLOEXEC))
    {
        if (stop_ < 0)
            return;
        try
        {
            thread_ = std::thread([this] { run(); });
        }
        catch (const std::exception&)
        {
        }
    }
    ~Answerer()
    {
        if (thread_.joinable())
        {
            eventfd_write(stop_, 1);
            thread_.join();
        }
        if (stop_ >= 0)
            close(stop_);
    }
    Answerer(const Answerer&) = delete;
    Answerer& operator=(const Answerer&) = delete;

private:
    void run()
    {
        pthread_setname_np(pthread_self(), "instance claim");
        for (;;)
        {
            pollfd fds[2] = {{listening_, POLLIN, 0}, {stop_, POLLIN, 0}};
            if (poll(fds, 2, -1) < 0)
            {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (fds[1].revents != 0)
                return;
            if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL))
                return;
            const int connection = accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (connection >= 0)
                close(connection);
        }
    }

    int listening_;
    int stop_;
    std::thread thread_;
};

struct Held
{
    int fd = -1;
    int count = 0;
    std::unique_ptr<Answerer> answerer; // while fd is open
};
// Room for the runs that start at the same moment, before the answerer closes their connections.
constexpr int kQueue = 16;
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

// The process listening on the address; 0 when it cannot be told (a holder that answers no
// connection, its queue full).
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
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd >= 0 &&
        (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 || listen(fd, kQueue) != 0))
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
    Held& claim = held[name];
    claim.fd = fd;
    claim.count = 1;
    if (fd >= 0)
        claim.answerer = std::make_unique<Answerer>(fd);
    return std::unique_ptr<InstanceClaim>(new InstanceClaim(name));
}

InstanceClaim::~InstanceClaim()
{
    std::lock_guard<std::mutex> lock(heldMutex);
    auto found = held.find(name_);
    if (found == held.end() || --found->second.count > 0)
        return;
    found->second.answerer.reset();
    if (found->second.fd >= 0)
        close(found->second.fd);
    held.erase(found);
}
