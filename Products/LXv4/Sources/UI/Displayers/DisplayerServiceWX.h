#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include <wx/image.h>

#include "Application/DisplayerService.h"

class TextureToBitmapManager;
class ZelBitmap;
class wxPaintEvent;
class wxWindow;
class wxWindowDestroyEvent;

// The engine's outputs drawn into windows of the main window. The engine thread hands each frame's
// master read-back to UpdateMaster; it is reduced to the preview window's size and kept under a
// mutex, and the window paints it (aspect kept) on the GUI thread. Without a frame (no engine
// output yet) the window shows the theme's preview background and says so.
class DisplayerServiceWX : public DisplayerService
{
public:
    DisplayerServiceWX();
    ~DisplayerServiceWX() override;

    // GUI thread.
    void SetMasterDisplayer(wxWindow* window);
    // The source previewer's window: it paints the preview graph's read-back while the previewer
    // plays, and its own black otherwise.
    void SetVisualPreviewDisplayer(wxWindow* window) override;
    void AddPreviewDisplayer(wxWindow* window);
    void NotifyResize();
    void ActivateMaster(bool on) { masterActive_.store(on); }
    void ActivatePreviews(bool on) { previewsActive_.store(on); }
    void ActivateVisualPreview(bool on) { visualActive_.store(on); }
    const std::vector<wxWindow*>& GetPreviewDisplayers() const { return previews_; }
    wxWindow* GetMasterDisplayer() const { return master_; }

    // Engine thread.
    // The master preview is painted here from its read-back; the outputs (the fullscreen display,
    // the published program output, the mapping program's zones) are the shared displayers'.
    bool Init(GPU::Renderer& renderer) override;
    void Close() override;
    bool MustUpdatePreviews() override { return masterActive_.load() || previewsActive_.load(); }
    int UpdateMaster(ZelBitmap& picture) override;
    // The preview graph's output (null: nothing plays), read back at the window's size; pictures
    // with alpha are laid over the transparency background ("bitmap:AlphaBG.png").
    int UpdateVisualPreview(GPU::Texture2D* texture, bool alpha) override;

    // A read-back reduced (nearest texel) to at most width x height.
    static wxImage Reduce(const ZelBitmap& picture, int width, int height);
    long GetVisualPresentedCount() const { return visualPresented_.load(); }

    // Any thread: master frames shown so far, and the program time (seconds) of the first, -1 before.
    long GetPresentedCount() const { return presented_.load(); }
    double GetFirstPresentTime() const { return firstPresent_.load(); }

private:
    void onMasterPaint(wxPaintEvent& event);
    void onMasterDestroy(wxWindowDestroyEvent& event);
    void onVisualPaint(wxPaintEvent& event);
    void onVisualDestroy(wxWindowDestroyEvent& event);
    void bindVisual(bool bind);
    // Hands a frame to a window painted on the GUI thread, one repaint request in flight.
    void present(wxImage&& image, wxImage& slot, bool& queued, wxWindow* DisplayerServiceWX::*window);

    wxWindow* master_ = nullptr;      // GUI thread
    std::vector<wxWindow*> previews_; // GUI thread
    std::atomic<bool> masterActive_{true};
    std::atomic<bool> previewsActive_{true};
    std::atomic<bool> visualActive_{true};
    std::atomic<int> targetWidth_{320}; // the master window's size, for the reduction
    std::atomic<int> targetHeight_{180};
    std::mutex frameMutex_; // guards frame_ and repaintQueued_
    wxImage frame_;
    bool repaintQueued_ = false;
    wxWindow* visual_ = nullptr; // GUI thread
    std::atomic<int> visualWidth_{320};
    std::atomic<int> visualHeight_{240};
    wxImage visualFrame_;              // guarded by frameMutex_; invalid while nothing plays
    bool visualRepaintQueued_ = false; // guarded by frameMutex_
    std::unique_ptr<TextureToBitmapManager> visualReadBack_; // engine thread
    std::atomic<long> visualPresented_{0};
    std::atomic<long> presented_{0};
    std::atomic<double> firstPresent_{-1.0};
};
