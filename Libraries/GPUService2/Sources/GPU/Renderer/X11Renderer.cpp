/*
 * Runs the OpenGL renderer on X11 with one swap chain and context for each usable output window,
 * and a small main context that shares objects with them. Make builds a renderer through Create; a
 * frame then goes through BeginFrame, SetRenderTarget and Present, and Shutdown takes everything
 * down. Context changes go mostly through makeCurrent, which relies on currentContext_ matching
 * the context that is really current. Present and SetSwapInterval visit the window contexts and
 * end on the main one.
 */
#include "GL/GLContext.h"
#include "GPU/OpenGL/GLApi.h"
#include "GPU/Renderer/Renderer.h"
#include "GPU/Service/GPUService.h"
#include "LibBase/System/Debug/TQLog.h"

#include <X11/Xlib.h>

namespace TQ::GPU
{

X11OGLRenderer::X11OGLRenderer(SZELGPUAPI api, GPUService* service) : OGLRenderer(api, service) {}

// Sets out only on success, that is, on a result of 0 or more. After a failure the error text is
// read first, then Shutdown undoes what Create had already done, such as switched displays and
// finished swap chains.
int X11OGLRenderer::Make(GPUService* service, ZEL_GPU_DESC_RENDERER& description,
                         const boost::intrusive_ptr<GPULayout>& layout,
                         const boost::intrusive_ptr<DisplaySettings>& settings,
                         boost::intrusive_ptr<Renderer>& out, std::string* error)
{
    boost::intrusive_ptr<Renderer> renderer(new X11OGLRenderer(SZELGPUAPI_OPENGL, service));
    const int result = renderer->Create(description, layout, settings);
    if (result < 0)
    {
        if (error)
            *error = renderer->GetCreationErrorString();
        renderer->Shutdown();
        return result;
    }
    out = renderer;
    return result;
}

// Shutdown empties the list after releasing its entries, so this releases something only when
// Shutdown has not run.
X11OGLRenderer::~X11OGLRenderer()
{
    for (auto* s : swapChains_)
        s->Release();
    swapChains_.clear();
}

// Returns -4 with creationError_ set when a context cannot be made; otherwise the result is that
// of CreateOGL.
int X11OGLRenderer::Create(ZEL_GPU_DESC_RENDERER& description, const boost::intrusive_ptr<GPULayout>& layout,
                           const boost::intrusive_ptr<DisplaySettings>& settings)
{
    Renderer::Create(description, layout, settings);
    std::string error;
    // A host that draws the pictures we show (Morvane rendering a mapping) hands its context in:
    // the first context made here shares its objects, and so, through it, do all the others.
    PlatformGL::GLContext* host = static_cast<PlatformGL::GLContext*>(description.sharedContext);
    for (const auto& output : settings_->outputs)
    {
        if (!output || !output->enabled || !output->window || output->window->GetNativeWindow() == 0)
            continue;
        // An output without a size is drawn as 1 x 1 and reported not ready until it gets one.
        const bool zeroSized = output->width == 0 || output->height == 0;
        if (zeroSized)
            output->width = output->height = 1;
        // A view gets no display here, which also keeps it out of the mode switch below.
        GPUAdapterOutput* display =
            layout_ && output->outputType != DisplaySettingsOutput::OutputType_View
                ? DisplaySettings::GetCorrespondingGPUAdapterOutput(layout_, output, nullptr, nullptr)
                : nullptr;
        // Sharing runs in a chain: the first window shares with the host, if there is one, the
        // main context with the first window, and later windows with the main context.
        auto context = PlatformGL::GLContext::Create(output->width, output->height,
                                                     mainContext_ ? mainContext_.get() : host,
                                                     output->window->GetNativeWindow(), &error);
        if (!context)
        {
            creationError_ = "Cannot make an OpenGL context for an output window: " + error;
            TQLog::UserLog(__FILE__, __LINE__, L"Renderer: %s", creationError_.c_str());
            return -4;
        }
        auto* swapChain = new SwapChain(SZELGPUAPI_OPENGL);
        swapChain->output = output;
        swapChain->width = output->width;
        swapChain->height = output->height;
        swapChain->context = std::move(context);
        swapChain->zeroSized = zeroSized;
        swapChain->adapterOutput = display;
        // A fullscreen output of its own mode: the display takes the size and rate the output asks
        // for (a rate of 0 on either side is any rate).
        if (display && output->outputType == DisplaySettingsOutput::OutputType_FullscreenOwnMode &&
            (display->width != output->width || display->height != output->height ||
             (display->refreshRate != 0 && output->refreshRate != 0 &&
              display->refreshRate != output->refreshRate)))
        {
            // Both modes are stored before the call because switchResolution reads them from the
            // chain, and Shutdown needs the previous one. A 1920x1080 display at 60 switches for
            // an output of 1280x720, but not for one of 1920x1080 at rate 0.
            swapChain->previousWidth = display->width;
            swapChain->previousHeight = display->height;
            swapChain->previousRefreshRate = display->refreshRate;
            swapChain->requestedWidth = output->width;
            swapChain->requestedHeight = output->height;
            swapChain->requestedRefreshRate = output->refreshRate;
            switchResolution(*swapChain, false);
        }
        if (!mainContext_)
        {
            // Objects are shared with the first output's context; it stays the renderer's own.
            mainContext_ = PlatformGL::GLContext::Create(16, 16, swapChain->context.get(), 0, &error);
        }
        swapChains_.push_back(swapChain);
        // A 1920x1080 output counts as 1920 * 1080 * 4 * 2 = 16588800, and one without a size as
        // 8.
        add(memory_.swapChains, uint32_t(output->width * output->height * 4 * 2));
        // The first output with a matching display decides the master output. Views take part
        // here, unlike in the search above.
        if (layout_)
            if (GPUAdapterOutput* a =
                    DisplaySettings::GetCorrespondingGPUAdapterOutput(layout_, output, nullptr, nullptr))
                if (!masterOutput_)
                    masterOutput_ = a;
    }
    // Done after the loop, so that the windows are moved once the last mode switch has been asked
    // for.
    repositionFullscreenWindows();
    // Without a usable output window no main context exists yet, so one is made that shares
    // directly with the host.
    if (!mainContext_)
        mainContext_ = PlatformGL::GLContext::Create(16, 16, host, 0, &error);
    // MakeCurrent is called directly because makeCurrent does not report failure. currentContext_
    // therefore has to be set by hand before CreateOGL runs.
    if (!mainContext_ || !mainContext_->MakeCurrent())
    {
        currentContext_ = nullptr;
        creationError_ = "Cannot make the renderer's OpenGL context: " + error;
        TQLog::UserLog(__FILE__, __LINE__, L"Renderer: %s", creationError_.c_str());
        return -4;
    }
    currentContext_ = mainContext_.get();
    return CreateOGL();
}

// Asks the service for the output's mode, or for the previous one when restore is true. If a
// switch is refused, resolutionSwitched stays false, so Shutdown does not restore a mode that
// never changed.
void X11OGLRenderer::switchResolution(SwapChain& chain, bool restore)
{
    if (!chain.adapterOutput || !service_)
        return;
    const int width = restore ? chain.previousWidth : chain.requestedWidth;
    const int height = restore ? chain.previousHeight : chain.requestedHeight;
    const int rate = restore ? chain.previousRefreshRate : chain.requestedRefreshRate;
    const std::wstring& name = chain.adapterOutput->displayName;
    if (service_->SwitchDisplayMode(*chain.adapterOutput, width, height, rate) < 0)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"Renderer: display %ls keeps its mode (%dx%d refused)",
                       name.c_str(), width, height);
        return;
    }
    TQLog::UserLog(__FILE__, __LINE__, L"Renderer: display %ls %ls %dx%d", name.c_str(),
                   restore ? L"back to" : L"switched to", width, height);
    if (!restore)
        chain.resolutionSwitched = true;
}

// Moves the windows of enabled outputs to the top left corner of their displays. Views, and
// outputs without a matching display, stay where they are.
void X11OGLRenderer::repositionFullscreenWindows()
{
    if (!layout_ || !settings_)
        return;
    for (const auto& o : settings_->outputs)
        if (o && o->enabled && o->window && o->outputType != DisplaySettingsOutput::OutputType_View)
            if (GPUAdapterOutput* d =
                    DisplaySettings::GetCorrespondingGPUAdapterOutput(layout_, o, nullptr, nullptr))
                o->window->MoveWindow(d->left, d->top);
}

void X11OGLRenderer::Shutdown()
{
    // Displays switched for an output get their mode back first.
    for (auto* s : swapChains_)
        if (s->resolutionSwitched)
        {
            switchResolution(*s, true);
            s->resolutionSwitched = false;
        }
    // GL objects can be deleted only while a context that shares them is current, so this and the
    // base Shutdown come before the contexts are released.
    makeCurrent(mainContext_.get());
    OGLRenderer::Shutdown();
    for (auto* s : swapChains_)
        s->Release();
    swapChains_.clear();
    memory_.swapChains = {};
    // The context is detached before it is destroyed, and currentContext_ is cleared so that
    // makeCurrent cannot compare against a dead pointer.
    PlatformGL::GLContext::ClearCurrent();
    currentContext_ = nullptr;
    mainContext_.reset();
}

// Does nothing for a null context or for the one already current. If the switch fails,
// currentContext_ keeps its old value.
void X11OGLRenderer::makeCurrent(PlatformGL::GLContext* context)
{
    if (!context || context == currentContext_)
        return;
    if (context->MakeCurrent())
    {
        // Bindings and other state belong to one context even when objects are shared, so what was
        // remembered for the old context must be dropped. With no earlier context there is nothing
        // to drop.
        const bool first = currentContext_ == nullptr;
        currentContext_ = context;
        if (!first)
            forgetContextState();
    }
}

// Goes around the check in makeCurrent: if other code has made its own context current,
// currentContext_ still names ours and makeCurrent would do nothing. The remembered state is kept,
// as our context has not changed.
void X11OGLRenderer::ReclaimCurrentContext()
{
    if (currentContext_)
        currentContext_->MakeCurrent();
}

int X11OGLRenderer::BeginFrame()
{
    if (!mainContext_)
        return GPU_FAILED;
    makeCurrent(mainContext_.get());
    return 0;
}

// The context is switched before the base call so that the target is set in the window's own
// context. A null swap chain selects the main context.
int X11OGLRenderer::SetRenderTarget(SwapChain* swapChain)
{
    makeCurrent(swapChain && swapChain->context ? swapChain->context.get() : mainContext_.get());
    return OGLRenderer::SetRenderTarget(swapChain);
}

// One failed window does not stop the others from being shown, but the result is then GPU_FAILED.
// A chain without a context counts as failed.
int X11OGLRenderer::Present()
{
    int result = 0;
    for (auto* s : swapChains_)
    {
        // A view without a size yet was drawn into by nobody: its window keeps what it shows.
        if (s->zeroSized)
            continue;
        makeCurrent(s->context.get());
        if (!s->context || !s->context->SwapBuffers())
            result = GPU_FAILED;
    }
    makeCurrent(mainContext_.get());
    return result;
}

// The returned chain has an added reference that the caller must release. Null means that no
// output has this identifier.
SwapChain* X11OGLRenderer::GetSwapChain(const DispSet_UniqueIdentifier& identifier)
{
    for (auto* s : swapChains_)
        if (s->output && s->output->uniqueIdentifier && s->output->uniqueIdentifier->IsTheSame(identifier))
        {
            s->AddRef();
            return s;
        }
    return nullptr;
}

// Takes the first enabled output in creation order, and adds a reference for the caller as
// GetSwapChain does.
SwapChain* X11OGLRenderer::GetFirstActiveSwapChain()
{
    for (auto* s : swapChains_)
        if (s->output && s->output->enabled)
        {
            s->AddRef();
            return s;
        }
    return nullptr;
}

// Returns 0 when the output can be drawn, GPU_WRONG_API while it has no size, and GPU_FAILED when
// it has no identifier or no swap chain.
int X11OGLRenderer::IsSwapchainReadyForDrawing(const DisplaySettingsOutput& output)
{
    if (!output.uniqueIdentifier)
        return GPU_FAILED;
    for (auto* s : swapChains_)
        if (s->output && s->output->uniqueIdentifier &&
            s->output->uniqueIdentifier->IsTheSame(*output.uniqueIdentifier))
        {
            if (s->output->width == 0 || s->output->height == 0)
            {
                // The size the view's window has now.
                DisplaySettingsOutput sized(*s->output);
                sized.width = sized.height = 0;
                XWindowAttributes wa{};
                auto* dpy = static_cast<Display*>(GPUXDisplay());
                if (dpy && s->output->window && s->output->window->GetNativeWindow() &&
                    XGetWindowAttributes(dpy, s->output->window->GetNativeWindow(), &wa))
                    sized.width = wa.width, sized.height = wa.height;
                ResizeSwapChain(sized);
            }
            return s->zeroSized ? GPU_WRONG_API : 0;
        }
    return GPU_FAILED;
}

// Records the new size and rate without touching the window or the display mode. A size of 0x600
// is stored as 1x1 with zeroSized set, so Present skips the chain; a later 800x600 clears the
// flag. An unknown output is ignored and still gives 0.
int X11OGLRenderer::ResizeSwapChain(const DisplaySettingsOutput& output)
{
    if (!output.uniqueIdentifier)
        return 0;
    const int width = output.width, height = output.height, rate = output.refreshRate;
    for (auto* s : swapChains_)
        if (s->output && s->output->uniqueIdentifier &&
            s->output->uniqueIdentifier->IsTheSame(*output.uniqueIdentifier))
        {
            s->zeroSized = width <= 0 || height <= 0;
            s->output->width = s->zeroSized ? 1 : width;
            s->output->height = s->zeroSized ? 1 : height;
            s->output->refreshRate = rate;
            s->width = s->output->width;
            s->height = s->output->height;
        }
    return 0;
}

void X11OGLRenderer::SetSwapInterval(int interval)
{
    for (auto* s : swapChains_)
        if (s->context)
        {
            // The interval is set with the chain's own context current.
            makeCurrent(s->context.get());
            s->context->SetSwapInterval(interval);
        }
    makeCurrent(mainContext_.get());
}

} // namespace TQ::GPU
