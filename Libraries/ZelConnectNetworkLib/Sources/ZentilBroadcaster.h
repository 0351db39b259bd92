#pragma once

#include <netinet/in.h>

struct ifaddrs;

// Announces the plug-in's stream server by UDP broadcast to port 3001 on every local IPv4
// network (the loopback network only when there is no other). Destinations are found once, at
// set-up. Used by the plug-in's network thread only.
class ZentilBroadcaster
{
public:
    static constexpr int kMaxDestinations = 32;

    ZentilBroadcaster();
    ~ZentilBroadcaster();
    ZentilBroadcaster(const ZentilBroadcaster&) = delete;
    ZentilBroadcaster& operator=(const ZentilBroadcaster&) = delete;

    // Returns 0, or -1 at the first step that failed.
    int initSocket(const char* name, const unsigned char* tag = nullptr);
    int setBroadcastAddress(int port);
    int listIpAddresses(int port, sockaddr_in* addresses, in_addr* masks, int maximum);
    void addBroadcastAddresses(const ifaddrs* entry, int port, sockaddr_in* addresses, in_addr* masks,
                               int maximum, int& count);
    bool allocDiscoveryBuffer(int tracks, int clients);
    // Returns the number of destinations the announcement reached.
    int broadcastDiscoveryMessage(int tracks, const void* trackRecords, int clients,
                                  const void* clientRecords);

    int getDestinationCount() const { return destinationCount_; }
    const sockaddr_in& getDestination(int i) const { return destinations_[i]; }
    int getBroadcastCount() const { return broadcasts_; }

private:
    int socket_ = -1;
    sockaddr_in destinations_[kMaxDestinations]{};
    in_addr masks_[kMaxDestinations]{};
    int destinationCount_ = 0;
    unsigned char* buffer_ = nullptr;
    int bufferSize_ = 0;
    char serverName_[64]{};
    unsigned char tag_[8]{};
    int broadcasts_ = 0;
};
