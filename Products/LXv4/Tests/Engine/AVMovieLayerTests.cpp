#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EngineGraphFixture.h"
#include "Framework/TimeService.h"
#include "Graph/RUDLayerElement.h"
#include "Model/FourCC.h"
#include "Model/Layer.h"
#include "Model/LayerList.h"
#include "Model/Preferences.h"
#include "Model/PropertyList.h"
#include "Services/VisualSources/MoviePlayers/OSXAVMoviePlayer.h"
#include "Services/VisualSources/QuartzComposer/QuartzComposerService.h"
#include "SourceController/SourceController.h"
#include "Testing/FakeClock.h"
#include "Testing/MediaMakers.h"

namespace
{
constexpr int kAVLayerW = 64;
constexpr int kAVLayerH = 48;
const std::string gAVLayerHome = GPUTestSupport::UseTemporaryHome("av-movie-layer-tests");
} // namespace

// Plays a ProRes clip of the moving test picture through the "AV  " player on the bottom layer,
// once with the frames as bitmaps the engine uploads and once with the frames as textures the
// player fills itself (handed the renderer by the composition library, as the program does), and
// compares the master output at computed points. The clock is a fake one moved by one clip frame
// by a fixed step per engine frame.
class AVMovieLayerTest : public EngineGraphTest
{
protected:
    void SetUp() override
    {
        SysTime::Install(clock_ = new FakeClock(1000));
        T_Singleton<TimeService>::Reset();
        ASSERT_NO_FATAL_FAILURE(SetUpGraph(kAVLayerW, kAVLayerH, 25));
        clips_ = std::make_unique<ClipFolder>("av-layer-clips");
        clip_ = clips_->Clip("prores.mov");
        // The program hands the renderer over at engine start, before any source is played.
        ASSERT_TRUE(QuartzComposerService::Instance()->OnRendererInit(*renderer_));
    }

    void TearDown() override
    {
        for (int i = 0; i < LayerList::kLayerCount; ++i)
            LayerList::Instance()->GetLayer(i).Kill();
        if (graph_)
            Frame();
        // As at the engine's close: the library takes the renderer back before it goes.
        QuartzComposerService::Instance()->OnRendererClose();
        EngineGraphTest::TearDown();
        for (auto& player : players_)
            player->Close();
        players_.clear();
        T_Singleton<QuartzComposerService>::Reset();
        clips_.reset();
        T_Singleton<TimeService>::Reset();
        SysTime::Uninstall();
    }

    Layer& Live() { return LayerList::Instance()->GetLayer(7); }

    OSXAVMoviePlayer* MakePlayer(bool textures)
    {
        players_.push_back(std::make_unique<OSXAVMoviePlayer>(WidePath(clip_).c_str()));
        OSXAVMoviePlayer* player = players_.back().get();
        if (!textures)
            player->ForceUsingBitmapAndNotTexture();
        EXPECT_TRUE(player->Init());
        return player;
    }

    // The master's pixels at the points after each of `steps` engine frames of `ms`.
    std::vector<uint32_t> Play(OSXAVMoviePlayer& player, int steps, int ms)
    {
        static const int points[][2] = {{0, 0}, {5, 7}, {31, 23}, {63, 47}, {47, 11}, {12, 40}, {20, 30}};
        Live().Kill();
        Frame();
        Live().StartVisualSource(&player);
        Live().SetMovieLoopMode(LayerPlaybackMode_LoopForward);
        Live().FindVariable(VarID::MOVIESPEED)->SetFloat(0.5f + speed_ / 8.0f);
        std::vector<uint32_t> seen;
        for (int step = 0; step < steps; ++step)
        {
            // The frames asked for ahead have arrived, however busy the machine.
            player.WaitForFrame();
            clock_->Advance(ms);
            Frame();
            const std::vector<uint32_t> master = ReadMaster();
            if (master.size() != static_cast<size_t>(kAVLayerW) * kAVLayerH)
                return {};
            for (const auto& point : points)
                seen.push_back(master[static_cast<size_t>(point[1]) * kAVLayerW + point[0]]);
        }
        return seen;
    }

    FakeClock* clock_ = nullptr;
    float speed_ = 1.0f;
    std::unique_ptr<ClipFolder> clips_;
    std::string clip_;
    std::vector<std::unique_ptr<OSXAVMoviePlayer>> players_;
};

// At the accuracies without blending (one frame, two frames ahead), the layer of a player
// delivering textures shows on the master what the layer of the bitmap player shows, at every
// step; the picture moves, and the textures were really drawn (no upload of a bitmap). With frame
// blending the player is switched to bitmaps and still shows the moving picture at every step
// (a late third frame shows unblended, so the pixels are not compared there).
TEST_F(AVMovieLayerTest, TextureFramesShowTheBitmapPathsPicturesOnTheMaster)
{
    struct Case
    {
        const char* name;
        int accuracy;
        float speed;
        int ms;
    };
    // The texture grab asks for the picture of the next whole millisecond, the bitmap grab for
    // that of the millisecond itself: within a millisecond before a frame's start the two show
    // neighbouring frames. Steps of 27 ms of clip time keep every position of the 30 steps more
    // than a millisecond away from a frame's start (the clip's frames last 40 ms).
    const Case cases[] = {
        {"one frame", 0, 1.0f, 27},
        {"two frames ahead", 1, 1.0f, 27},
        {"blending", 2, 1.0f, 27},
        {"blending at half speed", 2, 0.5f, 54},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PreferenceParams params = ::Preferences::Instance()->GetParams();
        params.engineAccuracy = c.accuracy;
        ::Preferences::Instance()->SetParams(params);
        speed_ = c.speed;

        OSXAVMoviePlayer* bitmaps = MakePlayer(false);
        OSXAVMoviePlayer* textures = MakePlayer(true);
        EXPECT_FALSE(bitmaps->ProvidesTextures());
        EXPECT_TRUE(textures->ProvidesTextures()) << "handed the renderer when it was added";

        const int steps = 30;
        const std::vector<uint32_t> expected = Play(*bitmaps, steps, c.ms);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(bitmaps->GetTexturesDelivered(), 0);
        const std::vector<uint32_t> shown = Play(*textures, steps, c.ms);
        ASSERT_EQ(shown.size(), expected.size());
        if (c.accuracy < 2)
        {
            EXPECT_GT(textures->GetTexturesDelivered(), 5);
            EXPECT_TRUE(textures->ProvidesTextures());
        }
        else
            EXPECT_FALSE(textures->ProvidesTextures())
                << "two textures cannot hold a blend and the next frame";
        const size_t perStep = expected.size() / steps;
        int moved = 0;
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_EQ(shown[i] >> 24, 0xFFu) << "step " << i / perStep << " point " << i % perStep;
            if (c.accuracy < 2)
            {
                EXPECT_EQ(shown[i], expected[i]) << "step " << i / perStep << " point " << i % perStep;
            }
            if (i >= perStep && shown[i] != shown[i - perStep])
                ++moved;
        }
        EXPECT_GT(moved, steps / 2) << "the picture moves";
        Live().Kill();
        Frame();
    }
}
