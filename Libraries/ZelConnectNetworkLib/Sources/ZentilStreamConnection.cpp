/*
 * Runs one TCP endpoint for framed messages, either as a server feeding several receivers or as a
 * client with one connection. The owner calls init and then idleConnections repeatedly; each pass
 * advances clock_, reads without blocking and reports a message the owner must handle. Partial
 * messages stay in their connection's buffer between passes. A completed one stays there for the
 * header and data getters until the next read. The send methods share one write buffer: it is
 * sized first, then given a header and body, then sent. Closing a server connection moves later
 * table entries down, which every loop over the table has to allow for.
 */
#include "ZentilStreamConnection.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ListenAddress.h"
#include "ZentilStreamLog.h"

namespace
{
bool setOption(int socket, int level, int name, int value)
{
    return setsockopt(socket, level, name, &value, sizeof value) == 0;
}

// EINTR counts as well: nothing was transferred and the connection is intact, so the caller simply
// tries again on a later pass.
bool wouldBlock(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}
} // namespace

StreamServer::StreamServer(ConnectionMode mode) : mode_(mode)
{
    address_.sin_family = AF_INET;
}

StreamServer::~StreamServer()
{
    // Each close moves the remaining entries down, so index 0 is the next receiver until the count
    // reaches zero.
    if (mode_ == kServerConnection)
        while (connectionCount_ > 0)
            closeConnection(connections_[0].socket, true);
    if (socket_ > 0)
        closeConnection(socket_, mode_ == kClientConnection);
    for (Connection& c : connections_)
        std::free(c.buffer.data);
    std::free(clientBuffer_.data);
    // Freed last because the closes above may still allocate this buffer to send their close
    // messages.
    std::free(writeBuffer_);
}

// Copies errno, so it must run straight after the failing call, before a close or a log line can
// change it. Returns the code so that callers can write return fail(...).
int StreamServer::fail(int code)
{
    lastError_ = code;
    lastSystemError_ = errno;
    return code;
}

// Stores the address and port in members, which lets idleConnections connect again later without
// being given them. port_ keeps host order while address_ holds network order.
int StreamServer::init(const sockaddr_in* server, int port)
{
    address_.sin_family = AF_INET;
    address_.sin_addr = server->sin_addr;
    address_.sin_port = htons(static_cast<std::uint16_t>(port));
    port_ = port;
    return init();
}

int StreamServer::init()
{
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return fail(-1);
    socket_ = s;
    if (!setOption(s, SOL_SOCKET, SO_REUSEADDR, 1) || !setOption(s, IPPROTO_TCP, TCP_NODELAY, 1))
        return fail(-6);
    if (!setOption(s, SOL_SOCKET, SO_REUSEPORT, 1) ||
        !setOption(s, SOL_SOCKET, SO_RCVBUF, kSocketReceiveBuffer))
        return fail(-7);

    if (mode_ == kClientConnection)
    {
        // A server that vanished must not hold the receive thread for minutes.
        timeval limit{kConnectTimeoutMs / 1000, (kConnectTimeoutMs % 1000) * 1000};
        // 2000 ms splits into 2 s and 0 us. It has to be set before connect, the one call here
        // made while the socket still blocks.
        setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        if (::connect(s, reinterpret_cast<const sockaddr*>(&address_), sizeof address_) != 0)
        {
            // The error is recorded before close, which could overwrite errno.
            fail(-11);
            ::close(s);
            // Zero means no socket, the state in which idleConnections may call init again.
            socket_ = 0;
            return lastError_;
        }
        char dotted[INET_ADDRSTRLEN] = "";
        inet_ntop(AF_INET, &address_.sin_addr, dotted, sizeof dotted);
        ZentilStreamLog("Open Connection with %s\n", dotted);
        // A new connection never carries over half a message of the previous one.
        // The silence count starts now: the clock may not have moved since long before the connect.
        resetBuffer(clientBuffer_);
        // Adding each reading to clock_ relies on the timer reporting only the time since its
        // previous reading.
        clock_ += timer_.microSecSinceStart();
        clientBuffer_.lastReceive = clock_;
        // Zero means no keep-alive has come on this connection, so idleConnections applies the
        // silence limit until one does.
        lastKeepAlive_ = 0;
    }

    // Switched to non-blocking only after connect, so that connect can wait for its result while
    // later reads and sends return at once.
    int flags = fcntl(s, F_GETFL, 0);
    if (flags < 0 || fcntl(s, F_SETFL, flags | O_NONBLOCK) < 0)
        return fail(-4);

    if (mode_ == kServerConnection)
    {
        // A server uses its fixed port and the configured listen address, replacing whatever
        // address_ and port_ held.
        port_ = kServerPort;
        address_.sin_family = AF_INET;
        address_.sin_addr.s_addr = htonl(ZentilListenAddress::Get());
        address_.sin_port = htons(kServerPort);
        if (::bind(s, reinterpret_cast<const sockaddr*>(&address_), sizeof address_) != 0)
            return fail(-2);
        if (::listen(s, 5) != 0)
            return fail(-9);
        ZentilStreamLog("Listening to connection on %s:%d\n",
                        ZentilListenAddress::Text(ZentilListenAddress::Get()).c_str(), port_);
    }
    else
        ZentilStreamLog("Listening to connection on port %d\n", port_);

    // On a reconnect the buffer normally exists already and is kept, since nothing is allocated
    // when the capacity suffices.
    if (!allocReadMessageBuffer(&clientBuffer_, kInitialBufferSize))
    {
        lastError_ = -12;
        lastSystemError_ = -1;
        return lastError_;
    }
    state_ = 1;
    return lastError_;
}

// Forgets the bytes counted so far but keeps the memory and its contents. readConnection depends
// on this: it resets the buffer before the finished message is read out of it.
void StreamServer::resetBuffer(ZentilStreamBuffer& buffer)
{
    buffer.received = 0;
    buffer.state = 0;
}

// Only grows. Growing discards the old contents, so call it before buildHeader, never between
// building and sending. On failure the buffer is null and the capacity 0, and the caller must not
// build anything.
bool StreamServer::allocWriteMessageBuffer(int size)
{
    if (writeCapacity_ >= size && writeBuffer_)
        return true;
    std::free(writeBuffer_);
    writeBuffer_ = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(size)));
    writeCapacity_ = writeBuffer_ ? size : 0;
    return writeBuffer_ != nullptr;
}

// Unlike the write buffer, this keeps its contents when it grows, because the header of the
// message being read is already inside. The block may move, so pointers taken from the getters end
// here.
bool StreamServer::allocReadMessageBuffer(ZentilStreamBuffer* buffer, int size)
{
    if (buffer->capacity >= size && buffer->data)
        return true;
    void* grown = std::realloc(buffer->data, static_cast<std::size_t>(size));
    if (!grown)
    {
        // A failed realloc leaves the old block allocated. It is released here so that null data
        // and zero capacity agree, and readConnection refuses a buffer without data.
        std::free(buffer->data);
        buffer->data = nullptr;
        buffer->capacity = 0;
        return false;
    }
    buffer->data = static_cast<unsigned char*>(grown);
    buffer->capacity = size;
    return true;
}

int StreamServer::findConnection(int socket) const
{
    for (int i = 0; i < connectionCount_; ++i)
        if (connections_[i].socket == socket)
            return i;
    return -1;
}

// Takes at most one waiting peer per pass. When the table is full it returns without accepting,
// and the peer stays in the system's queue.
void StreamServer::acceptConnection()
{
    if (socket_ <= 0 || connectionCount_ >= kMaxConnections)
        return;
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    int s = ::accept(socket_, reinterpret_cast<sockaddr*>(&peer), &size);
    if (s < 0)
    {
        if (!wouldBlock(errno))
            fail(-10);
        return;
    }
    // Each accepted socket is made non-blocking itself, since Linux does not pass that flag on
    // from the listening socket.
    int flags = fcntl(s, F_GETFL, 0);
    fcntl(s, F_SETFL, flags | O_NONBLOCK);
    setOption(s, IPPROTO_TCP, TCP_NODELAY, 1);
    // The first unused slot is filled in before connectionCount_ goes up, so a failed allocation
    // leaves the table as it was.
    Connection& c = connections_[connectionCount_];
    if (!allocReadMessageBuffer(&c.buffer, kInitialBufferSize))
    {
        ::close(s);
        return;
    }
    c.socket = s;
    resetBuffer(c.buffer);
    c.buffer.lastReceive = clock_;
    ++connectionCount_;
    char dotted[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &peer.sin_addr, dotted, sizeof dotted);
    ZentilStreamLog("accepted connection %d from %s\n", connectionCount_, dotted);
}

// Does a single recv, appending after the bytes already held. The buffer must have room, and
// wanted must be above zero: recv returns 0 for an empty request, which would look like a closed
// peer. After -1 the buffer must not be used, as a server's table entry may now hold another
// connection.
int StreamServer::receive(int socket, ZentilStreamBuffer& buffer, int wanted)
{
    ssize_t n = ::recv(socket, buffer.data + buffer.received, static_cast<std::size_t>(wanted), 0);
    if (n > 0)
    {
        // The first bytes of a message start the clock that readConnection checks against
        // messageTimeLimit_.
        if (buffer.received == 0)
            buffer.started = clock_;
        buffer.received += static_cast<int>(n);
        buffer.lastReceive = clock_;
        return 1;
    }
    if (n < 0 && wouldBlock(errno))
        return 0;
    if (n == 0)
    {
        // Logged before closing, because closing resets the buffer or moves another connection
        // into it.
        ZentilStreamLog("peer closed socket %d%s\n", socket,
                        buffer.received ? " in the middle of a message" : "");
        closeConnection(socket, false);
        return -1;
    }
    fail(-3);
    closeConnection(socket, false);
    ZentilStreamLog("connection error, closed socked on error %d\n", lastSystemError_);
    return -1;
}

// Reads in up to three steps: common header, body header for audio and MIDI, then the rest. Each
// step asks only for what is missing, so no byte of the next message is taken. If a step comes up
// short it returns false, and the next pass works out from buffer.received where to go on.
bool StreamServer::readConnection(int socket, ZentilStreamBuffer& buffer)
{
    if (socket <= 0 || !buffer.data)
        return false;
    if (buffer.received > 0 && clock_ - buffer.started > messageTimeLimit_)
    {
        ZentilStreamLog("message on socket %d not completed within %lld us (%d bytes in), closing the "
                        "connection\n",
                        socket, clock_ - buffer.started, buffer.received);
        closeConnection(socket, false);
        return false;
    }
    // With 20 of the 32 header bytes in, this asks for 12 more. The length field is not looked at
    // until all 32 are there.
    if (buffer.received < ZentilStreamerHeader::kSize)
    {
        if (receive(socket, buffer, ZentilStreamerHeader::kSize - buffer.received) <= 0)
            return false;
        buffer.state = 1;
        if (buffer.received < ZentilStreamerHeader::kSize)
            return false;
    }
    const std::uint32_t id = ZentilReadBE32(buffer.data + ZentilStreamerHeader::kId);
    const std::uint32_t length = ZentilReadBE32(buffer.data + ZentilStreamerHeader::kLength);
    const Bounds bounds = LengthBounds(id);
    if (length < bounds.least || length > bounds.most)
    {
        // The stream cannot be re-synchronised after a lying header: start over on a new connection.
        // A peer announcing more than we take is told so with a close message.
        ZentilStreamLog("message of %u bytes announced on socket %d (id 0x%x, allowed %u to %u), closing the "
                        "connection\n",
                        length, socket, id, bounds.least, bounds.most);
        closeConnection(socket, length > bounds.most);
        return false;
    }
    // The cast cannot overflow: the largest bound is 4 << 20, or 4194304.
    int total = static_cast<int>(length);
    if (total > buffer.received)
    {
        if (!allocReadMessageBuffer(&buffer, total))
        {
            closeConnection(socket, true);
            return false;
        }
        // The body's own header first: a lying one is refused before its payload is waited for.
        const int bodyHeader = id == kZentilAudio  ? ZentilStreamerAudio::kHeaderSize
                               : id == kZentilMIDI ? ZentilStreamerMIDI::kHeaderSize
                                                   : 0;
        // Skipped once the body header is in, so the check runs in the pass that completes it and
        // is not repeated while the payload arrives.
        if (buffer.received < bodyHeader)
        {
            if (receive(socket, buffer, bodyHeader - buffer.received) <= 0 || buffer.received < bodyHeader)
                return false;
            const char* why = id == kZentilAudio ? CheckAudioHeader(buffer.data, length)
                                                 : CheckMIDIHeader(buffer.data, length);
            if (why)
            {
                ZentilStreamLog("%s, closing the connection\n", why);
                closeConnection(socket, false);
                return false;
            }
        }
        // Nothing is left when the message is only its body header, such as an audio message of 72
        // bytes with no frames. Calling receive then would ask for zero bytes.
        if (total > buffer.received)
        {
            if (receive(socket, buffer, total - buffer.received) <= 0)
                return false;
            if (buffer.received < total)
                return false;
        }
    }
    ++messagesReceived_;
    bytesReceived_ += total;
    // The counters are cleared first because processMessage may close the connection, after which
    // this buffer must not be touched. The message bytes themselves remain.
    resetBuffer(buffer);
    return processMessage(socket, buffer);
}

// Gives the total length allowed for an id, header included. Audio, for example, may run from 72
// bytes to 72 + 8192 * 2 * 2 = 32840.
StreamServer::Bounds StreamServer::LengthBounds(std::uint32_t id)
{
    const std::uint32_t header = ZentilStreamerHeader::kSize;
    switch (id)
    {
    case kZentilClose:
    case kZentilKeepAlive:
        return {header, header};
    // An acknowledgement is its own header followed by a copy of the header it answers, 64 bytes
    // in all.
    case kZentilAcknowledgement:
        return {2 * header, 2 * header};
    case kZentilMIDI:
        return {ZentilStreamerMIDI::kHeaderSize + 1, ZentilStreamerMIDI::kHeaderSize + kMaxMIDIBytes};
    case kZentilAudio:
        // Blocks are 16-bit stereo.
        return {ZentilStreamerAudio::kHeaderSize, ZentilStreamerAudio::kHeaderSize + kMaxAudioFrames * 2 * 2};
    default:
        return {header, kMaxMessageLength};
    }
}

// Needs the whole 72-byte header in memory, as the words are read before the length is tested. A
// message of 2120 bytes passes with a byte count of 2048 and 512 frames: 2120 - 72 = 2048 and 512
// * 2 * 2 = 2048.
const char* StreamServer::CheckAudioHeader(const unsigned char* message, std::uint32_t length)
{
    auto word = [&](int i)
    { return static_cast<long long>(ZentilReadBE32(message + ZentilStreamerHeader::kSize + 4 * i)); };
    // Widened to 64 bits so that a huge frame count from the peer cannot wrap in the
    // multiplication below and match by accident.
    const long long bytes = word(0), rate = word(3), frames = word(4), channels = word(5), bits = word(6);
    if (length < static_cast<std::uint32_t>(ZentilStreamerAudio::kHeaderSize))
        return "audio message shorter than its 72-byte header";
    if (bytes != static_cast<long long>(length) - ZentilStreamerAudio::kHeaderSize)
        return "audio byte count disagrees with the message length";
    if (rate < 1000 || rate > 768000)
        return "audio sample rate out of range";
    if (channels != 2 || bits != 16)
        return "audio block is not 16-bit stereo";
    if (frames * channels * 2 != bytes)
        return "audio frame count disagrees with its byte count";
    return nullptr;
}

const char* StreamServer::CheckMIDIHeader(const unsigned char* message, std::uint32_t length)
{
    const long long count = ZentilReadBE32(message + ZentilStreamerHeader::kSize);
    if (length <= static_cast<std::uint32_t>(ZentilStreamerMIDI::kHeaderSize))
        return "MIDI message without MIDI bytes";
    // A count smaller than the space after the header is accepted, so a reader should take the
    // count from the header and not from the message length.
    if (count <= 0 || count > static_cast<long long>(length) - ZentilStreamerMIDI::kHeaderSize)
        return "MIDI byte count disagrees with the message length";
    return nullptr;
}

// Makes the message current for the getters, answers it if asked, and handles keep-alive and close
// itself. True means the message is left for the owner.
bool StreamServer::processMessage(int socket, ZentilStreamBuffer& buffer)
{
    // Makes decodeWords convert again; otherwise the getters would return the words of the
    // previous message.
    headerConverted_ = false;
    current_ = &buffer;
    currentId_ = ZentilReadBE32(buffer.data + ZentilStreamerHeader::kId);
    currentLength_ = static_cast<int>(ZentilReadBE32(buffer.data + ZentilStreamerHeader::kLength));
    // The field is big-endian, so its lowest bit is in the fourth byte: a value of 1 is stored as
    // 0 0 0 1.
    if (buffer.data[ZentilStreamerHeader::kAckRequest + 3] & 1)
        sendAcknowledgement(socket, buffer.data);
    switch (currentId_)
    {
    case kZentilKeepAlive:
        clock_ += timer_.microSecSinceStart();
        // From the first keep-alive on, idleConnections judges a client's connection by this time
        // and no longer by the last byte received.
        lastKeepAlive_ = clock_;
        return false;
    case kZentilClose:
        ZentilStreamLog("Received close message\n");
        closeConnection(socket, false);
        return false;
    default:
        return true;
    }
}

void StreamServer::excuseLatePass(long long away)
{
    // What came meanwhile is still in the socket: the silence and message times start again from
    // the last time this end could have read.
    auto shift = [away](ZentilStreamBuffer& buffer)
    {
        // If the peer was last heard 1 s before a 3 s hold-up, the clock has already moved by 3 s.
        // Moving this time by the same 3 s leaves 1 s of silence, not 4.
        buffer.lastReceive += away;
        if (buffer.received > 0)
            buffer.started += away;
    };
    // Zero stands for no keep-alive yet and must stay zero, or the client would switch to the
    // keep-alive rule too early.
    if (lastKeepAlive_ != 0)
        lastKeepAlive_ += away;
    shift(clientBuffer_);
    for (int i = 0; i < connectionCount_; ++i)
        shift(connections_[i].buffer);
}

// One pass, in a fixed order: the clock moves, a late pass is excused, a missing socket is
// reopened, then data is read. The limits come after the read, so bytes that were already waiting
// count in the peer's favour.
bool StreamServer::idleConnections(bool reconnect)
{
    const long long lap = timer_.microSecSinceStart();
    clock_ += lap;
    if (lap > kLatePass)
        excuseLatePass(lap);
    // port_ is still 0 until an address was given or a server was set up, so there is nothing to
    // reopen before that.
    if (reconnect && socket_ == 0 && port_ != 0)
        init();
    if (mode_ == kServerConnection)
    {
        acceptConnection();
        bool result = false;
        for (int i = 0; i < connectionCount_;)
        {
            int s = connections_[i].socket;
            result = readConnection(s, connections_[i].buffer);
            if (i < connectionCount_ && connections_[i].socket == s)
                ++i; // otherwise the entry was removed and the next one moved here
        }
        return result;
    }
    bool result = readConnection(socket_, clientBuffer_);
    // Once the server has sent a keep-alive, only keep-alives keep the connection; before that,
    // any byte does.
    if (socket_ > 0 && lastKeepAlive_ != 0 && clock_ - lastKeepAlive_ > keepAliveLimit_)
    {
        ZentilStreamLog("Connection is closed\n");
        // This leaves socket_ at 0, so the next pass with reconnect set opens a new connection.
        closeConnection(socket_, false);
        lastKeepAlive_ = 0;
        return false;
    }
    if (socket_ > 0 && lastKeepAlive_ == 0 && clock_ - clientBuffer_.lastReceive > silenceLimit_)
    {
        ZentilStreamLog("Connection is closed: nothing received for %lld us\n",
                        clock_ - clientBuffer_.lastReceive);
        closeConnection(socket_, false);
        lastKeepAlive_ = 0;
        return false;
    }
    return result;
}

// In server mode this only logs, because it is not told which receiver is meant.
void StreamServer::dropConnection(const char* reason)
{
    ZentilStreamLog("%s, closing the connection\n", reason);
    if (socket_ > 0 && mode_ == kClientConnection)
        closeConnection(socket_, false);
}

// A client closes its one socket whatever number is passed. A server closes the given socket and,
// if it is a receiver, removes its table entry. With notify set, the close message overwrites the
// write buffer, so a message being built there is lost.
int StreamServer::closeConnection(int socket, bool notify)
{
    ZentilStreamLog("Closing socked %d notification %d\n", socket, notify ? 1 : 0);
    if (socket > 0 && notify && allocWriteMessageBuffer(1024))
    {
        buildHeader(kZentilClose, ZentilStreamerHeader::kSize, clock_);
        // The result is ignored: the socket is closed whether or not the peer could be told.
        sendTo(mode_ == kClientConnection ? socket_ : socket, ZentilStreamerHeader::kSize);
    }
    if (mode_ == kClientConnection)
    {
        if (socket_ > 0)
            ::close(socket_);
        socket_ = 0;
        resetBuffer(clientBuffer_);
        return 0;
    }
    int result = ::close(socket);
    if (socket == socket_)
    {
        socket_ = 0;
        return result;
    }
    int i = findConnection(socket);
    if (i >= 0)
    {
        // The getters check current_ for null, so they return nulls or zeros instead of reading
        // freed memory.
        if (current_ == &connections_[i].buffer)
            current_ = nullptr;
        // The pointer is saved before the entry is overwritten. With sockets 5, 6 and 7, closing 6
        // moves 7 into its place and blanks the last slot, so no two entries own the same buffer.
        unsigned char* freed = connections_[i].buffer.data;
        for (int j = i; j + 1 < connectionCount_; ++j)
            connections_[j] = connections_[j + 1];
        --connectionCount_;
        connections_[connectionCount_] = Connection{};
        std::free(freed);
    }
    return result;
}

// Converts once per message and caches the result in words_. Words beyond the message's end stay
// zero: a bare 32-byte header gives (32 - 32) / 4 = 0 words. The first call for a message fixes
// how many are converted.
void StreamServer::decodeWords(int count)
{
    if (headerConverted_)
        return;
    headerConverted_ = true;
    for (int i = 0; i < 8; ++i)
        words_[i] = 0;
    if (!current_ || !current_->data)
        return;
    int available = (currentLength_ - ZentilStreamerHeader::kSize) / 4;
    for (int i = 0; i < count && i < available && i < 8; ++i)
        words_[i] = static_cast<int>(ZentilReadBE32(current_->data + ZentilStreamerHeader::kSize + 4 * i));
}

const int* StreamServer::getAudioHeader()
{
    decodeWords(7);
    return words_;
}

const int* StreamServer::getMIDIHeader()
{
    decodeWords(2);
    return words_;
}

// Points into the receive buffer itself. Use or copy the data before the next idleConnections,
// which may overwrite or move it.
unsigned char* StreamServer::getAudioData()
{
    return current_ && current_->data ? current_->data + ZentilStreamerAudio::kHeaderSize : nullptr;
}

unsigned char* StreamServer::getMIDIData()
{
    return current_ && current_->data ? current_->data + ZentilStreamerMIDI::kHeaderSize : nullptr;
}

// Reads the copied header that sendAcknowledgement places after the acknowledgement's own, so the
// values describe the message being acknowledged. A current message under 64 bytes gives all
// zeros.
ZentilStreamerHeaderValues StreamServer::getAcknowledgementHeader()
{
    ZentilStreamerHeaderValues v;
    if (!current_ || !current_->data || currentLength_ < 64)
        return v;
    const unsigned char* h = current_->data + ZentilStreamerHeader::kSize;
    v.id = ZentilReadBE32(h);
    v.length = ZentilReadBE32(h + 4);
    v.timeStamp = static_cast<long long>(ZentilReadBE64(h + 8));
    v.ackRequest = ZentilReadBE32(h + 16);
    v.reserved = ZentilReadBE32(h + 20);
    return v;
}

// Writes into writeBuffer_, which must already hold at least a header. It sends nothing and
// returns the length unchanged.
int StreamServer::buildHeader(std::uint32_t id, int length, long long timeStamp)
{
    std::memset(writeBuffer_, 0, ZentilStreamerHeader::kSize);
    ZentilWriteBE32(writeBuffer_ + ZentilStreamerHeader::kId, id);
    ZentilWriteBE32(writeBuffer_ + ZentilStreamerHeader::kLength, static_cast<std::uint32_t>(length));
    ZentilWriteBE64(writeBuffer_ + ZentilStreamerHeader::kTimeStamp, static_cast<std::uint64_t>(timeStamp));
    // An acknowledgement never asks for one itself, or two ends would go on acknowledging each
    // other without end.
    if (needAck_ && id != kZentilAcknowledgement)
        ZentilWriteBE32(writeBuffer_ + ZentilStreamerHeader::kAckRequest, 1);
    return length;
}

void StreamServer::sendAcknowledgement(int socket, const unsigned char* header)
{
    unsigned char copy[ZentilStreamerHeader::kSize];
    std::memcpy(copy, header, sizeof copy);
    if (!allocWriteMessageBuffer(64))
        return;
    buildHeader(kZentilAcknowledgement, 64, 0);
    std::memcpy(writeBuffer_ + ZentilStreamerHeader::kSize, copy, sizeof copy);
    // Passing the socket makes a server answer only the peer that asked; the default would send to
    // every receiver.
    sendConnection(64, socket);
}

// Sends once and does not retry. A non-blocking socket may take only part of the message, and that
// counts as failure. MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a
// SIGPIPE that could end the process.
int StreamServer::sendTo(int socket, int length)
{
    ssize_t sent = ::send(socket, writeBuffer_, static_cast<std::size_t>(length), MSG_NOSIGNAL);
    if (sent == length)
        return static_cast<int>(sent);
    if (sent < 0)
        ZentilStreamLog("Error %d Could not send message to device!!\n", errno);
    else
        ZentilStreamLog("Error: only %d of %d bytes sent to socket %d\n", static_cast<int>(sent), length,
                        socket);
    return -1;
}

int StreamServer::sendConnection(int length, int socket)
{
    if (mode_ == kClientConnection)
        return socket_ > 0 ? sendTo(socket_, length) : 0;
    if (socket > 0)
        return sendTo(socket, length);
    int result = 0;
    // The index advances only when the entry stays, since a close moves the next receiver into the
    // same place.
    for (int i = 0; i < connectionCount_;)
    {
        int s = connections_[i].socket;
        result = sendTo(s, length);
        if (result < 0 && errno != ENOBUFS)
        {
            // Half a message on the wire would garble everything after it: the receiver
            // must start again on a fresh connection.
            closeConnection(s, false);
            continue;
        }
        ++i;
    }
    return result;
}

int StreamServer::sendKeepAlive()
{
    if (!allocWriteMessageBuffer(1024))
        return 0;
    clock_ += timer_.microSecSinceStart();
    buildHeader(kZentilKeepAlive, ZentilStreamerHeader::kSize, clock_);
    return sendConnection(ZentilStreamerHeader::kSize);
}

// The header is followed by 16 bytes, of which the byte count and value fill the first 8 and the
// rest are zero. A return of 0 means nothing was sent.
int StreamServer::sendMIDI(long long timeStamp, int value, int length, const void* bytes)
{
    if (connectionCount_ == 0 && mode_ == kServerConnection)
        return 0;
    if (length < 0)
        return 0;
    int total = ZentilStreamerMIDI::kHeaderSize + length;
    if (!allocWriteMessageBuffer(total))
        return 0;
    buildHeader(kZentilMIDI, total, timeStamp);
    unsigned char* body = writeBuffer_ + ZentilStreamerHeader::kSize;
    std::memset(body, 0, 16);
    ZentilWriteBE32(body, static_cast<std::uint32_t>(length));
    ZentilWriteBE32(body + 4, static_cast<std::uint32_t>(value));
    // With no bytes the pointer may be null, which memcpy does not allow even for a length of
    // zero.
    if (length)
        std::memcpy(writeBuffer_ + ZentilStreamerMIDI::kHeaderSize, bytes, static_cast<std::size_t>(length));
    return sendConnection(total);
}

int StreamServer::sendAudio(long long timeStamp, int value1, int value2, int frames, int sampleRate,
                            int channels, int bitsPerSample, int length, const void* pcm)
{
    if (connectionCount_ == 0 && mode_ == kServerConnection)
        return 0;
    if (length < 0)
        return 0;
    int total = ZentilStreamerAudio::kHeaderSize + length;
    if (!allocWriteMessageBuffer(total))
        return 0;
    buildHeader(kZentilAudio, total, timeStamp);
    unsigned char* body = writeBuffer_ + ZentilStreamerHeader::kSize;
    std::memset(body, 0, 40);
    // The order on the wire differs from the parameters: the sample rate comes before the frame
    // count, where CheckAudioHeader reads them as words 3 and 4. The seven words fill 28 of the 40
    // bytes and the other 12 stay zero.
    const int words[7] = {length, value1, value2, sampleRate, frames, channels, bitsPerSample};
    for (int i = 0; i < 7; ++i)
        ZentilWriteBE32(body + 4 * i, static_cast<std::uint32_t>(words[i]));
    if (length)
        std::memcpy(writeBuffer_ + ZentilStreamerAudio::kHeaderSize, pcm, static_cast<std::size_t>(length));
    return sendConnection(total);
}
