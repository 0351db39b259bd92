// The stream's receive pass: the input is what a peer sends down a connection, read by a client
// connection over loopback and consumed as the plug-in client consumes it. The harness runs in a
// network namespace of its own, so that the fixed stream port meets nothing else on the machine.
#include "PrivateNetwork.h"
#include "ZentilStreamConnection.h"
#include "ZentilStreamLog.h"
#include "ZentilStreamerProtocol.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
int listener = -1;

sockaddr_in Loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

volatile unsigned sink;

// What a consumer of the message reads: every byte the body header announces.
void Consume(StreamServer& client)
{
    unsigned sum = 0;
    switch (client.getCurrentMessage())
    {
    case kZentilMIDI:
    {
        const int* w = client.getMIDIHeader();
        if (w[0] < 0 || w[0] > client.getMIDILength())
            __builtin_trap();
        const unsigned char* bytes = client.getMIDIData();
        for (int i = 0; i < w[0]; ++i)
            sum += bytes[i];
        break;
    }
    case kZentilAudio:
    {
        const int* w = client.getAudioHeader();
        if (w[0] < 0 || w[0] > client.getAudioLength())
            __builtin_trap();
        const unsigned char* pcm = client.getAudioData();
        for (int i = 0; i < w[0]; ++i)
            sum += pcm[i];
        break;
    }
    default:
        break;
    }
    sink = sum;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const std::string why = streamtest::EnterPrivateNetwork();
    if (!why.empty())
    {
        std::fprintf(stderr, "fuzz_stream: no private network: %s\n", why.c_str());
        std::abort();
    }
    ZentilStreamSetLogHook([](const char*) {});
    listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    int one = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address = Loopback(StreamServer::kServerPort);
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 64) != 0)
        std::abort();
    return 0;
}

namespace
{
// A connection left over from an earlier input's failed attempt would take this input's bytes, and
// a full backlog makes the next connect wait for the kernel's retransmission (seconds).
void DropWaitingConnections()
{
    for (int stale; (stale = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK)) >= 0;)
    {
        linger reset{1, 0};
        setsockopt(stale, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        close(stale);
    }
}

// A client connection to the listener and the listener's end of it, or no client when the machine
// is too loaded for loopback to bring a connection up within several tries: the input is then
// skipped, as a missed connection says nothing about what the client reads. Each try has a client
// of its own, since a connection that failed once reports that failure from then on.
std::unique_ptr<StreamServer> Connect(int& peer)
{
    constexpr int kTries = 3, kWaitMs = 2000, kConnectAttempts = 200;
    sockaddr_in server = Loopback(0);
    for (int tries = 0; tries < kTries; ++tries)
    {
        auto client = std::make_unique<StreamServer>(kClientConnection);
        // A connection can still fail while the ports wait: try again before giving up.
        for (int attempt = 0; client && client->init(&server, StreamServer::kServerPort) != 0; ++attempt)
        {
            client =
                attempt + 1 < kConnectAttempts ? std::make_unique<StreamServer>(kClientConnection) : nullptr;
            DropWaitingConnections();
            usleep(10000);
        }
        if (!client)
            continue;
        pollfd waiting{listener, POLLIN, 0};
        if (poll(&waiting, 1, kWaitMs) == 1 &&
            (peer = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK)) >= 0)
            return client;
        DropWaitingConnections();
    }
    return nullptr;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DropWaitingConnections();
    int peer = -1;
    const std::unique_ptr<StreamServer> connected = Connect(peer);
    if (!connected)
    {
        std::fprintf(stderr, "fuzz_stream: no loopback connection came up, input skipped\n");
        return 0;
    }
    StreamServer& client = *connected;
    // Sends while the client reads, so that an input larger than the socket buffers gets through.
    size_t sent = 0;
    for (int idle = 0; client.isConnected() && idle < 64;)
    {
        if (sent < size)
        {
            const ssize_t n = send(peer, data + sent, size - sent, MSG_NOSIGNAL);
            if (n > 0)
                sent += static_cast<size_t>(n);
            else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                sent = size; // the client has closed: the rest of the input cannot go
        }
        else if (sent == size)
            ++sent; // all of it is on its way
        if (client.idleConnections(false))
        {
            Consume(client);
            idle = 0;
        }
        else if (sent > size)
            ++idle;
    }
    // The peer resets rather than closes: a closing handshake leaves the connection waiting in the
    // kernel for a minute, and a million of them would hold every client port.
    linger reset{1, 0};
    setsockopt(peer, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    close(peer);
    return 0;
}
