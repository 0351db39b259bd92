/*
 * Builds the pools and debug overlays around one shared GPU renderer, brackets the drawing of a
 * frame, and takes everything down again. Init creates the parts in a fixed order and returns at
 * the first checked failure, leaving the finished parts for Destroy.
 */
#include "VivAvev/VivAvevRenderer.h"

#include "LibBase/System/Debug/TQLog.h"
#include "LibBase/System/Time/TimeService.h"
#include "VivAvev/Debug/DebugMonitors.h"
#include "VivAvev/Fonts/FontBMFont.h"
#include "VivAvev/Shaders/ShaderProgramPool.h"
#include "VivAvev/Textures/TexturePool.h"

namespace VivAvev
{

using TQ::TQLog;

// The constructor and destructor are defined here because the header only forward-declares the
// pools and monitors, and unique_ptr needs the complete types to delete them.
VivAvevRenderer::VivAvevRenderer() = default;

VivAvevRenderer::~VivAvevRenderer()
{
    Destroy();
}

int VivAvevRenderer::Init(const boost::intrusive_ptr<GPU::Renderer>& r)
{
    renderer = r;
    // Resetting first destroys an earlier pool before the new one is constructed, so the two never
    // exist together.
    shaderPool.reset();
    shaderPool = std::make_unique<ShaderProgramPool>();
    if (shaderPool->init(renderer) < 0)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"%ls",
                       L"VivAvevRenderer: Error: Failed to initialize shader pool!");
        return -10;
    }
    texturePool.reset();
    texturePool = std::make_unique<TexturePool>();
    if (texturePool->init(renderer) < 0)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"%ls",
                       L"VivAvevRenderer: Error: Failed to initialize texture pool!");
        return -10;
    }
    fontPool = std::make_unique<FontPool>();
    fontPool->Init(*this, renderer);
    textureMonitor = std::make_unique<DebugTextureMonitor>();
    if (textureMonitor->Init(*this, renderer) < 0)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"%ls",
                       L"VivAvevRenderer: Error: Failure initializing debug texture monitor!");
        return -10;
    }
    perfMonitor = std::make_unique<DebugPerfMonitor>();
    if (perfMonitor->Init(*this, renderer, TQ::T_StaticSingleton<TQ::TimeService>::Instance()) < 0)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"%ls",
                       L"VivAvevRenderer: Error: Failure initializing debug perf monitor!");
        return -10;
    }
    return 0;
}

void VivAvevRenderer::EnableDebugTools(bool on)
{
    debugTools_ = on;
    if (perfMonitor)
        perfMonitor->enabled = on;
    if (textureMonitor)
        textureMonitor->enabled = on;
}

int VivAvevRenderer::BeginVivAvevFrame()
{
    // The monitors are told of the frame start even while the debug tools are off.
    if (textureMonitor)
        textureMonitor->StartFrame();
    if (perfMonitor)
        perfMonitor->StartFrame();
    return 0;
}

int VivAvevRenderer::EndVivAvevFrame()
{
    if (!renderer)
        return -10;
    // Entry 0 is set before the overlays draw, so they don't inherit the states the frame's
    // drawing left behind.
    if (renderer->depthStencilPool)
        renderer->SetDepthStencilState(renderer->depthStencilPool->entries[0]);
    if (renderer->rasterizerPool)
        renderer->SetRasterizerState(renderer->rasterizerPool->entries[0]);
    if (debugTools_)
    {
        if (textureMonitor)
            textureMonitor->Render(renderer);
        if (perfMonitor)
        {
            // The texture overlay is drawn before EndFrame and the performance overlay after it,
            // so only the former falls inside the measured frame.
            perfMonitor->EndFrame();
            perfMonitor->Render(renderer);
        }
    }
    return 0;
}

void VivAvevRenderer::Destroy()
{
    // Parts go in the reverse order of Init, and the renderer reference goes last. A second call,
    // such as the destructor's after an explicit Destroy, finds only null pointers and does
    // nothing.
    perfMonitor.reset();
    textureMonitor.reset();
    fontPool.reset();
    texturePool.reset();
    shaderPool.reset();
    renderer.reset();
}

} // namespace VivAvev
