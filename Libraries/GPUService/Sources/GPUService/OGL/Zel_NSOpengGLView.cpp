#include "GPUService/OGL/Zel_NSOpengGLView.h"

#include "Framework/ZelBitmap.h"
#include "GL/GLContext.h"
#include "System/DisplayProperties.h"

#include <cstdio>
#include <mutex>
#include <vector>

namespace GPU
{

namespace
{

std::mutex gRunnerMutex;
MainThreadRunner gRunner;

void RunOnMainThread(const std::function<void()>& job)
{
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

void PutLE(std::vector<unsigned char>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>((value >> (8 * i)) & 0xFF));
}

} // namespace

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
    record->view = reinterpret_cast<unsigned long>(parentView);
    record->sharedRecord = shared;
    record->width = width;
    record->height = height;
    record->context =
        PlatformGL::GLContext::Create(width, height, shared ? shared->context.get() : nullptr, record->view);
    if (!record->context)
        return nullptr;
    record->pixelFormat = record->context->GetEGLConfig();
    return record.release();
}

void* NewNSOpenGLView(int width, int height, void* sharedRecord, void* parentView, const Mac_Rect&)
{
    void* result = nullptr;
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
    if (width <= 0 || height <= 0 || !pixels || bitmap.GetRowBytes() < width * 4)
        return;
    const uint32_t imageBytes = static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 4;
    std::vector<unsigned char> out;
    out.reserve(54 + imageBytes);
    out.push_back('B');
    out.push_back('M');
    PutLE(out, 54 + imageBytes, 4);
    PutLE(out, 0, 4);
    PutLE(out, 54, 4);
    PutLE(out, 40, 4);
    PutLE(out, static_cast<uint32_t>(width), 4);
    PutLE(out, static_cast<uint32_t>(height), 4); // positive: rows stored bottom-up
    PutLE(out, 1, 2);
    PutLE(out, 32, 2);
    PutLE(out, 0, 4);
    PutLE(out, imageBytes, 4);
    PutLE(out, 2835, 4);
    PutLE(out, 2835, 4);
    PutLE(out, 0, 4);
    PutLE(out, 0, 4);
    for (int row = 0; row < height; ++row)
    {
        // Unflipped, the first bitmap row is the top of the picture (the file's last row).
        int source = flip ? row : height - 1 - row;
        const unsigned char* p =
            pixels + static_cast<size_t>(source) * static_cast<size_t>(bitmap.GetRowBytes());
        for (int x = 0; x < width; ++x, p += 4)
        {
            out.push_back(p[2]);
            out.push_back(p[1]);
            out.push_back(p[0]);
            out.push_back(p[3]);
        }
    }
    std::string narrow;
    for (wchar_t c : path)
    {
        // Paths are UTF-32 here; encode as UTF-8 for the file system.
        uint32_t u = static_cast<uint32_t>(c);
        if (u < 0x80)
        {
            narrow += static_cast<char>(u);
        }
        else if (u < 0x800)
        {
            narrow += static_cast<char>(0xC0 | (u >> 6));
            narrow += static_cast<char>(0x80 | (u & 0x3F));
        }
        else if (u < 0x10000)
        {
            narrow += static_cast<char>(0xE0 | (u >> 12));
            narrow += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            narrow += static_cast<char>(0x80 | (u & 0x3F));
        }
        else
        {
            narrow += static_cast<char>(0xF0 | (u >> 18));
            narrow += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
            narrow += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            narrow += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    if (FILE* file = std::fopen(narrow.c_str(), "wb"))
    {
        std::fwrite(out.data(), 1, out.size(), file);
        std::fclose(file);
    }
}

} // namespace GPU
