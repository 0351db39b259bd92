#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Testing/TempHome.h"
#include "Testing/XvfbServer.h"

extern char** environ;

namespace
{
struct Rect
{
    int x = 0, y = 0, w = 0, h = 0;
    int cx() const { return x + w / 2; }
    int cy() const { return y + h / 2; }
};

pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& out)
{
    std::vector<char*> argv, envp;
    std::vector<std::string> a = args, e = env;
    for (auto& s : a)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    for (auto& s : e)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), 01 | 0100 | 01000,
                                     0644); // write, create, trunc
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The RGB of one pixel of a screenshot, as ImageMagick reads it.
bool pixel(const std::string& png, int x, int y, int rgb[3])
{
    const std::string text = CaptureOutput("convert '" + png + "' -crop 1x1+" + std::to_string(x) + "+" +
                                           std::to_string(y) + " -depth 8 txt:-");
    std::smatch m;
    if (!std::regex_search(text, m, std::regex(R"(#([0-9A-Fa-f]{2})([0-9A-Fa-f]{2})([0-9A-Fa-f]{2}))")))
        return false;
    for (int i = 0; i < 3; ++i)
        rgb[i] = std::stoi(m[i + 1].str(), nullptr, 16);
    return true;
}

// From the last layout line: the first ones may come before the window manager framed the window.
bool parseRect(const std::string& log, const std::string& name, Rect& r)
{
    const std::size_t last = log.rfind("]Layout: ");
    if (last == std::string::npos)
        return false;
    const std::string text = log.substr(last, log.find('\n', last) - last);
    std::smatch m;
    if (!std::regex_search(text, m, std::regex(name + R"( at \[x:(-?\d+), y:(-?\d+), w:(\d+), h:(\d+)\])")))
        return false;
    r = {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])};
    return true;
}

class MorvaneWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home_ = MakeTemporaryFolder("morvane-window");
        ASSERT_FALSE(home_.empty());
        // A second screen for the output, as a performer's projector would be.
        server_ = std::make_unique<XvfbServer>(std::vector<std::string>{"1400x900x24", "640x480x24"});
        if (!server_->Ok())
            GTEST_SKIP() << "no X server";
        env_ = {"HOME=" + home_,
                "XDG_CONFIG_HOME=" + home_ + "/config",
                "XDG_DATA_HOME=" + home_ + "/data",
                "XDG_STATE_HOME=" + home_ + "/state",
                "XDG_CACHE_HOME=" + home_ + "/cache",
                "DISPLAY=" + server_->Name(),
                "GDK_BACKEND=x11"};
        if (const char* path = std::getenv("PATH"))
            env_.push_back(std::string("PATH=") + path);
        windowManager_ = spawn({"openbox"}, env_, home_ + "/openbox.txt");
        if (!windowManager_)
            GTEST_SKIP() << "openbox is not installed";
    }
    void TearDown() override
    {
        for (pid_t pid : {program_, windowManager_})
            if (pid > 0)
            {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        server_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(home_, ignored);
    }

    std::string log() const { return ReadWholeFile(home_ + "/state/Zentil/Morvane/log.txt"); }
    bool waitForLog(const std::string& what, int seconds)
    {
        for (int i = 0; i < seconds * 20; ++i)
        {
            if (log().find(what) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    void x(const std::string& command) { RunCommand("DISPLAY=" + server_->Name() + " " + command); }
    std::string shot(const char* name)
    {
        const std::string file = home_ + "/" + name;
        x("import -window root '" + file + "'");
        return file;
    }

    std::string home_;
    std::unique_ptr<XvfbServer> server_;
    std::vector<std::string> env_;
    pid_t windowManager_ = 0;
    pid_t program_ = 0;
};

int brightness(const int rgb[3])
{
    return (rgb[0] + rgb[1] + rgb[2]) / 3;
}
} // namespace

TEST_F(MorvaneWindowTest, ShowsTheWindowTogglesBlackoutByClickAndClosesByItsCloseButton)
{
    program_ = spawn({MRV_PROGRAM}, env_, home_ + "/program.txt");
    ASSERT_GT(program_, 0);
    ASSERT_TRUE(waitForLog("]Layout: window at", 60)) << log();
    ASSERT_TRUE(waitForLog("First frame on the output", 30)) << log();
    const std::string text = log();
    Rect window, master, blackout;
    ASSERT_TRUE(parseRect(text, "window", window)) << text;
    ASSERT_TRUE(parseRect(text, "master preview", master)) << text;
    ASSERT_TRUE(parseRect(text, "blackout", blackout)) << text;

    // The window is painted a little after it is laid out: wait until the preview shows the output.
    std::string before;
    int rgb[3];
    for (int i = 0; i < 40; ++i)
    {
        before = shot("before.png");
        if (pixel(before, master.cx(), master.cy(), rgb) && brightness(rgb) < 0x10)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    // The toolbar is dark beside the button, the output preview black, the button unlit grey.
    ASSERT_TRUE(pixel(before, blackout.x - 2, blackout.cy(), rgb));
    EXPECT_LT(brightness(rgb), 0x30) << rgb[0] << "," << rgb[1] << "," << rgb[2];
    ASSERT_TRUE(pixel(before, master.cx(), master.cy(), rgb));
    EXPECT_LT(brightness(rgb), 0x10);
    ASSERT_TRUE(pixel(before, blackout.x + 2, blackout.cy(), rgb));
    EXPECT_LT(rgb[0], 0x60);

    x("xdotool mousemove " + std::to_string(blackout.cx()) + " " + std::to_string(blackout.cy()) +
      " click 1");
    ASSERT_TRUE(waitForLog("Blackout on", 10)) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string after = shot("after.png");
    ASSERT_TRUE(pixel(after, blackout.x + 2, blackout.cy(), rgb));
    EXPECT_GT(rgb[0], 0xA0);
    EXPECT_LT(rgb[1], 0x60);

    // The window manager's close button, at the right end of the title bar above the window.
    // Where the window is now, framed by the window manager.
    ASSERT_TRUE(parseRect(log(), "window", window));
    // A window manager busy on a loaded machine may miss a click; a user would click again.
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
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // Start-up and shutdown steps in their order.
    const std::string all = log();
    const char* const kOrder[] = {"]Machine Name: ",
                                  "]Initializing application",
                                  "]Restoring/Init Preferences",
                                  "]Init Resources",
                                  "]Reading arguments",
                                  "]Installing aliases",
                                  "]Initializing Reporting System",
                                  "]Creating window frame",
                                  "]Loading Main UI Frame",
                                  "]Initializing services",
                                  "]Booting GPU Service",
                                  "]Initializing Audio",
                                  "]Initialize time code",
                                  "]Initializing monitor service",
                                  "]Catching GPU Level",
                                  "]Initializing GPU Resources",
                                  "]Initialize effect library",
                                  "]Initialize transition library",
                                  "]Initializing Displayers",
                                  "]Firing engine",
                                  "]Restoring/Init MappingTemplateLibrary",
                                  "]Showing frame",
                                  "]Application initialized",
                                  "]Done Startup Dialog",
                                  "]Done Init",
                                  "]Blackout on",
                                  "]Closing the application",
                                  "]Releasing GUI",
                                  "]Releasing Services",
                                  "]BootApp::OnExit",
                                  "]LXApplication::Close"};
    std::size_t at = 0;
    for (const char* step : kOrder)
    {
        const std::size_t found = all.find(step, at);
        ASSERT_NE(found, std::string::npos) << step << " missing or out of order\n" << all;
        at = found;
    }
    // The closed window remembered the file browser's folder.
    EXPECT_NE(
        ReadWholeFile(home_ + "/config/Morvane/Morvane_settings.xml").find("L\0A\0S\0T\0P\0A\0T\0H", 0, 15),
        std::string::npos);
}

// A performer opens the demo project and clicks cells of the matrix bank: what the cell plays shows
// on the master preview, a picture first, then a movie in place of it.
TEST_F(MorvaneWindowTest, ClickedCellOfTheDemoProjectShowsOnTheMasterPreview)
{
    program_ = spawn({MRV_PROGRAM, MRV_DEMO_PROJECT}, env_, home_ + "/program.txt");
    ASSERT_GT(program_, 0);
    ASSERT_TRUE(waitForLog("]Layout: window at", 60)) << log();
    ASSERT_TRUE(waitForLog("Demo Mixer.lx opened", 60)) << log();
    ASSERT_TRUE(waitForLog("First frame on the output", 30)) << log();
    Rect master, bank;
    ASSERT_TRUE(parseRect(log(), "master preview", master)) << log();
    ASSERT_TRUE(parseRect(log(), "matrix bank", bank)) << log();
    // The bank draws 8 columns and 4 rows of cells inside a 4-pixel margin.
    const auto click = [&](int index)
    {
        const int w = (bank.w - 6) / 8, h = (bank.h - 6) / 4;
        const int cx = bank.x + 4 + index % 8 * w + (w - 4) / 2;
        const int cy = bank.y + 4 + index / 8 * h + (h - 4) / 2;
        x("xdotool mousemove " + std::to_string(cx) + " " + std::to_string(cy) + " click 1");
    };
    // The brightest of a few points of the preview, once it is no longer black.
    const auto shown = [&](const char* name)
    {
        int best = 0, rgb[3];
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (best < 0x20 && std::chrono::steady_clock::now() < end)
        {
            const std::string picture = shot(name);
            for (int k = 1; k < 4; ++k)
                if (pixel(picture, master.x + master.w * k / 4, master.y + master.h * k / 4, rgb))
                    best = std::max(best, brightness(rgb));
            if (best < 0x20)
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        return best;
    };
    int rgb[3];
    ASSERT_TRUE(pixel(shot("idle.png"), master.cx(), master.cy(), rgb));
    EXPECT_LT(brightness(rgb), 0x10) << "nothing plays yet";

    click(4); // "Plasma", a picture
    if (!waitForLog("Cell 5 of bank 1 triggered", 10))
        click(4);
    ASSERT_TRUE(waitForLog("Cell 5 of bank 1 triggered", 10)) << log();
    EXPECT_GE(shown("plasma.png"), 0x20) << log();

    click(0); // "Test Pattern", a movie, on the same layer's turn
    if (!waitForLog("Cell 1 of bank 1 triggered", 10))
        click(0);
    ASSERT_TRUE(waitForLog("Cell 1 of bank 1 triggered", 10)) << log();
    EXPECT_GE(shown("movie.png"), 0x20) << log();

    // "Shader Invert", an effect read from its description file, over the amber gradient: the
    // middle of the amber-to-dark gradient, inverted, is a light blue.
    click(5);
    if (!waitForLog("Cell 6 of bank 1 triggered", 10))
        click(5);
    ASSERT_TRUE(waitForLog("Cell 6 of bank 1 triggered", 10)) << log();
    int blueOverRed = -255;
    for (int i = 0; i < 40 && blueOverRed < 0x30; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        if (pixel(shot("inverted.png"), master.cx(), master.cy(), rgb))
            blueOverRed = rgb[2] - rgb[0];
    }
    EXPECT_GE(blueOverRed, 0x30) << rgb[0] << "," << rgb[1] << "," << rgb[2] << "\n" << log();
}

// The toolbar's fullscreen toggle restarts the engine on the output display and back; the master
// preview goes on showing the layers in both.
TEST_F(MorvaneWindowTest, FullscreenToggleSwitchesTheOutputAndBackWithTheEngineRunning)
{
    program_ = spawn({MRV_PROGRAM, MRV_DEMO_PROJECT}, env_, home_ + "/program.txt");
    ASSERT_GT(program_, 0);
    ASSERT_TRUE(waitForLog("]Layout: window at", 60)) << log();
    ASSERT_TRUE(waitForLog("Demo Mixer.lx opened", 60)) << log();
    ASSERT_TRUE(waitForLog("First frame on the output", 30)) << log();
    Rect master, bank, blackout;
    ASSERT_TRUE(parseRect(log(), "master preview", master)) << log();
    ASSERT_TRUE(parseRect(log(), "matrix bank", bank)) << log();
    ASSERT_TRUE(parseRect(log(), "blackout", blackout)) << log();
    const int w = (bank.w - 6) / 8, h = (bank.h - 6) / 4;
    x("xdotool mousemove " + std::to_string(bank.x + 4 + 4 * w + (w - 4) / 2) + " " +
      std::to_string(bank.y + 4 + (h - 4) / 2) + " click 1");
    ASSERT_TRUE(waitForLog("Cell 5 of bank 1 triggered", 10)) << log();
    // The fullscreen toggle sits right of the blackout button, one button further.
    const std::string full = "xdotool mousemove " + std::to_string(blackout.cx() + blackout.w + 3) + " " +
                             std::to_string(blackout.cy()) + " click 1";
    x(full);
    ASSERT_TRUE(waitForLog("]Output fullscreen (engine running)", 20)) << log();
    // The output display, the last screen, shows the picture; so does the program output that
    // other programs read through frame sharing.
    int rgb[3], best = 0;
    const std::string output = home_ + "/output.png";
    for (int i = 0; i < 40 && best < 0x20; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        x("import -display " + server_->Name() + ".1 -window root '" + output + "'");
        if (pixel(output, 320, 240, rgb))
            best = brightness(rgb);
    }
    EXPECT_GE(best, 0x20) << log();
    const std::string shared = home_ + "/shared.png";
    // Other programs publish too (tests running beside this one): this program's server by its pid.
    std::smatch server;
    const std::string servers = CaptureOutput(std::string(MRV_FRAMESHARING) + " list");
    ASSERT_TRUE(std::regex_search(
        servers, server,
        std::regex("([0-9a-f]{8}) \"Morvane output\" app \"Morvane\" pid " + std::to_string(program_) + " ")))
        << servers;
    x(std::string(MRV_FRAMESHARING) + " grab " + server[1].str() + " '" + shared + "'");
    ASSERT_TRUE(pixel(shared, 100, 100, rgb)) << log();
    EXPECT_GE(brightness(rgb), 0x10);
    // The engine takes a moment to run again; a click before that is refused with a log line, and
    // the performer clicks again.
    for (int i = 0; i < 10 && log().find("]Output in the window (engine running)") == std::string::npos; ++i)
    {
        x(full);
        waitForLog("]Output in the window (engine running)", 3);
    }
    ASSERT_TRUE(waitForLog("]Output in the window (engine running)", 1)) << log();
    best = 0;
    for (int i = 0; i < 40 && best < 0x20; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        if (pixel(shot("back.png"), master.cx(), master.cy(), rgb))
            best = brightness(rgb);
    }
    EXPECT_GE(best, 0x20) << log();
}
