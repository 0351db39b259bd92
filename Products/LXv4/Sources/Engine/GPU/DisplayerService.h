#pragma once

#include <atomic>
#include <memory>

#include "GPU/Displayer.h"
#include "Framework/T_Installable.h"
#include "Framework/T_SimpleList.h"

class ZelBitmap;

// Owns every displayer; is itself the ordered list of the layer preview displayers (layer 8 down
// to 1, as registered). The program installs `DisplayerServiceWX`, which paints the master preview
// itself and keeps these outputs. Registration and the flags
// belong to the UI thread; `Init`, the updates and `Close` to the engine thread.
class DisplayerService : public T_Installable<DisplayerService>, public T_SimpleList<PreviewDisplayer>
{
public:
    DisplayerService();
    ~DisplayerService() override;

    // The order of initialisation: previews, master, fullscreen, program output, zone servers,
    // source preview. False makes the engine start fail; the servers' failures only log.
    virtual bool Init(GPU::Renderer& renderer);
    virtual void Close();
    virtual void SetMasterDisplayer(wxWindow* window);
    virtual void AddPreviewDisplayer(wxWindow* window);
    virtual void SetVisualPreviewDisplayer(wxWindow* window);
    virtual bool MustUpdatePreviews() = 0;
    // Whether the engine shows a fullscreen display, for any thread (the window's status asks
    // while it paints): what Init found, false once the service is closed, when the engine's
    // renderer may be gone.
    bool isFullscreen() const { return engineFullscreen_; }

    virtual void NotifyResize();
    virtual void NotifyScrollPreview();
    void ActivatePreviews(bool active);
    void ActivateMaster(bool active);
    void ActivateVisualPreview(bool active);

    // What the engine driver calls after each frame.
    // The master preview of this frame, read back (0, or the displayer's error).
    virtual int UpdateMaster(ZelBitmap& picture) = 0;
    // Whether the master displayer wants this frame's picture (false: the master is not read back
    // for it). Any thread.
    virtual bool WantsMasterPicture() { return true; }
    // The largest picture the master displayer shows (the engine reads the master back no larger);
    // 0 x 0 for no bound. Any thread.
    virtual GPU::Vector2DI GetMasterPictureSize() { return GPU::Vector2DI(0, 0); }
    // Layer previews shown from read-back pictures (a service that paints them itself): whether it
    // wants them this frame, and the size to read them at (each registered preview window's).
    virtual bool WantsLayerPreviewPictures() { return false; }
    virtual GPU::Vector2DI GetLayerPreviewPictureSize() { return GPU::Vector2DI(0, 0); }
    // This frame's pictures of the registered previews, in registration order, read back together:
    // preview k's picture is tile k of `pictures` (tiles of `tile` pixels, kLayerPreviewColumns to a
    // row), shown when present[k] is true (false: the layer shows nothing). `count` is at most the
    // number of registered previews.
    static constexpr int kLayerPreviewColumns = 4;
    virtual void UpdateLayerPreviews(const ZelBitmap& /*pictures*/, const GPU::Vector2DI& /*tile*/,
                                     const bool* /*present*/, int /*count*/)
    {
    }
    virtual bool IsFullscreen() { return fullscreenOutput; }
    virtual int UpdateFullscreen(GPU::Texture2D* texture);
    virtual bool IsVirtualFullscreenAvailable();
    virtual int UpdateVirtualFullscreen(GPU::Texture2D* texture);
    virtual int UpdateVisualPreview(GPU::Texture2D* texture, bool alpha);
    // The mapping program's zones, in display output mode 1 without a standalone engine.
    virtual int UpdateMappingEdit(RenderLayerListEngine& list, bool blank);

    std::unique_ptr<MasterDisplayer> master;
    std::unique_ptr<VisualPreviewDisplayer> sourcePreview;
    std::unique_ptr<FullscreenDisplayer> fullscreen;
    std::unique_ptr<VirtualFullscreenDisplayer> virtualFullscreen;
    std::unique_ptr<VirtualTessaplanarEditDisplayer> mappingEdit;
    GPU::Renderer* renderer = nullptr; // engine thread, from Init to Close
    bool fullscreenOutput = false;     // written by Init on the engine thread
    bool virtualOutput = false;
    bool mappingEditOutput = false;

protected:
    std::atomic<bool> engineFullscreen_{false};
    // The display output mode (1: through the mapping program); tests may give their own.
    virtual int displayOutputMode();
    // Whether the engine renderer shows a fullscreen display.
    virtual bool engineIsFullscreen();
    template <class F> void forEachPreview(F f)
    {
        std::unique_ptr<I_Iterator<PreviewDisplayer>> it(GetIterator());
        for (it->Begin(); !it->IsDone(); it->Next())
            f(*it->CurrentItem());
    }
};
