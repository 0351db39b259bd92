/*
 * Opens one EGL display for the whole process, on X11 or surfaceless, and makes desktop OpenGL
 * contexts with a window or pbuffer surface on it. The display is opened by the first caller that
 * needs it, by a background thread started ahead of time, or is handed in by a host. Its state
 * sits in one object behind a mutex, and the public functions that use it first join the
 * background opening, then lock. Which context is current is tracked per thread, beside EGL's own
 * record. Closing the display is refused while contexts made here live.
 */
#include "GL/GLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>
#include <thread>

namespace PlatformGL
{

namespace
{

// The process-wide display and what is known about it. Apart from the opener and its own mutex,
// the fields are read and written with `mutex` held; where both mutexes are needed, openerMutex is
// taken first.
struct DisplayState
{
    std::mutex mutex;
    // Also true after a failed opening, so the failure is kept and not retried until CloseDisplay
    // resets it.
    bool opened = false;
    // What SetBackend asked for; `backend` holds what was really opened and stays Automatic until
    // then. CloseDisplay resets only the latter.
    Backend requested = Backend::Automatic;
    Backend backend = Backend::Automatic;
    EGLDisplay display = EGL_NO_DISPLAY;
    Display* xdisplay = nullptr; // our own connection; X window ids are valid across connections
    bool host = false;           // the display is the host's (UseHostDisplay)
    int contexts = 0;            // the contexts made here that live
    std::string error;
    // The opening started by OpenDisplayInBackground; joined by the next caller of the layer.
    std::mutex openerMutex;
    std::thread opener;
    // The driver's strings, read by that opening (empty renderer: not read).
    std::string renderer, vendor, version;

    // Destroying a joinable std::thread terminates the program, so an opening nobody waited for is
    // joined here.
    ~DisplayState()
    {
        if (opener.joinable())
            opener.join();
    }
};

DisplayState& State()
{
    static DisplayState state;
    return state;
}

// Per thread, because EGL's current context is too. It follows only contexts made current through
// MakeCurrent; one the host binds itself does not appear here.
thread_local GLContext* tCurrent = nullptr;

// Gets and initialises the display of one platform. The entry point belongs to an EGL extension
// and is looked up at run time; a missing one counts as a failed display, so EnsureDisplay can go
// on to the next platform.
EGLDisplay OpenPlatformDisplay(EGLenum platform, void* native)
{
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay)
        return EGL_NO_DISPLAY;
    EGLDisplay display = getPlatformDisplay(platform, native, nullptr);
    if (display == EGL_NO_DISPLAY)
        return EGL_NO_DISPLAY;
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor))
        return EGL_NO_DISPLAY;
    return display;
}

// Mesa's software rasteriser (llvmpipe) has a "linear" fast path for simple shaders on 8-bit
// targets that mixes up the channels of textures stored as BGRA, the storage every picture of
// ours has (a screen-aligned quad through a premultiplying shader came out with red multiplied by
// blue). The driver reads its LP_PERF flags once, when the first display opens: the path is
// turned off there, whatever other flags the user gave. No other driver reads the variable.
void KeepSoftwareRasteriserExact()
{
    static const char* const kFlag = "no_rast_linear";
    const char* given = std::getenv("LP_PERF");
    if (given && std::strstr(given, kFlag))
        return;
    // The user's flags are kept in front: "a,b" becomes "a,b,no_rast_linear", while an unset or
    // empty variable becomes the flag alone. A second call finds the flag and leaves the
    // environment untouched, which is why EnsureDisplay can repeat the call on the opener's
    // thread.
    const std::string flags = given && *given ? std::string(given) + "," + kFlag : std::string(kFlag);
    setenv("LP_PERF", flags.c_str(), 1);
}

// Opens the process-wide display on first use; the caller holds the state mutex.
EGLDisplay EnsureDisplay()
{
    DisplayState& s = State();
    if (s.opened)
        return s.display;
    s.opened = true;
    KeepSoftwareRasteriserExact();
    Backend wanted = s.requested;
    // The environment wins over SetBackend: with EGL_PLATFORM=surfaceless even a requested X11
    // backend is not tried.
    if (const char* env = std::getenv("EGL_PLATFORM"); env && std::strcmp(env, "surfaceless") == 0)
        wanted = Backend::Surfaceless;
    if (wanted != Backend::Surfaceless)
    {
        s.xdisplay = XOpenDisplay(nullptr);
        if (s.xdisplay)
        {
            s.display = OpenPlatformDisplay(EGL_PLATFORM_X11_KHR, s.xdisplay);
            if (s.display != EGL_NO_DISPLAY)
            {
                s.backend = Backend::X11;
            }
            else
            {
                // Without an EGL display the connection has no use, and a null xdisplay tells
                // DescribeRenderer and CloseDisplay that there is none.
                XCloseDisplay(s.xdisplay);
                s.xdisplay = nullptr;
            }
        }
        // Only an explicit X11 request ends here; Automatic falls through to the surfaceless
        // display.
        if (s.display == EGL_NO_DISPLAY && wanted == Backend::X11)
        {
            s.error = "no X11 display for EGL";
            return EGL_NO_DISPLAY;
        }
    }
    if (s.display == EGL_NO_DISPLAY)
    {
        s.display = OpenPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY);
        if (s.display != EGL_NO_DISPLAY)
            s.backend = Backend::Surfaceless;
        else
            s.error = "no EGL display (neither X11 nor surfaceless): " + GetLastErrorString();
    }
    return s.display;
}

// Waits for the opening started in the background, if there is one; never with the state mutex held.
void JoinOpener()
{
    // The opener's thread locks the state mutex itself, so joining it with that mutex held would
    // deadlock. Once joined, the thread is no longer joinable and later calls cost just the lock.
    DisplayState& s = State();
    std::lock_guard<std::mutex> lock(s.openerMutex);
    if (s.opener.joinable())
        s.opener.join();
}

// For callers that do not hold the state mutex, which is not recursive. The lock is released on
// return, so EGL calls made with the result run outside it.
EGLDisplay CurrentDisplay()
{
    JoinOpener();
    std::lock_guard<std::mutex> lock(State().mutex);
    return EnsureDisplay();
}

// Returns the first matching config, or null when there is none. With `window` set the config must
// support both surface kinds, so Create can use it for either one.
EGLConfig ChooseConfig(EGLDisplay display, bool window)
{
    // Colour 24 + alpha 8, depth 16, as the views have always asked for.
    const EGLint attributes[] = {EGL_SURFACE_TYPE,
                                 window ? (EGL_WINDOW_BIT | EGL_PBUFFER_BIT) : EGL_PBUFFER_BIT,
                                 EGL_RED_SIZE,
                                 8,
                                 EGL_GREEN_SIZE,
                                 8,
                                 EGL_BLUE_SIZE,
                                 8,
                                 EGL_ALPHA_SIZE,
                                 8,
                                 EGL_DEPTH_SIZE,
                                 16,
                                 EGL_RENDERABLE_TYPE,
                                 EGL_OPENGL_BIT,
                                 EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, attributes, &config, 1, &count) || count < 1)
        return nullptr;
    return config;
}

// The driver's strings through a pbuffer context made for them alone; the caller holds the state
// mutex, and no context of the layer is current on its thread.
void ReadRendererStrings(DisplayState& s)
{
    // Surfaceless displays are left out: DescribeRenderer needs an X connection to report
    // anything.
    if (s.display == EGL_NO_DISPLAY || s.backend != Backend::X11 || !eglBindAPI(EGL_OPENGL_API))
        return;
    EGLConfig config = ChooseConfig(s.display, false);
    const EGLint contextAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    EGLContext context =
        config ? eglCreateContext(s.display, config, EGL_NO_CONTEXT, contextAttributes) : EGL_NO_CONTEXT;
    if (context == EGL_NO_CONTEXT)
        return;
    const EGLint pbufferAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(s.display, config, pbufferAttributes);
    if (surface != EGL_NO_SURFACE && eglMakeCurrent(s.display, surface, surface, context))
    {
        auto read = [](GLenum name)
        {
            const GLubyte* text = glGetString(name);
            return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
        };
        s.renderer = read(GL_RENDERER);
        s.vendor = read(GL_VENDOR);
        s.version = read(GL_VERSION);
        // A context that is still current is not really destroyed until it is released, so it is
        // unbound before the two destroy calls.
        eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    if (surface != EGL_NO_SURFACE)
        eglDestroySurface(s.display, surface);
    eglDestroyContext(s.display, context);
}

} // namespace

// Takes effect only before the display is opened; afterwards it returns false and changes nothing
// until CloseDisplay has succeeded.
bool SetBackend(Backend backend)
{
    JoinOpener();
    std::lock_guard<std::mutex> lock(State().mutex);
    if (State().opened)
        return false;
    State().requested = backend;
    return true;
}

void OpenDisplayInBackground()
{
    DisplayState& s = State();
    // Held until the new thread is stored, so a concurrent JoinOpener either runs before or finds
    // the thread to join.
    std::lock_guard<std::mutex> openerLock(s.openerMutex);
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.opened || s.opener.joinable())
            return;
    }
    // The environment is changed here, on the caller's thread: another thread may read it meanwhile.
    KeepSoftwareRasteriserExact();
    s.opener = std::thread(
        []
        {
            // The mutex is held over both steps, so whoever gets it next finds the display and its
            // strings complete.
            std::lock_guard<std::mutex> lock(State().mutex);
            EnsureDisplay();
            // Read here, beside the caller's work, for the displays' descriptions.
            ReadRendererStrings(State());
        });
}

bool DescribeRenderer(std::string& xdisplay, std::string& renderer, std::string& vendor, std::string& version)
{
    JoinOpener();
    std::lock_guard<std::mutex> lock(State().mutex);
    const DisplayState& s = State();
    // Nothing is opened here: the strings exist only after OpenDisplayInBackground reached an X11
    // display, and in other cases the outputs are left as they were.
    if (s.renderer.empty() || !s.xdisplay)
        return false;
    xdisplay = DisplayString(s.xdisplay);
    renderer = s.renderer;
    vendor = s.vendor;
    version = s.version;
    return true;
}

void* GetEGLDisplay()
{
    JoinOpener();
    std::lock_guard<std::mutex> lock(State().mutex);
    EGLDisplay display = EnsureDisplay();
    return display == EGL_NO_DISPLAY ? nullptr : display;
}

// Must come before anything opens the display. Automatic is refused because Create has to know
// whether window surfaces are possible.
bool UseHostDisplay(void* eglDisplay, Backend backend)
{
    JoinOpener();
    std::lock_guard<std::mutex> lock(State().mutex);
    DisplayState& s = State();
    if (s.opened || !eglDisplay || backend == Backend::Automatic)
        return false;
    s.opened = true;
    // The host keeps ownership: this display is not initialised here, and CloseDisplay refuses to
    // terminate it.
    s.host = true;
    s.display = static_cast<EGLDisplay>(eglDisplay);
    s.backend = backend;
    return true;
}

bool CloseDisplay()
{
    JoinOpener();
    std::lock_guard<std::mutex> lock(State().mutex);
    DisplayState& s = State();
    if (!s.opened)
        return true;
    // Terminating would invalidate the handles of living contexts. Wrappers from ForSharingWith
    // are not counted.
    if (s.host || s.contexts > 0)
        return false;
    tCurrent = nullptr;
    if (s.display != EGL_NO_DISPLAY)
    {
        eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        // EGL works over the X connection, so it is terminated before that connection is closed.
        eglTerminate(s.display);
    }
    if (s.xdisplay)
        XCloseDisplay(s.xdisplay);
    s.xdisplay = nullptr;
    s.display = EGL_NO_DISPLAY;
    s.backend = Backend::Automatic;
    s.error.clear();
    s.renderer.clear();
    s.vendor.clear();
    s.version.clear();
    // The next use opens the display afresh, with the backend last requested.
    s.opened = false;
    return true;
}

// Does not open the display: the answer is Automatic before the first use and after a failed
// opening.
Backend GetBackend()
{
    JoinOpener();
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().backend;
}

// eglGetError also resets the calling thread's error to EGL_SUCCESS, so this must directly follow
// the failed call, and a second call no longer gives the cause.
std::string GetLastErrorString()
{
    switch (eglGetError())
    {
    case EGL_SUCCESS:
        return "EGL_SUCCESS";
    case EGL_NOT_INITIALIZED:
        return "EGL_NOT_INITIALIZED";
    case EGL_BAD_ACCESS:
        return "EGL_BAD_ACCESS";
    case EGL_BAD_ALLOC:
        return "EGL_BAD_ALLOC";
    case EGL_BAD_ATTRIBUTE:
        return "EGL_BAD_ATTRIBUTE";
    case EGL_BAD_CONFIG:
        return "EGL_BAD_CONFIG";
    case EGL_BAD_CONTEXT:
        return "EGL_BAD_CONTEXT";
    case EGL_BAD_CURRENT_SURFACE:
        return "EGL_BAD_CURRENT_SURFACE";
    case EGL_BAD_DISPLAY:
        return "EGL_BAD_DISPLAY";
    case EGL_BAD_MATCH:
        return "EGL_BAD_MATCH";
    case EGL_BAD_NATIVE_PIXMAP:
        return "EGL_BAD_NATIVE_PIXMAP";
    case EGL_BAD_NATIVE_WINDOW:
        return "EGL_BAD_NATIVE_WINDOW";
    case EGL_BAD_PARAMETER:
        return "EGL_BAD_PARAMETER";
    case EGL_BAD_SURFACE:
        return "EGL_BAD_SURFACE";
    case EGL_CONTEXT_LOST:
        return "EGL_CONTEXT_LOST";
    default:
        return "unknown EGL error";
    }
}

// Makes the context, then its surface, and returns them without making them current. On failure
// the result is null and `error`, if given, receives the reason.
std::unique_ptr<GLContext> GLContext::Create(int width, int height, GLContext* share,
                                             unsigned long nativeWindow, std::string* error)
{
    auto fail = [error](const std::string& why) -> std::unique_ptr<GLContext>
    {
        if (error)
            *error = why;
        return nullptr;
    };
    EGLDisplay display;
    Backend backend;
    JoinOpener();
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        display = EnsureDisplay();
        backend = State().backend;
        if (display == EGL_NO_DISPLAY)
            return fail(State().error);
    }
    if (nativeWindow != 0 && backend != Backend::X11)
        return fail("window surfaces need the X11 backend");
    if (!eglBindAPI(EGL_OPENGL_API))
        return fail("desktop OpenGL not available through EGL");
    EGLConfig config = ChooseConfig(display, backend == Backend::X11);
    if (!config)
        return fail("no matching EGL config");

    // Fixed-function state (combiners, matrix stacks) is used throughout: compatibility profile.
    const EGLint contextAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    // `share` may be a wrapper from ForSharingWith, which is how textures are shared with a host's
    // context. EGL requires both contexts to be on the same display.
    EGLContext shareContext = share ? static_cast<EGLContext>(share->context_) : EGL_NO_CONTEXT;
    EGLContext context = eglCreateContext(display, config, shareContext, contextAttributes);
    if (context == EGL_NO_CONTEXT)
        return fail("eglCreateContext failed: " + GetLastErrorString());

    EGLSurface surface = EGL_NO_SURFACE;
    if (nativeWindow != 0)
    {
        EGLNativeWindowType native = static_cast<EGLNativeWindowType>(nativeWindow);
        surface = eglCreateWindowSurface(display, config, native, nullptr);
    }
    else
    {
        // Sizes below 1 are raised to 1, so a context meant only for offscreen drawing can be
        // asked for with 0 x 0.
        const EGLint pbufferAttributes[] = {EGL_WIDTH, width > 0 ? width : 1, EGL_HEIGHT,
                                            height > 0 ? height : 1, EGL_NONE};
        surface = eglCreatePbufferSurface(display, config, pbufferAttributes);
    }
    if (surface == EGL_NO_SURFACE)
    {
        // Read before the context is destroyed, since that call would overwrite the error.
        std::string why = GetLastErrorString();
        eglDestroyContext(display, context);
        return fail("surface creation failed: " + why);
    }

    {
        // Counted only once context and surface both exist, so each count is matched by the
        // decrement in the destructor.
        std::lock_guard<std::mutex> lock(State().mutex);
        ++State().contexts;
    }
    std::unique_ptr<GLContext> result(new GLContext());
    result->context_ = context;
    result->surface_ = surface;
    result->config_ = config;
    result->window_ = nativeWindow;
    return result;
}

// Remembers what is current on this thread, both in EGL and in the layer, so contexts bound by
// foreign code are restored as well. The scope must end on the thread it began on.
CurrentContextScope::CurrentContextScope()
    : display_(eglGetCurrentDisplay()), draw_(eglGetCurrentSurface(EGL_DRAW)),
      read_(eglGetCurrentSurface(EGL_READ)), context_(eglGetCurrentContext()), layer_(tCurrent)
{
}

CurrentContextScope::~CurrentContextScope()
{
    // Restored ahead of the early return, so the layer's record is right on both paths.
    tCurrent = layer_;
    EGLDisplay display = static_cast<EGLDisplay>(display_);
    if (display == EGL_NO_DISPLAY)
    {
        // Nothing was current: leave nothing current.
        if (EGLDisplay ours = eglGetCurrentDisplay(); ours != EGL_NO_DISPLAY)
            eglMakeCurrent(ours, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        return;
    }
    eglMakeCurrent(display, static_cast<EGLSurface>(draw_), static_cast<EGLSurface>(read_),
                   static_cast<EGLContext>(context_));
}

// Wraps a foreign context only to pass it as `share` to Create. It is not owned: MakeCurrent
// refuses it and the destructor leaves it alone.
std::unique_ptr<GLContext> GLContext::ForSharingWith(void* eglContext)
{
    if (!eglContext)
        return nullptr;
    std::unique_ptr<GLContext> result(new GLContext());
    result->context_ = eglContext;
    result->owned_ = false;
    return result;
}

GLContext::~GLContext()
{
    if (!owned_)
        return;
    EGLDisplay display = CurrentDisplay();
    // Cleared first, so that tCurrent does not point to a deleted object and EGL can free the
    // context at once.
    if (tCurrent == this)
        ClearCurrent();
    if (surface_)
        eglDestroySurface(display, static_cast<EGLSurface>(surface_));
    if (context_)
        eglDestroyContext(display, static_cast<EGLContext>(context_));
    // Locked only now, because CurrentDisplay and ClearCurrent above take the same mutex.
    std::lock_guard<std::mutex> lock(State().mutex);
    --State().contexts;
}

bool GLContext::MakeCurrent()
{
    if (!owned_)
        return false; // the host's context is current only where the host makes it so
    EGLDisplay display = CurrentDisplay();
    // The bound API is per-thread state, so it is set again on whichever thread the context is
    // used.
    if (!eglBindAPI(EGL_OPENGL_API))
        return false;
    EGLSurface surface = static_cast<EGLSurface>(surface_);
    if (!eglMakeCurrent(display, surface, surface, static_cast<EGLContext>(context_)))
        return false;
    // Changed only after EGL succeeded; a failed call leaves the previous record in place.
    tCurrent = this;
    return true;
}

bool GLContext::ClearCurrent()
{
    EGLDisplay display = CurrentDisplay();
    tCurrent = nullptr;
    if (display == EGL_NO_DISPLAY)
        return true;
    return eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT) == EGL_TRUE;
}

GLContext* GLContext::GetCurrent()
{
    return tCurrent;
}

bool GLContext::SwapBuffers()
{
    EGLDisplay display = CurrentDisplay();
    return eglSwapBuffers(display, static_cast<EGLSurface>(surface_)) == EGL_TRUE;
}

// Makes this context current if it is not, and leaves it so.
bool GLContext::SetSwapInterval(int interval)
{
    // The interval applies to the surface current on this thread.
    if (tCurrent != this && !MakeCurrent())
        return false;
    return eglSwapInterval(CurrentDisplay(), interval) == EGL_TRUE;
}

// Asks EGL on each call instead of keeping the size given to Create; 0 when the query fails.
int GLContext::GetWidth() const
{
    EGLint value = 0;
    eglQuerySurface(CurrentDisplay(), static_cast<EGLSurface>(surface_), EGL_WIDTH, &value);
    return value;
}

int GLContext::GetHeight() const
{
    EGLint value = 0;
    eglQuerySurface(CurrentDisplay(), static_cast<EGLSurface>(surface_), EGL_HEIGHT, &value);
    return value;
}

} // namespace PlatformGL
