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

// The process-wide EGL display (opened on first use), or null when there is none. A program hands
// it to a plug-in that carries its own copy of this layer (with UseHostDisplay), so that the two
// copies make their contexts on one display and can share objects.
void* GetEGLDisplay();
// Opens the process-wide display on a thread of its own, so that the driver loads while the caller
// goes on (a program's start); the next call of this layer waits for it. Nothing when it is open.
void OpenDisplayInBackground();
// The driver's renderer, vendor and version strings and the X display they are for (its name), as
// the opening in the background read them; false when that opening did not (none was started, no
// X11 backend, no context could be made).
bool DescribeRenderer(std::string& xdisplay, std::string& renderer, std::string& vendor,
                      std::string& version);
// Makes this copy of the layer use the display its host opened, with the host's backend, in place
// of opening one. Before the first context only; false afterwards, or for a null display.
bool UseHostDisplay(void* eglDisplay, Backend backend);
// Closes the process-wide display and its X connection once no context made here lives, so that
// the next context opens a display again (on the DISPLAY and backend of then): for a process that
// moves to another X server, before the one it used goes. True when closed (or never opened);
// false, changing nothing, while a context lives or when the display is the host's.
bool CloseDisplay();

class GLContext
{
public:
    // A compatibility-profile context. With a native window (an X11 window id) it draws into a
    // window surface; without one into a pbuffer of width x height. `share` (may be null) gives
    // a context whose objects the new one shares. Null on failure, with the reason in `error`.
    static std::unique_ptr<GLContext> Create(int width, int height, GLContext* share,
                                             unsigned long nativeWindow, std::string* error = nullptr);
    // A context that the host made (an EGL context on the display of UseHostDisplay), to be
    // given as `share` only: it is neither made current nor destroyed through this object.
    static std::unique_ptr<GLContext> ForSharingWith(void* eglContext);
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
    bool owned_ = true; // false for a host's context, which its maker destroys
    std::recursive_mutex mutex_;
};

// Keeps the calling thread's current context as EGL has it, whoever made it current, and makes it
// current again when the scope ends: for a plug-in that draws with contexts of its own in the
// middle of its host's work on the same thread.
class CurrentContextScope
{
public:
    CurrentContextScope();
    ~CurrentContextScope();
    CurrentContextScope(const CurrentContextScope&) = delete;
    CurrentContextScope& operator=(const CurrentContextScope&) = delete;

private:
    void* display_;
    void* draw_;
    void* read_;
    void* context_;
    GLContext* layer_; // what GetCurrent answered
};

// The last EGL error as text, e.g. "EGL_BAD_MATCH".
std::string GetLastErrorString();

} // namespace PlatformGL
