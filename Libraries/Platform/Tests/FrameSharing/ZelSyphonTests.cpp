/*
 * Draws with OpenGL into frames that the ZelSyphon functions publish, and reads them back through
 * a FrameSharing client. In the other direction, a frame published by a server is fetched as a
 * texture and compared byte by byte. The remaining tests need no OpenGL: they check how servers
 * are given to the numbered inputs, and how a further instance of the program names its output.
 * The input slots and the directory tag belong to the whole process, so the tests that change them
 * set them back at their end.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

// Has to be defined before glext.h is included, which otherwise declares only the function pointer
// types.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "FrameSharing/FrameSharing.h"
#include "FrameSharing/ZelSyphon.h"
#include "GL/GLContext.h"

namespace
{
class ZelSyphonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Chosen before the context is created, so the test can run without a display.
        PlatformGL::SetBackend(PlatformGL::Backend::Surfaceless);
        context_ = PlatformGL::GLContext::Create(16, 16, nullptr, 0);
        // Skipping in SetUp also keeps the test body from running, so the bodies can rely on a
        // current context.
        if (!context_)
            GTEST_SKIP() << "no OpenGL";
        context_->MakeCurrent();
    }
    // Runs after a skipped SetUp too, when context_ is null, and so it goes through the static
    // function.
    void TearDown() override { PlatformGL::GLContext::ClearCurrent(); }

    // Top half red, bottom half blue, one green pixel at the top-left corner (in picture terms).
    static void DrawPicture(int width, int height, float shade)
    {
        glEnable(GL_SCISSOR_TEST);
        // OpenGL counts rows from the bottom and glClear respects the scissor, so the upper half
        // starts at height / 2. For 50 by 30 that is rows 15 to 29, and the green pixel below goes
        // to row 29.
        glScissor(0, height / 2, width, height - height / 2);
        glClearColor(shade, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glScissor(0, 0, width, height / 2);
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glScissor(0, height - 1, 1, 1);
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }

    // Packs the bytes B, G, R, A into 0xAARRGGBB whatever the byte order of the machine. Opaque
    // blue is FF 00 00 FF in memory and gives 0xFF0000FF.
    static uint32_t Pixel(const std::vector<uint8_t>& rows, int width, int x, int y)
    {
        const uint8_t* p =
            &rows[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
        return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
               static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    }

    // Destroyed with the fixture after TearDown, so it is no longer current by then.
    std::unique_ptr<PlatformGL::GLContext> context_;
};
} // namespace

TEST_F(ZelSyphonTest, DrawnFrameIsPublishedTopRowFirstInEveryPublishMode)
{
    struct Mode
    {
        int mode;
        const char* name;
        int late; // frames between drawing and publication
    };
    // With late 1, nothing is published after drawing frame 0. After drawing frame 1 the counter
    // is 1 and the picture has the shade of frame 0.
    const Mode modes[] = {{ZelSyphonDirect, "Direct", 0},
                          {ZelSyphonPackBuffers, "Pack", 1},
                          {ZelSyphonCopyThread, "Copied", 0}};
    for (const Mode& m : modes)
    {
        syphon_server* server = ZelSyphonStart(nullptr, m.name, false);
        ASSERT_NE(ZelSyphonGetServerId(server), 0u);
        ZelSyphonSetPublishMode(server, m.mode);
        EXPECT_FALSE(ZelSyphonBindToDrawFrameOfSize(server, 0, 10));
        auto client = FrameSharing::Client::Open(m.name);
        ASSERT_NE(client, nullptr);
        EXPECT_TRUE(ZelSyphonHasClients(server));
        const float shades[] = {1.0f, 0.6f, 0.2f}; // whole steps of 1/255
        for (int frame = 0; frame < 3; ++frame)
        {
            ASSERT_TRUE(ZelSyphonBindToDrawFrameOfSize(server, 50, 30));
            EXPECT_FALSE(ZelSyphonBindToDrawFrameOfSize(server, 50, 30)) << "already bound";
            DrawPicture(50, 30, shades[frame]);
            ZelSyphonUnbindAndPublish(server);
            const uint64_t expected = static_cast<uint64_t>(frame + 1 - m.late);
            // The copying thread publishes a moment later.
            for (int wait = 0; wait < 200 && client->GetFrameCounter() < expected; ++wait)
                usleep(5000);
            std::vector<uint8_t> rows;
            int width = 0, height = 0;
            uint64_t published = 0;
            bool got = client->ReadFrame(rows, width, height, &published);
            if (expected == 0)
            {
                EXPECT_FALSE(got) << m.name << ": the first read-back is published with the next frame";
                continue;
            }
            ASSERT_TRUE(got) << m.name;
            EXPECT_EQ(published, expected) << m.name;
            // The index of the drawing now visible, which is one behind the latest in Pack mode.
            const int shown = frame - m.late;
            // Builds the red to expect: shade 0.6 gives 0.6 * 255 = 153, or 0x99, and so
            // 0xFF990000. Adding 0.5 rounds to the nearest step.
            uint32_t red = 0xFF000000u | static_cast<uint32_t>(shades[shown] * 255.0f + 0.5f) << 16;
            EXPECT_EQ(width, 50);
            EXPECT_EQ(height, 30);
            EXPECT_EQ(Pixel(rows, 50, 0, 0), 0xFF00FF00u) << m.name << ": row 0 is the picture's top";
            // Row 2 lies in the upper half and row 29 is the last of the lower one, so a picture
            // published upside down would fail here.
            EXPECT_EQ(Pixel(rows, 50, 10, 2), red) << m.name;
            EXPECT_EQ(Pixel(rows, 50, 49, 29), 0xFF0000FFu) << m.name;
        }
        ZelSyphonStop(server);
    }
    // Null handles do nothing.
    EXPECT_FALSE(ZelSyphonHasClients(nullptr));
    EXPECT_FALSE(ZelSyphonBindToDrawFrameOfSize(nullptr, 4, 4));
    ZelSyphonUnbindAndPublish(nullptr);
    ZelSyphonStop(nullptr);
}

TEST_F(ZelSyphonTest, InputFrameArrivesAsRectangleTextureAndOwnOutputsAreNotInputs)
{
    FrameSharing::SetDirectoryTag("input" + std::to_string(getpid()));
    auto own = FrameSharing::Server::Create("Morvane output", "Morvane");
    auto other = FrameSharing::Server::Create("Camera", "Elsewhere");
    std::vector<uint8_t> pixels(6 * 4 * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(i * 11);
    other->PublishFrame(pixels.data(), 6, 4, 24);
    // Counted before the extra server starts, so the check below depends only on the difference it
    // makes.
    int before = GetNumSyphonInputs();
    auto extra = FrameSharing::Server::Create("", "Morvane output"); // an empty name counts
    EXPECT_EQ(GetNumSyphonInputs(), before + 1);
    extra.reset();

    // Inputs are numbered from 1 here but from 0 in GPUInputsService, so client 1 goes with slot
    // 0. The program's own output was created first and is still passed over.
    ZelSyphonInputClient* input = CreateSyphonInputClient(1);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(GPUInputsService::Instance().getInputName(0), "Camera");
    ZelSyphonImage image;
    ASSERT_TRUE(GetSyphonImage(input, nullptr, image));
    EXPECT_EQ(image.width, 6);
    EXPECT_EQ(image.height, 4);
    std::vector<uint8_t> texels(pixels.size());
    glBindTexture(GL_TEXTURE_RECTANGLE, image.textureName);
    // Rows are 6 * 4 = 24 bytes, a multiple of OpenGL's default pack alignment of 4, so no padding
    // is added and the texels compare directly with the published bytes.
    glGetTexImage(GL_TEXTURE_RECTANGLE, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
    EXPECT_EQ(texels, pixels);
    // A frame is handed out once. Without a newer one the call fails and sets the texture name to
    // 0.
    EXPECT_FALSE(GetSyphonImage(input, nullptr, image)) << "no new frame";
    EXPECT_EQ(image.textureName, 0u);
    DeleteSyphonInputClient(input);
    DeleteSyphonInputClient(nullptr);
    // The service is a single instance, so the name put into slot 0 would otherwise carry over
    // into later tests.
    GPUInputsService::Instance().assignInputToIndex("", 0);
    FrameSharing::SetDirectoryTag("");
}

TEST(GPUInputsService, AssignsServersToInputsByLabel)
{
    // A directory of this process alone: other tests publish at the same time.
    FrameSharing::SetDirectoryTag("inputs" + std::to_string(getpid()));
    // Listed in this order: our own output, a server without a name from "Live", one named "Cam".
    auto own = FrameSharing::Server::Create("Main Output", "Morvane");
    auto live = FrameSharing::Server::Create("", "Live");
    auto cam = FrameSharing::Server::Create("Cam", "Capture");
    GPUInputsService& inputs = GPUInputsService::Instance();
    // Starts with empty slots, since creating a client fills its slot only from what is free.
    for (int i = 0; i < 4; ++i)
        inputs.assignInputToIndex("", i);
    ZelSyphonInputClient* first = CreateSyphonInputClient(1);
    ASSERT_NE(first, nullptr);
    // A server without a name goes by its application's name.
    EXPECT_EQ(inputs.getInputName(0), "Live");
    DeleteSyphonInputClient(first);
    first = CreateSyphonInputClient(1);
    // Deleting the client left the slot assigned, so a new client for the same input gets the same
    // server.
    EXPECT_EQ(inputs.getInputName(0), "Live");
    DeleteSyphonInputClient(first);
    ZelSyphonInputClient* second = CreateSyphonInputClient(2);
    ASSERT_NE(second, nullptr);
    // Live already belongs to slot 0, so the second input takes the next server.
    EXPECT_EQ(inputs.getInputName(1), "Cam");
    DeleteSyphonInputClient(second);

    // Holds the names put into the four slots, the name to look up, and the slot expected, with -1
    // for none.
    struct Case
    {
        const char* stored[4];
        const char* name;
        int slot;
    };
    const Case cases[] = {
        {{"", "Cam 2", "", ""}, "Cam", 1},                                 // a prefix of the stored name
        {{"Live", "", "", ""}, "Live", 0},  {{"Live", "", "", ""}, "", 0}, // an empty name matches slot 0
        {{"", "", "", ""}, "Cam", -1},                                     // an empty slot matches no name
        {{"Cam", "Cam", "", ""}, "Cam", 0},                                // the first slot wins
    };
    for (const Case& c : cases)
    {
        for (int i = 0; i < 4; ++i)
            inputs.assignInputToIndex(c.stored[i], i);
        EXPECT_EQ(inputs.findInput(c.name), c.slot) << c.name;
    }
    // The slots are 0 to 3. Storing to 4 is ignored, and reading outside the range gives an empty
    // name.
    inputs.assignInputToIndex("ignored", 4);
    EXPECT_EQ(inputs.getInputName(4), "");
    EXPECT_EQ(inputs.getInputName(-1), "");
    for (int i = 0; i < 4; ++i)
        inputs.assignInputToIndex("", i);
    FrameSharing::SetDirectoryTag("");
}

// A second instance of the program is told apart by its output's name: "Morvane output" while no
// other process of the user publishes it, then the first free "Morvane output N". None of them is
// offered as an input; names that only look alike are.
TEST(ZelSyphonProgramOutput, AFurtherInstanceNamesItsOutputApartAndNoneIsAnInput)
{
    FrameSharing::SetDirectoryTag("names" + std::to_string(getpid()));
    EXPECT_EQ(ZelSyphonProgramOutputName(), "Morvane output");
    auto mine = FrameSharing::Server::Create("Morvane output", "Morvane");
    EXPECT_EQ(ZelSyphonProgramOutputName(), "Morvane output") << "this process's own server does not count";
    // Other instances, in processes of their own.
    std::vector<pid_t> others;
    for (const char* name : {"Morvane output", "Morvane output 2"})
    {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        if (child == 0)
        {
            // Created after the fork, so it belongs to the child's process and counts as another
            // instance.
            auto server = FrameSharing::Server::Create(name, "Morvane");
            (void)!write(ready[1], "y", 1);
            // Keeps the server published until the parent kills the child.
            pause();
            _exit(0);
        }
        char answer = 0;
        // Blocks until the child has created its server, so the name check below can't run too
        // early.
        ASSERT_EQ(read(ready[0], &answer, 1), 1);
        close(ready[0]);
        close(ready[1]);
        others.push_back(child);
        // The child is already in the list: with one other instance the name is number 2, with two
        // it is number 3.
        EXPECT_EQ(ZelSyphonProgramOutputName(), others.size() == 1 ? "Morvane output 2" : "Morvane output 3");
    }
    const int before = GetNumSyphonInputs();
    // Keeps the servers alive while the inputs are counted, as a server's object goes when it is
    // destroyed.
    std::vector<std::unique_ptr<FrameSharing::Server>> alike;
    for (const char* name : {"Morvane output 7", "Morvane output x", "Morvane outputs", "Morvane output 2b"})
        alike.push_back(FrameSharing::Server::Create(name, "Elsewhere"));
    // Of the four names only "Morvane output 7" has the form of a numbered output and is left out.
    // The endings x, s and 2b make the other three ordinary inputs.
    EXPECT_EQ(GetNumSyphonInputs(), before + 3) << "only the numbered names are the program's";
    for (pid_t child : others)
    {
        // The children are killed without cleaning up and then waited for, so the name has to
        // become free because their processes are gone.
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    EXPECT_EQ(ZelSyphonProgramOutputName(), "Morvane output") << "free again once the others have ended";
    FrameSharing::SetDirectoryTag("");
}
