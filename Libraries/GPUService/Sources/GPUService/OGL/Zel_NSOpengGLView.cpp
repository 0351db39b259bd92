/*
 * Creates and deletes view records with their GL contexts, and writes bitmaps to file. The public
 * create, attach and delete calls hand their T_ counterparts to the installed main-thread runner,
 * or call them directly when there is none. A record passes to callers as an untyped pointer that
 * they own until DeleteNSOpenGLView. The getters read the record on the calling thread.
 */
#include "GPUService/OGL/Zel_NSOpengGLView.h"

#include "Framework/ZelBitmap.h"
#include "GL/GLContext.h"
#include "GPUService/SaveZelBitmapToFile.h"
#include "System/DisplayProperties.h"

#include <memory>
#include <mutex>

namespace GPU
{

namespace
{

// Guards gRunner, which one thread may replace while another is about to use it.
std::mutex gRunnerMutex;
MainThreadRunner gRunner;

void RunOnMainThread(const std::function<void()>& job)
{
    // The runner is copied and called outside the lock: the job may take long, and a nested call
    // from it would deadlock on this non-recursive mutex.
    MainThreadRunner runner;
    {
        std::lock_guard<std::mutex> lock(gRunnerMutex);
        runner = gRunner;
    }
    if (runner)
        runner(job);
    else
        job();
}

} // namespace

// Defined here, where GLContext is a complete type; the header only declares it, and the
// unique_ptr member needs the full type to delete it.
Zel_NSOpengGLView::Zel_NSOpengGLView() = default;
Zel_NSOpengGLView::~Zel_NSOpengGLView() = default;

void SetMainThreadRunner(MainThreadRunner runner)
{
    std::lock_guard<std::mutex> lock(gRunnerMutex);
    gRunner = std::move(runner);
}

void* T_NewNSOpenGLView(int width, int height, void* sharedRecord, void* parentView)
{
    auto* shared = static_cast<Zel_NSOpengGLView*>(sharedRecord);
    auto record = std::make_unique<Zel_NSOpengGLView>();
    // The pointer's bits carry the native window's number; null becomes 0, which means offscreen.
    record->view = reinterpret_cast<unsigned long>(parentView);
    // Not owned: deleting this record leaves the shared one alone.
    record->sharedRecord = shared;
    record->width = width;
    record->height = height;
    record->context =
        PlatformGL::GLContext::Create(width, height, shared ? shared->context.get() : nullptr, record->view);
    // On failure the unique_ptr frees the half-built record, and the caller gets null.
    if (!record->context)
        return nullptr;
    record->pixelFormat = record->context->GetEGLConfig();
    return record.release();
}

void* NewNSOpenGLView(int width, int height, void* sharedRecord, void* parentView, const Mac_Rect&)
{
    void* result = nullptr;
    // Capturing locals by reference relies on the runner returning only after the job is done; one
    // that merely queued it would write to a dead stack frame.
    RunOnMainThread([&] { result = T_NewNSOpenGLView(width, height, sharedRecord, parentView); });
    return result;
}

void T_DeleteNSOpenGLView(void* record)
{
    // The record and its context go with the view: a window surface must not outlive the request
    // that removes it from its window.
    delete static_cast<Zel_NSOpengGLView*>(record);
}

void DeleteNSOpenGLView(void* record)
{
    // A null record returns here without a trip to the GUI thread.
    if (!record)
        return;
    RunOnMainThread([&] { T_DeleteNSOpenGLView(record); });
}

int T_CocoaAttachViewToWindow(Zel_NSOpengGLView*, void*)
{
    // The surface is made on the native window itself; there is nothing further to attach.
    return 0;
}

int CocoaAttachViewToWindow(void* record, void* parentView)
{
    int result = 0;
    RunOnMainThread(
        [&] { result = T_CocoaAttachViewToWindow(static_cast<Zel_NSOpengGLView*>(record), parentView); });
    return result;
}

PlatformGL::GLContext* GetMacOGLContext(void* record)
{
    return record ? static_cast<Zel_NSOpengGLView*>(record)->context.get() : nullptr;
}

void* GetMacOGLPixelFormat(void* record)
{
    return record ? static_cast<Zel_NSOpengGLView*>(record)->pixelFormat : nullptr;
}

PlatformGL::GLContext* GetMacCocoaContext(void* record)
{
    return GetMacOGLContext(record);
}

void CocoaIdle() {}

void* AllocAutoReleasePool()
{
    return nullptr;
}

void ReleaseAutoReleasePool(void*) {}

void SaveZelBitmapToFile(ZelBitmap& bitmap, const std::wstring& path, bool flip)
{
    const int width = bitmap.GetWidth();
    const int height = bitmap.GetHeight();
    const unsigned char* pixels = bitmap.GetDataPtr();
    // Each row must hold four bytes per pixel: a width of 100 needs at least 400 row bytes.
    // Smaller strides, negative ones included, would make the loop read outside the row.
    if (width <= 0 || height <= 0 || !pixels || bitmap.GetRowBytes() < width * 4)
        return;
    // These bytes run R, G, B, A; the file writer takes B, G, R, A.
    std::unique_ptr<ZelBitmap> swapped(ZelBitmap::CreateBitmap(width, height, ZBT_ARGB, true));
    if (!swapped || !swapped->GetDataPtr())
        return;
    for (int y = 0; y < height; ++y)
    {
        // Rows are found by each bitmap's own stride, since either may pad its rows, and the
        // product is taken in size_t so that a large picture does not overflow int.
        const unsigned char* in = pixels + static_cast<size_t>(y) * static_cast<size_t>(bitmap.GetRowBytes());
        unsigned char* out =
            swapped->GetDataPtr() + static_cast<size_t>(y) * static_cast<size_t>(swapped->GetRowBytes());
        for (int x = 0; x < width; ++x, in += 4, out += 4)
        {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            out[3] = in[3];
        }
    }
    // The cast to const selects the overload that writes the file; without it this function would
    // call itself.
    SaveZelBitmapToFile(static_cast<const ZelBitmap&>(*swapped), path, flip);
}

} // namespace GPU
