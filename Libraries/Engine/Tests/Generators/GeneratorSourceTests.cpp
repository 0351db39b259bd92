/*
 * Checks the life cycle of a generator: start, frame, pause, stop, and the contents of its
 * targets. A recording module is registered beside the built-in ones, and its processors append a
 * line to the shared gEvents list for each start, stop and process call. The tests load small
 * descriptions made of such passes and compare the list with the expected order. Because the list
 * is global, it is cleared before each test and again wherever only the later events matter.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GPUService/RenderTarget2D.h"
#include "GPUService/RenderTargetProperties.h"
#include "Generators/GeneratorModule.h"
#include "Generators/GeneratorTextures.h"
#include "GeneratorTestSupport.h"

namespace
{
// What the recording module saw, in order.
std::vector<std::string> gEvents;

// Records its calls and what the texture named "look" holds while the pass runs; its start fails
// when asked to ("fail = 1").
class RecordingProcessor : public GeneratorModuleProcessor
{
public:
    // The event is written before the result is known, so a start that fails still shows up in the
    // list.
    bool Start(double) override
    {
        gEvents.push_back("start " + tag_);
        return !fail_;
    }
    void Stop() override { gEvents.push_back("stop " + tag_); }
    void Process(double, GPU::RenderTarget2D* target, const RenderTargetProperties&) override
    {
        // "look" is added only if the named texture has a GPU texture at this very moment, which
        // is how a test sees that a pooled target exists during the pass. A typical entry is
        // "process one target look".
        gEvents.push_back("process " + tag_ + (target ? " target" : " none") +
                          (look_ && look_->GetGPUTexture() ? " look" : ""));
    }
    // Parameters set up the recorder: the tag that marks its events, whether Start fails, and the
    // texture to watch. Names it doesn't know are accepted, while "look" passes on the result of
    // the texture search.
    bool LoadParameterRessources(const std::wstring& name, const std::wstring& value) override
    {
        if (name == L"tag")
            tag_.assign(value.begin(), value.end());
        else if (name == L"fail")
            fail_ = value == L"1";
        else if (name == L"look")
            return findTextureByName(value, look_);
        return true;
    }

private:
    std::string tag_;
    bool fail_ = false;
    GeneratorTexture* look_ = nullptr;
};

class RecordingModule : public GeneratorModule
{
public:
    RecordingModule() : GeneratorModule(L"TestRecorder") {}
    // A new processor for each call, so passes using the same module keep separate tags.
    GeneratorModuleProcessor* CreateProcessor() override { return new RecordingProcessor(); }
};
} // namespace

class GeneratorSourceTest : public GeneratorTest
{
protected:
    void SetUp() override
    {
        rendererSize_ = 16;
        GeneratorTest::SetUp();
        // Static because the module library outlives the single test; the recorder is added once,
        // and tried again in the next test only if adding it failed.
        static bool registered = false;
        if (!registered)
            registered = GeneratorModuleLibrary::Instance()->addToList(*new RecordingModule());
        gEvents.clear();
    }
    // Builds a pass whose tag names it in the events; further parameters go after the tag, inside
    // the same pass.
    static std::string Pass(const char* tag, const std::string& more = "")
    {
        return std::string("<pass module=\"TestRecorder\"><parameter exp=\"tag=") + tag + "\"/>" + more +
               "</pass>";
    }
};

TEST_F(GeneratorSourceTest, PassesRunInOrderAndPooledTargetsExistOnlyDuringTheFrame)
{
    std::unique_ptr<Generator> g = Load(
        "order", "<Generator name=\"Order\"><Textures><render_target name=\"pool\"/></Textures><Passes>" +
                     Pass("one", "<parameter exp=\"look=pool\"/>") + Pass("two") + "</Passes></Generator>");
    ASSERT_NE(g, nullptr);
    // The only declared target is found at index 1, not 0. The assertion below makes sure it is
    // pooled, since a private one would make the texture checks meaningless.
    GeneratorRenderTarget& pool = *g->GetRenderTargets()[1];
    ASSERT_FALSE(pool.IsPrivate());
    EXPECT_EQ(g->GetWidth(), 0) << "no size before the graph";
    ASSERT_TRUE(Run(*g));
    EXPECT_EQ(g->GetWidth(), 16);
    EXPECT_EQ(g->GetHeight(), 16);
    EXPECT_EQ(pool.GetGPUTexture(), nullptr) << "a pooled target has no texture outside a frame";
    EXPECT_NE(g->GetMainRenderTarget()->GetGPUTexture(), nullptr);
    // Drops the start events, so the comparison below covers the frame alone.
    gEvents.clear();
    EXPECT_FALSE(g->Updated());
    Frame(*g, 1.0);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"process one target look", "process two target"}));
    EXPECT_EQ(pool.GetGPUTexture(), nullptr) << "given back after the frame";
    // Reading the flag also clears it, hence the opposite answer to the same call in the next
    // line.
    EXPECT_TRUE(g->Updated());
    EXPECT_FALSE(g->Updated()) << "once per frame";
    g->SetPause(true);
    Frame(*g, 1.1);
    EXPECT_FALSE(g->Updated()) << "a paused generator draws nothing";
    // The count stays at the one frame drawn at 1.0; the triggers at 1.1 and 1.2 don't add to it.
    EXPECT_EQ(g->GetFrameCount(), 1);
    g->Stop();
    Frame(*g, 1.2);
    EXPECT_EQ(g->GetFrameCount(), 1) << "nor does a stopped one";
    g->OnGraphClose();
}

// The second of three passes refuses to start. The third is then never started, yet it is stopped
// along with the others, so a processor's Stop has to cope with a Start that never ran.
TEST_F(GeneratorSourceTest, AStartThatFailsHalfWayStopsEveryPart)
{
    std::unique_ptr<Generator> g = Load("half", "<Generator name=\"Half\"><Passes>" + Pass("one") +
                                                    Pass("two", "<parameter exp=\"fail = 1\"/>") +
                                                    Pass("three") + "</Passes></Generator>");
    ASSERT_NE(g, nullptr);
    // The two steps of Run are called separately here, so that the failure is known to come from
    // Start and not from the initialisation.
    ASSERT_TRUE(g->OnGraphInit(params_));
    EXPECT_FALSE(g->Start(true));
    EXPECT_EQ(gEvents,
              (std::vector<std::string>{"start one", "start two", "stop one", "stop two", "stop three"}));
    EXPECT_FALSE(g->IsStarted());
    EXPECT_EQ(g->GetMainRenderTarget()->GetGPUTexture(), nullptr);
    // The graph initialisation succeeded, so it is closed even though the start failed.
    g->OnGraphClose();
    // Without graph initialisation nothing starts at all.
    gEvents.clear();
    std::unique_ptr<Generator> idle =
        Load("idle", "<Generator name=\"Idle\"><Passes>" + Pass("x") + "</Passes></Generator>");
    ASSERT_NE(idle, nullptr);
    EXPECT_FALSE(idle->Start(true));
    EXPECT_TRUE(gEvents.empty());
}

// Draws a picture over one quarter of the target and looks at a pixel inside and one outside it,
// first without and then with the pass's "clean" attribute.
TEST_F(GeneratorSourceTest, APrivateMainTargetKeepsItsPictureUnlessAPassCleansIt)
{
    // The corners span x from -1 to 0 and y from 0 to 1, the top-left quarter: columns and rows 0
    // to 7 of the 16 x 16 target. Pixel (2, 2) lies inside it and (12, 12) outside.
    const std::string fade =
        "<parameter exp=\"texture = p\"/><parameter exp=\"A = -1,1\"/><parameter exp=\"B = "
        "-1,0\"/><parameter exp=\"C = 0,0\"/><parameter exp=\"D = 0,1\"/>";
    std::unique_ptr<Generator> g = Load(
        "keep",
        "<Generator name=\"Keep\"><Textures><picture name=\"p\" file=\"p.png\"/></Textures><Passes><pass "
        "module=\"Fade\">" +
            fade + "</pass></Passes></Generator>");
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(Run(*g));
    std::vector<uint32_t> pixels = Frame(*g, 0.0);
    ASSERT_EQ(pixels.size(), 256u);
    // The mask leaves out alpha, so only the colour is compared here; the next check includes
    // alpha.
    EXPECT_EQ(pixels[2 * 16 + 2] & 0xFFFFFF, 0xFF0000u) << "the top-left quarter shows the red picture";
    EXPECT_EQ(pixels[12 * 16 + 12], 0xFF000000u) << "the rest is the start's opaque black";
    g->Stop();
    g->OnGraphClose();

    std::unique_ptr<Generator> cleaned = Load(
        "clean",
        "<Generator name=\"Clean\"><Textures><picture name=\"p\" file=\"p.png\"/></Textures><Passes><pass "
        "module=\"Fade\" clean=\"0,0,1\">" +
            fade + "</pass></Passes></Generator>");
    ASSERT_NE(cleaned, nullptr);
    ASSERT_TRUE(Run(*cleaned));
    pixels = Frame(*cleaned, 0.0);
    // The clean colour 0,0,1 is red, green, blue from 0 to 1, which gives full blue with opaque
    // alpha in the read-back.
    EXPECT_EQ(pixels[12 * 16 + 12], 0xFF0000FFu) << "cleaned to blue";
    EXPECT_EQ(pixels[2 * 16 + 2] & 0xFFFFFF, 0xFF0000u);
    cleaned->Stop();
    cleaned->OnGraphClose();
}
