#pragma once

#include <cstdint>

#include "System/DatagramSocket.h"

// A DatagramSocket on POSIX sockets: IPv4, address reuse, non-blocking, broadcast allowed, a
// receive buffer of kReceiveBuffer bytes where the system grants it; an eventfd ends waits.
class OSXDatagramSocket : public DatagramSocket
{
public:
    // bindAddress: host byte order, 0 for every interface.
    // Room for bursts while the reader is busy elsewhere: some 10 000 small datagrams.
    static constexpr int kReceiveBuffer = 8 << 20;

    explicit OSXDatagramSocket(unsigned port, std::uint32_t bindAddress = 0);
    ~OSXDatagramSocket() override;
    OSXDatagramSocket(const OSXDatagramSocket&) = delete;
    OSXDatagramSocket& operator=(const OSXDatagramSocket&) = delete;

    bool Ok() override;
    int GetError() const override { return error_; }
    bool JoinMulticastGroup(unsigned group) override;
    bool SendBroadcast(unsigned port, void* data, unsigned length) override;
    bool SendTo(const GenericAddr& address, void* data, unsigned length) override;
    bool RecvFrom(GenericAddr& address, void* buffer, unsigned& length) override;
    bool SendTo(const wxIPV4address& address, void* data, unsigned length) override;
    bool RecvFrom(wxIPV4address& address, void* buffer, unsigned& length) override;
    bool WaitReadable(int milliseconds) override;
    void Wake() override;

    // The port actually bound (differs from the asked one when that was 0).
    unsigned GetBoundPort() const;
    // The local address bound (host byte order; 0 for every interface).
    std::uint32_t GetBoundAddress() const;
    // The receive buffer the system granted, in bytes (it counts its own bookkeeping in it).
    int GetReceiveBufferSize() const;

private:
    int port_;
    int socket_ = -1;
    int wake_ = -1; // eventfd; Wake writes it from any thread
    bool ready_ = false;
    int error_ = 0; // errno of the step of the constructor that failed
};
