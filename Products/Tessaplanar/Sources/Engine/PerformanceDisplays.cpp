/*
 * Supplies the displays a performance runs on, either the X ones read through the GPU service or a
 * row of offscreen ones made from a list of sizes, and settles which are enabled. Open picks the
 * mode, and Refresh and CreateRenderer then branch on offscreen_, so it comes first. Offscreen
 * displays are described twice from the same sizes, once for the model and once for the GPU layer,
 * and the two must agree. PerformedDisplays gathers identifiers from the document, and
 * MakePerformanceDisplaySettings matches them against the layout to make settings a renderer can
 * be created with.
 */
#include "PerformanceDisplays.h"

#include "Model/TQOutput.h"
#include "Model/TQOutputGroup.h"
#include "Model/TQOutputManager.h"
#include "GPU/Service/GPUService.h"
#include "VivAvev/DisplaySettingsOutputGenerator/DisplaySettingsOutputGenerator.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace TQ
{

int OffscreenDisplays::CreateGPULayout(std::shared_ptr<TQDisplayLayout>& layout)
{
    layout = std::make_shared<TQDisplayLayout>();
    layout->adapters.resize(1);
    // Running left edge: sizes 1920x1080 and 1280x720 land at 0 and 1920 with identifiers "1" and
    // "2". MakeGPULayout counts the same way.
    int left = 0;
    for (size_t i = 0; i < sizes_.size(); ++i)
    {
        TQAdapterOutput o;
        o.desktopLeft = left;
        left += sizes_[i].first;
        o.name = L"Offscreen " + std::to_wstring(i + 1);
        o.uniqueIdentifier = std::to_string(i + 1);
        o.currentMode = TQDisplayMode{sizes_[i].first, sizes_[i].second, 60};
        o.modes = {o.currentMode};
        o.modesGenerated = true;
        layout->adapters[0].outputs.push_back(o);
    }
    return 0;
}

boost::intrusive_ptr<TQ::GPU::GPULayout> OffscreenDisplays::MakeGPULayout() const
{
    boost::intrusive_ptr<TQ::GPU::GPULayout> layout(new TQ::GPU::GPULayout());
    auto adapter = std::make_unique<TQ::GPU::GPUAdapter>();
    int left = 0;
    for (size_t i = 0; i < sizes_.size(); ++i)
    {
        auto out = std::make_unique<TQ::GPU::GPUAdapterOutput>(adapter.get());
        out->displayID = uint32_t(i + 1);
        out->width = sizes_[i].first;
        out->height = sizes_[i].second;
        out->left = left;
        out->right = left + out->width;
        out->bottom = out->height;
        out->displayName = L"Offscreen " + std::to_wstring(i + 1);
        left += out->width;
        out->GenerateUniqueIdentifier();
        adapter->outputs.push_back(std::move(out));
    }
    // The outputs were given a raw pointer to this adapter. Moving the unique_ptr keeps the
    // adapter's address, so that pointer stays good.
    layout->adapters.push_back(std::move(adapter));
    return layout;
}

bool OffscreenDisplays::ParseSizes(const char* text, std::vector<std::pair<int, int>>& out)
{
    if (!text)
        return false;
    const std::string s(text);
    std::vector<std::pair<int, int>> sizes;
    size_t start = 0;
    // Less-or-equal lets a trailing comma yield one more, empty piece, which fails the scan:
    // "800x600," is refused.
    while (start <= s.size())
    {
        const size_t end = std::min(s.find(',', start), s.size());
        int w = 0, h = 0;
        char extra = 0;
        // The %c catches leftovers: "800x600p" converts three items instead of two and is refused.
        if (std::sscanf(s.substr(start, end - start).c_str(), "%dx%d%c", &w, &h, &extra) != 2 || w < 1 ||
            h < 1 || w > 16384 || h > 16384)
            return false;
        sizes.emplace_back(w, h);
        start = end + 1;
    }
    if (sizes.empty())
        return false;
    out = std::move(sizes);
    return true;
}

PerformanceMachine::PerformanceMachine() : service_(std::make_unique<TQ::GPU::GPUService>()) {}

// Defined here because the header only declares GPUService, and unique_ptr needs the full type to
// delete it.
PerformanceMachine::~PerformanceMachine() = default;

int PerformanceMachine::Open(const std::vector<std::pair<int, int>>& offscreen)
{
    layout_.reset();
    displays_.reset();
    // Points into displays_, so it is cleared along with it.
    offscreen_ = nullptr;
    bool a = false, b = false, c = false;
    if (offscreen.empty() && service_->Init(a, b, c) >= 0)
    {
        displays_ = std::make_unique<VivAvev::GPUDisplayService>(*service_);
        return Refresh();
    }
    // Without X the machine has the offscreen displays asked for, or none at all.
    auto displays = std::make_unique<OffscreenDisplays>(offscreen);
    offscreen_ = displays.get();
    layout_ = displays->MakeGPULayout();
    displays_ = std::move(displays);
    // After a failed Init the machine still counts as offscreen, with no displays, so a later
    // Refresh answers 0.
    return offscreen.empty() ? -2 : 0;
}

int PerformanceMachine::Refresh()
{
    if (offscreen_)
        return 0;
    // Read into a local so that a failed read leaves the previous layout_ in place.
    boost::intrusive_ptr<TQ::GPU::GPULayout> layout;
    if (!displays_ || service_->CreateGPULayout(layout) < 0)
        return -3;
    layout_ = layout;
    return 0;
}

int PerformanceMachine::CreateRenderer(const boost::intrusive_ptr<TQ::GPU::GPULayout>& layout,
                                       const boost::intrusive_ptr<TQ::GPU::DisplaySettings>& settings,
                                       TQ::GPU::ZEL_GPU_DESC_RENDERER& description,
                                       boost::intrusive_ptr<TQ::GPU::Renderer>& out, std::string* error) const
{
    if (!offscreen_)
        return service_->CreateRenderer(layout, settings, description, out, error);
    return TQ::GPU::X11OGLRenderer::Make(nullptr, description, layout, settings, out, error);
}

boost::intrusive_ptr<TQ::GPU::DisplaySettings>
MakePerformanceDisplaySettings(const boost::intrusive_ptr<TQ::GPU::GPULayout>& layout,
                               const std::set<std::string>& displays, bool offscreen, int& enabled)
{
    boost::intrusive_ptr<TQ::GPU::DisplaySettings> settings(
        new TQ::GPU::DisplaySettings(TQ::GPU::SZELGPUAPI_OPENGL));
    // The loop below edits the entries this call leaves in outputs, so it has to come first.
    settings->ResyncWithGPULayout(layout);
    enabled = 0;
    for (auto& o : settings->outputs)
    {
        o->outputType = TQ::GPU::DisplaySettingsOutput::OutputType_FullscreenCurrentMode;
        if (offscreen) // no window opens, even when there is an X display
            o->window = std::make_unique<TQ::GPU::X11ViewOutputWindow>();
        const std::string id = o->uniqueIdentifier ? o->uniqueIdentifier->SaveToString() : std::string();
        // A display without an identifier stays off whatever the set holds. The value is 0 or 1,
        // so the sum below is a count.
        o->enabled = !id.empty() && displays.count(id) ? 1 : 0;
        enabled += o->enabled;
    }
    return settings;
}

std::set<std::string> PerformedDisplays(const TQOutputManager& manager)
{
    // Being a set, it lists a display once even when several outputs are bound to it.
    std::set<std::string> displays;
    for (const auto& [gid, g] : manager.GetOutputGroups())
    {
        if (!g || g->IsRemoved() || !g->GetDisplayInfo().enabled)
            continue;
        for (const auto& [oid, o] : g->GetOutputs())
            if (o && o->GetGPUAdapterOutput())
                displays.insert(o->GetUniqueIdentifier());
    }
    return displays;
}

} // namespace TQ
