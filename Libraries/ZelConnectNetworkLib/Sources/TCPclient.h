#pragma once

#include <list>
#include <netinet/in.h>
#include <string>
#include <vector>

class BroadcastListener;
class StreamServer;
struct ServerReference;

// Morvane's side of the stream: the discovery listener and one client connection to the server
// announced under the wanted name. Turns received messages into MIDI bytes and audio blocks.
// A server that refused a connect, or let it time out, is tried again only after a pause that
// grows with each failure (kFirstRetryDelay, doubled up to kLongestRetryDelay), and another
// server of the wanted name is preferred meanwhile; a failure is logged once per pause.
// Used by the network receive thread only.
class TCPclient
{
public:
    static constexpr long long kFirstRetryDelay = 1000000;
    static constexpr long long kLongestRetryDelay = 16000000;

    TCPclient();
    ~TCPclient();
    TCPclient(const TCPclient&) = delete;
    TCPclient& operator=(const TCPclient&) = delete;

    bool InitializeClient();
    void CloseClient();
    void ReceiveBroadcastedMessagesAndConnect(const std::string& serverName, bool forceReconnect,
                                              bool& discoveryReceived);
    bool rcvData(bool reconnect, char** audioData, int& audioBytes, int& frames, int& value2,
                 std::list<std::vector<char>>& midiMessages, int& trackNumber, int& sampleRate,
                 bool& audioReceived, bool& midiReceived);
    bool getServerNameList(std::list<std::string*>& names);
    bool IsConnected() const;

    StreamServer* GetConnection() { return connection_; }
    BroadcastListener* GetListener() { return listener_; }
    // Connects tried since the client was made.
    long GetConnectAttempts() const { return connectAttempts_; }

private:
    // A server whose last connect failed: when it may be tried again, and the pause after the next
    // failure.
    struct Failure
    {
        in_addr_t address = 0;
        int port = 0;
        long long retryAt = 0;
        long long delay = 0;
    };
    void connectTo(const std::string& serverName);
    // The server of that name to try now: one that never failed first, else the first whose pause
    // is over; null when every one of them waits.
    const ServerReference* pick(const std::string& serverName, long long now);
    Failure* failureOf(const ServerReference& server);
    void forgetUnlisted();

    std::vector<Failure> failures_;
    long connectAttempts_ = 0;
    bool initialised_ = false;
    StreamServer* connection_ = nullptr;    // owned
    BroadcastListener* listener_ = nullptr; // owned
    std::vector<char> midi_;
};
