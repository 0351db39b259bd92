/*
 * Finds the machine's displays over one shared X connection, describes them as a layout, changes
 * their modes through RandR and starts renderers. Init has to succeed first: it sets gpuApi_,
 * which the other operations test before they touch the connection. CreateGPULayout takes the
 * snapshot, GenerateAvailableDisplayModes adds the mode lists to it, and SwitchDisplayMode uses
 * the ids stored in one of its outputs but reads modes and sizes from the server again. A mode
 * switch does not update the layout, so a new one is needed to see its effect.
 */
#include "GPU/Service/GPUService.h"

#include "GPU/Renderer/Renderer.h"
#include "GL/ModeRate.h"
#include "LibBase/System/Debug/TQLog.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace TQ::GPU
{

namespace
{
Display* xDisplay = nullptr;
// Remembers the attempt, not its success: after a failed open GPUXDisplay keeps returning null
// without trying again.
bool xTried = false;

int refreshOf(const XRRModeInfo& m)
{
    // Rates are kept and compared as whole numbers, so 59.94 becomes 60 and cannot be told from a
    // true 60.
    return int(std::lround(PlatformGL::ModeRate(m)));
}

// The result points into res and is valid only until res is freed; null when the id is not listed.
const XRRModeInfo* findMode(const XRRScreenResources* res, RRMode id)
{
    for (int i = 0; i < res->nmode; ++i)
        if (res->modes[i].id == id)
            return &res->modes[i];
    return nullptr;
}

// The monitor name of the EDID (descriptor 0xFC), or empty.
std::wstring edidName(Display* dpy, RROutput output)
{
    // True asks only for an existing atom. None means nobody has defined the property, so no
    // output can have it.
    const Atom edidAtom = XInternAtom(dpy, RR_PROPERTY_RANDR_EDID, True);
    if (edidAtom == None)
        return {};
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::wstring name;
    // The length is counted in 32-bit units, so 64 allows 256 bytes, while count is in bytes for
    // format 8. The base EDID block needs 128 of them.
    if (XRRGetOutputProperty(dpy, output, edidAtom, 0, 64, False, False, AnyPropertyType, &type, &format,
                             &count, &after, &data) == Success &&
        data && format == 8 && count >= 128)
    {
        // The four descriptors start at bytes 54, 72, 90 and 108; the last one ends just before
        // byte 126.
        for (int d = 54; d + 18 <= 126; d += 18)
            if (data[d] == 0 && data[d + 1] == 0 && data[d + 3] == 0xFC)
            {
                // The text fills at most the 13 bytes from offset 5 and ends early at a newline or
                // at a byte that is not printable ASCII.
                for (int i = 5; i < 18 && data[d + i] != '\n' && data[d + i] >= 0x20 && data[d + i] < 0x7f;
                     ++i)
                    name.push_back(wchar_t(data[d + i]));
                break;
            }
    }
    // Freed outside the test above, because a property of the wrong format or length still comes
    // with a buffer.
    if (data)
        XFree(data);
    // Short names are padded with blanks. One made of blanks alone ends up empty, which makes
    // CreateGPULayout fall back to the connector's name.
    while (!name.empty() && name.back() == L' ')
        name.pop_back();
    return name;
}

std::wstring widen(const char* text)
{
    std::wstring w;
    // Null gives an empty string. The cast to unsigned char keeps bytes above 0x7f from turning
    // into negative character values.
    for (const char* p = text; p && *p; ++p)
        w.push_back(wchar_t(static_cast<unsigned char>(*p)));
    return w;
}
} // namespace

void* GPUXDisplay()
{
    if (!xTried)
    {
        xTried = true;
        // Xlib wants this before its other calls, so it precedes the opening of the connection.
        XInitThreads();
        xDisplay = XOpenDisplay(nullptr);
    }
    return xDisplay;
}

int GPUService::Init(bool& flagA, bool& flagB, bool& flagC)
{
    // Resets the API first, so a failed Init leaves the service refusing work even if an earlier
    // Init had succeeded.
    Destroy();
    flagA = flagB = flagC = false;
    auto* dpy = static_cast<Display*>(GPUXDisplay());
    int eventBase = 0, errorBase = 0;
    if (!dpy || !XRRQueryExtension(dpy, &eventBase, &errorBase))
    {
        TQLog::UserLog(__FILE__, __LINE__, L"Error: Failed to load OpenGL. Update Video Drivers!");
        return -2;
    }
    gpuApi_ = SZELGPUAPI_OPENGL;
    return 0;
}

void GPUService::Destroy()
{
    // The X connection stays open, as it is shared through GPUXDisplay; Init can be called again.
    gpuApi_ = SZELGPUAPI_NONE;
}

bool GPUService::EngineNeedsToBeCreatedInMessagePumpThread() const
{
    if (gpuApi_ == 1 || gpuApi_ == 2)
        return true;
    // Any other value is logged but still answered with false.
    if (gpuApi_ != SZELGPUAPI_OPENGL)
        TQLog::UserLog(__FILE__, __LINE__, L"GPUService: wrong gpuApi_");
    return false;
}

int GPUService::CreateGPULayout(boost::intrusive_ptr<GPULayout>& out)
{
    if (gpuApi_ != SZELGPUAPI_OPENGL)
        return GPU_WRONG_API;
    // Needs no null test: gpuApi_ becomes SZELGPUAPI_OPENGL only after Init has found a
    // connection.
    auto* dpy = static_cast<Display*>(GPUXDisplay());
    boost::intrusive_ptr<GPULayout> layout(new GPULayout(gpuApi_));
    auto adapter = std::make_unique<GPUAdapter>();
    // IsTheSameAdapter compares this text, here the X server's vendor string.
    adapter->description = widen(ServerVendor(dpy)).substr(0, 511);
    bool anyScreen = false;
    for (int s = 0; s < ScreenCount(dpy); ++s)
    {
        const Window root = RootWindow(dpy, s);
        XRRScreenResources* res = XRRGetScreenResourcesCurrent(dpy, root);
        // One unreadable screen is skipped; the call fails only when none can be read. A readable
        // screen with nothing lit still gives a layout, with no outputs.
        if (!res)
            continue;
        anyScreen = true;
        const RROutput primary = XRRGetOutputPrimary(dpy, root);
        for (int i = 0; i < res->noutput; ++i)
        {
            XRROutputInfo* info = XRRGetOutputInfo(dpy, res, res->outputs[i]);
            if (!info)
                continue;
            // An output that is switched off has no CRTC. It stays out of the layout even when it
            // is connected.
            XRRCrtcInfo* crtc = info->crtc ? XRRGetCrtcInfo(dpy, res, info->crtc) : nullptr;
            if (info->connection == RR_Connected && crtc && crtc->width > 0)
            {
                auto out = std::make_unique<GPUAdapterOutput>(adapter.get());
                out->displayID = uint32_t(res->outputs[i]);
                out->crtc = info->crtc;
                out->screen = s;
                out->left = crtc->x;
                out->top = crtc->y;
                out->width = int(crtc->width);
                out->height = int(crtc->height);
                // Right and bottom lie one past the last pixel: a display at x 1920 that is 1280
                // wide ends at 3200.
                out->right = out->left + out->width;
                out->bottom = out->top + out->height;
                out->modeId = crtc->mode;
                // The rate stays 0 when the current mode is not in the screen's list.
                if (const XRRModeInfo* m = findMode(res, crtc->mode))
                    out->refreshRate = refreshOf(*m);
                // Depths 24, 30 and 32 all give 8 bits; depth 16 gives 16 / 3 = 5.
                out->bitsPerSample = DefaultDepth(dpy, s) >= 24 ? 8 : DefaultDepth(dpy, s) / 3;
                out->isActive = true;
                // Without a primary output, the first display added from screen 0 becomes the main
                // one.
                out->isMain =
                    res->outputs[i] == primary || (primary == None && adapter->outputs.empty() && s == 0);
                std::wstring name = edidName(dpy, res->outputs[i]);
                if (name.empty())
                    name = widen(info->name);
                out->displayName = name.substr(0, 63);
                out->deviceName = widen(info->name).substr(0, 31);
                // Copies displayID, so it has to run after that is set.
                out->GenerateUniqueIdentifier();
                adapter->outputs.push_back(std::move(out));
            }
            if (crtc)
                XRRFreeCrtcInfo(crtc);
            XRRFreeOutputInfo(info);
        }
        XRRFreeScreenResources(res);
    }
    if (!anyScreen)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"GPULayout: the displays cannot be read");
        return GPU_FAILED;
    }
    layout->adapters.push_back(std::move(adapter));
    // Runs after the adapter is in the layout, since it walks the layout's adapters. The caller's
    // pointer is replaced only after this, so a failure leaves the old layout in place.
    ComputeDesktopExtent(*layout);
    out = layout;
    return GPU_OK;
}

int GPUService::GenerateAvailableDisplayModes(const boost::intrusive_ptr<GPULayout>& layout)
{
    if (gpuApi_ != SZELGPUAPI_OPENGL)
        return GPU_WRONG_API;
    if (!layout)
        return -100;
    auto* dpy = static_cast<Display*>(GPUXDisplay());
    int result = 0;
    for (const auto& adapter : layout->adapters)
        for (const auto& out : adapter->outputs)
        {
            XRRScreenResources* res = XRRGetScreenResourcesCurrent(dpy, RootWindow(dpy, out->screen));
            XRROutputInfo* info = res ? XRRGetOutputInfo(dpy, res, RROutput(out->displayID)) : nullptr;
            if (!info)
            {
                // The loop goes on: the other displays still get their modes, and this one keeps
                // the list and flag it had.
                result = -100;
            }
            else
            {
                out->displayModes.clear();
                for (int m = 0; m < info->nmode; ++m)
                    if (const XRRModeInfo* mode = findMode(res, info->modes[m]))
                        AppendDisplayMode(out->displayModes,
                                          {int(mode->width), int(mode->height), refreshOf(*mode), mode->id});
                out->displayModesValid = true;
                XRRFreeOutputInfo(info);
            }
            if (res)
                XRRFreeScreenResources(res);
        }
    return result;
}

namespace
{
// The screen size that just holds every CRTC of the screen with `crtc` showing `width` x `height`,
// as xrandr sizes the screen; false when the screen's limits cannot be read.
bool screenSizeFor(Display* dpy, Window root, XRRScreenResources* res, RRCrtc changed, int width, int height,
                   int& outWidth, int& outHeight)
{
    int minW = 0, minH = 0, maxW = 0, maxH = 0;
    if (!XRRGetScreenSizeRange(dpy, root, &minW, &minH, &maxW, &maxH))
        return false;
    int w = 0, h = 0;
    for (int c = 0; c < res->ncrtc; ++c)
    {
        XRRCrtcInfo* info = XRRGetCrtcInfo(dpy, res, res->crtcs[c]);
        if (!info)
            continue;
        // The changed CRTC counts with its new size at its present position. With 1920x1080 at x 0
        // and another at x 1920 changing to 2560x1440, the screen needs 4480x1440.
        if (res->crtcs[c] == changed)
        {
            w = std::max(w, info->x + width);
            h = std::max(h, info->y + height);
        }
        else if (info->mode != None)
        {
            w = std::max(w, info->x + int(info->width));
            h = std::max(h, info->y + int(info->height));
        }
        XRRFreeCrtcInfo(info);
    }
    outWidth = std::clamp(w, minW, maxW);
    outHeight = std::clamp(h, minH, maxH);
    // Also false when no CRTC gave a size; the out values are then just the server's minimum.
    return w > 0 && h > 0;
}

// The screen's size now (this connection's own record of it is not updated: it reads no events).
void screenSize(Display* dpy, int screen, int& width, int& height)
{
    Window root = None;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    if (XGetGeometry(dpy, RootWindow(dpy, screen), &root, &x, &y, &w, &h, &border, &depth))
        width = int(w), height = int(h);
    else
        width = DisplayWidth(dpy, screen), height = DisplayHeight(dpy, screen);
}

void setScreenSize(Display* dpy, int screen, int width, int height)
{
    int currentW = 0, currentH = 0;
    screenSize(dpy, screen, currentW, currentH);
    if (width == currentW && height == currentH)
        return;
    // The physical size keeps the screen's pixel density (as the connection first saw it).
    const int mmW = std::max(1, DisplayWidthMM(dpy, screen) * width / std::max(1, DisplayWidth(dpy, screen)));
    // Multiplies before dividing to keep the ratio in integers: 286 mm at 1080 lines becomes 286 *
    // 1440 / 1080 = 381 mm at 1440. The lower bound of 1 avoids a division by zero and a size of 0
    // mm.
    const int mmH =
        std::max(1, DisplayHeightMM(dpy, screen) * height / std::max(1, DisplayHeight(dpy, screen)));
    XRRSetScreenSize(dpy, RootWindow(dpy, screen), width, height, mmW, mmH);
}

// A failed request is answered by an error event, not a status: caught here while the mode changes.
int gModeSwitchError = 0;
// Returning lets the program carry on, where Xlib's default handler would end it. A later error
// overwrites an earlier one.
int catchModeSwitchError(Display*, XErrorEvent* e)
{
    gModeSwitchError = e->error_code;
    return 0;
}
} // namespace

int GPUService::SwitchDisplayMode(const GPUAdapterOutput& output, int width, int height, int refreshRate)
{
    auto* dpy = static_cast<Display*>(GPUXDisplay());
    if (!dpy || gpuApi_ != SZELGPUAPI_OPENGL)
        return GPU_WRONG_API;
    if (output.screen < 0 || output.screen >= ScreenCount(dpy))
        return GPU_FAILED;
    const Window root = RootWindow(dpy, output.screen);
    XRRScreenResources* res = XRRGetScreenResourcesCurrent(dpy, root);
    if (!res)
        return GPU_FAILED;
    // The display's own modes as the server lists them now: the mode of that size at that rate, else
    // (no rate asked, or none at that rate) the fastest of that size.
    RRMode chosen = None;
    // Starts below every rate, so a mode whose rate is 0 can still be chosen.
    int chosenRate = -1;
    if (XRROutputInfo* info = XRRGetOutputInfo(dpy, res, RROutput(output.displayID)))
    {
        for (int m = 0; m < info->nmode; ++m)
            if (const XRRModeInfo* mode = findMode(res, info->modes[m]))
                if (int(mode->width) == width && int(mode->height) == height)
                {
                    const int rate = refreshOf(*mode);
                    // With 60, 75 and 144 on offer, asking for 75 stops at 75, while asking for
                    // 100 runs through the list and ends with 144.
                    if (refreshRate != 0 && rate == refreshRate)
                    {
                        chosen = mode->id;
                        break;
                    }
                    if (rate > chosenRate)
                        chosen = mode->id, chosenRate = rate;
                }
        XRRFreeOutputInfo(info);
    }
    // Read for the position and rotation, which the switch keeps, and for the old size, needed if
    // the switch is refused.
    XRRCrtcInfo* crtc = chosen != None ? XRRGetCrtcInfo(dpy, res, RRCrtc(output.crtc)) : nullptr;
    int result = GPU_FAILED;
    int status = -1;
    if (crtc)
    {
        // Errors of earlier requests arrive now, under the old handler, and are not mistaken for a
        // failure of the switch.
        XSync(dpy, False);
        gModeSwitchError = 0;
        XErrorHandler previous = XSetErrorHandler(catchModeSwitchError);
        int screenW = 0, screenH = 0;
        bool sized = screenSizeFor(dpy, root, res, RRCrtc(output.crtc), width, height, screenW, screenH);
        // A larger screen before a larger mode, a smaller one after a smaller mode.
        int currentW = 0, currentH = 0;
        screenSize(dpy, output.screen, currentW, currentH);
        // Neither side shrinks yet, because the server refuses a CRTC that reaches outside the
        // screen. Going from a 1920x1080 screen to 1280x1440 passes through 1920x1440. When the
        // size could not be worked out, the switch is tried on the screen as it is.
        if (sized && (screenW > currentW || screenH > currentH))
            setScreenSize(dpy, output.screen, std::max(screenW, currentW), std::max(screenH, currentH));
        RROutput target = RROutput(output.displayID);
        const Status s = XRRSetCrtcConfig(dpy, res, RRCrtc(output.crtc), CurrentTime, crtc->x, crtc->y,
                                          chosen, crtc->rotation, &target, 1);
        // Waits for the server, so that an error caused by the switch has reached the handler
        // before it is read below.
        XSync(dpy, False);
        // Adding 100 keeps X errors apart from RandR's own small status values in the log:
        // BadMatch, 8, shows as 108. A status of -1 means no switch was tried.
        status = gModeSwitchError ? 100 + gModeSwitchError : int(s);
        result = s == Success && gModeSwitchError == 0 ? GPU_OK : GPU_FAILED;
        // The screen fits what the displays show now, the old mode when the new one was refused.
        if (result < 0)
            sized = screenSizeFor(dpy, root, res, RRCrtc(output.crtc), int(crtc->width), int(crtc->height),
                                  screenW, screenH);
        // After success this trims what was enlarged too far; after a refusal it undoes the
        // enlargement.
        if (sized)
            setScreenSize(dpy, output.screen, screenW, screenH);
        // Lets errors from the resize arrive before the old handler returns. They no longer change
        // the result, which is already settled.
        XSync(dpy, False);
        XSetErrorHandler(previous);
        XRRFreeCrtcInfo(crtc);
    }
    XRRFreeScreenResources(res);
    if (result < 0)
        TQLog::UserLog(__FILE__, __LINE__, L"GPUService: the display refused the mode %dx%d (%ls %d)", width,
                       height, chosen == None ? L"no such mode" : L"status", status);
    return result;
}

int GPUService::CreateRenderer(const boost::intrusive_ptr<GPULayout>& layout,
                               const boost::intrusive_ptr<DisplaySettings>& settings,
                               ZEL_GPU_DESC_RENDERER& description, boost::intrusive_ptr<Renderer>& out,
                               std::string* errorText)
{
    if (gpuApi_ != SZELGPUAPI_OPENGL)
        return GPU_WRONG_API;
    // Only the API is checked here; a null layout or null settings are passed on as they come.
    return X11OGLRenderer::Make(this, description, layout, settings, out, errorText);
}

} // namespace TQ::GPU
