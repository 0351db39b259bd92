// Tapbridge: follows the JACK transport and a JACK MIDI input for Morvane. Started by the user or
// by Morvane (then with --parent: it ends with Morvane); runs until it is told to stop (SIGINT,
// SIGTERM), the JACK server goes away or the Morvane that started it ends.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <unistd.h>
#include <sys/prctl.h>
#include <string>
#include <thread>

#include "JackHost.h"
#include "ReWireDevice.h"

namespace
{
volatile std::sig_atomic_t stopRequested = 0;

void onSignal(int)
{
    stopRequested = 1;
}
} // namespace

#ifndef MRV_VERSION
#define MRV_VERSION "0.0.0"
#endif

namespace
{
const char* const kUsage =
    "Usage: Tapbridge [--name CLIENT] [--parent PID]\n"
    "Follows the JACK transport and a JACK MIDI input for Morvane.\n"
    "\n"
    "  --name CLIENT   the JACK client name (Tapbridge)\n"
    "  --parent PID    end with the Morvane of that process id (Morvane starts it so)\n"
    "  --help          print this and exit\n"
    "  --version       print the version and exit\n";
} // namespace

int main(int argc, char** argv)
{
    std::string name = "Tapbridge";
    pid_t parent = 0;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--help") == 0)
        {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0)
        {
            std::printf("Tapbridge %s\n", MRV_VERSION);
            return 0;
        }
    }
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--name") == 0 && i + 1 < argc)
            name = argv[++i];
        else if (std::strcmp(argv[i], "--parent") == 0 && i + 1 < argc)
            parent = static_cast<pid_t>(std::strtol(argv[++i], nullptr, 10));
        else
        {
            std::fputs(kUsage, stderr);
            return 64;
        }
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGPIPE, SIG_IGN);
    // Started by Morvane: told to stop when Morvane ends, even by a crash or SIGKILL.
    if (parent > 0)
    {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            return 0;
    }

    const int opened = RWDEFOpenDevice();
    if (opened != 1)
    {
        std::fprintf(stderr, "Tapbridge: the pipe to Morvane cannot be opened (%d)\n", opened);
        return 1;
    }
    JackHost host;
    std::string error;
    if (!host.Open(name, error))
    {
        std::fprintf(stderr, "Tapbridge: %s\n", error.c_str());
        RWDEFCloseDevice();
        return 2;
    }
    std::fprintf(stderr, "Tapbridge: following the JACK transport as \"%s\"\n", name.c_str());
    while (!stopRequested && !host.HasShutDown() && (parent <= 0 || getppid() == parent))
    {
        RWDEFIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    host.Close();
    // Morvane learns that the device leaves, then the port closes.
    if (!RWDEFIsCloseOK())
        RWDEFQuitPanelApp();
    RWDEFCloseDevice();
    return 0;
}
