#pragma once

// Segments under the link's name as a crashed maker, or any process of the user, could leave them.

#include "Application/InterProcess/TQSharedMemoryServer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

enum class Planted
{
    ZeroFilled,     // sized, never initialised
    RandomBytes,    // nothing of a segment
    RandomHeader,   // a real segment whose first bytes are random, its mark among them
    DamagedManager, // a real segment, its mark kept, the segment manager's header random
};
inline bool Plant(const std::string& name, Planted what)
{
    if (what == Planted::RandomHeader || what == Planted::DamagedManager)
    {
        // A real segment, left by a server that died.
        const pid_t child = fork();
        if (child == 0)
        {
            auto server = TQSharedMemoryServer::Create(name);
            raise(SIGKILL);
            _exit(server ? 0 : 1);
        }
        waitpid(child, nullptr, 0);
    }
    const int fd = open(("/dev/shm/" + name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    std::vector<uint8_t> bytes;
    uint32_t seed = 12345;
    auto random = [&] { return uint8_t((seed = seed * 1103515245u + 12345u) >> 16); };
    bool ok = true;
    switch (what)
    {
    case Planted::ZeroFilled:
        ok = ftruncate(fd, off_t(TQ_IPC_DATA::kSegmentSize)) == 0;
        break;
    case Planted::RandomBytes:
        bytes.resize(TQ_IPC_DATA::kSegmentSize);
        for (uint8_t& b : bytes)
            b = random();
        ok = pwrite(fd, bytes.data(), bytes.size(), 0) == ssize_t(bytes.size());
        break;
    case Planted::RandomHeader:
        bytes.resize(256);
        for (uint8_t& b : bytes)
            b = random();
        ok = pwrite(fd, bytes.data(), bytes.size(), 0) == ssize_t(bytes.size());
        break;
    case Planted::DamagedManager:
        bytes.resize(252);
        for (uint8_t& b : bytes)
            b = random();
        ok = pwrite(fd, bytes.data(), bytes.size(), 4) == ssize_t(bytes.size());
        break;
    }
    close(fd);
    return ok;
}
