#pragma once

#include "GPU/Renderer/GPUObject.h"
#include "GPU/Renderer/GPUTypes.h"

#include <memory>
#include <string>
#include <vector>

namespace TQ::GPU
{

class DisplaySettingsOutput;
class GPUAdapter;
class GPUAdapterOutput;

// Says which display (kind 1) or which view inside the program's windows (kind 3) an output is.
// On X11 a display is named by its RandR output id, which stays the same while it is connected.
class DispSet_UniqueIdentifier
{
public:
    enum Kind
    {
        Kind_AdapterOutput = 1,
        Kind_View = 3,
    };
    virtual ~DispSet_UniqueIdentifier() = default;
    virtual bool IsTheSame(const DispSet_UniqueIdentifier& other) const = 0;
    virtual std::unique_ptr<DispSet_UniqueIdentifier> clone() const = 0;
    // The decimal text the mapping file keeps to bind outputs to displays across runs.
    virtual std::string SaveToString() const = 0;
    // Reads one leading decimal number (blanks skipped, the rest ignored); anything else leaves the
    // identifier unchanged. False when nothing was read.
    virtual bool LoadFromString(const std::string& text) = 0;

    bool isSet = false;
    int32_t kind = Kind_AdapterOutput;
    SZELGPUAPI api = SZELGPUAPI_OPENGL;
};

class DispSet_UniqueIdentifier_AdapterOutput : public DispSet_UniqueIdentifier
{
public:
    bool IsTheSame(const DispSet_UniqueIdentifier& other) const override;
    std::unique_ptr<DispSet_UniqueIdentifier> clone() const override;
    std::string SaveToString() const override;
    bool LoadFromString(const std::string& text) override;
    void SetUniqueIdentifier(const GPUAdapterOutput* output);

    uint32_t displayID = 0;
};

// A view inside one of the program's windows, named by its X11 window; never saved with a mapping.
class DispSet_UniqueIdentifier_GUIX11 : public DispSet_UniqueIdentifier
{
public:
    DispSet_UniqueIdentifier_GUIX11() { kind = Kind_View; }
    bool IsTheSame(const DispSet_UniqueIdentifier& other) const override
    {
        auto* o = dynamic_cast<const DispSet_UniqueIdentifier_GUIX11*>(&other);
        return other.kind == kind && o && o->isSet == isSet && o->view == view;
    }
    std::unique_ptr<DispSet_UniqueIdentifier> clone() const override
    {
        auto c = std::make_unique<DispSet_UniqueIdentifier_GUIX11>();
        c->isSet = isSet;
        c->view = view;
        return c;
    }
    std::string SaveToString() const override { return std::string(); }
    bool LoadFromString(const std::string&) override { return false; }

    unsigned long view = 0;
};

struct GPUAdapterOutput_DisplayMode
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t refreshRate = 0;
    unsigned long modeId = 0; // the RandR mode
    bool operator==(const GPUAdapterOutput_DisplayMode& o) const
    {
        return width == o.width && height == o.height && refreshRate == o.refreshRate;
    }
};

struct GPUAdapterCapabilities
{
    int32_t maxTextureWidth = 0;
    int32_t maxTextureHeight = 0;
    int32_t maxSamples = 0;
};

// One display of an adapter, in desktop coordinates (X11 root: origin top-left, y downwards).
class GPUAdapterOutput
{
public:
    explicit GPUAdapterOutput(GPUAdapter* owner) : adapter(owner) {}
    GPUAdapterOutput(const GPUAdapterOutput&) = delete;
    GPUAdapterOutput& operator=(const GPUAdapterOutput&) = delete;

    void GetDesktopCoordinates(int& l, int& r, int& t, int& b) const
    {
        l = left;
        r = right;
        t = top;
        b = bottom;
    }
    // A new, disabled display-settings output at this display's current mode.
    boost::intrusive_ptr<DisplaySettingsOutput> GenerateAdapterOutputDisplaySettings() const;
    void GenerateUniqueIdentifier() { uniqueIdentifier->SetUniqueIdentifier(this); }
    // The same RandR output.
    bool IsTheSameAdapterOutput(const GPUAdapterOutput& other) const { return displayID == other.displayID; }
    // The same output with the same geometry, mode, flags and names.
    bool IsExactlyTheSame(const GPUAdapterOutput& other) const;

    std::wstring deviceName;  // at most 31 characters
    std::wstring displayName; // at most 63 characters
    int32_t left = 0, right = 0, top = 0, bottom = 0;
    int32_t desktopBottom = 0, desktopTop = 0;
    int32_t width = 0, height = 0, refreshRate = 0;
    int32_t bitsPerSample = 8;
    bool isActive = false;
    bool isMain = false;
    int32_t attribute = 1;
    bool displayModesValid = false;
    std::vector<GPUAdapterOutput_DisplayMode> displayModes;
    GPUAdapter* adapter;
    std::unique_ptr<DispSet_UniqueIdentifier_AdapterOutput> uniqueIdentifier =
        std::make_unique<DispSet_UniqueIdentifier_AdapterOutput>();
    uint32_t displayID = 0;   // the RandR output
    unsigned long crtc = 0;   // the RandR CRTC showing it
    unsigned long modeId = 0; // the RandR mode of the current mode
    int screen = 0;           // the X screen whose root holds it
};

class GPUAdapter
{
public:
    GPUAdapter() = default;
    GPUAdapter(const GPUAdapter&) = delete;
    GPUAdapter& operator=(const GPUAdapter&) = delete;
    bool IsTheSameAdapter(const GPUAdapter& other) const { return description == other.description; }
    bool IsExactlyTheSame(const GPUAdapter& other) const { return description == other.description; }

    std::wstring description; // the OpenGL renderer string, at most 511 characters
    std::vector<std::unique_ptr<GPUAdapterOutput>> outputs;
    GPUAdapterCapabilities capabilities;
};

// A snapshot of the machine's displays: one adapter (the X server's GL renderer) with one output
// per connected RandR output that shows a picture. A newer layout replaces an older one.
class GPULayout : public GPUObjectNew
{
public:
    explicit GPULayout(SZELGPUAPI api = SZELGPUAPI_OPENGL) : GPUObjectNew(api) {}
    bool HasTheSameNumberOfAdaptersAndOutputs(const boost::intrusive_ptr<GPULayout>& other) const;
    bool IsExactlyTheSame(const boost::intrusive_ptr<GPULayout>& other) const;
    static std::unique_ptr<DispSet_UniqueIdentifier_AdapterOutput> GenerateEmptyGPUAdapterUniqueIdentifier();

    std::vector<std::unique_ptr<GPUAdapter>> adapters;
};

// Keeps the modes of a display's list: a mode with a refresh rate is always added; one without is
// added only when no mode of the same size is in the list yet.
void AppendDisplayMode(std::vector<GPUAdapterOutput_DisplayMode>& modes,
                       const GPUAdapterOutput_DisplayMode& mode);
// Sets every output's desktopTop and desktopBottom to the smallest top and largest bottom.
void ComputeDesktopExtent(GPULayout& layout);

} // namespace TQ::GPU
