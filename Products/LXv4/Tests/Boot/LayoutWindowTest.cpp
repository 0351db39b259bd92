// The layout of the panes across runs of the program: a sash moved by the user in the first run
// is where the second run puts it, and a start's boxes and timing do not change the layout it shows.
#include "WindowSession.h"

#include <cstdlib>
#include <sys/wait.h>
#include <utility>

using namespace windowtest;

namespace
{
class LayoutWindowTest : public MorvaneWindowTest
{
protected:
    void start()
    {
        launch();
        ASSERT_NO_FATAL_FAILURE(waitForLayout());
    }
    void launch()
    {
        std::filesystem::remove(home_ + "/state/Zentil/Morvane/log.txt");
        program_ = spawn({MRV_PROGRAM, MRV_DEMO_PROJECT}, env_, home_ + "/program.txt");
    }
    void waitForLayout()
    {
        ASSERT_GT(program_, 0);
        ASSERT_TRUE(waitForLog(" opened", 60)) << log();
        ASSERT_TRUE(waitForLog("First frame on the output", 30)) << log();
        ASSERT_TRUE(waitForLayoutAfter(" opened", 30)) << log();
        // The stored sashes are set once the window manager has maximised the window, which a
        // loaded machine does seconds after the first layout lines: the panes' places are those
        // of a layout line after that.
        ASSERT_TRUE(waitForLayoutAfter("]Layout of the mixer mode", 30)) << log();
    }
    // Closed by the window manager's close button (right end of the title bar, over the menu bar);
    // the window keeps its layout as it closes. By the menu bar: the window's own place may be
    // logged before the window manager's frame is known to it, without the title bar.
    void quit()
    {
        Rect menus;
        ASSERT_TRUE(parseRect(log(), "menu bar", menus)) << log();
        const std::string close = "xdotool mousemove " + std::to_string(menus.x + menus.w - 12) + " " +
                                  std::to_string(menus.y - 10) + " click 1";
        x(close);
        if (!waitForLog("]Closing the application", 15))
            x(close);
        ASSERT_TRUE(waitForLog("]Closing the application", 15)) << log();
        int status = -1;
        for (int i = 0; i < 1200 && waitpid(program_, &status, WNOHANG) != program_; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(WIFEXITED(status)) << log();
        program_ = 0;
    }
    void killProgram()
    {
        kill(program_, SIGKILL);
        waitpid(program_, nullptr, 0);
        program_ = 0;
    }
    // The notice box the program shows at its start, answered with Return the moment it shows.
    // Wrap in ASSERT_NO_FATAL_FAILURE.
    void answerTheNoticeAtOnce(const std::string& title)
    {
        const auto notice = [&]
        {
            const std::vector<std::string> found = findWindows("--onlyvisible --name '^" + title + "$'");
            return found.empty() ? std::string() : found.front();
        };
        std::string box;
        for (int i = 0; i < 2400 && box.empty(); ++i)
            if ((box = notice()).empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
        ASSERT_FALSE(box.empty()) << "no notice\n" << log();
        // Pressed now and then until it goes, for as long as a loaded machine may take to read the
        // key (the start's project may load while the box is up): a key not read yet closes it
        // too.
        for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
             !notice().empty() && std::chrono::steady_clock::now() < end;)
        {
            x("timeout 5 xdotool windowactivate --sync " + box + " key Return");
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        ASSERT_TRUE(notice().empty()) << "the notice stays\n" << log();
    }

    // The panes that the last layout line of a log places: their screen rectangles.
    struct Panes
    {
        Rect browser, master, matrix, keyboard;
    };
    static ::testing::AssertionResult panesOf(const std::string& text, Panes& panes)
    {
        if (parseRect(text, "browser page", panes.browser) &&
            parseRect(text, "master preview", panes.master) && parseRect(text, "matrix bank", panes.matrix) &&
            parseRect(text, "keyboard bank", panes.keyboard))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no layout line with the panes\n" << text;
    }
    // The same panes in the same places, give or take a few pixels.
    static void expectSamePanes(const Panes& expected, const Panes& seen, const std::string& text)
    {
        const std::pair<const char*, const Rect Panes::*> names[] = {{"browser page", &Panes::browser},
                                                                     {"master preview", &Panes::master},
                                                                     {"matrix bank", &Panes::matrix},
                                                                     {"keyboard bank", &Panes::keyboard}};
        for (const auto& [name, member] : names)
        {
            const Rect& a = expected.*member;
            const Rect& b = seen.*member;
            EXPECT_TRUE(std::abs(a.x - b.x) <= 4 && std::abs(a.y - b.y) <= 4 && std::abs(a.w - b.w) <= 4 &&
                        std::abs(a.h - b.h) <= 4)
                << name << " at " << b.x << "," << b.y << " " << b.w << "x" << b.h << ", not at " << a.x
                << "," << a.y << " " << a.w << "x" << a.h << "\n"
                << text;
        }
    }
};
} // namespace

TEST_F(LayoutWindowTest, AMovedSashIsWhereTheNextRunPutsIt)
{
    ASSERT_NO_FATAL_FAILURE(start());
    Rect browser;
    ASSERT_TRUE(parseRect(log(), "browser page", browser)) << log();
    ASSERT_GT(browser.w, 100) << log();

    // The sash right of the browser column, dragged 150 pixels to the right.
    const int sashX = browser.x + browser.w + 3;
    const int y = browser.cy();
    x("xdotool mousemove " + std::to_string(sashX) + " " + std::to_string(y) +
      " sleep 0.3 mousedown 1 sleep 0.2" + " mousemove " + std::to_string(sashX + 50) + " " +
      std::to_string(y) + " sleep 0.2 mousemove " + std::to_string(sashX + 150) + " " + std::to_string(y) +
      " sleep 0.3 mouseup 1");
    // The sash moves live: a layout line follows each step of the drag.
    Rect moved;
    for (int i = 0; i < 200 && !(parseRect(log(), "browser page", moved) && moved.w > browser.w + 100); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_GT(moved.w, browser.w + 100) << "the sash did not move\n" << log();
    ASSERT_NO_FATAL_FAILURE(quit());

    // The second run lays the window out as the first one left it.
    ASSERT_NO_FATAL_FAILURE(start());
    Rect again;
    ASSERT_TRUE(parseRect(log(), "browser page", again)) << log();
    EXPECT_NEAR(again.w, moved.w, 4) << log();
    EXPECT_NE(log().find("]Layout of the mixer mode: matrix 0, keyboard 0, browser 0"), std::string::npos)
        << log();
}

// The project opened before the window manager maximised the window (a busy machine; here the
// window manager is held stopped meanwhile): the window's passing place and size are not kept,
// and the next run is maximised.
TEST_F(LayoutWindowTest, AWindowNotYetMaximisedWhenTheProjectOpensIsMaximisedInTheNextRun)
{
    // Held once it has taken the screen: the window's map and maximise then wait for it.
    const std::string managed =
        "DISPLAY=" + server_->Name() + " xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'";
    for (int i = 0; i < 600 && RunCommand(managed) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(RunCommand(managed), 0) << "openbox took the screen";
    kill(windowManager_, SIGSTOP);
    program_ = spawn({MRV_PROGRAM, MRV_DEMO_PROJECT}, env_, home_ + "/program.txt");
    ASSERT_GT(program_, 0);
    const bool opened = waitForLog(" opened", 60);
    kill(program_, SIGKILL);
    waitpid(program_, nullptr, 0);
    program_ = 0;
    kill(windowManager_, SIGCONT);
    ASSERT_TRUE(opened) << log();

    ASSERT_NO_FATAL_FAILURE(start());
    // The screen is 1400 pixels wide.
    Rect window;
    for (int i = 0; i < 600 && !(parseRect(log(), "window", window) && window.w >= 1390); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_GE(window.w, 1390) << log();
}

// A notice box at the start (here: the audio output that the preferences choose is missing),
// answered with Return the moment it shows, leaves the window laid out as a start without it: the
// default layout on a first start, the stored one after. The first start here is ended before it
// closes, as a crash ends it.
TEST_F(LayoutWindowTest, ANoticeAnsweredAtOnceLeavesTheLayoutOfAStartWithoutIt)
{
    ASSERT_NO_FATAL_FAILURE(start());
    Panes quiet;
    ASSERT_TRUE(panesOf(log(), quiet));
    keep("layout-without-notice.png");
    killProgram();

    preferences("AUDIOOUTPUTDEVICE=\"Studio Monitors\"");
    for (const char* run : {"the default layout", "the stored layout"})
    {
        SCOPED_TRACE(run);
        launch();
        ASSERT_NO_FATAL_FAILURE(answerTheNoticeAtOnce("Morvane - Audio"));
        ASSERT_NO_FATAL_FAILURE(waitForLayout());
        EXPECT_NE(log().find("]Audio: The audio output \"Studio Monitors\" chosen in the preferences is not "
                             "available"),
                  std::string::npos)
            << log();
        Panes seen;
        ASSERT_TRUE(panesOf(log(), seen));
        expectSamePanes(quiet, seen, log());
        if (HasFailure())
            keep("layout-after-notice.png");
        // Closed as a user closes it: the next start has its layout stored.
        ASSERT_NO_FATAL_FAILURE(quit());
    }
}

// A second program started beside the first, of the same user and folders (a double click on the
// launcher while the show runs), is laid out as the first one: the first one's start stored
// nothing of a layout it had not shown yet.
TEST_F(LayoutWindowTest, ASecondProgramStartedBesideTheFirstIsLaidOutAsIt)
{
    ASSERT_NO_FATAL_FAILURE(start());
    Panes first;
    ASSERT_TRUE(panesOf(log(), first));

    const std::string secondLog = home_ + "/state/Zentil/Morvane/log-2.txt";
    const pid_t second = spawn({MRV_PROGRAM, MRV_DEMO_PROJECT}, env_, home_ + "/second.txt");
    ASSERT_GT(second, 0);
    const auto secondLaidOut = [&]
    {
        const std::string text = ReadWholeFile(secondLog);
        const std::size_t applied = text.find("]Layout of the mixer mode");
        return applied != std::string::npos && text.find("]Layout: ", applied) != std::string::npos &&
               text.find("First frame on the output") != std::string::npos;
    };
    for (int i = 0; i < 1800 && !secondLaidOut(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Its panes settle a moment after its first layout line.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const std::string text = ReadWholeFile(secondLog), png = shot("second.png");
    kill(second, SIGKILL);
    waitpid(second, nullptr, 0);
    ASSERT_TRUE(secondLaidOut()) << text << ReadWholeFile(home_ + "/second.txt");
    Panes seen;
    ASSERT_TRUE(panesOf(text, seen));
    expectSamePanes(first, seen, text);
    if (HasFailure())
        keep(png, "layout-second-program.png");
}
