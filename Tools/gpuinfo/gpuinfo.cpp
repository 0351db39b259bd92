// gpuinfo: measures the GPU the way the program does at start-up and prints what it found.
//
//   gpuinfo [--offscreen] [-forcelevel N]
//
// --offscreen uses EGL's surfaceless platform (no X server needed); otherwise X11 when a display
// is available. -forcelevel overrides the measured level as the program's command line does.

#include <cstdio>
#include <cstring>
#include <memory>

#include "GL/DisplayLink.h"
#include "GL/GLContext.h"
#include "GPUService/GPULevelService.h"
#include "GPUService/OGL/RendererOGL.h"
#include "GPUService/Service.h"
#include "System/DisplayProperties.h"

// Must come before the GL header, which declares extension prototypes only when this is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--offscreen") == 0)
        {
            // Takes effect because the arguments are read before Boot starts the service.
            PlatformGL::SetBackend(PlatformGL::Backend::Surfaceless);
        }
        else if (std::strcmp(argv[i], "-forcelevel") == 0 && i + 1 < argc)
        {
            // Only steps over N here; ApplyForcedLevel gets the whole command line at the end. A
            // "-forcelevel" with nothing after it goes to the usage branch.
            ++i;
        }
        else
        {
            std::fprintf(stderr, "usage: %s [--offscreen] [-forcelevel N]\n", argv[0]);
            return 2;
        }
    }
    bool a = false, b = false, c = false;
    if (GPU::Service::Boot(a, b, c) != 0)
    {
        std::fprintf(stderr, "gpuinfo: the GPU service could not be started\n");
        return 1;
    }
    {
        // The strings the renderer logs, from a renderer of the same kind as the test renderer.
        DisplayProperties properties;
        // Lives only in this block, so it is destroyed before the level service does its own
        // measuring. The glGetString calls must stay inside, as they need a current context.
        std::unique_ptr<GPU::Renderer> renderer(T_Installable<GPU::Service>::Instance()->CreateRenderer(
            properties, GPU::Vector2DI(320, 240), GPU::RendererParameters()));
        if (!renderer)
        {
            std::fprintf(stderr, "gpuinfo: no OpenGL renderer could be created\n");
            return 1;
        }
        const char* backend =
            PlatformGL::GetBackend() == PlatformGL::Backend::X11 ? "EGL on X11" : "EGL surfaceless";
        std::printf("Context : %s\n", backend);
        std::printf("Graphics Renderer : %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        std::printf("Graphics Vendor : %s\n", reinterpret_cast<const char*>(glGetString(GL_VENDOR)));
        std::printf("Graphics Version : %s\n", reinterpret_cast<const char*>(glGetString(GL_VERSION)));
        std::printf("Shading Language : %s\n",
                    reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION)));
        // The refresh rate is asked for only on X11. The surfaceless backend takes 0.0, which
        // prints as "none", as would a rate of zero or less on X11.
        double refresh =
            PlatformGL::GetBackend() == PlatformGL::Backend::X11 ? PlatformGL::GetRefreshRate(0) : 0.0;
        if (refresh > 0.0)
            std::printf("Display refresh (XRandR) : %.2f Hz\n", refresh);
        else
            std::printf("Display refresh (XRandR) : none\n");
    }

    GPULevelService* levels = GPULevelService::Instance();
    DisplayProperties properties;
    // Kept for the exit status alone: the capabilities and level are printed even when this is
    // false, and a forced level does not change it.
    bool usable = levels->Init(&properties);
    std::printf("*Dumping GPU capabilities*\n");
    for (const auto& line : GPULevelService::DescribeCapabilities(levels->GetCapabilities()))
        std::printf("%ls\n", line.c_str());
    std::printf("Vertex version : %ls\n", levels->getVertexVersionStringFromCaps().c_str());
    std::printf("Pixel version : %ls\n", levels->getPixelVersionStringFromCaps().c_str());
    // Level -1 is tested first, so the copy modes matter only for a GPU that got a level. One
    // lacking them still has its level shown, in brackets.
    if (levels->GetLevel() == -1)
        std::printf("GPU Level : not supported GPU\n");
    else if (levels->CopyModesSupported())
        std::printf("GPU Level : %d\n", levels->GetLevel());
    else
        std::printf("GPU Level : not fully supported GPU (%d)\n", levels->GetLevel());
    // Applied after the measured level is printed, so that the output shows both.
    if (levels->ApplyForcedLevel(argc, argv))
        std::printf("Forced GPU Level : %d\n", levels->GetLevel());
    // Comes last, when the renderer is gone and the level service has nothing more to answer.
    T_Installable<GPU::Service>::Uninstall();
    return usable ? 0 : 1;
}
