#include <gtest/gtest.h>

#include <GL/gl.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "GL/GLContext.h"
#include "Testing/XvfbServer.h"

namespace
{

// A window of `colour` (0xRRGGBB) drawn through a context of the GL layer on the X server DISPLAY
// names, read back from the server: the colour, or -1 when no context could be made.
long DrawIntoAWindow(unsigned long colour)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return -1;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    const Window window = XCreateWindow(display, DefaultRootWindow(display), 0, 0, 64, 48, 0, CopyFromParent,
                                        InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
    XMapWindow(display, window);
    XSync(display, False);
    long seen = -1;
    if (auto context = PlatformGL::GLContext::Create(64, 48, nullptr, window);
        context && context->MakeCurrent())
    {
        glClearColor(float((colour >> 16) & 0xff) / 255.0f, float((colour >> 8) & 0xff) / 255.0f,
                     float(colour & 0xff) / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        context->SwapBuffers();
        glFinish();
        PlatformGL::GLContext::ClearCurrent();
        // The swap goes out on the GL layer's own connection to the server, which this one does
        // not wait for: the window is read until it shows the colour, for up to two seconds.
        for (int attempt = 0; attempt < 200 && seen != long(colour); ++attempt)
        {
            if (attempt > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            XSync(display, False);
            if (XImage* image = XGetImage(display, window, 32, 24, 1, 1, AllPlanes, ZPixmap))
            {
                seen = long(XGetPixel(image, 0, 0) & 0xffffff);
                XDestroyImage(image);
            }
        }
    }
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return seen;
}

} // namespace

// The process-wide display follows a move to another X server once it is closed: the contexts on
// the first server end, the display closes before that server goes, and the next context opens a
// display on the server DISPLAY names then. Closing is refused while a context lives.
TEST(GLContextDisplay, ClosedDisplayOpensAgainOnTheNextServer)
{
    const char* before = std::getenv("DISPLAY");
    const std::string kept = before ? before : "";
    {
        XvfbServer first({"320x240x24"});
        if (!first.Ok())
            GTEST_SKIP() << "Xvfb is not available";
        setenv("DISPLAY", first.Name().c_str(), 1);
        ASSERT_TRUE(PlatformGL::SetBackend(PlatformGL::Backend::X11));
        EXPECT_EQ(DrawIntoAWindow(0xff0000), 0xff0000);
        auto offscreen = PlatformGL::GLContext::Create(16, 16, nullptr, 0);
        ASSERT_TRUE(offscreen);
        EXPECT_EQ(PlatformGL::GetBackend(), PlatformGL::Backend::X11);
        EXPECT_FALSE(PlatformGL::CloseDisplay()) << "a context lives";
        offscreen.reset();
        EXPECT_TRUE(PlatformGL::CloseDisplay());
        EXPECT_EQ(PlatformGL::GetBackend(), PlatformGL::Backend::Automatic);
        EXPECT_TRUE(PlatformGL::CloseDisplay()) << "nothing left to close";
    }
    XvfbServer second({"320x240x24"});
    ASSERT_TRUE(second.Ok());
    setenv("DISPLAY", second.Name().c_str(), 1);
    ASSERT_TRUE(PlatformGL::SetBackend(PlatformGL::Backend::X11)) << "chosen again after the close";
    EXPECT_EQ(DrawIntoAWindow(0x00ff00), 0x00ff00) << "drawn on the second server";
    EXPECT_TRUE(PlatformGL::CloseDisplay());
    if (kept.empty())
        unsetenv("DISPLAY");
    else
        setenv("DISPLAY", kept.c_str(), 1);
}

// A display opened in the background serves the contexts made while it opens and afterwards, from
// any thread; the backend can no longer be changed once it was asked for; the driver's flags are in
// the environment before the call returns (the opening thread must not write it while others read
// it); and the display closes, and opens in the background again, like one opened on first use.
TEST(GLContextDisplay, DisplayOpenedInTheBackgroundServesEveryThread)
{
    const char* before = std::getenv("DISPLAY");
    const std::string kept = before ? before : "";
    const char* givenFlags = std::getenv("LP_PERF");
    const std::string keptFlags = givenFlags ? givenFlags : "";
    unsetenv("LP_PERF");
    {
        XvfbServer server({"320x240x24"});
        if (!server.Ok())
            GTEST_SKIP() << "Xvfb is not available";
        setenv("DISPLAY", server.Name().c_str(), 1);
        ASSERT_TRUE(PlatformGL::SetBackend(PlatformGL::Backend::X11));
        PlatformGL::OpenDisplayInBackground();
        const char* flags = std::getenv("LP_PERF");
        ASSERT_NE(flags, nullptr);
        EXPECT_NE(std::string(flags).find("no_rast_linear"), std::string::npos);
        PlatformGL::OpenDisplayInBackground(); // a second call changes nothing

        std::vector<int> made(4, 0);
        std::vector<std::thread> threads;
        for (size_t i = 0; i < made.size(); ++i)
            threads.emplace_back(
                [&made, i]
                {
                    auto context = PlatformGL::GLContext::Create(16, 16, nullptr, 0);
                    made[i] = context && context->MakeCurrent() ? 1 : 0;
                    PlatformGL::GLContext::ClearCurrent();
                });
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(made, std::vector<int>(made.size(), 1));
        EXPECT_FALSE(PlatformGL::SetBackend(PlatformGL::Backend::Surfaceless)) << "the display is open";
        EXPECT_EQ(PlatformGL::GetBackend(), PlatformGL::Backend::X11);
        EXPECT_TRUE(PlatformGL::CloseDisplay());

        PlatformGL::OpenDisplayInBackground();
        EXPECT_TRUE(PlatformGL::CloseDisplay()) << "waits for the opening, then closes";
        EXPECT_EQ(PlatformGL::GetBackend(), PlatformGL::Backend::Automatic);
    }
    if (kept.empty())
        unsetenv("DISPLAY");
    else
        setenv("DISPLAY", kept.c_str(), 1);
    if (keptFlags.empty())
        unsetenv("LP_PERF");
    else
        setenv("LP_PERF", keptFlags.c_str(), 1);
}
