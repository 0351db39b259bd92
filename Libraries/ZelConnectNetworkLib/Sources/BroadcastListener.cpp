/*
 * Listens for UDP announcements of stream servers and keeps a bounded list of those heard lately.
 * After init() has bound the socket, the caller runs processUDPMessages() again and again; each
 * pass drops silent servers, then reads waiting datagrams, checks them and adds or refreshes
 * entries. The first count_ elements of servers_ are the list, and the lookup methods read it
 * without changing it. Nothing here takes a lock, so passes and lookups must not overlap on
 * different threads.
 */
#include "BroadcastListener.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ListenAddress.h"
#include "ZentilStreamLog.h"
#include "ZentilStreamerProtocol.h"

using D = ZentilStreamerDiscovery;

namespace
{
long long SteadyMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

int ServerReference::GetStreamPort() const
{
    // The stored copy begins at the server name, so offsets within the datagram are reduced by
    // kServerName.
    return static_cast<int>(ZentilReadBE32(announcement + (D::kStreamPort - D::kServerName)));
}

BroadcastListener::BroadcastListener()
{
    bindAddress_.sin_family = AF_INET;
    bindAddress_.sin_addr.s_addr = htonl(INADDR_ANY);
    bindAddress_.sin_port = htons(D::kPort);
}

BroadcastListener::~BroadcastListener()
{
    if (socket_ > 0)
        ::close(socket_);
}

// Call it right after the failed system call, before anything else can change errno.
int BroadcastListener::fail(int code)
{
    lastError_ = code;
    lastSystemError_ = errno;
    return code;
}

int BroadcastListener::init()
{
    int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0)
        return fail(-1);
    // Stored before the remaining steps, so the destructor closes the socket even when one of them
    // fails.
    socket_ = s;
    int one = 1;
    // Both options have to be set before bind to let several listeners on one machine share the
    // port.
    if (setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0)
        return fail(-6);
    if (setsockopt(s, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one) != 0)
        return fail(-7);
    // Without O_NONBLOCK, recvfrom would stall the caller's pass once the queue is empty.
    int flags = fcntl(s, F_GETFL, 0);
    if (flags < 0 || fcntl(s, F_SETFL, flags | O_NONBLOCK) < 0)
        return fail(-4);
    // The listen address is asked for here, replacing the constructor's INADDR_ANY; it comes in
    // host byte order.
    bindAddress_.sin_addr.s_addr = htonl(ZentilListenAddress::Get());
    if (::bind(s, reinterpret_cast<const sockaddr*>(&bindAddress_), sizeof bindAddress_) != 0)
        return fail(-2);
    ZentilStreamLog("Discovery listening on %s:%d\n",
                    ZentilListenAddress::Text(ntohl(bindAddress_.sin_addr.s_addr)).c_str(),
                    ntohs(bindAddress_.sin_port));
    return 0;
}

// Returns null for a well-formed announcement, otherwise a string literal. refused() tells reasons
// apart by pointer, so each must stay a literal and not become a text built on the fly.
const char* BroadcastListener::CheckAnnouncement(const unsigned char* d, long length)
{
    if (length < D::kHeaderSize)
        return "shorter than its 128-byte header";
    // The sum is made in 64 bits so that huge record counts cannot wrap round to a matching
    // length. Bytes after the stated length are accepted: with no records the field must equal
    // kHeaderSize, though the datagram may be longer.
    std::uint32_t total = ZentilReadBE32(d + D::kLength);
    std::uint64_t records = std::uint64_t(ZentilReadBE32(d + D::kTrackCount)) * D::kTrackRecordSize +
                            std::uint64_t(ZentilReadBE32(d + D::kClientCount)) * D::kClientRecordSize;
    if (total < D::kHeaderSize || total > static_cast<std::uint64_t>(length) ||
        D::kHeaderSize + records != total)
        return "length field disagrees with the datagram or its record counts";
    // Later code reads the name as a C string, so a zero byte must lie within its field.
    if (std::memchr(d + D::kServerName, 0, D::kNameEnd + 4 - D::kServerName) == nullptr)
        return "server name not terminated";
    std::uint32_t port = ZentilReadBE32(d + D::kStreamPort);
    if (port == 0 || port > 65535)
        return "stream port out of range";
    return nullptr;
}

bool BroadcastListener::processUDPMessages()
{
    // The seen mark lasts for one pass: it ends up true just for servers heard in this one.
    for (ServerReference& s : servers_)
        s.seen = false;
    const long long now = SteadyMicroseconds();
    forgetSilentServers(now);
    reportRefusals(now);
    if (socket_ <= 0)
    {
        lastError_ = -5;
        return false;
    }
    bool accepted = false;
    // The limit keeps a steady flood of datagrams from holding the caller here.
    for (int i = 0; i < kMaxDatagramsPerPass; ++i)
    {
        const int result = readDatagram();
        // Only -1 ends the pass; an ignored datagram gives 0 and reading goes on.
        if (result < 0)
            break;
        accepted = accepted || result == 1;
    }
    return accepted;
}

int BroadcastListener::readDatagram()
{
    unsigned char datagram[kDatagramBuffer];
    sockaddr_in from{};
    socklen_t size = sizeof from;
    ssize_t n = ::recvfrom(socket_, datagram, sizeof datagram, 0, reinterpret_cast<sockaddr*>(&from), &size);
    if (n < 0)
    {
        // An empty queue or an interrupted call is normal and leaves the last error as it was.
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            fail(-3);
        return -1;
    }
    ++datagramsReceived_;
    bytesReceived_ += static_cast<int>(n);
    // Datagrams that are too short or start with another code are counted but not logged.
    if (n < 4 || ZentilReadBE32(datagram) != kZentilDiscovery)
        return 0;
    if (const char* why = CheckAnnouncement(datagram, n))
    {
        refused(from, static_cast<long>(n), why);
        return 0;
    }
    addServer(&from, datagram);
    return 1;
}

void BroadcastListener::refused(const sockaddr_in& from, long length, const char* why)
{
    reportRefusals(SteadyMicroseconds());
    // Slots fill from the front. A reason already there, or a new one when all are taken, is only
    // counted; a new one with a free slot is logged at once. Three equal refusals within an
    // interval thus give one line and a count of two.
    for (const char*& logged : loggedReasons_)
    {
        if (logged == why)
            break;
        if (logged)
            continue;
        logged = why;
        char dotted[INET_ADDRSTRLEN] = "";
        inet_ntop(AF_INET, &from.sin_addr, dotted, sizeof dotted);
        ZentilStreamLog("Ignored discovery message of %ld bytes from %s: %s\n", length, dotted, why);
        return;
    }
    ++refusedUnlogged_;
}

void BroadcastListener::reportRefusals(long long now)
{
    // Times are in microseconds, so the summary comes at most once a second, and each reason may
    // then be logged afresh.
    if (now - refusalInterval_ < 1000000)
        return;
    if (refusedUnlogged_ > 0)
        ZentilStreamLog("%lu more discovery datagrams ignored\n", refusedUnlogged_);
    refusedUnlogged_ = 0;
    for (const char*& logged : loggedReasons_)
        logged = nullptr;
    refusalInterval_ = now;
}

void BroadcastListener::forgetSilentServers(long long now)
{
    int kept = 0;
    for (int i = 0; i < count_; ++i)
    {
        if (now - servers_[i].heard > ageLimit_)
        {
            ZentilStreamLog("Server \"%s\" not heard for %lld us, removed from the list of servers\n",
                            servers_[i].GetName(), now - servers_[i].heard);
            continue;
        }
        // Survivors move down over the gaps in their old order, so a pointer obtained before the
        // pass may now show another server.
        if (kept != i)
            servers_[kept] = servers_[i];
        ++kept;
    }
    count_ = kept;
}

void BroadcastListener::addServer(const sockaddr_in* from, const unsigned char* datagram)
{
    const long long now = SteadyMicroseconds();
    // A server is its address and its stream port: an announcement of another port from the same
    // machine names another server, which must not hide the one already listed, nor be hidden.
    const int port = static_cast<int>(ZentilReadBE32(datagram + D::kStreamPort));
    for (int i = 0; i < count_; ++i)
        if (servers_[i].address.sin_addr.s_addr == from->sin_addr.s_addr &&
            servers_[i].GetStreamPort() == port)
        {
            // Only the mark and the time are renewed; name and netmask stay as first announced
            // until the entry is dropped.
            servers_[i].seen = true;
            servers_[i].heard = now;
            return;
        }
    int slot = count_;
    if (count_ >= kMaxServers)
    {
        // A full list takes only the wanted server, in the place of the one heard longest ago.
        const char* name = reinterpret_cast<const char*>(datagram + D::kServerName);
        if (wantedName_.empty() || wantedName_ != name)
            return;
        slot = -1;
        // Entries with the wanted name are passed over. With others heard at 50, 20 and 30, the
        // one at 20 gives way; if all have the wanted name, slot stays -1 and the list is
        // unchanged.
        for (int i = 0; i < count_; ++i)
            if (wantedName_ != servers_[i].GetName() &&
                (slot < 0 || servers_[i].heard < servers_[slot].heard))
                slot = i;
        if (slot < 0)
            return;
        ZentilStreamLog("Server list full: \"%s\" makes room for \"%s\"\n", servers_[slot].GetName(), name);
    }
    else
        ++count_;
    ServerReference& s = servers_[slot];
    // A reused slot still holds the former server, so it is reset first.
    s = ServerReference{};
    s.address = *from;
    std::memcpy(s.announcement, datagram + D::kServerName, sizeof s.announcement);
    std::memcpy(s.tag, datagram + D::kSenderTag, sizeof s.tag);
    std::memcpy(s.reserved, datagram + D::kReserved, sizeof s.reserved);
    s.netmask = ZentilReadBE32(datagram + D::kNetmask);
    s.seen = true;
    s.heard = now;
    char dotted[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &from->sin_addr, dotted, sizeof dotted);
    ZentilStreamLog("Received discovery message from %s adding to the list of servers\n", dotted);
}

const ServerReference* BroadcastListener::getServer(const char* name) const
{
    // Servers may share a name; the first in the list is returned, even if the latest pass did not
    // hear it.
    for (int i = 0; i < count_; ++i)
        if (std::strcmp(servers_[i].GetName(), name) == 0)
            return &servers_[i];
    return nullptr;
}

void BroadcastListener::GetServerNameList(std::list<std::string*>& names) const
{
    for (int i = 0; i < count_; ++i)
        if (servers_[i].seen)
            names.push_back(new std::string(servers_[i].GetName()));
}

std::vector<std::string> BroadcastListener::GetServerNames() const
{
    std::vector<std::string> names;
    for (int i = 0; i < count_; ++i)
        names.emplace_back(servers_[i].GetName());
    return names;
}

void BroadcastListener::getServers(const ServerReference*& entries, unsigned long& count) const
{
    // This hands out the array itself, not a copy: the next pass may move or replace its entries.
    entries = servers_;
    count = static_cast<unsigned long>(count_);
}

void BroadcastListener::clearServerList()
{
    // Just the marks are cleared: count_ stays, so GetServerNameList() gives nothing until servers
    // are heard again, while getServer() still finds them.
    for (ServerReference& s : servers_)
        s.seen = false;
}
