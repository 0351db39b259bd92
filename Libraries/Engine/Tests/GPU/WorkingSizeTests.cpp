/*
 * Checks how working sizes for movies, stills, Flash, render targets and previews follow from the
 * texture limit, the full screen size and the preview quality. Limit reclassifies the shared GPU
 * level service, and the sizes are asked for afterwards, so a later Limit changes the answers of
 * the same preferences object.
 */
#include "EngineGPUFixture.h"
#include "GPU/GPUEnginePreferencesService.h"
#include "GPUService/GPULevelService.h"
#include "Testing/GPU/GPUTestSupport.h"

using GPU::Vector2DI;

class WorkingSizeTest : public EngineGPUTest
{
protected:
    void Limit(uint32_t textureMax, bool npot)
    {
        GPULevelService::Instance()->Classify(GPUTestSupport::Capabilities(textureMax, npot));
    }
    GPUEnginePreferencesService sizes_;
};

TEST_F(WorkingSizeTest, MoviesAreClampedPerDimensionByTheTextureLimit)
{
    struct Case
    {
        uint32_t limit;
        bool npot;
        Vector2DI movie, expected;
    };
    // Each side is cut to the limit on its own, so the aspect ratio may change: 4096 x 2160
    // becomes 2048 x 2048. Without npot a side also drops to a power of two, 1080 to 1024 and 300
    // to 256.
    const Case cases[] = {{2048, true, {4096, 2160}, {2048, 2048}},
                          {8192, false, {1920, 1080}, {1024, 1024}},
                          {8192, true, {1920, 1080}, {1920, 1080}},
                          {512, false, {640, 300}, {512, 256}}};
    for (const Case& c : cases)
    {
        Limit(c.limit, c.npot);
        EXPECT_EQ(sizes_.GetBestMovieWorkingSize(c.movie), c.expected) << c.movie.x << "x" << c.movie.y;
    }
}

TEST_F(WorkingSizeTest, StillImagesNeverExceedTheFullScreenSize)
{
    Limit(8192, true);
    // This is the size before a test sets one.
    EXPECT_EQ(sizes_.GetFullScreenSize(), Vector2DI(800, 600));
    EXPECT_TRUE(sizes_.IsLimitingImages());
    sizes_.SetFullScreenSize(Vector2DI(1920, 1080));
    EXPECT_EQ(sizes_.GetBestImageWorkingSize(Vector2DI(4000, 3000)), Vector2DI(1920, 1080));
    EXPECT_EQ(sizes_.GetBestImageWorkingSize(Vector2DI(640, 480)), Vector2DI(640, 480));
    EXPECT_EQ(sizes_.GetBestImageWorkingSize(Vector2DI(4000, 600)), Vector2DI(1920, 600));
    Limit(1024, true);
    // The smallest of picture, screen and texture limit wins per side: 4000, 1920, 1024 and 3000,
    // 1080, 1024 both give 1024.
    EXPECT_EQ(sizes_.GetBestImageWorkingSize(Vector2DI(4000, 3000)), Vector2DI(1024, 1024));
}

TEST_F(WorkingSizeTest, FlashRenderTargetAndPreviewSizes)
{
    Limit(1024, true);
    sizes_.SetFullScreenSize(Vector2DI(1920, 1080));
    EXPECT_EQ(sizes_.GetBestFlashWorkingSize(), Vector2DI(1024, 1024));
    EXPECT_EQ(sizes_.GetBestRenderTargetSize(*renderer_), Vector2DI(kWidth, kHeight));
    Limit(32, true);
    EXPECT_EQ(sizes_.GetBestRenderTargetSize(*renderer_), Vector2DI(32, 32));

    Limit(8192, true);
    sizes_.SetPreviewQuality(0.5f);
    // Half of 333 is 166.5 and the fraction is dropped.
    EXPECT_EQ(sizes_.GetBestPreviewSize(Vector2DI(333, 200)), Vector2DI(166, 100));
    // An empty source still gives one pixel, never a zero size.
    EXPECT_EQ(sizes_.GetBestPreviewSize(Vector2DI(0, 0)), Vector2DI(1, 1));
    sizes_.SetPreviewQuality(1.0f);
    EXPECT_EQ(sizes_.GetBestPreviewSize(Vector2DI(9000, 300)), Vector2DI(8192, 300));
}
