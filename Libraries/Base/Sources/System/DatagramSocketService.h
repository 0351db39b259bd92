#pragma once

#include <cstdint>

#include "Framework/T_Installable.h"

class DatagramSocket;

// Makes datagram sockets without the caller knowing the platform's socket interface.
class DatagramSocketService : public T_Installable<DatagramSocketService>
{
public:
    ~DatagramSocketService() override = default;
    // The caller owns the socket and checks Ok().
    virtual DatagramSocket* CreateSocket(unsigned port) = 0;

    // The local IPv4 address (host byte order) new sockets bind to; 0, the default, is every
    // interface, so that controllers on other machines reach the program.
    void SetBindAddress(std::uint32_t address) { bindAddress_ = address; }
    std::uint32_t GetBindAddress() const { return bindAddress_; }
    // Dotted text ("127.0.0.1"); an empty text is every interface. False (unchanged) when unreadable.
    bool SetBindAddress(const char* dotted);

private:
    std::uint32_t bindAddress_ = 0; // GUI thread
};
