// The command loop with a substitute player: what each command does, what each reply looks like,
// commands cut across reads, and the real program through its pipes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Compohost/QuartzComposerIOSurfacePlayer.h"
#include "Compohost/QuartzComposerManager.h"
#include "Testing/TempHome.h"

extern char** environ;

namespace
{
// Records what the loop asks of it; answers from a list of inputs.
class SubstitutePlayer : public I_CompositionPlayer
{
public:
    struct Port
    {
        std::string name, type, minimum, maximum;
    };
    std::vector<std::string> calls;
    std::vector<Port> ports;
    uint32_t surface = 0;
    int frames = 0;

    void setInputImage(uint32_t id) override { calls.push_back("image " + std::to_string(id)); }
    void renderForTime(double time) override
    {
        ++frames;
        calls.push_back("render " + std::to_string(time));
    }
    uint32_t currentSurfaceID() override { return surface ? surface + static_cast<uint32_t>(frames % 4) : 0; }
    int hasInput() override { return 1; }
    int numInputs() override { return static_cast<int>(ports.size()); }
    void getInputNameAndType(int index, char* name, char* type, char* minimum, char* maximum,
                             int length) override
    {
        const Port& port = ports[static_cast<size_t>(index)];
        std::snprintf(name, static_cast<size_t>(length), "%s", port.name.c_str());
        std::snprintf(type, static_cast<size_t>(length), "%s", port.type.c_str());
        std::snprintf(minimum, static_cast<size_t>(length), "%s", port.minimum.c_str());
        std::snprintf(maximum, static_cast<size_t>(length), "%s", port.maximum.c_str());
    }
    void setInput(const std::string& key, double value) override
    {
        calls.push_back("number " + key + " " + std::to_string(value));
    }
    void setInput(const std::string& key, const std::string* text) override
    {
        calls.push_back("text " + key + " " + (text ? *text : "(none)"));
    }
    void setInputColor(const std::string& key, double r, double g, double b, double a) override
    {
        calls.push_back("colour " + key + " " + std::to_string(r) + " " + std::to_string(g) + " " +
                        std::to_string(b) + " " + std::to_string(a));
    }
    void setInput(const std::string& key, const std::vector<double>& values) override
    {
        std::string call = "table " + key;
        for (double v : values)
            call += " " + std::to_string(v);
        calls.push_back(call);
    }
    void setInputDictionary(const std::string& key, const std::string& name) override
    {
        calls.push_back("dictionary " + key + " name=" + name);
    }
};

class ManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(pipe(out_), 0);
        fcntl(out_[0], F_SETFL, O_NONBLOCK);
        manager_ = std::make_unique<QuartzComposerManager>(
            -1, out_[1],
            [this](const std::string& path, uint64_t width, uint64_t height)
            {
                loads_.push_back(path + " " + std::to_string(width) + "x" + std::to_string(height));
                auto player = std::make_unique<SubstitutePlayer>();
                player->ports = ports_;
                player->surface = 100;
                player_ = player.get();
                return player;
            });
    }
    void TearDown() override
    {
        close(out_[0]);
        close(out_[1]);
    }
    void send(const std::string& bytes) { manager_->inputMessage(bytes.data(), bytes.size()); }
    std::string replies()
    {
        std::string text;
        char buffer[4096];
        ssize_t n;
        while ((n = read(out_[0], buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<size_t>(n));
        return text;
    }
    void load(const std::string& path = "/c/Waves.fs")
    {
        send("#LOAD#" + QuartzComposerManager::toHex(path) + "#");
    }

    int out_[2] = {-1, -1};
    std::unique_ptr<QuartzComposerManager> manager_;
    SubstitutePlayer* player_ = nullptr;
    std::vector<SubstitutePlayer::Port> ports_;
    std::vector<std::string> loads_;
};

TEST_F(ManagerTest, BeforeALoadRenderAnswersNoSurfaceAndQuestionsGoUnanswered)
{
    send("#RNDR#00001.500#0#7#");
    send("#HAS_INPUT#");
    send("#NUM_INPUTS#");
    EXPECT_EQ(replies(), "#RNDR#0#7#\n");
}

TEST_F(ManagerTest, CommandsOfOneReadRunInOrderAndSizeCountsOnlyForTheNextLoad)
{
    send("#PARENT#4242##WIDTH#640#HEIGHT#360#LOAD#" + QuartzComposerManager::toHex("/c/Waves #1.fs") + "#");
    EXPECT_EQ(manager_->GetParent(), 4242);
    ASSERT_EQ(loads_, (std::vector<std::string>{"/c/Waves #1.fs 640x360"}));
    send("#WIDTH#100#HEIGHT#100#");
    send("#RNDR#00002.000#0#1#");
    EXPECT_EQ(loads_.size(), 1u);
    EXPECT_EQ(replies(), "#RNDR#101#1#\n");
}

TEST_F(ManagerTest, CommandsCutAcrossReadsRunOnceWhole)
{
    load();
    const std::string command = "#RNDR#00001.250#77#3#";
    for (char c : command)
        send(std::string(1, c));
    EXPECT_EQ(player_->calls, (std::vector<std::string>{"image 77", "render 1.250000"}));
    EXPECT_EQ(replies(), "#RNDR#101#3#\n");
    // A table whose values come later waits for them.
    send("#SET_DOUBLE_TABLE#" + QuartzComposerManager::toHex("levels") + "#3#0.5#1");
    EXPECT_EQ(player_->calls.size(), 2u);
    send(".0#2#");
    EXPECT_EQ(player_->calls.back(), "table levels 0.500000 1.000000 2.000000");
    EXPECT_EQ(manager_->GetPendingBytes(), 0u);
    // Words that are none of the loop's, and stray numbers, are skipped.
    send("#HELLO#12#RNDR#00001.000#0#4#");
    EXPECT_EQ(replies(), "#RNDR#102#4#\n");
    send("#EX");
    EXPECT_FALSE(manager_->IsStopped());
    send("IT");
    EXPECT_TRUE(manager_->IsStopped());
}

TEST_F(ManagerTest, OnlyAFramedExitEnds)
{
    // The bare word, from a fresh start and after a complete command, is dropped: the loop goes on
    // and the next command runs.
    send("EXIT");
    EXPECT_FALSE(manager_->IsStopped());
    send("#RNDR#00000.000#0#1#");
    EXPECT_FALSE(manager_->IsStopped());
    send("EXIT");
    EXPECT_FALSE(manager_->IsStopped());
    send("#RNDR#00000.000#0#2#");
    EXPECT_FALSE(manager_->IsStopped());
    EXPECT_EQ(replies(), "#RNDR#0#1#\n#RNDR#0#2#\n");
    EXPECT_EQ(manager_->GetPendingBytes(), 0u);
    // "#EXIT" ends, alone or after a command in the same read.
    send("#EXIT");
    EXPECT_TRUE(manager_->IsStopped());
}

TEST_F(ManagerTest, ExitAfterACommandInOneReadEnds)
{
    send("#RNDR#00000.000#0#1#EXIT");
    EXPECT_EQ(replies(), "#RNDR#0#1#\n");
    EXPECT_TRUE(manager_->IsStopped());
}

TEST_F(ManagerTest, SettersReachThePlayerAsTheirKinds)
{
    send("#SET_DOUBLE#" + QuartzComposerManager::toHex("amount") + "#0.25#");
    load();
    const std::string amount = QuartzComposerManager::toHex("amount");
    send("#SET_DOUBLE#" + amount + "#0.25##SET_INTEGER#" + amount + "#7##SET_COLOR#" + amount +
         "#1.0#0.5#0.0##SET_DOUBLE_TABLE#" + amount + "#0#" + "#SET_STRING#" + amount + "#" +
         QuartzComposerManager::toHex("hello") + "##SET_STRING#" +
         QuartzComposerManager::toHex("_protocolInput_TrackInfo") + "#" +
         QuartzComposerManager::toHex("Song") + "##SET_STRING#" + amount + "#FF#");
    EXPECT_EQ(player_->calls,
              (std::vector<std::string>{"number amount 0.250000", "number amount 7.000000",
                                        "colour amount 1.000000 0.500000 0.000000 1.000000", "table amount",
                                        "text amount hello", "dictionary _protocolInput_TrackInfo name=Song",
                                        "text amount (none)"}));
}

TEST_F(ManagerTest, InputListNamesEachPortInHexWithItsTypeAndRange)
{
    ports_ = {{"amount", "FLOAT", "0", "10"}, {"\xC3\xA9t\xC3\xA9", "BOOLEAN", "0", "1"}, {"", "", "0", "1"}};
    load();
    send("#HAS_INPUT##NUM_INPUTS#");
    EXPECT_EQ(replies(), "#HAS_INPUT#1#\n#NUM_INPUTS#3#\n#INPUT_VAR#0#616D6F756E74#FLOAT#0#10#\n"
                         "#INPUT_VAR#1#C3A974C3A9#BOOLEAN#0#1#\n#INPUT_VAR#2###0#1#\n");
    // A long name makes a line longer than 255 bytes: it is cut there, without its line end.
    ports_ = {{std::string(120, 'n'), "FLOAT", "0", "1"}};
    load();
    send("#NUM_INPUTS#");
    const std::string text = replies();
    const std::string line = text.substr(text.find("#INPUT_VAR#"));
    EXPECT_EQ(line.size(), 255u);
    EXPECT_EQ(line.find('\n'), std::string::npos);
}

TEST_F(ManagerTest, HexTextDecodesPairsAndRefusesWhatIsNoUtf8)
{
    EXPECT_EQ(QuartzComposerManager::toHex("abc"), "616263");
    EXPECT_EQ(QuartzComposerManager::toHex("\xFF#"), "FF23");
    EXPECT_EQ(QuartzComposerManager::stringFromHex("6162632"), std::optional<std::string>("abc"));
    EXPECT_EQ(QuartzComposerManager::stringFromHex("C3A9"), std::optional<std::string>("\xC3\xA9"));
    EXPECT_EQ(QuartzComposerManager::stringFromHex("4"), std::optional<std::string>(""));
    EXPECT_FALSE(QuartzComposerManager::stringFromHex("C3").has_value());
}

// A read is UTF-8 text or nothing: one that is not is dropped whole with the commands it holds,
// and with what earlier reads left of a command it cut. The commands after it run whole.
TEST_F(ManagerTest, AReadThatIsNotUtf8IsDroppedWhole)
{
    const char* const invalid[] = {
        "\xFF",             // no UTF-8 byte
        "\xC0\xAF",         // an overlong "/"
        "\xED\xA0\x80",     // a surrogate
        "\xF4\x90\x80\x80", // beyond U+10FFFF
        "\xE2\x82",         // cut short
    };
    int frame = 1;
    for (const char* bytes : invalid)
    {
        const std::string number = std::to_string(frame);
        send("#RNDR#00001.500#0#" + number + "#" + bytes);
        send(std::string(bytes) + "#RNDR#00001.500#0#" + number + "#");
        EXPECT_EQ(replies(), "") << "frame " << frame;
        // A command cut by a bad read, which held the rest of it: the next command runs alone,
        // and the bytes after the bad read are never taken for the cut command's end.
        for (const char* cut : {"#RNDR#00001.500#0#", "#RNDR#", "#RNDR", "#SET_DOUBLE_TABLE#41#2#0.5#"})
        {
            send(cut);
            send(std::string(bytes) + "#EXIT#");
            send("#RNDR#00001.500#0#" + number + "#");
            EXPECT_EQ(replies(), "#RNDR#0#" + number + "#\n") << "frame " << frame << " after " << cut;
            send(cut);
            send(std::string(bytes));
            send(number + "#");
            EXPECT_EQ(replies(), "") << "frame " << frame << " after " << cut;
            EXPECT_EQ(manager_->GetPendingBytes(), 0u) << "frame " << frame << " after " << cut;
        }
        EXPECT_FALSE(manager_->IsStopped()) << "frame " << frame;
        ++frame;
    }
    // Characters of two, three and four bytes are text like any other.
    send("#RNDR#00001.500#0#9#\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5");
    EXPECT_EQ(replies(), "#RNDR#0#9#\n");
}

TEST(CompohostPlayer, PublishedTypeWords)
{
    // float, bool, long, color, image, point2D, audioFFT: the words the client knows.
    EXPECT_STREQ(QuartzComposerIOSurfacePlayer::TypeWord(3), "FLOAT");
    EXPECT_STREQ(QuartzComposerIOSurfacePlayer::TypeWord(1), "BOOLEAN");
    EXPECT_STREQ(QuartzComposerIOSurfacePlayer::TypeWord(2), "INDEX");
    EXPECT_STREQ(QuartzComposerIOSurfacePlayer::TypeWord(5), "COLOR");
    EXPECT_STREQ(QuartzComposerIOSurfacePlayer::TypeWord(6), "IMAGE");
    EXPECT_STREQ(QuartzComposerIOSurfacePlayer::TypeWord(4), "STRUCT");
    EXPECT_STREQ(QuartzComposerIOSurfacePlayer::TypeWord(8), "STRUCT");
    EXPECT_STREQ(QuartzComposerIOSurfacePlayer::TypeWord(9), "");
}

// The real program: its exit status for each way it ends, and nothing but replies on its output.
class CompohostProcess
{
public:
    explicit CompohostProcess(const std::string& errorLog = "/dev/null")
    {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, errorLog.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        char* argv[] = {const_cast<char*>(COMPOHOST_PATH), nullptr};
        if (posix_spawn(&pid, COMPOHOST_PATH, &actions, nullptr, argv, environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        input = in[1];
        output = out[0];
    }
    ~CompohostProcess()
    {
        if (input >= 0)
            close(input);
        close(output);
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0)
        {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    void send(const std::string& text) { (void)!write(input, text.data(), text.size()); }
    // Sends the bytes and waits until the helper has read them: they make one read of their own.
    bool sendAsOneRead(const std::string& text)
    {
        send(text);
        for (int i = 0; i < 500; ++i)
        {
            int unread = 0;
            if (ioctl(input, FIONREAD, &unread) != 0)
                return false;
            if (unread == 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // The exit status within `seconds`, -1 when it still runs.
    int status(int seconds)
    {
        for (int i = 0; i < seconds * 50; ++i)
        {
            int s = 0;
            if (waitpid(pid, &s, WNOHANG) == pid)
            {
                pid = -1;
                return WIFEXITED(s) ? WEXITSTATUS(s) : -2;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
    std::string output_text()
    {
        std::string text;
        char buffer[4096];
        ssize_t n;
        while ((n = read(output, buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<size_t>(n));
        return text;
    }
    pid_t pid = -1;
    int input = -1, output = -1;
};

TEST(CompohostProgram, EndsWithStatusThreeOnExitEndOfInputOrAGoneParent)
{
    {
        CompohostProcess helper;
        ASSERT_GT(helper.pid, 0);
        helper.send("#EXIT");
        EXPECT_EQ(helper.status(10), 3);
    }
    {
        CompohostProcess helper;
        close(helper.input);
        helper.input = -1;
        EXPECT_EQ(helper.status(10), 3);
    }
    {
        // A parent that has already gone: a child of ours that ended.
        pid_t gone = fork();
        if (gone == 0)
            _exit(0);
        waitpid(gone, nullptr, 0);
        CompohostProcess helper;
        helper.send("#PARENT#" + std::to_string(gone) + "#");
        EXPECT_EQ(helper.status(6), 3) << "within about 2 s of the parent's end";
    }
}

TEST(CompohostProgram, TheBareWordExitIsDroppedAndTheProgramGoesOn)
{
    CompohostProcess helper;
    ASSERT_GT(helper.pid, 0);
    helper.send("EXIT");
    EXPECT_EQ(helper.status(1), -1) << "ended on the bare word from a fresh start";
    helper.send("#RNDR#00000.000#0#1#");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    helper.send("EXIT");
    EXPECT_EQ(helper.status(1), -1) << "ended on the bare word after a complete command";
    helper.send("#EXIT");
    EXPECT_EQ(helper.status(10), 3);
    EXPECT_EQ(helper.output_text(), "#RNDR#0#1#\n");
}

// A read that is not UTF-8, between a command's start and the next command: the next command is
// answered, and nothing else.
TEST(CompohostProgram, ACommandCutByADroppedReadLeavesTheNextWhole)
{
    CompohostProcess helper;
    ASSERT_GT(helper.pid, 0);
    const std::string reads[] = {"#RNDR#", std::string("\xFF") + "00001.000#0#4#", "#RNDR#00002.000#0#5#"};
    for (const std::string& read : reads)
        ASSERT_TRUE(helper.sendAsOneRead(read));
    helper.send("#EXIT");
    EXPECT_EQ(helper.status(10), 3);
    EXPECT_EQ(helper.output_text(), "#RNDR#0#5#\n");
}

// A composition that cannot be loaded still gives a player: no inputs, and each render request
// answered with the next of the four surfaces, though nothing was drawn into them, so that
// Morvane never waits for a frame. Its log says once which composition and why.
TEST(CompohostProgram, ACompositionThatCannotBeLoadedAnswersEveryRenderWithTheNextSurface)
{
    const std::string folder = MakeTemporaryFolder("compohost-broken");
    struct Case
    {
        const char* name;
        const char* content; // null: no such file
        const char* why;
    } const cases[] = {
        {"Missing.fs", nullptr, ": the file cannot be opened"},
        {"Empty.fs", "", ": no ISF header"},
        {"Picture.fs", "\x89PNG\r\n\x1A\n", ": no ISF header"},
        {"Broken.fs", "/*{ \"INPUTS\": [] }*/\nvoid main() { gl_FragColor = vec4(1.0) }\n",
         ": its shader does not compile: "},
    };
    for (const Case& c : cases)
    {
        const std::string path = folder + "/" + c.name, log = path + ".log";
        if (c.content)
            std::ofstream(path, std::ios::binary) << c.content;
        CompohostProcess helper(log);
        ASSERT_GT(helper.pid, 0);
        std::string commands =
            "#WIDTH#64#HEIGHT#64#LOAD#" + QuartzComposerManager::toHex(path) + "##HAS_INPUT##NUM_INPUTS#";
        for (int frame = 1; frame <= 5; ++frame)
            commands += "#RNDR#00000.000#0#" + std::to_string(frame) + "#";
        helper.send(commands + "#EXIT");
        EXPECT_EQ(helper.status(20), 3) << c.name;
        // Its log lines went to standard error: standard output holds the replies only.
        const std::string replies = helper.output_text();
        ASSERT_EQ(replies.rfind("#HAS_INPUT#0#\n#NUM_INPUTS#0#\n", 0), 0u) << c.name << "\n" << replies;
        std::vector<unsigned long> ids;
        size_t at = 0;
        for (int frame = 1; frame <= 5; ++frame)
        {
            unsigned long id = 0;
            int echoed = 0;
            at = replies.find("#RNDR#", at);
            ASSERT_NE(at, std::string::npos) << c.name << "\n" << replies;
            ASSERT_EQ(std::sscanf(replies.c_str() + at, "#RNDR#%lu#%d#", &id, &echoed), 2) << c.name;
            EXPECT_EQ(echoed, frame) << c.name;
            EXPECT_NE(id, 0u) << c.name << " frame " << frame;
            ids.push_back(id);
            ++at;
        }
        EXPECT_EQ(ids[4], ids[0]) << c.name << ": four surfaces in turn";
        EXPECT_EQ(std::set<unsigned long>(ids.begin(), ids.begin() + 4).size(), 4u) << c.name;
        std::ifstream lines(log);
        int said = 0;
        for (std::string line; std::getline(lines, line);)
            if (line.find("cannot load the composition " + path + c.why) != std::string::npos)
                ++said;
        EXPECT_EQ(said, 1) << c.name << "\n" << ReadWholeFile(log);
    }
    std::filesystem::remove_all(folder);
}
TEST(CompohostProgram, EveryShippedCompositionCompilesAndDraws)
{
    const std::string folder = MakeTemporaryFolder("compohost-shipped");
    int count = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(COMPOSITIONS_DIR))
    {
        if (entry.path().extension() != ".fs")
            continue;
        const std::string log = folder + "/" + std::to_string(++count) + ".log";
        CompohostProcess helper(log);
        ASSERT_GT(helper.pid, 0);
        helper.send("#WIDTH#96#HEIGHT#64#LOAD#" + QuartzComposerManager::toHex(entry.path().string()) +
                    "##RNDR#00000.500#0#1##NUM_INPUTS##EXIT");
        EXPECT_EQ(helper.status(20), 3) << entry.path();
        const std::string replies = helper.output_text();
        EXPECT_EQ(replies.find("#RNDR#0#1#"), std::string::npos) << entry.path() << " drew nothing:\n"
                                                                 << replies;
        EXPECT_EQ(replies.find("#NUM_INPUTS#0#"), std::string::npos) << entry.path() << " publishes no input";
        // A composition that does not load is still answered with a surface: its log says it.
        EXPECT_EQ(ReadWholeFile(log).find("cannot load the composition"), std::string::npos)
            << entry.path() << "\n"
            << ReadWholeFile(log);
    }
    EXPECT_GE(count, 6) << "the compositions the program ships";
    std::filesystem::remove_all(folder);
}
} // namespace
