#pragma once

#include <memory>
#include <string>
#include <vector>

namespace TQ
{

// What the mapping document needs to know of the machine's displays. The GPU layer fills the layout
// through I_TQDisplayService; the document keeps the list of display-settings outputs (what the
// renderer draws to: the displays of the groups and the editors' views).

struct TQDisplayMode
{
    int width = 0;
    int height = 0;
    int refreshRate = 0;
};

// One display output of an adapter.
struct TQAdapterOutput
{
    std::wstring name;
    // The identifier text of the display; display-settings outputs carry the same text.
    std::string uniqueIdentifier;
    TQDisplayMode currentMode;
    // The display's top-left corner on the desktop, in pixels.
    int desktopLeft = 0;
    int desktopTop = 0;
    std::vector<TQDisplayMode> modes;
    bool modesGenerated = false;
    // The adapter's largest texture side.
    int maxTextureSize = 16384;
    // Its right and bottom edges on the desktop (exclusive), and the X screen that holds it.
    int desktopRight = 0, desktopBottom = 0;
    int screen = 0;
};

struct TQAdapter
{
    std::wstring name;
    std::vector<TQAdapterOutput> outputs;
};

struct TQDisplayLayout
{
    std::vector<TQAdapter> adapters;

    bool HasTheSameNumberOfAdaptersAndOutputs(const TQDisplayLayout& other) const;
    // The same displays in the same order, each at the same place, size, mode, name and X screen.
    bool IsExactlyTheSame(const TQDisplayLayout& other) const;
    // The display output with that identifier, with its indices; null when none has it.
    const TQAdapterOutput* Find(const std::string& uniqueIdentifier, unsigned int* adapterIndex,
                                unsigned int* outputIndex) const;
};

// One window or view the renderer draws to.
struct TQDisplaySettingsOutput
{
    enum IdentifierKind
    {
        IdentifierKind_Display = 1, // a physical display output
        IdentifierKind_View = 2,    // a view inside one of the program's windows
    };
    enum Usage
    {
        Usage_FullscreenOwnMode = 1,
        Usage_FullscreenCurrentMode = 2,
        Usage_View = 3,
    };

    std::string uniqueIdentifier;
    int identifierKind = IdentifierKind_Display;
    bool enabled = false;
    int usage = Usage_FullscreenOwnMode;
    int width = 800;
    int height = 600;
    int refreshRate = 60;

    std::shared_ptr<TQDisplaySettingsOutput> clone() const
    {
        return std::make_shared<TQDisplaySettingsOutput>(*this);
    }
};

using TQDisplaySettingsOutputRef = std::shared_ptr<TQDisplaySettingsOutput>;

// The ordered list of outputs a renderer draws to.
struct TQDisplaySettings
{
    std::vector<TQDisplaySettingsOutputRef> outputs;

    // Matches the entries with the layout's displays by identifier and appends an entry for every
    // display that none matches.
    void ResyncWithGPULayout(const TQDisplayLayout& layout);
};

// Filled by the GPU layer; tests use a double.
class I_TQDisplayService
{
public:
    virtual ~I_TQDisplayService() = default;
    // A new layout of the machine's adapters and displays; negative on failure.
    virtual int CreateGPULayout(std::shared_ptr<TQDisplayLayout>& layout) = 0;
    // Fills in each display's list of modes; negative on failure.
    virtual int GenerateAvailableDisplayModes(TQDisplayLayout& layout) = 0;
};

// A machine without displays: every saved display of a mapping read there becomes a disconnected
// output (the tools, and the check that a saved mapping reads back).
class TQNoDisplayService : public I_TQDisplayService
{
public:
    int CreateGPULayout(std::shared_ptr<TQDisplayLayout>& layout) override
    {
        layout = std::make_shared<TQDisplayLayout>();
        return 0;
    }
    int GenerateAvailableDisplayModes(TQDisplayLayout&) override { return 0; }
};

} // namespace TQ
