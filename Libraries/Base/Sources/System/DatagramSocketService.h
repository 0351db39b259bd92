#pragma once

#include <cstdint>
#include <string>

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
    // interface, so that controllers on other machines reach the program. The audio stream's
    // discovery listener binds to it too.
    void SetBindAddress(std::uint32_t address);
    std::uint32_t GetBindAddress() const { return bindAddress_; }
    // Dotted text ("127.0.0.1"); an empty text is every interface. False (unchanged) when unreadable.
    bool SetBindAddress(const char* dotted);
    // The bind address as dotted text ("0.0.0.0" for every interface), for the log.
    std::string GetBindAddressText() const;

private:
    std::uint32_t bindAddress_ = 0; // GUI thread
};
