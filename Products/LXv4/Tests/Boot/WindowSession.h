#pragma once

// The program under a private X server with a window manager, as the window tests drive it: its
// log, screenshots, pixels of them, and where the window put its parts.

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "Framework/FourCC.h"
#include "Testing/TempHome.h"
#include "Testing/XvfbServer.h"
#include "UIBase/BankViews/MatrixLayout.h"

extern char** environ;

namespace windowtest
{
struct Rect
{
    int x = 0, y = 0, w = 0, h = 0;
    int cx() const { return x + w / 2; }
    int cy() const { return y + h / 2; }
};

inline pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
                   const std::string& out)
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

// The mean RGB of a w x h box of a screenshot, its top-left corner at (x, y).
inline bool meanColour(const std::string& png, int x, int y, int w, int h, int rgb[3])
{
    const std::string text = CaptureOutput(
        "convert '" + png + "' -crop " + std::to_string(w) + "x" + std::to_string(h) + "+" +
        std::to_string(x) + "+" + std::to_string(y) + " +repage -filter box -resize 1x1! -depth 8 txt:-");
    std::smatch m;
    if (!std::regex_search(text, m, std::regex(R"(#([0-9A-Fa-f]{2})([0-9A-Fa-f]{2})([0-9A-Fa-f]{2}))")))
        return false;
    for (int i = 0; i < 3; ++i)
        rgb[i] = std::stoi(m[i + 1].str(), nullptr, 16);
    return true;
}

// The RGB of one pixel of a screenshot, as ImageMagick reads it.
inline bool pixel(const std::string& png, int x, int y, int rgb[3])
{
    return meanColour(png, x, y, 1, 1, rgb);
}

// A UDP port nobody listens on now (the kernel's pick), so that tests run side by side.
inline int freeUdpPort()
{
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    int port = 0;
    if (s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) == 0)
        port = ntohs(a.sin_port);
    if (s >= 0)
        close(s);
    return port;
}

// From the last layout line: the first ones may come before the window manager framed the window.
inline bool parseRect(const std::string& log, const std::string& name, Rect& r)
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

inline int brightness(const int rgb[3])
{
    return (rgb[0] + rgb[1] + rgb[2]) / 3;
}

inline wxPoint cellCentre(const Rect& bank, int index);
inline wxRect cellPicture(const Rect& bank, int index);

class MorvaneWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home_ = MakeTemporaryFolder("morvane-window");
        ASSERT_FALSE(home_.empty());
        server_ = std::make_unique<XvfbServer>(screens());
        if (!server_->Ok())
            GTEST_SKIP() << "no X server";
        env_ = {"HOME=" + home_, "XDG_CONFIG_HOME=" + home_ + "/config", "XDG_DATA_HOME=" + home_ + "/data",
                "XDG_STATE_HOME=" + home_ + "/state", "XDG_CACHE_HOME=" + home_ + "/cache",
                "DISPLAY=" + server_->Name(), "GDK_BACKEND=x11",
                // No serial port of this machine is tried for DMX interfaces: a test names its own.
                "MRV_SERIAL_ROOT=" + home_ + "/no-serial-ports"};
        if (const char* path = std::getenv("PATH"))
            env_.push_back(std::string("PATH=") + path);
        windowManager_ = spawn({"openbox"}, env_, home_ + "/openbox.txt");
        if (!windowManager_)
            GTEST_SKIP() << "openbox is not installed";
    }
    // A second screen for the output, as a performer's projector would be.
    virtual std::vector<std::string> screens() const { return {"1400x900x24", "640x480x24"}; }
    void TearDown() override
    {
        for (pid_t pid : {program_, windowManager_})
            if (pid > 0)
            {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        server_.reset();
        // With MRV_WINDOWTEST_KEEP set, a failed test leaves its folder (the program's log, the
        // screenshots it read) for a look.
        if (HasFailure() && std::getenv("MRV_WINDOWTEST_KEEP"))
        {
            KeepTemporaryFolder(home_);
            std::printf("kept the test's folder %s\n", home_.c_str());
            return;
        }
        std::error_code ignored;
        std::filesystem::remove_all(home_, ignored);
    }

    // The preferences file, with the given attributes of its "DATA" element (the others keep
    // their defaults).
    void preferences(const std::string& attributes)
    {
        std::filesystem::create_directories(home_ + "/config/Morvane");
        std::ofstream(home_ + "/config/Morvane/Morvane_preferences.xml")
            << "<?xml version=\"1.0\"?>\n<MORVANE_preferences><DATA " << attributes
            << "/></MORVANE_preferences>\n";
    }
    // A program started without a project asks what to open unless the preferences say to start
    // with the last project: the tests that start without one say so.
    void startWithTheLastProject() { preferences("ALWAYSSTARTLASTPROJECT=\"1\""); }
    // The settings of a program that has started before: the first start's demo project does not
    // open again.
    void notTheFirstStart()
    {
        const std::string folder = home_ + "/config/Morvane", utf8 = home_ + "/settings-utf8.xml";
        std::filesystem::create_directories(folder);
        std::ofstream(utf8, std::ios::binary)
            << "<Settings>\n\t<ENTRY KEY=\"FIRSTSTART\" DATA=\"false\" />\n</Settings>\n";
        RunCommand("iconv -f UTF-8 -t UTF-16 '" + utf8 + "' > '" + folder + "/Morvane_settings.xml'");
    }

    // A saved mixer state whose eight layers send their output to the mapping's render layers (the
    // "All Outputs" layer, index 0), as a performer sets them up for a mapping.
    void layersOutputToTheMapping()
    {
        std::string layer = "<LAYER><RENDERLAYEROUTPUTENABLED ID=\"" + std::to_string(MakeFourCC("RLEN")) +
                            "\" VALUE=\"1\"/></LAYER>",
                    layers;
        for (int i = 0; i < 8; ++i)
            layers += layer;
        std::filesystem::create_directories(home_ + "/config/Morvane");
        std::ofstream(home_ + "/config/Morvane/Morvane_mixer_state.xml")
            << "<?xml version=\"1.0\"?>\n<MIXERSTATE><LAYERS>" << layers << "</LAYERS></MIXERSTATE>\n";
    }

    // Starts the program on a project (the demo project unless told) and waits until its output
    // runs and the window is laid out for the project. Wrap in ASSERT_NO_FATAL_FAILURE.
    void openProject(const std::string& project = MRV_DEMO_PROJECT)
    {
        program_ = spawn({MRV_PROGRAM, project}, env_, home_ + "/program.txt");
        ASSERT_NO_FATAL_FAILURE(waitForStart(project));
    }
    // Waits until the program just started on `project` runs its output and has laid its window
    // out for the project. Wrap in ASSERT_NO_FATAL_FAILURE.
    void waitForStart(const std::string& project)
    {
        const std::string opened = std::filesystem::path(project).filename().string() + " opened";
        ASSERT_GT(program_, 0);
        ASSERT_TRUE(waitForLog("]Layout: window at", 60)) << log() << ReadWholeFile(home_ + "/program.txt");
        ASSERT_TRUE(waitForLog(opened, 60)) << log();
        ASSERT_TRUE(waitForLog("First frame on the output", 30)) << log();
        ASSERT_TRUE(waitForLayoutAfter(opened, 30)) << log();
    }
    // The frame-sharing id of this program's output (other programs publish too, tests running
    // beside this one: it is found by the program's pid); empty while it is not listed.
    std::string outputServer() const
    {
        std::smatch server;
        const std::string servers = CaptureOutput(std::string(MRV_FRAMESHARING) + " list");
        if (!std::regex_search(servers, server,
                               std::regex("([0-9a-f]{8}) \"Morvane output( [0-9]+)?\" app \"Morvane\" pid " +
                                          std::to_string(program_) + " ")))
            return std::string();
        return server[1].str();
    }
    // Where the X server has a window (its id as xdotool gives it) and its size; false when it
    // cannot say. xwininfo, not xdotool: under a reparenting window manager xdotool counts the frame
    // twice.
    bool geometryOf(const std::string& window, Rect& r) const
    {
        const std::regex size(R"(Width:\s+(\d+)\s+Height:\s+(\d+))");
        const std::regex place(R"(Absolute upper-left X:\s+(-?\d+)\s+Absolute upper-left Y:\s+(-?\d+))");
        const std::string geometry = CaptureOutput("DISPLAY=" + server_->Name() + " xwininfo -id " + window);
        std::smatch g, p;
        if (!std::regex_search(geometry, g, size) || !std::regex_search(geometry, p, place))
            return false;
        r = {std::stoi(p[1]), std::stoi(p[2]), std::stoi(g[1]), std::stoi(g[2])};
        return true;
    }

    // Asks the program to end (SIGTERM) and waits at most `seconds` for it: whether it ended, with
    // its wait status. An ended program is no longer the test's to stop.
    bool endProgram(int seconds, int& status)
    {
        if (kill(program_, SIGTERM) != 0)
            return false;
        for (int i = 0; i < seconds * 10; ++i)
        {
            if (waitpid(program_, &status, WNOHANG) == program_)
            {
                program_ = 0;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    std::string log() const { return ReadWholeFile(home_ + "/state/Zentil/Morvane/log.txt"); }
    // Each step's text is in the log after the one before it. Wrap in ASSERT_NO_FATAL_FAILURE.
    template <std::size_t N> static void expectInOrder(const std::string& text, const char* const (&steps)[N])
    {
        std::size_t at = 0;
        for (const char* step : steps)
        {
            const std::size_t found = text.find(step, at);
            ASSERT_NE(found, std::string::npos) << step << " missing or out of order\n" << text;
            at = found;
        }
    }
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
    // Waits for a layout line logged after the line that says `what` (" opened": the project's
    // layers change the panes, and a loaded machine may log the window's layout before that).
    bool waitForLayoutAfter(const std::string& what, int seconds)
    {
        for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
             std::chrono::steady_clock::now() < end;
             std::this_thread::sleep_for(std::chrono::milliseconds(50)))
        {
            const std::string text = log();
            const std::size_t at = text.find(what);
            if (at != std::string::npos && text.find("]Layout: ", at) != std::string::npos)
                return true;
        }
        return false;
    }
    // Where a part of the window is now, from the last layout line: the window logs its layout again
    // whenever its panes move, which on a busy machine may be well after the line a test waited
    // for (a mode's sashes set a second after its first layout). `known` while no line names it.
    Rect placeOf(const std::string& name, const Rect& known) const
    {
        Rect r = known;
        return parseRect(log(), name, r) ? r : known;
    }
    void x(const std::string& command) { RunCommand("DISPLAY=" + server_->Name() + " " + command); }
    // The active window's title.
    std::string title()
    {
        return CaptureOutput("DISPLAY=" + server_->Name() + " xdotool getactivewindow getwindowname");
    }
    // Answers the file chooser that the window shows with a path. The path goes into the chooser's
    // name field from the clipboard: typed keys race the chooser's completion list, which pops up
    // over the many folders of the same prefix in /tmp. The first Return may only close that list.
    void answerFileChooser(const std::string& path, const std::string& done)
    {
        ASSERT_NO_FATAL_FAILURE(pasteIntoFileChooser(path));
        if (!waitForLog(done, 5))
            x("xdotool key Return");
    }
    // The same up to the first Return, for a chooser that may ask something next.
    void pasteIntoFileChooser(const std::string& path)
    {
        ASSERT_TRUE(waitForWindow("Choose a file", 15)) << log();
        const std::string file = home_ + "/answer.txt";
        std::ofstream(file, std::ios::trunc) << path;
        x("xclip -selection clipboard -i '" + file + "' >/dev/null 2>&1");
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        x("xdotool key ctrl+a sleep 0.2 key ctrl+v sleep 0.8 key Return");
    }
    // The ids of the windows that `xdotool search` finds with `criteria` (its options and pattern,
    // quoted for the shell), in its order. The machines' xdotool ends with an X error (BadWindow)
    // and no ids when any window goes while it walks the tree, so that a dialog closing as the next
    // one opens read as "nothing shown": such a search is made again.
    std::vector<std::string> findWindows(const std::string& criteria)
    {
        std::vector<std::string> found;
        for (int attempt = 0; attempt < 10; ++attempt)
        {
            const std::string text =
                CaptureOutput("DISPLAY=" + server_->Name() + " xdotool search " + criteria + " 2>&1");
            if (text.find("X Error of failed request") != std::string::npos)
                continue;
            std::istringstream lines(text);
            for (std::string line; std::getline(lines, line);)
                if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos)
                    found.push_back(line);
            break;
        }
        return found;
    }
    // Whether a window whose title matches `pattern` (a regular expression) is shown.
    bool windowShown(const std::string& pattern)
    {
        return !findWindows("--onlyvisible --name '" + pattern + "'").empty();
    }
    // Waits until the window of that title is the active one. A window shown is not always given
    // the focus: on a loaded machine the window manager may go on naming as active a window that
    // has gone (the splash or a chooser just closed), or none. Then one that shows with that title
    // is activated.
    bool waitForWindow(const std::string& name, int seconds)
    {
        for (int i = 0; i < seconds * 4; ++i)
        {
            const std::string active = title();
            if (active.find(name) != std::string::npos)
                return true;
            const std::vector<std::string> shown = active.empty()
                                                       ? findWindows("--onlyvisible --name '" + name + "'")
                                                       : std::vector<std::string>();
            if (!shown.empty())
                x("timeout 5 xdotool windowactivate --sync " + shown.front() + " >/dev/null 2>&1");
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        return false;
    }
    // Presses a key in the active window of title `from` until the window of title `to` is active: a
    // dialog just focused may not take keys yet.
    bool pressUntil(const std::string& key, const std::string& from, const std::string& to, int seconds)
    {
        for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
             std::chrono::steady_clock::now() < end;)
        {
            if (waitForWindow(from, 1))
                x("xdotool key " + key);
            if (waitForWindow(to, 3))
                return true;
        }
        return false;
    }
    std::string shot(const char* name)
    {
        const std::string file = home_ + "/" + name;
        x("import -window root '" + file + "'");
        return file;
    }

    // The menu bar: where it puts its titles and entries (GTK's default theme at its default
    // font), its place (menuBar_, from the layout line "menu bar at ..."), and a menu opened and
    // chosen from as a user would.
    enum Menu
    {
        FileMenu = 0,
        EditMenu = 1,
        ModeMenu = 2,
        ViewMenu = 3,
        HelpMenu = 4
    };
    static constexpr int kMenuTitleX[] = {21, 59, 106, 156, 205}; // File, Edit, Mode, View, Help
    static constexpr int kMenuEntryHeight = 253;                  // tenths of a pixel, separators included
    // Clicks a menu's title, then its entry (from 1, disabled entries counted).
    void choose(Menu menu, int entry)
    {
        const int left = menuBar_.x + kMenuTitleX[menu];
        const int top = menuBar_.cy();
        ASSERT_TRUE(openMenu(menu)) << "the menu did not open";
        x("xdotool mousemove " + std::to_string(left + 40) + " " +
          std::to_string(top + entry * kMenuEntryHeight / 10) + " sleep 0.3 click 1 sleep 0.3");
    }
    // Clicks a menu's title until the menu shows: its light box below the title, where the window's
    // dark toolbar is otherwise.
    bool openMenu(Menu menu)
    {
        const int left = menuBar_.x + kMenuTitleX[menu];
        const int top = menuBar_.cy();
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            x("xdotool mousemove " + std::to_string(left) + " " + std::to_string(top) + " sleep 0.3 click 1");
            for (int i = 0; i < 12; ++i)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
                // Beside the first entry's check box (checked, it is dark) and beyond its label.
                const std::string png = shot("menu.png");
                for (int px : {left - 10, left + 90})
                {
                    int rgb[3];
                    if (pixel(png, px, top + kMenuEntryHeight / 10, rgb) && brightness(rgb) > 0xC0)
                        return true;
                }
            }
        }
        return false;
    }
    // Opens a menu to let the window set its entries, and closes it again: what the window logged
    // of the Edit entries ("]Menu state: ") or of the area entries ("]Menu areas:"). The window
    // writes the two lines one after the other each time, so neither repeats the line before it.
    std::string menuState(Menu menu, const std::string& what = "]Menu state: ")
    {
        const std::size_t before = log().rfind(what);
        if (!openMenu(menu))
            return "the menu did not open";
        std::string line;
        for (int i = 0; i < 100 && line.empty(); ++i)
        {
            const std::string text = log();
            const std::size_t at = text.rfind(what);
            if (at != std::string::npos && at != before)
                line = text.substr(at + what.size(), text.find('\n', at) - at - what.size());
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // A click beside the menu closes it (the menu takes no keys from the test's X input).
        x("xdotool mousemove " + std::to_string(menuBar_.cx()) + " " + std::to_string(menuBar_.y - 10) +
          " sleep 0.2 click 1 sleep 0.3");
        return line;
    }
    // Clicks a part of a dialog that logs its parts ("<what> (WxH): <part> at [...], ..."), where it
    // says it put it inside itself, once the dialog (the X window `window`) has had the size it
    // logged last for a few looks in a row: the toolkit and the window manager may still size it
    // after it showed. False when it never settles.
    bool clickDialogPart(const std::string& what, const std::string& window, const std::string& part)
    {
        const std::regex where("\\]" + what + R"( \((\d+)x(\d+)\):.* )" + part +
                               R"( at \[x:(\d+), y:(\d+), w:(\d+), h:(\d+)\])");
        int settled = 0;
        std::string seen;
        for (int i = 0; i < 150; ++i)
        {
            const std::string text = log();
            const std::size_t last = text.rfind("]" + what + " (");
            const std::string line =
                last == std::string::npos ? "" : text.substr(last, text.find('\n', last) - last);
            std::smatch m;
            Rect g;
            const bool same = std::regex_search(line, m, where) && geometryOf(window, g) &&
                              g.w == std::stoi(m[1]) && g.h == std::stoi(m[2]);
            settled = same && line == seen ? settled + 1 : 0;
            seen = line;
            if (settled == 3)
            {
                const Rect r = {std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5]), std::stoi(m[6])};
                x("xdotool mousemove " + std::to_string(g.x + r.cx()) + " " + std::to_string(g.y + r.cy()) +
                  " sleep 0.3 click 1");
                return r.w > 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    // A screenshot kept in the build folder, to look at.
    void keep(const char* name) { keep(shot(name), name); }
    // A picture the test took (of another screen, say) kept in the build folder under `name`.
    void keep(const std::string& file, const char* name)
    {
        std::filesystem::copy_file(file, std::string(MRV_BINARY_DIR) + "/" + name,
                                   std::filesystem::copy_options::overwrite_existing);
    }

    // The colour at a point once it is dark: a preview paints its first black frame a little after
    // the output's first frame, and until then shows the panel behind it.
    bool darkAt(int px, int py, int rgb[3], int seconds = 20)
    {
        for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
             std::chrono::steady_clock::now() < end;
             std::this_thread::sleep_for(std::chrono::milliseconds(250)))
        {
            if (pixel(shot("idle.png"), px, py, rgb) && brightness(rgb) < 0x10)
                return true;
        }
        return false;
    }

    // Clicks a cell of the matrix bank (laid out at `bank`) until the log says it was triggered.
    bool trigger(const Rect& bank, int cell)
    {
        const wxPoint at = cellCentre(placeOf("matrix bank", bank), cell);
        const std::string click =
            "xdotool mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) + " click 1";
        const std::string triggered = "Cell " + std::to_string(cell + 1) + " of bank 1 triggered";
        const int before = CountOccurrences(log(), triggered);
        for (int attempt = 0; attempt < 3 && CountOccurrences(log(), triggered) == before; ++attempt)
        {
            x(click);
            for (int i = 0; i < 100 && CountOccurrences(log(), triggered) == before; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return CountOccurrences(log(), triggered) > before;
    }

    // Waits until the screen's pixel at a point passes the test: `tries` screenshots a quarter of a
    // second apart (on a loaded machine the screenshots themselves take longer).
    template <class Test> bool shows(const wxPoint& p, Test test, int rgb[3], int tries = 60)
    {
        for (int i = 0; i < tries; ++i)
        {
            if (pixel(shot("wait.png"), p.x, p.y, rgb) && test(rgb))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        return false;
    }

    // Every filling of the effect browser the log shows left out `refused` and offered each of
    // `offered`; there was one at least.
    void expectEffectBrowserOffers(const std::string& text, const std::string& refused,
                                   const std::vector<std::string>& offered)
    {
        int fillings = 0;
        for (std::size_t at = text.find("]Effect browser: "); at != std::string::npos;
             at = text.find("]Effect browser: ", at + 1), ++fillings)
        {
            const std::string line = text.substr(at, text.find('\n', at) - at);
            EXPECT_EQ(line.find(refused), std::string::npos) << line;
            for (const std::string& name : offered)
                EXPECT_NE(line.find(name), std::string::npos) << line;
        }
        EXPECT_GT(fillings, 0) << text;
    }

    // The matrix bank's cells of a red picture, by their effect's small icon over the picture's
    // top left corner: cell `with` shows it (once it is drawn), the cells `without` their picture
    // there. The screenshot is kept as `name`.
    void expectEffectIcons(int with, const std::vector<int>& without, const char* name)
    {
        Rect bank;
        ASSERT_TRUE(parseRect(log(), "matrix bank", bank)) << log();
        const auto corner = [&](int cell)
        {
            const wxRect r = cellPicture(placeOf("matrix bank", bank), cell);
            return wxPoint(r.x + 6, r.y + 6);
        };
        int rgb[3] = {};
        ASSERT_TRUE(shows(
            corner(with), [](const int* c) { return c[0] < 0x60; }, rgb))
            << "the effect's icon: " << rgb[0] << "," << rgb[1] << "," << rgb[2];
        const std::string png = shot(name);
        for (int cell : without)
        {
            ASSERT_TRUE(pixel(png, corner(cell).x, corner(cell).y, rgb));
            EXPECT_GT(rgb[0], 0xA0) << "cell " << cell + 1 << " shows its picture there: " << rgb[0] << ","
                                    << rgb[1] << "," << rgb[2];
        }
        keep(name);
    }

    std::string home_;
    std::unique_ptr<XvfbServer> server_;
    std::vector<std::string> env_;
    pid_t windowManager_ = 0;
    pid_t program_ = 0;
    Rect menuBar_;
};

// The screen rectangle of a cell's picture in the matrix bank of the demo projects (8 x 2 cells).
inline wxRect cellPicture(const Rect& bank, int index)
{
    MatrixLayout layout;
    layout.Compute(8, 2, bank.w, bank.h);
    const wxRect r = layout.CellRect(index);
    return wxRect(bank.x + r.x, bank.y + r.y, r.width, r.height - MatrixLayout::kStripHeight);
}

// Its centre.
inline wxPoint cellCentre(const Rect& bank, int index)
{
    const wxRect r = cellPicture(bank, index);
    return wxPoint(r.x + r.width / 2, r.y + r.height / 2);
}
} // namespace windowtest
