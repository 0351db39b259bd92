// tqdisplays                  print every display: RandR output id, name, bounds, current mode, modes
// tqdisplays --show SECONDS   also open a fullscreen output window on every display, clear each to
//                             its own colour (red, green, blue, ...) and keep them for SECONDS
// tqdisplays --switch WxH [N] ask display N (0: the first) for that mode (and report what the server says)
// tqdisplays --add-mode WxH [N]  give display N one more mode of that size (60 Hz), as a driver
//                             would list it, and stay until ended (the server forgets the mode with
//                             the tool's connection)

#include "GPU/Renderer/Renderer.h"
#include "GPU/Service/GPUService.h"
#include "Testing/XrandrModes.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <unistd.h>

using namespace TQ::GPU;

static void print(const GPULayout& layout)
{
    for (const auto& adapter : layout.adapters)
    {
        std::printf("adapter \"%ls\"\n", adapter->description.c_str());
        for (const auto& o : adapter->outputs)
        {
            std::printf(
                "  display %u \"%ls\" (%ls)%s: bounds %d,%d %dx%d, mode %dx%d @ %d Hz, desktop rows %d..%d\n",
                o->displayID, o->displayName.c_str(), o->deviceName.c_str(), o->isMain ? " main" : "",
                o->left, o->top, o->width, o->height, o->width, o->height, o->refreshRate, o->desktopTop,
                o->desktopBottom);
            std::printf("    identifier %s, modes:", o->uniqueIdentifier->SaveToString().c_str());
            for (const auto& m : o->displayModes)
                std::printf(" %dx%d@%d", m.width, m.height, m.refreshRate);
            std::printf("\n");
        }
    }
}

int main(int argc, char** argv)
{
    GPUService service;
    bool a = false, b = false, c = false;
    if (service.Init(a, b, c) < 0)
    {
        std::fprintf(stderr, "tqdisplays: no X display with RandR\n");
        return 1;
    }
    boost::intrusive_ptr<GPULayout> layout;
    if (service.CreateGPULayout(layout) < 0)
    {
        std::fprintf(stderr, "tqdisplays: the displays cannot be read\n");
        return 1;
    }
    if (service.GenerateAvailableDisplayModes(layout) < 0)
        std::fprintf(stderr, "tqdisplays: some mode lists could not be read\n");
    print(*layout);

    const bool switching = argc >= 3 && std::strcmp(argv[1], "--switch") == 0;
    const bool adding = argc >= 3 && std::strcmp(argv[1], "--add-mode") == 0;
    if (switching || adding)
    {
        int w = 0, h = 0;
        const size_t n = argc >= 4 ? size_t(std::atoi(argv[3])) : 0;
        if (std::sscanf(argv[2], "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0 || layout->adapters.empty() ||
            layout->adapters[0]->outputs.size() <= n)
            return 2;
        const GPUAdapterOutput& display = *layout->adapters[0]->outputs[n];
        if (adding)
        {
            auto* dpy = static_cast<::Display*>(GPUXDisplay());
            const RRMode mode =
                AddModeToOutput(dpy, display.screen, RROutput(display.displayID), unsigned(w), unsigned(h));
            std::printf("mode %dx%d added to display %u: %s\n", w, h, display.displayID,
                        mode ? "done" : "refused");
            std::fflush(stdout);
            if (!mode)
                return 3;
            // The server forgets a mode with the connection of the client that made it: the tool
            // stays until it is ended, as a driver that lists the mode would.
            for (;;)
                pause();
        }
        const int r = service.SwitchDisplayMode(display, w, h, 0);
        std::printf("switch to %dx%d: %s\n", w, h, r < 0 ? "refused" : "done");
        return r < 0 ? 3 : 0;
    }
    if (argc < 3 || std::strcmp(argv[1], "--show") != 0)
        return 0;
    const int seconds = std::atoi(argv[2]);

    boost::intrusive_ptr<DisplaySettings> settings(new DisplaySettings(SZELGPUAPI_OPENGL));
    settings->ResyncWithGPULayout(layout);
    ZEL_OUTPUTWINDOW_PROPS props;
    props.showCursor = 0;
    for (const auto& output : settings->outputs)
    {
        output->enabled = 1;
        output->outputType = DisplaySettingsOutput::OutputType_FullscreenCurrentMode;
        GPUAdapterOutput* display =
            DisplaySettings::GetCorrespondingGPUAdapterOutput(layout, output, nullptr, nullptr);
        if (!display || output->window->CreateWindow_From_GPUAdapterOutput(output, *display, props) < 0)
        {
            std::fprintf(stderr, "tqdisplays: cannot open an output window\n");
            return 1;
        }
    }
    ZEL_GPU_DESC_RENDERER description;
    boost::intrusive_ptr<Renderer> renderer;
    std::string error;
    if (service.CreateRenderer(layout, settings, description, renderer, &error) < 0)
    {
        std::fprintf(stderr, "tqdisplays: %s\n", error.c_str());
        return 1;
    }
    static const Vector4DF colours[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};
    auto* x11 = static_cast<X11OGLRenderer*>(renderer.get());
    x11->SetSwapInterval(1);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    do
    {
        renderer->BeginFrame();
        size_t i = 0;
        for (const auto& output : settings->outputs)
        {
            SwapChain* chain = renderer->GetSwapChain(*output->uniqueIdentifier);
            if (!chain)
                continue;
            renderer->SetRenderTarget(chain);
            renderer->SetViewport({0, 0, chain->width, chain->height});
            renderer->Clear(CLEAR_COLOR | CLEAR_DEPTH, colours[i++ % 4], 1.0f);
            chain->Release();
        }
        renderer->UnBindRenderTargets();
        renderer->EndFrame();
        renderer->Present();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < end);
    renderer->Shutdown();
    return 0;
}
