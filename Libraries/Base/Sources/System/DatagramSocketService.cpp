#include "System/DatagramSocketService.h"

#include <arpa/inet.h>

bool DatagramSocketService::SetBindAddress(const char* dotted)
{
    if (!dotted || !*dotted)
    {
        bindAddress_ = 0;
        return true;
    }
    in_addr a{};
    if (inet_pton(AF_INET, dotted, &a) != 1)
        return false;
    bindAddress_ = ntohl(a.s_addr);
    return true;
}
