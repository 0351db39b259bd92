#include <gtest/gtest.h>

#include "Testing/OtherUser.h"
#include "Testing/TempHome.h"
#include "WindowSession.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <pwd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::stringstream s(text);
    std::string line;
    while (std::getline(s, line))
        out.push_back(line);
    return out;
}

// Runs the program with HOME and the XDG folders inside a temporary folder.
class MorvaneBootTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home_ = std::filesystem::temp_directory_path() / ("morvane-home-" + std::to_string(getpid()));
        std::filesystem::remove_all(home_);
        std::filesystem::create_directories(home_);
        // Runs without a project after the first would ask what to open: these start with the
        // last project instead.
        std::filesystem::create_directories(home_ / "config" / "Morvane");
        std::ofstream(home_ / "config" / "Morvane" / "Morvane_preferences.xml")
            << "<?xml version=\"1.0\"?>\n<MORVANE_preferences><DATA "
               "ALWAYSSTARTLASTPROJECT=\"1\"/></MORVANE_preferences>\n";
    }
    void TearDown() override { std::filesystem::remove_all(home_); }

    // The wait status of the finished program; with `signal`, the program gets it once its output
    // runs.
    int run(const std::vector<std::string>& extra, double* seconds = nullptr, int signal = 0)
    {
        std::vector<std::string> env = {
            "HOME=" + home_.string(), "XDG_CONFIG_HOME=" + (home_ / "config").string(),
            "XDG_DATA_HOME=" + (home_ / "data").string(), "XDG_STATE_HOME=" + (home_ / "state").string(),
            "XDG_CACHE_HOME=" + (home_ / "cache").string()};
        for (char** e = environ; *e; ++e)
        {
            std::string entry = *e;
            if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("XAUTHORITY=", 0) == 0 ||
                entry.rfind("PATH=", 0) == 0)
                env.push_back(entry);
        }
        std::vector<std::string> args = {MRV_PROGRAM};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv, envp;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        if (posix_spawn(&pid, MRV_PROGRAM, nullptr, nullptr, argv.data(), envp.data()) != 0)
            return -1;
        int status = 0;
        for (int i = 0; i < 60000; ++i)
        {
            if (signal && i % 50 == 0 &&
                ReadWholeFile(logFile()).find("First frame on the output") != std::string::npos)
            {
                kill(pid, signal);
                signal = 0;
            }
            if (waitpid(pid, &status, WNOHANG) == pid)
            {
                if (seconds)
                    *seconds =
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        ADD_FAILURE() << "the program did not close by itself";
        return -1;
    }

    std::filesystem::path logFile() const { return home_ / "state" / "Zentil" / "Morvane" / "log.txt"; }
    std::filesystem::path settingsFile() const
    {
        return home_ / "config" / "Morvane" / "Morvane_settings.xml";
    }

    std::filesystem::path mixerStateFile() const
    {
        return home_ / "config" / "Morvane" / "Morvane_mixer_state.xml";
    }
    // The mixer state is UTF-16LE with a byte-order mark; what these tests write and read of it
    // is ASCII.
    std::string readMixerState() const
    {
        const std::string wide = ReadWholeFile(mixerStateFile());
        std::string text;
        for (std::size_t i = 2; i + 1 < wide.size(); i += 2)
            text += wide[i];
        return text;
    }
    void writeMixerState(const std::string& text) const
    {
        std::string wide = "\xFF\xFE";
        for (char c : text)
            wide += std::string{c, '\0'};
        std::ofstream(mixerStateFile(), std::ios::binary) << wide;
    }

    std::filesystem::path home_;
};

const std::regex kEntry(R"(\[[^:\]]+:\d+-\d\d:\d\d:\d\d-\d\d/\d\d/\d{4}\].*)");
} // namespace

TEST_F(MorvaneBootTest, BootsLogsWritesSettingsAndClosesInOrder)
{
    int status = run({"-autoplay", "1"});
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);

    ASSERT_TRUE(std::filesystem::exists(logFile()));
    std::vector<std::string> log = lines(ReadWholeFile(logFile()));
    ASSERT_GE(log.size(), 4u);
    for (const std::string& line : log)
        EXPECT_TRUE(std::regex_match(line, kEntry)) << line;
    EXPECT_NE(log[0].find("Machine Name: "), std::string::npos) << log[0];
    EXPECT_NE(log[1].find("Machine Model: "), std::string::npos) << log[1];
    std::string text = ReadWholeFile(logFile());
    std::size_t started = text.find("Morvane 2.2.1 started (build ");
    std::size_t onExit = text.find("]BootApp::OnExit");
    std::size_t closed = text.find("]LXApplication::Close");
    ASSERT_NE(started, std::string::npos);
    ASSERT_NE(onExit, std::string::npos);
    ASSERT_NE(closed, std::string::npos);
    EXPECT_LT(started, onExit);
    EXPECT_LT(onExit, closed);
    // Every skin picture the window and its panels ask for is in the program folder.
    EXPECT_EQ(text.find("]Failed to load image "), std::string::npos)
        << text.substr(text.find("]Failed to load image "), 300);

    // On a machine without a sound card (and no JACK server) the audio service says so once.
    if (!std::filesystem::exists("/proc/asound/cards") ||
        ReadWholeFile("/proc/asound/cards").find("no soundcards") != std::string::npos)
    {
        std::size_t first = text.find("No Devices Available");
        EXPECT_NE(first, std::string::npos) << text;
        EXPECT_EQ(text.find("No Devices Available", first + 1), std::string::npos) << text;
        EXPECT_NE(text.find("Initialize time code"), std::string::npos);
    }

    // The settings file is UTF-16LE with a byte-order mark.
    std::string settings = ReadWholeFile(settingsFile());
    ASSERT_GE(settings.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(settings[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(settings[1]), 0xFE);
    EXPECT_TRUE(std::filesystem::is_directory(home_ / "config" / "Morvane"));
}

TEST_F(MorvaneBootTest, SecondRunStartsANewLogAndReadsTheSettingsOfTheFirst)
{
    ASSERT_EQ(run({"-autoplay", "1"}), 0);
    std::string first = ReadWholeFile(logFile());
    EXPECT_EQ(first.find("Previous start:"), std::string::npos);
    ASSERT_EQ(run({"-autoplay", "1"}), 0);
    std::string second = ReadWholeFile(logFile());
    EXPECT_NE(second.find("Previous start:"), std::string::npos);
    // A new log: one start and one end in it.
    EXPECT_EQ(CountOccurrences(second, "]Initializing application"), 1);
    EXPECT_EQ(CountOccurrences(second, "]LXApplication::Close"), 1);
    // The first run opened the demo project; told to start with the last project, the second run
    // opens it again without asking.
    EXPECT_NE(first.find("Demo Mixer.lx opened"), std::string::npos) << first;
    EXPECT_NE(second.find("Demo Mixer.lx opened"), std::string::npos) << second;
    EXPECT_EQ(second.find("]Start-up dialog ("), std::string::npos);
    // The first run's log stays beside the new one.
    EXPECT_EQ(ReadWholeFile((std::filesystem::path(logFile()).parent_path() / "log.1.txt").string()), first);
    // The file browser opens on the home folder at a first start, and on the folder it showed at
    // the last close afterwards (the same here).
    const std::string home = "File browser at " + home_.string();
    EXPECT_NE(first.find(home), std::string::npos) << first;
    EXPECT_NE(second.find(home), std::string::npos) << second;
}

TEST_F(MorvaneBootTest, AutoplayClosesAfterTheGivenSeconds)
{
    double seconds = 0.0;
    int status = run({"-autoplay", "1"}, &seconds);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_GE(seconds, 1.0);
    EXPECT_NE(ReadWholeFile(logFile()).find("Automatic timeout"), std::string::npos);
}

TEST_F(MorvaneBootTest, ForcedCrashLeavesOneReportInTheLogFolder)
{
    int status = run({"-forcecrash"});
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    std::filesystem::path crashlogs = logFile().parent_path() / "crashlogs";
    std::vector<std::filesystem::path> reports;
    for (const auto& entry : std::filesystem::directory_iterator(crashlogs))
        reports.push_back(entry.path());
    ASSERT_EQ(reports.size(), 1u);
    std::string report = ReadWholeFile(reports[0]);
    EXPECT_NE(report.find("signal: 11 (SIGSEGV)"), std::string::npos);
    EXPECT_NE(report.find("prod=Morvane"), std::string::npos);
    EXPECT_NE(report.find("Crash forced from the command line"), std::string::npos); // the log, attached
    EXPECT_NE(report.find("settingsfile"), std::string::npos);
}

TEST_F(MorvaneBootTest, WithoutAHomeFolderRefusesToStartAndWritesNothing)
{
    // A user without a passwd entry, no HOME, no XDG folders: the old fallback was a shared
    // "/tmp/Zentil/Morvane" where another user's link could redirect the log.
    uid_t nobody = 0;
    for (uid_t uid = 54321; uid < 54400 && nobody == 0; ++uid)
        if (getpwuid(uid) == nullptr)
            nobody = uid;
    if (getuid() != 0 || nobody == 0)
        GTEST_SKIP() << "needs root to run the program as a user without a passwd entry";
    if (const std::string why = WhyNoProcessAsUser(nobody); !why.empty())
        GTEST_SKIP() << "no process can run as uid " << nobody << " here: " << why;
    const std::filesystem::path shared = "/tmp/Zentil/Morvane";
    const bool sharedBefore = std::filesystem::exists(shared);
    const std::filesystem::path errors = home_ / "stderr.txt";
    const pid_t pid = fork();
    if (pid == 0)
    {
        const int out = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (out < 0 || dup2(out, 2) < 0 || setgid(nobody) != 0 || setuid(nobody) != 0)
            _exit(90);
        const char* argv[] = {MRV_PROGRAM, nullptr};
        const char* envp[] = {"PATH=/usr/bin:/bin", nullptr};
        execve(MRV_PROGRAM, const_cast<char**>(argv), const_cast<char**>(envp));
        _exit(91);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), EXIT_FAILURE);
    EXPECT_NE(ReadWholeFile(errors).find("Morvane cannot start: no home folder: HOME is not set"),
              std::string::npos)
        << ReadWholeFile(errors);
    EXPECT_EQ(std::filesystem::exists(shared), sharedBefore);
}

TEST_F(MorvaneBootTest, ClosingSavesTheMixerStateAndAFailedSaveDoesNotHoldTheCloseUp)
{
    ASSERT_EQ(run({"-autoplay", "1"}), 0);
    const std::filesystem::path state = home_ / "config" / "Morvane" / "Morvane_mixer_state.xml";
    const std::string saved = ReadWholeFile(state);
    ASSERT_GE(saved.size(), 2u);
    // UTF-16LE with a byte-order mark, the mixer state's root inside.
    EXPECT_EQ(static_cast<unsigned char>(saved[0]), 0xFF);
    EXPECT_NE(saved.find(std::string("M\0I\0X\0E\0R\0S\0T\0A\0T\0E", 19)), std::string::npos);

    // A folder where the file should go: the save fails, says so, and the program still ends.
    std::filesystem::remove(state);
    std::filesystem::create_directories(state / "in-the-way");
    int status = run({"-autoplay", "1"});
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string text = ReadWholeFile(logFile());
    const std::size_t failed = text.find("Error: the mixer state could not be saved to ");
    ASSERT_NE(failed, std::string::npos) << text;
    EXPECT_LT(failed, text.find("]LXApplication::Close"));
    EXPECT_TRUE(std::filesystem::is_directory(state / "in-the-way"));
}

TEST_F(MorvaneBootTest, OnItsOwnDisplaysEveryLayerOutputStartsOnTheFullscreenSlot)
{
    ASSERT_EQ(run({"-autoplay", "1"}), 0);
    const std::regex index(R"re(<RENDERLAYERIDX ID="1229738575" VALUE="(\d+)")re");
    const std::string elsewhere =
        std::regex_replace(readMixerState(), index, R"(<RENDERLAYERIDX ID="1229738575" VALUE="2")");
    struct Case
    {
        const char* outputs;
        const char* slot;
    };
    const Case cases[] = {
        {nullptr, "1"},
        {R"(<Outputs><Surface name="Fullscreen" udid="7896" index="4"/></Outputs>)", "4"},
    };
    // On its own displays the program keeps the file in its user folder.
    const std::filesystem::path folder = home_ / "data" / "Zentil" / "Morvane";
    for (const Case& c : cases)
    {
        writeMixerState(elsewhere);
        if (c.outputs)
        {
            std::filesystem::create_directories(folder);
            std::ofstream(folder / "Outputs.xml") << c.outputs;
        }
        ASSERT_EQ(run({"-autoplay", "1"}), 0);
        const std::string saved = readMixerState();
        int outputs = 0;
        for (std::sregex_iterator it(saved.begin(), saved.end(), index), end; it != end; ++it, ++outputs)
            EXPECT_EQ((*it)[1].str(), std::string(c.slot)) << (c.outputs ? c.outputs : "no Outputs.xml");
        EXPECT_EQ(outputs, 8);
    }
}

TEST_F(MorvaneBootTest, FromFreshSettingsTheMixerStateKeepsTheLayersOwnDisplayAndOutputValues)
{
    // Without stored switches the display and render-layer groups are the layers' own: the mixer
    // state keeps them, and not the effect values the cells bring.
    ASSERT_EQ(run({"-autoplay", "1"}), 0);
    const std::string saved = readMixerState();
    EXPECT_EQ(CountOccurrences(saved, "<TRANSPARENCY "), 8) << saved.substr(0, 2000);
    EXPECT_EQ(CountOccurrences(saved, "<MASKTYPE "), 8);
    // Each layer's own index, besides the one of its mixer output.
    EXPECT_EQ(CountOccurrences(saved, "<RENDERLAYERIDX "), 16);
    EXPECT_EQ(CountOccurrences(saved, "<FXPARAM1 "), 0);
}

// A termination request closes the program as the end of a session does: exit status 0, the
// mixer state saved, nothing asked (the project has unsaved changes from its start).
TEST_F(MorvaneBootTest, TerminationRequestClosesAndSavesAsAtTheEndOfASession)
{
    const int status = run({}, nullptr, SIGTERM);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string text = ReadWholeFile(logFile());
    EXPECT_NE(text.find("Termination requested"), std::string::npos) << text;
    EXPECT_NE(text.find("]LXApplication::Close"), std::string::npos) << text;
    const std::string saved = ReadWholeFile(mixerStateFile());
    EXPECT_NE(saved.find(std::string("M\0I\0X\0E\0R\0S\0T\0A\0T\0E", 19)), std::string::npos);
}

// A run that closes by itself, without a project on a start that is not the first, shows no
// start-up dialog (nobody would answer it) and ends.
TEST_F(MorvaneBootTest, AnUnattendedRunWithoutAProjectAsksNothingAndEnds)
{
    ASSERT_EQ(run({"-autoplay", "1"}), 0); // the first start, which opens the demo
    std::ofstream(home_ / "config" / "Morvane" / "Morvane_preferences.xml")
        << "<?xml version=\"1.0\"?>\n<MORVANE_preferences><DATA "
           "ALWAYSSTARTLASTPROJECT=\"0\"/></MORVANE_preferences>\n";
    const int status = run({"-autoplay", "1"});
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string text = ReadWholeFile(logFile());
    EXPECT_NE(text.find("Unattended run: no start-up dialog"), std::string::npos) << text;
    EXPECT_EQ(text.find("]Start-up dialog ("), std::string::npos) << text;
}

// The OSC input listens on every interface unless the preferences name one address; an address
// that cannot be read is said in the log and every interface listens.
TEST_F(MorvaneBootTest, TheOscInputListensOnTheBindAddressOfThePreferences)
{
    struct Case
    {
        const char* preference;
        const char* listening; // the end of the OSC input's line
        bool refused;
    };
    const Case cases[] = {{"", ", address 0.0.0.0", false},
                          {"127.0.0.1", ", address 127.0.0.1", false},
                          {"nonsense", ", address 0.0.0.0", true}};
    // A port of its own: a program of a test running beside this one may hold the default one.
    const int port = windowtest::freeUdpPort();
    ASSERT_GT(port, 0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.preference);
        std::ofstream(home_ / "config" / "Morvane" / "Morvane_preferences.xml")
            << "<?xml version=\"1.0\"?>\n<MORVANE_preferences><DATA ALWAYSSTARTLASTPROJECT=\"1\" OSCPORT=\""
            << port << "\" BINDADDRESS=\"" << c.preference << "\"/></MORVANE_preferences>\n";
        ASSERT_EQ(run({"-autoplay", "1"}), 0);
        const std::string text = ReadWholeFile(logFile());
        const std::size_t line = text.find("OSC: listening on port " + std::to_string(port));
        ASSERT_NE(line, std::string::npos) << text;
        EXPECT_NE(text.substr(line, text.find('\n', line) - line).find(c.listening), std::string::npos)
            << text;
        EXPECT_EQ(text.find("is not an IPv4 address") != std::string::npos, c.refused) << text;
    }
}
