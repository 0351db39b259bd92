/*
 * Bridges between the GPU layer's display descriptions and two users of them: an editor widget,
 * which becomes an output of its own, and the document model, which gets a plain copy of the
 * machine's adapters and outputs. The service keeps the last GPU layout it obtained, so display
 * modes can be generated on it later and carried over into a layout the caller already holds.
 */
#include "VivAvev/DisplaySettingsOutputGenerator/DisplaySettingsOutputGenerator.h"

#include "VivAvev/DisplaySettingsOutputGenerator/QtRendererWidget.h"

namespace VivAvev
{

namespace GPU = TQ::GPU;

boost::intrusive_ptr<GPU::DisplaySettingsOutput>
DisplaySettingsOutputGenerator::GenerateDisplaySettingsFromQWidget(QtRendererWidget& widget)
{
    if (!widget.GetContainer())
        return nullptr;
    boost::intrusive_ptr<GPU::DisplaySettingsOutput> output(new GPU::DisplaySettingsOutput());
    output->enabled = 1;
    output->width = widget.width();
    output->height = widget.height();
    // A fixed value; no display is asked for its rate.
    output->refreshRate = 60;
    output->outputType = GPU::DisplaySettingsOutput::OutputType_View;
    output->widgetOutput = 1;
    // The same window handle goes into the identifier and into the output window, so both name one
    // view.
    const unsigned long view = widget.GetNativeView();
    auto id = std::make_unique<GPU::DispSet_UniqueIdentifier_GUIX11>();
    id->isSet = true;
    id->view = view;
    output->uniqueIdentifier = std::move(id);
    // The output draws into the widget's own window: it neither owns nor makes one.
    output->window = std::make_unique<GPU::X11ViewOutputWindow>(view);
    return output;
}

TQ::TQDisplayLayout GPUDisplayService::Convert(const GPU::GPULayout& layout)
{
    TQ::TQDisplayLayout out;
    for (const auto& adapter : layout.adapters)
    {
        TQ::TQAdapter a;
        a.name = adapter->description;
        for (const auto& output : adapter->outputs)
        {
            TQ::TQAdapterOutput o;
            // The device name stands in when the display has no name of its own.
            o.name = output->displayName.empty() ? output->deviceName : output->displayName;
            o.uniqueIdentifier =
                output->uniqueIdentifier ? output->uniqueIdentifier->SaveToString() : std::string();
            o.currentMode = TQ::TQDisplayMode{output->width, output->height, output->refreshRate};
            o.desktopLeft = output->left;
            o.desktopTop = output->top;
            o.modesGenerated = output->displayModesValid;
            for (const auto& m : output->displayModes)
                o.modes.push_back(TQ::TQDisplayMode{m.width, m.height, m.refreshRate});
            // Without a positive limit from the adapter the field keeps its default.
            if (adapter->capabilities.maxTextureWidth > 0)
                o.maxTextureSize = adapter->capabilities.maxTextureWidth;
            o.desktopRight = output->right;
            o.desktopBottom = output->bottom;
            o.screen = output->screen;
            a.outputs.push_back(o);
        }
        out.adapters.push_back(a);
    }
    return out;
}

int GPUDisplayService::CreateGPULayout(std::shared_ptr<TQ::TQDisplayLayout>& layout)
{
    boost::intrusive_ptr<GPU::GPULayout> gpu;
    const int result = service_.CreateGPULayout(gpu);
    // A negative result is passed on; success without a layout becomes -3. In both cases last_ and
    // the caller's layout stay as they were.
    if (result < 0 || !gpu)
        return result < 0 ? result : -3;
    last_ = gpu;
    layout = std::make_shared<TQ::TQDisplayLayout>(Convert(*gpu));
    return 0;
}

int GPUDisplayService::GenerateAvailableDisplayModes(TQ::TQDisplayLayout& layout)
{
    // Callers may ask for modes before any layout was made, so one is fetched here on demand.
    if (!last_)
    {
        const int made = service_.CreateGPULayout(last_);
        if (made < 0 || !last_)
            return made < 0 ? made : -3;
    }
    const int result = service_.GenerateAvailableDisplayModes(last_);
    if (result < 0)
        return result;
    // The modes were generated on the GPU layout, so it is converted again to read them.
    const TQ::TQDisplayLayout fresh = Convert(*last_);
    // Modes are filled into the caller's outputs by identifier; outputs the GPU layer no longer
    // sees keep what they had.
    for (auto& a : layout.adapters)
        for (auto& o : a.outputs)
            if (const TQ::TQAdapterOutput* f = fresh.Find(o.uniqueIdentifier, nullptr, nullptr))
            {
                o.modes = f->modes;
                o.modesGenerated = true;
            }
    return 0;
}

} // namespace VivAvev
