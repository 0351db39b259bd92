// Reading textures back into bitmaps at the largest registered size, on an offscreen renderer.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "Application/TextureToBitmapManager.h"
#include "Framework/ZelBitmap.h"
#include "GPUService/BitmapTexture2D.h"
#include "Testing/GPU/OffscreenRendererTest.h"

namespace
{
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;

// Steps by the bitmap's row stride, not by its width. There is no bounds check, so x and y must
// lie inside the bitmap.
uint32_t PixelAt(const ZelBitmap& bitmap, int x, int y)
{
    return *reinterpret_cast<const uint32_t*>(const_cast<ZelBitmap&>(bitmap).GetDataPtr() +
                                              y * bitmap.GetRowBytes() + x * 4);
}
} // namespace

// Gives each test a fresh renderer and one 64 by 32 texture with a different colour in each
// quarter, so that a flipped or mirrored read-back shows up as a wrong colour.
class TextureToBitmapManagerTest : public OffscreenRendererTest
{
protected:
    void SetUp() override
    {
        // A fatal failure inside MakeRenderer would return from that function alone; the macro
        // ends SetUp as well, before renderer_ is dereferenced below.
        ASSERT_NO_FATAL_FAILURE(MakeRenderer(64, 64));
        // Quarters: red top left, green top right, blue bottom left, white bottom right.
        picture_ = GPUTestSupport::MakeBitmap(
            64, 32,
            [](int x, int y) { return y < 16 ? (x < 32 ? kRed : kGreen) : (x < 32 ? kBlue : kWhite); });
        texture_.reset(GPU::BitmapTexture2D::CreateFromBitmap(*renderer_, *picture_, 0));
        ASSERT_NE(texture_, nullptr);
    }
    void TearDown() override
    {
        // The texture was made on the renderer, so it is released before the base class tears
        // down.
        texture_.reset();
        OffscreenRendererTest::TearDown();
    }

    std::unique_ptr<ZelBitmap> picture_;
    std::unique_ptr<GPU::BitmapTexture2D> texture_;
};

TEST_F(TextureToBitmapManagerTest, TheConverterHasTheLargestSizeOfEachSide)
{
    TextureToBitmapManager manager(*renderer_);
    EXPECT_FALSE(manager.HasConverter());
    manager.RegisterBitmapSize(GPU::Vector2DI(320, 240));
    manager.RegisterBitmapSize(GPU::Vector2DI(160, 480));
    // Width and height are maximised separately: 320x240 and 160x480 give 320x480, a size nobody
    // registered.
    EXPECT_EQ(manager.GetLargestSize(), GPU::Vector2DI(320, 480));
    // This counts converters made so far, not those alive: one for 320x240 and a second when the
    // height grew to 480.
    EXPECT_EQ(manager.GetConverterCount(), 2);
    // A size inside the largest makes no new converter.
    manager.RegisterBitmapSize(GPU::Vector2DI(100, 100));
    EXPECT_EQ(manager.GetConverterCount(), 2);

    // Removing a size that is not the largest in both sides keeps the largest size.
    manager.UnregisterBitmapSize(GPU::Vector2DI(160, 480));
    // The size is worked out again only when the removed one equals the largest in both sides.
    // Here 160 is less than 320, so 320x480 stays although no registered size is 480 high any
    // more.
    EXPECT_EQ(manager.GetLargestSize(), GPU::Vector2DI(320, 480));
    EXPECT_EQ(manager.GetConverterCount(), 2);
    manager.RegisterBitmapSize(GPU::Vector2DI(320, 480));
    // This removal matches both sides, so the largest is taken anew from the remaining 320x240 and
    // 100x100, which makes the third converter.
    manager.UnregisterBitmapSize(GPU::Vector2DI(320, 480));
    EXPECT_EQ(manager.GetLargestSize(), GPU::Vector2DI(320, 240));
    EXPECT_EQ(manager.GetConverterCount(), 3);
    // A size never registered changes nothing.
    manager.UnregisterBitmapSize(GPU::Vector2DI(1, 1));
    EXPECT_EQ(manager.GetSizes().size(), 2u);
}

// The sizes 200x100 and 100x150 combine to 200x150, and the 64 by 32 texture is stretched over all
// of it. The quarters then meet at x 100 and y 75, so the first four points are near the quarters'
// centres, and the last two near opposite corners show that the picture fills the bitmap.
TEST_F(TextureToBitmapManagerTest, ReadsBackTopRowFirstAtTheLargestSize)
{
    TextureToBitmapManager manager(*renderer_);
    manager.RegisterBitmapSize(GPU::Vector2DI(200, 100));
    manager.RegisterBitmapSize(GPU::Vector2DI(100, 150));
    EXPECT_EQ(manager.GetBitmap(), nullptr);
    ASSERT_EQ(manager.Update(*texture_), 0);
    ZelBitmap* bitmap = manager.GetBitmap();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->GetWidth(), 200);
    EXPECT_EQ(bitmap->GetHeight(), 150);
    struct Point
    {
        int x, y;
        uint32_t colour;
    };
    for (const Point& p : {Point{50, 37, kRed}, Point{150, 37, kGreen}, Point{50, 112, kBlue},
                           Point{150, 112, kWhite}, Point{2, 2, kRed}, Point{197, 147, kWhite}})
        EXPECT_LE(GPUTestSupport::ChannelDistance(PixelAt(*bitmap, p.x, p.y), p.colour), 2)
            << p.x << "," << p.y << " " << std::hex << PixelAt(*bitmap, p.x, p.y);
}

// Removing the last size drops the converter together with its bitmap. An Update after that still
// returns 0, so a caller has to test GetBitmap for null and cannot tell from the result whether a
// picture exists.
TEST_F(TextureToBitmapManagerTest, WithoutASizeNothingIsReadBack)
{
    TextureToBitmapManager manager(*renderer_);
    manager.RegisterBitmapSize(GPU::Vector2DI(32, 32));
    ASSERT_EQ(manager.Update(*texture_), 0);
    ASSERT_NE(manager.GetBitmap(), nullptr);
    manager.UnregisterBitmapSize(GPU::Vector2DI(32, 32));
    EXPECT_FALSE(manager.HasConverter());
    EXPECT_EQ(manager.GetBitmap(), nullptr);
    EXPECT_EQ(manager.Update(*texture_), 0);
    EXPECT_EQ(manager.GetBitmap(), nullptr);
}

// Names are compared exactly, including case. One name may be held by several managers, and both
// lookup and removal take the one added first. Entries are independent: taking the second manager
// out under "output" leaves it under "preview".
TEST_F(TextureToBitmapManagerTest, ThePoolFindsTheFirstManagerOfAName)
{
    TextureToBitmapManagerPool pool;
    TextureToBitmapManager first(*renderer_), second(*renderer_);
    EXPECT_EQ(pool.GetManager("output"), nullptr);
    pool.AddConverter("output", &first);
    pool.AddConverter("output", &second);
    pool.AddConverter("preview", &second);
    EXPECT_EQ(pool.GetManager("output"), &first);
    EXPECT_EQ(pool.GetManager("Output"), nullptr);
    pool.RemoveConverter("output");
    EXPECT_EQ(pool.GetManager("output"), &second);
    pool.RemoveConverter("output");
    EXPECT_EQ(pool.GetManager("output"), nullptr);
    EXPECT_EQ(pool.GetManager("preview"), &second);
    pool.RemoveConverter("unknown");
    EXPECT_EQ(pool.GetManager("preview"), &second);
}

TEST_F(TextureToBitmapManagerTest, OneFrameLateGivesThePreviousTexturesPictureAndTheFirstAtOnce)
{
    const uint32_t colours[] = {kRed, kGreen, kBlue, kWhite};
    std::vector<std::unique_ptr<ZelBitmap>> pictures;
    std::vector<std::unique_ptr<GPU::BitmapTexture2D>> textures;
    for (uint32_t colour : colours)
    {
        pictures.push_back(GPUTestSupport::MakeBitmap(16, 16, [colour](int, int) { return colour; }));
        textures.emplace_back(GPU::BitmapTexture2D::CreateFromBitmap(*renderer_, *pictures.back(), 0));
        ASSERT_NE(textures.back(), nullptr);
    }
    TextureToBitmapManager manager(*renderer_);
    manager.SetOneFrameLate(true);
    manager.RegisterBitmapSize(GPU::Vector2DI(32, 24));
    // Updates with texture k and returns one pixel of the bitmap then on show. The point 20, 10
    // lies inside both sizes used here, and 0 for a null bitmap matches none of the opaque
    // colours.
    auto shown = [&](int k)
    {
        EXPECT_EQ(manager.Update(*textures[static_cast<size_t>(k)]), 0);
        ZelBitmap* bitmap = manager.GetBitmap();
        return bitmap ? PixelAt(*bitmap, 20, 10) : 0u;
    };
    // The first read-back is at once; each later one is the picture of the update before it, so
    // the two targets taking turns never mix a frame up.
    EXPECT_EQ(shown(0), kRed);
    EXPECT_EQ(shown(1), kRed);
    EXPECT_EQ(shown(2), kGreen);
    EXPECT_EQ(shown(3), kBlue);
    EXPECT_EQ(shown(0), kWhite);
    EXPECT_EQ(shown(1), kRed);
    // A new converter (a larger size) keeps the mode and starts again at once.
    manager.RegisterBitmapSize(GPU::Vector2DI(40, 30));
    // The green of update 1 was still waiting in the former converter and is dropped with it, so
    // this update gives its own blue. The next one is late again and repeats blue.
    EXPECT_EQ(shown(2), kBlue);
    EXPECT_EQ(shown(3), kBlue);
    EXPECT_EQ(manager.GetBitmap()->GetWidth(), 40);
    // Back to plain read-backs: each is its own texture.
    manager.SetOneFrameLate(false);
    // Switching the mode off also passes over the white picture still waiting from the update
    // before.
    EXPECT_EQ(shown(0), kRed);
    EXPECT_EQ(shown(1), kGreen);

    // Tiles one frame late: each read-back holds the tiles of the one before.
    TextureToBitmapManager tiles(*renderer_);
    tiles.SetOneFrameLate(true);
    tiles.RegisterBitmapSize(GPU::Vector2DI(32, 16));
    // The two textures fill the left and right halves of a 32 by 16 bitmap, so 8, 8 and 24, 8 are
    // the centres of the tiles.
    auto tilesShown = [&](int left, int right)
    {
        GPU::Texture2D* pair[] = {textures[static_cast<size_t>(left)].get(),
                                  textures[static_cast<size_t>(right)].get()};
        EXPECT_EQ(tiles.UpdateTiles(pair, 2, 2), 0);
        ZelBitmap* bitmap = tiles.GetBitmap();
        return bitmap ? std::make_pair(PixelAt(*bitmap, 8, 8), PixelAt(*bitmap, 24, 8))
                      : std::make_pair(0u, 0u);
    };
    EXPECT_EQ(tilesShown(0, 1), std::make_pair(kRed, kGreen));
    EXPECT_EQ(tilesShown(2, 3), std::make_pair(kRed, kGreen));
    EXPECT_EQ(tilesShown(1, 0), std::make_pair(kBlue, kWhite));
    // The same pair is sent twice because the first of the two calls still shows blue and white;
    // only this one brings out the swapped green and red.
    EXPECT_EQ(tilesShown(1, 0), std::make_pair(kGreen, kRed));
}
