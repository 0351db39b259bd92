// The mapping program started from Morvane as a performer starts it: with the outputs going through
// the mapping program, View > "Edit in Tessaplanar" starts Tessaplanar from the program folder; its
// window shows, the two programs connect through the shared-memory link, and Tessaplanar saves its
// mapping in the working folder the two share when it is closed, while Morvane goes on.
#include "WindowSession.h"

#include <csignal>
#include <fstream>
#include <regex>

using namespace windowtest;

namespace
{
bool IsRed(const int c[3])
{
    return c[0] >= 0xA0 && c[1] < 0x50 && c[2] < 0x50;
}
bool IsBlue(const int c[3])
{
    return c[2] >= 0xA0 && c[0] < 0x50 && c[1] < 0x50;
}
bool IsBlack(const int c[3])
{
    return brightness(c) < 0x18;
}
bool IsGrey(const int c[3])
{
    return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}) < 0x30 && brightness(c) >= 0x20;
}

// The projector's colours at six points of a movie warped into a trapezoid, the whole width at the
// bottom and half of it at the top (see ProjectorLookAt).
struct ProjectorLook
{
    int red[3], blueDown[3], outsideUp[3], insideDown[3], corner[3], blueUp[3];
};

// The movie with its red left quarter, warped.
bool ShowsTheWarpedMovie(const ProjectorLook& look)
{
    return IsRed(look.red) && IsBlue(look.blueDown) && IsRed(look.insideDown) && IsBlue(look.blueUp) &&
           IsBlack(look.outsideUp) && IsBlack(look.corner);
}

std::string Describe(const ProjectorLook& look)
{
    std::string text;
    for (const int* c : {look.red, look.blueDown, look.outsideUp, look.insideDown, look.corner, look.blueUp})
        text += std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]) + "  ";
    return text;
}

// Where the menu bar puts the View title (GTK's default theme at its default font).
constexpr int kViewTitleX = 156;
constexpr int kEntryHeight = 253; // tenths of a pixel, separators included

class MappingProgramWindowTest : public MorvaneWindowTest
{
protected:
    void TearDown() override
    {
        if (mapper_ > 0)
            kill(mapper_, SIGKILL);
        MorvaneWindowTest::TearDown();
        if (holder_ > 0)
        {
            kill(holder_, SIGKILL);
            waitpid(holder_, nullptr, 0);
        }
    }
    // The link's segment has one fixed name: the two programs get a /dev/shm of their own, so that
    // programs beside this test neither meet them nor are met.
    void startMorvane(const std::string& project = MRV_DEMO_PROJECT)
    {
        preferences("DISPLAYOUTPUTMODE=\"1\"");
        program_ = spawn({"unshare", "-rm", "sh", "-c", "mount -t tmpfs tmpfs /dev/shm && exec \"$0\" \"$@\"",
                          MRV_PROGRAM, project},
                         env_, home_ + "/program.txt");
        ASSERT_NO_FATAL_FAILURE(waitForStart(project));
    }
    // The mapping program's window, once it shows ("" until then).
    std::string mapperWindow()
    {
        const std::vector<std::string> shown = findWindows("--onlyvisible --name '^Zentil Tessaplanar$'");
        return shown.empty() ? std::string() : shown.front();
    }
    static bool ended(pid_t pid)
    {
        // A child of Morvane: gone, or a zombie until Morvane collects it.
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const std::size_t close = text.rfind(')');
        return text.empty() || (close != std::string::npos && text.compare(close, 3, ") Z") == 0);
    }
    std::string mapperLog() const { return ReadWholeFile(home_ + "/state/Zentil/Tessaplanar/log.txt"); }
    // View > "Edit in Tessaplanar" (the View menu by its title, then its tenth and last entry); the
    // mapping program's window once it shows, and its process.
    std::string editInTessaplanar()
    {
        Rect menuBar;
        if (!parseRect(log(), "menu bar", menuBar))
            return std::string();
        const int left = menuBar.x + kViewTitleX, top = menuBar.cy();
        x("xdotool mousemove " + std::to_string(left) + " " + std::to_string(top) +
          " sleep 0.3 click 1 sleep 0.8");
        x("xdotool mousemove " + std::to_string(left + 40) + " " +
          std::to_string(top + 10 * kEntryHeight / 10) + " sleep 0.3 click 1");
        std::string window;
        for (int i = 0; i < 600 && window.empty(); ++i)
        {
            window = mapperWindow();
            if (window.empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (!window.empty())
            mapper_ = static_cast<pid_t>(std::atoi(
                CaptureOutput("DISPLAY=" + server_->Name() + " xdotool getwindowpid " + window).c_str()));
        return window;
    }
    // Morvane's window above the mapping program's, which opens over it.
    void raiseMorvane()
    {
        for (const std::string& window :
             findWindows("--onlyvisible --pid " + std::to_string(program_) + " --name '^Zentil Morvane'"))
            x("xdotool windowactivate --sync " + window + " >/dev/null 2>&1");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    // Ctrl+Q on the mapping program's window until it has ended.
    void quitTessaplanar(const std::string& window)
    {
        for (int attempt = 0; attempt < 5 && !ended(mapper_); ++attempt)
        {
            x("xdotool windowactivate --sync " + window + " windowfocus --sync " + window +
              " key --clearmodifiers ctrl+q");
            for (int i = 0; i < 40 && !ended(mapper_); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    // A /dev/shm of the test's own that outlives either program: a process waits in a mount
    // namespace made for it, and each program is started inside that namespace, so that Morvane can
    // be quit and started again while Tessaplanar runs.
    void makeNamespace()
    {
        const std::string ready = home_ + "/namespace-ready";
        holder_ = spawn({"unshare", "-rm", "sh", "-c",
                         "mount -t tmpfs tmpfs /dev/shm && touch '" + ready + "' && exec sleep 100000"},
                        env_, home_ + "/namespace.txt");
        for (int i = 0; i < 200 && !std::filesystem::exists(ready); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(std::filesystem::exists(ready)) << ReadWholeFile(home_ + "/namespace.txt");
    }
    std::string inNamespace() const
    {
        return "nsenter -t " + std::to_string(holder_) + " -U -m --preserve-credentials ";
    }
    // Morvane on `project` inside the namespace (its log starts afresh each run).
    void startMorvaneInNamespace(const std::string& project)
    {
        program_ = spawn({"nsenter", "-t", std::to_string(holder_), "-U", "-m", "--preserve-credentials",
                          MRV_PROGRAM, project},
                         env_, home_ + "/program.txt");
        ASSERT_NO_FATAL_FAILURE(waitForStart(project));
    }
    // Ctrl+Q on Morvane's main window (titled "<project> - Morvane <version>"); it ends by itself with
    // status 0. The key goes to the focused window, so it is given again until the program says it
    // closes.
    void quitMorvane()
    {
        const std::vector<std::string> windows =
            findWindows("--all --onlyvisible --pid " + std::to_string(program_) + " --name ' - Morvane '");
        ASSERT_FALSE(windows.empty()) << "no window of Morvane";
        const std::string window = windows.front();
        for (int attempt = 0; attempt < 5 && !waitForLog("]Closing the application", attempt ? 3 : 0);
             ++attempt)
            x("xdotool windowactivate --sync " + window + " windowfocus --sync " + window +
              " key --clearmodifiers ctrl+q");
        ASSERT_TRUE(waitForLog("]Closing the application", 3)) << "Ctrl+Q did not reach Morvane\n" << log();
        int status = -1;
        pid_t ended = 0;
        for (int i = 0; i < 400 && ended != program_; ++i)
        {
            ended = waitpid(program_, &status, WNOHANG);
            if (ended != program_)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_EQ(ended, program_) << "Morvane still runs 20 s after Ctrl+Q\n" << log();
        program_ = 0;
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log();
    }
    // Ctrl+F on the mapping program's window: its output fills the projector.
    void fullscreenTessaplanar(const std::string& window)
    {
        x("xdotool windowactivate --sync " + window + " windowfocus --sync " + window +
          " key --clearmodifiers ctrl+f");
    }
    // Where the projector's fullscreen output is shot.
    std::string projectorShot() const { return home_ + "/projector.png"; }
    // The projector's output shot, and its colours at the points of ProjectorLook.
    bool lookAtProjector(ProjectorLook& look)
    {
        // Canvas coordinates (-1..1, y up) on the projector's pixels.
        const auto at = [](double cx, double cy)
        { return wxPoint(int((cx + 1) * 320), int((1 - cy) * 240)); };
        // At height y the trapezoid spans |x| <= 0.75 - 0.25 y; the movie's red quarter ends at its
        // column 0.25: x = -0.5 (0.75 - 0.25 y), -0.3125 at y 0.5 and -0.4375 at y -0.5. So the same x
        // of -0.375 is red in the upper half and blue in the lower half (an unwarped surface would
        // show one colour at both), and x -0.7 is inside at the bottom (in the red quarter, column 0.1)
        // but outside at the top.
        const wxPoint redUp = at(-0.375, 0.5), blueDown = at(-0.375, -0.5), outsideUp = at(-0.7, 0.5),
                      insideDown = at(-0.7, -0.5), corner = at(-0.9, 0.9), blueUp = at(0.3, 0.5);
        const std::string output = projectorShot();
        x("import -display " + server_->Name() + ".1 -window root '" + output + "'");
        return pixel(output, redUp.x, redUp.y, look.red) &&
               pixel(output, blueDown.x, blueDown.y, look.blueDown) &&
               pixel(output, outsideUp.x, outsideUp.y, look.outsideUp) &&
               pixel(output, insideDown.x, insideDown.y, look.insideDown) &&
               pixel(output, corner.x, corner.y, look.corner) &&
               pixel(output, blueUp.x, blueUp.y, look.blueUp);
    }
    // Up to `tries` looks at the projector, a quarter of a second apart, until one `shows`.
    template <class Shows> bool watchProjector(int tries, ProjectorLook& look, Shows shows)
    {
        bool seen = false;
        for (int i = 0; i < tries && !seen; ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            seen = lookAtProjector(look) && shows(look);
        }
        return seen;
    }
    // Whether Morvane's log says it connected to Tessaplanar `times` times, within a minute.
    bool waitForConnections(int times)
    {
        for (int i = 0; i < 600 && CountOccurrences(log(), "IPC: Connected to Tessaplanar!") < times; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return CountOccurrences(log(), "IPC: Connected to Tessaplanar!") == times;
    }
    // Until the mapping program's log says its engine was launched (30 s at the most).
    void waitForTheMappingEngine()
    {
        for (int i = 0; i < 300 && mapperLog().find("Launched engine") == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // A first start of the mapping program writes its mapping (a default surface on the projector's
    // group); the surface is then warped into the trapezoid and the program started again, whose
    // window `window` is.
    void startTessaplanarOnATrapezoid(std::string& window)
    {
        window = editInTessaplanar();
        ASSERT_FALSE(window.empty()) << "no Tessaplanar window\n" << log() << mapperLog();
        ASSERT_TRUE(waitForLog("IPC: Connected to Tessaplanar!", 60)) << log() << mapperLog();
        waitForTheMappingEngine();
        quitTessaplanar(window);
        ASSERT_TRUE(ended(mapper_)) << mapperLog();
        const std::string mapping = home_ + "/data/Zentil/Morvane/Tessaplanar/Mapping.xml";
        ASSERT_EQ(0, RunCommand("python3 '" MRV_WARPED_MAPPING "' '" + mapping + "'"))
            << ReadWholeFile(mapping);
        ASSERT_TRUE(waitForLog("Mapping program gone: its toggle is off", 30)) << log();
        window = editInTessaplanar();
        ASSERT_FALSE(window.empty()) << "Tessaplanar did not start a second time\n" << log();
        ASSERT_TRUE(waitForConnections(2)) << log();
        waitForTheMappingEngine();
    }
    // A click on the bank's first cell, with Morvane raised over the mapping program's window; once
    // more when the log does not say it triggered.
    void triggerFirstCellOverTheMappingProgram(const Rect& bank)
    {
        const wxPoint first = cellCentre(bank, 0);
        const std::string cell =
            "xdotool mousemove " + std::to_string(first.x) + " " + std::to_string(first.y) + " click 1";
        raiseMorvane();
        x(cell);
        if (!waitForLog("Cell 1 of bank 1 triggered", 10))
        {
            raiseMorvane();
            x(cell);
        }
        ASSERT_TRUE(waitForLog("Cell 1 of bank 1 triggered", 10)) << log();
    }
    // Whether the projector's centre shows both colours of the blinking clip (red and blue, half a
    // second each) within a few seconds: the picture moves. `seen` says what it showed.
    bool projectorMoves(std::string& seen)
    {
        const std::string output = projectorShot();
        bool red = false, blue = false;
        seen.clear();
        for (int i = 0; i < 20 && !(red && blue); ++i)
        {
            x("import -display " + server_->Name() + ".1 -window root '" + output + "'");
            int c[3];
            if (!pixel(output, 320, 240, c))
                continue;
            red = red || IsRed(c);
            blue = blue || IsBlue(c);
            seen += std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]) + " ";
            std::this_thread::sleep_for(std::chrono::milliseconds(120));
        }
        return red && blue;
    }
    // The frame number of Morvane's link output (its zone's server "_<pid>_<zone>"), as
    // `framesharing list` gives it inside the namespace; 0 while it is not listed.
    unsigned long long linkFrame()
    {
        const std::string servers = CaptureOutput(inNamespace() + MRV_FRAMESHARING " list");
        std::smatch m;
        if (!std::regex_search(servers, m,
                               std::regex("\"_" + std::to_string(program_) +
                                          "_[0-9-]+\" app \"Morvane\" .* frame ([0-9]+)")))
            return 0;
        return std::stoull(m[1]);
    }
    // Whether the link output's frame number moves within `seconds`: the mapping program reads it.
    // `frames` says which numbers it showed.
    bool linkMoves(int seconds, std::string& frames)
    {
        unsigned long long first = linkFrame();
        frames = std::to_string(first);
        for (int i = 0; i < seconds * 10; ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const unsigned long long now = linkFrame();
            frames += " " + std::to_string(now);
            if (first && now > first)
                return true;
            first = first ? first : now; // not listed yet at the first look
        }
        return false;
    }

    // A project whose first cell plays a 320 x 240 clip made by ffmpeg from the lavfi source
    // `picture`, with the eight layers sending their output to the mapping; its path.
    std::string movieProject(const std::string& name, const std::string& picture)
    {
        const std::string movie = home_ + "/" + name + ".mp4", project = home_ + "/" + name + ".lx";
        EXPECT_EQ(0, RunCommand("ffmpeg -v error -y -f lavfi -i \"" + picture +
                                "\" -c:v mpeg4 -q:v 2 -g 25 '" + movie + "'"));
        EXPECT_EQ(0, RunCommand("'" MRV_LXDEMO "' '" + project + "' '" + movie + "' > /dev/null"));
        layersOutputToTheMapping();
        return project;
    }

    pid_t mapper_ = 0;
    pid_t holder_ = 0;
};
} // namespace

TEST_F(MappingProgramWindowTest, EditInTessaplanarStartsItAndTheLinkConnects)
{
    ASSERT_NO_FATAL_FAILURE(startMorvane());
    std::string window = editInTessaplanar();
    ASSERT_FALSE(window.empty()) << "no Tessaplanar window\n" << log() << mapperLog();
    ASSERT_GT(mapper_, 0);
    EXPECT_TRUE(waitForLog("IPC: Connected to Tessaplanar!", 60)) << log() << mapperLog();
    // The link opens before Tessaplanar's engine starts.
    for (int i = 0; i < 300 && mapperLog().find("Launched engine") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::string started = mapperLog();
    EXPECT_NE(started.find("Launched engine"), std::string::npos) << started;
    EXPECT_EQ(started.find("another server is connected"), std::string::npos) << started;
    std::this_thread::sleep_for(std::chrono::seconds(2)); // its editors' first frames, for the picture
    keep("mapping-program.png");

    // Ctrl+Q on Tessaplanar's window: it saves the mapping where Morvane reads it, and Morvane runs on.
    quitTessaplanar(window);
    EXPECT_TRUE(ended(mapper_)) << mapperLog();
    const std::string mapping = ReadWholeFile(home_ + "/data/Zentil/Morvane/Tessaplanar/Mapping.xml");
    EXPECT_EQ(mapping.rfind("<TESSAPLANAR version=\"5.1\">", 0), 0u) << mapping.substr(0, 200);
    EXPECT_NE(mapping.find("NAME=\"Default Surface"), std::string::npos)
        << "a default surface on the projector\n"
        << mapping;
    EXPECT_TRUE(std::filesystem::exists(home_ + "/config/Zentil/TessaplanarMRV.ini"));
    EXPECT_EQ(waitpid(program_, nullptr, WNOHANG), 0) << "Morvane runs\n" << log();

    // The menu entry follows the link: unchecked once Tessaplanar has gone, so the same entry
    // starts it again (it stayed checked, and the second click only unchecked it).
    ASSERT_TRUE(waitForLog("Mapping program gone: its toggle is off", 30)) << log();
    window = editInTessaplanar();
    ASSERT_FALSE(window.empty()) << "Tessaplanar did not start a second time\n" << log();
    EXPECT_TRUE(waitForConnections(2)) << log();
}

// A termination request that comes while a message box waits for an answer (here the warning that
// fullscreen needs a display enabled in the mapping program) cancels the box and closes the program
// as at the end of a session: it ends by itself with status 0, as without a dialog.
TEST_F(MappingProgramWindowTest, ATerminationRequestDuringAMessageBoxCancelsItAndCloses)
{
    ASSERT_NO_FATAL_FAILURE(startMorvane());
    Rect blackout;
    ASSERT_TRUE(parseRect(log(), "blackout", blackout)) << log();
    // The fullscreen switch is right of the blackout switch.
    const auto boxShown = [this] { return windowShown("^Zentil Morvane$"); };
    for (int attempt = 0; attempt < 3 && !boxShown(); ++attempt)
    {
        x("xdotool mousemove " + std::to_string(blackout.cx() + blackout.w + 3) + " " +
          std::to_string(blackout.cy()) + " click 1");
        for (int i = 0; i < 100 && !boxShown(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(boxShown()) << log();
    keep("termination-message-box.png");
    int status = 0;
    ASSERT_TRUE(endProgram(20, status)) << "still running 20 s after the request\n" << log();
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string text = log();
    EXPECT_NE(text.find("Termination: cancelling the open dialogs first"), std::string::npos) << text;
    EXPECT_NE(text.find("]LXApplication::Close"), std::string::npos) << text;
}

// Morvane and Tessaplanar together as a performer uses them: a movie cell triggered in Morvane shows
// on Tessaplanar's fullscreen output through a warped surface (a trapezoid, the whole width at the
// bottom and half of it at the top), Morvane's blackout blacks it out and back, and when Morvane
// stops the mapping program's companion source turns black while it goes on running.
TEST_F(MappingProgramWindowTest, AMovieCellShowsWarpedOnTheMappingProgramsFullscreenOutput)
{
    // A movie whose left quarter is red and the rest blue, as the first cell of a project, with the
    // eight layers sending their output to the mapping.
    const std::string project = movieProject(
        "Quarter", "color=c=blue:s=320x240:r=25:d=60,drawbox=x=0:y=0:w=80:h=240:color=red:t=fill");
    ASSERT_NO_FATAL_FAILURE(startMorvane(project));
    std::string window;
    ASSERT_NO_FATAL_FAILURE(startTessaplanarOnATrapezoid(window));

    // The movie cell plays in Morvane.
    Rect bank, blackout;
    ASSERT_TRUE(parseRect(log(), "matrix bank", bank)) << log();
    ASSERT_TRUE(parseRect(log(), "blackout", blackout)) << log();
    ASSERT_NO_FATAL_FAILURE(triggerFirstCellOverTheMappingProgram(bank));

    // Fullscreen in the mapping program (Ctrl+F): its output covers the 640 x 480 projector.
    fullscreenTessaplanar(window);
    ProjectorLook look{};
    bool shown = watchProjector(80, look, ShowsTheWarpedMovie);
    keep(projectorShot(), "companion-projector.png");
    keep("companion-morvane.png");
    ASSERT_TRUE(shown) << "red up, blue down, black outside up, red inside down, black corner, blue up: "
                       << Describe(look) << "\n"
                       << mapperLog();

    // Morvane's blackout reaches the projector, and its end brings the movie back.
    raiseMorvane();
    x("xdotool mousemove " + std::to_string(blackout.cx()) + " " + std::to_string(blackout.cy()) +
      " click 1");
    ASSERT_TRUE(waitForLog("]Blackout on", 10)) << log();
    const bool dark = watchProjector(
        40, look, [](const ProjectorLook& l) { return IsBlack(l.red) && IsBlack(l.blueDown); });
    EXPECT_TRUE(dark) << Describe(look);
    x("xdotool mousemove " + std::to_string(blackout.cx()) + " " + std::to_string(blackout.cy()) +
      " click 1");
    shown = watchProjector(40, look, ShowsTheWarpedMovie);
    EXPECT_TRUE(shown) << "after the blackout: " << Describe(look);

    // Morvane stops: its companion source goes, Morvane's picture with it, and the surface takes the
    // pool's first listed source (the built-in test card, grey); the mapping program goes on.
    int status = 0;
    ASSERT_TRUE(endProgram(20, status)) << "Morvane still runs 20 s after the request\n" << log();
    const bool card = watchProjector(60, look,
                                     [](const ProjectorLook& l)
                                     {
                                         return IsGrey(l.red) && IsGrey(l.blueDown) && IsGrey(l.blueUp) &&
                                                IsBlack(l.outsideUp) && IsBlack(l.corner);
                                     });
    keep(projectorShot(), "companion-gone-projector.png");
    EXPECT_TRUE(card) << "after Morvane stopped: " << Describe(look) << "\n" << mapperLog();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(kill(mapper_, 0), 0) << "the mapping program ended with Morvane\n" << mapperLog();
    EXPECT_FALSE(ended(mapper_)) << mapperLog();
}

// Either program quit and started again, in either order, while a clip plays: each time, within
// two seconds of both running, Morvane's link output is read again (its frame number moves) and the
// clip moves on Tessaplanar's fullscreen output (both colours of a clip blinking red and blue read
// back at the projector's centre).
TEST_F(MappingProgramWindowTest, TheLinkComesBackWhenEitherProgramIsStartedAgain)
{
    const std::string project =
        movieProject("Blink", "color=c=red:s=320x240:r=25:d=600,drawbox=x=0:y=0:w=320:h=240:color=blue:"
                              "t=fill:enable='lt(mod(t\\,1)\\,0.5)'");
    preferences("DISPLAYOUTPUTMODE=\"1\"");
    ASSERT_NO_FATAL_FAILURE(makeNamespace());
    ASSERT_NO_FATAL_FAILURE(startMorvaneInNamespace(project));
    // The clip's cell, where each run of Morvane lays it out.
    Rect bank;
    ASSERT_TRUE(parseRect(log(), "matrix bank", bank)) << log();
    const auto play = [&]
    {
        raiseMorvane();
        ASSERT_TRUE(trigger(bank, 0)) << log();
    };
    // The mapping program from the View menu, its output fullscreen on the projector.
    // (Its log goes on from run to run.)
    const auto openTessaplanar = [&](std::string& window)
    {
        const int launched = CountOccurrences(mapperLog(), "Launched engine");
        window = editInTessaplanar();
        ASSERT_FALSE(window.empty()) << "no Tessaplanar window\n" << log() << mapperLog();
        for (int i = 0; i < 300 && CountOccurrences(mapperLog(), "Launched engine") == launched; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_GT(CountOccurrences(mapperLog(), "Launched engine"), launched) << mapperLog();
    };
    std::string window, seen;
    ASSERT_NO_FATAL_FAILURE(play());
    ASSERT_NO_FATAL_FAILURE(openTessaplanar(window));
    std::string frames;
    EXPECT_TRUE(linkMoves(2, frames)) << "the link output's frames: " << frames << "\n" << mapperLog();
    fullscreenTessaplanar(window);
    EXPECT_TRUE(projectorMoves(seen)) << seen << "\n" << mapperLog();
    keep(home_ + "/projector.png", "link-first.png");

    // Tessaplanar quit with Ctrl+Q and opened again the same way, twice.
    for (int round = 0; round < 2; ++round)
    {
        const int gone = CountOccurrences(log(), "Mapping program gone: its toggle is off");
        quitTessaplanar(window);
        ASSERT_TRUE(ended(mapper_)) << mapperLog();
        for (int i = 0; i < 100 && CountOccurrences(log(), "Mapping program gone: its toggle is off") == gone;
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_GT(CountOccurrences(log(), "Mapping program gone: its toggle is off"), gone) << log();
        ASSERT_NO_FATAL_FAILURE(openTessaplanar(window)) << round;
        EXPECT_TRUE(linkMoves(2, frames))
            << "round " << round << ": the link output's frames: " << frames << "\n"
            << mapperLog();
        fullscreenTessaplanar(window);
        EXPECT_TRUE(projectorMoves(seen)) << "round " << round << ": " << seen << "\n" << mapperLog();
    }
    keep(home_ + "/projector.png", "link-tessaplanar-again.png");

    // Morvane quit with Ctrl+Q and started again while Tessaplanar runs on, twice.
    for (int round = 0; round < 2; ++round)
    {
        ASSERT_NO_FATAL_FAILURE(quitMorvane()) << round;
        EXPECT_FALSE(ended(mapper_)) << "Tessaplanar ended with Morvane";
        ASSERT_NO_FATAL_FAILURE(startMorvaneInNamespace(project)) << round;
        ASSERT_TRUE(waitForLog("IPC: Connected to Tessaplanar!", 10)) << round << "\n" << log();
        // A zone is drawn, and so published, while something plays in it.
        ASSERT_NO_FATAL_FAILURE(play()) << round;
        EXPECT_TRUE(linkMoves(2, frames))
            << "round " << round << ": the link output's frames: " << frames << "\n"
            << log();
        EXPECT_TRUE(projectorMoves(seen)) << "round " << round << ": " << seen << "\n" << mapperLog();
    }
    keep(home_ + "/projector.png", "link-morvane-again.png");
}

// A project load abandoned at the missing-file question while the mapping program runs linked:
// the window is left with an empty, untitled project (its banks shown), the mapping program goes
// on, and the clip's project opened again plays through the link onto the projector as before.
TEST_F(MappingProgramWindowTest, ALoadAbandonedWhileLinkedLeavesTheLinkToTheNextProject)
{
    if (system("command -v xclip >/dev/null") != 0)
        GTEST_SKIP() << "xclip is not installed";
    const std::string project =
        movieProject("Blink", "color=c=red:s=320x240:r=25:d=600,drawbox=x=0:y=0:w=320:h=240:color=blue:"
                              "t=fill:enable='lt(mod(t\\,1)\\,0.5)'");
    const std::string gone = home_ + "/gone.lx";
    std::ofstream(gone) << "<Morvane version=\"2.2.1\"><PROJECT VERSION=\"2\"><LIBRARY><FILE PATH=\"" << home_
                        << "/moved/Blink.mp4\"/></LIBRARY></PROJECT></Morvane>";
    preferences("DISPLAYOUTPUTMODE=\"1\"");
    ASSERT_NO_FATAL_FAILURE(makeNamespace());
    ASSERT_NO_FATAL_FAILURE(startMorvaneInNamespace(project));
    Rect bank;
    ASSERT_TRUE(parseRect(log(), "matrix bank", bank)) << log();
    ASSERT_TRUE(parseRect(log(), "menu bar", menuBar_)) << log();
    raiseMorvane();
    ASSERT_TRUE(trigger(bank, 0)) << log();
    const std::string window = editInTessaplanar();
    ASSERT_FALSE(window.empty()) << "no Tessaplanar window\n" << log() << mapperLog();
    std::string frames, seen;
    ASSERT_TRUE(linkMoves(2, frames)) << "the link output's frames: " << frames << "\n" << mapperLog();
    fullscreenTessaplanar(window);
    ASSERT_TRUE(projectorMoves(seen)) << seen << "\n" << mapperLog();
    // The clip shows in its layer's strip.
    Rect strip;
    ASSERT_TRUE(parseRect(log(), "layer preview 8", strip)) << log();
    int rgb[3];
    raiseMorvane();
    EXPECT_TRUE(shows(
        wxPoint(strip.cx(), strip.cy()), [](const int c[3]) { return brightness(c) > 0x20; }, rgb))
        << rgb[0] << " " << rgb[1] << " " << rgb[2];

    // File > Open of a project whose media went, and Cancel at the question for it.
    raiseMorvane();
    choose(FileMenu, 2);
    answerFileChooser(gone, "]Load project " + gone);
    ASSERT_TRUE(waitForWindow("Missing File", 30)) << log();
    ASSERT_TRUE(pressUntil("alt+c", "Missing File", "Zentil Morvane", 15)) << log();
    // The message that the file could not be loaded, answered once it takes keys.
    const auto messageShown = [&] { return windowShown("^Zentil Morvane$"); };
    for (int i = 0; i < 20 && messageShown(); ++i)
    {
        if (waitForWindow("Zentil Morvane", 1))
            x("xdotool key Return");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    ASSERT_FALSE(messageShown()) << log();
    ASSERT_TRUE(waitForWindow("Untitled - Morvane", 15)) << title() << "\n" << log();
    keep("abandoned-load.png");
    // The empty project's layers show nothing: the strip does not keep the clip's last picture.
    strip = placeOf("layer preview 8", strip);
    EXPECT_TRUE(shows(
        wxPoint(strip.cx(), strip.cy()), [](const int c[3]) { return brightness(c) < 0x10; }, rgb))
        << rgb[0] << " " << rgb[1] << " " << rgb[2];
    EXPECT_EQ(kill(program_, 0), 0) << log();
    EXPECT_FALSE(ended(mapper_)) << mapperLog();
    EXPECT_NE(log().find("was not loaded: the window holds an empty project"), std::string::npos) << log();

    // The clip's project again: its cell plays through the link.
    choose(FileMenu, 2);
    answerFileChooser(project, "]Project " + project + " opened");
    ASSERT_TRUE(waitForLog("]Project " + project + " opened", 30)) << log();
    ASSERT_TRUE(waitForLayoutAfter("]Project " + project + " opened", 30)) << log();
    ASSERT_TRUE(parseRect(log(), "matrix bank", bank)) << log();
    raiseMorvane();
    ASSERT_TRUE(trigger(bank, 0)) << log();
    EXPECT_TRUE(linkMoves(2, frames)) << "after the abandoned load: " << frames << "\n" << log();
    EXPECT_TRUE(projectorMoves(seen)) << "after the abandoned load: " << seen << "\n" << mapperLog();
    keep(home_ + "/projector.png", "link-after-abandoned-load.png");
}

// A zero-filled segment under the link's name (what a mapping program killed between sizing and
// initialising it leaves): Morvane starts as usual with the outputs through the mapping program,
// says why the link does not come up and removes it, and Tessaplanar then started from the View
// menu is linked.
TEST_F(MappingProgramWindowTest, AnUnfinishedSegmentNeitherHoldsUpTheStartNorTheLink)
{
    preferences("DISPLAYOUTPUTMODE=\"1\"");
    ASSERT_NO_FATAL_FAILURE(makeNamespace());
    ASSERT_EQ(0, RunCommand(inNamespace() + "truncate -s 524288 /dev/shm/Tessaplanar_SharedMemory"));
    ASSERT_NO_FATAL_FAILURE(startMorvaneInNamespace(MRV_DEMO_PROJECT));
    EXPECT_TRUE(
        waitForLog("IPC: the mapping link's segment Tessaplanar_SharedMemory is stale (its maker never "
                   "marked it initialised, and no mapping program holds it): removed",
                   5))
        << log();
    EXPECT_NE(RunCommand(inNamespace() + "test -e /dev/shm/Tessaplanar_SharedMemory"), 0) << "removed";
    const std::string window = editInTessaplanar();
    ASSERT_FALSE(window.empty()) << "no Tessaplanar window\n" << log() << mapperLog();
    EXPECT_TRUE(waitForLog("IPC: Connected to Tessaplanar!", 60)) << log() << mapperLog();
}
