// The source previewer's graph on an offscreen renderer: what it shows for a file, an effect, a
// transition and a cell, read back at computed points, with the fake clock moving the transition.
#include "EngineGraphFixture.h"

#include <filesystem>

#include "Effects/Invert/Invert.h"
#include "Framework/TimeService.h"
#include "Framework/ZelBitmap.h"
#include "GPUService/TextureToBitmapConverter.h"
#include "Graph/RUDPreviewGraph.h"
#include "Services/VisualSources/ImageLoaders/PNGLoader.h"
#include "Services/VisualSources/VisualSourceService.h"
#include "SourceController/SourceController.h"
#include "Testing/FakeClock.h"
#include "Testing/MediaMakers.h"
#include "Testing/TempHome.h"

namespace
{
constexpr int kW = 320;
constexpr int kH = 240;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kWhite = 0xFFFFFFFF;
// The two squares of the transparency background the test makes (8 x 8 each).
constexpr uint32_t kCheckLight = 0xFF303238;
constexpr uint32_t kCheckDark = 0xFF1E1F23;

int Byte(uint32_t pixel, int shift)
{
    return static_cast<int>((pixel >> shift) & 0xFF);
}
} // namespace

class PreviewGraphTest : public EngineGraphTest
{
protected:
    void SetUp() override
    {
        SysTime::Install(clock_ = new FakeClock(1000));
        T_Singleton<TimeService>::Reset();
        folder_ = MakeTemporaryFolder("morvane-preview");
        ASSERT_FALSE(folder_.empty());
        // The transparency background behind cell previews.
        ASSERT_TRUE(
            MakePicture("-size 16x16 xc:'#303238' -fill '#1e1f23' -draw 'rectangle 0,0 7,7' -draw "
                        "'rectangle 8,8 15,15' -write mpr:tile +delete -size 320x240 tile:mpr:tile -depth 8",
                        folder_ + "/AlphaBG.png"));
        Path::SetAlias(L"bitmap", WidePath(folder_ + "/").c_str());
        ASSERT_NO_FATAL_FAILURE(SetUpGraph(kW, kH));
        // The background is read from its file through the picture handler.
        if (!SysFileSystem::Instance())
            SysFileSystem::Install(new WXWSysFileSystem());
        T_Singleton<VisualSourceService>::Reset();
        VisualSourceService::Instance()->AddVisualSourceHandler(new PNGLoader());
        preview_ = RUDPreviewGraph::Instance();
        preview_->SetPreviewerData(&ui_);
        ASSERT_TRUE(preview_->Init(params_));
        ASSERT_TRUE(preview_->Start());
        converter_.reset(GPU::TextureToBitmapConverter::Create(*renderer_, GPU::Vector2DI(kW, kH)));
    }
    void TearDown() override
    {
        converter_.reset();
        if (preview_)
        {
            preview_->Stop();
            preview_->Close();
        }
        T_Singleton<RUDPreviewGraph>::Reset();
        GPUResourceService::Instance()->Destroy();
        EngineGraphTest::TearDown();
        stills_.clear();
        T_Singleton<VisualSourceService>::Reset();
        T_Singleton<TimeService>::Reset();
        SysTime::Uninstall();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // Under the lock, as the previewer does.
    template <class F> void Edit(F f)
    {
        PreviewerData::Lock();
        f(ui_);
        PreviewerData::Unlock();
    }
    void Play(int kind, VisualSource* visual)
    {
        Edit(
            [&](PreviewerData& d)
            {
                d.Reset();
                d.contentKind = kind;
                d.visual = visual;
                d.state = PreviewerData::ST_Playing;
            });
    }
    // A picture that lives until the graph is gone: the preview hands its controller back to the
    // engine's pool, which stops the controller's source only when the graph stops, after the
    // test's body has ended.
    TestStillSource& Still(int width, int height, const std::function<uint32_t(int, int)>& colour,
                           bool alpha = false)
    {
        stills_.push_back(std::make_unique<TestStillSource>(width, height, colour, alpha));
        return *stills_.back();
    }
    // One frame `ms` after the previous; the draws it made.
    long Step(int ms = 40)
    {
        clock_->Advance(ms);
        const long before = renderer_->GetDrawCount();
        preview_->ProcessFrame();
        return renderer_->GetDrawCount() - before;
    }
    // The preview's output scaled over kW x kH, as 0xAARRGGBB at (x, y from the top); 0 for none.
    uint32_t At(int x, int y)
    {
        GPU::Texture2D* texture = preview_->GetOutput()->GetTexture();
        if (!texture || converter_->convert(*texture) != 0)
            return 0;
        const ZelBitmap& b = *converter_->GetBitmap();
        return *reinterpret_cast<const uint32_t*>(b.GetDataPtr() + y * b.GetRowBytes() + x * 4);
    }
    static std::string Hex(uint32_t v)
    {
        char text[16];
        std::snprintf(text, sizeof text, "%08X", v);
        return text;
    }

    std::string folder_;
    FakeClock* clock_ = nullptr;
    PreviewerData ui_;
    RUDPreviewGraph* preview_ = nullptr;
    std::unique_ptr<GPU::TextureToBitmapConverter> converter_;
    std::vector<std::unique_ptr<TestStillSource>> stills_;
};

TEST_F(PreviewGraphTest, AFileIsShownAsItIsWithoutADraw)
{
    TestStillSource& red = Still(64, 48, [](int, int) { return kRed; });
    Play(PreviewerData::CK_Visual, &red);
    Step();
    EXPECT_EQ(Step(), 0);
    EXPECT_TRUE(preview_->IsActive());
    EXPECT_TRUE(preview_->GetMaskingElement()->IsBypassed());
    EXPECT_LE(GPUTestSupport::ChannelDistance(At(kW / 2, kH / 2), kRed), 2) << Hex(At(kW / 2, kH / 2));
    EXPECT_NE(ui_.mainController, nullptr);
}

TEST_F(PreviewGraphTest, StoppingCleansUpOnceAndReturnsTheController)
{
    TestStillSource& red = Still(64, 48, [](int, int) { return kRed; });
    Play(PreviewerData::CK_Visual, &red);
    Step();
    ASSERT_NE(ui_.mainController, nullptr);
    Edit([](PreviewerData& d) { d.state = PreviewerData::ST_Stopped; });
    Step();
    Step();
    EXPECT_FALSE(preview_->IsActive());
    EXPECT_EQ(ui_.mainController, nullptr);
    EXPECT_EQ(preview_->GetSourceElement()->GetController(), nullptr);
    int cleanings = 0;
    for (const std::wstring& line : trace_->Lines())
        cleanings += line.find(L"RUDPreviewGraph: Cleaning up...") != std::wstring::npos;
    EXPECT_EQ(cleanings, 1);
}

// A visual the library lets go of is freed once the engine has finished the frame after the
// removal. The preview runs after the main graph's end-of-frame purge, so the controller it hands
// back in that frame must have stopped the visual by the frame's end and left the pool: the
// picture is destroyed right after that one frame, as the library would, and the later frames
// (and the tear-down) must not touch it.
TEST_F(PreviewGraphTest, AVisualThePreviewLetsGoOfIsStoppedAndForgottenWithinTheFrame)
{
    class CountingStill : public TestStillSource
    {
    public:
        explicit CountingStill(int* stops)
            : TestStillSource(64, 48, [](int, int) { return kRed; }), stops_(stops)
        {
        }

    protected:
        void onStop() override { ++*stops_; }

    private:
        int* stops_;
    };
    struct Case
    {
        const char* name;
        std::function<void()> leave;
    };
    TestStillSource& blue = Still(64, 48, [](int, int) { return kBlue; });
    const Case cases[] = {
        {"preview stopped", [this] { Edit([](PreviewerData& d) { d.state = PreviewerData::ST_Stopped; }); }},
        {"another visual previewed",
         [this, &blue] { Edit([&blue](PreviewerData& d) { d.visual = &blue; }); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int stops = 0;
        auto red = std::make_unique<CountingStill>(&stops);
        Play(PreviewerData::CK_Visual, red.get());
        Step();
        ASSERT_NE(SourceControllerService::Instance()->GetSourceController(red.get()), nullptr);
        c.leave();
        Step();
        EXPECT_EQ(stops, 1);
        EXPECT_EQ(SourceControllerService::Instance()->GetSourceController(red.get()), nullptr);
        red.reset();
        Step();
        Edit([](PreviewerData& d) { d.state = PreviewerData::ST_Stopped; });
        Step();
        EXPECT_EQ(SourceControllerService::Instance()->GetControllerCount(), 0u);
    }
}

TEST_F(PreviewGraphTest, ARestartRequestOnAStillIsIgnoredAndStays)
{
    TestStillSource& red = Still(64, 48, [](int, int) { return kRed; });
    Play(PreviewerData::CK_Visual, &red);
    Step();
    Edit([](PreviewerData& d) { d.restartRequest = true; });
    Step();
    EXPECT_TRUE(ui_.restartRequest);
    // Paused: the controller stops moving.
    Edit([](PreviewerData& d) { d.state = PreviewerData::ST_Paused; });
    Step();
    EXPECT_EQ(preview_->GetSourceElement()->GetController()->GetSpeed(), 0.0f);
}

TEST_F(PreviewGraphTest, AnEffectRunsOnTheVisualAndIsMadeOncePerName)
{
    TestStillSource& red = Still(64, 48, [](int, int) { return kRed; });
    Invert invert;
    ASSERT_TRUE(invert.Init(*renderer_));
    Play(PreviewerData::CK_Effect, &red);
    Edit([&](PreviewerData& d) { d.effect = &invert; });
    Step();
    EXPECT_EQ(Step(), 1);
    // Red inverted is cyan, at the preview's size.
    const uint32_t centre = At(kW / 2, kH / 2);
    EXPECT_LE(GPUTestSupport::ChannelDistance(centre, 0xFF00FFFF), 2) << Hex(centre);
    auto* target = dynamic_cast<GPU::RenderTarget2D*>(preview_->GetOutput()->GetTexture());
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->GetSize(), GPU::Vector2DI(RUDPreviewContext::kWidth, RUDPreviewContext::kHeight));
    Step();
    EXPECT_EQ(preview_->GetEffectElement()->GetProcessorCount(), 1);
    Edit([](PreviewerData& d) { d.state = PreviewerData::ST_Stopped; });
    Step();
    EXPECT_EQ(preview_->GetEffectElement()->getProcessor(), nullptr);
    invert.Close();
}

TEST_F(PreviewGraphTest, ATransitionLoopsEveryFiveSecondsSeeksAndHoldsWhenPaused)
{
    TestStillSource& red = Still(64, 48, [](int, int) { return kRed; });
    TestStillSource& blue = Still(64, 48, [](int, int) { return kBlue; });
    Transition* fade = TransitionLibrary::Instance()->FindByIndex(0);
    ASSERT_NE(fade, nullptr);
    Play(PreviewerData::CK_Transition, &red);
    Edit(
        [&](PreviewerData& d)
        {
            d.secondVisual = &blue;
            d.transition = fade;
        });
    Step(0);
    EXPECT_NEAR(ui_.position, 0.0, 0.01);
    // From the second visual (blue) to the visual (red), a fifth of the way each second.
    for (int frame = 0; frame < 25; ++frame)
        Step(100);
    EXPECT_NEAR(ui_.position, 0.5, 0.02);
    const uint32_t half = At(kW / 2, kH / 2);
    EXPECT_NEAR(Byte(half, 16), 128, 8) << Hex(half);
    EXPECT_NEAR(Byte(half, 0), 128, 8) << Hex(half);
    for (int frame = 0; frame < 25; ++frame)
        Step(100);
    EXPECT_GT(ui_.position, 0.99);
    EXPECT_LE(GPUTestSupport::ChannelDistance(At(10, 10), kRed), 2) << Hex(At(10, 10));
    Step(100);
    EXPECT_LT(ui_.position, 0.05) << "the loop starts again";
    // Paused, the progress holds.
    Edit([](PreviewerData& d) { d.state = PreviewerData::ST_Paused; });
    Step(100);
    const double held = ui_.position;
    for (int frame = 0; frame < 10; ++frame)
        Step(100);
    EXPECT_DOUBLE_EQ(ui_.position, held);
    // A wanted position jumps there at the next frame.
    Edit(
        [](PreviewerData& d)
        {
            d.wantedPosition = 0.5f;
            d.positionChanged = true;
        });
    Step(40);
    EXPECT_NEAR(ui_.position, 0.5, 0.001);
    EXPECT_FALSE(ui_.positionChanged);
}

TEST_F(PreviewGraphTest, ACellIsTintedAndShowsTheCheckerboardUnderItsTransparentPart)
{
    // Left half opaque white, right half fully transparent.
    TestStillSource& picture = Still(
        64, 48, [](int x, int) { return x < 32 ? kWhite : 0x00000000u; }, true);
    Play(PreviewerData::CK_Cell, &picture);
    Edit(
        [](PreviewerData& d)
        {
            d.red = 1.0f;
            d.green = 0.5f;
            d.blue = 0.0f;
        });
    Step();
    Step();
    EXPECT_TRUE(preview_->GetSecondSourceElement()->HasBackground());

    EXPECT_FALSE(preview_->GetMaskingElement()->IsBypassed());
    // The tinted picture on the left.
    const uint32_t left = At(kW / 4, kH / 2);
    EXPECT_NEAR(Byte(left, 16), 255, 3) << Hex(left);
    EXPECT_NEAR(Byte(left, 8), 128, 4) << Hex(left);
    EXPECT_NEAR(Byte(left, 0), 0, 3) << Hex(left);
    // The background's 8-pixel squares on the right (the output has the engine's size, as the
    // background): dark where (x / 8 + y / 8) is even.
    for (int x : {244, 252, 284})
        for (int y : {124, 132})
        {
            const uint32_t expected = (x / 8 + y / 8) % 2 ? kCheckLight : kCheckDark;
            EXPECT_LE(GPUTestSupport::ChannelDistance(At(x, y), expected, 3), 3)
                << x << "," << y << " " << Hex(At(x, y));
        }
}
