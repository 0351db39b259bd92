// The layout of the panes across two runs of the program: a sash moved by the user in the first run
// is where the second run puts it.
#include "WindowSession.h"

#include <sys/wait.h>

using namespace windowtest;

namespace
{
class LayoutWindowTest : public MorvaneWindowTest
{
protected:
    void start()
    {
        std::filesystem::remove(home_ + "/state/Zentil/Morvane/log.txt");
        program_ = spawn({MRV_PROGRAM, MRV_DEMO_PROJECT}, env_, home_ + "/program.txt");
        ASSERT_GT(program_, 0);
        ASSERT_TRUE(waitForLog(" opened", 60)) << log();
        ASSERT_TRUE(waitForLog("First frame on the output", 30)) << log();
        ASSERT_TRUE(waitForLayoutAfter(" opened", 30)) << log();
        // The stored sashes are set once the window manager has maximised the window, which a
        // loaded machine does seconds after the first layout lines: the panes' places are those
        // of a layout line after that.
        ASSERT_TRUE(waitForLayoutAfter("]Layout of the mixer mode", 30)) << log();
    }
    // Closed by the window manager's close button (right end of the title bar); the window keeps
    // its layout as it closes.
    void quit()
    {
        Rect window;
        ASSERT_TRUE(parseRect(log(), "window", window)) << log();
        const std::string close = "xdotool mousemove " + std::to_string(window.x + window.w - 12) + " " +
                                  std::to_string(window.y + 10) + " click 1";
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
