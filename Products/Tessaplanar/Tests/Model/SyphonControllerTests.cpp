/*
 * Follows a video frame from a publisher in this process to a texture on the GPU. The fixture
 * starts an engine and a source pool; a test publishes BGRA rows, triggers the pool to find the
 * source by its server name, takes a controller from it and asks that controller for a texture.
 * Pixels are read back from the GPU and compared with the published pattern. The order matters: a
 * source is found after its server exists, and what was taken from it is released at the end. The
 * parsing of server names is tested apart, without engine or pool.
 */
#include "../Engine/EngineTestSupport.h"

#include "Model/Syphon/TQSyphonManager.h"
#include "Model/Syphon/TQSyphonSource.h"
#include "Model/Syphon/TQSyphonSourceController.h"
#include "Model/TQInputSourcePool.h"

#include "FrameSharing/FrameSharing.h"
#include "GPU/OpenGL/GLApi.h"
#include "InterProcess/IPCManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace TQ;
using namespace TQ::EngineTesting;

namespace
{

// A frame of the given size, the top half red and the bottom half green (BGRA rows, top first).
std::vector<uint8_t> RedOverGreen(int w, int h)
{
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Rows are packed without padding: for w = 1280, pixel (640, 10) starts at byte (10 *
            // 1280 + 640) * 4 = 53760.
            uint8_t* p = pixels.data() + (size_t(y) * size_t(w) + size_t(x)) * 4;
            // For h = 720, rows 0 to 359 are red and 360 to 719 green, so a frame that is copied
            // upside down shows the wrong colour near both edges.
            const bool top = y < h / 2;
            p[0] = 0;
            p[1] = top ? 0 : 255;
            p[2] = top ? 255 : 0;
            p[3] = 255;
        }
    return pixels;
}

class SyphonControllerTest : public EngineFixture
{
protected:
    // The process id keeps test programs that run at the same time from using one directory tag.
    // It is set before the first test of the suite creates a server.
    static void SetUpTestSuite() { FrameSharing::SetDirectoryTag("tqsources" + std::to_string(getpid())); }
    void SetUp() override
    {
        // The pool is set up after the base fixture and destroyed before it, so it lives wholly
        // inside the base's set-up time.
        EngineFixture::SetUp();
        inputs.Init(nullptr, *mapping.manager, server, "Morvane");
        ASSERT_NE(nullptr, inputs.GetSyphonManager());
        ASSERT_EQ(0, Start());
    }
    void TearDown() override
    {
        inputs.Destroy();
        EngineFixture::TearDown();
    }
    // Triggers the pool first, so that a server created just before the call can be listed. Adds
    // no reference to the result; a test that uses the source after its server has gone takes one
    // itself. Null if no source has that name.
    TQSyphonSource* Source(const std::string& serverName)
    {
        inputs.Trigger();
        for (const auto& [uuid, s] : inputs.GetSyphonManager()->GetSources())
            if (s->GetDesc().serverName == serverName)
                return s;
        return nullptr;
    }
    SSourceControllerParams Params() { return {engine->GetRenderer(), engine->GetMiniRenderer()}; }
    // The cast is unchecked: pass only textures that are render targets, as the controller's are.
    // Colours come back in the order red, green, blue, alpha.
    std::array<int, 4> Pixel(TQ::GPU::Texture2D* t, int x, int y)
    {
        return TargetPixel(static_cast<TQ::GPU::RenderTarget2D*>(t), x, y);
    }

    // Declared before the pool, which is given it in SetUp, so the pool's destructor runs first.
    IPCManager server; // never started
    TQInputSourcePool inputs;
};

} // namespace

TEST_F(SyphonControllerTest, EachNewFrameIsCopiedUprightIntoARenderTargetMadeAgainOnlyForANewSize)
{
    auto publisher = FrameSharing::Server::Create("_77_3", "Morvane");
    ASSERT_TRUE(publisher);
    auto frame = RedOverGreen(1280, 720);
    ASSERT_TRUE(publisher->PublishFrame(frame.data(), 1280, 720, 1280 * 4));
    TQSyphonSource* source = Source("_77_3");
    ASSERT_NE(nullptr, source);
    SSourceControllerParams params = Params();
    auto* controller = static_cast<TQSyphonSourceController*>(source->GetSourceController(params));
    ASSERT_NE(nullptr, controller);
    EXPECT_EQ(source->GetState(), ESyphonState_Connected);

    TQ::GPU::Texture2D* first = controller->GetTexture();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first->GetDescriptor().Width, 1280u);
    EXPECT_EQ(first->GetDescriptor().Height, 720u);
    EXPECT_EQ(Pixel(first, 640, 10), (std::array<int, 4>{255, 0, 0, 255})) << "top row at the top";
    EXPECT_EQ(Pixel(first, 640, 710), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(controller->GetTexture(), first) << "no new frame: the previous one";

    frame = RedOverGreen(1920, 1080);
    ASSERT_TRUE(publisher->PublishFrame(frame.data(), 1920, 1080, 1920 * 4));
    TQ::GPU::Texture2D* second = controller->GetTexture();
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(second->GetDescriptor().Width, 1920u);
    EXPECT_EQ(second->GetDescriptor().Height, 1080u);
    // This point lies outside 1280 x 720, so a target left at the old size could not pass.
    EXPECT_EQ(Pixel(second, 5, 1075), (std::array<int, 4>{0, 255, 0, 255}));
    second->AddRef(); // so that a new target cannot take the same address
    // Publishes the same pixels again: it is a new frame all the same, so this tests the reuse of
    // the target and not the case without a frame.
    ASSERT_TRUE(publisher->PublishFrame(frame.data(), 1920, 1080, 1920 * 4));
    EXPECT_EQ(controller->GetTexture(), second) << "same size: the target is kept";
    second->Release();

    // The controller is cached by the source until the last user lets go.
    SSourceControllerParams again = Params();
    TQSourceController* cached = source->GetSourceController(again);
    EXPECT_EQ(cached, controller);
    // Two calls of GetSourceController gave two references to one controller. The source forgets
    // it after the second Release, not after this one.
    cached->Release();
    controller->Release();
    EXPECT_FALSE(source->ContainsSourceController());
}

// Grey noise (BGRA rows), different for each seed.
std::vector<uint8_t> Noise(int w, int h, unsigned seed)
{
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < size_t(w) * size_t(h); ++i)
    {
        // Unsigned arithmetic wraps by definition, so the noise is the same in every run. For seed
        // 1, pixel 0 starts as 40503, becomes 40502 after the shift and exclusive or, and its grey
        // is the top byte of the product, 198.
        unsigned v = unsigned(i) * 2654435761u ^ seed * 40503u;
        v ^= v >> 15;
        const uint8_t g = uint8_t(v * 2246822519u >> 24);
        pixels[4 * i] = pixels[4 * i + 1] = pixels[4 * i + 2] = g;
        pixels[4 * i + 3] = 255;
    }
    return pixels;
}

// The red channel of a texture's mip level, rows as OpenGL stores them.
std::vector<int> LevelReds(const TQ::GPU::Texture2D* t, int level)
{
    namespace gl = TQ::GPU::gl;
    // Each level halves the size, rounding down but never below 1: width 64 gives 32 at level 1
    // and 1 at levels 6 and 7.
    const int w = std::max(1, int(t->GetDescriptor().Width) >> level),
              h = std::max(1, int(t->GetDescriptor().Height) >> level);
    // The framebuffer bound now is remembered and bound again below, so that reading a level does
    // not change where the engine draws.
    GLint previous = 0;
    gl::GetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint fbo = 0;
    gl::GenFramebuffers(1, &fbo);
    gl::BindFramebuffer(GL_FRAMEBUFFER, fbo);
    // ReadPixels reads from a framebuffer, so the wanted level is attached to a temporary one.
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->GetOGLName(), level);
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
    // Makes rows follow each other without padding, as the size of the buffer assumes. An
    // alignment of 8 would pad the rows of a level with an odd width.
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    gl::BindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    gl::DeleteFramebuffers(1, &fbo);
    std::vector<int> reds(size_t(w) * size_t(h));
    for (size_t i = 0; i < reds.size(); ++i)
        reds[i] = rgba[4 * i];
    return reds;
}

TEST_F(SyphonControllerTest, AFrameShownSmallerComesWithMipLevelsMadeFromEachNewFrame)
{
    const int w = 64, h = 48;
    auto publisher = FrameSharing::Server::Create("_77_5", "Morvane");
    ASSERT_TRUE(publisher);
    ASSERT_TRUE(publisher->PublishFrame(Noise(w, h, 1).data(), w, h, w * 4));
    TQSyphonSource* source = Source("_77_5");
    ASSERT_NE(nullptr, source);
    SSourceControllerParams params = Params();
    auto* controller = static_cast<TQSyphonSourceController*>(source->GetSourceController(params));
    ASSERT_NE(nullptr, controller);
    TQ::GPU::Texture2D* plain = controller->GetTexture();
    ASSERT_NE(nullptr, plain);
    EXPECT_EQ(0, plain->GetDescriptor().MipMapped) << "shown at its size, no levels are made";

    // An output shows it smaller (it says so on the texture each frame it draws it): the next
    // frames come with levels, each level 1 texel the average of 2 x 2 of that frame's level 0.
    TQ::GPU::Texture2D* shown = plain;
    for (unsigned seed : {2u, 3u})
    {
        SCOPED_TRACE(seed);
        // The request is made on the texture shown last and before the publish, because it applies
        // to the next frame. GetTexture may return another texture, hence the update of shown
        // below.
        shown->SetMipLevelsWanted();
        // The seed changes per frame, so levels left over from the frame before would not match
        // the averages.
        ASSERT_TRUE(publisher->PublishFrame(Noise(w, h, seed).data(), w, h, w * 4));
        TQ::GPU::Texture2D* frame = controller->GetTexture();
        ASSERT_NE(nullptr, frame);
        shown = frame;
        EXPECT_EQ(1, frame->GetDescriptor().MipMapped);
        const std::vector<int> top = LevelReds(frame, 0), half = LevelReds(frame, 1);
        ASSERT_EQ(top.size(), half.size() * 4);
        int off = 0;
        for (int y = 0; y < h / 2; ++y)
            for (int x = 0; x < w / 2; ++x)
            {
                // Both levels are read in the same row order, so no flip is needed. For x = 1, y =
                // 1 the four texels are 130, 131, 194 and 195, compared with texel 33 of level 1.
                const int sum = top[size_t(2 * y * w + 2 * x)] + top[size_t(2 * y * w + 2 * x + 1)] +
                                top[size_t((2 * y + 1) * w + 2 * x)] +
                                top[size_t((2 * y + 1) * w + 2 * x + 1)];
                // Compares four times the level 1 value with the sum, which avoids a division. A
                // difference of up to 6, or 1.5 grey steps, is allowed for rounding: for a sum of
                // 401, a stored 100 differs by 1 and passes, while 102 differs by 7 and counts.
                off += std::abs(half[size_t(y * w / 2 + x)] * 4 - sum) > 6;
            }
        EXPECT_EQ(0, off) << "level 1 texels that are not the box average of this frame";
    }
    // No output shows it smaller any more: the next frame pays for no levels.
    ASSERT_TRUE(publisher->PublishFrame(Noise(w, h, 4).data(), w, h, w * 4));
    TQ::GPU::Texture2D* later = controller->GetTexture();
    ASSERT_NE(nullptr, later);
    EXPECT_EQ(0, later->GetDescriptor().MipMapped) << "levels made for a picture no output shows smaller";
    controller->Release();
}

TEST_F(SyphonControllerTest, AServerGoneBeforeTheConnectionGivesNoControllerAndAnnouncesTheFailure)
{
    auto publisher = FrameSharing::Server::Create("_77_4", "Morvane");
    ASSERT_TRUE(publisher);
    TQSyphonSource* source = Source("_77_4");
    ASSERT_NE(nullptr, source);
    // Keeps the source alive for the checks below, even if the pool lets go of it once its server
    // is gone.
    source->AddRef();
    publisher.reset();
    std::vector<std::pair<int, int>> announced;
    class Events : public T_CallbackObserver<Events>
    {
    public:
        std::vector<std::pair<int, int>>* out = nullptr;
        void on(Observable&, ObservableData* data)
        {
            // The notifier carries other kinds of events too; those are dropped here so that the
            // list holds connection states alone.
            auto* d = static_cast<TQSourcePool::SourceManagementNotifier::Data*>(data);
            if (d->type == TQSourcePool::SourceManagementNotifier::Type_ConnectionState)
                out->push_back({d->state, d->error});
        }
    } events;
    events.out = &announced;
    events.RegisterCallback(inputs.notifier, &Events::on);

    SSourceControllerParams params = Params();
    EXPECT_EQ(nullptr, source->GetSourceController(params));
    EXPECT_TRUE(Logged(
        L"Syphon Controller: Error: Could not found the server you are searching for (_77_4 Morvane)"));
    EXPECT_EQ(source->GetError(), ESyphonError_Failure);
    source->Trigger();
    EXPECT_EQ(announced,
              (std::vector<std::pair<int, int>>{{ESyphonState_NotConnected, ESyphonError_Failure}}));
    source->Trigger();
    EXPECT_EQ(announced.size(), 1u) << "announced once";
    source->Release();
}

TEST(SyphonServerName, GivesProcessAndZoneOnlyForTwoNumbersWithinRange)
{
    struct Case
    {
        const char* name;
        int64_t pid;
        uint32_t zone;
    };
    // A negative zone wraps to 32 bits: -2000000000 + 4294967296 = 2294967296. Both numbers must
    // fit an int, so 2147483648 is refused while -2147483648, the lowest int, is taken.
    const Case cases[] = {
        {"_1234_56", 1234, 56},
        {"_1234_-1", 1234, 0xFFFFFFFFu},          // an id of 2^31 or more, as "%d" prints it
        {"_1234_-2000000000", 1234, 2294967296u}, // likewise
        {"_1234_56_extra", 1234, 56},             // as "%d" reads it: what follows is not looked at
        {"_ 1234_+56", 1234, 56},                 // blanks and a sign before a number, as "%d"
        {"Main output", 0, 0},                    // the companion's own output: no zone
        {"_1234", 0, 0},
        {"_1234_", 0, 0},
        {"__56", 0, 0},
        {"", 0, 0},
        {"_99999999999999999999_5", 0, 0}, // too long for int: not a number
        {"_1234_4294967296", 0, 0},
        {"_2147483648_5", 0, 0},
        {"_-2147483648_5", INT32_MIN, 5},
    };
    for (const Case& c : cases)
    {
        TQ::TQSyphonServerDesc d;
        d.serverName = c.name;
        // Starts from values no case expects, so a refused name must set both fields to 0 and not
        // just leave them alone.
        d.pid = 77;
        d.zoneId = 77;
        d.ParseZoneName();
        EXPECT_EQ(d.pid, c.pid) << c.name;
        EXPECT_EQ(d.zoneId, c.zone) << c.name;
    }
}
