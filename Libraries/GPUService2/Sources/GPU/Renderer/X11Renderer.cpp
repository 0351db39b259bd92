#include "GL/GLContext.h"
#include "GPU/OpenGL/GLApi.h"
#include "GPU/Renderer/Renderer.h"
#include "LibBase/System/Debug/TQLog.h"

namespace TQ::GPU
{

X11OGLRenderer::X11OGLRenderer(SZELGPUAPI api, GPUService* service) : OGLRenderer(api, service) {}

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

X11OGLRenderer::~X11OGLRenderer()
{
    for (auto* s : swapChains_)
        s->Release();
    swapChains_.clear();
}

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
        if (!mainContext_)
        {
            // Objects are shared with the first output's context; it stays the renderer's own.
            mainContext_ = PlatformGL::GLContext::Create(16, 16, swapChain->context.get(), 0, &error);
        }
        swapChains_.push_back(swapChain);
        add(memory_.swapChains, uint32_t(output->width * output->height * 4 * 2));
        if (layout_)
            if (GPUAdapterOutput* a =
                    DisplaySettings::GetCorrespondingGPUAdapterOutput(layout_, output, nullptr, nullptr))
                if (!masterOutput_)
                    masterOutput_ = a;
    }
    if (!mainContext_)
        mainContext_ = PlatformGL::GLContext::Create(16, 16, host, 0, &error);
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

void X11OGLRenderer::Shutdown()
{
    makeCurrent(mainContext_.get());
    OGLRenderer::Shutdown();
    for (auto* s : swapChains_)
        s->Release();
    swapChains_.clear();
    memory_.swapChains = {};
    PlatformGL::GLContext::ClearCurrent();
    currentContext_ = nullptr;
    mainContext_.reset();
}

void X11OGLRenderer::makeCurrent(PlatformGL::GLContext* context)
{
    if (!context || context == currentContext_)
        return;
    if (context->MakeCurrent())
    {
        const bool first = currentContext_ == nullptr;
        currentContext_ = context;
        if (!first)
            forgetContextState();
    }
}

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

int X11OGLRenderer::SetRenderTarget(SwapChain* swapChain)
{
    makeCurrent(swapChain && swapChain->context ? swapChain->context.get() : mainContext_.get());
    return OGLRenderer::SetRenderTarget(swapChain);
}

int X11OGLRenderer::Present()
{
    int result = 0;
    for (auto* s : swapChains_)
    {
        makeCurrent(s->context.get());
        if (!s->context || !s->context->SwapBuffers())
            result = GPU_FAILED;
    }
    makeCurrent(mainContext_.get());
    return result;
}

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

void X11OGLRenderer::SetSwapInterval(int interval)
{
    for (auto* s : swapChains_)
        if (s->context)
        {
            makeCurrent(s->context.get());
            s->context->SetSwapInterval(interval);
        }
    makeCurrent(mainContext_.get());
}

} // namespace TQ::GPU
