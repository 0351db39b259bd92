/*
 * Gives tests a network of their own and a capture of the library's log. The capture is one text
 * for the whole process: the hook appends to it on the logging thread, Take swaps it out, and a
 * mutex covers both.
 */
#include "PrivateNetwork.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sched.h>
#include <unistd.h>

#include "ZentilStreamLog.h"

namespace streamtest
{
namespace
{
bool writeFile(const char* path, const std::string& text)
{
    int fd = ::open(path, O_WRONLY);
    if (fd < 0)
        return false;
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}

std::mutex logMutex;
std::string logText;

void hook(const char* line)
{
    std::lock_guard<std::mutex> lock(logMutex);
    logText += line;
}
} // namespace

std::string EnterPrivateNetwork()
{
    // Read before unshare, since afterwards the process has no mapped ids and these calls would no
    // longer give the outer ones.
    const unsigned uid = getuid(), gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
        return std::string("unshare: ") + std::strerror(errno);
    // The kernel refuses an unprivileged gid_map write until setgroups is denied, so this write
    // precedes the maps.
    writeFile("/proc/self/setgroups", "deny");
    if (!writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n") ||
        !writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n"))
        return "could not map the user into the namespace";
    int rc =
        std::system("ip link set lo up && ip link add v0 type veth peer name v1 && "
                    "ip addr add 192.168.1.20/24 brd + dev v0 && ip link set v0 up && ip link set v1 up");
    if (rc != 0)
        return "ip could not set up the namespace's interfaces";
    return {};
}

void StreamLogCapture::Install()
{
    ZentilStreamSetLogHook(hook);
}

std::string StreamLogCapture::Take()
{
    std::lock_guard<std::mutex> lock(logMutex);
    std::string text;
    text.swap(logText);
    return text;
}
} // namespace streamtest
