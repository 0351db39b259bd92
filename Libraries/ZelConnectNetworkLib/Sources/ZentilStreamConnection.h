#pragma once

#include <netinet/in.h>

#include "SimpleZentilTimer.h"
#include "ZentilStreamerProtocol.h"

enum ConnectionMode
{
    kServerConnection = 0,
    kClientConnection = 1,
};

// Receive state of one connection.
struct ZentilStreamBuffer
{
    int received = 0; // bytes of the current message so far
    int state = 0;    // 0 waiting for a header, 1 reading the rest of a message
    int capacity = 0; // bytes allocated
    unsigned char* data = nullptr;
    long long lastReceive = 0; // clock of the last bytes received (client silence watch)
    long long started = 0;     // clock of the first bytes of the current message
};

// Host-order copy of a message header.
struct ZentilStreamerHeaderValues
{
    std::uint32_t id = 0;
    std::uint32_t length = 0;
    long long timeStamp = 0;
    std::uint32_t ackRequest = 0;
    std::uint32_t reserved = 0;
};

// The TCP endpoint of the stream: a server (the plug-in) that listens on port 3002 and sends
// every message to up to 10 receivers, or a client (Morvane) with one connection. Polled by its
// owner's loop through idleConnections; only the client's connect blocks (at most kConnectTimeout).
// One thread at a time; no lock.
class StreamServer
{
public:
    static constexpr int kServerPort = 3002;
    static constexpr int kMaxConnections = 10;
    static constexpr int kInitialBufferSize = 10000;
    static constexpr int kSocketReceiveBuffer = 40512;
    // Largest message a peer may announce; anything longer drops the connection. Each message id
    // has its own, smaller bounds (LengthBounds): a lying length must not swallow seconds of good
    // messages behind it.
    static constexpr std::uint32_t kMaxMessageLength = 4u << 20;
    static constexpr int kMaxAudioFrames = 8192;
    static constexpr int kMaxMIDIBytes = 1024;
    struct Bounds
    {
        std::uint32_t least, most;
    };
    static Bounds LengthBounds(std::uint32_t id);
    // Why an audio or MIDI message whose body header (and the header before it) is in, as received
    // (big-endian), cannot be used; null when it can.
    static const char* CheckAudioHeader(const unsigned char* message, std::uint32_t length);
    static const char* CheckMIDIHeader(const unsigned char* message, std::uint32_t length);
    // A client drops a server it has heard nothing from for longer than this, and, once a
    // keep-alive has come, a server whose next keep-alive is later than this.
    static constexpr long long kSilenceLimit = 5000000;
    static constexpr long long kKeepAliveLimit = 5000000;
    // A message whose first bytes came longer ago than this and is still not whole ends the
    // connection: a full audio block takes milliseconds on a network.
    static constexpr long long kMessageTimeLimit = 2000000;
    // A pass this long after the one before means the owner's loop was held up (a machine short
    // of memory or processors): the time it was away is not counted against the peer.
    static constexpr long long kLatePass = 1000000;
    static constexpr int kConnectTimeoutMs = 2000;

    explicit StreamServer(ConnectionMode mode);
    ~StreamServer();
    StreamServer(const StreamServer&) = delete;
    StreamServer& operator=(const StreamServer&) = delete;

    // Client: the server's address (only the IPv4 address is used) and port.
    int init(const sockaddr_in* server, int port);
    int init();
    void setNeedAcknowlegement(bool need) { needAck_ = need; }
    int getState() const { return state_; }
    bool idleConnections(bool reconnect);

    std::uint32_t getCurrentMessage() const { return currentId_; }
    int getCurrentLength() const { return currentLength_; }
    // Host-order words of the current message's body (bytes 32 onward).
    const int* getAudioHeader();
    unsigned char* getAudioData();
    int getAudioLength() const { return currentLength_ - ZentilStreamerAudio::kHeaderSize; }
    const int* getMIDIHeader();
    unsigned char* getMIDIData();
    int getMIDILength() const { return currentLength_ - ZentilStreamerMIDI::kHeaderSize; }
    ZentilStreamerHeaderValues getAcknowledgementHeader();

    int sendKeepAlive();
    int sendMIDI(long long timeStamp, int value, int length, const void* bytes);
    int sendAudio(long long timeStamp, int value1, int value2, int frames, int sampleRate, int channels,
                  int bitsPerSample, int length, const void* pcm);

    int getNbActiveConnections() const { return connectionCount_; }
    bool isConnected() const { return socket_ > 0; }
    int closeConnection(int socket, bool notify);
    // Client: drops the connection after a malformed message, logging why.
    void dropConnection(const char* reason);

    bool allocWriteMessageBuffer(int size);
    static bool allocReadMessageBuffer(ZentilStreamBuffer* buffer, int size);

    int getLastError() const { return lastError_; }
    int getLastSystemError() const { return lastSystemError_; }
    int getPort() const { return port_; }
    const sockaddr_in& getAddress() const { return address_; }
    // How long a client waits for any byte before it drops the server (tests shorten it).
    void setSilenceLimit(long long microseconds) { silenceLimit_ = microseconds; }
    // How long a client that has had a keep-alive waits for the next (tests shorten it).
    void setKeepAliveLimit(long long microseconds) { keepAliveLimit_ = microseconds; }
    // How long a started message may take to complete (tests shorten it).
    void setMessageTimeLimit(long long microseconds) { messageTimeLimit_ = microseconds; }
    int getMessagesReceived() const { return messagesReceived_; }

private:
    struct Connection
    {
        int socket = 0;
        ZentilStreamBuffer buffer;
    };

    int fail(int code);
    void acceptConnection();
    // Reads at most one message; true when it completed one for the caller.
    bool readConnection(int socket, ZentilStreamBuffer& buffer);
    // 1 bytes arrived, 0 nothing yet, -1 the connection was closed.
    int receive(int socket, ZentilStreamBuffer& buffer, int wanted);
    bool processMessage(int socket, ZentilStreamBuffer& buffer);
    void sendAcknowledgement(int socket, const unsigned char* header);
    int buildHeader(std::uint32_t id, int length, long long timeStamp);
    // One send of the write buffer: to the client's socket, or to one socket, or (socket -1)
    // to every connection of a server.
    int sendConnection(int length, int socket = -1);
    int sendTo(int socket, int length);
    void decodeWords(int count);
    void resetBuffer(ZentilStreamBuffer& buffer);
    void excuseLatePass(long long away);
    int findConnection(int socket) const;

    ConnectionMode mode_;
    sockaddr_in address_{};
    int port_ = 0;
    int socket_ = 0;
    int lastError_ = 0;
    int lastSystemError_ = 0;
    int state_ = 0;
    long long lastKeepAlive_ = 0;
    long long clock_ = 0;
    SimpleZentilTimer timer_;
    Connection connections_[kMaxConnections];
    int connectionCount_ = 0;
    ZentilStreamBuffer* current_ = nullptr; // buffer of the message processed last
    ZentilStreamBuffer clientBuffer_;
    bool headerConverted_ = false;
    bool needAck_ = false;
    int writeCapacity_ = 0;
    unsigned char* writeBuffer_ = nullptr;
    int messagesReceived_ = 0;
    long long bytesReceived_ = 0;
    std::uint32_t currentId_ = 0;
    int currentLength_ = 0;
    int words_[8] = {};
    long long silenceLimit_ = kSilenceLimit;
    long long keepAliveLimit_ = kKeepAliveLimit;
    long long messageTimeLimit_ = kMessageTimeLimit;
};
