// The sizes the visual sizers give each kind of visual, from the GPU's texture limit, the
// fullscreen size and the Flash maxima kept in the settings.
#include <gtest/gtest.h>

#include <typeinfo>

#include "Framework/SetupData.h"
#include "GPU/GPUEnginePreferencesService.h"
#include "GPU/RUDVisualSizer.h"
#include "GPUService/GPULevelService.h"
#include "Services/VisualSources/VisualSourceService.h"
#include "Testing/GPU/GPUTestSupport.h"
#include "Testing/TempHome.h"

// Runs the visual sizers against limits each test chooses, in a temporary home with the settings
// and sizer singletons reset around every test. Limit and FullScreen set two shared services, and
// Size then asks the installed kind's sizer for its answer. Those services outlive a test, so
// SetUp starts from a texture limit of 8192 and TearDown puts the fullscreen size back to 800 x
// 600.
class VisualSizerTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        T_Singleton<SetupData>::Reset();
        T_Singleton<RUDVisualSizer>::Reset();
        Limit(8192);
    }
    void TearDown() override
    {
        T_Singleton<RUDVisualSizer>::Reset();
        T_Singleton<SetupData>::Reset();
        GPUEnginePreferencesService::Instance()->SetFullScreenSize(GPU::Vector2DI(800, 600));
        TempHomeTest::TearDown();
    }
    static void Limit(uint32_t textureMax)
    {
        GPULevelService::Instance()->Classify(GPUTestSupport::Capabilities(textureMax));
    }
    static void FullScreen(int width, int height)
    {
        GPUEnginePreferencesService::Instance()->SetFullScreenSize(GPU::Vector2DI(width, height));
    }
    // The sizer changes the by-value copies in place, and these come back as the result. Only
    // kinds 0 to 4 may be passed: GetSizer gives null for others and nothing here checks for it.
    static GPU::Vector2DI Size(int kind, int width, int height)
    {
        RUDVisualSizer::Instance()->GetSizer(kind)->Size(width, height);
        return GPU::Vector2DI(width, height);
    }
};

TEST_F(VisualSizerTest, EachKindHasItsSizerAndTheyAreInstalled)
{
    RUDVisualSizer* sizers = RUDVisualSizer::Instance();
    EXPECT_EQ(typeid(*sizers->GetSizer(0)), typeid(ImageSizer));
    EXPECT_EQ(typeid(*sizers->GetSizer(1)), typeid(MovieSizer));
    // Kind 2 shares the very object of kind 1, so the pointers are compared and not just the
    // types.
    EXPECT_EQ(sizers->GetSizer(2), sizers->GetSizer(1));
    EXPECT_EQ(typeid(*sizers->GetSizer(3)), typeid(FlashSizer));
    EXPECT_EQ(typeid(*sizers->GetSizer(4)), typeid(GeneratorSizer));
    EXPECT_EQ(sizers->GetSizer(5), nullptr);
    EXPECT_EQ(sizers->GetSizer(-1), nullptr);
    sizers->Install();
    for (int kind = 0; kind <= 4; ++kind)
        EXPECT_EQ(VisualSourceService::Instance()->GetSizer(static_cast<VisualSourceType>(kind)),
                  sizers->GetSizer(kind));
    // The service keeps the installed pointers beyond this test, so they are taken out before
    // TearDown resets the singleton they came from.
    for (int kind = 0; kind <= 4; ++kind)
        VisualSourceService::Instance()->SetSizer(static_cast<VisualSourceType>(kind), nullptr);
}

TEST_F(VisualSizerTest, SizesFollowTheTextureLimitTheFullscreenAndTheFlashMaxima)
{
    struct Case
    {
        const char* what;
        uint32_t textureMax;
        GPU::Vector2DI fullScreen;
        int kind;
        GPU::Vector2DI proposed;
        GPU::Vector2DI expected;
    };
    // Images, movies and generators are cut on each axis separately, so proportions may change:
    // 5000 x 300 under a limit of 4096 becomes 4096 x 300. Flash scales both sides by one factor:
    // 1920 x 1440 against 1920 x 1080 gives 1080 / 1440 = 0.75, hence 1440 x 1080.
    const Case cases[] = {
        {"movie within the limit", 8192, {1920, 1080}, 1, {1280, 720}, {1280, 720}},
        {"movie beyond the limit", 4096, {1920, 1080}, 1, {5000, 300}, {4096, 300}},
        {"camera as a movie", 2048, {1920, 1080}, 2, {3000, 3000}, {2048, 2048}},
        {"image within the fullscreen", 8192, {800, 600}, 0, {1000, 500}, {800, 500}},
        {"image beyond the limit", 512, {1920, 1080}, 0, {1000, 500}, {512, 500}},
        {"generator capped at 1920", 8192, {1920, 1080}, 4, {4096, 4096}, {1920, 1920}},
        {"generator under the limit", 1024, {1920, 1080}, 4, {4096, 600}, {1024, 600}},
        {"flash at the fullscreen, proposed size ignored", 8192, {1280, 720}, 3, {10, 10}, {1280, 720}},
        {"flash reduced to the default maxima", 8192, {2560, 1440}, 3, {0, 0}, {1920, 1080}},
        {"flash reduced by its height", 8192, {1920, 1440}, 3, {0, 0}, {1440, 1080}},
    };
    for (const Case& c : cases)
    {
        // One set of sizers serves all rows, so a row passes only if limits changed after their
        // creation still take effect.
        Limit(c.textureMax);
        FullScreen(c.fullScreen.x, c.fullScreen.y);
        EXPECT_EQ(Size(c.kind, c.proposed.x, c.proposed.y), c.expected) << c.what;
    }
}

TEST_F(VisualSizerTest, FlashMaximaComeFromTheSettings)
{
    SetupData* settings = SetupData::Instance();
    ASSERT_TRUE(settings->SaveInt(L"MAXFLASHWIDTH2", 750));
    FlashSizer reduced;
    EXPECT_EQ(reduced.GetMaximumWidth(), 750);
    // A missing maximum is written with its default on first use.
    int stored = 0;
    ASSERT_TRUE(settings->ReadInt(L"MAXFLASHHEIGHT2", stored));
    EXPECT_EQ(stored, 1080);
    // 1000 x 600 at three quarters is 750 x 450; the width goes down to a multiple of 4.
    FullScreen(1000, 600);
    int width = 0, height = 0;
    reduced.Size(width, height);
    // The factor is the smaller of 750 / 1000 and 1080 / 600. The height stays at 450, which is no
    // multiple of 4: only the width is rounded.
    EXPECT_EQ(GPU::Vector2DI(width, height), GPU::Vector2DI(748, 450));

    ASSERT_TRUE(settings->SaveInt(L"MAXFLASHWIDTH2", 5));
    ASSERT_TRUE(settings->SaveInt(L"MAXFLASHHEIGHT2", -3));
    // A new sizer is built after the saves, so the check doesn't depend on an existing one
    // noticing them. Both 5 and -3 are raised to the floor of 8.
    FlashSizer tiny;
    EXPECT_EQ(tiny.GetMaximumWidth(), 8);
    EXPECT_EQ(tiny.GetMaximumHeight(), 8);
}
