/*
 * Runs the streaming library's client, server, discovery listener and broadcaster over real
 * sockets, against each other or against peers that send hand-made bytes. The private network is
 * entered during static initialisation, and the fixture stops a test whose network could not be
 * made. Tests mostly drive the library by polling: they call one pass, nap for a millisecond and
 * give up after a bounded number of rounds, so nothing moves unless a test calls it. The outcome
 * is read from the objects' state and from the captured log, which Take empties, so a search sees
 * only lines logged since the previous Take.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <memory>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "BroadcastListener.h"
#include "ListenAddress.h"
#include "PrivateNetwork.h"
#include "TCPclient.h"
#include "ZentilBroadcaster.h"
#include "ZentilStreamConnection.h"
#include "ZentilStreamerProtocol.h"

using streamtest::StreamLogCapture;

namespace
{
// Every test of this program runs in its own network namespace (ports 3001 and 3002 are ours).
const std::string networkError = streamtest::EnterPrivateNetwork();

class StreamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps gtest from running the test body, so no test sends
        // broadcasts on the host's real network when the namespace could not be made.
        ASSERT_EQ(networkError, "");
        StreamLogCapture::Install();
        // The captured text belongs to the whole process; emptying it here keeps lines of the
        // previous test out of this one's searches.
        StreamLogCapture::Take();
    }
};

// Port 0 is passed where the port comes from elsewhere (init takes it as an argument) or where
// bind is to let the kernel pick one.
sockaddr_in loopback(int port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    return a;
}

// The length is written as given and nothing checks it against the bytes that follow, because
// several tests need it to be false. In a true message it counts these 32 bytes too: a bare
// keep-alive has length 32.
std::vector<unsigned char> header(std::uint32_t id, std::uint32_t length)
{
    std::vector<unsigned char> h(32, 0);
    ZentilWriteBE32(h.data(), id);
    ZentilWriteBE32(h.data() + 4, length);
    return h;
}

// A valid announcement without records: the whole datagram is the 128-byte header, and the track
// and client counts stay zero. Tests that need a bad one overwrite single fields of the result.
std::vector<unsigned char> announcement(const char* name, std::uint32_t port = 3002)
{
    std::vector<unsigned char> d(128, 0);
    ZentilWriteBE32(d.data(), 1);
    ZentilWriteBE32(d.data() + 4, 128);
    // Copies at most 64 bytes, so a longer name cannot run into the fields from byte 96 on; a
    // shorter one is padded with zeros.
    std::strncpy(reinterpret_cast<char*>(d.data() + 32), name, 64);
    ZentilWriteBE32(d.data() + 104, port);
    return d;
}

// The source address matters because the listener tells servers apart by it. Loopback accepts any
// 127.x.x.x address as a source, so one machine can play many servers.
void sendDatagram(const std::vector<unsigned char>& d, const char* from = "127.0.0.1")
{
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in source = loopback(0);
    inet_pton(AF_INET, from, &source.sin_addr);
    // Port 0 lets the kernel choose the source port; only the address is fixed.
    bind(s, reinterpret_cast<sockaddr*>(&source), sizeof source);
    sockaddr_in to = loopback(ZentilStreamerDiscovery::kPort);
    sendto(s, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    close(s);
}

// A failed assertion here returns from this helper only and the calling test goes on. MSG_NOSIGNAL
// turns a send to a closed connection into an error instead of a SIGPIPE that would end the test
// program.
void sendAll(int s, const std::vector<unsigned char>& bytes)
{
    ASSERT_EQ(send(s, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
}

// A stand-in for the plug-in's stream server: a plain socket listening on the stream port.
int ListenOnStreamPort()
{
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    // Lets the port be bound again while connections of an earlier test are still in TIME_WAIT;
    // without it the next test's bind could fail.
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address = loopback(StreamServer::kServerPort);
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 5) != 0)
    {
        close(listener);
        return -1;
    }
    return listener;
}

// Connects a client connection to the stand-in; the stand-in's end of it, or -1.
int ConnectTo(StreamServer& client, int listener)
{
    // One thread can play both ends because the kernel completes the connection from the listen
    // queue before accept is called. When init fails, accept is skipped, as it would block with
    // nothing queued.
    sockaddr_in server = loopback(0);
    if (client.init(&server, StreamServer::kServerPort) != 0)
        return -1;
    return accept(listener, nullptr, nullptr);
}

// A whole MIDI message is 48 bytes of header and 3 of data, hence the length 51. The word at byte
// 32 repeats the data size, and the client checks that it agrees with the length.
std::vector<unsigned char> midiMessage(unsigned char a, unsigned char b, unsigned char c)
{
    std::vector<unsigned char> m = header(kZentilMIDI, 51);
    m.resize(51, 0);
    ZentilWriteBE32(m.data() + 32, 3);
    m[48] = a;
    m[49] = b;
    m[50] = c;
    return m;
}

// One polling interval. A loop of 1000 rounds therefore lasts at least a second, which matters
// where a test waits for a time limit to pass.
void nap()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
} // namespace

TEST_F(StreamTest, ServerCarriesMidiAndLargeAudioToClientAndConsumesKeepAlives)
{
    // Held by pointer so that the server can be destroyed in the middle of the test while the
    // client lives on.
    auto owned = std::make_unique<StreamServer>(kServerConnection);
    StreamServer& server = *owned;
    ASSERT_EQ(server.init(), 0);
    StreamServer client(kClientConnection);
    sockaddr_in address = loopback(0);
    ASSERT_EQ(client.init(&address, StreamServer::kServerPort), 0);
    // The client's init leaves the connection waiting in the kernel's queue; the server has to be
    // polled before it counts it as active.
    for (int i = 0; i < 1000 && server.getNbActiveConnections() == 0; ++i, nap())
        server.idleConnections(false);
    ASSERT_EQ(server.getNbActiveConnections(), 1);

    const unsigned char note[3] = {0x90, 60, 127};
    // With its 72-byte header the message comes to 30000 bytes. The payload of 29928 bytes makes
    // 29928 / 4 = 7482 frames of two 16-bit channels.
    std::vector<unsigned char> pcm(30000 - 72);
    // The pattern runs through all 256 byte values before it repeats, so data shifted by anything
    // but a multiple of 256 bytes fails the comparison below.
    for (std::size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<unsigned char>(i * 7 + 3);
    // Keep-alives go out before and after the two real messages, so the client meets one in front
    // of a message and one with nothing behind it.
    server.sendKeepAlive();
    server.sendMIDI(0, 0, 3, note);
    server.sendAudio(0, 5, 9, static_cast<int>(pcm.size() / 4), 44100, 2, 16, static_cast<int>(pcm.size()),
                     pcm.data());
    server.sendKeepAlive();

    std::vector<std::uint32_t> ids;
    for (int i = 0; i < 2000 && ids.size() < 2; ++i, nap())
    {
        // False means this pass has no message for the caller. The continue still runs the loop's
        // nap and counts the round, so a lost message ends the loop instead of hanging it.
        if (!client.idleConnections(false))
            continue;
        ids.push_back(client.getCurrentMessage());
        if (client.getCurrentMessage() == kZentilMIDI)
        {
            EXPECT_EQ(client.getMIDIHeader()[0], 3);
            EXPECT_EQ(std::memcmp(client.getMIDIData(), note, 3), 0);
        }
        else
        {
            // The words come in the order of the wire, not of sendAudio's arguments: the byte
            // count is first and the rate stands before the frame count. They are compared as
            // plain ints, so the client has already converted them from big-endian.
            const int* w = client.getAudioHeader();
            EXPECT_EQ(w[0], static_cast<int>(pcm.size()));
            EXPECT_EQ(w[1], 5);
            EXPECT_EQ(w[2], 9);
            EXPECT_EQ(w[3], 44100);
            EXPECT_EQ(w[4], static_cast<int>(pcm.size() / 4));
            EXPECT_EQ(w[5], 2);
            EXPECT_EQ(w[6], 16);
            // Fatal, so that the comparison below does not read past a shorter block.
            ASSERT_EQ(client.getAudioLength(), static_cast<int>(pcm.size()));
            EXPECT_EQ(std::memcmp(client.getAudioData(), pcm.data(), pcm.size()), 0);
        }
    }
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{kZentilMIDI, kZentilAudio})) << "keep-alives never surface";
    // The second keep-alive may still be unread at this point; these passes take it in and must
    // report nothing.
    for (int i = 0; i < 50; ++i, nap())
        EXPECT_FALSE(client.idleConnections(false));

    // The server's close message ends the client's connection.
    owned.reset();
    // The client learns of the end only by reading, so it has to be polled until the close message
    // has been taken in.
    for (int i = 0; i < 500 && client.isConnected(); ++i, nap())
        client.idleConnections(false);
    EXPECT_FALSE(client.isConnected());
    EXPECT_EQ(client.getState(), 1);
    EXPECT_NE(StreamLogCapture::Take().find("Received close message"), std::string::npos);
}

namespace
{
// One row of the table below: the bytes a peer sends right after the connection is made, and how
// the client must react to them.
struct HostilePeer
{
    const char* what;
    std::vector<unsigned char> bytes;
    // The peer shuts its socket straight after the bytes, so the client meets the end of the
    // stream instead of silence.
    bool closeAfter;
    // A fragment to look for anywhere in the captured log, not a whole line.
    const char* logged;
    bool notified = false; // the client says goodbye with a close message
};

// Whether a 32-byte close message is among what the peer has been sent.
bool receivedClose(int peer)
{
    unsigned char buffer[4096];
    std::vector<unsigned char> got;
    // Makes at most 200 reads, waiting a millisecond after one that brings nothing. A result of 0
    // means that the client closed its end and all it sent has been read; an error is treated like
    // an empty read.
    for (int i = 0; i < 200; ++i)
    {
        const ssize_t n = recv(peer, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0)
            got.insert(got.end(), buffer, buffer + n);
        else if (n == 0)
            break;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Steps from message to message by their length fields, because other messages may precede the
    // close. A keep-alive of 32 bytes, for example, moves the position from 0 to 32, where the
    // next header starts.
    for (std::size_t at = 0; at + 32 <= got.size();)
    {
        const std::uint32_t length = ZentilReadBE32(got.data() + at + 4);
        if (ZentilReadBE32(got.data() + at) == kZentilClose && length == 32)
            return true;
        // A length below the header's own size cannot lead to a next message, and a length of 0
        // would keep the loop at the same place for ever.
        if (length < 32)
            return false;
        at += length;
    }
    return false;
}

// The length field inside the first part stays as it was; the caller picks it to match the joined
// size or not.
std::vector<unsigned char> concat(std::vector<unsigned char> a, const std::vector<unsigned char>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Cuts a message short while its header goes on declaring the full length. The count must not
// exceed the size, or resize would add zeros instead of cutting.
std::vector<unsigned char> firstBytes(std::vector<unsigned char> bytes, std::size_t count)
{
    bytes.resize(count);
    return bytes;
}

// The byte count in the audio header and the real payload are separate arguments so that they can
// disagree. With 4000 declared and a payload of 40, the message length is 72 + 40 = 112, which is
// true, while the count points far past its end.
std::vector<unsigned char> audioMessage(int declaredBytes, int rate, int frames, int payload)
{
    std::vector<unsigned char> m = header(kZentilAudio, static_cast<std::uint32_t>(72 + payload));
    m.resize(72 + static_cast<std::size_t>(payload), 0);
    const int words[7] = {declaredBytes, 0, 0, rate, frames, 2, 16};
    // Fills bytes 32 to 59; the rest of the audio header, up to byte 71, stays zero.
    for (int i = 0; i < 7; ++i)
        ZentilWriteBE32(m.data() + 32 + 4 * i, static_cast<std::uint32_t>(words[i]));
    return m;
}
} // namespace

// A peer that lies about lengths, closes mid-message or goes silent loses its connection with
// one log line; the client connects again at the next announcement and the next good message
// arrives whole.
TEST_F(StreamTest, ClientDropsHostilePeerAndReconnects)
{
    // The oversized rows send a header only, so the client has to refuse on the declared length
    // without waiting for a body. The expected texts pin the limits: 32844 is 72 + 8192 * 4 + 4,
    // one frame over the audio maximum, and 1073 is 48 + 1024 + 1, one byte over the MIDI maximum.
    // The row with 19 bytes of 0xff has a true length, 32 + 19 = 51, but a byte count of
    // 0xFFFFFFFF. The row that closes sends 172 of 1000 bytes.
    const HostilePeer cases[] = {
        {"length 0", header(kZentilAudio, 0), false, "message of 0 bytes"},
        {"length 20", header(kZentilMIDI, 20), false, "message of 20 bytes"},
        {"length 32 audio", header(kZentilAudio, 32), false, "message of 32 bytes"},
        {"keep-alive with a body", concat(header(kZentilKeepAlive, 40), std::vector<unsigned char>(8, 0)),
         false, "message of 40 bytes", true},
        {"audio longer than a block", header(kZentilAudio, 72 + StreamServer::kMaxAudioFrames * 4 + 4), false,
         "message of 32844 bytes", true},
        {"MIDI longer than MIDI", header(kZentilMIDI, 48 + StreamServer::kMaxMIDIBytes + 1), false,
         "message of 1073 bytes", true},
        // The audio header is checked as soon as it is in, not once the payload it announces came.
        {"audio header lies before its payload", firstBytes(audioMessage(4000, 44100, 1000, 40), 72), false,
         "byte count disagrees"},
        {"past the cap", header(kZentilAudio, StreamServer::kMaxMessageLength + 1), false,
         "message of 4194305 bytes", true},
        {"4 GiB", header(kZentilAudio, 0xFFFFFFFFu), false, "message of 4294967295 bytes", true},
        {"byte count past the message", audioMessage(4000, 44100, 1000, 40), false, "byte count disagrees"},
        {"sample rate 0", audioMessage(40, 0, 10, 40), false, "sample rate out of range"},
        {"MIDI count past the message", concat(header(kZentilMIDI, 51), std::vector<unsigned char>(19, 0xff)),
         false, "MIDI byte count disagrees"},
        {"closes mid-message", firstBytes(audioMessage(928, 44100, 232, 928), 172), true,
         "in the middle of a message"},
        {"silent mid-header", std::vector<unsigned char>(10, 0), false, "nothing received"},
    };

    // Stays open through all rows, because the client has to reach the same port a second time
    // after each drop.
    const int listener = ListenOnStreamPort();
    ASSERT_GE(listener, 0);

    for (const HostilePeer& c : cases)
    {
        SCOPED_TRACE(c.what);
        TCPclient client;
        client.InitializeClient();
        std::list<std::vector<char>> midi;
        char* audio = nullptr;
        int bytes, frames, value2, track, rate;
        bool audioIn, midiIn, discovery;
        // One turn of a receiver: it looks for announcements, connects if it should, then reads
        // the stream. Both calls are needed, since the first makes the connection and the second
        // notices that it has gone bad.
        auto pass = [&](bool announce)
        {
            if (announce)
                sendDatagram(announcement("Hostile"));
            nap();
            client.ReceiveBroadcastedMessagesAndConnect("Hostile", false, discovery);
            // Set again on every pass so that it holds for whichever connection is current. The
            // limit is in microseconds: 200 ms lets the silent row finish well within its 1000
            // passes.
            if (client.GetConnection())
                client.GetConnection()->setSilenceLimit(200000);
            client.rcvData(discovery, &audio, bytes, frames, value2, midi, track, rate, audioIn, midiIn);
        };
        for (int i = 0; i < 100 && !client.IsConnected(); ++i)
            pass(true);
        ASSERT_TRUE(client.IsConnected());
        // This accept blocks, but the client is known to be connected, so a connection is waiting
        // in the queue.
        int peer = accept(listener, nullptr, nullptr);
        ASSERT_GE(peer, 0);
        sendAll(peer, c.bytes);
        if (c.closeAfter)
            close(peer);
        // No announcement is sent here, so the client is given no fresh reason to connect while
        // the drop is awaited.
        for (int i = 0; i < 1000 && client.IsConnected(); ++i)
            pass(false);
        // Still connected, the next accept would wait for ever.
        ASSERT_FALSE(client.IsConnected());
        std::string log = StreamLogCapture::Take();
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        // Has to come before the peer's socket is closed, because the goodbye is read from that
        // socket.
        if (c.notified)
        {
            EXPECT_TRUE(receivedClose(peer));
        }
        // In the other rows the socket was closed above, and its number may by now belong to
        // another descriptor that a second close would shut.
        if (!c.closeAfter)
            close(peer);

        for (int i = 0; i < 100 && !client.IsConnected(); ++i)
            pass(true);
        ASSERT_TRUE(client.IsConnected()) << "connected again";
        peer = accept(listener, nullptr, nullptr);
        ASSERT_GE(peer, 0);
        // Bytes kept from the dropped connection, such as the 10 of the row that falls silent in
        // the header, would shift this message and spoil it.
        sendAll(peer, midiMessage(0x90, 64, 100));
        for (int i = 0; i < 500 && midi.empty(); ++i)
            pass(false);
        ASSERT_EQ(midi.size(), 1u);
        EXPECT_EQ(midi.front(), (std::vector<char>{char(0x90), 64, 100})) << "no half message carried over";
        close(peer);
    }
    close(listener);
}

// Once the server has sent a keep-alive, only keep-alives keep the connection: audio and MIDI
// alone do not, however much of them arrives.
TEST_F(StreamTest, ClientWhoHeardAKeepAliveNeedsTheNextOneInTime)
{
    const int listener = ListenOnStreamPort();
    ASSERT_GE(listener, 0);
    // 300 ms in microseconds; the loop below runs for up to 900 ms, three times the limit.
    const long long limit = 300000;
    struct Case
    {
        const char* what;
        bool keepAlives; // the peer goes on sending keep-alives besides its MIDI
        bool staysOpen;
    };
    for (const Case& c : {Case{"MIDI only after the first keep-alive", false, false},
                          Case{"keep-alives between the MIDI", true, true}})
    {
        SCOPED_TRACE(c.what);
        StreamServer client(kClientConnection);
        client.setKeepAliveLimit(limit);
        const int peer = ConnectTo(client, listener);
        ASSERT_GE(peer, 0);
        // This single keep-alive puts the client under the stricter rule; both cases send it.
        sendAll(peer, header(kZentilKeepAlive, 32));
        const auto start = std::chrono::steady_clock::now();
        auto last = start;
        int midi = 0;
        while (client.isConnected() &&
               std::chrono::steady_clock::now() - start < std::chrono::milliseconds(900))
        {
            const auto now = std::chrono::steady_clock::now();
            if (now - last > std::chrono::milliseconds(10))
            {
                last = now;
                // MSG_DONTWAIT keeps the only thread from blocking on a full socket, and a failed
                // send to a client that has just closed is simply not counted.
                if (send(peer, midiMessage(0x90, 60, 1).data(), 51, MSG_NOSIGNAL | MSG_DONTWAIT) == 51)
                    ++midi;
                if (c.keepAlives)
                    send(peer, header(kZentilKeepAlive, 32).data(), 32, MSG_NOSIGNAL | MSG_DONTWAIT);
            }
            client.idleConnections(false);
            nap();
        }
        // Shows that the drop came in spite of traffic: at one message about every 10 ms, some 30
        // fit into the 300 ms before the limit ends the connection.
        EXPECT_GT(midi, 20);
        EXPECT_EQ(client.isConnected(), c.staysOpen);
        const std::string log = StreamLogCapture::Take();
        EXPECT_EQ(log.find("Connection is closed") != std::string::npos, !c.staysOpen) << log;
        close(peer);
    }
    close(listener);
}

// A client held up longer than its limits (a machine short of memory stops the receiving thread for
// seconds) finds what the peer sent meanwhile in the socket and keeps the connection; a peer that
// then goes quiet is still dropped.
TEST_F(StreamTest, AClientHeldUpReadsWhatCameMeanwhileAndKeepsTheConnection)
{
    const int listener = ListenOnStreamPort();
    ASSERT_GE(listener, 0);
    const long long limit = 300000;
    // The message has 72 + 928 = 1000 bytes. Cut at 100, it leaves the client with a complete
    // audio header and 28 bytes of payload when the hold-up starts.
    const std::vector<unsigned char> audio = audioMessage(928, 44100, 232, 928);
    const std::vector<unsigned char> audioRest(audio.begin() + 100, audio.end());
    struct Case
    {
        const char* what;
        std::vector<unsigned char> first;  // sent and read before the hold-up
        std::vector<unsigned char> during; // sent while the client is held up
        bool repeated;                     // every 100 ms of it, else once at its start
    };
    for (const Case& c :
         {Case{"keep-alives", header(kZentilKeepAlive, 32), header(kZentilKeepAlive, 32), true},
          Case{"MIDI without keep-alives", midiMessage(0x90, 60, 1), midiMessage(0x90, 61, 1), true},
          Case{"an audio block cut by the hold-up", firstBytes(audio, 100), audioRest, false}})
    {
        SCOPED_TRACE(c.what);
        StreamServer client(kClientConnection);
        // All three limits are shortened, because the hold-up outlasts each of them and none may
        // end the connection while unread bytes wait in the socket.
        client.setKeepAliveLimit(limit);
        client.setSilenceLimit(limit);
        client.setMessageTimeLimit(limit);
        const int peer = ConnectTo(client, listener);
        ASSERT_GE(peer, 0);
        sendAll(peer, c.first);
        // Polls long enough to take in the first bytes, so that the client's clocks are running
        // and, in the audio case, a message is half read.
        for (int i = 0; i < 50; ++i, nap())
            client.idleConnections(false);
        ASSERT_TRUE(client.isConnected());
        // The hold-up: 15 sleeps of 100 ms without a single client call make 1.5 s, five times the
        // limits. The audio rest is sent after the first sleep and lies unread for the other 1.4
        // s.
        for (int i = 0; i < 15; ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (i == 0 || c.repeated)
                sendAll(peer, c.during);
        }
        int audioBlocks = 0;
        const auto start = std::chrono::steady_clock::now();
        // Polls for only 200 ms, less than the 300 ms limits, so the peer's present quiet cannot
        // yet be a reason to drop it.
        while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(200))
        {
            if (client.idleConnections(false) && client.getCurrentMessage() == kZentilAudio)
                ++audioBlocks;
            nap();
        }
        EXPECT_TRUE(client.isConnected()) << StreamLogCapture::Take();
        // Only the audio case expects a block, and exactly one, which proves that the two parts
        // were joined across the hold-up.
        EXPECT_EQ(audioBlocks, c.during == audioRest ? 1 : 0);
        // The peer sends nothing more, and 1000 rounds last at least a second, well past the
        // limits.
        for (int i = 0; i < 1000 && client.isConnected(); ++i, nap())
            client.idleConnections(false);
        EXPECT_FALSE(client.isConnected()) << "a quiet peer is dropped";
        StreamLogCapture::Take();
        close(peer);
    }
    close(listener);
}

// A server that starts a message and then drips it a byte at a time loses the connection once the
// message has taken too long, though bytes keep coming.
TEST_F(StreamTest, AMessageThatTakesTooLongEndsTheConnection)
{
    const int listener = ListenOnStreamPort();
    ASSERT_GE(listener, 0);
    StreamServer client(kClientConnection);
    // Only this limit is shortened; the steady drip is there to keep silence from being the reason
    // for the drop.
    client.setMessageTimeLimit(300000);
    const int peer = ConnectTo(client, listener);
    ASSERT_GE(peer, 0);
    const std::vector<unsigned char> message = audioMessage(928, 44100, 232, 928);
    // The complete, valid audio header goes first, so the header checks pass and only the payload
    // is outstanding.
    sendAll(peer, firstBytes(message, 72));
    std::size_t sent = 72;
    const auto start = std::chrono::steady_clock::now();
    auto last = start;
    while (client.isConnected() && std::chrono::steady_clock::now() - start < std::chrono::seconds(2))
    {
        const auto now = std::chrono::steady_clock::now();
        // At one byte per 20 ms, no more than about 100 of the 928 payload bytes can go out in the
        // 2 s of the loop. The message therefore cannot complete, and only the time limit can end
        // the connection.
        if (now - last > std::chrono::milliseconds(20) && sent < message.size())
        {
            last = now;
            send(peer, message.data() + sent++, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        EXPECT_FALSE(client.idleConnections(false));
        nap();
    }
    EXPECT_FALSE(client.isConnected());
    const std::string log = StreamLogCapture::Take();
    EXPECT_NE(log.find("not completed"), std::string::npos) << log;
    close(peer);
    close(listener);
}

// A client made long before it connects (the program waits for the plug-in's announcement) starts
// its silence count at the connection, not at its own creation.
TEST_F(StreamTest, FirstConnectionAfterALongWaitIsKept)
{
    const int listener = ListenOnStreamPort();
    ASSERT_GE(listener, 0);
    StreamServer client(kClientConnection);
    client.setSilenceLimit(200000);
    // Twice the silence limit: a count that began with the object would have run out before the
    // connection is made.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const int peer = ConnectTo(client, listener);
    ASSERT_GE(peer, 0);
    // About 20 ms of polling, far below the 200 ms limit, yet enough for an expired count to show.
    for (int i = 0; i < 20; ++i, nap())
        client.idleConnections(false);
    EXPECT_TRUE(client.isConnected()) << StreamLogCapture::Take();
    close(peer);
    close(listener);
}

// With a listen address, the discovery listener and the server's stream port are reached on that
// address only (the private network's loopback answers all of 127/8).
TEST_F(StreamTest, ListeningSocketsBindTheChosenAddressOnly)
{
    ZentilListenAddress::Set(0x7F000002); // 127.0.0.2
    // The chosen address holds for the whole process. Resetting it in a destructor also covers a
    // fatal assertion that leaves the test early; otherwise later tests would bind to 127.0.0.2.
    struct Reset
    {
        ~Reset() { ZentilListenAddress::Set(0); }
    } reset;

    BroadcastListener listener;
    ASSERT_EQ(listener.init(), 0);
    StreamServer server(kServerConnection);
    ASSERT_EQ(server.init(), 0);
    const std::string log = StreamLogCapture::Take();
    EXPECT_NE(log.find("Discovery listening on 127.0.0.2:3001"), std::string::npos) << log;
    EXPECT_NE(log.find("Listening to connection on 127.0.0.2:3002"), std::string::npos) << log;

    // Unlike sendDatagram, this varies the destination and leaves the source to the kernel.
    auto sendTo = [](const char* to)
    {
        const std::vector<unsigned char> d = announcement("chosen");
        int s = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in target = loopback(ZentilStreamerDiscovery::kPort);
        inet_pton(AF_INET, to, &target.sin_addr);
        sendto(s, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&target), sizeof target);
        close(s);
    };
    auto heard = [&]
    {
        for (int i = 0; i < 50; ++i, nap())
            if (listener.processUDPMessages())
                return true;
        return false;
    };
    // The wrong address goes first, so that nothing accepted earlier can be mistaken for it.
    sendTo("127.0.0.1");
    EXPECT_FALSE(heard());
    sendTo("127.0.0.2");
    EXPECT_TRUE(heard());

    StreamServer elsewhere(kClientConnection);
    sockaddr_in address = loopback(0);
    EXPECT_NE(elsewhere.init(&address, StreamServer::kServerPort), 0);
    StreamServer chosen(kClientConnection);
    inet_pton(AF_INET, "127.0.0.2", &address.sin_addr);
    ASSERT_EQ(chosen.init(&address, StreamServer::kServerPort), 0);
    for (int i = 0; i < 1000 && server.getNbActiveConnections() == 0; ++i, nap())
        server.idleConnections(false);
    EXPECT_EQ(server.getNbActiveConnections(), 1);
}

TEST_F(StreamTest, ListenerChecksAnnouncementsAndKeepsFirstNamePerServer)
{
    BroadcastListener listener;
    ASSERT_EQ(listener.init(), 0);
    // True as soon as a pass accepts an announcement, false after 50 passes without one. A refusal
    // thus costs at least 50 ms, which gives the datagram time to arrive.
    auto poll = [&]
    {
        for (int i = 0; i < 50; ++i, nap())
            if (listener.processUDPMessages())
                return true;
        return false;
    };

    std::vector<unsigned char> unterminated = announcement("x");
    // Writes bytes 32 to 99 and so also covers byte 96, where the zero that ends a full-length
    // name would stand.
    std::memset(unterminated.data() + 32, 'A', 68);
    std::vector<unsigned char> badLength = announcement("x");
    ZentilWriteBE32(badLength.data() + 4, 4000);
    std::vector<unsigned char> records = announcement("x");
    // Two track records are announced but none follow: the datagram would need 128 + 2 * 96 = 320
    // bytes and has 128.
    ZentilWriteBE32(records.data() + 108, 2);
    std::vector<unsigned char> otherId = announcement("x");
    ZentilWriteBE32(otherId.data(), 2);
    std::vector<unsigned char> truncated = announcement("x");
    truncated.resize(100);
    // Besides the fields spoiled above, these include ports on both sides of the valid range. Cut
    // to 16 bits, 70000 would pass as 4464, so the check has to see the full value. The last
    // datagram is too short even for its id.
    const std::vector<unsigned char> refused[] = {truncated,
                                                  badLength,
                                                  records,
                                                  unterminated,
                                                  announcement("x", 0),
                                                  announcement("x", 70000),
                                                  otherId,
                                                  std::vector<unsigned char>(2, 0)};
    for (const auto& d : refused)
    {
        sendDatagram(d);
        EXPECT_FALSE(poll());
    }
    EXPECT_EQ(listener.getNumServers(), 0);
    std::string log = StreamLogCapture::Take();
    EXPECT_NE(log.find("shorter than its 128-byte header"), std::string::npos) << log;
    EXPECT_NE(log.find("server name not terminated"), std::string::npos);
    EXPECT_NE(log.find("stream port out of range"), std::string::npos);

    // A 64-byte name is still a terminated text: byte 96 is zero.
    std::string longName(64, 'n');
    sendDatagram(announcement(longName.c_str(), 4321));
    ASSERT_TRUE(poll());
    // The same address and stream port as before, so this counts as the same server and adds no
    // entry.
    sendDatagram(announcement("Renamed", 4321));
    ASSERT_TRUE(poll());
    ASSERT_EQ(listener.getNumServers(), 1);
    ASSERT_NE(listener.getServer(longName.c_str()), nullptr);
    EXPECT_EQ(listener.getServer(longName.c_str())->GetStreamPort(), 4321);
    EXPECT_EQ(listener.getServer("Renamed"), nullptr) << "a server keeps its first name";
    // Another stream port of the same machine is another server.
    sendDatagram(announcement("Other", 3002));
    ASSERT_TRUE(poll());
    ASSERT_EQ(listener.getNumServers(), 2);
    ASSERT_NE(listener.getServer("Other"), nullptr);

    // Two servers are listed already, so s2 to s9 fill the ten places and s10 and s11 find none.
    // The poll still returns true for those two: it reports a valid announcement, not a new entry.
    for (int i = 2; i <= 11; ++i)
    {
        std::string from = "127.0.0." + std::to_string(i);
        sendDatagram(announcement(("s" + std::to_string(i)).c_str()), from.c_str());
        ASSERT_TRUE(poll());
    }
    EXPECT_EQ(listener.getNumServers(), 10);
    EXPECT_EQ(listener.getServer("s11"), nullptr) << "no eleventh server";
    std::list<std::string*> names;
    listener.GetServerNameList(names);
    // The latest poll heard s11, which has no place in the list, so no listed server was seen in
    // it.
    ASSERT_EQ(names.size(), 0u) << "only servers seen in the latest poll";
    sendDatagram(announcement("again"), "127.0.0.3");
    ASSERT_TRUE(poll());
    listener.GetServerNameList(names);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(*names.front(), "s3");
    // The list is filled with strings that the caller has to delete.
    for (std::string* n : names)
        delete n;
}

// Ten addresses that announced once do not hold the list for ever: servers not heard for a while
// age out, and the server the user wants always finds a place, even in a full list.
TEST_F(StreamTest, ListenerForgetsSilentServersAndMakesRoomForTheWantedOne)
{
    BroadcastListener listener;
    ASSERT_EQ(listener.init(), 0);
    // Half a second in microseconds. It has to outlast the filling below, or early servers would
    // age out before the list is full.
    listener.setServerAgeLimit(500000);
    auto poll = [&]
    {
        for (int i = 0; i < 50; ++i, nap())
            if (listener.processUDPMessages())
                return true;
        return false;
    };
    // Fills the list from ten source addresses in ascending order, which makes s2 the server heard
    // longest ago.
    auto fill = [&]
    {
        for (int i = 2; i <= 11; ++i)
        {
            sendDatagram(announcement(("s" + std::to_string(i)).c_str()),
                         ("127.0.0." + std::to_string(i)).c_str());
            ASSERT_TRUE(poll());
        }
        ASSERT_EQ(listener.getNumServers(), BroadcastListener::kMaxServers);
    };
    // An assertion inside the lambda leaves only the lambda; this wrapper ends the test as well
    // when the filling fails.
    ASSERT_NO_FATAL_FAILURE(fill());
    sendDatagram(announcement("newcomer"), "127.0.0.12");
    poll();
    EXPECT_EQ(listener.getServer("newcomer"), nullptr) << "a full list of live servers takes no other";

    // The wanted server takes the place of the one heard longest ago.
    listener.setWantedName("wanted");
    sendDatagram(announcement("wanted"), "127.0.0.13");
    ASSERT_TRUE(poll());
    EXPECT_NE(listener.getServer("wanted"), nullptr);
    EXPECT_EQ(listener.getServer("s2"), nullptr);
    EXPECT_EQ(listener.getNumServers(), BroadcastListener::kMaxServers);

    // Silent for longer than the limit, the others go; a later announcement is listed.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    sendDatagram(announcement("late"), "127.0.0.14");
    ASSERT_TRUE(poll());
    EXPECT_NE(listener.getServer("late"), nullptr);
    EXPECT_EQ(listener.getServer("s5"), nullptr);
    // The wanted server was silent for the same 700 ms and is gone too: being wanted wins a place
    // but does not exempt it from ageing.
    EXPECT_EQ(listener.getNumServers(), 1);
    EXPECT_NE(StreamLogCapture::Take().find("not heard"), std::string::npos);
}

// A server of the wanted name that refuses is asked again after a pause that grows (1 s, then 2 s),
// its failure logged once per pause; another server of that name, once heard, is connected to at
// once, and the connection is logged when it is up.
TEST_F(StreamTest, ClientBacksOffFromARefusingServerAndTakesAnotherOfTheWantedName)
{
    TCPclient client;
    ASSERT_TRUE(client.InitializeClient());
    bool discovery = false;
    // Polls for the given time but returns as soon as the client is connected. With announceDead
    // it keeps announcing a server on port 3999, where nothing listens.
    const auto pollFor = [&](int milliseconds, bool announceDead)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        auto nextAnnouncement = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() < end && !client.IsConnected())
        {
            if (announceDead && std::chrono::steady_clock::now() >= nextAnnouncement)
            {
                sendDatagram(announcement("wanted", 3999));
                // Advances from the planned time, not the present one, so a slow pass does not
                // make the announcements drift.
                nextAnnouncement += std::chrono::milliseconds(500);
            }
            client.ReceiveBroadcastedMessagesAndConnect("wanted", false, discovery);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    };
    pollFor(2500, true);
    EXPECT_FALSE(client.IsConnected());
    EXPECT_EQ(client.GetConnectAttempts(), 2) << "at once, then a second later; the next is due at 3 s";
    std::string log = StreamLogCapture::Take();
    EXPECT_EQ(log.find("Open Connection"), std::string::npos) << log;
    EXPECT_NE(
        log.find("Could not connect to \"wanted\" at 127.0.0.1:3999 (Connection refused); next try in 1 s"),
        std::string::npos)
        << log;
    EXPECT_NE(log.find("next try in 2 s"), std::string::npos) << log;

    // The plug-in itself: the same machine and name, its own stream port.
    const int listener = ListenOnStreamPort();
    ASSERT_GE(listener, 0);
    sendDatagram(announcement("wanted"));
    // The refusing server's pause still has about half a second to run, so a connection within 200
    // ms shows that the pause does not hold back the other server.
    pollFor(200, false);
    EXPECT_TRUE(client.IsConnected());
    EXPECT_EQ(client.GetConnectAttempts(), 3);
    log = StreamLogCapture::Take();
    EXPECT_NE(log.find("Open Connection with 127.0.0.1"), std::string::npos) << log;
    EXPECT_EQ(log.find("Could not connect"), std::string::npos) << log;
    client.CloseClient();
    close(listener);
}

// A flood of bad datagrams neither hides the good announcement behind it nor fills the log: a pass
// reads every waiting datagram (up to a bound), and refusals of one kind are logged once, then
// counted in one line a second.
TEST_F(StreamTest, ListenerDrainsAFloodAndCountsItsRefusals)
{
    BroadcastListener listener;
    ASSERT_EQ(listener.init(), 0);
    std::vector<unsigned char> truncated = announcement("x");
    truncated.resize(100);
    for (int i = 0; i < 100; ++i)
        sendDatagram(truncated);
    sendDatagram(announcement("behind the flood"));
    // Gives the whole flood time to queue in the listener's socket before the first pass.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    bool accepted = false;
    // Three passes for 101 datagrams: a listener that read one datagram per pass would not get to
    // the good one.
    for (int i = 0; i < 3 && !accepted; ++i)
        accepted = listener.processUDPMessages();
    EXPECT_TRUE(accepted);
    EXPECT_NE(listener.getServer("behind the flood"), nullptr);
    std::string log = StreamLogCapture::Take();
    int lines = 0;
    // Counts the lines by searching on from one character past the previous match.
    for (std::size_t at = log.find("Ignored discovery message"); at != std::string::npos;
         at = log.find("Ignored discovery message", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1) << log;
    // Longer than the one-second interval of the summary. The next pass finds no new datagram but
    // still has to write the count: 100 refusals less the one already logged make 99.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    listener.processUDPMessages();
    log = StreamLogCapture::Take();
    EXPECT_NE(log.find("99 more discovery datagrams ignored"), std::string::npos) << log;
}

TEST_F(StreamTest, BroadcasterAnnouncesOnEachNetworkAndNeverGuesses)
{
    BroadcastListener listener;
    ASSERT_EQ(listener.init(), 0);
    ZentilBroadcaster broadcaster;
    ASSERT_EQ(broadcaster.initSocket("ZentilConnect test"), 0);
    // The namespace has loopback and v0 with an address, while v1 has none, so one destination
    // remains when loopback is left out.
    ASSERT_EQ(broadcaster.getDestinationCount(), 1) << "the loopback network only when there is no other";
    char dotted[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &broadcaster.getDestination(0).sin_addr, dotted, sizeof dotted);
    EXPECT_STREQ(dotted, "192.168.1.255");
    EXPECT_EQ(ntohs(broadcaster.getDestination(0).sin_port), 3001);

    // A second, ordinary UDP socket on the discovery port shows the datagram as sent. Sharing the
    // port has to be allowed before bind, and a broadcast reaches both this socket and the
    // listener's.
    int raw = socket(AF_INET, SOCK_DGRAM, 0);
    int one = 1;
    setsockopt(raw, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
    setsockopt(raw, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in any = loopback(3001);
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(bind(raw, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);

    EXPECT_EQ(broadcaster.broadcastDiscoveryMessage(0, nullptr, 0, nullptr), 1);
    unsigned char datagram[1024];
    ssize_t n = -1;
    for (int i = 0; i < 200 && n < 0; ++i, nap())
        n = recv(raw, datagram, sizeof datagram, MSG_DONTWAIT);
    ASSERT_EQ(n, 128);
    const unsigned char destination[4] = {0xFF, 0x01, 0xA8, 0xC0}, mask[4] = {0x00, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::memcmp(datagram + 100, destination, 4), 0);
    EXPECT_EQ(std::memcmp(datagram + 116, mask, 4), 0);
    EXPECT_EQ(ZentilReadBE32(datagram + 104), 3002u);
    EXPECT_STREQ(reinterpret_cast<char*>(datagram + 32), "ZentilConnect test");
    close(raw);

    bool listed = false;
    for (int i = 0; i < 200 && !listed; ++i, nap())
        listed = listener.processUDPMessages();
    ASSERT_TRUE(listed);
    const ServerReference* server = listener.getServer("ZentilConnect test");
    ASSERT_NE(server, nullptr);
    inet_ntop(AF_INET, &server->address.sin_addr, dotted, sizeof dotted);
    EXPECT_STREQ(dotted, "192.168.1.20") << "the server is the datagram's source";

    // On a machine with no network up at all there is no destination and no guessed one.
    pid_t child = fork();
    // Done in a child because unshare moves the calling process for good, and later tests still
    // need the network with v0. The child leaves by _exit so that it runs none of the parent's
    // exit handlers.
    if (child == 0)
    {
        // A new network namespace starts with only a loopback interface, and that one is down.
        // Exit code 2 marks a failed unshare and 1 a wrong result, which the status printed below
        // tells apart.
        if (unshare(CLONE_NEWNET) != 0)
            _exit(2);
        ZentilBroadcaster alone;
        _exit(alone.initSocket("x") == -1 && alone.getDestinationCount() == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // WIFEXITED comes first because the exit code means nothing when a signal ended the child.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}
