/*
 * Runs renderers against a real X11 window: drawing and presenting, sharing objects with an
 * offscreen child, measuring the refresh rate, and making view records through the main thread
 * runner. The fixture opens the display, maps an 80 by 60 window and boots the service on the X11
 * backend before each test, and skips the test when there is no display. Each renderer is a local
 * of its test, so it is gone before TearDown destroys the window.
 */
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <memory>

#include "GL/GLContext.h"
#include "Testing/GPU/GPUTestSupport.h"
#include "GPUService/OGL/RendererOGL.h"
#include "GPUService/OGL/Zel_NSOpengGLView.h"
#include "GPUService/Service.h"
#include "System/DisplayProperties.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

using namespace GPU;

// Renderers drawing into a native X11 window, as a view of the program's windows does.
class WindowRenderer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GPUTestSupport::UseTemporaryHome("gpuservice-window");
        display_ = XOpenDisplay(nullptr);
        if (!display_)
            GTEST_SKIP() << "no X display";
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 80, 60, 0, 0, 0);
        XMapWindow(display_, window_);
        // Waits until the server has handled the create and map requests, so the window exists
        // before a renderer uses it.
        XSync(display_, False);
        GPUTestSupport::BootService(PlatformGL::Backend::X11);
        // An X11 window is an integer id, carried here in a pointer-typed field; it must not be
        // dereferenced.
        properties_.view = reinterpret_cast<void*>(window_);
        properties_.width = 80;
        properties_.height = 60;
    }

    void TearDown() override
    {
        // TearDown also runs after a skipped SetUp, when display_ is still null and there is no
        // window to destroy.
        if (display_)
        {
            XDestroyWindow(display_, window_);
            XCloseDisplay(display_);
        }
    }

    Display* display_ = nullptr;
    Window window_ = 0;
    DisplayProperties properties_;
};

TEST_F(WindowRenderer, DrawsIntoTheWindowAndPresentsBySwapping)
{
    std::unique_ptr<Renderer> renderer(T_Installable<Service>::Instance()->CreateRenderer(
        properties_, Vector2DI(80, 60), RendererParameters()));
    ASSERT_NE(renderer, nullptr);
    auto* ogl = static_cast<RendererOGL*>(renderer.get());
    EXPECT_TRUE(ogl->GetMainContext()->HasWindow());
    EXPECT_EQ(ogl->GetMainContext()->GetWidth(), 80);
    ASSERT_EQ(renderer->BeginFrame(), 0);
    renderer->SetViewport(Vector2DI(0, 0), Vector2DI(80, 60));
    ASSERT_EQ(renderer->BeginScene(-1), 0);
    renderer->ClearColorBuffer(Color(0.0f, 1.0f, 0.0f, 1.0f));
    renderer->EndScene();
    uint32_t pixel = 0;
    // Read before Present, because the back buffer's contents are undefined after a swap.
    glReadPixels(40, 30, 1, 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &pixel);
    // The mask drops alpha, which depends on the window's format; green is left as 0x0000FF00.
    EXPECT_EQ(pixel & 0x00FFFFFFu, 0x0000FF00u);
    EXPECT_EQ(renderer->Present(), 0);
    EXPECT_EQ(renderer->EndFrame(), 0);
}

TEST_F(WindowRenderer, SharesObjectsWithItsParentAcrossWindowAndOffscreen)
{
    std::unique_ptr<Renderer> parent(T_Installable<Service>::Instance()->CreateRenderer(
        properties_, Vector2DI(80, 60), RendererParameters()));
    ASSERT_NE(parent, nullptr);
    parent->BeginFrame();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // glGenTextures only reserves a name. The first bind creates the object, and glIsTexture is
    // false until then.
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    // Completes the texture's commands before another context looks at it.
    glFinish();
    parent->EndFrame();
    DisplayProperties offscreen;
    std::unique_ptr<Renderer> child(T_Installable<Service>::Instance()->CreateRenderer(
        offscreen, Vector2DI(16, 16), RendererParameters(), *parent));
    ASSERT_EQ(child->GetStatus(), 0);
    child->BeginFrame();
    // The name was generated in the parent's context, so the child knows it only if the two share
    // objects.
    EXPECT_TRUE(glIsTexture(texture));
    child->EndFrame();
}

TEST_F(WindowRenderer, RefreshMeasurementIsBoundedWithoutVerticalSync)
{
    // Xvfb has no vertical retrace and no mode clock: the measurement must give up and assume 60.
    std::unique_ptr<Renderer> renderer(T_Installable<Service>::Instance()->CreateRenderer(
        properties_, Vector2DI(80, 60), RendererParameters()));
    ASSERT_NE(renderer, nullptr);
    auto start = std::chrono::steady_clock::now();
    int hz = renderer->GetFrequency();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GT(hz, 0);
    EXPECT_LT(seconds, 5.0);
    EXPECT_EQ(renderer->GetFrequency(), hz); // measured once
}

TEST_F(WindowRenderer, ViewRecordsAreMadeOnTheMainThreadRunner)
{
    int jobs = 0;
    SetMainThreadRunner(
        [&jobs](const std::function<void()>& job)
        {
            // Jobs run in place, so the count shows how many times the runner was used: once to
            // make the record, once to delete it.
            ++jobs;
            job();
        });
    Mac_Rect rect;
    void* record = NewNSOpenGLView(32, 32, nullptr, nullptr, rect);
    ASSERT_NE(record, nullptr);
    EXPECT_NE(GetMacOGLContext(record), nullptr);
    EXPECT_EQ(static_cast<Zel_NSOpengGLView*>(record)->view, 0u);
    DeleteNSOpenGLView(record);
    EXPECT_EQ(jobs, 2);
    // Removed because the runner holds a reference to the local jobs. The null checks below then
    // run without it.
    SetMainThreadRunner(nullptr);
    EXPECT_EQ(GetMacOGLContext(nullptr), nullptr);
    EXPECT_EQ(GetMacOGLPixelFormat(nullptr), nullptr);
    DeleteNSOpenGLView(nullptr);
}
