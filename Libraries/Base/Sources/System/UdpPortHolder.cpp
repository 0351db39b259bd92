/*
 * Finds the owner of a UDP port in two passes over Linux's /proc. The socket tables give the
 * inodes of the sockets bound to the port, then the descriptor links of the processes are searched
 * for one of them. The text "socket:[inode]" joins the passes, because that is what readlink
 * returns for a socket descriptor. The first match ends the search, so a port shared by several
 * processes yields one of them.
 */
#include "System/UdpPortHolder.h"

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <set>
#include <sstream>
#include <unistd.h>

namespace
{
// The inodes of the sockets bound to the port in one of the system's UDP tables ("sl local_address
// rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid timeout inode ...", the local address
// as hexadecimal address:port).
void socketsOnPort(const char* table, unsigned port, std::set<std::string>& inodes)
{
    std::ifstream in(table);
    std::string line;
    std::getline(in, line); // the heading
    while (std::getline(in, line))
    {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
        // A row with fewer than these ten fields is skipped.
        if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
              timeout >> inode))
            continue;
        const std::size_t colon = local.rfind(':');
        if (colon == std::string::npos)
            continue;
        char* end = nullptr;
        const unsigned long bound = std::strtoul(local.c_str() + colon + 1, &end, 16);
        // All the text after the colon must be hexadecimal: "0100007F:1F90" gives 0x1F90, port
        // 8080.
        if (end && *end == '\0' && bound == port && inode != "0")
            inodes.insert("socket:[" + inode + "]");
    }
}

// Whether one of the process's descriptors is one of the sockets.
bool holds(const std::string& process, const std::set<std::string>& sockets)
{
    const std::string folder = "/proc/" + process + "/fd";
    DIR* fds = opendir(folder.c_str());
    // A process that has ended, or whose descriptors may not be read, counts as not holding the
    // port.
    if (!fds)
        return false;
    bool found = false;
    while (dirent* entry = readdir(fds))
    {
        if (entry->d_name[0] == '.')
            continue;
        char target[64];
        // readlink adds no terminating NUL, so the string is built from the returned length.
        const ssize_t length = readlink((folder + "/" + entry->d_name).c_str(), target, sizeof target - 1);
        if (length > 0 && sockets.count(std::string(target, static_cast<std::size_t>(length))))
        {
            found = true;
            break;
        }
    }
    closedir(fds);
    return found;
}
} // namespace

UdpPortHolder UdpPortHolder::Find(unsigned port)
{
    UdpPortHolder holder;
    std::set<std::string> sockets;
    socketsOnPort("/proc/net/udp", port, sockets);
    socketsOnPort("/proc/net/udp6", port, sockets);
    if (sockets.empty())
        return holder;
    DIR* processes = opendir("/proc");
    if (!processes)
        return holder;
    while (dirent* entry = readdir(processes))
    {
        const std::string process = entry->d_name;
        // In /proc the names made only of digits are the processes.
        if (process.empty() || process.find_first_not_of("0123456789") != std::string::npos ||
            !holds(process, sockets))
            continue;
        holder.pid = static_cast<pid_t>(std::stol(process));
        // If the process ends before this read, pid is set but command stays empty.
        std::ifstream command("/proc/" + process + "/comm");
        std::getline(command, holder.command);
        break;
    }
    closedir(processes);
    return holder;
}
