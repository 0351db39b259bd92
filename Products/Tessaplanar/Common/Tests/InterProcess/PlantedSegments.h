#pragma once

// Segments under the link's name as a crashed maker, or any process of the user, could leave them.

#include "Application/InterProcess/TQSharedMemoryServer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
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
    // Random bytes over `count` bytes from `at`.
    uint32_t seed = 12345;
    const auto scribble = [&](size_t count, off_t at)
    {
        std::vector<uint8_t> bytes(count);
        for (uint8_t& b : bytes)
            b = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
        return pwrite(fd, bytes.data(), bytes.size(), at) == ssize_t(bytes.size());
    };
    bool ok = true;
    switch (what)
    {
    case Planted::ZeroFilled:
        ok = ftruncate(fd, off_t(TQ_IPC_DATA::kSegmentSize)) == 0;
        break;
    case Planted::RandomBytes:
        ok = scribble(TQ_IPC_DATA::kSegmentSize, 0);
        break;
    case Planted::RandomHeader:
        ok = scribble(256, 0);
        break;
    case Planted::DamagedManager:
        ok = scribble(252, 4);
        break;
    }
    close(fd);
    return ok;
}

// Writes over `count` bytes from `at` of the live segment `name`, random bytes or zeros, as any
// process of the user can.
inline bool Overwrite(const std::string& name, size_t at, size_t count, bool random)
{
    const int fd = open(("/dev/shm/" + name).c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    uint32_t seed = 4242;
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes)
        b = random ? uint8_t((seed = seed * 1103515245u + 12345u) >> 16) : 0;
    const bool written = pwrite(fd, bytes.data(), bytes.size(), off_t(at)) == ssize_t(bytes.size());
    close(fd);
    return written;
}

// Holds the lock object of `name` as a mapping program does from before it makes its segment;
// the lock goes with the returned descriptor (-1 when it could not be taken).
inline int HoldServerLock(const std::string& name)
{
    const int fd = shm_open(("/" + name + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    struct flock lock
    {
    };
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (fd >= 0 && fcntl(fd, F_OFD_SETLK, &lock) != 0)
    {
        close(fd);
        return -1;
    }
    return fd;
}

// Each planted kind with the reason the client gives for it.
struct PlantedCase
{
    const char* what;
    Planted planted;
    const char* reason;
};
inline const PlantedCase kPlantedCases[] = {
    {"zero-filled", Planted::ZeroFilled, "its maker never marked it initialised"},
    {"random bytes", Planted::RandomBytes, "its header is damaged (mark 0x"},
    {"random header", Planted::RandomHeader, "its header is damaged (mark 0x"},
    {"damaged segment manager", Planted::DamagedManager,
     "its header is damaged (its recorded size is not the object's)"},
};
