/*
 * Runs the monitor service against a private X server with two screens and checks that its
 * monitors, fullscreen windows and toolkit window properties match what the server reports. Each
 * test sets up the platform display first, then its own probe connection, and only then
 * initialises the service. The probe looks at windows independently of the code under test, so a
 * wrong size or screen cannot be hidden by the service's own records.
 */
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <memory>

#include <wx/app.h>
#include <wx/frame.h>

#include "Testing/XrandrModes.h"
#include "Display/DisplayServices.h"
#include "System/StringService.h"
#include "SystemAdapters/OSX/OSXDisplayProperties.h"
#include "SystemAdapters/OSX/OSXMonitor.h"
#include "SystemAdapters/OSX/OSXMonitorService.h"
#include "SystemAdapters/OSX/OSXStringService.h"
#include "Testing/ToolkitGuiTest.h"

namespace
{

// The monitor service on a private two-screen X server, with the toolkit running on it.
class MonitorServiceGuiTest : public ToolkitGuiTest
{
protected:
    static void SetUpTestSuite()
    {
        StartToolkit({"1920x1080x24", "1280x720x24"}, "MonitorServiceGuiTest");
        // The string service is process-wide, so one that is already installed is kept.
        if (server_->Ok() && StringService::Instance() == nullptr)
            StringService::Install(new OSXStringService());
    }
    static void TearDownTestSuite()
    {
        // The display backend was created for the private server, so it is let go before the
        // toolkit is stopped.
        PlatformDisplay::Set(nullptr);
        StopToolkit();
    }

    void SetUp() override
    {
        if (!server_->Ok())
            GTEST_SKIP() << "Xvfb is not available";
        PlatformDisplay::Set(PlatformDisplay::CreateX11Backend(server_->Name().c_str()));
        probe_ = XOpenDisplay(server_->Name().c_str());
        ASSERT_NE(probe_, nullptr);
        ASSERT_TRUE(service_.Initialize());
        ASSERT_EQ(service_.GetCount(), 2);
    }
    void TearDown() override
    {
        service_.Empty();
        // This also runs after a skipped or failed SetUp, when the connection may never have been
        // opened.
        if (probe_)
            XCloseDisplay(probe_);
    }

    OSXMonitor* MonitorAt(int i) { return static_cast<OSXMonitor*>(service_.GetMonitor(i)); }

    ::Display* probe_ = nullptr;
    OSXMonitorService service_;
};

TEST_F(MonitorServiceGuiTest, ListsBothScreensNamedByPositionAndRenderer)
{
    const std::wstring first = MonitorAt(0)->GetName();
    const std::wstring second = MonitorAt(1)->GetName();
    // A name is the position counted from 1, a space and the renderer. The renderer part is the
    // same for both screens, so only the position lets GetByName tell them apart.
    EXPECT_EQ(first.substr(0, 2), L"1 ");
    EXPECT_EQ(second.substr(0, 2), L"2 ");
    EXPECT_GT(first.size(), 6u);
    EXPECT_EQ(first.substr(2), second.substr(2)); // one renderer drives both
    EXPECT_EQ(MonitorAt(0)->GetInfo().width, 1920);
    EXPECT_EQ(MonitorAt(1)->GetInfo().height, 720);
    EXPECT_EQ(service_.GetByName(second.c_str()), MonitorAt(1));
}

TEST_F(MonitorServiceGuiTest, ExclusiveFullscreenSwitchesTheModeAndOpensTheWindow)
{
    // The mode is added after SetUp has initialised the service, so Update has to run before the
    // monitor is asked for 1280x720.
    AddMode(probe_, 0, 1280, 720);
    ASSERT_TRUE(service_.Update());
    OSXMonitor* monitor = MonitorAt(0);
    FullscreenProperties props;
    props.width = 1280;
    props.height = 720;
    props.exclusive = true;
    props.hideCursor = true;
    ASSERT_TRUE(monitor->StartFullscreenDisplay(&props));
    EXPECT_EQ(monitor->GetInfo().height, 720);
    EXPECT_EQ(monitor->GetInfo().refreshRate, 60);

    DisplayProperties* surface = monitor->GetDisplayProperties();
    EXPECT_TRUE(surface->IsInFullscreen());
    // The view pointer carries the X window id itself, not an address, so it is turned back into
    // an integer and never dereferenced.
    const auto xid = static_cast<::Window>(reinterpret_cast<uintptr_t>(surface->GetView()));
    XWindowAttributes attributes;
    ASSERT_NE(XGetWindowAttributes(probe_, xid, &attributes), 0);
    // Viewable means that the window and all its ancestors are mapped, which is more than the
    // window having been created.
    EXPECT_EQ(attributes.map_state, IsViewable);
    EXPECT_EQ(attributes.x, 0);
    EXPECT_EQ(attributes.y, 0);
    EXPECT_EQ(attributes.width, 1280);
    EXPECT_EQ(attributes.height, 720);

    ASSERT_TRUE(monitor->StopFullscreenDisplay());
    EXPECT_FALSE(surface->IsInFullscreen());
    EXPECT_EQ(monitor->GetInfo().height, 1080);
    // The window may be gone or merely unmapped, and both count as closed. The attributes are read
    // only when the query succeeded.
    EXPECT_EQ(XGetWindowAttributes(probe_, xid, &attributes) != 0 && attributes.map_state == IsViewable,
              false);
}

TEST_F(MonitorServiceGuiTest, FullscreenOnTheSecondScreenKeepsItsMode)
{
    OSXMonitor* monitor = MonitorAt(1);
    FullscreenProperties props;
    props.width = 640;
    props.height = 480;
    ASSERT_TRUE(monitor->StartFullscreenDisplay(&props));
    const auto xid =
        static_cast<::Window>(reinterpret_cast<uintptr_t>(monitor->GetDisplayProperties()->GetView()));
    XWindowAttributes attributes;
    ASSERT_NE(XGetWindowAttributes(probe_, xid, &attributes), 0);
    // Each X screen has its own root window, so the root tells on which screen the window was
    // opened.
    EXPECT_EQ(attributes.root, RootWindow(probe_, 1));
    EXPECT_EQ(attributes.y, 0);
    EXPECT_EQ(attributes.width, 640);
    // The window is 640x480 but the screen stays at 720 lines: without a request for exclusive
    // use, the mode is left alone.
    EXPECT_EQ(monitor->GetInfo().height, 720);
    EXPECT_TRUE(monitor->StopFullscreenDisplay());
}

TEST_F(MonitorServiceGuiTest, ToolkitWindowGivesItsNativeViewAndRectangle)
{
    if (!toolkit_)
        GTEST_SKIP() << "the toolkit could not start";
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "probe", wxPoint(100, 50), wxSize(320, 240));
    frame->Show();
    // Showing a window takes several rounds of events, so the toolkit gets up to 50 chances to
    // finish. The extra yield after the loop handles what is still queued, such as size changes.
    for (int i = 0; i < 50 && !frame->IsShownOnScreen(); ++i)
        wxTheApp->Yield(true);
    wxTheApp->Yield(true);

    // The caller owns the returned properties, hence the unique_ptr.
    std::unique_ptr<DisplayProperties> props(service_.CreateFromWx(frame));
    ASSERT_TRUE(props);
    ASSERT_NE(props->GetView(), nullptr);
    const auto xid = static_cast<::Window>(reinterpret_cast<uintptr_t>(props->GetView()));
    XWindowAttributes attributes;
    ASSERT_NE(XGetWindowAttributes(probe_, xid, &attributes), 0);
    // The size to match is the client area; the 320x240 asked for above is the whole frame and may
    // include decorations.
    const wxSize client = frame->GetClientSize();
    EXPECT_EQ(props->GetWidth(), client.GetWidth());
    EXPECT_EQ(props->GetHeight(), client.GetHeight());
    EXPECT_EQ(attributes.width, client.GetWidth());
    // The frame opens on the first screen, so its refresh rate must be that of monitor 0.
    EXPECT_EQ(props->GetRefreshRate(), static_cast<unsigned>(MonitorAt(0)->GetInfo().refreshRate));

    // The second way to get the properties fills an object the caller already has. It starts
    // without a view and must end with the same one as above.
    OSXDisplayProperties filled(0u);
    service_.FillInWindowProps(&filled, *frame);
    EXPECT_EQ(filled.GetView(), props->GetView());
    frame->Destroy();
    // Destroying a frame is deferred by the toolkit, so it gets a chance to finish before the
    // fixture is torn down.
    wxTheApp->Yield(true);
}

} // namespace
