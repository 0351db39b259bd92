#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include <wx/image.h>

#include "Application/DisplayerService.h"
#include "ColorMatching/ColorMatching.h"

class TextureToBitmapManager;
class ZelBitmap;
class wxPaintEvent;
class wxWindow;
class wxWindowDestroyEvent;

// The engine's outputs drawn into windows of the main window. The engine thread hands each frame's
// master read-back to UpdateMaster; it is reduced to the preview window's size and kept under a
// mutex, and the window paints it (aspect kept) on the GUI thread. Without a frame (no engine
// output yet) the window shows the theme's preview background and says so.
// The layer previews work the same way: the engine reads each layer's picture back at the preview
// windows' size (the picture the layer's preview element gives for the preview style: the source,
// the processed picture, or the icon of an effect alone), it is converted on the engine thread,
// and the GUI thread only copies it into the window; a picture that did not change since the last
// one (a still, an icon) is not painted again. One repaint request is in flight at a time for all of them, so
// a slow GUI thread drops pictures instead of queueing them, and it never waits for the GPU.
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
    void NotifyResize() override;
    void ActivateMaster(bool on) { masterActive_.store(on); }
    void ActivatePreviews(bool on) { previewsActive_.store(on); }
    void ActivateVisualPreview(bool on) { visualActive_.store(on); }
    // Looks whether the master and the layer previews are on screen (the UI tick calls it): the
    // engine reads back no picture for a window that cannot show it, from its next frame, and
    // again once the window is back on screen.
    void NotifyShownOnScreen();
    const std::vector<wxWindow*>& GetPreviewDisplayers() const { return previews_; }
    // The registered layer preview of the k-th registration, null when gone.
    wxWindow* GetPreviewWindow(size_t k) const { return k < previews_.size() ? previews_[k] : nullptr; }
    wxWindow* GetMasterDisplayer() const { return master_; }

    // Engine thread.
    // The master preview is painted here from its read-back; the outputs (the fullscreen display,
    // the published program output, the mapping program's zones) are the shared displayers'.
    bool Init(GPU::Renderer& renderer) override;
    void Close() override;
    bool MustUpdatePreviews() override { return masterActive_.load() || previewsActive_.load(); }
    int UpdateMaster(ZelBitmap& picture) override;
    // The master's window while it is shown; the first frame in any case (it is logged as the
    // first on the output).
    bool WantsMasterPicture() override
    {
        return (masterActive_.load() && masterOnScreen_.load()) || presented_.load() == 0;
    }
    GPU::Vector2DI GetMasterPictureSize() override
    {
        return GPU::Vector2DI(targetWidth_.load(), targetHeight_.load());
    }
    // The preview graph's output (null: nothing plays), read back at the window's size; pictures
    // with alpha are laid over the transparency background ("bitmap:AlphaBG.png").
    int UpdateVisualPreview(GPU::Texture2D* texture, bool alpha) override;

    // GUI thread: the window gets a native window of its own once realized, so that repainting
    // it repaints nothing around it.
    static void PaintOnItsOwn(wxWindow& window);
    // A read-back reduced (nearest texel) to at most width x height.
    static wxImage Reduce(const ZelBitmap& picture, int width, int height);
    long GetVisualPresentedCount() const { return visualPresented_.load(); }
    bool WantsLayerPreviewPictures() override
    {
        return previewsActive_.load() && previewsOnScreen_.load() && previewCount_.load() > 0;
    }
    GPU::Vector2DI GetLayerPreviewPictureSize() override;
    void UpdateLayerPreviews(const ZelBitmap& pictures, const GPU::Vector2DI& tile, const bool* present,
                             int count) override;

    // Any thread: master frames shown so far, and the program time (seconds) of the first, -1 before.
    long GetPresentedCount() const { return presented_.load(); }
    double GetFirstPresentTime() const { return firstPresent_.load(); }
    // Any thread: layer preview pictures handed over so far, and the GUI thread's time (seconds)
    // spent repainting the layer previews.
    long GetLayerPicturesDelivered() const { return layerDelivered_.load(); }
    double GetLayerPreviewGuiSeconds() const
    {
        return static_cast<double>(layerGuiNanoseconds_.load()) * 1e-9;
    }

private:
    // The picture in the display's colours, when it has a profile.
    void matchColours(wxImage& picture, const wxWindow& window);
    // Looks for the display's profile once (the first paint).
    void matchColours(const wxWindow& window);
    void onMasterPaint(wxPaintEvent& event);
    void onMasterDestroy(wxWindowDestroyEvent& event);
    void onVisualPaint(wxPaintEvent& event);
    void onVisualDestroy(wxWindowDestroyEvent& event);
    void bindVisual(bool bind);
    // Hands a frame to a window painted on the GUI thread, one repaint request in flight.
    void present(wxImage&& image, wxImage& slot, bool& queued, wxWindow* DisplayerServiceWX::*window);
    void onPreviewPaint(wxPaintEvent& event);
    void onPreviewDestroy(wxWindowDestroyEvent& event);
    void repaintLayerPreviews();
    void readPreviewSize();

    // One layer preview's picture, RGB rows top first; no picture when empty.
    struct LayerPicture
    {
        std::vector<unsigned char> rgb;
        int width = 0;
        int height = 0;
    };

    wxWindow* master_ = nullptr;      // GUI thread
    std::vector<wxWindow*> previews_; // GUI thread
    std::atomic<bool> masterActive_{true};
    std::atomic<bool> previewsActive_{true};
    std::atomic<bool> visualActive_{true};
    std::atomic<bool> masterOnScreen_{true};   // written by NotifyShownOnScreen
    std::atomic<bool> previewsOnScreen_{true}; // any layer preview
    std::atomic<int> targetWidth_{320};        // the master window's size, for the reduction
    std::atomic<int> targetHeight_{180};
    // The master's picture, B, G, R, 255 bytes a pixel, rows top first; none while empty.
    struct MasterPicture
    {
        std::vector<unsigned char> bgrx;
        int width = 0;
        int height = 0;
    };
    std::mutex frameMutex_;     // guards masterSlot_, masterFresh_, repaintQueued_ and the visual's
    MasterPicture masterSlot_;  // the newest handed over
    bool masterFresh_ = false;  // masterSlot_ holds a picture not painted yet
    MasterPicture masterSpare_; // engine thread: reduced into outside the lock, then swapped
    MasterPicture masterShown_; // GUI thread: the picture painted
    bool repaintQueued_ = false;
    wxWindow* visual_ = nullptr; // GUI thread
    std::atomic<int> visualWidth_{320};
    std::atomic<int> visualHeight_{240};
    wxImage visualFrame_;              // guarded by frameMutex_; invalid while nothing plays
    bool visualRepaintQueued_ = false; // guarded by frameMutex_
    std::unique_ptr<TextureToBitmapManager> visualReadBack_; // engine thread
    // The conversion of the shown pictures to the display's profile (GUI thread): looked for at
    // the first paint; null when the display publishes no profile.
    std::unique_ptr<ColorMatching::PictureMatcher> matcher_;
    bool matcherLooked_ = false;
    std::atomic<long> visualPresented_{0};
    std::mutex layerMutex_;                   // guards layerPictures_, layerDirty_, layerRepaintQueued_
    std::vector<LayerPicture> layerPictures_; // by registration order
    std::vector<bool> layerDirty_;            // pictures changed since the last repaint request ran
    bool layerRepaintQueued_ = false;
    std::vector<LayerPicture> layerSpare_; // engine thread: converted outside the lock, then swapped
    std::atomic<int> previewCount_{0};     // registered previews, for the engine thread
    std::atomic<int> previewWidth_{0};     // the previews' client size
    std::atomic<int> previewHeight_{0};
    std::atomic<long> layerDelivered_{0};
    std::atomic<long long> layerGuiNanoseconds_{0};
    std::atomic<long> presented_{0};
    std::atomic<double> firstPresent_{-1.0};
};
