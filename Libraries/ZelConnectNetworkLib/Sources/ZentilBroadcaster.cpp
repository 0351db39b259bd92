/*
 * Announces the stream server by UDP on the IPv4 networks this machine is attached to. initSocket
 * must run first: it stores the name and tag, collects broadcast addresses and masks into two
 * parallel arrays and opens a non-blocking socket. broadcastDiscoveryMessage then builds one
 * datagram in a buffer kept between calls and sends it to each stored destination, changing only
 * the address and mask fields in between.
 */
#include "ZentilBroadcaster.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ZentilStreamConnection.h"
#include "ZentilStreamLog.h"
#include "ZentilStreamerProtocol.h"

using D = ZentilStreamerDiscovery;

namespace
{
// The address as a 32-bit number, first octet most significant, written little-endian.
void writeReversed(unsigned char* p, in_addr address)
{
    // Octets 10, 1, 2, 255 become the number 0x0A0102FF and are written as FF 02 01 0A. Shifting
    // gives this order whatever the machine's own byte order.
    std::uint32_t v = ntohl(address.s_addr);
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}
} // namespace

ZentilBroadcaster::ZentilBroadcaster() = default;

ZentilBroadcaster::~ZentilBroadcaster()
{
    if (socket_ >= 0)
        ::close(socket_);
    std::free(buffer_);
}

int ZentilBroadcaster::initSocket(const char* name, const unsigned char* tag)
{
    if (tag)
        std::memcpy(tag_, tag, sizeof tag_);
    // Cleared first, so a shorter name is padded with zeros and nothing of an earlier name
    // remains; a longer name is cut to the field.
    std::memset(serverName_, 0, sizeof serverName_);
    if (name)
        std::memcpy(serverName_, name, std::min(std::strlen(name), sizeof serverName_));
    if (setBroadcastAddress(D::kPort) != 0)
    {
        std::fputs("set broadcast address error\n", stderr);
        return -1;
    }
    int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0)
    {
        std::perror("socket");
        return -1;
    }
    // Stored before the options are set, so the destructor closes the socket even when a later
    // step fails.
    socket_ = s;
    int one = 1;
    // Without SO_BROADCAST the system refuses to send to a broadcast address.
    if (setsockopt(s, SOL_SOCKET, SO_BROADCAST, &one, sizeof one) != 0 ||
        setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
        setsockopt(s, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one) != 0)
    {
        std::perror("setsockopt");
        return -1;
    }
    // Non-blocking, so a full send queue makes sendto fail instead of stalling the calling thread.
    int flags = fcntl(s, F_GETFL, 0);
    if (flags < 0 || fcntl(s, F_SETFL, flags | O_NONBLOCK) < 0)
    {
        std::perror("fcntl");
        return -1;
    }
    return 0;
}

int ZentilBroadcaster::setBroadcastAddress(int port)
{
    // The port is put in network order here, once; the functions below pass it on and store it
    // unchanged.
    destinationCount_ =
        listIpAddresses(htons(static_cast<std::uint16_t>(port)), destinations_, masks_, kMaxDestinations);
    if (destinationCount_ == 0)
    {
        // No guessed network: announcing into someone else's subnet helps nobody.
        ZentilStreamLog("Could not find a local IPv4 network to announce on\n");
        return -1;
    }
    return 0;
}

int ZentilBroadcaster::listIpAddresses(int port, sockaddr_in* addresses, in_addr* masks, int maximum)
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return 0;
    int count = 0;
    for (const ifaddrs* e = list; e; e = e->ifa_next)
        if (!(e->ifa_flags & IFF_LOOPBACK))
            addBroadcastAddresses(e, port, addresses, masks, maximum, count);
    // Loopback is used only when no other interface gave an address, and the search stops at the
    // first one that fits. A machine without a network can thus still announce to itself.
    if (count == 0)
        for (const ifaddrs* e = list; e && count == 0; e = e->ifa_next)
            if (e->ifa_flags & IFF_LOOPBACK)
                addBroadcastAddresses(e, port, addresses, masks, maximum, count);
    freeifaddrs(list);
    return count;
}

void ZentilBroadcaster::addBroadcastAddresses(const ifaddrs* e, int port, sockaddr_in* addresses,
                                              in_addr* masks, int maximum, int& count)
{
    // getifaddrs may list an interface without an address, so the pointer is tested before its
    // family is read.
    if (!e->ifa_addr || !(e->ifa_flags & IFF_UP) || e->ifa_addr->sa_family != AF_INET || !e->ifa_netmask)
        return;
    sockaddr_in destination;
    std::memcpy(&destination, e->ifa_addr, sizeof destination);
    in_addr mask = reinterpret_cast<const sockaddr_in*>(e->ifa_netmask)->sin_addr;
    // Keeps the network bits and sets all host bits. With mask octet 240, host octet 37 gives 37 &
    // 240 = 32, then 32 | 15 = 47. Both values are in network order, so no conversion is needed.
    destination.sin_addr.s_addr = (destination.sin_addr.s_addr & mask.s_addr) | ~mask.s_addr;
    destination.sin_port = static_cast<in_port_t>(port);
    char dotted[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &destination.sin_addr, dotted, sizeof dotted);
    // Addresses beyond the maximum are logged and dropped; count never passes the size of the
    // arrays.
    if (count < maximum)
    {
        ZentilStreamLog("Adding broadcast address %s\n", dotted);
        addresses[count] = destination;
        masks[count] = mask;
        ++count;
    }
    else
        ZentilStreamLog("Failed to add broadcast address %s\n", dotted);
}

bool ZentilBroadcaster::allocDiscoveryBuffer(int tracks, int clients)
{
    int size = 312 + D::kTrackRecordSize * tracks + D::kClientRecordSize * clients;
    // The buffer only grows: a smaller message reuses it. After a failed allocation the size is 0,
    // so the next call tries again.
    if (buffer_ && bufferSize_ >= size)
        return true;
    std::free(buffer_);
    buffer_ = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(size)));
    bufferSize_ = buffer_ ? size : 0;
    return buffer_ != nullptr;
}

int ZentilBroadcaster::broadcastDiscoveryMessage(int tracks, const void* trackRecords, int clients,
                                                 const void* clientRecords)
{
    ++broadcasts_;
    if (tracks < 0 || clients < 0 || !allocDiscoveryBuffer(tracks, clients))
    {
        std::perror("buffer allocation error");
        return 0;
    }
    const int total = D::kHeaderSize + D::kTrackRecordSize * tracks + D::kClientRecordSize * clients;
    // The buffer still holds the previous message, so the header is cleared to leave unset fields
    // at zero. The records need no clearing, being overwritten in full.
    std::memset(buffer_, 0, D::kHeaderSize);
    ZentilWriteBE32(buffer_ + D::kId, kZentilDiscovery);
    ZentilWriteBE32(buffer_ + D::kLength, static_cast<std::uint32_t>(total));
    std::memcpy(buffer_ + D::kSenderTag, tag_, sizeof tag_);
    std::memcpy(buffer_ + D::kServerName, serverName_, sizeof serverName_);
    ZentilWriteBE32(buffer_ + D::kStreamPort, StreamServer::kServerPort);
    ZentilWriteBE32(buffer_ + D::kTrackCount, static_cast<std::uint32_t>(tracks));
    ZentilWriteBE32(buffer_ + D::kClientCount, static_cast<std::uint32_t>(clients));
    if (tracks)
        std::memcpy(buffer_ + D::kHeaderSize, trackRecords,
                    static_cast<std::size_t>(D::kTrackRecordSize * tracks));
    if (clients)
        std::memcpy(buffer_ + D::kHeaderSize + D::kTrackRecordSize * tracks, clientRecords,
                    static_cast<std::size_t>(D::kClientRecordSize * clients));
    if (broadcasts_ == 1)
        ZentilStreamLog("Broadcast discovery message to %d address\n", destinationCount_);
    int reached = 0;
    for (int i = 0; i < destinationCount_; ++i)
    {
        // Each network gets its own broadcast address and mask in the header; the rest of the
        // datagram is the same for all.
        writeReversed(buffer_ + D::kDestination, destinations_[i].sin_addr);
        writeReversed(buffer_ + D::kNetmask, masks_[i]);
        ssize_t sent =
            ::sendto(socket_, buffer_, static_cast<std::size_t>(total), 0,
                     reinterpret_cast<const sockaddr*>(&destinations_[i]), sizeof destinations_[i]);
        if (sent == total)
            ++reached;
        else
            std::perror("Sendto"); // one unreachable network must not silence the others
    }
    // Counts the destinations whose send took the whole datagram, which does not tell whether
    // anyone received it.
    return reached;
}
