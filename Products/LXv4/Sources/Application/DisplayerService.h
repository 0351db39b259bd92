#pragma once

#include "Framework/T_Installable.h"

class ZelBitmap;
namespace GPU
{
class Renderer;
class Texture2D;
} // namespace GPU

// The outputs the engine feeds after each frame: the master preview (a read-back bitmap), the
// layer previews, the source previewer's window and the fullscreen outputs. The program installs
// one on the UI thread before the engine starts; every call comes from the engine thread. Update
// results are 0 on success; -110 says that the output surface is lost.
class DisplayerService : public T_Installable<DisplayerService>
{
public:
    ~DisplayerService() override = default;

    virtual bool Init(GPU::Renderer& renderer) = 0;
    virtual void Close() = 0;
    virtual bool MustUpdatePreviews() = 0;
    // The master preview of this frame, read back.
    virtual int UpdateMaster(ZelBitmap& picture) = 0;
    // Whether Init found a fullscreen output of its own, and that output's picture of the frame.
    virtual bool IsFullscreen() { return false; }
    virtual int UpdateFullscreen(GPU::Texture2D*) { return 0; }
    // The virtual fullscreen output (display output mode 0) and its picture: the fullscreen render
    // zone's target, or the opaque black texture during blackout.
    virtual bool IsVirtualFullscreenAvailable() { return false; }
    virtual int UpdateVirtualFullscreen(GPU::Texture2D*) { return 0; }
    // The source previewer's window, with the preview graph's output or none.
    virtual int UpdateVisualPreview(GPU::Texture2D*, bool) { return 0; }
};
