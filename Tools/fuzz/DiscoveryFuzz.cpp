// One discovery datagram as the listener takes it: the first four bytes are the sender's IPv4
// address, the rest the datagram. One listener hears every input, so its server list fills up and
// refreshes as it does on a busy network.
#include "BroadcastListener.h"

#include <netinet/in.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static BroadcastListener listener;
    static bool once = (listener.setWantedName("Studio"), true);
    (void)once;
    if (size < 4)
        return 0;
    sockaddr_in from{};
    from.sin_family = AF_INET;
    std::memcpy(&from.sin_addr.s_addr, data, 4);
    from.sin_port = htons(4000);
    // A buffer of the datagram's own size, so that a read past it is a sanitizer report.
    const std::vector<unsigned char> datagram(data + 4, data + size);
    if (BroadcastListener::CheckAnnouncement(datagram.data(), static_cast<long>(datagram.size())))
        return 0;
    listener.addServer(&from, datagram.data());
    for (const std::string& name : listener.GetServerNames())
        if (!listener.getServer(name.c_str()))
            __builtin_trap();
    return 0;
}
