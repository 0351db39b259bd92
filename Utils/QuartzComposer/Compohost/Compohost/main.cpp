#include "Compohost/CompohostLog.h"
#include "Compohost/QuartzComposerIOSurfacePlayer.h"
#include "Compohost/QuartzComposerManager.h"
#include "FrameSharing/SharedSurface.h"
#include "GL/GLContext.h"

#include <sys/prctl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>

#ifndef MRV_VERSION
#define MRV_VERSION "0.0.0"
#endif

// Compohost: renders one composition for Morvane, driven by commands on standard input. Its
// arguments are ignored, but for --help and --version, answered before anything starts.
int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--help") == 0)
        {
            std::fputs("Usage: Compohost\n"
                       "Renders one composition for Morvane, which starts it and writes its commands\n"
                       "(\"#\"-framed) on its standard input; its replies come on standard output.\n"
                       "\n"
                       "  --help      print this and exit\n"
                       "  --version   print the version and exit\n",
                       stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0)
        {
            std::printf("Compohost %s\n", MRV_VERSION);
            return 0;
        }
    }
    // Ends with Morvane even when Morvane could not say goodbye.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    CompohostLog("Compohost started");
    // Surfaces left by helpers that were killed.
    SharedSurface::RemoveStaleSurfaces();
    PlatformGL::SetBackend(PlatformGL::Backend::Surfaceless);
    int status = 0;
    {
        auto manager = std::make_unique<QuartzComposerManager>(
            STDIN_FILENO, STDOUT_FILENO,
            [](const std::string& path, uint64_t width, uint64_t height)
            { return std::make_unique<QuartzComposerIOSurfacePlayer>(path, width, height); });
        status = manager->Run();
    }
    CompohostLog("Compohost ended");
    return status;
}
