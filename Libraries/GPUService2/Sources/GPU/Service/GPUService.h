#pragma once

#include "GPU/Service/DisplaySettings.h"
#include "GPU/Service/GPULayout.h"

#include <string>

namespace TQ::GPU
{

class Renderer;

// The entry of the GPU layer: finds the displays (XRandR), builds layouts and makes renderers.
// Main thread only.
class GPUService
{
public:
    GPUService() = default;
    ~GPUService() { Destroy(); }
    GPUService(const GPUService&) = delete;
    GPUService& operator=(const GPUService&) = delete;

    // -2 when no X display with RandR can be opened.
    int Init(bool& flagA, bool& flagB, bool& flagC);
    void Destroy();

    // -10 before Init; -3 when the displays cannot be read.
    int CreateGPULayout(boost::intrusive_ptr<GPULayout>& out);
    // Fills every output's list of modes from its RandR output; -10 before Init, -100 on failure.
    int GenerateAvailableDisplayModes(const boost::intrusive_ptr<GPULayout>& layout);
    // Sets the display's CRTC to its mode of that size and rate (any rate for 0, or when none of that
    // size has it: the fastest), the screen sized to hold every display as xrandr sizes it; negative
    // when the display has no such mode or the server refuses.
    int SwitchDisplayMode(const GPUAdapterOutput& output, int width, int height, int refreshRate);

    int CreateRenderer(const boost::intrusive_ptr<GPULayout>& layout,
                       const boost::intrusive_ptr<DisplaySettings>& settings,
                       ZEL_GPU_DESC_RENDERER& description, boost::intrusive_ptr<Renderer>& out,
                       std::string* errorText);
    bool EngineNeedsToBeCreatedInMessagePumpThread() const;
    SZELGPUAPI GetAPI() const { return gpuApi_; }

private:
    SZELGPUAPI gpuApi_ = SZELGPUAPI_NONE;
};

// The X connection the GPU layer's windows and queries use (opened on first use; null without X).
void* GPUXDisplay();

} // namespace TQ::GPU
