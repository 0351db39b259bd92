/*
 * Checks that an OSXAVMoviePlayer can deliver frames as GPU textures holding the same pixels as
 * its bitmap frames. The fixture boots the GPU service and keeps one clip folder for the suite,
 * then gives each test its own renderer and a worker context created from it. The main test runs
 * two players over one clip, one per delivery path, and compares them at the same times. The
 * second test forces bitmaps although a renderer is present.
 */
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Framework/ZelBitmap.h"
#include "GPUService/Renderer.h"
#include "GPUService/Texture.h"
#include "GPUService/WorkerTextures.h"
#include "MovieGrabber.h"
#include "PlayersTestEnvironment.h"
#include "Services/VisualSources/MoviePlayers/OSXAVMoviePlayer.h"
#include "Services/VisualSources/VisualSourceService.h"
#include "System/DisplayProperties.h"
#include "Testing/GPU/GPUTestSupport.h"
#include "Testing/MediaMakers.h"

namespace
{
// Widens char by char without decoding, so the path has to be plain ASCII to come through
// unchanged.
std::wstring WideText(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

// The BGRA word of a bitmap's pixel.
uint32_t PixelOf(ZelBitmap& bitmap, int x, int y)
{
    // Rows are stepped by GetRowBytes rather than width * 4, so padding at a row's end does no
    // harm. Point (5, 7) lies at 7 * row bytes + 20.
    const uint8_t* p = bitmap.GetDataPtr() + static_cast<size_t>(y) * bitmap.GetRowBytes() + x * 4;
    // The first byte lands in the low bits whatever the host's byte order: bytes 10 20 30 FF (hex)
    // give 0xFF302010.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
} // namespace

class AVMovieTextureTest : public PlayersTest
{
protected:
    static void SetUpTestSuite()
    {
        GPUTestSupport::BootService();
        clips_ = new ClipFolder("av-texture-clips");
    }
    static void TearDownTestSuite()
    {
        delete clips_;
        clips_ = nullptr;
    }
    void SetUp() override
    {
        PlayersTest::SetUp();
        VisualSourceService::Instance();
        properties_.refreshRate = 60;
        renderer_.reset(GPUTestSupport::CreateRenderer(properties_, 16, 16));
        // A fatal failure here keeps the test body from running, and stops SetUp before the null
        // renderer is dereferenced below. TearDown still runs, and resetting an empty pointer does
        // nothing.
        ASSERT_NE(renderer_, nullptr);
        ASSERT_EQ(renderer_->GetStatus(), 0);
        shared_ = GPU::WorkerTextures::Create(*renderer_);
        ASSERT_NE(shared_, nullptr);
    }
    void TearDown() override
    {
        // Reverse order of creation: the worker context was made from the renderer, so it goes
        // first.
        shared_.reset();
        renderer_.reset();
        PlayersTest::TearDown();
    }

    // Shared by the suite's tests, since the fixture object itself is built anew for each one.
    static inline ClipFolder* clips_ = nullptr;
    DisplayProperties properties_;
    std::unique_ptr<GPU::Renderer> renderer_;
    std::unique_ptr<GPU::WorkerTextures> shared_;
};

// Handed the renderer and a context sharing its objects, the "AV  " player delivers its frames as
// textures, filled on its worker, alternating between its two; each shows the picture the
// bitmap path shows at the same time, pixel for pixel at computed points.
TEST_F(AVMovieTextureTest, TextureFramesShowTheBitmapPathsPictureAndAlternate)
{
    const std::string path = clips_->Clip("prores.mov");
    OSXAVMoviePlayer bitmaps(WideText(path).c_str());
    ASSERT_TRUE(bitmaps.Init());
    ASSERT_TRUE(bitmaps.Start(true));
    OSXAVMoviePlayer textures(WideText(path).c_str());
    ASSERT_TRUE(textures.Init());
    EXPECT_FALSE(textures.ProvidesTextures()) << "no renderer yet";
    textures.OnRendererInit(*renderer_);
    textures.OnRendererInit(*shared_);
    EXPECT_TRUE(textures.ProvidesTextures());
    ASSERT_TRUE(textures.Start(true));

    const int width = textures.GetWidth(), height = textures.GetHeight();
    // The points below rely on this size: (63, 47) is the last pixel, index 47 * 64 + 63 = 3071 of
    // 3072.
    ASSERT_EQ(width, 64);
    ASSERT_EQ(height, 48);
    const int points[][2] = {{0, 0}, {5, 7}, {31, 23}, {63, 47}, {47, 11}, {12, 40}};
    std::vector<unsigned int> names;
    {
        MovieGrabber bitmapGrab(bitmaps);
        VisualSourceFrame* frame = textures.AllocateFrame();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->bitmap_, nullptr) << "a texture frame carries no bitmap";
        // The cast is needed to reach engineTexture, which is read back below; texture_ is
        // available through the base frame.
        auto* av = dynamic_cast<OSXAVFrame*>(frame);
        ASSERT_NE(av, nullptr);
        // Onward, a jump back and a jump ahead: a new picture each time.
        for (double t : {0.0, 0.52, 1.0, 0.3, 1.6})
        {
            SCOPED_TRACE(t);
            bitmapGrab.At(t);
            textures.RequestFrame(*frame, t);
            // The texture is filled on the worker, so its names and texels are read only after
            // this wait.
            textures.WaitForFrame();
            ASSERT_NE(av->engineTexture, nullptr);
            ASSERT_NE(frame->texture_, 0u);
            names.push_back(frame->texture_);
            // Both players must stand on the same movie position, or the pixel comparison would
            // set different pictures side by side.
            EXPECT_NEAR(textures.GetFramePosition(), bitmaps.GetFramePosition(), 1e-9);
            const std::vector<uint32_t> texels = GPUTestSupport::ReadTexels(*av->engineTexture);
            ASSERT_EQ(texels.size(), static_cast<size_t>(width) * height);
            for (const auto& point : points)
                EXPECT_EQ(texels[static_cast<size_t>(point[1]) * width + point[0]],
                          PixelOf(bitmapGrab.Bitmap(), point[0], point[1]))
                    << "at " << point[0] << "," << point[1];
            textures.EndRequestFrame(*frame);
        }
        textures.ReleaseFrame(frame);
    }
    // One delivery for each of the five times requested above.
    EXPECT_EQ(textures.GetTexturesDelivered(), 5);
    // B, A, B, A, B: two textures in turn.
    EXPECT_NE(names[0], names[1]);
    EXPECT_EQ(names[0], names[2]);
    EXPECT_EQ(names[1], names[3]);
    EXPECT_EQ(names[0], names[4]);

    // A snapshot is a bitmap whatever the frames are.
    textures.Stop();
    ZelBitmap* snapshot = textures.GetSnapshot(0.5f);
    ASSERT_NE(snapshot, nullptr);
    EXPECT_NE(snapshot->GetDataPtr(), nullptr);
    EXPECT_TRUE(textures.ProvidesTextures());

    // Without the renderer the frames are bitmaps again.
    textures.OnRendererClose();
    EXPECT_FALSE(textures.ProvidesTextures());
    VisualSourceFrame* frame = textures.AllocateFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_NE(frame->bitmap_, nullptr);
    textures.ReleaseFrame(frame);
    bitmaps.Stop();
    bitmaps.Close();
    textures.Close();
}

// With textures switched off the player hands out bitmaps even with a renderer.
TEST_F(AVMovieTextureTest, ForcedBitmapsIgnoreTheRenderer)
{
    OSXAVMoviePlayer player(WideText(clips_->Clip("prores.mov")).c_str());
    ASSERT_TRUE(player.Init());
    player.OnRendererInit(*renderer_);
    player.OnRendererInit(*shared_);
    // Comes after both contexts are handed over, so the switch has to override a player already
    // set up for textures, and before Start, so no frame is requested earlier.
    player.ForceUsingBitmapAndNotTexture();
    EXPECT_FALSE(player.ProvidesTextures());
    ASSERT_TRUE(player.Start(true));
    {
        MovieGrabber grab(player);
        grab.At(0.2);
        EXPECT_NE(grab.Bitmap().GetDataPtr(), nullptr);
    }
    // A bitmap alone would not rule out texture work on the side; the zero count does.
    EXPECT_EQ(player.GetTexturesDelivered(), 0);
    player.Stop();
    player.Close();
}
