/*
 * Keeps the address for new sockets and passes each change on to ZentilListenAddress, so the two
 * stay in step.
 */
#include "System/DatagramSocketService.h"

#include <arpa/inet.h>

#include "ListenAddress.h"

void DatagramSocketService::SetBindAddress(std::uint32_t address)
{
    bindAddress_ = address;
    ZentilListenAddress::Set(address);
}

bool DatagramSocketService::SetBindAddress(const char* dotted)
{
    if (!dotted || !*dotted)
    {
        // The typed zero selects the integer overload; a bare 0 could also be a null pointer.
        SetBindAddress(std::uint32_t{0});
        return true;
    }
    in_addr a{};
    if (inet_pton(AF_INET, dotted, &a) != 1)
        return false;
    SetBindAddress(ntohl(a.s_addr));
    return true;
}

std::string DatagramSocketService::GetBindAddressText() const
{
    return ZentilListenAddress::Text(bindAddress_);
}
