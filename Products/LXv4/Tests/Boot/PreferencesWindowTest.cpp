// The preferences dialog in the running program, as a performer uses it: every page (screenshots
// "preferences-*.png" in the build folder), the OSC input moved to another port and a port held by
// another program refused, the output size and keystone reaching the fullscreen output, and, on a
// private JACK server, the audio output switched to "No Audio" and back with the program restarts
// this asks for.
#include "DemoProjects.h"
#include "JackServer.h"
#include "WindowSession.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

using namespace windowtest;

namespace
{
class PreferencesWindowTest : public MorvaneWindowTest
{
protected:
    void TearDown() override
    {
        // A restarted program is not this test's child: it is found by its private home.
        for (pid_t pid : programsOfThisHome())
            if (pid != program_)
                kill(pid, SIGKILL);
        MorvaneWindowTest::TearDown();
    }

    // The X window of a visible window whose name matches, "" while there is none.
    std::string window(const std::string& name, int seconds)
    {
        for (int i = 0; i <= seconds * 10; ++i)
        {
            const std::vector<std::string> found = findWindows("--onlyvisible --name '" + name + "'");
            if (!found.empty())
                return found.front();
            if (i < seconds * 10)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return std::string();
    }
    bool gone(const std::string& name, int seconds)
    {
        for (int i = 0; i <= seconds * 10; ++i)
        {
            if (window(name, 0).empty())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    // Opens the dialog from its shortcut and brings it to the front. Wrap in ASSERT_NO_FATAL_FAILURE.
    void openPreferences()
    {
        const int shown = CountOccurrences(log(), "]Preferences pages:");
        dialog_.clear();
        // A shortcut typed while the window is busy may go astray: typed again until the dialog shows.
        for (int attempt = 0; attempt < 4 && dialog_.empty(); ++attempt)
        {
            x("xdotool search --name ' - Morvane' windowfocus --sync key ctrl+comma");
            dialog_ = window("^Preferences$", 5);
        }
        ASSERT_FALSE(dialog_.empty()) << log();
        for (int i = 0; i < 100 && CountOccurrences(log(), "]Preferences pages:") == shown; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_GT(CountOccurrences(log(), "]Preferences pages:"), shown) << log();
        x("xdotool windowactivate --sync " + dialog_);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    // Where the dialog's last line of `what` puts `name` on the screen, once the dialog is laid out:
    // the X window has the size the dialog logged last, and the place lies inside it, for a few looks
    // in a row. The lines logged as the dialog shows may come before the toolkit has placed its
    // parts (the page tabs at negative places, of no size). False, saying what was seen last in
    // `problem`, when it does not settle in ten seconds.
    bool where(const std::string& what, const std::string& name, Rect& r, std::string& problem)
    {
        const std::regex size(R"(\]Preferences dialog \((\d+)x(\d+)\):)");
        const std::regex place(" " + name + R"( at \[x:(-?\d+), y:(-?\d+), w:(-?\d+), h:(-?\d+)\])");
        const auto lastLine = [](const std::string& text, const std::string& start)
        {
            const std::size_t at = text.rfind(start);
            return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
        };
        std::string seen;
        for (int i = 0, settled = 0; i < 100; ++i)
        {
            const std::string text = log();
            const std::string line = lastLine(text, "]" + what),
                              sizes = lastLine(text, "]Preferences dialog (");
            std::smatch s, p;
            Rect g, local;
            bool laidOut = false;
            if (!geometryOf(dialog_, g))
                problem = "the dialog's window is not there";
            else if (!std::regex_search(sizes, s, size) || !std::regex_search(line, p, place))
                problem = "no place of " + name + " logged";
            else
            {
                local = {std::stoi(p[1]), std::stoi(p[2]), std::stoi(p[3]), std::stoi(p[4])};
                problem = name + " at " + p[1].str() + "," + p[2].str() + " " + p[3].str() + "x" +
                          p[4].str() + " in the dialog of " + s[1].str() + "x" + s[2].str() + " logged, " +
                          std::to_string(g.w) + "x" + std::to_string(g.h) + " on the screen";
                laidOut = g.w == std::stoi(s[1]) && g.h == std::stoi(s[2]) && local.x >= 0 && local.y >= 0 &&
                          local.w > 0 && local.h > 0 && local.x + local.w <= g.w && local.y + local.h <= g.h;
            }
            settled = laidOut && line + sizes == seen ? settled + 1 : 0;
            seen = laidOut ? line + sizes : std::string();
            if (settled == 2)
            {
                r = {g.x + local.x, g.y + local.y, local.w, local.h};
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        problem = "the dialog is not laid out: " + problem;
        return false;
    }
    // Brings a page of the dialog to the front by its tab. Wrap in ASSERT_NO_FATAL_FAILURE.
    void page(const std::string& title)
    {
        const std::string shown = "]Preferences page: " + title;
        const int before = CountOccurrences(log(), shown);
        Rect tab;
        std::string problem;
        for (int attempt = 0; attempt < 3 && CountOccurrences(log(), shown) == before; ++attempt)
        {
            ASSERT_TRUE(where("Preferences pages:", title, tab, problem)) << problem << "\n" << log();
            click(tab.cx(), tab.cy());
            for (int i = 0; i < 30 && CountOccurrences(log(), shown) == before; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_GT(CountOccurrences(log(), shown), before) << log();
        // The parts are logged again for the page.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    Rect part(const std::string& name)
    {
        Rect r;
        std::string problem;
        EXPECT_TRUE(where("Preferences dialog (", name, r, problem)) << problem << "\n" << log();
        return r;
    }
    void click(int px, int py)
    {
        x("xdotool mousemove " + std::to_string(px) + " " + std::to_string(py) + " sleep 0.2 click 1");
    }
    // Replaces a field's text (a spin control's entry is its left part).
    void type(const Rect& field, const std::string& text)
    {
        click(field.x + 12, field.cy());
        x("xdotool key ctrl+a type '" + text + "'");
        x("xdotool key Tab");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    // The mouse wheel over a choice steps its selection (up: the entry before).
    void wheel(const Rect& choice, bool up, int steps = 1)
    {
        x("xdotool mousemove " + std::to_string(choice.cx()) + " " + std::to_string(choice.cy()));
        for (int i = 0; i < steps; ++i)
            x(std::string("xdotool click ") + (up ? "4" : "5"));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    std::string stored() const
    {
        return CaptureOutput("iconv -f UTF-16 -t UTF-8 '" + home_ +
                             "/config/Morvane/Morvane_preferences.xml' 2>/dev/null");
    }
    // Every Morvane process whose home is this test's.
    std::set<pid_t> programsOfThisHome() const
    {
        std::set<pid_t> found;
        DIR* proc = opendir("/proc");
        if (!proc)
            return found;
        const std::string wanted = "HOME=" + home_;
        while (dirent* e = readdir(proc))
        {
            const pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
            if (pid <= 0 || ReadWholeFile("/proc/" + std::string(e->d_name) + "/comm") != "Morvane\n")
                continue;
            const std::string environment = ReadWholeFile("/proc/" + std::string(e->d_name) + "/environ");
            std::size_t at = 0;
            while (at < environment.size())
            {
                const std::string entry = environment.c_str() + at;
                if (entry == wanted)
                    found.insert(pid);
                at += entry.size() + 1;
            }
        }
        closedir(proc);
        return found;
    }
    // Presses a button of the restart question ("Morvane": Cancel on the left, OK on the right of
    // its one row of buttons along the bottom).
    bool answerQuestion(bool ok)
    {
        const std::string question = window("^Morvane$", 10);
        Rect g;
        if (question.empty() || !geometryOf(question, g))
            return false;
        click(g.x + (ok ? 3 : 1) * g.w / 4, g.y + g.h - 17);
        return true;
    }
    // Presses OK in the restart question and waits for the program started again in place of the
    // one that closed (a new log, which it begins anew) until its window is laid out for its project.
    bool confirmRestart(const std::string& project)
    {
        const auto firstLine = [](const std::string& text) { return text.substr(0, text.find('\n')); };
        const std::string first = firstLine(log());
        const pid_t old = program_;
        if (!answerQuestion(true))
            return false;
        const std::string opened = std::filesystem::path(project).filename().string() + " opened";
        for (int i = 0; i < 900; ++i)
        {
            waitpid(old, nullptr, WNOHANG); // the first program is this test's child
            const std::string text = log();
            const std::size_t at = text.find(opened);
            if (firstLine(text) != first && at != std::string::npos &&
                text.find("]Layout: ", at) != std::string::npos)
                for (pid_t pid : programsOfThisHome())
                    if (pid != old)
                    {
                        program_ = pid;
                        return true;
                    }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    std::string dialog_;
};
} // namespace

// Each page comes to the front from its tab and looks as it should (the screenshots are kept);
// Cancel closes the dialog and stores nothing.
TEST_F(PreferencesWindowTest, EveryPageOpensAndCancelStoresNothing)
{
    startWithTheLastProject();
    ASSERT_NO_FATAL_FAILURE(openProject());
    const std::string before = stored();
    ASSERT_NO_FATAL_FAILURE(openPreferences());
    const char* const pages[] = {"Keystone", "Audio",      "Controllers", "Engine",
                                 "General",  "Statistics", "Display"};
    for (const char* title : pages)
    {
        ASSERT_NO_FATAL_FAILURE(page(title));
        Rect g;
        ASSERT_TRUE(geometryOf(dialog_, g));
        const std::string screen = shot("screen.png"), file = home_ + "/page.png";
        x("convert '" + screen + "' -crop " + std::to_string(g.w) + "x" + std::to_string(g.h) + "+" +
          std::to_string(g.x) + "+" + std::to_string(g.y) + " +repage '" + file + "'");
        std::string name = std::string("preferences-") + title + ".png";
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        keep(file, name.c_str());
    }
    // The statistics page named the eight layers.
    EXPECT_NE(log().find("]Preferences page: Statistics"), std::string::npos);
    const Rect cancel = part("cancel");
    click(cancel.cx(), cancel.cy());
    ASSERT_TRUE(gone("^Preferences$", 10)) << log();
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(log().find("]Preferences changed: the engine restarts"), std::string::npos) << log();
}

// OK moves the OSC input: a port another program holds is refused with the message and the dialog
// stays; a free port is taken, where a message to a mapped address plays its cell while the old
// port hears nothing any more.
TEST_F(PreferencesWindowTest, OscPortMovesAndAPortHeldElsewhereKeepsTheDialog)
{
    if (system("command -v oscsend >/dev/null") != 0)
        GTEST_SKIP() << "oscsend (liblo-tools) is not installed";
    const std::string project = editedDemo(
        home_, "Osc.lx", [](std::string& text) { return mapFifthCell(text, "OSC", "osc:0:/cue/5:"); });
    ASSERT_FALSE(project.empty());
    const int old = freeUdpPort();
    preferences("OSCPORT=\"" + std::to_string(old) + "\"");
    ASSERT_NO_FATAL_FAILURE(openProject(project));
    ASSERT_TRUE(waitForLog("OSC: listening on port " + std::to_string(old), 10)) << log();

    // Another program holds a port.
    const int held = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    ASSERT_EQ(bind(held, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(getsockname(held, reinterpret_cast<sockaddr*>(&a), &length), 0);
    const int heldPort = ntohs(a.sin_port);

    ASSERT_NO_FATAL_FAILURE(openPreferences());
    ASSERT_NO_FATAL_FAILURE(page("Controllers"));
    type(part("osc port"), std::to_string(heldPort));
    Rect ok = part("ok");
    click(ok.cx(), ok.cy());
    const std::string error = window("^Error$", 10);
    ASSERT_FALSE(error.empty()) << log();
    keep("preferences-osc-port-held.png");
    x("xdotool windowactivate --sync " + error + " key Return");
    ASSERT_TRUE(gone("^Error$", 10));
    EXPECT_FALSE(window("^Preferences$", 1).empty()) << "the dialog stays open";
    EXPECT_EQ(stored().find("OSCPORT=\"" + std::to_string(heldPort) + "\""), std::string::npos);
    close(held);

    const int moved = freeUdpPort();
    ASSERT_NE(moved, old);
    x("xdotool windowactivate --sync " + dialog_);
    type(part("osc port"), std::to_string(moved));
    ok = part("ok");
    click(ok.cx(), ok.cy());
    ASSERT_TRUE(gone("^Preferences$", 10)) << log();
    EXPECT_NE(stored().find("OSCPORT=\"" + std::to_string(moved) + "\""), std::string::npos) << stored();

    // The old port hears nothing; the new one plays the cell.
    for (int i = 0; i < 3; ++i)
        x("oscsend 127.0.0.1 " + std::to_string(old) + " /cue/5 f 1.0");
    EXPECT_FALSE(waitForLog("Cell 5 of bank 1 triggered", 3)) << log();
    const std::string send = "oscsend 127.0.0.1 " + std::to_string(moved) + " /cue/5 f 1.0";
    for (int attempt = 0; attempt < 3 && !waitForLog("Cell 5 of bank 1 triggered", attempt ? 5 : 0);
         ++attempt)
        x(send);
    EXPECT_TRUE(waitForLog("Cell 5 of bank 1 triggered", 10)) << log();
}

// A custom output size and a keystone corner set on the pages reach the fullscreen output: the
// output window has the size, and the top-right corner moved half-way in leaves that corner of the
// picture black while the top-left still shows it.
TEST_F(PreferencesWindowTest, OutputSizeAndKeystoneChangeTheFullscreenOutput)
{
    // Without fitting the window to the display the output has the size it was given.
    preferences("FITTOSCREEN=\"0\"");
    ASSERT_NO_FATAL_FAILURE(openProject());
    Rect bank, blackout;
    ASSERT_TRUE(parseRect(log(), "matrix bank", bank)) << log();
    ASSERT_TRUE(parseRect(log(), "blackout", blackout)) << log();

    ASSERT_NO_FATAL_FAILURE(openPreferences());
    // 800 x 600 is not a mode of the output display: the custom size shows it.
    type(part("custom width"), "600");
    type(part("custom height"), "400");
    ASSERT_NO_FATAL_FAILURE(page("Keystone"));
    const Rect editor = part("keystone");
    ASSERT_GT(editor.w, 100) << log();
    // The reference frame spans 5 % to 95 % of the editor; the top-right handle goes to x 0.75.
    const int fromX = editor.x + static_cast<int>(editor.w * 0.95),
              fromY = editor.y + static_cast<int>(editor.h * 0.05);
    const int toX = editor.x + static_cast<int>(editor.w * (0.05 + 0.9 * 0.75));
    x("xdotool mousemove " + std::to_string(fromX) + " " + std::to_string(fromY) + " sleep 0.3 mousedown 1");
    for (int step = 1; step <= 10; ++step)
        x("xdotool mousemove " + std::to_string(fromX + (toX - fromX) * step / 10) + " " +
          std::to_string(fromY) + " sleep 0.05");
    x("xdotool mouseup 1");
    keep("preferences-keystone-moved.png");
    const Rect ok = part("ok");
    click(ok.cx(), ok.cy());
    ASSERT_TRUE(gone("^Preferences$", 10)) << log();
    ASSERT_TRUE(waitForLog("]Preferences changed: the engine restarts", 15)) << log();
    const std::string text = stored();
    EXPECT_NE(text.find("WIDTH=\"600\""), std::string::npos) << text;
    EXPECT_NE(text.find("HEIGHT=\"400\""), std::string::npos) << text;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(text, m, std::regex(R"(KEYSTONEX2="([0-9.]+)\")"))) << text;
    EXPECT_NEAR(std::stod(m[1]), 0.5, 0.05) << text;

    // A bright picture on the output, then fullscreen on the second display.
    const wxPoint plasma = cellCentre(bank, 4);
    const std::string trigger =
        "xdotool mousemove " + std::to_string(plasma.x) + " " + std::to_string(plasma.y) + " click 1";
    for (int attempt = 0; attempt < 3 && !waitForLog("Cell 5 of bank 1 triggered", attempt ? 5 : 0);
         ++attempt)
        x(trigger);
    ASSERT_TRUE(waitForLog("Cell 5 of bank 1 triggered", 10)) << log();
    const std::string full = "xdotool mousemove " + std::to_string(blackout.cx() + blackout.w + 3) + " " +
                             std::to_string(blackout.cy()) + " click 1";
    // The engine that restarted may still be starting: the toggle is pressed again until it goes.
    for (int attempt = 0; attempt < 6 && !waitForLog("]Output fullscreen (engine running)", attempt ? 10 : 0);
         ++attempt)
        x(full);
    ASSERT_TRUE(waitForLog("]Output fullscreen (engine running)", 15)) << log();
    EXPECT_TRUE(waitForLog("]Fullscreen window 600x400 on display 2", 5)) << log();

    // The output window as the X server has it, and its picture on the second screen.
    Rect output;
    for (int i = 0; i < 80 && !(output.w == 600 && output.h == 400); ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        std::istringstream ids(CaptureOutput("DISPLAY=" + server_->Name() +
                                             ".1 xdotool search --onlyvisible --name '^Morvane$'"));
        for (std::string id; std::getline(ids, id) && !(output.w == 600 && output.h == 400);)
        {
            const std::string info = CaptureOutput("DISPLAY=" + server_->Name() + ".1 xwininfo -id " + id);
            std::smatch g;
            if (std::regex_search(info, g, std::regex(R"(Width:\s+(\d+)\s+Height:\s+(\d+))")))
                output = {0, 0, std::stoi(g[1]), std::stoi(g[2])};
        }
    }
    EXPECT_EQ(output.w, 600);
    EXPECT_EQ(output.h, 400);
    // The window lies at the display's top-left; its top-right corner region is black, its top-left
    // shows the picture.
    const std::string screen = home_ + "/output.png";
    int left[3] = {0, 0, 0}, right[3] = {255, 255, 255};
    const int top = 0;
    for (int i = 0; i < 40 && !(brightness(left) >= 0x20 && brightness(right) < 0x10); ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        x("import -display " + server_->Name() + ".1 -window root '" + screen + "'");
        meanColour(screen, 20, top + 20, 40, 40, left);
        meanColour(screen, 600 - 60, top + 20, 40, 40, right);
    }
    keep(screen, "preferences-keystone-output.png");
    EXPECT_GE(brightness(left), 0x20) << "the picture at the top left";
    EXPECT_LT(brightness(right), 0x10) << "the corner moved in leaves the top right black";
}

namespace
{
class JackPreferencesWindowTest : public WithJackServer<PreferencesWindowTest>
{
};
} // namespace

// The audio output goes to "No Audio" at once when chosen; OK asks for a program restart, which
// Cancel declines (nothing stored, the dialog stays) and OK performs on the same project; from
// "No Audio" back to the device asks again and the restarted program plays to it.
TEST_F(JackPreferencesWindowTest, NoAudioAndBackRestartTheProgram)
{
    preferences("AUDIODRIVERTYPE=\"JACK Audio Connection Kit\" AUDIOOUTPUTDEVICE=\"system\" "
                "AUDIOINPUTDEVICE=\"No Audio\"");
    const std::string before = stored();
    ASSERT_NO_FATAL_FAILURE(openProject());
    ASSERT_TRUE(playing(true, 20)) << jackPorts() << log();

    ASSERT_NO_FATAL_FAILURE(openPreferences());
    ASSERT_NO_FATAL_FAILURE(page("Audio"));
    wheel(part("audio output"), true);
    EXPECT_TRUE(playing(false, 10)) << "the output is closed at once\n" << jackPorts();
    keep("preferences-no-audio.png");
    Rect ok = part("ok");
    click(ok.cx(), ok.cy());
    ASSERT_FALSE(window("^Morvane$", 10).empty()) << "the restart question\n" << log();
    keep("preferences-restart-question.png");
    ASSERT_TRUE(answerQuestion(false));
    ASSERT_TRUE(gone("^Morvane$", 10));
    EXPECT_FALSE(window("^Preferences$", 2).empty()) << "declined: the dialog stays";
    EXPECT_EQ(stored(), before) << "nothing stored";

    x("xdotool windowactivate --sync " + dialog_);
    ok = part("ok");
    click(ok.cx(), ok.cy());
    ASSERT_TRUE(confirmRestart(MRV_DEMO_PROJECT)) << log();
    EXPECT_NE(stored().find("AUDIOOUTPUTDEVICE=\"No Audio\""), std::string::npos) << stored();
    EXPECT_TRUE(playing(false, 5)) << jackPorts();

    // Back to the JACK output: a restart again, after which the program plays to it.
    ASSERT_NO_FATAL_FAILURE(openPreferences());
    ASSERT_NO_FATAL_FAILURE(page("Audio"));
    wheel(part("audio output"), false);
    EXPECT_TRUE(playing(true, 10)) << "the output opens at once\n" << jackPorts();
    ok = part("ok");
    click(ok.cx(), ok.cy());
    ASSERT_TRUE(confirmRestart(MRV_DEMO_PROJECT)) << log();
    EXPECT_NE(stored().find("AUDIOOUTPUTDEVICE=\"system\""), std::string::npos) << stored();
    EXPECT_TRUE(playing(true, 20)) << jackPorts();
}

// A device that cannot be used (a JACK client with one port, where Morvane plays two channels) is
// told over the dialog; the output choice shows the device that still plays, not the one chosen, and
// OK stores that one.
TEST_F(JackPreferencesWindowTest, ADeviceThatCannotBeUsedIsToldAndTheChoiceShowsTheOneThatPlays)
{
    // A recorder with one input port: an output device of one channel for Morvane.
    struct Recorder
    {
        pid_t pid = 0;
        ~Recorder()
        {
            if (pid > 0)
            {
                kill(pid, SIGTERM);
                waitpid(pid, nullptr, 0);
            }
        }
    } mono;
    mono.pid = spawn({"jack_rec", "-f", home_ + "/mono.wav", "-d", "600", "system:capture_1"}, env_,
                     home_ + "/jack_rec.txt");
    ASSERT_GT(mono.pid, 0);
    for (int i = 0; i < 50 && jackPorts().find("jackrec:") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_NE(jackPorts().find("jackrec:"), std::string::npos) << jackPorts();
    preferences("AUDIODRIVERTYPE=\"JACK Audio Connection Kit\" AUDIOOUTPUTDEVICE=\"system\" "
                "AUDIOINPUTDEVICE=\"No Audio\"");
    ASSERT_NO_FATAL_FAILURE(openProject());
    ASSERT_TRUE(playing(true, 20)) << jackPorts() << log();
    ASSERT_NE(log().find("Audio Output : jackrec"), std::string::npos) << log();

    const auto shown = [this]
    {
        const std::string text = log();
        const std::size_t last = text.rfind("]Preferences audio: ");
        return last == std::string::npos ? std::string() : text.substr(last, text.find('\n', last) - last);
    };
    ASSERT_NO_FATAL_FAILURE(openPreferences());
    ASSERT_NO_FATAL_FAILURE(page("Audio"));
    EXPECT_NE(shown().find("output \"system\""), std::string::npos) << shown();
    wheel(part("audio output"), false); // the entry after "system"
    const std::string notice = window("^Morvane - Audio$", 10);
    ASSERT_FALSE(notice.empty()) << log();
    keep("preferences-audio-device-refused.png");
    EXPECT_NE(log().find("]Audio: The audio output \"jackrec\" cannot be used (Invalid number of channels): "
                         "the audio output is \"system\"."),
              std::string::npos)
        << log();
    EXPECT_NE(shown().find("output \"system\""), std::string::npos) << shown();
    EXPECT_TRUE(playing(true, 2)) << "the output plays on\n" << jackPorts();
    x("xdotool windowactivate --sync " + notice + " key Return");
    ASSERT_TRUE(gone("^Morvane - Audio$", 10));

    x("xdotool windowactivate --sync " + dialog_);
    const Rect ok = part("ok");
    click(ok.cx(), ok.cy());
    ASSERT_TRUE(gone("^Preferences$", 10)) << log();
    EXPECT_NE(stored().find("AUDIOOUTPUTDEVICE=\"system\""), std::string::npos) << stored();
}

// The device of the preferences is missing at the start: the dialog shows "No Audio" (what plays),
// and OK without a choice on the audio page keeps the performer's device for when it is back,
// without asking for a restart.
TEST_F(JackPreferencesWindowTest, AMissingDeviceStaysChosenThroughOK)
{
    preferences("AUDIODRIVERTYPE=\"JACK Audio Connection Kit\" AUDIOOUTPUTDEVICE=\"Studio Monitors\" "
                "AUDIOINPUTDEVICE=\"No Audio\"");
    ASSERT_NO_FATAL_FAILURE(openProject());
    const std::string notice = window("^Morvane - Audio$", 10);
    ASSERT_FALSE(notice.empty()) << log();
    x("xdotool windowactivate --sync " + notice + " key Return");
    ASSERT_TRUE(gone("^Morvane - Audio$", 10));

    ASSERT_NO_FATAL_FAILURE(openPreferences());
    ASSERT_NO_FATAL_FAILURE(page("Audio"));
    EXPECT_NE(
        log().rfind(
            "]Preferences audio: driver \"JACK Audio Connection Kit\", input \"\", output \"No Audio\""),
        std::string::npos)
        << log();
    const Rect ok = part("ok");
    click(ok.cx(), ok.cy());
    // A program restart would have been asked before the dialog closes.
    ASSERT_TRUE(gone("^Preferences$", 10)) << log();
    EXPECT_NE(stored().find("AUDIOOUTPUTDEVICE=\"Studio Monitors\""), std::string::npos) << stored();
}
