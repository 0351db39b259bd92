// The mapping program started from Morvane as a performer starts it: with the outputs going through
// the mapping program, View > "Edit in Tessaplanar" starts Tessaplanar from the program folder; its
// window shows, the two programs connect through the shared-memory link, and Tessaplanar saves its
// mapping in the working folder the two share when it is closed, while Morvane goes on.
#include "WindowSession.h"

#include <csignal>
#include <fstream>

using namespace windowtest;

namespace
{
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
    }
    // The link's segment has one fixed name: the two programs get a /dev/shm of their own, so that
    // programs beside this test neither meet them nor are met.
    void startMorvane()
    {
        preferences("DISPLAYOUTPUTMODE=\"1\"");
        const std::string opened = std::filesystem::path(MRV_DEMO_PROJECT).filename().string() + " opened";
        program_ = spawn({"unshare", "-rm", "sh", "-c", "mount -t tmpfs tmpfs /dev/shm && exec \"$0\" \"$@\"",
                          MRV_PROGRAM, MRV_DEMO_PROJECT},
                         env_, home_ + "/program.txt");
        ASSERT_GT(program_, 0);
        ASSERT_TRUE(waitForLog("]Layout: window at", 60)) << log() << ReadWholeFile(home_ + "/program.txt");
        ASSERT_TRUE(waitForLog(opened, 60)) << log();
        ASSERT_TRUE(waitForLog("First frame on the output", 30)) << log();
        ASSERT_TRUE(waitForLayoutAfter(opened, 30)) << log();
    }
    // The mapping program's window, once it shows ("" until then).
    std::string mapperWindow()
    {
        return Trim(CaptureOutput(
            "DISPLAY=" + server_->Name() +
            " xdotool search --onlyvisible --name '^Zentil Tessaplanar$' 2>/dev/null | head -n1"));
    }
    static std::string Trim(std::string s)
    {
        while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
            s.pop_back();
        return s;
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

    pid_t mapper_ = 0;
};
} // namespace

TEST_F(MappingProgramWindowTest, EditInTessaplanarStartsItAndTheLinkConnects)
{
    ASSERT_NO_FATAL_FAILURE(startMorvane());
    Rect menuBar;
    ASSERT_TRUE(parseRect(log(), "menu bar", menuBar)) << log();
    // The View menu by its title, then its tenth and last entry, "Edit in Tessaplanar".
    const int left = menuBar.x + kViewTitleX, top = menuBar.cy();
    x("xdotool mousemove " + std::to_string(left) + " " + std::to_string(top) +
      " sleep 0.3 click 1 sleep 0.8");
    x("xdotool mousemove " + std::to_string(left + 40) + " " + std::to_string(top + 10 * kEntryHeight / 10) +
      " sleep 0.3 click 1");

    std::string window;
    for (int i = 0; i < 600 && window.empty(); ++i)
    {
        window = mapperWindow();
        if (window.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_FALSE(window.empty()) << "no Tessaplanar window\n" << log() << mapperLog();
    mapper_ = static_cast<pid_t>(
        std::atoi(CaptureOutput("DISPLAY=" + server_->Name() + " xdotool getwindowpid " + window).c_str()));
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
    for (int attempt = 0; attempt < 5 && !ended(mapper_); ++attempt)
    {
        x("xdotool windowactivate --sync " + window + " windowfocus --sync " + window +
          " key --clearmodifiers ctrl+q");
        for (int i = 0; i < 40 && !ended(mapper_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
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
    x("xdotool mousemove " + std::to_string(left) + " " + std::to_string(top) +
      " sleep 0.3 click 1 sleep 0.8");
    x("xdotool mousemove " + std::to_string(left + 40) + " " + std::to_string(top + 10 * kEntryHeight / 10) +
      " sleep 0.3 click 1");
    window.clear();
    for (int i = 0; i < 600 && window.empty(); ++i)
    {
        window = mapperWindow();
        if (window.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_FALSE(window.empty()) << "Tessaplanar did not start a second time\n" << log();
    mapper_ = static_cast<pid_t>(
        std::atoi(CaptureOutput("DISPLAY=" + server_->Name() + " xdotool getwindowpid " + window).c_str()));
    for (int i = 0; i < 600 && CountOccurrences(log(), "IPC: Connected to Tessaplanar!") < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(CountOccurrences(log(), "IPC: Connected to Tessaplanar!"), 2) << log();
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
    const auto boxShown = [this]
    {
        return RunCommand("DISPLAY=" + server_->Name() +
                          " xdotool search --onlyvisible --name '^Zentil Morvane$' >/dev/null 2>&1") == 0;
    };
    for (int attempt = 0; attempt < 3 && !boxShown(); ++attempt)
    {
        x("xdotool mousemove " + std::to_string(blackout.cx() + blackout.w + 3) + " " +
          std::to_string(blackout.cy()) + " click 1");
        for (int i = 0; i < 100 && !boxShown(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(boxShown()) << log();
    keep("termination-message-box.png");
    ASSERT_EQ(kill(program_, SIGTERM), 0);
    int status = 0;
    pid_t ended = 0;
    for (int i = 0; i < 200 && ended == 0; ++i)
    {
        ended = waitpid(program_, &status, WNOHANG);
        if (ended == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_EQ(ended, program_) << "still running 20 s after the request\n" << log();
    program_ = 0;
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string text = log();
    EXPECT_NE(text.find("Termination: cancelling the open dialogs first"), std::string::npos) << text;
    EXPECT_NE(text.find("]LXApplication::Close"), std::string::npos) << text;
}
