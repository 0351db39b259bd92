/*
 * Gives the renderer tests a fixture that creates an OpenGL renderer without a window and captures
 * both its log lines and the names of the OpenGL calls it makes. SetUp installs the log sink,
 * record() starts a fresh call list when a test wants one, and TearDown undoes both before
 * shutting the renderer down. ReadTargetPixel lets tests check what was really drawn.
 */
#pragma once

#include "GL/GLContext.h"
#include "GPU/OpenGL/GLApi.h"
#include "GPU/Renderer/Renderer.h"
#include "LibBase/System/Debug/TQLog.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace TQ::GPU::Testing
{

// A headless renderer with a recording layer under it.
class RendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The backend is chosen before the renderer is created, because Create already needs a
        // context.
        PlatformGL::SetBackend(PlatformGL::Backend::Surfaceless);
        renderer = new X11OGLRenderer(SZELGPUAPI_OPENGL, nullptr);
        ZEL_GPU_DESC_RENDERER d;
        ASSERT_EQ(0, renderer->Create(d, nullptr, nullptr)) << renderer->GetCreationErrorString();
        // Installed after Create, so log starts without the messages of creation.
        previousSink =
            TQ::TQLog::SetSink([this](const char*, int, const std::wstring& m) { log.push_back(m); });
    }
    void TearDown() override
    {
        // Both callbacks capture this fixture, so they are removed before it is destroyed.
        SetGLCallRecorder({});
        TQ::TQLog::SetSink(previousSink);
        renderer->Shutdown();
        renderer.reset();
    }
    void record()
    {
        calls.clear();
        SetGLCallRecorder([this](const char* name) { calls.push_back(name); });
    }
    RenderTarget2D* target(uint32_t w, uint32_t h)
    {
        ZEL_GPU_DESC_TEXTURE d;
        d.Width = w;
        d.Height = h;
        RenderTarget2D* t = nullptr;
        // The caller holds a reference to the returned target and must call Release on it.
        EXPECT_EQ(0, renderer->CreateRenderTarget(d, &t));
        return t;
    }
    boost::intrusive_ptr<X11OGLRenderer> renderer;
    std::vector<std::string> calls;
    std::vector<std::wstring> log;
    TQ::TQLog::Sink previousSink;
};

// The RGBA bytes of one pixel of the bound render target, x and y from the bottom-left corner.
inline std::array<uint8_t, 4> ReadTargetPixel(OGLRenderer& renderer, int x, int y)
{
    std::array<uint8_t, 4> p{};
    OGLFBO* fbo = renderer.GetCurrentFBO();
    // Binds the read side alone, so the draw framebuffer stays as it was; name 0 is the default
    // framebuffer.
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, fbo ? fbo->GetName() : 0);
    gl::ReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    return p;
}

} // namespace TQ::GPU::Testing
