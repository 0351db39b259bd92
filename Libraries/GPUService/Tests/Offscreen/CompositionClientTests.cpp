// The composition client: the exact commands it writes, how it reads replies, its waits, and a
// round trip with the real helper (a picture in, a picture out).
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>

#include "GL/GLContext.h"
#include "GPUService/OGL/RendererOGL.h"
#include "GPUTestFixture.h"
#include "QuartzComposer/QuartzComposerClient.h"
#include "QuartzComposer/ZelVididiVozent.h"
#include "Testing/CapturingTrace.h"
#include "Testing/TempHome.h"

namespace
{
class CompositionClientTest : public GPUTest
{
protected:
    void SetUp() override
    {
        GPUTest::SetUp();
        folder_ = MakeTemporaryFolder("composition-client");
        context_ = static_cast<GPU::RendererOGL*>(renderer_)->GetMainContext();
        ASSERT_NE(context_, nullptr);
        context_->MakeCurrent();
        SetQuartzClientLogHook(
            [this](const std::string& line)
            {
                std::lock_guard<std::mutex> lock(mutex_);
                lines_.push_back(line);
            });
    }
    void TearDown() override
    {
        SetQuartzClientLogHook(nullptr);
        std::filesystem::remove_all(folder_);
        GPUTest::TearDown();
    }
    // A stand-in helper: a shell script with the given body.
    std::string Helper(const std::string& name, const std::string& body)
    {
        const std::string path = folder_ + "/" + name;
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        chmod(path.c_str(), 0700);
        return path;
    }
    int Lines(const std::string& part)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        int count = 0;
        for (const std::string& line : lines_)
            count += line.find(part) != std::string::npos;
        return count;
    }
    static double Seconds(std::chrono::steady_clock::time_point since)
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
    }

    std::string folder_;
    PlatformGL::GLContext* context_ = nullptr;
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

TEST_F(CompositionClientTest, WritesTheCommandsExactly)
{
    EXPECT_EQ(ZelVididiVozent::renderCommand(1.5, 0, 1), "#RNDR#00001.500#0#1#");
    const double values[] = {0.5, 1, 2};
    EXPECT_EQ(ZelVididiVozent::tableCommand("6162", values, 3),
              "#SET_DOUBLE_TABLE#6162#3#0.500000#1.000000#2.000000#");
    EXPECT_EQ(ZelVididiVozent::toHex("abc"), "616263");

    // What reaches the helper's standard input, in order, each command whole.
    const std::string record = folder_ + "/input.txt";
    {
        ZelVididiVozent client;
        ASSERT_TRUE(
            client.load("/c/Wave #1.fs", 320, 240, 5, Helper("recorder", "cat > '" + record + "'"), ""));
        EXPECT_EQ(client.GetStackSize(), 3) << "a stack of 5 is 3";
        const std::string name(255, 'n');
        client.setDoubleValue(name.c_str(), 0.25);
        client.setDoubleValues("levels", values, 3);
        client.setColorValue("tint", 1, 0.5, 0);
        client.setIntegerValue("count", 7);
        client.setStringValue("label", "a#b");
        client.Exit();
    } // the recorder ends with its input
    const std::string sent = ReadWholeFile(record);
    const std::string expected =
        "#PARENT#" + std::to_string(getpid()) + "##WIDTH#320#HEIGHT#240#LOAD#" +
        ZelVididiVozent::toHex("/c/Wave #1.fs") + "##SET_DOUBLE#" + std::string(510, '6') +
        "#0.250000##SET_DOUBLE_TABLE#" + ZelVididiVozent::toHex("levels") +
        "#3#0.500000#1.000000#2.000000##SET_COLOR#" + ZelVididiVozent::toHex("tint") +
        "#1.000000#0.500000#0.000000##SET_INTEGER#" + ZelVididiVozent::toHex("count") + "#7##SET_STRING#" +
        ZelVididiVozent::toHex("label") + "#612362##EXIT#EXIT"; // the clean-up says it again
    // 'n' is 0x6E: the name's 510 digits.
    std::string withName = expected;
    const size_t at = withName.find(std::string(510, '6'));
    for (size_t i = 0; i < 510; ++i)
        withName[at + i] = i % 2 ? 'E' : '6';
    EXPECT_EQ(sent, withName);
}

TEST_F(CompositionClientTest, RepliesAreReadWholeAndApplied)
{
    ZelVididiVozent client;
    // Two replies in one read, the second cut across two reads.
    const std::string first = "#RNDR#12#1#\n#HAS_IN", second = "PUT#1#\n";
    client.appendOutput(first.data(), first.size());
    EXPECT_EQ(client.findProperty("HAS_INPUT"), nullptr);
    client.appendOutput(second.data(), second.size());
    ASSERT_NE(client.findProperty("HAS_INPUT"), nullptr);
    EXPECT_EQ(client.findProperty("HAS_INPUT")->int_value_, 1);
    EXPECT_EQ(client.GetLatestQueueItem(), 1);
    EXPECT_EQ(client.GetSlot(1 % client.GetStackSize()).latest_surface_id_, 12u);
    EXPECT_EQ(client.GetSlot(1 % client.GetStackSize()).latest_surface_ref_, nullptr)
        << "no surface has id 12";

    // A second description of an input replaces the first.
    client.processCommand("#INPUT_VAR#2#616D6F756E74#FLOAT#2#10#\n");
    client.processCommand("#INPUT_VAR#2#6F6E#BOOLEAN#0#1#\n");
    EXPECT_EQ(client.GetPropertyCount(), 2);
    EXPECT_STREQ(client.getVariableName(2), "on");
    EXPECT_EQ(client.getVariableType("on"), 1);
    EXPECT_EQ(client.getVariableType("amount"), 0);
    // Surface 0 leaves the ring as it was; log text between replies is skipped.
    client.processCommand("2026-12-19 Compohost[1] a line\n#RNDR#0#7#\n");
    EXPECT_EQ(client.GetLatestQueueItem(), 1);
    // A reply cut short is no reply.
    client.processCommand("#INPUT_VAR#3#41#FLOAT#0");
    EXPECT_EQ(client.getVariableName(3), nullptr);
}

// A reply line is at most 255 bytes: one that was cut there, without its line end, is a reply cut
// short, and the reply after it is read whole, in the same read or the next. Through the real
// helper, an input with a long name leaves the next input's description whole, and no wait runs
// out.
TEST_F(CompositionClientTest, AReplyCutAtTheLineLimitLeavesTheNextWhole)
{
    const std::string cut =
                          ("#INPUT_VAR#0#" + ZelVididiVozent::toHex(std::string(120, 'n')) + "#FLOAT#0#1#\n")
                              .substr(0, 255),
                      next = "#INPUT_VAR#1#" + ZelVididiVozent::toHex("amount") + "#FLOAT#2#10#\n";
    for (const bool oneRead : {true, false})
    {
        ZelVididiVozent client;
        if (oneRead)
            client.appendOutput((cut + next).data(), cut.size() + next.size());
        else
        {
            client.appendOutput(cut.data(), cut.size());
            client.appendOutput(next.data(), next.size());
        }
        EXPECT_EQ(client.getVariableName(0), nullptr) << oneRead;
        ASSERT_NE(client.getVariableName(1), nullptr) << oneRead;
        EXPECT_STREQ(client.getVariableName(1), "amount");
        EXPECT_EQ(client.getVariableType("amount"), 3);
        EXPECT_EQ(client.getVariableMaximumValue("amount"), 10.0);
    }

    SetCompohostExecutable(COMPOHOST_PATH);
    SetCompohostErrorLog(folder_ + "/Compohost.log");
    const std::string path = folder_ + "/Long.fs";
    std::ofstream(path) << "/*{ \"INPUTS\": [{\"NAME\": \"" << std::string(120, 'n')
                        << "\", \"TYPE\": \"float\"}, {\"NAME\": \"amount\", \"TYPE\": \"float\", "
                           "\"MIN\": 2.0, \"MAX\": 10.0}] }*/\n"
                           "void main() { gl_FragColor = vec4(amount + "
                        << std::string(120, 'n') << ") / 10.0; }\n";
    void* client = CreateNewProcessQuartzComposerPlayer(path.c_str(), 64, 32, 1);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(QuartzProcessGetNumberOfInputVariables(client), 2);
    EXPECT_EQ(QuartzProcessGetVariableType(client, "amount"), 3);
    EXPECT_EQ(QuartzProcessGetMaximumValue(client, "amount"), 10.0);
    DeleteProcessQuartzComposerPlayer(client);
    EXPECT_EQ(Lines("Time out"), 0);
    EXPECT_EQ(ReadWholeFile(folder_ + "/Compohost.log").find("cannot load"), std::string::npos)
        << ReadWholeFile(folder_ + "/Compohost.log");
    SetCompohostExecutable("");
    SetCompohostErrorLog("");
}

// A render waits its half second only for a helper that does not answer: one that answers without
// a frame (surface 0) ends the wait at once and leaves the ring as it was.
TEST_F(CompositionClientTest, RendersWaitHalfASecondOnlyForAnAnswerThatDoesNotCome)
{
    struct Case
    {
        const char* name;
        const char* body;
        bool answered;
    } cases[] = {{"stalled", "sleep 10", false}, {"no-frame", "printf '#RNDR#0#1#\\n'; sleep 10", true}};
    for (const Case& c : cases)
    {
        ZelVididiVozent client;
        ASSERT_TRUE(client.load("/c/x.fs", 64, 64, 1, Helper(c.name, c.body), ""));
        const int before = Lines("Time out");
        const auto start = std::chrono::steady_clock::now();
        client.Render(0.0);
        const double waited = Seconds(start);
        if (!c.answered)
        {
            EXPECT_GE(waited, 0.45) << c.name;
            EXPECT_LT(waited, 3.0) << c.name;
        }
        EXPECT_EQ(Lines("Time out"), before + (c.answered ? 0 : 1)) << c.name;
        EXPECT_EQ(Lines("waiting for input frame 1"), before + (c.answered ? 0 : 1)) << c.name;
        EXPECT_EQ(client.GetLatestQueueItem(), 0) << c.name;
        EXPECT_EQ(client.GetFrameCounter(), 2u) << "the next request has the next number";
    }
}

// More descriptions than the answer table holds: the wait for them ends when the last has come.
TEST_F(CompositionClientTest, AnInputListLongerThanTheTableEndsItsWaitWhenItHasCome)
{
    std::string body = "head -c 1 > /dev/null; printf '#NUM_INPUTS#60#\\n";
    for (int i = 0; i < 60; ++i)
        body += "#INPUT_VAR#" + std::to_string(i) + "#" + ZelVididiVozent::toHex("v" + std::to_string(i)) +
                "#FLOAT#0#1#\\n";
    body += "'; sleep 10";
    ZelVididiVozent client;
    // The helper reads its first command (what "PARENT" and "LOAD" bring), then answers.
    ASSERT_TRUE(client.load("/c/x.fs", 64, 64, 1, Helper("many", body), ""));
    EXPECT_EQ(client.getNumberInputVariables(), 60);
    EXPECT_EQ(Lines("Time out"), 0);
    EXPECT_EQ(client.GetPropertyCount(), ZelVididiVozent::kMaxProperties);
}

TEST_F(CompositionClientTest, HasInputWaitsFiveSecondsAtMostAndAsksAgainLater)
{
    ZelVididiVozent client;
    ASSERT_TRUE(client.load("/c/x.fs", 64, 64, 1, Helper("silent", "sleep 20"), ""));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client.hasInput(), 0);
    const double waited = Seconds(start);
    EXPECT_GE(waited, 4.9);
    EXPECT_LT(waited, 8.0);
    EXPECT_EQ(Lines("Time out"), 1);
    EXPECT_EQ(Lines("waiting for HAS_INPUT"), 1);
    // The answer arriving later is taken by the next question, which is asked again.
    client.processCommand("#HAS_INPUT#1#\n");
    EXPECT_EQ(client.hasInput(), 1);
}

TEST_F(CompositionClientTest, WaitsEndWhenTheHelperHasGone)
{
    EXPECT_EQ(ZelVididiVozent::kHasInputTimeout, 5'000'000);
    ZelVididiVozent client;
    ASSERT_TRUE(client.load("/c/x.fs", 64, 64, 1, Helper("quits", "exit 0"), ""));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client.hasInput(), 0);
    client.Render(0.0);
    EXPECT_LT(Seconds(start), 2.0) << "no wait for a helper that has gone";
    EXPECT_EQ(Lines("Compohost has ended (status 0)"), 1);
    // Commands to a helper that has gone are dropped.
    client.setDoubleValue("amount", 1.0);
    EXPECT_FALSE(client.IsRunning());
    EXPECT_EQ(client.GetSurfaceTexture(context_), 0u) << "no frame has arrived";
    EXPECT_EQ(client.GetSurfaceTexture(context_, 1), 0u) << "a stack of 1 has no slot 1";
    EXPECT_NE(client.GetSurfaceTexture(context_, 0), 0u);
}

TEST_F(CompositionClientTest, RealHelperTintsThePictureItIsGiven)
{
    SetCompohostExecutable(COMPOHOST_PATH);
    SetCompohostErrorLog(folder_ + "/Compohost.log");
    void* client = CreateNewProcessQuartzComposerPlayer(COMPOSITIONS_DIR "/Effects/Tint.fs", 64, 32, 3);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(QuartzProcessHasInput(client), 1);
    ASSERT_EQ(QuartzProcessGetNumberOfInputVariables(client), 3);
    EXPECT_STREQ(QuartzProcessGetVariableName(client, 0), "_protocolInput_Image");
    EXPECT_STREQ(QuartzProcessGetVariableName(client, 1), "amount");
    EXPECT_EQ(QuartzProcessGetVariableType(client, "amount"), 3);
    EXPECT_EQ(QuartzProcessGetVariableType(client, "tint"), 5);
    EXPECT_EQ(QuartzProcessGetMaximumValue(client, "amount"), 1.0);
    EXPECT_EQ(QuartzProcessCheckInputVariable(client, "tint"), 1);
    EXPECT_EQ(ProcessQuartzComposerGetLatestTextureName(client, context_), 0) << "before the first frame";

    // A green picture, tinted half way to red.
    std::vector<uint32_t> green(64 * 32, 0xFF00FF00u);
    GLuint picture = 0;
    glGenTextures(1, &picture);
    glBindTexture(GL_TEXTURE_2D, picture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 32, 0, GL_BGRA, GL_UNSIGNED_BYTE, green.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    ProcessQuartzComposerSetInputTexture(client, context_, static_cast<int>(picture), 64, 32, 1);
    QuartzProcessSetVariable(client, "amount", 0.5);
    QuartzProcessSetVariable(client, "tint", 1.0, 0.0, 0.0);
    for (int frame = 0; frame < 5; ++frame)
        RenderProcessQuartzComposerPlayer(client, frame / 30.0);
    const int texture = ProcessQuartzComposerGetLatestTextureName(client, context_);
    ASSERT_NE(texture, 0);
    std::vector<uint32_t> out(64 * 32, 0);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, out.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_LE(ColourDistance(out[16 * 64 + 32], 0xFF808000u), 3) << std::hex << out[16 * 64 + 32];
    QuartzProcessSnapshot* snapshot = QuartzProcessGetSnapshot(client);
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(snapshot->q_width, 64);
    EXPECT_EQ(snapshot->q_rowbytes, 256);
    QuartzProcessSnapshot other;
    QuartzProcessReleaseSnapshot(client, &other); // not this client's: nothing happens
    QuartzProcessReleaseSnapshot(client, snapshot);
    EXPECT_EQ(Lines("Time out"), 0);
    DeleteProcessQuartzComposerPlayer(client);
    glDeleteTextures(1, &picture);
    SetCompohostExecutable("");
    SetCompohostErrorLog("");
}
// A composition with a syntax error, through the real helper: every render is answered (no
// time-out), each client knows the helper could not load it, and the program's log names the
// composition and the compiler's complaint once, however many helpers load it.
TEST_F(CompositionClientTest, ACompositionThatDoesNotCompileIsAnsweredAtOnceAndNamedOnceInTheLog)
{
    auto* trace = new CapturingTrace();
    T_Installable<Trace>::Install(trace);
    SetCompohostExecutable(COMPOHOST_PATH);
    SetCompohostErrorLog(folder_ + "/Compohost.log");
    const std::string path = folder_ + "/Broken.fs";
    std::ofstream(path) << "/*{ \"INPUTS\": [] }*/\nvoid main() { gl_FragColor = vec4(1.0) }\n";
    for (int use = 0; use < 2; ++use)
    {
        void* client = CreateNewProcessQuartzComposerPlayer(path.c_str(), 64, 32, 1);
        ASSERT_NE(client, nullptr);
        EXPECT_EQ(QuartzProcessHasInput(client), 0);
        EXPECT_EQ(QuartzProcessGetNumberOfInputVariables(client), 0);
        for (int frame = 0; frame < 5; ++frame)
            RenderProcessQuartzComposerPlayer(client, frame / 30.0);
        EXPECT_EQ(static_cast<ZelVididiVozent*>(client)->GetLatestQueueItem(), 5)
            << "each answered with a surface";
        // Each client knows, though the log names the composition once.
        EXPECT_TRUE(QuartzProcessCouldNotLoad(client)) << "use " << use;
        // A composition that loads, in the same helper, is none it could not load.
        const std::string good = folder_ + "/Good.fs";
        std::ofstream(good) << "/*{ \"INPUTS\": [] }*/\nvoid main() { gl_FragColor = vec4(1.0); }\n";
        ASSERT_TRUE(static_cast<ZelVididiVozent*>(client)->loadAnother(good, 64, 32));
        EXPECT_EQ(QuartzProcessHasInput(client), 0);
        EXPECT_FALSE(QuartzProcessCouldNotLoad(client)) << "use " << use;
        DeleteProcessQuartzComposerPlayer(client);
    }
    EXPECT_EQ(Lines("Time out"), 0);
    EXPECT_EQ(trace->Count(L"Composition Broken.fs cannot be used: its shader does not compile: "), 1u);
    EXPECT_EQ(trace->Count(L"syntax error"), 1u);
    T_Installable<Trace>::Uninstall();
    SetCompohostExecutable("");
    SetCompohostErrorLog("");
}

TEST_F(CompositionClientTest, SpectrumTableRaisesTheBarsOfTheSpectrumComposition)
{
    SetCompohostExecutable(COMPOHOST_PATH);
    SetCompohostErrorLog(folder_ + "/Compohost.log");
    void* client =
        CreateNewProcessQuartzComposerPlayer(COMPOSITIONS_DIR "/Visuals/Spectrum Bars.fs", 64, 32, 1);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(QuartzProcessHasInput(client), 0);
    QuartzProcessGetNumberOfInputVariables(client);
    ASSERT_EQ(QuartzProcessCheckInputVariable(client, "_protocolInput_AudioSpectrum"), 1);
    // The bar of a band drawn up to its level (times the gain 2): the lower half of the picture.
    const auto lit = [&](double level)
    {
        double bands[16];
        std::fill(std::begin(bands), std::end(bands), level);
        QuartzProcessSetVariable(client, "_protocolInput_AudioSpectrum", 16, bands);
        // Three requests: on a loaded machine one may answer after its wait, in the next one's.
        for (int frame = 0; frame < 3; ++frame)
            RenderProcessQuartzComposerPlayer(client, 0.0);
        QuartzProcessSnapshot* frame = QuartzProcessGetSnapshot(client);
        if (!frame)
            return -1;
        // Rows bottom first: row 4 is near the bottom, in the middle of band 8.
        const unsigned char* pixel = frame->q_data + 4 * frame->q_rowbytes + (8 * 4 + 2) * 4;
        const int green = pixel[1];
        QuartzProcessReleaseSnapshot(client, frame);
        return green;
    };
    EXPECT_GT(lit(0.25), 200) << "a band at 0.25 lights half the height";
    EXPECT_LT(lit(0.0), 10) << "silence draws no bar";
    DeleteProcessQuartzComposerPlayer(client);
    SetCompohostExecutable("");
    SetCompohostErrorLog("");
}
} // namespace
