#pragma once

#include "System/GenericAddr.h"

class wxIPV4address;

// A non-blocking UDP socket bound to one local port. Used by one thread at a time, except Wake,
// which any thread may call; nothing locks.
class DatagramSocket
{
public:
    virtual bool Ok() = 0;
    // The system's error number (errno) of the step that left the socket unusable, its bind say;
    // 0 while it is usable or when it cannot tell.
    virtual int GetError() const { return 0; }
    virtual ~DatagramSocket() = default;
    // group: an IPv4 address in host byte order.
    virtual bool JoinMulticastGroup(unsigned group) = 0;
    virtual bool SendBroadcast(unsigned port, void* data, unsigned length) = 0;
    virtual bool SendTo(const GenericAddr& address, void* data, unsigned length) = 0;
    // One datagram of at most length bytes. True with length 0 when nothing is waiting.
    virtual bool RecvFrom(GenericAddr& address, void* buffer, unsigned& length) = 0;
    virtual bool SendTo(const wxIPV4address& address, void* data, unsigned length) = 0;
    virtual bool RecvFrom(wxIPV4address& address, void* buffer, unsigned& length) = 0;
    // Waits until a datagram (or an error) can be read, Wake is called, or `milliseconds` pass
    // (-1: no limit); true when RecvFrom has something to say. A wake is used up by the wait it
    // ends.
    virtual bool WaitReadable(int milliseconds) = 0;
    // From any thread: ends the current or the next WaitReadable.
    virtual void Wake() = 0;
};
