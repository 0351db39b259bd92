#pragma once

#include "GPU/Service/GPULayout.h"

#include <memory>
#include <vector>

namespace TQ::GPU
{

class DisplaySettingsOutput;

// What the mapping engine asks of an output window: only the first byte, the show-cursor flag, is read.
struct ZEL_OUTPUTWINDOW_PROPS
{
    uint8_t showCursor = 1;
};

// The native window of one output. Clones point to the same window without owning it.
class DisplaySettingsOutputWindow
{
public:
    DisplaySettingsOutputWindow() = default;
    DisplaySettingsOutputWindow(const DisplaySettingsOutputWindow&) = delete;
    DisplaySettingsOutputWindow& operator=(const DisplaySettingsOutputWindow&) = delete;
    virtual ~DisplaySettingsOutputWindow() = default;

    virtual int CreateWindow_From_GPUAdapterOutput(const boost::intrusive_ptr<DisplaySettingsOutput>& output,
                                                   GPUAdapterOutput& adapterOutput,
                                                   const ZEL_OUTPUTWINDOW_PROPS& properties) = 0;
    virtual void CreateWindow_Dummy(const ZEL_OUTPUTWINDOW_PROPS&) {}
    virtual void ResizeWindow(int width, int height) = 0;
    virtual void MoveWindow(int x, int y) = 0;
    virtual std::unique_ptr<DisplaySettingsOutputWindow> clone() const = 0;
    // The X11 window the output's swap chain draws into; 0 without one.
    virtual unsigned long GetNativeWindow() const = 0;
};

// A borderless top-level X11 window covering its display, above the desktop's panels.
class X11DisplaySettingsOutputWindow : public DisplaySettingsOutputWindow
{
public:
    ~X11DisplaySettingsOutputWindow() override;
    int CreateWindow_From_GPUAdapterOutput(const boost::intrusive_ptr<DisplaySettingsOutput>& output,
                                           GPUAdapterOutput& adapterOutput,
                                           const ZEL_OUTPUTWINDOW_PROPS& properties) override;
    // Keeps the top edge; sizes of 0 or less are ignored.
    void ResizeWindow(int width, int height) override;
    // Moves the top-left corner to (x, y) in root coordinates.
    void MoveWindow(int x, int y) override;
    std::unique_ptr<DisplaySettingsOutputWindow> clone() const override;
    unsigned long GetNativeWindow() const override { return window_; }

    // The content rectangle the window gets for an output on a display (root coordinates).
    static GPURect ContentRect(const DisplaySettingsOutput& output, const GPUAdapterOutput& adapterOutput);

private:
    unsigned long window_ = 0;
    bool ownsWindow_ = false;
};

// A window of the program itself (an editor's view) that an output draws into; never owned, never
// moved or resized here: its widget does that.
class X11ViewOutputWindow : public DisplaySettingsOutputWindow
{
public:
    explicit X11ViewOutputWindow(unsigned long window = 0) : window_(window) {}
    int CreateWindow_From_GPUAdapterOutput(const boost::intrusive_ptr<DisplaySettingsOutput>&,
                                           GPUAdapterOutput&, const ZEL_OUTPUTWINDOW_PROPS&) override
    {
        return 0;
    }
    void ResizeWindow(int, int) override {}
    void MoveWindow(int, int) override {}
    std::unique_ptr<DisplaySettingsOutputWindow> clone() const override
    {
        return std::make_unique<X11ViewOutputWindow>(window_);
    }
    unsigned long GetNativeWindow() const override { return window_; }
    void SetNativeWindow(unsigned long window) { window_ = window; }

private:
    unsigned long window_;
};

// One place a renderer draws to: a fullscreen window on a display or a view in the program's window.
class DisplaySettingsOutput : public GPUObjectNew
{
public:
    enum OutputType
    {
        OutputType_FullscreenOwnMode = 1,
        OutputType_FullscreenCurrentMode = 2,
        OutputType_View = 3,
    };
    DisplaySettingsOutput() : GPUObjectNew(SZELGPUAPI_OPENGL) {}
    DisplaySettingsOutput(const DisplaySettingsOutput& other);
    boost::intrusive_ptr<DisplaySettingsOutput> clone() const
    {
        return boost::intrusive_ptr<DisplaySettingsOutput>(new DisplaySettingsOutput(*this));
    }

    uint8_t enabled = 0;
    int32_t outputType = OutputType_FullscreenOwnMode;
    uint8_t auxFlag = 0;
    int32_t width = 800;
    int32_t height = 600;
    int32_t refreshRate = 60;
    uint8_t widgetOutput = 0;
    std::unique_ptr<DispSet_UniqueIdentifier> uniqueIdentifier;
    std::unique_ptr<DisplaySettingsOutputWindow> window = std::make_unique<X11DisplaySettingsOutputWindow>();
};

class DisplaySettings : public GPUObjectNew
{
public:
    explicit DisplaySettings(SZELGPUAPI api = SZELGPUAPI_NONE) : GPUObjectNew(api) {}
    boost::intrusive_ptr<DisplaySettings> clone() const;

    static GPUAdapterOutput*
    GetCorrespondingGPUAdapterOutput(const boost::intrusive_ptr<GPULayout>& layout,
                                     const boost::intrusive_ptr<DisplaySettingsOutput>& output,
                                     unsigned int* adapterIndex, unsigned int* outputIndex);
    boost::intrusive_ptr<DisplaySettingsOutput>
    GetDisplaySettingsOutputWithSameUniqueId(const boost::intrusive_ptr<DisplaySettingsOutput>& output) const;
    // Appends a disabled output for every display of the layout that no entry is bound to; never
    // removes or changes an entry.
    int ResyncWithGPULayout(const boost::intrusive_ptr<GPULayout>& layout);

    std::vector<boost::intrusive_ptr<DisplaySettingsOutput>> outputs;
};

} // namespace TQ::GPU
