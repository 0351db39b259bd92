#pragma once

// One OpenGL API for every context of the program: EGL on Mesa. Contexts made here all live on one
// process-wide EGL display, so any of them can share objects with any other.

#include <memory>
#include <mutex>
#include <string>

namespace PlatformGL
{

// Which EGL platform the process-wide display uses. Chosen once, at the first context creation.
enum class Backend
{
    Automatic,  // X11 when a display can be opened (window surfaces possible), else surfaceless
    X11,        // window surfaces on native X11 windows, pbuffers offscreen
    Surfaceless // offscreen only (headless tests, no X server needed)
};

// Must be called before the first context is made; later calls return false and change nothing.
// The environment variable EGL_PLATFORM=surfaceless selects the offscreen backend as well.
bool SetBackend(Backend backend);
Backend GetBackend(); // the backend in use (Automatic before the display is opened)

class GLContext
{
public:
    // A compatibility-profile context. With a native window (an X11 window id) it draws into a
    // window surface; without one into a pbuffer of width x height. `share` (may be null) gives
    // a context whose objects the new one shares. Null on failure, with the reason in `error`.
    static std::unique_ptr<GLContext> Create(int width, int height, GLContext* share,
                                             unsigned long nativeWindow, std::string* error = nullptr);
    ~GLContext();

    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    // Makes this context current on the calling thread.
    bool MakeCurrent();
    // Clears the calling thread's current context.
    static bool ClearCurrent();
    // The context current on the calling thread (made by this layer), or null.
    static GLContext* GetCurrent();

    // A recursive lock per context, held while a thread draws with it.
    void Lock() { mutex_.lock(); }
    void Unlock() { mutex_.unlock(); }

    // Window surface: swap; pbuffer: flush. False when EGL refuses.
    bool SwapBuffers();
    bool SetSwapInterval(int interval);

    bool HasWindow() const { return window_ != 0; }
    unsigned long GetNativeWindow() const { return window_; }
    // The size of the drawable as EGL reports it now (follows the window's size).
    int GetWidth() const;
    int GetHeight() const;

    void* GetEGLContext() const { return context_; }
    void* GetEGLConfig() const { return config_; }

private:
    GLContext() = default;

    void* context_ = nullptr;
    void* surface_ = nullptr;
    void* config_ = nullptr;
    unsigned long window_ = 0;
    std::recursive_mutex mutex_;
};

// The last EGL error as text, e.g. "EGL_BAD_MATCH".
std::string GetLastErrorString();

} // namespace PlatformGL
