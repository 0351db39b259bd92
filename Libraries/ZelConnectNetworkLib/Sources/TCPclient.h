#pragma once

#include <list>
#include <string>
#include <vector>

class BroadcastListener;
class StreamServer;

// Morvane's side of the stream: the discovery listener and one client connection to the server
// announced under the wanted name. Turns received messages into MIDI bytes and audio blocks.
// Used by the network receive thread only.
class TCPclient
{
public:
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

private:
    void connectTo(const std::string& serverName);

    bool initialised_ = false;
    StreamServer* connection_ = nullptr;    // owned
    BroadcastListener* listener_ = nullptr; // owned
    std::vector<char> midi_;
};
