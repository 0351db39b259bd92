#pragma once

#include "ZentilBroadcaster.h"

class StreamServer;

// The plug-in's server side of the stream: the discovery broadcaster and the stream server on
// TCP port 3002. Used by the plug-in's network thread only.
class ServerController
{
public:
    ServerController();
    ~ServerController();
    ServerController(const ServerController&) = delete;
    ServerController& operator=(const ServerController&) = delete;

    void init(const char* name, bool needAcknowledgement);
    void close() {}
    int sendDiscoveryMessage();
    bool idle();
    void processMessage(long long timeStamp);
    int sendMIDI(long long timeStamp, int value, int length, const void* bytes);
    int sendAudio(long long timeStamp, int value1, int value2, int frames, int sampleRate, int channels,
                  int bitsPerSample, int length, const void* pcm);
    int getNbActiveConnections() const;

    ZentilBroadcaster& GetBroadcaster() { return broadcaster_; }

private:
    ZentilBroadcaster broadcaster_;
    StreamServer* server_; // owned
    int processed_ = 0;
};
