#pragma once

#include <string>
#include <sys/types.h>

// Which process holds a local UDP port of this machine (of its network namespace), as the
// system's tables tell it, to name the program that keeps a port from us. Only the processes whose
// descriptors this one may read are found (those of its own user). Any thread.
struct UdpPortHolder
{
    pid_t pid = 0;       // 0 when none was found
    std::string command; // the program's name as the system keeps it (at most 15 bytes)

    static UdpPortHolder Find(unsigned port);
};
