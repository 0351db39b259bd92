#include "GPU/Service/GPUService.h"

#include "GPU/Renderer/Renderer.h"
#include "GL/ModeRate.h"
#include "LibBase/System/Debug/TQLog.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>

#include <cmath>
#include <cstring>

namespace TQ::GPU
{

namespace
{
Display* xDisplay = nullptr;
bool xTried = false;

int refreshOf(const XRRModeInfo& m)
{
    return int(std::lround(PlatformGL::ModeRate(m)));
}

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
    const Atom edidAtom = XInternAtom(dpy, RR_PROPERTY_RANDR_EDID, True);
    if (edidAtom == None)
        return {};
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::wstring name;
    if (XRRGetOutputProperty(dpy, output, edidAtom, 0, 64, False, False, AnyPropertyType, &type, &format,
                             &count, &after, &data) == Success &&
        data && format == 8 && count >= 128)
    {
        for (int d = 54; d + 18 <= 126; d += 18)
            if (data[d] == 0 && data[d + 1] == 0 && data[d + 3] == 0xFC)
            {
                for (int i = 5; i < 18 && data[d + i] != '\n' && data[d + i] >= 0x20 && data[d + i] < 0x7f;
                     ++i)
                    name.push_back(wchar_t(data[d + i]));
                break;
            }
    }
    if (data)
        XFree(data);
    while (!name.empty() && name.back() == L' ')
        name.pop_back();
    return name;
}

std::wstring widen(const char* text)
{
    std::wstring w;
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
        XInitThreads();
        xDisplay = XOpenDisplay(nullptr);
    }
    return xDisplay;
}

int GPUService::Init(bool& flagA, bool& flagB, bool& flagC)
{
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
    gpuApi_ = SZELGPUAPI_NONE;
}

bool GPUService::EngineNeedsToBeCreatedInMessagePumpThread() const
{
    if (gpuApi_ == 1 || gpuApi_ == 2)
        return true;
    if (gpuApi_ != SZELGPUAPI_OPENGL)
        TQLog::UserLog(__FILE__, __LINE__, L"GPUService: wrong gpuApi_");
    return false;
}

int GPUService::CreateGPULayout(boost::intrusive_ptr<GPULayout>& out)
{
    if (gpuApi_ != SZELGPUAPI_OPENGL)
        return GPU_WRONG_API;
    auto* dpy = static_cast<Display*>(GPUXDisplay());
    boost::intrusive_ptr<GPULayout> layout(new GPULayout(gpuApi_));
    auto adapter = std::make_unique<GPUAdapter>();
    adapter->description = widen(ServerVendor(dpy)).substr(0, 511);
    bool anyScreen = false;
    for (int s = 0; s < ScreenCount(dpy); ++s)
    {
        const Window root = RootWindow(dpy, s);
        XRRScreenResources* res = XRRGetScreenResourcesCurrent(dpy, root);
        if (!res)
            continue;
        anyScreen = true;
        const RROutput primary = XRRGetOutputPrimary(dpy, root);
        for (int i = 0; i < res->noutput; ++i)
        {
            XRROutputInfo* info = XRRGetOutputInfo(dpy, res, res->outputs[i]);
            if (!info)
                continue;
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
                out->right = out->left + out->width;
                out->bottom = out->top + out->height;
                out->modeId = crtc->mode;
                if (const XRRModeInfo* m = findMode(res, crtc->mode))
                    out->refreshRate = refreshOf(*m);
                out->bitsPerSample = DefaultDepth(dpy, s) >= 24 ? 8 : DefaultDepth(dpy, s) / 3;
                out->isActive = true;
                out->isMain =
                    res->outputs[i] == primary || (primary == None && adapter->outputs.empty() && s == 0);
                std::wstring name = edidName(dpy, res->outputs[i]);
                if (name.empty())
                    name = widen(info->name);
                out->displayName = name.substr(0, 63);
                out->deviceName = widen(info->name).substr(0, 31);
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

int GPUService::SwitchDisplayMode(const GPUAdapterOutput& output, int width, int height, int refreshRate)
{
    auto* dpy = static_cast<Display*>(GPUXDisplay());
    if (!dpy || gpuApi_ != SZELGPUAPI_OPENGL)
        return GPU_WRONG_API;
    const GPUAdapterOutput_DisplayMode* chosen = nullptr;
    for (const auto& m : output.displayModes)
        if (m.width == width && m.height == height && (refreshRate == 0 || m.refreshRate == refreshRate))
        {
            chosen = &m;
            break;
        }
    if (!chosen)
        return GPU_FAILED;
    XRRScreenResources* res = XRRGetScreenResourcesCurrent(dpy, RootWindow(dpy, output.screen));
    if (!res)
        return GPU_FAILED;
    XRRCrtcInfo* crtc = XRRGetCrtcInfo(dpy, res, RRCrtc(output.crtc));
    int result = GPU_FAILED;
    if (crtc)
    {
        RROutput target = RROutput(output.displayID);
        const Status s = XRRSetCrtcConfig(dpy, res, RRCrtc(output.crtc), CurrentTime, crtc->x, crtc->y,
                                          RRMode(chosen->modeId), crtc->rotation, &target, 1);
        result = s == Success ? GPU_OK : GPU_FAILED;
        XRRFreeCrtcInfo(crtc);
    }
    XRRFreeScreenResources(res);
    if (result < 0)
        TQLog::UserLog(__FILE__, __LINE__, L"GPUService: the display refused the mode %dx%d", width, height);
    return result;
}

int GPUService::CreateRenderer(const boost::intrusive_ptr<GPULayout>& layout,
                               const boost::intrusive_ptr<DisplaySettings>& settings,
                               ZEL_GPU_DESC_RENDERER& description, boost::intrusive_ptr<Renderer>& out,
                               std::string* errorText)
{
    if (gpuApi_ != SZELGPUAPI_OPENGL)
        return GPU_WRONG_API;
    return X11OGLRenderer::Make(this, description, layout, settings, out, errorText);
}

} // namespace TQ::GPU
