#pragma once

#include <memory>

#include <wx/bitmap.h>
#include <wx/event.h>

class wxDC;
class wxTimer;
class wxWindow;
class wxSizeEvent;
class wxMoveEvent;
class DisplayProperties;
class GPUSurface;
class ZelBitmap;
class ZelBackBufferWidget;
namespace GPU
{
class BitmapTexture2D;
class Renderer;
} // namespace GPU

// The event handler a back-buffered widget pushes on its window: it takes over size, move, erase
// and paint, and the background refresh sent by a parent.
class ZelBackBufferEventHandlers : public wxEvtHandler
{
public:
    explicit ZelBackBufferEventHandlers(ZelBackBufferWidget& widget) : widget_(widget) {}

private:
    void onSize(wxSizeEvent& event);
    void onMove(wxMoveEvent& event);
    void onErase(wxEraseEvent& event);
    void onPaint(wxPaintEvent& event);
    void onRefreshBackground(wxCommandEvent& event);

    ZelBackBufferWidget& widget_;

    wxDECLARE_EVENT_TABLE();
};

// The drawing mix-in of every skinned window: a client-size bitmap (the back buffer) keeps what
// changes rarely and is copied to the screen at each paint, with the foreground drawn over it. The
// back buffer is rebuilt only after RefreshBackground() dropped it. Inherit it beside the window
// class and bind it to the window (normally the object itself). GUI thread only.
//
// A widget that asks for GPU drawing, while the preference "ENABLEOPENGLUI" is on, paints into a
// client-size canvas instead of the screen; the canvas goes into a texture that the widget's own
// renderer (sharing its objects with the main one) shows in the widget's native window. Without a
// main renderer, or when the widget's renderer cannot be made, it paints through the toolkit.
class ZelBackBufferWidget
{
public:
    ZelBackBufferWidget(wxWindow* window, bool gpu);
    virtual ~ZelBackBufferWidget();
    ZelBackBufferWidget(const ZelBackBufferWidget&) = delete;
    ZelBackBufferWidget& operator=(const ZelBackBufferWidget&) = delete;

    // Builds the back buffer when it is empty; answers it (empty before the widget is initialised
    // or while its window has no area).
    virtual const wxBitmap& GetBackBuffer();
    // A screen point to the client coordinates of the window whose back buffer GetBackBuffer gives.
    virtual void ScreenToWidget(wxPoint& point) const;
    virtual void ZelFreeze();
    virtual void ZelThaw();
    virtual bool ZelIsFrozen() const { return freezeCount_ > 0; }
    virtual void Init() = 0;

    // Drops this back buffer and those of the back-buffered children; callers then Refresh(true).
    void RefreshBackground();
    void UpdateBackBuffer();
    // What a paint shows, the back buffer with the foreground over it (empty before the widget is
    // initialised or while its window has no area).
    wxBitmap Picture();

    wxWindow* GetBoundWindow() const { return window_; }
    bool IsInitialised() const { return initialised_; }
    bool IsGPUDrawing() const { return gpuDrawing_; }
    // GPU drawing: whether the widget has its renderer, and how many frames it presented.
    bool HasGPURenderer() const { return renderer_ != nullptr; }
    int GetGPUPresentCount() const { return gpuPresents_; }
    bool HasBackBuffer() const { return backBuffer_.IsOk(); }
    bool IsRepaintPending() const { return repaintPending_; }

    // The main renderer whose objects every GPU-drawn widget's renderer shares: made for the
    // display (offscreen, at the display's size) when "ENABLEOPENGLUI" is on, and freed at the
    // program's close after the widgets. Nothing happens with the preference off.
    static void PrepareFinalBackBufferWidgets(const DisplayProperties& display);
    static void CleanupFinalBackBufferWidgets();
    static GPU::Renderer* GetMainRenderer();
    // Whether the GPU-drawn widgets go through the display's colour lookup table (made for the first
    // widget that draws; freed with the main renderer).
    static bool IsColorMatching();
    // The application mode changed (the window may be on another screen): every GPU-drawn widget
    // frees its renderer and makes a new one at its next paint.
    static void ApplicationModeChanged();
    // This widget's part of it.
    void ReleaseGPUData();

protected:
    virtual void doCreateBackBuffer(wxBitmap& bitmap);
    virtual void doEraseBackBuffer(wxDC&) {}
    virtual void doPaintBackground(wxDC&) {}
    virtual void doPaintForeground(wxDC&) {}
    virtual void doScrollDc(wxDC&) {}

    void SetInitialised(bool initialised) { initialised_ = initialised; }
    void onPaintDC(wxDC& dc);

private:
    friend class ZelBackBufferEventHandlers;
    void onSize(wxSizeEvent& event);
    void onMove(wxMoveEvent& event);
    void onErase();
    void onPaint();
    bool allocateGPUData();
    void presentCanvas(bool canvasIsNew);

    wxWindow* window_;
    bool gpuDrawing_ = false;
    bool initialised_ = false;
    wxBitmap backBuffer_;
    int freezeCount_ = 0;
    bool repaintPending_ = false;
    std::unique_ptr<wxSizeEvent> pendingSize_;
    std::unique_ptr<wxMoveEvent> pendingMove_;
    // GPU drawing only.
    std::unique_ptr<wxBitmap> gpuCanvas_;
    std::unique_ptr<ZelBitmap> uploadBitmap_;
    std::unique_ptr<GPUSurface> surface_;
    std::unique_ptr<GPU::BitmapTexture2D> texture_;
    std::unique_ptr<DisplayProperties> displayProperties_;
    std::unique_ptr<GPU::Renderer> renderer_;
    bool gpuFailed_ = false;
    int gpuPresents_ = 0;
    // After a size change the renderer is made again once the sizes settled.
    static constexpr int kSizeSettleMs = 150;
    std::unique_ptr<wxTimer> settleTimer_;
    ZelBackBufferEventHandlers* handlers_;
};

// The form of widgets without an opaque background of their own: the back buffer starts as the
// pixels of the parent back buffer under the widget, so skins with alpha look drawn on the panel.
class ZelTransparencyWidget : public ZelBackBufferWidget
{
public:
    ZelTransparencyWidget(wxWindow* window, bool gpu) : ZelBackBufferWidget(window, gpu) {}

    // Mode 1 is opaque for the widget's own children; others leave them seeing through to the
    // parent back buffer.
    void SetTransparencyMode(int mode) { mode_ = mode; }
    int GetTransparencyMode() const { return mode_; }

    const wxBitmap& GetBackBuffer() override;
    void ScreenToWidget(wxPoint& point) const override;
    virtual void SetParentBackBuffer(ZelBackBufferWidget* parent) { parentBackBuffer_ = parent; }
    ZelBackBufferWidget* GetParentBackBuffer() const { return parentBackBuffer_; }

protected:
    void doEraseBackBuffer(wxDC& dc) override;

private:
    ZelBackBufferWidget* parentBackBuffer_ = nullptr;
    int mode_ = 0;
};
