#pragma once

// The displays a mapping is performed on, for the hosts that start the engine without the mapping
// program's shell: the tools, the tests and the integration library inside Morvane.

#include "EngineGPU.h"
#include "GPU/Service/DisplaySettings.h"
#include "GPU/Service/GPULayout.h"
#include "Model/TQDisplays.h"

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace TQ::GPU
{
class GPUService;
}

namespace TQ
{

class TQOutputManager;

// A machine without X: one display per size given, side by side from the left, with the
// identifiers "1", "2" and so on. The renderer draws them into no window.
class OffscreenDisplays : public I_TQDisplayService
{
public:
    explicit OffscreenDisplays(std::vector<std::pair<int, int>> sizes) : sizes_(std::move(sizes)) {}
    int CreateGPULayout(std::shared_ptr<TQDisplayLayout>& layout) override;
    int GenerateAvailableDisplayModes(TQDisplayLayout&) override { return 0; }

    // The same displays as the GPU layer's layout.
    boost::intrusive_ptr<TQ::GPU::GPULayout> MakeGPULayout() const;
    // "WxH[,WxH...]", each side 1 to 16384; false (out unchanged) for anything else.
    static bool ParseSizes(const char* text, std::vector<std::pair<int, int>>& out);

private:
    std::vector<std::pair<int, int>> sizes_;
};

// The displays of the machine a mapping is performed on: X through the GPU layer, or offscreen ones.
class PerformanceMachine
{
public:
    PerformanceMachine();
    ~PerformanceMachine();
    PerformanceMachine(const PerformanceMachine&) = delete;
    PerformanceMachine& operator=(const PerformanceMachine&) = delete;

    // The X display when `offscreen` is empty, else offscreen displays of those sizes. Negative
    // when there is no X display with RandR: the machine then has no display at all.
    int Open(const std::vector<std::pair<int, int>>& offscreen);
    // Reads the displays again (X only); negative when they cannot be read.
    int Refresh();
    // A renderer for the displays the settings enable (the engine's renderer factory); offscreen
    // it draws into no window. Negative on failure, with the reason in `error`.
    int CreateRenderer(const boost::intrusive_ptr<TQ::GPU::GPULayout>& layout,
                       const boost::intrusive_ptr<TQ::GPU::DisplaySettings>& settings,
                       TQ::GPU::ZEL_GPU_DESC_RENDERER& description,
                       boost::intrusive_ptr<TQ::GPU::Renderer>& out, std::string* error) const;

    bool IsOffscreen() const { return offscreen_ != nullptr; }
    I_TQDisplayService* GetDisplayService() const { return displays_.get(); }
    const boost::intrusive_ptr<TQ::GPU::GPULayout>& GetLayout() const { return layout_; }
    TQ::GPU::GPUService& GetGPUService() const { return *service_; }

private:
    std::unique_ptr<TQ::GPU::GPUService> service_;
    std::unique_ptr<I_TQDisplayService> displays_;
    OffscreenDisplays* offscreen_ = nullptr; // displays_ when offscreen
    boost::intrusive_ptr<TQ::GPU::GPULayout> layout_;
};

// The engine's display settings for a performance: one entry per display of the layout, enabled
// (a fullscreen window at the display's current mode) when its identifier is one of `displays`.
// Offscreen, no window opens for any of them. `enabled` is how many were enabled.
boost::intrusive_ptr<TQ::GPU::DisplaySettings>
MakePerformanceDisplaySettings(const boost::intrusive_ptr<TQ::GPU::GPULayout>& layout,
                               const std::set<std::string>& displays, bool offscreen, int& enabled);

// The identifiers of the displays the document performs on: those bound to an output of a group
// that is neither removed nor switched off.
std::set<std::string> PerformedDisplays(const TQOutputManager& manager);

} // namespace TQ
