/*
 * Two overlays drawn on the first active swap chain: one prints timings, memory, stopwatch ticks
 * and reported values, the other shows small copies of textures. Both collect during a frame and
 * draw at its end, so StartFrame comes first, then the ticks, values and textures, then Render.
 * The timing overlay also needs EndFrame before Render, because its figures are differences
 * between the two time stamps. Program references are counted and given back in Destroy, while the
 * font is a plain pointer into the owner's font pool, which must outlive its use here.
 */
#include "VivAvev/Debug/DebugMonitors.h"

#include "LibBase/System/Debug/TQLog.h"
#include "LibBase/System/Time/TimeService.h"
#include "VivAvev/Fonts/FontBMFont.h"
#include "VivAvev/Shaders/ShaderProgramPool.h"
#include "VivAvev/VivAvevRenderer.h"
#include "ZelShaderFX/ZelShaderFX.h"

#include <cstring>

namespace VivAvev
{

using TQ::TQLog;

namespace
{

// Cuts to 31 characters and treats a null name as empty. strncpy writes no terminator when the
// name fills the space it is given, so the last byte is set by hand; without it strcmp could run
// past the field.
void copyName(char (&field)[32], const char* name)
{
    std::strncpy(field, name ? name : "", sizeof field - 1);
    field[sizeof field - 1] = '\0';
}

} // namespace

int DebugPerfMonitor::Init(VivAvevRenderer& owner, const boost::intrusive_ptr<GPU::Renderer>& r,
                           TQ::TimeService& t)
{
    renderer = r;
    // Only the address is kept, so the time service has to live until Destroy or the next Init.
    time = &t;
    GPU::ReleaseReference(fontProgram);
    if (owner.shaderPool)
        GPU::ReplaceReference(fontProgram,
                              static_cast<GPU::ShaderProgram*>(owner.shaderPool->GetFontProgram()));
    font = owner.fontPool ? owner.fontPool->font.get() : nullptr;
    return 0;
}

double DebugPerfMonitor::now() const
{
    return time ? time->GetElapsedTime() : 0.0;
}

void DebugPerfMonitor::StartFrame()
{
    // The old stamps move aside before frameStart is overwritten. Render needs previousFrameEnd to
    // tell how long passed between the end of one frame and the start of the next.
    previousFrameStart = frameStart;
    previousFrameEnd = frameEnd;
    frameStart = now();
    // Events outlive the frame and only their values are reset, so pointers from GetPerfEvent stay
    // valid until Destroy. Variables are deleted here, so Render must run before the next
    // StartFrame to show them.
    for (auto* e : events)
    {
        e->start = -999999.0f;
        e->stop = 999999.0f;
        e->depth = 0;
    }
    for (auto* v : variables)
        delete v;
    variables.clear();
}

void DebugPerfMonitor::EndFrame()
{
    frameEnd = now();
}

// Finds the event by its cut name, or adds one at the end of the list, so the overlay shows ticks
// in the order of their first use. Two names that share their first 31 characters share one event.
// The monitor owns the result.
CPerfMonitorEvent* DebugPerfMonitor::GetPerfEvent(const char* name)
{
    char key[32];
    copyName(key, name);
    for (auto* e : events)
        if (std::strcmp(e->name, key) == 0)
            return e;
    auto* e = new CPerfMonitorEvent();
    copyName(e->name, name);
    events.push_back(e);
    return e;
}

void DebugPerfMonitor::StartTick(const char* name)
{
    if (!enabled)
        return;
    CPerfMonitorEvent* e = GetPerfEvent(name);
    e->start = float(now());
    // The depth is taken before it is raised, so a tick inside another is indented one level: the
    // outer gets 0, the inner 1. StopTick lowers it again, so ticks must nest, and enabled must
    // not change between a start and its stop.
    e->depth = tickDepth;
    ++tickDepth;
    if (renderer)
    {
        // The GPU marker takes wide text. Each byte is widened by itself, through unsigned char so
        // that bytes above 127 do not turn negative, and at most 63 are used.
        std::wstring wide;
        for (const char* c = name; c && *c && wide.size() < 63; ++c)
            wide += wchar_t(static_cast<unsigned char>(*c));
        renderer->PerfBeginEvent(wide.c_str(), GPU::Vector4DF(0, 0, 0.5f, 1));
    }
}

void DebugPerfMonitor::StopTick(const char* name)
{
    if (!enabled)
        return;
    CPerfMonitorEvent* e = GetPerfEvent(name);
    e->stop = float(now());
    // A stop without a start leaves the depth at 0, never below.
    tickDepth = tickDepth <= 0 ? 0 : tickDepth - 1;
    if (renderer)
        renderer->PerfEndEvent();
}

void DebugPerfMonitor::MonitorVariable(const char* name, float value)
{
    if (!enabled)
        return;
    // There is no search by name here: reporting one name twice in a frame gives two lines.
    auto* v = new CPerfMonitorVariable();
    copyName(v->name, name);
    v->value = value;
    variables.push_back(v);
}

int DebugPerfMonitor::Render(const boost::intrusive_ptr<GPU::Renderer>& r)
{
    if (!enabled || !r)
        return 0;
    GPU::SwapChain* chain = r->GetFirstActiveSwapChain();
    if (!chain)
        return 0;
    GPU::RenderState* saved = nullptr;
    // Everything changed below, from the render target to the shader program, is put back from
    // this state at the end.
    r->CreateRenderState(0xFFFFFFFF, 0, &saved);
    r->SetRenderTarget(chain);
    r->SetViewport({0, 0, chain->width, chain->height});
    const float x = 10.0f;
    // y grows upwards, so the overlay starts near the top and each block subtracts its lines plus
    // one blank. With a height of 1080 the frame block starts at 1014, the memory block at 950 and
    // the next at 838.
    float y = float(chain->height - 66);
    const float step = 16.0f;
    if (r->blendPool)
        r->SetBlendState(r->blendPool->entries[1]);
    if (r->rasterizerPool)
        r->SetRasterizerState(r->rasterizerPool->entries[0]);
    r->SetShaderProgram(fontProgram);
    r->ApplyShaderParameters();
    // Both are in seconds. With 0.004 between the frames and 0.012 inside this one, the total is
    // 0.016, shown as 16.00 ms and 62.5 FPS. A total of exactly zero is replaced, since it is a
    // divisor below.
    const float present = float(frameStart - previousFrameEnd);
    const float frame = float(frameEnd - frameStart);
    float total = present + frame;
    if (total == 0.0f)
        total = 0.000001f;
    if (font)
    {
        // The numbers are formatted first, so the font then meets tabs such as "\t{10}", which
        // place the pen 10 units right of x. A count of 0 means the whole formatted text.
        font->WriteML(
            x, y, 0, 0, FontBMFont::Align_Left,
            "Frame: %0.2f ms 100%% (%0.1f FPS)\n\t{%d}Frame:\t{%d}%0.2f ms\n\t{%d}Present:\t{%d}%0.2f ms",
            double(total * 1000), double(1 / total), 10, 100, double(frame * 1000), 10, 100,
            double(present * 1000));
        y -= 4 * step;
        const auto& m = r->GetMemory();
        font->WriteML(
            x, y, 0, 0, FontBMFont::Align_Left,
            "Memory (min) (measures only 1 Texlink frame):\n\tIndex Bufs.: %d (%0.2f MB)\n\tVertex Bufs.: %d "
            "(%0.2f MB)\n\tTextures: %d (%0.2f MB)\n\tDepth Bufs.: %d (%0.2f MB)\n\tSwapchains: %d (%0.2f "
            "MB) (absolute min!)",
            m.indexBuffers.count, double(Megabytes(m.indexBuffers.bytes)), m.vertexBuffers.count,
            double(Megabytes(m.vertexBuffers.bytes)), m.textures.count, double(Megabytes(m.textures.bytes)),
            m.depthBuffers.count, double(Megabytes(m.depthBuffers.bytes)), m.swapChains.count,
            double(Megabytes(m.swapChains.bytes)));
        y -= 7 * step;
        if (!events.empty())
        {
            font->Write(x, y, 0, 0, FontBMFont::Align_Left, "Stopwatch:");
            y -= step;
            for (auto* e : events)
            {
                const float span = e->stop - e->start;
                // Columns move right by 25 for each level. At depth 0 the tab reads "{0}", which
                // the font takes as an ordinary tab stop, so the name starts at 22; at depth 1 it
                // starts at 10 + 25 = 35.
                font->Write(x, y, 0, 0, FontBMFont::Align_Left, "\t{%d}%s\t{%d}%0.2f ms\t{%d}%0.2f%%",
                            25 * e->depth, e->name, 150 + 25 * e->depth, double(span * 1000),
                            220 + 25 * e->depth, double(span * 100 / total));
                y -= step;
            }
            y -= step;
        }
        if (!variables.empty())
        {
            font->Write(x, y, 0, 0, FontBMFont::Align_Left, "Variables:");
            y -= step;
            for (auto* v : variables)
            {
                font->Write(x, y, 0, 0, FontBMFont::Align_Left, "\t{%d}%s:\t{%d}%0.5f", 10, v->name, 170,
                            double(v->value));
                y -= step;
            }
        }
    }
    r->SetRenderState(saved);
    GPU::ReleaseReference(saved);
    // The chain was handed out with a reference, which is given back on this path.
    chain->Release();
    return 0;
}

void DebugPerfMonitor::Destroy()
{
    for (auto* v : variables)
        delete v;
    variables.clear();
    for (auto* e : events)
        delete e;
    events.clear();
    renderer.reset();
    time = nullptr;
    font = nullptr;
    GPU::ReleaseReference(fontProgram);
}

int DebugTextureMonitor::Init(VivAvevRenderer& owner, const boost::intrusive_ptr<GPU::Renderer>& r)
{
    renderer = r;
    quad.Create(r);
    ZelShaderFXCore* description = nullptr;
    if (!owner.shaderPool ||
        owner.shaderPool->CreateZelShaderFXCoreFromQtResource(
            QStringLiteral(":/data/shader_texturemonitor.xml"), &description) < 0 ||
        !description)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"Could not load shader_texturemonitor.xml");
        return -7;
    }
    GPU::ReleaseReference(copyProgram);
    GPU::ReleaseReference(finalProgram);
    // The description serves both programs and is deleted after the second. Either program may
    // fail without failing Init; without the copy program MonitorTexture does nothing.
    if (owner.shaderPool->CreateShaderFromZelShaderFX(*description, std::string("shader_texture_copy_pass"),
                                                      &copyProgram) >= 0 &&
        copyProgram)
    {
        if (auto* p = copyProgram->GetParameter("Tex0S", true))
            copyTexture = p->AsTexture();
        if (auto* p = copyProgram->GetParameter("g_frameDimensions", true))
            if (auto* f = p->AsFloat2())
                f->SetFloat2(GPU::Vector2DF(float(kWidth), float(kHeight)));
    }
    if (owner.shaderPool->CreateShaderFromZelShaderFX(
            *description, std::string("shader_texture_finalrender_pass"), &finalProgram) >= 0 &&
        finalProgram)
        if (auto* p = finalProgram->GetParameter("Tex0S", true))
            finalTexture = p->AsTexture();
    GPU::ReleaseReference(fontProgram);
    GPU::ReplaceReference(fontProgram, static_cast<GPU::ShaderProgram*>(owner.shaderPool->GetFontProgram()));
    font = owner.fontPool ? owner.fontPool->font.get() : nullptr;
    delete description;
    return 0;
}

void DebugTextureMonitor::StartFrame()
{
    // The copy textures are kept for reuse; only their marks are cleared.
    std::fill(used.begin(), used.end(), false);
}

void DebugTextureMonitor::MonitorTexture(GPU::Texture2D* texture, const std::string& name)
{
    if (!renderer || !enabled || !copyProgram)
        return;
    GPU::RenderState* saved = nullptr;
    renderer->CreateRenderState(0xFFFFFFFF, 0, &saved);
    // Slots are taken from the front, so thumbnails appear in call order. After a frame with three
    // textures, a frame with two reuses slots 0 and 1 and leaves the third unmarked.
    size_t slot = 0;
    while (slot < copies.size() && used[slot])
        ++slot;
    if (slot == copies.size())
    {
        GPU::ZEL_GPU_DESC_TEXTURE d{kWidth, kHeight, GPU::ZEL_GPU_FORMAT_RGBA8, 0, 0, 0, 1};
        GPU::RenderTarget2D* target = nullptr;
        if (renderer->CreateRenderTarget(d, &target) < 0 || !target)
        {
            TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"Texture Monitor: Failed to create a copy texture!");
            renderer->SetRenderState(saved);
            GPU::ReleaseReference(saved);
            return;
        }
        // copies, used and names are parallel and must grow together. The failure path above
        // returns before touching them.
        copies.push_back(target);
        used.push_back(true);
        names.push_back(name);
    }
    else
    {
        used[slot] = true;
        names[slot] = name;
    }
    GPU::RenderTarget2D* target = copies[slot];
    renderer->SetRenderTarget(1, &target, nullptr);
    renderer->SetViewport({0, 0, kWidth, kHeight});
    renderer->SetShaderProgram(copyProgram);
    renderer->SetResource(copyTexture, texture);
    renderer->ApplyShaderParameters();
    if (renderer->samplerPool)
        renderer->SetSamplerState(copyTexture, renderer->samplerPool->entries[1]);
    if (renderer->blendPool)
        renderer->SetBlendState(renderer->blendPool->entries[0]);
    quad.Render(renderer);
    // Drawing code calls this in the middle of its own work, so its target, viewport and program
    // are restored.
    renderer->SetRenderState(saved);
    GPU::ReleaseReference(saved);
}

int DebugTextureMonitor::Render(const boost::intrusive_ptr<GPU::Renderer>& r)
{
    if (!enabled || !r)
        return 0;
    GPU::SwapChain* chain = r->GetFirstActiveSwapChain();
    if (!chain)
        return 0;
    const int w = chain->width, h = chain->height;
    r->SetRenderTarget(chain);
    r->SetViewport({0, 0, w, h});
    GPU::RenderState* state = r->GetCurrentState();
    state->projection.Push();
    state->view.Push();
    state->view.LoadIdentity();
    // One unit is one pixel, with the origin at the lower left.
    state->projection.Orthographic(0, float(w), 0, float(h), -2, 2);
    if (r->blendPool)
        r->SetBlendState(r->blendPool->entries[0]);
    r->SetShaderProgram(finalProgram);
    if (r->samplerPool)
        r->SetSamplerState(finalTexture, r->samplerPool->entries[5]);
    state->world.Push();
    state->world.LoadIdentity();
    // 80 and 50 are half a thumbnail. For a 1920 x 1080 chain the first centre is (1840, 980), so
    // it covers x 1760 to 1920 and y 930 to 1030; each further one lies 110 lower, leaving a gap
    // of 10.
    state->world.current->Scale(::GPU::Vector3DF(80, 50, 1));
    state->world.current->Translate(::GPU::Vector3DF(float(w - 80), float(h - 100), 0));
    for (size_t i = 0; i < copies.size(); ++i)
    {
        if (!used[i])
            continue;
        r->SetResource(finalTexture, copies[i]);
        r->ApplyShaderParameters();
        quad.Render(r);
        state->world.current->Translate(::GPU::Vector3DF(0, -110, 0));
    }
    state->world.Pop();
    if (font && fontProgram)
    {
        r->SetShaderProgram(fontProgram);
        r->ApplyShaderParameters();
        int k = 0;
        for (size_t i = 0; i < copies.size(); ++i)
        {
            if (!used[i])
                continue;
            // k counts shown thumbnails, not slots, to match the steps above. At height 1080 the
            // first label's y is 934, 4 above the thumbnail's lower edge. The name goes through
            // "%s" so that a percent sign in it is plain text.
            font->WriteBox(float(w - 158), float(h - 146 - 110 * k), 0, 160, 0, FontBMFont::Align_Left, "%s",
                           names[i].c_str());
            ++k;
        }
    }
    state->projection.Pop();
    state->view.Pop();
    chain->Release();
    return 0;
}

void DebugTextureMonitor::Destroy()
{
    GPU::ReleaseReference(finalProgram);
    GPU::ReleaseReference(copyProgram);
    // These belong to the programs released above and are uncounted here, so they are cleared
    // along with them.
    finalTexture = copyTexture = nullptr;
    for (auto*& c : copies)
        GPU::ReleaseReference(c);
    copies.clear();
    used.clear();
    names.clear();
    quad.Destroy();
    GPU::ReleaseReference(fontProgram);
    font = nullptr;
    renderer.reset();
}

} // namespace VivAvev
