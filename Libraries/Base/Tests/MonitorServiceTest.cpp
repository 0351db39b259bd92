/*
 * Runs the monitor service and its monitors against a virtual display backend that records the
 * calls made to it. The fixture installs the backend, a string service and a file trace; a test
 * then adds displays, calls Initialize and works on the monitors the service now holds. Starting
 * fullscreen may capture the display, switch its mode and open a window, and stopping undoes those
 * steps. Tests compare three views of the same action: the backend's windows and call list, the
 * monitor's own state, and the text in the log.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Display/VirtualDisplayBackend.h"
#include "Testing/TempHome.h"
#include "Framework/Trace.h"
#include "System/StringService.h"
#include "SystemAdapters/OSX/OSXDisplayProperties.h"
#include "SystemAdapters/OSX/OSXMonitor.h"
#include "SystemAdapters/OSX/OSXMonitorService.h"
#include "SystemAdapters/OSX/OSXStringService.h"
#include "SystemAdapters/OSX/OSXTrace.h"

using PlatformDisplay::Bounds;
using PlatformDisplay::Mode;
using PlatformDisplay::VirtualDisplayBackend;

namespace
{

// The defaults describe a usable mode, so a test spells out the depth or the safe flag just where
// it wants the mode rejected.
Mode mode(int w, int h, double refresh, int bits = 32, bool safe = true)
{
    Mode m;
    m.width = w;
    m.height = h;
    m.refresh = refresh;
    m.bitsPerPixel = bits;
    m.safeForHardware = safe;
    return m;
}

// Virtual displays in place of the machine's, and a log file to read back.
class MonitorServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir_ = MakeTemporaryFolder("morvane-monitors");
        // A fatal failure in SetUp makes gtest skip the test body, which would otherwise run with
        // displays_ still null. An empty dir_ would also put the log at /log.txt.
        ASSERT_FALSE(dir_.empty());
        // TearDown leaves this service installed, so later tests find it here and do not install a
        // second one.
        if (StringService::Instance() == nullptr)
            StringService::Install(new OSXStringService());
        logPath_ = dir_ + "/log.txt";
        Trace::Install(new OSXTrace(logPath_.c_str()));
        auto backend = std::make_unique<VirtualDisplayBackend>();
        // Taken before the move, which leaves backend null. The pointer is borrowed:
        // PlatformDisplay holds the backend, and displays_ must not be used once TearDown has
        // replaced it.
        displays_ = backend.get();
        PlatformDisplay::Set(std::move(backend));
    }
    void TearDown() override
    {
        // service_ is a member and is destroyed after TearDown, so its monitors are dropped here,
        // while the trace and the backend are still installed.
        service_.Empty();
        Trace::Uninstall();
        PlatformDisplay::Set(nullptr);
        // With an error code, remove_all does not throw, so a folder that cannot be removed does
        // not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    // Reads the file anew at each call. The text runs from SetUp on, so a search also finds lines
    // logged by earlier steps of the same test.
    std::string Log() { return ReadWholeFile(logPath_); }

    // Two displays side by side: the second begins at x 1920, where the first ends, and is given
    // no list of modes. Call this before Initialize, which builds the monitors from the display
    // list.
    void AddTwoDisplays()
    {
        first_ = displays_->AddDisplay(Bounds{0, 0, 1920, 1080}, 59.94, true,
                                       {mode(1920, 1080, 60), mode(1920, 1080, 50), mode(1280, 720, 60)});
        second_ = displays_->AddDisplay(Bounds{1920, 0, 1280, 720}, 75.0, false);
    }

    // The cast is unchecked: it relies on the service holding OSXMonitor objects. Tests that index
    // assert Initialize or the count first.
    OSXMonitor* MonitorAt(int index) { return static_cast<OSXMonitor*>(service_.GetMonitor(index)); }

    std::string dir_, logPath_;
    VirtualDisplayBackend* displays_ = nullptr;
    // Ids handed out by AddDisplay for looking a display up in the backend; they stay 0 in tests
    // that do not call AddTwoDisplays.
    uint32_t first_ = 0, second_ = 0;
    OSXMonitorService service_;
};

TEST_F(MonitorServiceTest, NamesStartWithThePositionInTheDisplayList)
{
    AddTwoDisplays();
    ASSERT_TRUE(service_.Initialize());
    ASSERT_EQ(service_.GetCount(), 2);
    // The number in a name counts from 1, while MonitorInfo::index counts from 0: the monitor at
    // index 1 is named "2 ...".
    EXPECT_EQ(MonitorAt(0)->GetName(), L"1 Virtual Renderer Morvane 2.1");
    EXPECT_EQ(MonitorAt(1)->GetName(), L"2 Virtual Renderer Morvane 2.1");

    const MonitorInfo& second = MonitorAt(1)->GetInfo();
    EXPECT_EQ(second.index, 1);
    EXPECT_EQ(second.x, 1920);
    EXPECT_EQ(second.width, 1280);
    EXPECT_EQ(second.height, 720);
    EXPECT_EQ(second.refreshRate, 75);
    EXPECT_EQ(MonitorAt(0)->GetInfo().refreshRate, 60); // 59.94 rounds
    EXPECT_NE(MonitorAt(0)->GetInfo().displayMask, second.displayMask);
    // The monitor's own copy never carries the main flag.
    EXPECT_FALSE(MonitorAt(0)->GetInfo().isMain);
    EXPECT_EQ(MonitorAt(1)->GetDisplayProperties()->GetRefreshRate(), 75u);

    const std::string log = Log();
    // The bracket before the text and the newline after it make this match the whole message, not
    // a piece of a longer one.
    EXPECT_NE(log.find("]Initializing monitor service\n"), std::string::npos) << log;
    EXPECT_NE(log.find("1 Virtual Renderer"), std::string::npos);
    EXPECT_NE(log.find("2 Virtual Renderer"), std::string::npos);
}

TEST_F(MonitorServiceTest, DisplayWithoutRendererHasAnEmptyName)
{
    AddTwoDisplays();
    // Changed before Initialize, so the monitor is built without a renderer. The name is then
    // wholly empty: the position number is left out too, it is not "2 ".
    displays_->Find(second_)->hasRenderer = false;
    ASSERT_TRUE(service_.Initialize());
    EXPECT_EQ(MonitorAt(1)->GetName(), L"");
}

TEST_F(MonitorServiceTest, GetByNameFallsBackToTheLastMonitor)
{
    // The fallback needs at least one monitor; with the list still empty the result is null.
    EXPECT_EQ(service_.GetByName(L"anything"), nullptr);
    AddTwoDisplays();
    ASSERT_TRUE(service_.Initialize());
    EXPECT_EQ(service_.GetByName(L"1 Virtual Renderer Morvane 2.1"), MonitorAt(0));
    EXPECT_EQ(service_.GetByName(L"3 Unplugged"), MonitorAt(1));
    // A prefix match would have given the first monitor, so getting the last one shows that the
    // fallback was taken.
    EXPECT_EQ(service_.GetByName(L"1 Virtual"), MonitorAt(1)); // exact names only
}

TEST_F(MonitorServiceTest, UnreadableListFailsAndUpdateRebuildsTheList)
{
    AddTwoDisplays();
    ASSERT_TRUE(service_.Initialize());
    displays_->failList = true;
    // A failed read must leave the old list alone, so monitor pointers handed out earlier are not
    // replaced by an empty list.
    EXPECT_FALSE(service_.Initialize());
    EXPECT_EQ(service_.GetCount(), 2); // kept as they were
    // This static call reads the display list afresh and gives 0 when that fails, whereas GetCount
    // above reports the monitors the service has stored.
    EXPECT_EQ(OSXMonitorService::ReadNumberOfMonitors(), 0);
    displays_->failList = false;
    EXPECT_EQ(OSXMonitorService::ReadNumberOfMonitors(), 2);
    displays_->AddDisplay(Bounds{0, 1080, 800, 600}, 60, false);
    EXPECT_TRUE(service_.Update());
    // Three and not five: Update replaces the two old monitors instead of adding the new list to
    // them.
    ASSERT_EQ(service_.GetCount(), 3);
    EXPECT_EQ(MonitorAt(2)->GetName().substr(0, 2), L"3 ");
}

TEST_F(MonitorServiceTest, ResolutionsListEachSizeOnceInARowAndSkipUnusableModes)
{
    // Sizes are compared with the one listed just before. 1920x1080 at 50 repeats its neighbour
    // and is skipped, as is 1280x720 at 50. 1920x1080 at 30 follows 1280x720 and so is listed
    // again. 800x600 has 16 bits and 1024x768 is not safe for the hardware, so both are left out,
    // and 640x480 ends the list.
    displays_->AddDisplay(Bounds{0, 0, 1920, 1080}, 60, true,
                          {mode(1920, 1080, 60), mode(1920, 1080, 50), mode(1280, 720, 60),
                           mode(1280, 720, 50), mode(1920, 1080, 30), mode(800, 600, 60, 16),
                           mode(1024, 768, 60, 32, false), mode(640, 480, 60)});
    ASSERT_TRUE(service_.Initialize());
    std::wstring listed;
    // The caller owns the iterator that GetIterator returns.
    std::unique_ptr<I_Iterator<MonitorResolution>> it(MonitorAt(0)->GetResolutions().GetIterator());
    for (; !it->IsDone(); it->Next())
        listed += it->CurrentItem()->GetString(1) + L" ";
    EXPECT_EQ(listed, L"1920x1080 1280x720 1920x1080 640x480 ");
}

TEST(MonitorResolution, StringCarriesTheDepthOnlyAboveOne)
{
    MonitorResolution r(1920, 1080);
    EXPECT_EQ(r.GetString(1), L"1920x1080");
    // Depths 0 and 1 both leave the suffix off, which lets callers ask for the bare size, as the
    // resolution test above does.
    EXPECT_EQ(r.GetString(0), L"1920x1080");
    EXPECT_EQ(r.GetString(32), L"1920x1080x32");
}

TEST_F(MonitorServiceTest, FullscreenWindowSitsAtTheTopLeftOfTheDisplay)
{
    AddTwoDisplays();
    ASSERT_TRUE(service_.Initialize());
    OSXMonitor* monitor = MonitorAt(0);
    FullscreenProperties props;
    props.width = 1280;
    props.height = 720;
    props.hideCursor = true;
    ASSERT_TRUE(monitor->StartFullscreenDisplay(&props));
    ASSERT_EQ(displays_->windows.size(), 1u);
    // The backend keeps a closed window in its list, so this reference can still be read after the
    // stop below, when open has turned false.
    const VirtualDisplayBackend::Window& window = *displays_->windows[0];
    EXPECT_EQ(window.display, first_);
    // The window's rows run from 1080 - 720 = 360 to 1080. That is the top of the display because
    // rows count upwards from its lower edge.
    EXPECT_EQ(window.rect.top, 360);
    EXPECT_EQ(window.rect.bottom, 1080);
    EXPECT_EQ(window.rect.left, 0);
    EXPECT_EQ(window.rect.right, 1280);
    EXPECT_TRUE(window.hideCursor);

    DisplayProperties* surface = monitor->GetDisplayProperties();
    EXPECT_TRUE(surface->IsInFullscreen());
    EXPECT_EQ(surface->GetWidth(), 1280);
    EXPECT_EQ(surface->GetHeight(), 720);
    // The surface rectangle starts at the window's own corner, so its bottom is 720 although the
    // window's is 1080.
    EXPECT_EQ(surface->GetRect().bottom, 720);
    EXPECT_EQ(surface->GetRect().right, 1280);
    EXPECT_EQ(surface->GetView(), displays_->windows[0]);
    EXPECT_EQ(displays_->calls, (std::vector<std::string>{"window 1"})); // not exclusive: no capture

    EXPECT_TRUE(monitor->StopFullscreenDisplay());
    EXPECT_FALSE(surface->IsInFullscreen());
    EXPECT_FALSE(window.open);
    // The surface object outlives the stop and just leaves fullscreen, while the window pointer is
    // cleared.
    EXPECT_EQ(monitor->GetFullscreenWindow(), nullptr);
}

TEST_F(MonitorServiceTest, ExclusiveFullscreenCapturesSwitchesAndRestores)
{
    AddTwoDisplays();
    ASSERT_TRUE(service_.Initialize());
    OSXMonitor* monitor = MonitorAt(0);
    FullscreenProperties props;
    props.width = 1280;
    props.height = 720;
    props.exclusive = true;
    props.hideMenuBar = true;
    ASSERT_TRUE(monitor->StartFullscreenDisplay(&props));
    EXPECT_TRUE(monitor->IsCaptured());
    EXPECT_TRUE(monitor->IsMenuBarHidden());
    // The window is placed from this height, so it has to be read again between the switch and the
    // creation of the window. With the old 1080 the top would be 360 and not 0.
    EXPECT_EQ(monitor->GetInfo().height, 720); // refreshed after the switch
    // After the switch the display is 720 rows high: the window covers it from row 0.
    EXPECT_EQ(displays_->windows.at(0)->rect.top, 0);
    EXPECT_EQ(displays_->windows.at(0)->rect.bottom, 720);

    EXPECT_TRUE(monitor->StopFullscreenDisplay());
    // Start captures, switches and then opens the window. Stop switches back while the display is
    // still captured, then releases it, and disposes last.
    EXPECT_EQ(displays_->calls, (std::vector<std::string>{"capture 1", "switch 1 1280x720", "window 1",
                                                          "switch 1 1920x1080", "release 1", "dispose"}));
    EXPECT_FALSE(monitor->IsCaptured());
    EXPECT_FALSE(monitor->IsMenuBarHidden());
    EXPECT_FALSE(monitor->IsResolutionSwitched());
    EXPECT_EQ(monitor->GetInfo().height, 1080);
    EXPECT_NE(Log().find("]Capturing Display done\n"), std::string::npos);
}

TEST_F(MonitorServiceTest, FailedCaptureStillSwitchesAndIsNotReleased)
{
    AddTwoDisplays();
    // This result makes the capture fail, and the same number is expected in the log as the error.
    displays_->Find(first_)->captureResult = 1003;
    ASSERT_TRUE(service_.Initialize());
    OSXMonitor* monitor = MonitorAt(0);
    FullscreenProperties props;
    props.width = 1280;
    props.height = 720;
    props.exclusive = true;
    ASSERT_TRUE(monitor->StartFullscreenDisplay(&props));
    EXPECT_FALSE(monitor->IsCaptured());
    EXPECT_TRUE(monitor->StopFullscreenDisplay());
    // The attempt is recorded even though it failed. No "release 1" follows, because the monitor
    // gives back just what it holds, but the mode was switched and so is restored.
    EXPECT_EQ(displays_->calls, (std::vector<std::string>{"capture 1", "switch 1 1280x720", "window 1",
                                                          "switch 1 1920x1080", "dispose"}));
    EXPECT_NE(Log().find("]Error Capturing Display 1003\n"), std::string::npos) << Log();
}

TEST_F(MonitorServiceTest, MissingModeKeepsTheCurrentOneAndLogs)
{
    AddTwoDisplays();
    ASSERT_TRUE(service_.Initialize());
    FullscreenProperties props;
    // The first display has no 1000x500 mode. Start still succeeds in the current mode, and the
    // window keeps the asked size at the top of the display: 1080 - 500 = 580.
    props.width = 1000;
    props.height = 500;
    props.exclusive = true;
    ASSERT_TRUE(MonitorAt(0)->StartFullscreenDisplay(&props));
    EXPECT_EQ(MonitorAt(0)->GetInfo().height, 1080);
    EXPECT_EQ(displays_->windows.at(0)->rect.top, 580);
    EXPECT_NE(Log().find("No display mode 1000x500"), std::string::npos);
    MonitorAt(0)->StopFullscreenDisplay();
}

// Fitted to the screen, the window and the surface the output is drawn on cover the display as it
// is after any switch, whatever size was asked.
TEST_F(MonitorServiceTest, FittedToTheScreenTheWindowCoversTheDisplay)
{
    // The asked size serves to pick the mode for an exclusive start. The covered size is what the
    // window, the surface and the log line must all show: in the first case 800x600 is asked
    // without a switch, so 1920x1080 is covered.
    const struct
    {
        int width, height;
        bool exclusive;
        int coveredWidth, coveredHeight;
    } cases[] = {
        {800, 600, false, 1920, 1080},
        {1280, 720, true, 1280, 720},  // switched to that mode first
        {1000, 500, true, 1920, 1080}, // no such mode: the display keeps its own
    };
    AddTwoDisplays();
    ASSERT_TRUE(service_.Initialize());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) +
                     (c.exclusive ? " exclusive" : ""));
        // Closed windows of earlier cases stay in the list, so the new one is found by the growth
        // of the count and read with back().
        const std::size_t made = displays_->windows.size();
        FullscreenProperties props;
        props.width = c.width;
        props.height = c.height;
        props.exclusive = c.exclusive;
        props.fitToScreen = true;
        OSXMonitor* monitor = MonitorAt(0);
        ASSERT_TRUE(monitor->StartFullscreenDisplay(&props));
        ASSERT_EQ(displays_->windows.size(), made + 1);
        const PlatformDisplay::WindowRect& rect = displays_->windows.back()->rect;
        EXPECT_EQ(rect.left, 0);
        EXPECT_EQ(rect.top, 0);
        EXPECT_EQ(rect.right, c.coveredWidth);
        EXPECT_EQ(rect.bottom, c.coveredHeight);
        const DisplayProperties* surface = monitor->GetDisplayProperties();
        EXPECT_EQ(surface->GetWidth(), c.coveredWidth);
        EXPECT_EQ(surface->GetHeight(), c.coveredHeight);
        EXPECT_EQ(surface->GetRect().right, c.coveredWidth);
        EXPECT_EQ(surface->GetRect().bottom, c.coveredHeight);
        EXPECT_NE(Log().find("]Fullscreen window " + std::to_string(c.coveredWidth) + "x" +
                             std::to_string(c.coveredHeight) + " on display 1, the output fitted to it\n"),
                  std::string::npos)
            << Log();
        EXPECT_TRUE(monitor->StopFullscreenDisplay());
        // The height has to be back at 1080 before the next case, whose expected size starts from
        // the display's own mode.
        EXPECT_EQ(monitor->GetInfo().height, 1080);
    }
}

TEST_F(MonitorServiceTest, UnpluggedDisplayRefusesFullscreen)
{
    AddTwoDisplays();
    ASSERT_TRUE(service_.Initialize());
    // Unplugged after Initialize, so the service still holds the monitor. The refusal comes from a
    // check made when fullscreen starts, before a window is created.
    displays_->Find(second_)->connected = false;
    FullscreenProperties props;
    props.width = 1280;
    props.height = 720;
    EXPECT_FALSE(MonitorAt(1)->StartFullscreenDisplay(&props));
    EXPECT_TRUE(displays_->windows.empty());
    EXPECT_NE(Log().find("]The monitor selected for display has been disabled or disconnected\n"),
              std::string::npos);
}

TEST_F(MonitorServiceTest, NoWindowMeansNoFullscreenAndTheDisplayIsGivenBack)
{
    AddTwoDisplays();
    ASSERT_TRUE(service_.Initialize());
    // The window is created last, so by the time it fails the display has been captured and
    // switched. Start itself has to undo both, since this test does not call Stop.
    displays_->failWindows = true;
    OSXMonitor* monitor = MonitorAt(0);
    FullscreenProperties props;
    props.width = 1280;
    props.height = 720;
    props.exclusive = true;
    props.hideMenuBar = true;
    EXPECT_FALSE(monitor->StartFullscreenDisplay(&props));
    EXPECT_FALSE(monitor->GetDisplayProperties()->IsInFullscreen());
    EXPECT_FALSE(monitor->IsCaptured());
    EXPECT_FALSE(monitor->IsMenuBarHidden());
    EXPECT_EQ(monitor->GetInfo().height, 1080);
    // The release ends the list: with no window made, no "dispose" comes after it.
    EXPECT_EQ(displays_->calls.back(), "release 1");
    EXPECT_NE(Log().find("Could not create the fullscreen window"), std::string::npos);
}

TEST(OSXDisplayProperties, ConstructorsAndRectangles)
{
    OSXDisplayProperties plain(60u);
    EXPECT_EQ(plain.GetRefreshRate(), 60u);
    EXPECT_EQ(plain.GetView(), nullptr);
    EXPECT_EQ(plain.multiScreenArrangement, 1);
    EXPECT_EQ(plain.additionalScreens, 0);

    Mac_Rect rect;
    rect.top = 100;
    rect.left = 50;
    rect.bottom = 400;
    rect.right = 850;
    int view = 0;
    OSXDisplayProperties windowed(&view, rect, 75u);
    // The size comes from the differences of the edges: 850 - 50 = 800 wide and 400 - 100 = 300
    // high.
    EXPECT_EQ(windowed.GetWidth(), 800);
    EXPECT_EQ(windowed.GetHeight(), 300);
    EXPECT_EQ(windowed.GetRect().left, 50); // kept until setRect

    // setRect keeps the size and moves the rectangle to the origin, whereas the constructor stored
    // the offsets 50 and 100 as given.
    windowed.setRect(rect);
    EXPECT_EQ(windowed.GetRect().left, 0);
    EXPECT_EQ(windowed.GetRect().right, 800);
    EXPECT_EQ(windowed.GetRect().top, 0);
    EXPECT_EQ(windowed.GetRect().bottom, 300);

    int handle = 0;
    // This constructor stores its pointer as the handle and leaves the view null. The size comes
    // from the arguments and not from the rectangle, which is 1 by 1.
    OSXDisplayProperties fixed(&handle, 640, 480);
    EXPECT_TRUE(fixed.fixedSize);
    EXPECT_EQ(fixed.GetWidth(), 640);
    EXPECT_EQ(fixed.GetView(), nullptr);
    EXPECT_EQ(fixed.handle, &handle);
    EXPECT_EQ(fixed.GetRect().bottom, 1);
    EXPECT_EQ(fixed.GetRect().right, 1);
    EXPECT_EQ(fixed.GetRefreshRate(), 0u);

    // Emptying the rectangle empties the surface.
    Mac_Rect empty;
    // fixedSize does not shield the size here: setRect replaces 640x480 with the size of the
    // rectangle.
    fixed.setRect(empty);
    EXPECT_EQ(fixed.GetWidth(), 0);
    EXPECT_EQ(fixed.GetHeight(), 0);
}

TEST_F(MonitorServiceTest, WindowWithoutNativeViewGetsSixtyHertz)
{
    // The caller owns the result. A null window still gives an object, with 60 as its refresh
    // rate.
    std::unique_ptr<DisplayProperties> props(service_.CreateFromWx(nullptr));
    ASSERT_TRUE(props);
    EXPECT_EQ(props->GetRefreshRate(), 60u);
    EXPECT_EQ(props->GetView(), nullptr);
}

} // namespace
