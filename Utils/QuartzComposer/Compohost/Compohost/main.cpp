#include "Compohost/CompohostLog.h"
#include "Compohost/QuartzComposerIOSurfacePlayer.h"
#include "Compohost/QuartzComposerManager.h"
#include "FrameSharing/SharedSurface.h"
#include "GL/GLContext.h"

#include <sys/prctl.h>
#include <signal.h>
#include <unistd.h>

#include <memory>

// Compohost: renders one composition for Morvane, driven by commands on standard input. Its
// arguments are ignored.
int main(int, char**)
{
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
