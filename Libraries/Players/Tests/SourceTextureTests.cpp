#include <cstdint>
#include <memory>
#include <vector>

#include <GL/gl.h>

#include "Framework/ZelBitmap.h"
#include "GPUService/BitmapTexture2D.h"
#include "GPUService/OGL/TextureImplOGL.h"
#include "GPUService/Renderer.h"
#include "Testing/GPU/GPUTestSupport.h"
#include "PlayersTestEnvironment.h"
#include "Services/VisualSources/VisualSource.h"
#include "Services/VisualSources/VisualSourceService.h"
#include "System/DisplayProperties.h"

namespace
{
// A movie-like source whose current bitmap the test chooses.
class BitmapSource : public VisualSource
{
public:
    int GetWidth() override { return bitmap ? bitmap->GetWidth() : 0; }
    int GetHeight() override { return bitmap ? bitmap->GetHeight() : 0; }
    bool HasAlphaChannel() override { return alpha; }
    bool CanUnload() override { return true; }
    ZelBitmap* GetBitmap() override { return bitmap; }
    VisualSourceType GetType() override { return VST_Movie; }
    ZelBitmap* GetSnapshot(float) override { return nullptr; }

    ZelBitmap* bitmap = nullptr;
    bool alpha = false;

protected:
    void onTrigger(double&, const RenderTargetProperties*) override {}
    bool onInit() override { return true; }
    void onClose() override {}
    bool onStart() override { return true; }
    void onStop() override {}
};

// Pixel (x, y) is 0xFF000000 | y << 8 | x, so every row and column can be told apart.
std::unique_ptr<ZelBitmap> Numbered(int width, int height, uint32_t tag = 0)
{
    return GPUTestSupport::MakeBitmap(width, height,
                                      [tag](int x, int y) {
                                          return 0xFF000000u | tag << 16 | static_cast<uint32_t>(y) << 8 |
                                                 static_cast<uint32_t>(x);
                                      });
}

class SourceTextureTest : public PlayersTest
{
protected:
    static void SetUpTestSuite() { GPUTestSupport::BootService(); }
    void SetUp() override
    {
        PlayersTest::SetUp();
        properties_.refreshRate = 60;
        renderer_ = GPUTestSupport::CreateRenderer(properties_, 16, 16);
        ASSERT_NE(renderer_, nullptr);
        ASSERT_EQ(renderer_->GetStatus(), 0);
    }
    void TearDown() override
    {
        source_.Stop();
        source_.Close();
        source_.DestroyTexture();
        delete renderer_;
        PlayersTest::TearDown();
    }

    // The texture's pixels as BGRA words, rows top first as uploaded.
    static std::vector<uint32_t> ReadBack(GPU::BitmapTexture2D& texture)
    {
        return GPUTestSupport::ReadTexels(texture);
    }

    // The texture a source of bitmaps hands out: one uploaded from its bitmap.
    GPU::BitmapTexture2D* Uploaded()
    {
        return dynamic_cast<GPU::BitmapTexture2D*>(source_.GetTexture(*renderer_));
    }

    DisplayProperties properties_;
    GPU::Renderer* renderer_ = nullptr;
    BitmapSource source_;
};

TEST_F(SourceTextureTest, UploadsOnceAndAgainOnlyWhenThePlayerMarksANewPicture)
{
    std::unique_ptr<ZelBitmap> bitmap = Numbered(8, 4);
    source_.bitmap = bitmap.get();
    source_.Start(true);
    source_.setUpdated(true);
    GPU::BitmapTexture2D* texture = Uploaded();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(ReadBack(*texture)[8 * 2 + 3], 0xFF000203u);

    // Same picture, not updated: the cached texture comes back without an upload.
    double time = 0.0;
    source_.Trigger(time, nullptr);
    reinterpret_cast<uint32_t*>(bitmap->GetDataPtr())[0] = 0xFF123456u;
    EXPECT_EQ(source_.GetTexture(*renderer_), texture);
    EXPECT_EQ(ReadBack(*texture)[0], 0xFF000000u);

    source_.setUpdated(true);
    EXPECT_EQ(source_.GetTexture(*renderer_), texture) << "an updated picture goes into the same texture";
    EXPECT_EQ(ReadBack(*texture)[0], 0xFF123456u);
}

TEST_F(SourceTextureTest, NewBitmapFromThePlayerRebuildsTheTexture)
{
    std::unique_ptr<ZelBitmap> first = Numbered(8, 4, 1);
    std::unique_ptr<ZelBitmap> second = Numbered(6, 2, 2);
    source_.Start(true);
    source_.bitmap = first.get();
    GPU::BitmapTexture2D* texture = Uploaded();
    ASSERT_NE(texture, nullptr);
    source_.bitmap = second.get();
    texture = Uploaded();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetBitmap(), second.get());
    EXPECT_EQ(texture->GetSize().x, 6);
    EXPECT_EQ(ReadBack(*texture)[6 + 5], 0xFF020105u);
    source_.bitmap = nullptr;
    EXPECT_EQ(source_.GetTexture(*renderer_), nullptr);
}

TEST_F(SourceTextureTest, DeInterlacingUploadsTheEvenRowsAtHalfHeight)
{
    std::unique_ptr<ZelBitmap> bitmap = Numbered(4, 6);
    source_.bitmap = bitmap.get();
    source_.Start(true);
    source_.SetDeInterlace(true);
    GPU::BitmapTexture2D* texture = Uploaded();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetSize().x, 4);
    EXPECT_EQ(texture->GetSize().y, 3);
    const std::vector<uint32_t> pixels = ReadBack(*texture);
    EXPECT_EQ(pixels[0 * 4 + 1], 0xFF000001u);
    EXPECT_EQ(pixels[1 * 4 + 1], 0xFF000201u);
    EXPECT_EQ(pixels[2 * 4 + 1], 0xFF000401u);

    // A new picture in the same bitmap reaches the half-height texture.
    reinterpret_cast<uint32_t*>(bitmap->GetDataPtr() + 2 * bitmap->GetRowBytes())[1] = 0xFFABCDEFu;
    source_.setUpdated(true);
    EXPECT_EQ(source_.GetTexture(*renderer_), texture);
    EXPECT_EQ(ReadBack(*texture)[1 * 4 + 1], 0xFFABCDEFu);
}

TEST_F(SourceTextureTest, ColourFormatFollowsAlphaExceptForPackedVideo)
{
    std::unique_ptr<ZelBitmap> rgba = Numbered(4, 2);
    source_.Start(true);
    source_.bitmap = rgba.get();
    GPU::BitmapTexture2D* opaque = Uploaded();
    ASSERT_NE(opaque, nullptr);
    EXPECT_EQ(opaque->GetColorFormat(), GPU::TCF_RGB32);

    std::unique_ptr<ZelBitmap> other = Numbered(4, 2);
    source_.alpha = true;
    source_.bitmap = other.get();
    GPU::BitmapTexture2D* withAlpha = Uploaded();
    ASSERT_NE(withAlpha, nullptr);
    EXPECT_EQ(withAlpha->GetColorFormat(), GPU::TCF_RGBA32);

    std::unique_ptr<ZelBitmap> video(ZelBitmap::CreateBitmap(4, 2, ZBT_UYVY, true));
    source_.bitmap = video.get();
    GPU::BitmapTexture2D* packed = Uploaded();
    ASSERT_NE(packed, nullptr);
    EXPECT_EQ(packed->GetColorFormat(), GPU::TCF_YCbCr422)
        << "packed video keeps its own format despite alpha";
}

TEST_F(SourceTextureTest, ABitmapThatChangesSizeOrFormatGetsANewTexture)
{
    // A live input switching modes refills the one bitmap it hands out with another picture.
    std::unique_ptr<ZelBitmap> small = Numbered(8, 4, 1);
    std::unique_ptr<ZelBitmap> large = Numbered(12, 6, 2);
    std::unique_ptr<ZelBitmap> shown(ZelBitmap::CreateBitmap());
    shown->SetContent(8, 4, small->GetDataPtr(), ZBT_ARGB, small->GetRowBytes(), false);
    source_.bitmap = shown.get();
    source_.Start(true);
    source_.setUpdated(true);
    GPU::BitmapTexture2D* texture = Uploaded();
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(texture->GetSize().x, 8);

    shown->SetContent(12, 6, large->GetDataPtr(), ZBT_ARGB, large->GetRowBytes(), false);
    source_.setUpdated(true);
    texture = Uploaded();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetSize().x, 12);
    EXPECT_EQ(texture->GetSize().y, 6);
    EXPECT_EQ(ReadBack(*texture)[12 * 5 + 11], 0xFF02050Bu);

    // The same size in 4:2:2.
    std::unique_ptr<ZelBitmap> video(ZelBitmap::CreateBitmap(12, 6, ZBT_UYVY, true));
    shown->SetContent(12, 6, video->GetDataPtr(), ZBT_UYVY, video->GetRowBytes(), false);
    source_.setUpdated(true);
    texture = Uploaded();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetColorFormat(), GPU::TCF_YCbCr422);
}
} // namespace

// Two controllers share a live input (a layer and the source previewer): the first gets the
// texture of the bitmap in use, then the input restarts in another mode (no bitmap, then a new one)
// and the second asks in the same frame. The first one's texture is still drawn in that frame (the
// layer previews read it after the graphs): it lasts until the engine's next frame.
TEST_F(SourceTextureTest, ATextureReplacedDuringAFrameLastsUntilTheNextFrame)
{
    const auto nameOf = [](GPU::Texture2D& texture)
    { return static_cast<GPU::TextureImplOGL*>(texture.GetImplementation())->GetTextureName(); };
    std::unique_ptr<ZelBitmap> before = Numbered(8, 4, 1);
    std::unique_ptr<ZelBitmap> after = Numbered(12, 6, 2);
    source_.bitmap = before.get();
    source_.Start(true);
    source_.setUpdated(true);
    GPU::BitmapTexture2D* first = Uploaded();
    ASSERT_NE(first, nullptr);
    const GLuint firstName = nameOf(*first);

    source_.bitmap = nullptr;
    EXPECT_EQ(source_.GetTexture(*renderer_), nullptr) << "no picture while the input restarts";
    source_.bitmap = after.get();
    source_.setUpdated(true);
    GPU::BitmapTexture2D* second = Uploaded();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetSize().x, 12);
    EXPECT_NE(nameOf(*second), firstName) << "the first texture was freed and its name made again";
    ASSERT_EQ(glIsTexture(firstName), GL_TRUE) << "the texture handed out earlier in the frame is gone";
    EXPECT_EQ(ReadBack(*first)[8 * 3 + 7], 0xFF010307u);

    // The next frame lets it go.
    const bool serviceExisted = VisualSourceService::Exists();
    VisualSourceService::Instance()->OnFramePresented();
    if (!serviceExisted)
        VisualSourceService::Reset();
    EXPECT_EQ(source_.GetTexture(*renderer_), second);
    EXPECT_EQ(glIsTexture(firstName), GL_FALSE) << "a replaced texture is kept past its frame";
}
