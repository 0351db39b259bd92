/*
 * Checks drawing into render targets and reading textures back into bitmaps. Most tests paint a
 * picture of 4 x 4 coloured cells or a plain colour, pass it through a target or a converter, and
 * compare sample pixels, so a flipped, shifted or badly scaled result shows as a wrong colour.
 * Others look at the OpenGL state directly: the fallback for an incomplete frame buffer, the late
 * allocation of depth storage, and the alpha a surface writes. Drawing into a target goes through
 * BeginFrame, BeginScene on the target, EndScene and EndFrame, and converters are created for a
 * fixed output size.
 */
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <iterator>
#include <memory>
#include <vector>

#include "Testing/CapturingTrace.h"
#include "Framework/Trace.h"
#include "GPUService/BitmapTexture2D.h"
#include "GPUService/GPUSurface.h"
#include "GPUService/Mapping.h"
#include "GPUService/Mesh.h"
#include "GPUService/OGL/FrameBufferObject.h"
#include "GPUService/OGL/RenderTarget2DOGL.h"
#include "GPUService/OGL/RendererOGL.h"
#include "GPUService/OGL/TextureImplOGL.h"
#include "GPUService/OGL/TextureToBitmapConverterOGL.h"
#include "GPUService/Overlay.h"
#include "GPUService/OverlayRectangle.h"
#include "GPUService/RenderTarget2D.h"
#include "GPUService/SaveZelBitmapToFile.h"
#include "GPUService/TextureToBitmapConverter.h"
#include "GPUTestFixture.h"

// Has to come before the GL headers below, which declare functions such as glBindRenderbuffer only
// when it is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

using namespace GPU;

namespace
{
// Steps from row to row by GetRowBytes, since a row may be longer than its pixels. There is no
// range check: x and y must lie inside the bitmap.
uint32_t BitmapPixel(const ZelBitmap& bitmap, int x, int y)
{
    const auto* row = reinterpret_cast<const uint32_t*>(bitmap.GetDataPtr() + y * bitmap.GetRowBytes());
    return row[x];
}

// 4 x 4 cells of distinct colours; cell (cx, cy) is 0xFF000000 | cx << 16 | cy << 8 | 0x40, scaled.
uint32_t CellColour(int cx, int cy)
{
    // Cell (3, 2) gives 240 and 160, so 0xFFF0A040. A factor of 80 keeps the largest index, 3,
    // within 8 bits; an index of 4 would give 320 and spill into the next channel.
    return 0xFF000000u | static_cast<uint32_t>(cx * 80) << 16 | static_cast<uint32_t>(cy * 80) << 8 | 0x40u;
}
} // namespace

class RenderTargetTest : public GPUTest
{
protected:
    std::unique_ptr<ZelBitmap> Cells(int w, int h)
    {
        // Integer division maps pixels to cells: at width 64, x from 0 to 15 gives cell 0 and 63
        // gives cell 3. At height 48 a cell is 12 rows high.
        return MakeBitmap(w, h, [w, h](int x, int y) { return CellColour(x * 4 / w, y * 4 / h); });
    }
    // Draws a texture full frame into a render target.
    void Fill(RenderTarget2D& target, Texture& texture)
    {
        // The caller opens and closes the frame; only the scene is handled here. If BeginScene
        // fails, the ASSERT leaves this helper but not the calling test, which goes on.
        GPUSurface surface(*renderer_, 1, MeshArraysConfiguration(false, false, {TCT_2D}), Vector2DF(1, 1),
                           Vector2DF(1, 1));
        surface.SetTexture(0, texture);
        ASSERT_EQ(renderer_->BeginScene(target), 0);
        surface.Display();
        renderer_->EndScene();
    }
};

TEST_F(RenderTargetTest, RejectsEmptySizesAndColourFormatsWithoutTargets)
{
    struct Case
    {
        Vector2DI size;
        TextureColorFormat format;
        int status;
    };
    // A size with a zero or negative side and a format that cannot be a target have separate error
    // codes.
    const Case cases[] = {{{0, 100}, TCF_RGBA32, GPU_ERR_CREATION},
                          {{100, -1}, TCF_RGBA32, GPU_ERR_CREATION},
                          {{16, 16}, TCF_Alpha8, GPU_ERR_COLOR_FORMAT},
                          {{16, 16}, TCF_RGB32, 0},
                          {{16, 16}, TCF_RGBA32, 0}};
    for (const Case& c : cases)
    {
        // Create hands back an object even when it fails, so the error is read from its status and
        // not from a null pointer.
        std::unique_ptr<RenderTarget2D> target(RenderTarget2D::Create(*renderer_, c.size, c.format, L"T"));
        EXPECT_EQ(target->GetStatus(), c.status) << c.size.x << "x" << c.size.y << " format " << c.format;
        if (c.status == 0)
        {
            // The mask picks two flags: TF_BottomUp must be set and TF_TargetFlag must be clear.
            // Only the constructor argument used after this loop turns the second one on.
            EXPECT_EQ(target->GetFlags() & (TF_BottomUp | TF_TargetFlag), static_cast<uint32_t>(TF_BottomUp));
        }
    }
    RenderTarget2D flagged(*renderer_, Vector2DI(8, 8), TCF_RGBA32, L"F", true);
    EXPECT_EQ(flagged.GetFlags() & (TF_BottomUp | TF_TargetFlag),
              static_cast<uint32_t>(TF_BottomUp | TF_TargetFlag));
}

TEST_F(RenderTargetTest, ReadBackIsUprightForBitmapTexturesAndRenderTargets)
{
    auto bitmap = Cells(kWidth, kHeight);
    std::unique_ptr<BitmapTexture2D> texture(
        BitmapTexture2D::CreateFromBitmap(*renderer_, *bitmap, TCF_RGBA32, 0));
    std::unique_ptr<RenderTarget2D> target(
        RenderTarget2D::Create(*renderer_, Vector2DI(kWidth, kHeight), TCF_RGBA32, L"T"));
    renderer_->BeginFrame();
    Fill(*target, *texture);
    renderer_->EndFrame();
    std::unique_ptr<TextureToBitmapConverter> converter(
        TextureToBitmapConverter::Create(*renderer_, Vector2DI(kWidth, kHeight)));
    Texture* sources[] = {texture.get(), target.get()};
    // The target is marked TF_BottomUp, yet both sources are held to the same top-first picture,
    // so the converter has to even out the difference in row order.
    for (Texture* source : sources)
    {
        ASSERT_EQ(converter->convert(*source), 0);
        const ZelBitmap& out = *converter->GetBitmap();
        for (int cy = 0; cy < 4; ++cy)
            for (int cx = 0; cx < 4; ++cx)
            {
                // Samples the middle of each cell, away from edges where neighbours could mix.
                // Cell (1, 2) is read at x = 16 + 8 = 24 and y = 24 + 6 = 30. A channel may be off
                // by 1 for rounding.
                const int x = cx * kWidth / 4 + kWidth / 8, y = cy * kHeight / 4 + kHeight / 8;
                EXPECT_LE(ColourDistance(BitmapPixel(out, x, y), CellColour(cx, cy)), 1)
                    << (source == target.get() ? "target" : "texture") << " cell " << cx << "," << cy;
            }
    }
}

// A converter's first picture is read from the texture itself, without the draw; it is upright
// and reduced as the drawn read-backs after it are, from a bitmap texture or a target.
TEST_F(RenderTargetTest, FirstReadBackOfAWholeTargetIsUprightAsTheDrawnOnesAfterIt)
{
    auto bitmap = Cells(kWidth, kHeight);
    std::unique_ptr<BitmapTexture2D> texture(
        BitmapTexture2D::CreateFromBitmap(*renderer_, *bitmap, TCF_RGBA32, 0));
    struct Case
    {
        Vector2DI targetSize; // none: the bitmap texture itself
        bool flagged;
    } cases[] = {{Vector2DI(0, 0), false},
                 {Vector2DI(kWidth, kHeight), false},
                 {Vector2DI(kWidth, kHeight), true},
                 {Vector2DI(kWidth * 2, kHeight * 2), false}};
    // Each case builds a new converter below, because only a converter's first picture takes the
    // direct path. The last case has a target twice the output size, so two by two texels have to
    // be reduced to one pixel.
    for (const Case& c : cases)
    {
        std::unique_ptr<RenderTarget2D> target;
        if (c.targetSize.x > 0)
        {
            target = std::make_unique<RenderTarget2D>(*renderer_, c.targetSize, TCF_RGBA32, L"T", c.flagged);
            renderer_->BeginFrame();
            Fill(*target, *texture);
            renderer_->EndFrame();
        }
        // The cast gives both branches the common base type, so the result is a reference to the
        // existing object.
        Texture& source = target ? static_cast<Texture&>(*target) : *texture;
        std::unique_ptr<TextureToBitmapConverter> converter(
            TextureToBitmapConverter::Create(*renderer_, Vector2DI(kWidth, kHeight)));
        // Pass 0 is the direct read and pass 1 the drawn one. Both must match the same expected
        // colours.
        for (int pass = 0; pass < 2; ++pass)
        {
            ASSERT_EQ(converter->convert(source), 0);
            const ZelBitmap& out = *converter->GetBitmap();
            for (int cy = 0; cy < 4; ++cy)
                for (int cx = 0; cx < 4; ++cx)
                {
                    const int x = cx * kWidth / 4 + kWidth / 8, y = cy * kHeight / 4 + kHeight / 8;
                    EXPECT_LE(ColourDistance(BitmapPixel(out, x, y), CellColour(cx, cy)), 1)
                        << "target " << c.targetSize.x << (c.flagged ? " flagged" : "") << ", pass " << pass
                        << ", cell " << cx << "," << cy;
                }
        }
    }
}

TEST_F(RenderTargetTest, SubRectangleReadBackFillsTheWholeBitmap)
{
    auto bitmap = Cells(kWidth, kHeight);
    std::unique_ptr<BitmapTexture2D> texture(
        BitmapTexture2D::CreateFromBitmap(*renderer_, *bitmap, TCF_RGBA32, 0));
    std::unique_ptr<TextureToBitmapConverter> converter(
        TextureToBitmapConverter::Create(*renderer_, Vector2DI(32, 32)));
    // A quarter to three quarters covers cells 1 and 2 in each direction. That part is 32 x 24
    // texels and is stretched to 32 x 32, so each cell fills 16 x 16 pixels with its middle at 8
    // or 24.
    ASSERT_EQ(converter->convert(*texture, Vector2DF(0.25f, 0.25f), Vector2DF(0.75f, 0.75f)), 0);
    const ZelBitmap& out = *converter->GetBitmap();
    // The middle 2 x 2 cells, each now a quarter of the bitmap.
    EXPECT_LE(ColourDistance(BitmapPixel(out, 8, 8), CellColour(1, 1)), 1);
    EXPECT_LE(ColourDistance(BitmapPixel(out, 24, 8), CellColour(2, 1)), 1);
    EXPECT_LE(ColourDistance(BitmapPixel(out, 8, 24), CellColour(1, 2)), 1);
    EXPECT_LE(ColourDistance(BitmapPixel(out, 24, 24), CellColour(2, 2)), 1);
    // Back to the whole texture with the same converter.
    ASSERT_EQ(converter->convert(*texture), 0);
    // Pixel (2, 2) would show cell (1, 1) if the earlier rectangle were still in force. The
    // reference taken before is used again, so the second conversion must write into the same
    // bitmap.
    EXPECT_LE(ColourDistance(BitmapPixel(out, 2, 2), CellColour(0, 0)), 1);
}

TEST_F(RenderTargetTest, TiledReadBackPutsEachTextureUprightInItsTile)
{
    // Textures of one colour each, and a cell texture whose orientation shows; 4 columns, 2 rows of
    // 16 x 12 tiles; tile 5 gets no texture and keeps what it had.
    auto cells = Cells(kWidth, kHeight);
    std::vector<std::unique_ptr<BitmapTexture2D>> textures;
    // Entry 5 gets a texture that is never put in a tile. The last entry is not used, as the
    // eighth texture is the cell picture.
    const uint32_t colours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u,
                                0xFF00FFFFu, 0xFF000000u, 0xFFFF00FFu, 0u};
    for (int k = 0; k < 7; ++k)
    {
        auto plain = MakeBitmap(8, 8, [&](int, int) { return colours[k]; });
        textures.emplace_back(BitmapTexture2D::CreateFromBitmap(*renderer_, *plain, TCF_RGBA32, 0));
    }
    textures.emplace_back(BitmapTexture2D::CreateFromBitmap(*renderer_, *cells, TCF_RGBA32, 0));
    Texture2D* tiles[8] = {};
    for (int k = 0; k < 8; ++k)
        tiles[k] = k == 5 ? nullptr : textures[static_cast<size_t>(k)].get();
    // Four columns across 64 pixels and two rows across 24 give the 16 x 12 tiles.
    std::unique_ptr<TextureToBitmapConverter> converter(
        TextureToBitmapConverter::Create(*renderer_, Vector2DI(64, 24)));
    ASSERT_EQ(converter->convertTiles(tiles, 8, 4), 0);
    const ZelBitmap& out = *converter->GetBitmap();
    for (int k = 0; k < 7; ++k)
    {
        if (k == 5)
            continue;
        // Tiles run left to right, then down. Tile 6 is in column 2, row 1, so its middle is at
        // (40, 18).
        EXPECT_LE(ColourDistance(BitmapPixel(out, (k % 4) * 16 + 8, (k / 4) * 12 + 6), colours[k]), 1) << k;
    }
    // The last tile holds the whole cell picture, its first cell at the tile's top left.
    EXPECT_LE(ColourDistance(BitmapPixel(out, 48 + 1, 12 + 1), CellColour(0, 0)), 1);
    // The last tile starts at (48, 12) and its cells are 4 x 3 pixels. The offset (14, 10) falls
    // in cell (3, 3), and the offset (1, 1) above in cell (0, 0).
    EXPECT_LE(ColourDistance(BitmapPixel(out, 48 + 14, 12 + 10), CellColour(3, 3)), 1);
    // A count of zero tiles is an error, not an empty success.
    EXPECT_EQ(converter->convertTiles(tiles, 0, 4), -1);
}

TEST_F(RenderTargetTest, ReadBackOpensAFrameOnlyWhenNoneIsOpen)
{
    auto bitmap = Cells(16, 16);
    std::unique_ptr<BitmapTexture2D> texture(
        BitmapTexture2D::CreateFromBitmap(*renderer_, *bitmap, TCF_RGBA32, 0));
    std::unique_ptr<TextureToBitmapConverter> converter(
        TextureToBitmapConverter::Create(*renderer_, Vector2DI(16, 16)));
    // The frame count tells whether the converter opened a frame itself: it must rise by exactly
    // one, and that frame must be closed again on return.
    const int frames = renderer_->GetFrameCount();
    ASSERT_EQ(converter->convert(*texture), 0);
    EXPECT_FALSE(renderer_->IsInFrame());
    EXPECT_EQ(renderer_->GetFrameCount(), frames + 1);
    // With a frame already open, the converter has to work inside it and leave it open for the
    // caller.
    renderer_->BeginFrame();
    ASSERT_EQ(converter->convert(*texture), 0);
    EXPECT_TRUE(renderer_->IsInFrame());
    renderer_->EndFrame();
    EXPECT_EQ(converter->updateSystemMemory(), 0);
}

TEST_F(RenderTargetTest, PixelBufferReadBackMatchesTheSynchronousOne)
{
    auto bitmap = Cells(kWidth, kHeight);
    std::unique_ptr<BitmapTexture2D> texture(
        BitmapTexture2D::CreateFromBitmap(*renderer_, *bitmap, TCF_RGBA32, 0));
    // Uses the OpenGL class directly, because the read mode is set through it. The sample at (62,
    // 46) is close to the last column and row, so a flipped or incomplete copy would show there.
    TextureToBitmapConverterOGL converter(*renderer_, Vector2DI(kWidth, kHeight));
    converter.SetReadMode(TextureToBitmapConverterOGL::ReadMode::PixelBuffer);
    ASSERT_EQ(converter.convert(*texture), 0);
    EXPECT_LE(ColourDistance(BitmapPixel(*converter.GetBitmap(), kWidth - 2, kHeight - 2), CellColour(3, 3)),
              1);
}

TEST_F(RenderTargetTest, SavedFilesKeepThePictureUpright)
{
    auto bitmap = MakeBitmap(2, 2, [](int, int y) { return y == 0 ? 0xFFFF0000u : 0xFF0000FFu; });
    std::unique_ptr<BitmapTexture2D> texture(
        BitmapTexture2D::CreateFromBitmap(*renderer_, *bitmap, TCF_RGBA32, 0));
    // HOME must be set, since a std::string cannot be built from a null pointer.
    const std::string folder = std::getenv("HOME");
    const std::wstring saved(folder.begin(), folder.end());
    ASSERT_EQ(SaveTextureToFile(*renderer_, *texture, saved + L"/texture.bmp"), 0);
    ASSERT_TRUE(SaveZelBitmapToFile(*bitmap, saved + L"/flipped.bmp", true));
    auto read = [](const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
    };
    const auto file = read(folder + "/texture.bmp");
    const auto flipped = read(folder + "/flipped.bmp");
    ASSERT_EQ(file.size(), 54u + 16u);
    ASSERT_EQ(flipped.size(), 54u + 16u);
    EXPECT_EQ(file[0], 'B');
    // BMP rows run bottom up: the first stored row is the picture's bottom (blue), the last its top.
    EXPECT_EQ(file[54], 255);         // blue of the bottom row
    // Each stored row is 8 bytes and each pixel is in the order B, G, R, A. The second row
    // therefore starts at 62 and its first red byte is at 64.
    EXPECT_EQ(file[54 + 8 + 2], 255); // red of the top row
    EXPECT_EQ(flipped[54 + 2], 255);  // flipped: red first
}

TEST_F(RenderTargetTest, OverlayDrawsRectanglesOverThePicture)
{
    auto bitmap = MakeBitmap(kWidth, kHeight, [](int, int) { return 0xFF0000FFu; });
    std::unique_ptr<BitmapTexture2D> blue(
        BitmapTexture2D::CreateFromBitmap(*renderer_, *bitmap, TCF_RGBA32, 0));
    std::unique_ptr<RenderTarget2D> target(
        RenderTarget2D::Create(*renderer_, Vector2DI(kWidth, kHeight), TCF_RGBA32, L"T"));
    std::unique_ptr<Overlay> overlay(OverlayService::Create(*renderer_));
    overlay->AddRectangle(0.5f, 0.5f, 0.25f, 0.25f, Color(1, 0, 0, 1));
    ASSERT_EQ(overlay->GetRectangleCount(), 1u);
    EXPECT_FLOAT_EQ(overlay->GetRectangle(0)->GetPosition().x, 0.25f);
    EXPECT_FLOAT_EQ(overlay->GetRectangle(0)->GetSize().y, 0.25f);
    std::unique_ptr<TextureToBitmapConverter> converter(
        TextureToBitmapConverter::Create(*renderer_, Vector2DI(kWidth, kHeight)));
    renderer_->BeginFrame();
    overlay->Render(*renderer_, blue.get(), target.get());
    renderer_->EndFrame();
    ASSERT_EQ(converter->convert(*target), 0);
    const ZelBitmap& out = *converter->GetBitmap();
    // Unit frame 0.5..0.75 with y up: right of centre, above it.
    EXPECT_EQ(BitmapPixel(out, kWidth * 5 / 8, kHeight * 3 / 8) & 0xFFFFFF, 0xFF0000u);
    // This pixel is 3/8 of the height from the bottom, below the rectangle, so it keeps the blue
    // picture. The sample above it, at 5/8 from the bottom, is the rectangle's middle. The mask
    // leaves alpha out of the comparison.
    EXPECT_EQ(BitmapPixel(out, kWidth * 5 / 8, kHeight * 5 / 8) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(BitmapPixel(out, kWidth / 8, kHeight / 8) & 0xFFFFFF, 0x0000FFu);
    overlay->Clear();
    EXPECT_EQ(overlay->GetRectangleCount(), 0u);
    renderer_->BeginFrame();
    // Renders into the same target, which still holds the red rectangle. Blue at that spot
    // afterwards shows that the picture is painted again even when there is no rectangle left.
    overlay->Render(*renderer_, blue.get(), target.get());
    renderer_->EndFrame();
    ASSERT_EQ(converter->convert(*target), 0);
    EXPECT_EQ(BitmapPixel(out, kWidth * 5 / 8, kHeight * 3 / 8) & 0xFFFFFF, 0x0000FFu);
}

TEST_F(RenderTargetTest, ViewportsInATargetCountFromThePicturesTopAndScenesLeaveTheDrawableAlone)
{
    auto bitmap = MakeBitmap(4, 4, [](int, int) { return 0xFFFF0000u; });
    std::unique_ptr<BitmapTexture2D> red(
        BitmapTexture2D::CreateFromBitmap(*renderer_, *bitmap, TCF_RGBA32, 0));
    std::unique_ptr<RenderTarget2D> target(
        RenderTarget2D::Create(*renderer_, Vector2DI(kWidth, kHeight), TCF_RGBA32, L"T"));
    GPUSurface surface(*renderer_, 1, MeshArraysConfiguration(false, false, {TCT_2D}), Vector2DF(1, 1),
                       Vector2DF(1, 1));
    surface.SetTexture(0, *red);
    renderer_->BeginFrame();
    renderer_->BeginScene(-1);
    // Green marks the drawable. It must still be there after the scene in the target has cleared
    // to blue and drawn red.
    renderer_->ClearColorBuffer(Color(0, 1, 0, 1));
    renderer_->EndScene();
    ASSERT_EQ(renderer_->BeginScene(*target), 0);
    // A second BeginScene inside an open scene is refused, and the first scene stays open: the
    // drawing and the EndScene below still succeed.
    EXPECT_EQ(renderer_->BeginScene(*target), GPU_ERR_SCENE_STATE);
    renderer_->ClearColorBuffer(Color(0, 0, 1, 1));
    // Set after the clear, so the blue covers the whole target and the red surface only this
    // quarter.
    renderer_->SetViewport(Vector2DI(0, 0), Vector2DI(kWidth / 2, kHeight / 2));
    surface.Display();
    EXPECT_EQ(renderer_->EndScene(), 0);
    auto drawable = ReadPixels();
    renderer_->EndFrame();
    EXPECT_EQ(PixelAt(drawable, kWidth / 4, kHeight / 4), 0xFF00FF00u);

    std::unique_ptr<TextureToBitmapConverter> converter(
        TextureToBitmapConverter::Create(*renderer_, Vector2DI(kWidth, kHeight)));
    ASSERT_EQ(converter->convert(*target), 0);
    EXPECT_EQ(BitmapPixel(*converter->GetBitmap(), kWidth / 4, kHeight / 4) & 0xFFFFFF, 0xFF0000u);
    // Below and to the right of the viewport the clear colour remains. Had the viewport been
    // counted from the bottom, the red would be here instead of in the upper left.
    EXPECT_EQ(BitmapPixel(*converter->GetBitmap(), kWidth / 4, kHeight * 3 / 4) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(BitmapPixel(*converter->GetBitmap(), kWidth * 3 / 4, kHeight / 4) & 0xFFFFFF, 0x0000FFu);
}

TEST_F(RenderTargetTest, IncompleteFrameBufferIsLoggedAndTheSceneFallsBackToTheDrawable)
{
    // Kept as a plain pointer so that the captured lines can be read below, which has to happen
    // before the Uninstall at the end.
    auto* trace = new CapturingTrace();
    T_Installable<Trace>::Install(trace);
    // A depth texture is not colour-renderable: attached, it leaves the frame buffer incomplete.
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_RECTANGLE, name);
    glTexImage2D(GL_TEXTURE_RECTANGLE, 0, GL_DEPTH_COMPONENT24, 16, 16, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glBindTexture(GL_TEXTURE_RECTANGLE, 0);
    std::unique_ptr<FrameBufferObject> frameBuffer(FrameBufferObject::CreateFBO(
        static_cast<RendererOGL&>(*renderer_), GL_TEXTURE_RECTANGLE, GL_RGBA, Vector2DI(16, 16), nullptr));
    // Creation succeeds, for both the frame buffer and the target, because the depth texture is
    // attached only when a scene begins. The failure then shows up in the trace.
    ASSERT_EQ(frameBuffer->GetStatus(), 0);
    std::unique_ptr<RenderTarget2DOGL> target(
        RenderTarget2DOGL::Create(*renderer_, *frameBuffer, name, L"empty"));
    ASSERT_EQ(target->GetStatus(), 0);
    EXPECT_EQ(target->GetSize(), Vector2DI(16, 16));
    renderer_->BeginFrame();
    // Still returns 0: the scene goes to the drawable, so the magenta clear below can be read
    // there.
    EXPECT_EQ(renderer_->BeginScene(*target), 0);
    renderer_->ClearColorBuffer(Color(1, 0, 1, 1));
    renderer_->EndScene();
    auto pixels = ReadPixels();
    renderer_->EndFrame();
    ASSERT_GE(trace->lines.size(), 2u);
    EXPECT_EQ(trace->lines[0],
              L"FrameBufferObject::bindFrameBufferTexture -> glCheckFramebufferStatus failed!");
    // rfind with position 0 finds the text only at the very start, so this checks a prefix and
    // leaves the rest of the line open.
    EXPECT_EQ(trace->lines[1].rfind(L"Framebuffer Object ", 0), 0u);
    EXPECT_EQ(PixelAt(pixels, 2, 2), 0xFFFF00FFu);
    // The target refers to the frame buffer, so it goes first. The texture name was generated by
    // this test, which also deletes it, after both users are gone.
    target.reset();
    frameBuffer.reset();
    glDeleteTextures(1, &name);
    T_Installable<Trace>::Uninstall();
}

TEST_F(RenderTargetTest, DepthBufferJoinsOnlyTheScenesThatUseDepthAndTakesMemoryOnlyThen)
{
    renderer_->BeginFrame();
    std::unique_ptr<RenderTarget2D> target(
        RenderTarget2D::Create(*renderer_, Vector2DI(32, 32), TCF_RGBA32, L"t"));
    ASSERT_EQ(target->GetStatus(), 0);
    // Belongs to the target, so the pointer is good only while the target lives.
    FrameBufferObject* frameBuffer =
        static_cast<TextureImplOGL*>(target->GetImplementation())->GetFrameBufferObject();
    ASSERT_NE(frameBuffer->GetDepthBufferName(), 0u);
    // The storage's width: 0 until a scene used depth.
    auto depthWidth = [&]
    {
        // Starts at -1, a value no real width has, so a query that fails and writes nothing is not
        // mistaken for the expected 0.
        GLint width = -1;
        glBindRenderbuffer(GL_RENDERBUFFER, frameBuffer->GetDepthBufferName());
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        return width;
    };
    // Asks about the frame buffer bound at the time of the call, so it is meaningful only between
    // BeginScene and EndScene on the target.
    auto attachedDepth = []
    {
        GLint name = -1;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
        return name;
    };
    // In this order, on the same target: the storage comes with the first scene using depth.
    struct Case
    {
        const char* use;
        std::function<void()> useDepth;
        GLint widthAfter;
    };
    // The order matters: the first case must run while there is no storage yet. From the second on
    // the storage stays, so the third shows that a depth clear alone attaches it again.
    const Case cases[] = {{"none", [] {}, 0},
                          {"depth test", [this] { renderer_->SetRenderState(RST_DepthTest, true); }, 32},
                          {"depth clear", [this] { renderer_->ClearDepthBuffer(1.0f); }, 32}};
    for (const Case& c : cases)
    {
        ASSERT_EQ(renderer_->BeginScene(*target), 0);
        // Every scene starts without a depth attachment, even when the storage was allocated by an
        // earlier scene.
        EXPECT_EQ(attachedDepth(), 0) << c.use;
        c.useDepth();
        EXPECT_EQ(depthWidth(), c.widthAfter) << c.use;
        EXPECT_EQ(attachedDepth(),
                  std::string(c.use) == "none" ? 0 : static_cast<GLint>(frameBuffer->GetDepthBufferName()))
            << c.use;
        // The frame buffer has to be complete both with and without the depth buffer attached.
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE))
            << c.use;
        renderer_->EndScene();
    }
}

TEST_F(RenderTargetTest, SurfaceTakesItsColourFromTheTextureAndItsAlphaFromItsVertices)
{
    auto bitmap = MakeBitmap(32, 32, [](int, int) { return 0x40C08020u; }); // alpha 0x40
    std::unique_ptr<BitmapTexture2D> texture(
        BitmapTexture2D::CreateFromBitmap(*renderer_, *bitmap, TCF_RGBA32, 0));
    std::unique_ptr<RenderTarget2D> target(
        RenderTarget2D::Create(*renderer_, Vector2DI(32, 32), TCF_RGBA32, L"t"));
    GPUSurface surface(*renderer_, 1, MeshArraysConfiguration(true, false, {TCT_2D}), Vector2DF(1, 1),
                       Vector2DF(1, 1));
    surface.SetTexture(0, *texture);
    // Texel for pixel, as a 1:1 pass samples.
    surface.GetMapping()->SetSamplerFiltering(0, SamplerFiltering(SFP_Point, SFP_Point));
    struct Case
    {
        float topAlpha, bottomAlpha;
        uint32_t topPixelAlpha, bottomPixelAlpha;
    };
    // One alpha for the whole surface, and alphas that differ between its vertices.
    const Case cases[] = {{1.0f, 1.0f, 0xFF, 0xFF}, {0.5f, 0.5f, 0x80, 0x80}, {0.0f, 1.0f, 0x00, 0xFF}};
    renderer_->BeginFrame();
    for (const Case& c : cases)
    {
        Mesh& mesh = *surface.GetMesh();
        for (uint32_t v = 0; v < mesh.vertexCount; ++v)
        {
            float* colour = mesh.colors + 4 * v;
            colour[0] = colour[1] = colour[2] = 1.0f;
            // The fourth float of each colour is alpha, and y is the second of three position
            // floats. Vertices above the middle take the top value, the others the bottom one. The
            // colour itself stays white.
            colour[3] = mesh.positions[3 * v + 1] > 0.0f ? c.topAlpha : c.bottomAlpha;
        }
        // The loop changes the array in place, so this call has to come after it and before the
        // surface is displayed.
        mesh.UpdateColorsBuffer();
        ASSERT_EQ(renderer_->BeginScene(*target), 0);
        surface.Display();
        uint32_t top = 0, bottom = 0;
        // Read before EndScene, while the target is still bound. OpenGL counts rows from the
        // bottom, so 31 is the top row and 0 the bottom one. This format and type put alpha in the
        // top byte, as in the 0xAARRGGBB values used here.
        glReadPixels(16, 31, 1, 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &top);
        glReadPixels(16, 0, 1, 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &bottom);
        renderer_->EndScene();
        EXPECT_EQ(top & 0x00FFFFFFu, 0x00C08020u) << c.topAlpha;
        // The tolerance covers interpolation: the middle of an edge row is 1/64 of the height away
        // from the vertices, so an alpha running from 0 to 1 reads about 4 there, not 0.
        EXPECT_NEAR(static_cast<int>(top >> 24), static_cast<int>(c.topPixelAlpha), 8) << c.topAlpha;
        EXPECT_NEAR(static_cast<int>(bottom >> 24), static_cast<int>(c.bottomPixelAlpha), 8) << c.bottomAlpha;
    }
    renderer_->EndFrame();
}
