// Tapbridge: follows the JACK transport and a JACK MIDI input for Morvane. Started by the user or
// by Morvane; runs until it is told to stop (SIGINT, SIGTERM) or the JACK server goes away.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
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

int main(int argc, char** argv)
{
    std::string name = "Tapbridge";
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--name") == 0 && i + 1 < argc)
            name = argv[++i];
        else
        {
            std::fprintf(stderr, "usage: %s [--name <JACK client name>]\n", argv[0]);
            return 64;
        }
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGPIPE, SIG_IGN);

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
    while (!stopRequested && !host.HasShutDown())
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
