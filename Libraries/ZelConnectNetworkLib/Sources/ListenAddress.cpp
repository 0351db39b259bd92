/*
 * Keeps one process-wide IPv4 address in host order, atomic so that different threads may set and
 * read it, and renders such addresses as dotted text.
 */
#include "ListenAddress.h"

#include <arpa/inet.h>
#include <atomic>

namespace
{
std::atomic<std::uint32_t> address{0};
}

void ZentilListenAddress::Set(std::uint32_t hostOrder)
{
    address = hostOrder;
}

std::uint32_t ZentilListenAddress::Get()
{
    return address;
}

std::string ZentilListenAddress::Text(std::uint32_t hostOrder)
{
    in_addr a{};
    a.s_addr = htonl(hostOrder);
    char text[INET_ADDRSTRLEN] = {};
    return inet_ntop(AF_INET, &a, text, sizeof text) ? text : "?";
}
