#pragma once

// The view record a renderer draws into, and the glue around it: a context (optionally sharing
// objects with another record's context) and, when a native window is given, a window surface on
// it. Records are created, attached and deleted on the GUI thread whatever thread asks.

#include <functional>
#include <memory>
#include <string>

class ZelBitmap;
struct Mac_Rect;

namespace PlatformGL
{
class GLContext;
}

namespace GPU
{

struct Zel_NSOpengGLView
{
    unsigned long view = 0;                         // native window drawn into, 0 offscreen
    std::unique_ptr<PlatformGL::GLContext> context; // owned
    void* pixelFormat = nullptr;                    // the context's EGL config
    Zel_NSOpengGLView* sharedRecord = nullptr;
    int width = 0;
    int height = 0;
    Zel_NSOpengGLView();
    ~Zel_NSOpengGLView();
};

// Runs a job on the GUI thread and returns when it is done. The application installs one that
// posts to its event loop (and runs the job at once on the GUI thread itself); without one, jobs
// run on the calling thread.
using MainThreadRunner = std::function<void(const std::function<void()>&)>;
void SetMainThreadRunner(MainThreadRunner runner);

// The rectangle is not read (the surface follows the native window).
void* NewNSOpenGLView(int width, int height, void* sharedRecord, void* parentView, const Mac_Rect& rect);
void* T_NewNSOpenGLView(int width, int height, void* sharedRecord, void* parentView);
void DeleteNSOpenGLView(void* record);
void T_DeleteNSOpenGLView(void* record);
int CocoaAttachViewToWindow(void* record, void* parentView);
int T_CocoaAttachViewToWindow(Zel_NSOpengGLView* record, void* parentView);

PlatformGL::GLContext* GetMacOGLContext(void* record);
void* GetMacOGLPixelFormat(void* record);
PlatformGL::GLContext* GetMacCocoaContext(void* record);

// Nothing is pending outside the toolkit's own event loop here; kept for the callers' loops.
void CocoaIdle();
void* AllocAutoReleasePool();
void ReleaseAutoReleasePool(void* pool);

// Writes the bitmap (bytes read as R, G, B, A) as a 32-bit BMP; with flip the rows are stored in
// the opposite order. Failures are silent.
void SaveZelBitmapToFile(ZelBitmap& bitmap, const std::wstring& path, bool flip);

} // namespace GPU
