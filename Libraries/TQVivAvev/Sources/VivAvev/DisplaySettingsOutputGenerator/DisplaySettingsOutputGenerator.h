#pragma once

#include "GPU/Service/DisplaySettings.h"
#include "GPU/Service/GPUService.h"
#include "Model/TQDisplays.h"

namespace VivAvev
{

class QtRendererWidget;

// Turns an editor's renderer widget into a display-settings output of the view kind, so that
// the renderer makes a context and a swap chain for it.
class DisplaySettingsOutputGenerator
{
public:
    // Null for a widget without container.
    static boost::intrusive_ptr<TQ::GPU::DisplaySettingsOutput>
    GenerateDisplaySettingsFromQWidget(QtRendererWidget& widget);
};

// The document model's view of the machine's displays, filled from the GPU service's layout.
class GPUDisplayService : public TQ::I_TQDisplayService
{
public:
    explicit GPUDisplayService(TQ::GPU::GPUService& service) : service_(service) {}
    int CreateGPULayout(std::shared_ptr<TQ::TQDisplayLayout>& layout) override;
    int GenerateAvailableDisplayModes(TQ::TQDisplayLayout& layout) override;

    // The document's layout of a GPU layout: one adapter per adapter, one output per display with
    // its identifier text, current mode and (when generated) its modes.
    static TQ::TQDisplayLayout Convert(const TQ::GPU::GPULayout& layout);

private:
    TQ::GPU::GPUService& service_;
    boost::intrusive_ptr<TQ::GPU::GPULayout> last_;
};

} // namespace VivAvev
