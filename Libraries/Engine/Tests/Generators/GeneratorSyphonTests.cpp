/*
 * Tests the generator module that shows frames shared by other programs. Servers are created
 * inside the test process, in a directory of its own, and publish frames of one colour; the
 * generator is then drawn and its pixels tell which source was used. A red picture serves as the
 * fallback, so red means that no shared frame was taken.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "FrameSharing/FrameSharing.h"
#include "FrameSharing/ZelSyphon.h"
#include "Generators/Modules/InputSyphon.h"
#include "GeneratorTestSupport.h"

class GeneratorSyphonTest : public GeneratorTest
{
protected:
    void SetUp() override
    {
        rendererSize_ = 16;
        GeneratorTest::SetUp();
        // A directory of servers of this test's own, whatever else publishes on the machine.
        FrameSharing::SetDirectoryTag("generators" + std::to_string(getpid()));
    }
    void TearDown() override
    {
        // The inputs service is a single instance for the process, so slot assignments would
        // otherwise carry over into the next test.
        for (int slot = 0; slot < 4; ++slot)
            GPUInputsService::Instance().assignInputToIndex("", slot);
        FrameSharing::SetDirectoryTag("");
        GeneratorTest::TearDown();
    }
    // Loads a one-pass generator with the red picture as its fallback; extra render targets go
    // beside the picture in the textures section.
    std::unique_ptr<Generator> Input(const std::string& module, const std::string& targets = "")
    {
        return Load("input",
                    OnePass(module, {"texture = p"}, "<picture name=\"p\" file=\"p.png\"/>" + targets));
    }
    // A frame of one colour (B, G, R, A bytes) published by a server of the directory.
    static void Publish(FrameSharing::Server& server, int w, int h, uint32_t bgra)
    {
        // One packed value per pixel, so the stride is w x 4 with no padding. On a little-endian
        // machine 0xFF00FF00 lies in memory as 00 FF 00 FF, opaque green. The buffer lives only
        // until this function returns.
        std::vector<uint32_t> pixels(static_cast<std::size_t>(w * h), bgra);
        server.PublishFrame(reinterpret_cast<const uint8_t*>(pixels.data()), w, h, w * 4);
    }
};

// The slot comes from the digit after "rt" in the render target's name, not from the module's:
// "art2" gives 2 although the module is InputSyphon4.
TEST_F(GeneratorSyphonTest, TheInputListensToTheSlotItsRenderTargetNamesAndNeedsAFallback)
{
    std::unique_ptr<Generator> none = Input("InputSyphon3");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(dynamic_cast<InputSyphonProcessor*>(none->GetPasses()[0]->GetProcessor())->getInputNum(), 0)
        << "the main target's name holds no \"rt\"";
    // Whichever of the four names the pass uses, the render target's digit picks the slot.
    std::unique_ptr<Generator> two = Input("InputSyphon4", "<render_target name=\"art2\" size=\"4,4\"/>");
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(dynamic_cast<InputSyphonProcessor*>(two->GetPasses()[0]->GetProcessor())->getInputNum(), 2);
    // An unknown parameter makes the load fail, and so does a texture name that isn't declared.
    EXPECT_EQ(Load("other", OnePass("InputSyphon1", {"texture = p", "slot = 2"})), nullptr);
    EXPECT_EQ(Load("other", OnePass("InputSyphon1", {"texture = nothing"})), nullptr);
    std::unique_ptr<Generator> bare = Load("bare", OnePass("InputSyphon2", {}));
    ASSERT_NE(bare, nullptr) << "without \"texture\" it loads";
    EXPECT_FALSE(Run(*bare)) << "but cannot start";
    bare->OnGraphClose();
}

TEST_F(GeneratorSyphonTest, ShowsTheFallbackUntilAFrameArrivesThenTheNewestFrame)
{
    std::unique_ptr<Generator> g = Input("InputSyphon1", "<render_target name=\"rt1\" size=\"4,4\"/>");
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(Run(*g));
    // Refers to the processor inside the generator's pass, so it may be used only while g exists.
    auto& input = *dynamic_cast<InputSyphonProcessor*>(g->GetPasses()[0]->GetProcessor());
    // Drawn twice to show that a failed search leaves no client behind and the fallback stays.
    for (int frame = 0; frame < 2; ++frame)
    {
        EXPECT_EQ(Frame(*g, frame * 0.04)[8 * 16 + 8], 0xFFFF0000u) << "the red fallback, no server";
        EXPECT_FALSE(input.HasClient()) << "asked again next frame";
    }
    auto own = FrameSharing::Server::Create("Morvane output", "Morvane");
    Publish(*own, 4, 4, 0xFFFFFFFFu);
    // Index 8 x 16 + 8 is a pixel at the centre of the 16 x 16 target.
    EXPECT_EQ(Frame(*g, 0.1)[8 * 16 + 8], 0xFFFF0000u) << "the program's own output is no input";

    auto server = FrameSharing::Server::Create("Camera", "Elsewhere");
    Publish(*server, 4, 4, 0xFF00FF00u);
    std::vector<uint32_t> pixels = Frame(*g, 0.2);
    EXPECT_TRUE(input.HasClient());
    EXPECT_EQ(pixels[8 * 16 + 8], 0xFF00FF00u) << "the shared frame over the whole target";
    EXPECT_EQ(pixels[0], 0xFF00FF00u);
    // Kept only to compare addresses after the next frame of the same size.
    const GPU::Texture2DOGL* wrapper = input.GetReceivedTexture();
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(Frame(*g, 0.3)[8 * 16 + 8], 0xFF00FF00u) << "without a new frame the last one again";
    Publish(*server, 4, 4, 0xFF0000FFu);
    EXPECT_EQ(Frame(*g, 0.4)[3], 0xFF0000FFu);
    EXPECT_EQ(input.GetReceivedTexture(), wrapper) << "a frame of the same size reuses the wrapper";
    // A frame of another size and shape (8 x 2 instead of 4 x 4) is still stretched over the
    // target, so its centre is yellow.
    Publish(*server, 8, 2, 0xFFFFFF00u);
    EXPECT_EQ(Frame(*g, 0.5)[8 * 16 + 8], 0xFFFFFF00u);
    g->Stop();
    EXPECT_FALSE(input.HasClient()) << "a stopped generator holds no connection";
    g->OnGraphClose();
}
