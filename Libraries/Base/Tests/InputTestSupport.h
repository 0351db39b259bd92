#pragma once

#include <arpa/inet.h>
#include <cstddef>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <vector>

#include "Testing/CapturingTrace.h"
#include "Framework/Observer.h"
#include "Services/Channel.h"

namespace inputtest
{
using ::CapturingTrace;

// The abstract Unix-domain address of an instance claim's name (a NUL, then the name), as another
// run of the program binds or connects to it; its length.
inline socklen_t ClaimAddress(const std::string& name, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    name.copy(address.sun_path + 1, sizeof(address.sun_path) - 2);
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

// A UDP port of the loopback address taken as another program takes one, without address reuse:
// its number (0 when none could be taken). The caller closes `fd`.
inline int TakeLoopbackPort(int& fd)
{
    fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(a);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) != 0)
        return 0;
    return ntohs(a.sin_port);
}

// Installs a CapturingTrace for the scope and removes it afterwards.
struct ScopedTrace
{
    ScopedTrace()
    {
        trace = new CapturingTrace;
        Trace::Install(trace);
    }
    ~ScopedTrace() { Trace::Uninstall(); }
    CapturingTrace* trace;
};

// Counts notifications and remembers the value seen at each.
class RecordingObserver : public Observer
{
public:
    void ObserverUpdate(Observable& o, ObservableData*) override
    {
        values.push_back(static_cast<Channel&>(o).GetValue());
    }
    std::vector<float> values;
};
} // namespace inputtest
