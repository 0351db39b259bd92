#pragma once

#include <list>
#include <netinet/in.h>
#include <string>
#include <vector>

// One announced stream server.
struct ServerReference
{
    sockaddr_in address{};            // source address of the announcement
    unsigned char announcement[96]{}; // datagram bytes 32-127: name first, stream port at byte 72
    unsigned char tag[8]{};           // datagram bytes 24-31
    unsigned char reserved[8]{};      // datagram bytes 120-127
    unsigned int netmask = 0;         // datagram bytes 116-119, host order
    bool seen = false;                // announced during the latest poll
    long long heard = 0;              // steady clock (microseconds) of the latest announcement

    const char* GetName() const { return reinterpret_cast<const char*>(announcement); }
    int GetStreamPort() const;
};

// Listens on UDP port 3001 for the plug-ins' discovery announcements and keeps the list of the
// servers that announced themselves (at most 10, one per IPv4 address and stream port; a server
// keeps the name it first announced). Polled by one thread.
class BroadcastListener
{
public:
    static constexpr int kMaxServers = 10;
    static constexpr int kDatagramBuffer = 1024;
    static constexpr int kMaxDatagramsPerPass = 256;
    // A server not heard for this long (plug-ins announce about once a second) leaves the list.
    static constexpr long long kServerAgeLimit = 10000000;

    BroadcastListener();
    ~BroadcastListener();
    BroadcastListener(const BroadcastListener&) = delete;
    BroadcastListener& operator=(const BroadcastListener&) = delete;

    int init();
    // One pass: reads every waiting datagram, up to kMaxDatagramsPerPass; true when one of them
    // was a valid announcement. A refusal is logged with its reason once a second per reason; the
    // others are counted in one line a second.
    bool processUDPMessages();
    void addServer(const sockaddr_in* from, const unsigned char* datagram);
    int getNumServers() const { return count_; }
    const ServerReference* getServer(const char* name) const;
    void GetServerNameList(std::list<std::string*>& names) const;
    std::vector<std::string> GetServerNames() const;
    void getServers(const ServerReference*& entries, unsigned long& count) const;
    void clearServerList();
    void clearServers() { count_ = 0; }
    // The server the user chose: its announcement takes the place of the server heard longest ago
    // when the list is full.
    void setWantedName(const std::string& name) { wantedName_ = name; }
    // How long a silent server stays listed (tests shorten it).
    void setServerAgeLimit(long long microseconds) { ageLimit_ = microseconds; }

    int getLastError() const { return lastError_; }
    int getLastSystemError() const { return lastSystemError_; }
    // Why the latest datagram was refused, or null when it was accepted.
    static const char* CheckAnnouncement(const unsigned char* datagram, long length);

private:
    int fail(int code);

    int socket_ = 0;
    int lastError_ = 0;
    int lastSystemError_ = 0;
    int datagramsReceived_ = 0;
    int bytesReceived_ = 0;
    sockaddr_in bindAddress_{};
    void forgetSilentServers(long long now);
    // Reads one waiting datagram: 1 an announcement, 0 something else, -1 nothing waiting.
    int readDatagram();
    void refused(const sockaddr_in& from, long length, const char* why);
    void reportRefusals(long long now);

    ServerReference servers_[kMaxServers];
    int count_ = 0;
    std::string wantedName_;
    // Refusals of the current one-second interval: the reasons already logged and the count of
    // the others.
    static constexpr int kReasons = 8;
    const char* loggedReasons_[kReasons] = {};
    unsigned long refusedUnlogged_ = 0;
    long long refusalInterval_ = 0;
    long long ageLimit_ = kServerAgeLimit;
};
