/*
 * Sends and receives IPv4 datagrams on a non-blocking socket, with a wait that another thread can
 * end. The constructor does the whole setup and sets ready_ only at its end; a failure leaves
 * errno in error_, so callers check Ok before use. A reader alternates WaitReadable and RecvFrom,
 * while Wake makes the wait return early through the eventfd. Addresses and ports are in host byte
 * order at the interface and are swapped only around the system calls. The toolkit address
 * overloads convert and then use the GenericAddr ones.
 */
#include "SystemAdapters/OSX/OSXDatagramSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <wx/socket.h>

#include "Framework/Trace.h"

OSXDatagramSocket::OSXDatagramSocket(unsigned port, std::uint32_t bindAddress) : port_(static_cast<int>(port))
{
    socket_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    // Address reuse lets several of our sockets share a port. Port reuse is left off: on Linux it
    // would let another program bind the same port and take our datagrams.
    int on = 1;
    if (socket_ < 0 || setsockopt(socket_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)) != 0)
    {
        // Returning early leaks nothing: the destructor closes whichever descriptors were opened.
        error_ = errno;
        return;
    }
    // Beyond the system's limit where the process may (its own network namespace), else up to it;
    // less than asked is no error.
    int receiveBuffer = kReceiveBuffer;
    if (setsockopt(socket_, SOL_SOCKET, SO_RCVBUFFORCE, &receiveBuffer, sizeof(receiveBuffer)) != 0)
        setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer));
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(bindAddress);
    local.sin_port = htons(static_cast<std::uint16_t>(port));
    int flags = 0;
    // The chain stops at the first step that fails, so errno still belongs to that step when it is
    // saved below.
    if (bind(socket_, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0 ||
        (flags = fcntl(socket_, F_GETFL, 0)) < 0 || fcntl(socket_, F_SETFL, flags | O_NONBLOCK) != 0 ||
        setsockopt(socket_, SOL_SOCKET, SO_BROADCAST, &on, sizeof(on)) != 0 ||
        (wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) < 0)
    {
        error_ = errno;
        return;
    }
    ready_ = true;
}

OSXDatagramSocket::~OSXDatagramSocket()
{
    if (socket_ >= 0)
        close(socket_);
    if (wake_ >= 0)
        close(wake_);
}

// True when RecvFrom has something to fetch, a datagram or a pending error; false on timeout, on
// Wake or when poll fails. A signal restarts the wait with the full time.
bool OSXDatagramSocket::WaitReadable(int milliseconds)
{
    pollfd fds[2] = {{socket_, POLLIN, 0}, {wake_, POLLIN, 0}};
    int n = 0;
    do
        n = poll(fds, wake_ >= 0 ? 2 : 1, milliseconds);
    while (n < 0 && errno == EINTR);
    // Wake wins over a datagram that arrived at the same time; the datagram stays queued for the
    // next wait. The read resets the eventfd's counter, so several Wake calls made before it end
    // one wait, and without it each later wait would return at once.
    if (n > 0 && (fds[1].revents & POLLIN))
    {
        eventfd_t value = 0;
        eventfd_read(wake_, &value);
        return false;
    }
    // An error is read (and so cleared) by the next RecvFrom: a wait that ignored it would spin.
    return n > 0 && fds[0].revents != 0;
}

void OSXDatagramSocket::Wake()
{
    if (wake_ >= 0)
        eventfd_write(wake_, 1);
}

int OSXDatagramSocket::GetReceiveBufferSize() const
{
    int size = 0;
    socklen_t len = sizeof(size);
    return socket_ >= 0 && getsockopt(socket_, SOL_SOCKET, SO_RCVBUF, &size, &len) == 0 ? size : 0;
}

bool OSXDatagramSocket::Ok()
{
    return socket_ != 0 && ready_;
}

unsigned OSXDatagramSocket::GetBoundPort() const
{
    sockaddr_in a{};
    socklen_t len = sizeof(a);
    if (socket_ < 0 || getsockname(socket_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return 0;
    return ntohs(a.sin_port);
}

// Also returns 0 on failure, which looks the same as being bound to every interface.
std::uint32_t OSXDatagramSocket::GetBoundAddress() const
{
    sockaddr_in a{};
    socklen_t len = sizeof(a);
    if (socket_ < 0 || getsockname(socket_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return 0;
    return ntohl(a.sin_addr.s_addr);
}

// The time to live concerns only what this socket sends, so failing to set it is logged and the
// join goes on; the result tells only whether the membership was granted.
bool OSXDatagramSocket::JoinMulticastGroup(unsigned group)
{
    unsigned char ttl = 127;
    if (setsockopt(socket_, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof(ttl)) != 0)
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Error in OSXDatagramSocket: could not set TTL (error %d)",
                       errno);
    ip_mreq req{};
    req.imr_multiaddr.s_addr = htonl(group);
    // Leaves the choice of interface to the system, whatever address the socket is bound to.
    req.imr_interface.s_addr = htonl(INADDR_ANY);
    if (setsockopt(socket_, IPPROTO_IP, IP_ADD_MEMBERSHIP, &req, sizeof(req)) != 0)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__,
                       L"Error in OSXDatagramSocket: could not set IP_ADD_MEMBERSHIP (error %d)", errno);
        return false;
    }
    return true;
}

bool OSXDatagramSocket::SendBroadcast(unsigned port, void* data, unsigned length)
{
    GenericAddr a;
    a.address = INADDR_BROADCAST;
    a.port = static_cast<std::uint16_t>(port);
    return SendTo(a, data, length);
}

// True only when the whole datagram was accepted. As the socket does not block, a full send buffer
// also gives false rather than a wait.
bool OSXDatagramSocket::SendTo(const GenericAddr& address, void* data, unsigned length)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(address.address);
    to.sin_port = htons(address.port);
    ssize_t sent = sendto(socket_, data, length, 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    return sent >= 0 && static_cast<unsigned>(sent) == length;
}

// On entry length is the buffer's capacity, on return the bytes received, so callers must set it
// again before each call. An empty queue is no failure: it gives true with length 0 and leaves
// address untouched, and an empty datagram looks the same. A datagram longer than the buffer is
// cut to fit and its rest is lost.
bool OSXDatagramSocket::RecvFrom(GenericAddr& address, void* buffer, unsigned& length)
{
    sockaddr_in from{};
    socklen_t fromLen = sizeof(from);
    ssize_t got = recvfrom(socket_, buffer, length, 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
    if (got < 0)
    {
        if (errno == EAGAIN || errno == EWOULDBLOCK)
        {
            length = 0;
            return true;
        }
        return false;
    }
    length = static_cast<unsigned>(got);
    if (got > 0)
    {
        address.family = 2;
        address.address = ntohl(from.sin_addr.s_addr);
        address.port = ntohs(from.sin_port);
    }
    return true;
}

bool OSXDatagramSocket::SendTo(const wxIPV4address& address, void* data, unsigned length)
{
    GenericAddr a;
    in_addr parsed{};
    wxString host = address.IPAddress();
    // Only a dotted IPv4 text is accepted here; otherwise nothing is sent.
    if (inet_pton(AF_INET, host.utf8_str().data(), &parsed) != 1)
        return false;
    a.address = ntohl(parsed.s_addr);
    a.port = address.Service();
    return SendTo(a, data, length);
}

bool OSXDatagramSocket::RecvFrom(wxIPV4address& address, void* buffer, unsigned& length)
{
    GenericAddr a;
    if (!RecvFrom(a, buffer, length))
        return false;
    if (length > 0)
    {
        // The longest text is 15 characters, four numbers of three digits and three dots, plus the
        // terminator.
        char host[32];
        std::snprintf(host, sizeof(host), "%d.%d.%d.%d", (a.address >> 24) & 0xFF, (a.address >> 16) & 0xFF,
                      (a.address >> 8) & 0xFF, a.address & 0xFF);
        address.Hostname(wxString::FromUTF8(host));
        address.Service(a.port);
    }
    return true;
}
