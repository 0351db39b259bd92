/*
 * These tests run the X11 display backend against a private Xvfb server and check its answers from
 * outside. The fixture keeps one two-screen server for the whole suite and gives each test a fresh
 * backend plus a second connection, the probe, which sees windows, focus and pixels as any other
 * client would. Since the server outlives a test, tests put back the mode they switch and dispose
 * of their windows. Two further tests stand apart from the fixture: the choice of a virtual
 * display when no server answers, and two monitors sharing one screen.
 */
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "Display/DisplayServices.h"
#include "GL/GLContext.h"
#include "Testing/XrandrModes.h"
#include "Testing/XvfbServer.h"

using namespace PlatformDisplay;

namespace
{

class X11DisplayBackendTest : public ::testing::Test
{
protected:
    // Starting a server is slow compared with a test, so one is shared. Its two sizes differ,
    // which lets a test tell from the bounds which screen it was given.
    static void SetUpTestSuite() { server_ = new XvfbServer({"1920x1080x24", "1280x720x24"}); }
    static void TearDownTestSuite()
    {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override
    {
        // Skipping in SetUp also skips the test body, but TearDown still runs, which is why it
        // checks probe_ for null.
        if (!server_->Ok())
            GTEST_SKIP() << "Xvfb is not available";
        backend_ = CreateX11Backend(server_->Name().c_str());
        ASSERT_TRUE(backend_);
        probe_ = XOpenDisplay(server_->Name().c_str());
        ASSERT_NE(probe_, nullptr);
        ASSERT_TRUE(backend_->ListDisplays(ids_));
        // The tests index ids_[0] and ids_[1] without checking, relying on this.
        ASSERT_EQ(ids_.size(), 2u);
    }
    void TearDown() override
    {
        if (probe_)
            XCloseDisplay(probe_);
    }

    static XvfbServer* server_;
    std::unique_ptr<Backend> backend_;
    ::Display* probe_ = nullptr;
    std::vector<uint32_t> ids_;
};
XvfbServer* X11DisplayBackendTest::server_ = nullptr;

TEST_F(X11DisplayBackendTest, ListsTheMonitorsOfEveryScreenInOrder)
{
    Bounds first, second;
    ASSERT_TRUE(backend_->GetBounds(ids_[0], first));
    ASSERT_TRUE(backend_->GetBounds(ids_[1], second));
    EXPECT_EQ(first.width, 1920);
    EXPECT_EQ(first.height, 1080);
    EXPECT_EQ(second.width, 1280);
    EXPECT_EQ(second.height, 720);
    EXPECT_TRUE(backend_->IsMain(ids_[0]));
    EXPECT_FALSE(backend_->IsMain(ids_[1]));
    // Each display owns one bit by its position: the first has 1, the second 2. IdFromMask goes
    // the other way and gives 0 for an empty mask or for a bit that no display has, such as 8.
    EXPECT_EQ(backend_->MaskOf(ids_[0]), 1u);
    EXPECT_EQ(backend_->MaskOf(ids_[1]), 2u);
    EXPECT_EQ(backend_->IdFromMask(2), ids_[1]);
    EXPECT_EQ(backend_->IdFromMask(0), 0u);
    EXPECT_EQ(backend_->IdFromMask(8), 0u);
}

TEST_F(X11DisplayBackendTest, DescribesTheRendererOfEachScreen)
{
    std::string renderer, vendor, version;
    ASSERT_TRUE(backend_->DescribeRenderer(ids_[1], renderer, vendor, version));
    EXPECT_FALSE(renderer.empty());
    EXPECT_FALSE(vendor.empty());
    EXPECT_FALSE(version.empty());
}

// With the GL layer as the source, the default screen's driver is described from what that layer
// read while opening its display in the background (no GLX context), and the other screen's through
// GLX: the same driver gives the same strings both ways.
TEST_F(X11DisplayBackendTest, DefaultScreensRendererComesFromTheDisplayOpenedInTheBackground)
{
    const char* before = std::getenv("DISPLAY");
    // Copied, because setenv may invalidate the pointer that getenv returned.
    const std::string kept = before ? before : "";
    // A display opened earlier must be closed first. The background open takes no name, so it
    // finds this server through DISPLAY, which has to be set before it is called.
    ASSERT_TRUE(PlatformGL::CloseDisplay());
    setenv("DISPLAY", server_->Name().c_str(), 1);
    PlatformGL::OpenDisplayInBackground();
    SetDefaultRendererSource(&PlatformGL::DescribeRenderer);
    // Replaces the backend from SetUp with one made after the source was set. The ids in ids_ came
    // from the old backend and must mean the same screens to the new one.
    backend_ = CreateX11Backend(server_->Name().c_str());
    std::string xdisplay, renderer, vendor, version;
    ASSERT_TRUE(PlatformGL::DescribeRenderer(xdisplay, renderer, vendor, version));
    // Confirms that the GL layer opened this very server; without that, matching strings would
    // prove little.
    EXPECT_EQ(xdisplay, DisplayString(probe_));
    std::string screenRenderer, screenVendor, screenVersion;
    ASSERT_TRUE(backend_->DescribeRenderer(ids_[0], screenRenderer, screenVendor, screenVersion));
    EXPECT_EQ(screenRenderer, renderer);
    EXPECT_EQ(screenVendor, vendor);
    EXPECT_EQ(screenVersion, version);
    std::string otherRenderer, otherVendor, otherVersion;
    ASSERT_TRUE(backend_->DescribeRenderer(ids_[1], otherRenderer, otherVendor, otherVersion));
    EXPECT_EQ(otherRenderer, renderer);
    EXPECT_EQ(otherVendor, vendor);
    EXPECT_EQ(otherVersion, version);
    // The source is a global setting, so it is withdrawn before its display closes and before
    // another test asks for a renderer.
    SetDefaultRendererSource(nullptr);
    EXPECT_TRUE(PlatformGL::CloseDisplay());
    EXPECT_FALSE(PlatformGL::DescribeRenderer(xdisplay, renderer, vendor, version)) << "closed";
    if (kept.empty())
        unsetenv("DISPLAY");
    else
        setenv("DISPLAY", kept.c_str(), 1);
}

// A return value of 0 from SwitchToMode means success, and the result is then read back instead of
// being assumed.
TEST_F(X11DisplayBackendTest, SwitchesToAListedModeAndBack)
{
    Mode current;
    ASSERT_TRUE(backend_->GetCurrentMode(ids_[0], current));
    EXPECT_EQ(current.width, 1920);
    // The screen was created with depth 24, yet the mode reports 32: the storage size of a pixel,
    // not its significant bits.
    EXPECT_EQ(current.bitsPerPixel, 32);

    // The mode is added through the probe's connection after the backend was made, so GetModes has
    // to pick up a change made by another client.
    AddMode(probe_, 0, 1280, 720);
    Mode best;
    ASSERT_TRUE(FindBestMode(backend_->GetModes(ids_[0]), 1280, 720, 32, best));
    EXPECT_NEAR(best.refresh, 60.0, 0.01);
    EXPECT_EQ(backend_->SwitchToMode(ids_[0], best), 0);
    Mode switched;
    ASSERT_TRUE(backend_->GetCurrentMode(ids_[0], switched));
    EXPECT_EQ(switched.width, 1280);
    EXPECT_EQ(switched.height, 720);
    Bounds bounds;
    ASSERT_TRUE(backend_->GetBounds(ids_[0], bounds));
    EXPECT_EQ(bounds.height, 720);

    // Besides testing the way back, this restores 1920 x 1080 for the tests that share the server
    // and expect that size.
    EXPECT_EQ(backend_->SwitchToMode(ids_[0], current), 0);
    ASSERT_TRUE(backend_->GetCurrentMode(ids_[0], switched));
    EXPECT_EQ(switched.width, 1920);
}

TEST_F(X11DisplayBackendTest, FullscreenWindowIsBlackAtTheTopLeftOfItsScreen)
{
    WindowRect rect; // 640 x 360 at the top-left of the 720-row screen
    // Rows are counted so that a bottom equal to the screen's height lands at the top edge: y =
    // 720 - 720 = 0, and the height is 720 - 360 = 360.
    rect.top = 360;
    rect.bottom = 720;
    rect.left = 0;
    rect.right = 640;
    void* window = backend_->NewWindow(ids_[1], rect, true);
    ASSERT_NE(window, nullptr);
    // The backend hands out the X window id packed in a pointer, so it is converted back and never
    // dereferenced.
    const auto xid = static_cast<::Window>(reinterpret_cast<uintptr_t>(backend_->ViewOfWindow(window)));
    ASSERT_NE(xid, 0u);

    XWindowAttributes attributes;
    ASSERT_NE(XGetWindowAttributes(probe_, xid, &attributes), 0);
    EXPECT_EQ(attributes.map_state, IsViewable);
    // On a server with separate screens the root window tells which screen the window is on.
    EXPECT_EQ(attributes.root, RootWindow(probe_, 1));
    EXPECT_EQ(attributes.x, 0);
    EXPECT_EQ(attributes.y, 0);
    EXPECT_EQ(attributes.width, 640);
    EXPECT_EQ(attributes.height, 360);

    // What a person sees there: the root window's pixels under the window are black.
    XImage* image = XGetImage(probe_, RootWindow(probe_, 1), 10, 10, 1, 1, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    // The mask drops the byte beyond the 24 colour bits, whose content is not part of the colour.
    EXPECT_EQ(XGetPixel(image, 0, 0) & 0xFFFFFF, 0u);
    XDestroyImage(image);

    backend_->DisposeWindow(window);
    // Asking for the attributes of a destroyed window would raise an X error, which ends the
    // program by default. Listing the root's children checks the same thing without that.
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    XQueryTree(probe_, RootWindow(probe_, 1), &root, &parent, &children, &count);
    for (unsigned i = 0; i < count; ++i)
        EXPECT_NE(children[i], xid);
    if (children)
        XFree(children);
}

// The output window takes no keyboard: the keys typed while it covers the screen still reach the
// window that had them (the program's main window, with the shortcut that leaves fullscreen).
TEST_F(X11DisplayBackendTest, FullscreenWindowLeavesTheKeyboardWithTheWindowThatHadIt)
{
    const Window main = XCreateSimpleWindow(probe_, RootWindow(probe_, 0), 0, 0, 200, 100, 0, 0, 0);
    XMapWindow(probe_, main);
    // The window must be viewable before it can take the focus; otherwise XSetInputFocus fails
    // with BadMatch.
    XSync(probe_, False);
    XSetInputFocus(probe_, main, RevertToParent, CurrentTime);
    XSync(probe_, False);

    WindowRect rect; // the whole 1920 x 1080 screen
    rect.top = 0;
    rect.bottom = 1080;
    rect.left = 0;
    rect.right = 1920;
    void* window = backend_->NewWindow(ids_[0], rect, false);
    ASSERT_NE(window, nullptr);
    const auto xid = static_cast<::Window>(reinterpret_cast<uintptr_t>(backend_->ViewOfWindow(window)));

    Window focus = None;
    int revert = 0;
    XGetInputFocus(probe_, &focus, &revert);
    EXPECT_EQ(focus, main);
    // And it tells a window manager not to give it the keyboard either.
    XWMHints* hints = XGetWMHints(probe_, xid);
    ASSERT_NE(hints, nullptr);
    // The input field means something only when this flag is set, so both are checked.
    EXPECT_TRUE(hints->flags & InputHint);
    EXPECT_FALSE(hints->input);
    XFree(hints);

    backend_->DisposeWindow(window);
    XDestroyWindow(probe_, main);
    XSync(probe_, False);
}

TEST_F(X11DisplayBackendTest, RefusesWindowsOnUnknownDisplaysAndEmptyRectangles)
{
    WindowRect rect;
    rect.bottom = 100;
    rect.right = 100;
    // The rectangle itself is a valid 100 x 100, so the refusal can only come from the unknown id.
    EXPECT_EQ(backend_->NewWindow(0x7777, rect, false), nullptr);
    // Left at its defaults, the rectangle has no area. The display is a known one this time.
    WindowRect empty;
    EXPECT_EQ(backend_->NewWindow(ids_[0], empty, false), nullptr);
    // Capture and Release return 0 for success, like SwitchToMode.
    EXPECT_NE(backend_->Capture(0x7777), 0);
    EXPECT_EQ(backend_->Capture(ids_[0]), 0);
    EXPECT_EQ(backend_->Release(ids_[0]), 0);
}

TEST(DisplayBackendChoice, FallsBackToOneVirtualDisplayWithoutAnXServer)
{
    EXPECT_EQ(CreateX11Backend(":8765"), nullptr);
    const char* saved = getenv("DISPLAY");
    std::string keep = saved ? saved : "";
    setenv("DISPLAY", ":8765", 1);
    // Drops any backend chosen earlier, so that Get() chooses again under the changed DISPLAY.
    Set(nullptr);
    Backend& backend = Get();
    EXPECT_STREQ(backend.GetName(), "virtual");
    std::vector<uint32_t> ids;
    ASSERT_TRUE(backend.ListDisplays(ids));
    ASSERT_EQ(ids.size(), 1u);
    Mode mode;
    ASSERT_TRUE(backend.GetCurrentMode(ids[0], mode));
    EXPECT_EQ(mode.width, 1920);
    EXPECT_EQ(mode.refresh, 60.0);
    // The virtual backend must not stay behind for later callers, who expect a choice based on the
    // real DISPLAY.
    Set(nullptr);
    if (saved)
        setenv("DISPLAY", keep.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

} // namespace

namespace
{

// One X screen split into two RandR monitors, as a desktop with two heads on one screen has it.
TEST(X11DisplayBackendMonitors, PlacesWindowsOnTheMonitorOfOneSharedScreen)
{
    // A server of its own, because the monitors defined below would change what the fixture's
    // tests see.
    XvfbServer server({"1920x1080x24"});
    if (!server.Ok())
        GTEST_SKIP() << "Xvfb is not available";
    ::Display* dpy = XOpenDisplay(server.Name().c_str());
    ASSERT_NE(dpy, nullptr);
    ::Window root = DefaultRootWindow(dpy);
    XRRScreenResources* res = XRRGetScreenResources(dpy, root);
    auto setMonitor = [&](const char* name, int x, RROutput output)
    {
        // Allocated with room for one output even when none is given, so that writing outputs[0]
        // stays in bounds; noutput tells the server whether it counts.
        XRRMonitorInfo* m = XRRAllocateMonitor(dpy, 1);
        m->name = XInternAtom(dpy, name, False);
        m->x = x;
        m->y = 0;
        m->width = 960;
        m->height = 1080;
        m->mwidth = 250;
        m->mheight = 280;
        m->noutput = output != None ? 1 : 0;
        m->outputs[0] = output;
        XRRSetMonitor(dpy, root, m);
        XRRFreeMonitors(m);
    };
    // LEFT takes over the screen's real output, which replaces the monitor the server had made for
    // it. RIGHT has no output, so exactly two monitors remain.
    setMonitor("LEFT", 0, res->outputs[0]);
    setMonitor("RIGHT", 960, None);
    // The backend uses another connection, so the requests must have been handled before it asks
    // for the monitors.
    XSync(dpy, False);
    XRRFreeScreenResources(res);

    std::unique_ptr<Backend> backend = CreateX11Backend(server.Name().c_str());
    ASSERT_TRUE(backend);
    std::vector<uint32_t> ids;
    ASSERT_TRUE(backend->ListDisplays(ids));
    ASSERT_EQ(ids.size(), 2u);
    Bounds left, right;
    ASSERT_TRUE(backend->GetBounds(ids[0], left));
    ASSERT_TRUE(backend->GetBounds(ids[1], right));
    EXPECT_EQ(left.x + right.x, 960); // one at 0, one at 960, in the server's order
    const uint32_t rightId = right.x == 960 ? ids[1] : ids[0];

    WindowRect rect; // 480 x 270 at the top-left of the right-hand monitor
    rect.top = 1080 - 270;
    rect.bottom = 1080;
    rect.right = 480;
    void* window = backend->NewWindow(rightId, rect, false);
    ASSERT_NE(window, nullptr);
    XWindowAttributes attributes;
    const auto xid = static_cast<::Window>(reinterpret_cast<uintptr_t>(backend->ViewOfWindow(window)));
    ASSERT_NE(XGetWindowAttributes(dpy, xid, &attributes), 0);
    // The rectangle is relative to its monitor, whereas X positions are relative to the shared
    // root: 960 + 0 = 960 across, and 1080 - 1080 = 0 down.
    EXPECT_EQ(attributes.x, 960);
    EXPECT_EQ(attributes.y, 0);
    EXPECT_EQ(attributes.width, 480);
    EXPECT_EQ(attributes.height, 270);
    backend->DisposeWindow(window);
    backend.reset();
    XCloseDisplay(dpy);
}

} // namespace
