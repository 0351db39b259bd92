/*
 * Covers the path from a bitmap to a texture, through a mapping's sampler settings and texture
 * matrix, to pixels read back from the frame. TextureDrawing supplies the round trip: a texture is
 * put on a one-unit mapping, drawn over the whole drawable with point filtering and returned as
 * pixels, so most expectations are plain colours. Other tests read OpenGL state while a mapping is
 * bound, or the OpenGL values a mapping stores without drawing. Rectangle storage and the upload
 * mode are static switches shared by all tests, so a test that changes one puts it back. The last
 * test uses OpenGL directly, without textures or mappings of the library.
 */
#include "GPUTestFixture.h"

// The OpenGL headers declare prototypes for extension functions only if this is defined before
// they are included.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "GPUService/BitmapTexture2D.h"
#include "GPUService/BitmapTexture3D.h"
#include "GPUService/Mapping.h"
#include "GPUService/OGL/MappingImplOGL.h"
#include "GPUService/OGL/TextureImplOGL.h"
#include "GPUService/Shader.h"
#include "GPUService/ShaderFactory.h"
#include "GPUService/ShaderProgram.h"
#include "GPUService/Texture2DOGL.h"

using namespace GPU;

namespace
{

// Packed as alpha, red, green, blue from the high byte down, the same layout that PixelAt results
// are compared in.
constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kWhite = 0xFFFFFFFFu;

// Quadrants: red top left, green top right, blue bottom left, white bottom right.
uint32_t Quadrants(int x, int y, int w, int h)
{
    // The middle belongs to the right and bottom halves: for 10 x 6 the right half starts at x = 5
    // and the bottom half at y = 3.
    bool right = x >= w / 2, bottom = y >= h / 2;
    return bottom ? (right ? kWhite : kBlue) : (right ? kGreen : kRed);
}

} // namespace

class TextureDrawing : public GPUTest
{
protected:
    // Draws the texture over the whole drawable through a one-unit mapping and reads it back.
    std::vector<uint32_t> DrawTexture(Texture& texture)
    {
        std::unique_ptr<Mapping> mapping(Mapping::Create(*renderer_, 1));
        // The helper returns a value, so it has to use EXPECT: a failing ASSERT leaves the
        // function with a plain return, which compiles only in functions returning void.
        EXPECT_EQ(mapping->SetSamplerTexture(0, texture), 0);
        // Point sampling takes one texel for a pixel and blends no neighbours, so the results can
        // be compared for exact equality.
        EXPECT_EQ(mapping->SetSamplerFiltering(0, SamplerFiltering(SFP_Point, SFP_Point)), 0);
        renderer_->BeginFrame();
        EXPECT_EQ(renderer_->BeginScene(-1), 0);
        renderer_->ClearColorBuffer(Color(0, 0, 0, 0));
        EXPECT_EQ(renderer_->BindMapping(*mapping), 0);
        DrawFullQuad();
        EXPECT_EQ(renderer_->EndScene(), 0);
        EXPECT_EQ(renderer_->Present(), 0);
        auto pixels = ReadPixels();
        // The frame opened above is closed here, after the pixels have been copied out. A test
        // that wants to go on working inside a frame has to call BeginFrame again, as the update
        // test does.
        renderer_->EndFrame();
        return pixels;
    }

    void ExpectQuadrants(const std::vector<uint32_t>& pixels, uint32_t topLeft, uint32_t topRight,
                         uint32_t bottomLeft, uint32_t bottomRight)
    {
        // The samples are 4 pixels in from the edges. Pixels run from 0 to kWidth - 1, so kWidth -
        // 5 is the mirror image of 4.
        EXPECT_EQ(PixelAt(pixels, 4, 4), topLeft);
        EXPECT_EQ(PixelAt(pixels, kWidth - 5, 4), topRight);
        EXPECT_EQ(PixelAt(pixels, 4, kHeight - 5), bottomLeft);
        EXPECT_EQ(PixelAt(pixels, kWidth - 5, kHeight - 5), bottomRight);
    }
};

TEST_F(TextureDrawing, BitmapOnNonPowerOfTwoTextureComesBackUprightWithItsColours)
{
    auto bitmap = MakeBitmap(10, 6, [](int x, int y) { return Quadrants(x, y, 10, 6); });
    renderer_->BeginFrame();
    std::unique_ptr<BitmapTexture2D> texture(
        BitmapTexture2D::CreateFromBitmap(*renderer_, *bitmap, TCF_RGBA32, 0));
    ASSERT_NE(texture, nullptr);
    auto* impl = static_cast<TextureImplOGL*>(texture->GetImplementation());
    // Neither 10 nor 6 is a power of two, yet the bitmap gets an ordinary 2D texture; the
    // difference shows in the missing TF_PowerOfTwo flag.
    EXPECT_EQ(impl->GetTarget(), static_cast<unsigned>(GL_TEXTURE_2D));
    EXPECT_FALSE(texture->GetFlags() & TF_PowerOfTwo);
    ExpectQuadrants(DrawTexture(*texture), kRed, kGreen, kBlue, kWhite);
}

TEST_F(TextureDrawing, BottomUpAndFlippedRectangleTexturesAreTurnedAtBinding)
{
    auto bitmap = MakeBitmap(8, 8, [](int x, int y) { return Quadrants(x, y, 8, 8); });
    renderer_->BeginFrame();
    for (uint32_t flag : {static_cast<uint32_t>(TF_BottomUp), static_cast<uint32_t>(TF_FlipRectangle)})
    {
        std::unique_ptr<BitmapTexture2D> texture(
            BitmapTexture2D::CreateFromBitmap(*renderer_, *bitmap, TCF_RGBA32, flag));
        ASSERT_NE(texture, nullptr);
        EXPECT_TRUE(texture->GetFlags() & TF_PowerOfTwo);
        // Either flag alone swaps the rows and keeps the columns: blue and white, the lower pair
        // of the bitmap, now come out on top. The two flags together cancel, which the rectangle
        // matrix test covers.
        ExpectQuadrants(DrawTexture(*texture), kBlue, kWhite, kRed, kGreen);
    }
}

TEST_F(TextureDrawing, UpdateReplacesTheContentInPlace)
{
    auto bitmap = MakeBitmap(8, 8, [](int, int) { return kRed; });
    renderer_->BeginFrame();
    std::unique_ptr<BitmapTexture2D> texture(
        BitmapTexture2D::CreateFromBitmap(*renderer_, *bitmap, TCF_RGBA32, 0));
    ASSERT_NE(texture, nullptr);
    // The OpenGL name is kept to compare at the end: an update has to write into the existing
    // texture and not replace it by a new one.
    unsigned name = static_cast<TextureImplOGL*>(texture->GetImplementation())->GetTextureName();
    auto green = MakeBitmap(8, 8, [](int, int) { return kGreen; });
    ASSERT_EQ(texture->ChangeBitmap(*green), 0);
    // ChangeBitmap only exchanges the source of the pixels. The texture still holds the red it was
    // created with, so the draw shows red although green has been accepted.
    EXPECT_EQ(PixelAt(DrawTexture(*texture), 10, 10), kRed); // unchanged until Update
    renderer_->BeginFrame();
    for (auto mode : {TextureImplOGL::UploadMode::Plain, TextureImplOGL::UploadMode::PixelBuffer})
    {
        TextureImplOGL::SetUploadMode(mode);
        // The passes use different colours, so the pixel buffer pass cannot succeed on the green
        // left by the plain pass.
        auto colour = mode == TextureImplOGL::UploadMode::Plain ? kGreen : kBlue;
        auto next = MakeBitmap(8, 8, [colour](int, int) { return colour; });
        ASSERT_EQ(texture->ChangeBitmap(*next), 0);
        ASSERT_EQ(texture->Update(), 0);
        EXPECT_EQ(PixelAt(DrawTexture(*texture), 10, 10), colour);
        renderer_->BeginFrame();
        // A texture made without TF_CopyPixels refers to the caller's bitmap, as the GetBitmap
        // check in the layout test shows. The bitmap of this pass is destroyed at the closing
        // brace, so the texture is handed one that outlives it.
        texture->ChangeBitmap(*bitmap);
    }
    // The upload mode is set on the class and would otherwise stay on PixelBuffer for textures
    // used by later tests.
    TextureImplOGL::SetUploadMode(TextureImplOGL::UploadMode::Plain);
    EXPECT_EQ(static_cast<TextureImplOGL*>(texture->GetImplementation())->GetTextureName(), name);
}

TEST_F(TextureDrawing, ConvertsYCbCrAndTwentyFourBitBitmaps)
{
    renderer_->BeginFrame();
    // UYVY: white (Y 235) then a pure red pair (Y 81, U 90, V 240).
    std::unique_ptr<ZelBitmap> yuv(ZelBitmap::CreateBitmap(4, 2, ZBT_UYVY, true));
    for (int y = 0; y < 2; ++y)
    {
        // Rows are addressed through GetRowBytes, not through the width, so the loop also holds if
        // a row is longer than its 8 bytes of pixels.
        unsigned char* row = yuv->GetDataPtr() + y * yuv->GetRowBytes();
        // Four bytes describe two pixels in the order U, Y, V, Y, so a pair shares its colour and
        // has two brightness values. By the usual BT.601 video-range formula, Y 81, U 90, V 240
        // comes to about red 254, green 0 and blue 0, which is why the comparison allows a small
        // distance.
        const unsigned char pixels[8] = {128, 235, 128, 235, 90, 81, 240, 81};
        std::copy(pixels, pixels + 8, row);
    }
    std::unique_ptr<BitmapTexture2D> texture(BitmapTexture2D::CreateFromBitmap(*renderer_, *yuv, 0));
    ASSERT_NE(texture, nullptr);
    // No colour format was passed for this bitmap; the texture takes it from the bitmap's type.
    EXPECT_EQ(texture->GetColorFormat(), TCF_YCbCr422);
    auto pixels = DrawTexture(*texture);
    EXPECT_LE(ColourDistance(PixelAt(pixels, 4, 10), kWhite), 2);
    EXPECT_LE(ColourDistance(PixelAt(pixels, kWidth - 5, 10), kRed), 3);

    renderer_->BeginFrame();
    std::unique_ptr<ZelBitmap> rgb(ZelBitmap::CreateBitmap(4, 4, ZBT_RGB, true));
    // A row is 4 * 3 = 12 bytes, and the 16 pixels are written as one run of 48 bytes with no gap
    // between rows.
    for (int i = 0; i < 16; ++i)
    {
        rgb->GetDataPtr()[i * 3 + 0] = 0x20; // B
        rgb->GetDataPtr()[i * 3 + 1] = 0x40; // G
        rgb->GetDataPtr()[i * 3 + 2] = 0x60; // R
    }
    std::unique_ptr<BitmapTexture2D> rgbTexture(
        BitmapTexture2D::CreateFromBitmap(*renderer_, *rgb, TCF_RGB32, TF_CopyPixels));
    ASSERT_NE(rgbTexture, nullptr);
    // The bytes B 0x20, G 0x40, R 0x60 come back as 0xFF604020: red moves to the higher byte, and
    // the alpha that the bitmap lacks reads as fully opaque.
    EXPECT_EQ(PixelAt(DrawTexture(*rgbTexture), 10, 10), 0xFF604020u);
}

TEST_F(TextureDrawing, ColourCombinationAddsUnitTextureToPreviousUnit)
{
    renderer_->BeginFrame();
    auto a = MakeBitmap(4, 4, [](int, int) { return 0xFF800000u; });
    auto b = MakeBitmap(4, 4, [](int, int) { return 0xFF000080u; });
    std::unique_ptr<BitmapTexture2D> ta(BitmapTexture2D::CreateFromBitmap(*renderer_, *a, TCF_RGBA32, 0));
    std::unique_ptr<BitmapTexture2D> tb(BitmapTexture2D::CreateFromBitmap(*renderer_, *b, TCF_RGBA32, 0));
    std::unique_ptr<Mapping> mapping(Mapping::Create(*renderer_, 2));
    mapping->SetSamplerTexture(0, *ta);
    mapping->SetSamplerTexture(1, *tb);
    // Unit 1 adds its texture colour to what unit 0 produced and takes alpha from its own texture.
    // Red 0x80 plus blue 0x80 gives 0xFF800080; a unit that replaced instead of adding would leave
    // the blue alone.
    ASSERT_EQ(mapping->SetColorCombination(
                  1, SamplerColorCombination(SCF_Add, SCA_TextureColor, SCA_PreviousColor, SCA_TextureAlpha)),
              0);
    renderer_->BeginScene(-1);
    renderer_->BindMapping(*mapping);
    DrawFullQuad();
    renderer_->EndScene();
    EXPECT_LE(ColourDistance(PixelAt(ReadPixels(), 20, 20), 0xFF800080u), 1);
    // Unbinding leaves no texture target enabled on the mapping's units.
    glActiveTexture(GL_TEXTURE1);
    // glIsEnabled answers for the active texture unit, so unit 1 had to be selected first. Unit 0
    // is made active again afterwards because the selection is part of the context and would carry
    // over into later calls.
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_RECTANGLE));
    glActiveTexture(GL_TEXTURE0);
}

// Rectangle storage stays for a GL without non-power-of-two 2D textures.
struct RectangleStorage
{
    // The switch is static on Texture2D and affects textures created from then on. Tying it to an
    // object's lifetime turns it off again on every way out of the test, including the early
    // return of a failing ASSERT. The destructor sets false and does not restore an earlier value,
    // so these objects should not be nested.
    RectangleStorage() { Texture2D::SetRectangleStorage(true); }
    ~RectangleStorage() { Texture2D::SetRectangleStorage(false); }
};

TEST_F(TextureDrawing, RectangleTextureMatrixScalesToPixels)
{
    RectangleStorage rectangle;
    renderer_->BeginFrame();
    auto bitmap = MakeBitmap(64, 32, [](int, int) { return kRed; });
    struct Case
    {
        uint32_t flags;
        float scaleY, translateY;
    };
    // Rectangle textures are addressed in texels, so the matrix has to stretch coordinates from 0
    // to 1 over 64 x 32. A turned texture maps y to 32 - 32 * y: 0 goes to 32 and 1 to 0. With
    // both flags the two turns cancel and the upright matrix is back.
    const Case cases[] = {{0, 32.0f, 0.0f},
                          {TF_FlipRectangle, -32.0f, 32.0f},
                          {TF_BottomUp, -32.0f, 32.0f},
                          {TF_FlipRectangle | TF_BottomUp, 32.0f, 0.0f}};
    for (const auto& c : cases)
    {
        std::unique_ptr<BitmapTexture2D> texture(
            BitmapTexture2D::CreateFromBitmap(*renderer_, *bitmap, TCF_RGBA32, c.flags));
        std::unique_ptr<Mapping> mapping(Mapping::Create(*renderer_, 1));
        mapping->SetSamplerTexture(0, *texture);
        renderer_->BeginScene(-1);
        ASSERT_EQ(renderer_->BindMapping(*mapping), 0);
        float m[16];
        glActiveTexture(GL_TEXTURE0);
        // OpenGL returns the texture matrix of the active unit, column by column: element 0 scales
        // x, 5 scales y and 13 moves y. It is read before EndScene, while the mapping is still
        // bound.
        glGetFloatv(GL_TEXTURE_MATRIX, m);
        EXPECT_FLOAT_EQ(m[0], 64.0f) << c.flags;
        EXPECT_FLOAT_EQ(m[5], c.scaleY) << c.flags;
        EXPECT_FLOAT_EQ(m[13], c.translateY) << c.flags;
        renderer_->EndScene();
    }
}

TEST_F(TextureDrawing, TwoDTextureMatrixScalesToPixelsOnlyForMacroSampling)
{
    renderer_->BeginFrame();
    auto bitmap = MakeBitmap(64, 32, [](int, int) { return kRed; });
    // The shader samples through the library's own macros, which take pixel coordinates. Such a
    // program makes the difference between the cases with and without a scale to pixels below.
    std::wstring source = L"SAMPLER_0_2D_NPOT;\n"
                          L"void main() { gl_FragColor = TEX_0_2D_NPOT(gl_TexCoord[0].xy); }\n";
    std::unique_ptr<PixelShader> shader(
        ShaderFactory::CreatePixelShader(*renderer_, source, ShaderFactory::defaultPixelShaderProfile_));
    ASSERT_EQ(shader->GetStatus(), 0) << shader->GetCompilationResultString();
    std::unique_ptr<ShaderProgram> program(ShaderFactory::CreateShaderProgram(*shader));
    struct Case
    {
        uint32_t flags;
        bool program;
        float scaleX, scaleY, translateY;
    };
    // A 2D texture is addressed from 0 to 1, so without a program the matrix is the identity, or y
    // to 1 - y when turned. With the program bound, the same texture needs pixel units: 64 and 32
    // upright, and y to 32 - 32 * y for a bottom-up one.
    const Case cases[] = {{0, false, 1.0f, 1.0f, 0.0f},
                          {TF_FlipRectangle, false, 1.0f, -1.0f, 1.0f},
                          {TF_BottomUp, false, 1.0f, -1.0f, 1.0f},
                          {0, true, 64.0f, 32.0f, 0.0f},
                          {TF_BottomUp, true, 64.0f, -32.0f, 32.0f}};
    for (const auto& c : cases)
    {
        std::unique_ptr<BitmapTexture2D> texture(
            BitmapTexture2D::CreateFromBitmap(*renderer_, *bitmap, TCF_RGBA32, c.flags));
        ASSERT_EQ(static_cast<TextureImplOGL*>(texture->GetImplementation())->GetTarget(),
                  static_cast<unsigned>(GL_TEXTURE_2D));
        std::unique_ptr<Mapping> mapping(Mapping::Create(*renderer_, 1));
        mapping->SetSamplerTexture(0, *texture);
        renderer_->BeginScene(-1);
        if (c.program)
        {
            // The program is bound before the mapping, because binding the mapping writes the
            // texture matrix and the scale depends on whether this program is in use.
            ASSERT_EQ(renderer_->BindShaderProgram(*program, false), 0);
        }
        ASSERT_EQ(renderer_->BindMapping(*mapping), 0);
        float m[16];
        glActiveTexture(GL_TEXTURE0);
        glGetFloatv(GL_TEXTURE_MATRIX, m);
        EXPECT_FLOAT_EQ(m[0], c.scaleX) << c.flags << c.program;
        EXPECT_FLOAT_EQ(m[5], c.scaleY) << c.flags << c.program;
        EXPECT_FLOAT_EQ(m[13], c.translateY) << c.flags << c.program;
        renderer_->EndScene();
    }
}

// A window on the mapping reads, through the texture matrix, the texels the same window read
// through pixel arithmetic in the shader, on 2D and on rectangle storage, upright or bottom-up.
TEST_F(TextureDrawing, SamplerWindowReadsWhatPixelArithmeticRead)
{
    renderer_->BeginFrame();
    // Every texel its own colour, so that a window off by one texel shows.
    auto bitmap = MakeBitmap(
        32, 16, [](int x, int y) { return 0xFF000000u | uint32_t(x * 8) << 16 | uint32_t(y * 16) << 8; });
    // A window holds an offset in texels and then a scale of the coordinates. On the 32 x 16
    // bitmap, {16, 0, 0.5, 0.5} shows x from 16 to 32 and y from 0 to 8, and {8, 4, 0.5, 0.25}
    // shows x from 8 to 24 and y from 4 to 8. The first window is the neutral one and shows the
    // whole picture.
    const Vector4DF windows[] = {{0, 0, 1, 1}, {16, 0, 0.5f, 0.5f}, {0, 8, 0.5f, 0.5f}, {8, 4, 0.5f, 0.25f}};
    for (bool rectangle : {false, true})
    {
        // The storage is chosen at the top of the pass, before the shaders are compiled and the
        // textures created, so both are made anew under the setting they are tested with.
        Texture2D::SetRectangleStorage(rectangle);
        // This shader uses the coordinate as it arrives, so any window must already be in the
        // texture matrix.
        std::wstring direct = L"SAMPLER_0_2D_DIRECT;\n"
                              L"void main() { gl_FragColor = TEX_0_2D_DIRECT(gl_TexCoord[0].xy); }\n";
        // The reference shader gets pixel coordinates and applies the window itself: offset plus
        // coordinate times scale.
        std::wstring arithmetic =
            L"SAMPLER_0_2D_NPOT;\nuniform vec4 window;\n"
            L"void main() { gl_FragColor = TEX_0_2D_NPOT(window.xy + gl_TexCoord[0].xy * window.zw); }\n";
        std::unique_ptr<PixelShader> directShader(
            ShaderFactory::CreatePixelShader(*renderer_, direct, ShaderFactory::defaultPixelShaderProfile_));
        std::unique_ptr<PixelShader> arithmeticShader(ShaderFactory::CreatePixelShader(
            *renderer_, arithmetic, ShaderFactory::defaultPixelShaderProfile_));
        ASSERT_EQ(directShader->GetStatus(), 0) << directShader->GetCompilationResultString();
        ASSERT_EQ(arithmeticShader->GetStatus(), 0) << arithmeticShader->GetCompilationResultString();
        std::unique_ptr<ShaderProgram> directProgram(ShaderFactory::CreateShaderProgram(*directShader));
        std::unique_ptr<ShaderProgram> arithmeticProgram(
            ShaderFactory::CreateShaderProgram(*arithmeticShader));
        for (uint32_t flags : {0u, static_cast<uint32_t>(TF_BottomUp)})
        {
            std::unique_ptr<BitmapTexture2D> texture(
                BitmapTexture2D::CreateFromBitmap(*renderer_, *bitmap, TCF_RGBA32, flags));
            ASSERT_NE(texture, nullptr);
            // Confirms that the switch took effect; otherwise both passes could run on the same
            // storage and prove nothing about the other.
            ASSERT_EQ(static_cast<TextureImplOGL*>(texture->GetImplementation())->GetTarget(),
                      static_cast<unsigned>(rectangle ? GL_TEXTURE_RECTANGLE : GL_TEXTURE_2D));
            for (const Vector4DF& window : windows)
            {
                // Both draws share the same steps and differ only in the program and the window on
                // the mapping. A new mapping for each draw keeps the window of one from reaching
                // the next, and point filtering makes exact comparison possible.
                auto draw = [&](ShaderProgram& program, const Vector4DF& mappingWindow)
                {
                    std::unique_ptr<Mapping> mapping(Mapping::Create(*renderer_, 1));
                    mapping->SetSamplerTexture(0, *texture);
                    mapping->SetSamplerFiltering(0, SamplerFiltering(SFP_Point, SFP_Point));
                    mapping->SetSamplerWindow(0, mappingWindow);
                    return DrawThrough(program, *mapping);
                };
                arithmeticShader->SetParameter(ShaderFloat4("window", window));
                // The reference draw leaves the mapping's window neutral, because the shader
                // already applies the window through its uniform; setting both would apply it
                // twice. The direct draw does the reverse and has the window on the mapping alone.
                const auto expected = draw(*arithmeticProgram, Vector4DF(0, 0, 1, 1));
                const auto pixels = draw(*directProgram, window);
                for (int y = 0; y < kHeight; ++y)
                    for (int x = 0; x < kWidth; ++x)
                        ASSERT_EQ(PixelAt(pixels, x, y), PixelAt(expected, x, y))
                            << (rectangle ? "rectangle" : "2D") << " flags " << flags << " window "
                            << window.x << "," << window.y << "," << window.z << "," << window.w << " at "
                            << x << "," << y;
                // The window shows part of the picture, not one texel stretched.
                EXPECT_NE(PixelAt(pixels, 1, 1), PixelAt(pixels, kWidth - 2, kHeight - 2));
            }
        }
    }
    // The last pass leaves rectangle storage switched on, so it is turned off for the tests that
    // follow.
    Texture2D::SetRectangleStorage(false);
}

TEST_F(TextureDrawing, RefusesBitmapsItCannotUpload)
{
    renderer_->BeginFrame();
    ZelBitmap empty;
    // A bitmap that cannot be uploaded gives nullptr and not a texture with an error status, so
    // callers have to test the pointer. Volume textures behave differently, as their test shows.
    EXPECT_EQ(BitmapTexture2D::CreateFromBitmap(*renderer_, empty, TCF_RGBA32, 0), nullptr);
    std::unique_ptr<ZelBitmap> odd(ZelBitmap::CreateBitmap(5, 4, ZBT_RGB, true)); // 15 bytes a row
    // Five pixels of 3 bytes make 15 bytes a row and 60 for the 4 rows. Rows of this odd length
    // are refused when the bitmap is used directly but accepted with TF_CopyPixels.
    std::fill(odd->GetDataPtr(), odd->GetDataPtr() + 60, 0x7F);
    EXPECT_EQ(BitmapTexture2D::CreateFromBitmap(*renderer_, *odd, TCF_RGB32, 0), nullptr);
    std::unique_ptr<BitmapTexture2D> copied(
        BitmapTexture2D::CreateFromBitmap(*renderer_, *odd, TCF_RGB32, TF_CopyPixels));
    EXPECT_NE(copied, nullptr);
    std::unique_ptr<ZelBitmap> yuy2(ZelBitmap::CreateBitmap(4, 4, ZBT_YUY2, true));
    // YUY2 is refused although UYVY, the other packed YCbCr order, is accepted by the same call.
    EXPECT_EQ(BitmapTexture2D::CreateFromBitmap(*renderer_, *yuy2, 0), nullptr);
    auto bitmap = MakeBitmap(8, 8, [](int, int) { return kRed; });
    EXPECT_EQ(BitmapTexture2D::CreateFromBitmap(*renderer_, *bitmap, static_cast<TextureColorFormat>(12), 0),
              nullptr);
}

TEST_F(TextureDrawing, ChangeBitmapNeedsTheSameLayout)
{
    renderer_->BeginFrame();
    auto bitmap = MakeBitmap(8, 8, [](int, int) { return kRed; });
    std::unique_ptr<BitmapTexture2D> texture(
        BitmapTexture2D::CreateFromBitmap(*renderer_, *bitmap, TCF_RGBA32, 0));
    ASSERT_NE(texture, nullptr);
    auto wider = MakeBitmap(9, 8, [](int, int) { return kRed; });
    // The three refusals are told apart by error code, and each bitmap is built to break one rule:
    // here the width is 9 instead of 8.
    EXPECT_EQ(texture->ChangeBitmap(*wider), GPU_ERR_BITMAP_SIZE);
    ZelBitmap padded;
    std::vector<unsigned char> storage(8 * 40);
    // Width, height and type match, but a row takes 40 bytes where 8 pixels of 4 bytes need 32.
    padded.SetContent(8, 8, storage.data(), ZBT_ARGB, 40, false);
    EXPECT_EQ(texture->ChangeBitmap(padded), GPU_ERR_ROW_BYTES);
    std::unique_ptr<ZelBitmap> other(ZelBitmap::CreateBitmap(16, 8, ZBT_YUY2, true));
    ZelBitmap sameRowsOtherType;
    // Sixteen YUY2 pixels of 2 bytes fill 32 bytes, the same row length as 8 ARGB pixels.
    // Presented as 8 x 8 with that row length, the memory passes the size and row checks, and the
    // type is left as the only difference.
    sameRowsOtherType.SetContent(8, 8, other->GetDataPtr(), ZBT_UYVY, 32, false);
    EXPECT_EQ(texture->ChangeBitmap(sameRowsOtherType), GPU_ERR_COLOR_FORMAT);
    // After a refusal the texture still refers to the bitmap it was created from.
    EXPECT_EQ(texture->GetBitmap(), bitmap.get());
}

TEST_F(TextureDrawing, VolumeTexturesNeedStackedSlices)
{
    renderer_->BeginFrame();
    // A volume is passed as one tall bitmap with its slices below each other: 16 slices of 16 rows
    // make 256 rows.
    auto stacked = MakeBitmap(16, 256, [](int, int) { return kGreen; });
    std::unique_ptr<BitmapTexture3D> good(
        BitmapTexture3D::CreateFromBitmap(*renderer_, *stacked, Vector3DI(16, 16, 16), TCF_RGBA32, 0));
    EXPECT_EQ(good->GetStatus(), 0);
    EXPECT_TRUE(good->GetFlags() & TF_PowerOfTwo);
    // Volume textures cannot be updated in place; the call reports an error even on a texture that
    // was created successfully.
    EXPECT_EQ(good->Update(), GPU_ERR_GRAPHICS);
    auto shortBitmap = MakeBitmap(16, 255, [](int, int) { return kGreen; });
    std::unique_ptr<BitmapTexture3D> bad(
        BitmapTexture3D::CreateFromBitmap(*renderer_, *shortBitmap, Vector3DI(16, 16, 16), TCF_RGBA32, 0));
    // One row too few, 255 instead of 256, is enough to fail. The object is still returned and
    // carries the error, so its status has to be checked before use.
    EXPECT_EQ(bad->GetStatus(), GPU_ERR_CREATION);
}

TEST_F(TextureDrawing, WrapsForeignTextureNamesWithoutOwningThem)
{
    renderer_->BeginFrame();
    GLuint name = 0;
    glGenTextures(1, &name);
    // The first bind fixes the kind of texture a name stands for, so this one is a rectangle
    // texture from here on.
    glBindTexture(GL_TEXTURE_RECTANGLE, name);
    std::vector<uint32_t> green(16, kGreen);
    // A row length of 0 makes OpenGL read rows as wide as the image. A value left over from an
    // earlier upload would make it skip through the 16 texels wrongly.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_RECTANGLE, 0, GL_RGBA, 4, 4, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                 green.data());
    {
        std::unique_ptr<Texture2DOGL> wrapped(
            Texture2DOGL::Create(*renderer_, name, Vector2DI(4, 4), TCF_RGBA32, 0, L"Movie frame"));
        ASSERT_EQ(wrapped->GetStatus(), 0);
        EXPECT_TRUE(wrapped->GetFlags() & TF_ForeignName);
        EXPECT_EQ(wrapped->GetName(), L"Movie frame");
        EXPECT_EQ(PixelAt(DrawTexture(*wrapped), 10, 10), kGreen);
        std::unique_ptr<Texture2DOGL> empty(
            Texture2DOGL::Create(*renderer_, name, Vector2DI(0, 4), TCF_RGBA32, 0, L""));
        // A size with a zero side fails through the status, not through a null pointer, even
        // though the name itself is valid.
        EXPECT_EQ(empty->GetStatus(), GPU_ERR_CREATION);
    }
    renderer_->BeginFrame();
    // Both wrappers, the working one and the failed one, were destroyed at the end of the block.
    // The name must still exist, since a wrapper only borrows it, and the test that generated it
    // deletes it.
    EXPECT_TRUE(glIsTexture(name));
    glDeleteTextures(1, &name);
}

using MappingSettings = GPUTest;

TEST_F(MappingSettings, ConvertsSettingsWhenSetAndChecksUnits)
{
    // Seven units are numbered 0 to 6, so the setting for unit 7 below is one past the end and
    // must be refused.
    std::unique_ptr<Mapping> mapping(Mapping::Create(*renderer_, 7));
    ASSERT_EQ(mapping->GetStatus(), 0);
    EXPECT_EQ(mapping->SetColorCombination(
                  7, SamplerColorCombination(SCF_Add, SCA_TextureColor, SCA_PreviousColor, SCA_TextureColor)),
              GPU_ERR_TEXTURE_UNIT);
    // The tests look at the OpenGL implementation behind the mapping, where settings are stored
    // already translated. No scene or bind is needed to see them.
    auto& ogl = static_cast<MappingImplOGL&>(*mapping->GetImplementation());
    const auto& d = ogl.GetData(0);
    // Unit 0 has not been touched, so these are the defaults: clamped, linear, and showing the
    // texture colour alone, which needs just one argument.
    EXPECT_EQ(d.wrapS, static_cast<uint32_t>(GL_CLAMP_TO_EDGE));
    EXPECT_EQ(d.minFilter, static_cast<uint32_t>(GL_LINEAR));
    EXPECT_EQ(d.colorFunction, static_cast<uint32_t>(GL_REPLACE));
    EXPECT_EQ(d.colorArgCount, 1);
    EXPECT_EQ(d.colorSource[0], static_cast<uint32_t>(GL_TEXTURE));

    // The first value is for shrinking and the second for enlarging. Two opposite settings on the
    // same unit show that they are not mixed up and that a later call replaces the earlier one.
    mapping->SetSamplerFiltering(1, SamplerFiltering(SFP_Point, SFP_Linear));
    EXPECT_EQ(ogl.GetData(1).minFilter, static_cast<uint32_t>(GL_NEAREST));
    EXPECT_EQ(ogl.GetData(1).magFilter, static_cast<uint32_t>(GL_LINEAR));
    mapping->SetSamplerFiltering(1, SamplerFiltering(SFP_Linear, SFP_Point));
    EXPECT_EQ(ogl.GetData(1).minFilter, static_cast<uint32_t>(GL_LINEAR));
    EXPECT_EQ(ogl.GetData(1).magFilter, static_cast<uint32_t>(GL_NEAREST));
    mapping->SetColorCombination(
        2, SamplerColorCombination(SCF_Modulate, SCA_TextureAlpha, SCA_PreviousAlpha, SCA_TextureColor));
    // Modulate works on two arguments, so the third one given is not counted. An alpha argument
    // splits into a source, texture or previous unit, and an operand that picks its alpha.
    EXPECT_EQ(ogl.GetData(2).colorArgCount, 2);
    EXPECT_EQ(ogl.GetData(2).colorOperand[0], static_cast<uint32_t>(GL_SRC_ALPHA));
    EXPECT_EQ(ogl.GetData(2).colorSource[1], static_cast<uint32_t>(GL_PREVIOUS));
    mapping->SetSamplerWrapping(3, SamplerWrapping(SWP_Repeat, SWP_ClampToEdge, SWP_Repeat));
    EXPECT_EQ(ogl.GetData(3).wrapS, static_cast<uint32_t>(GL_REPEAT));
    EXPECT_EQ(ogl.GetData(3).wrapT, static_cast<uint32_t>(GL_CLAMP_TO_EDGE));

    // A mapping constructed without a unit count has no units and no implementation, so the
    // pointer has to be checked before it is dereferenced as above.
    Mapping empty(*renderer_);
    EXPECT_EQ(empty.GetUnitCount(), 0);
    EXPECT_EQ(empty.GetImplementation(), nullptr);
}

// A screen-aligned quad over a target of whole tiles, one texel per pixel, through the plainest
// premultiplying shader: Mesa's software rasteriser has a fast path for exactly this drawing that
// mixes up the channels of BGRA-stored textures (red came out multiplied by blue), so the display
// layer keeps that path off. Every pixel must come back as the texture holds it.
TEST_F(TextureDrawing, ScreenAlignedQuadOverWholeTilesKeepsEveryChannel)
{
    constexpr int kSize = 256;
    // All four colours are opaque, so multiplying by alpha in the shader leaves them unchanged and
    // the result can be compared with the texels directly. Their colour channels differ, so a
    // channel taken from the wrong place shows.
    const uint32_t colours[] = {0xFFFF2000u, 0xFF7F2880u, 0xFF10E020u, 0xFF0030FFu};
    std::vector<uint32_t> texels(static_cast<size_t>(kSize) * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            texels[static_cast<size_t>(y) * kSize + x] = colours[(x / 64 + y / 64) % 4];
    // The first texture holds the picture and the second is the target; the second gets storage
    // but no content, as its data pointer is null.
    GLuint textures[2] = {};
    glGenTextures(2, textures);
    for (GLuint texture : textures)
    {
        glBindTexture(GL_TEXTURE_2D, texture);
        // The default shrinking filter expects a full set of mipmap levels. With level 0 alone the
        // texture would be incomplete, so a filter without mipmaps is set, and nearest keeps
        // texels unblended.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSize, kSize, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                     texture == textures[0] ? texels.data() : nullptr);
    }
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures[1], 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    const char* vertex = "#version 120\n"
                         "void main() { gl_TexCoord[0] = gl_MultiTexCoord0; gl_Position = gl_Vertex; }\n";
    const char* fragment = "#version 120\n"
                           "uniform sampler2D picture;\n"
                           "void main() {\n"
                           "  vec4 b = texture2D(picture, gl_TexCoord[0].st);\n"
                           "  gl_FragColor = vec4(b.rgb * b.a, b.a);\n"
                           "}\n";
    GLuint program = glCreateProgram();
    for (auto [type, source] : {std::pair<GLenum, const char*>(GL_VERTEX_SHADER, vertex),
                                std::pair<GLenum, const char*>(GL_FRAGMENT_SHADER, fragment)})
    {
        GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        // Deleting an attached shader only marks it; it lives on until the program that holds it
        // is deleted.
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    glUseProgram(program);
    // A uniform is written to the program in use, so glUseProgram has to come before this. The
    // value 0 is the texture unit bound below.
    glUniform1i(glGetUniformLocation(program, "picture"), 0);
    glViewport(0, 0, kSize, kSize);
    // With blending off, a pixel is exactly what the shader wrote, independent of the target's
    // undefined first content.
    glDisable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textures[0]);
    std::vector<uint32_t> pixels;
    // A few frames: the fast path is taken once the shader has been seen.
    for (int frame = 0; frame < 4; ++frame)
    {
        GPUTestSupport::DrawFullQuad();
        pixels = GPUTestSupport::ReadFramebuffer(kSize, kSize);
        int wrong = 0;
        for (size_t i = 0; i < pixels.size(); ++i)
            if (pixels[i] != texels[i] && wrong++ < 3)
                ADD_FAILURE() << "frame " << frame << " pixel " << i % kSize << "," << i / kSize
                              << " expected " << std::hex << texels[i] << " got " << pixels[i];
        EXPECT_EQ(wrong, 0) << "frame " << frame;
    }
    // Program, texture and framebuffer are unbound before they are deleted, which leaves the
    // default framebuffer current for whatever runs next.
    glUseProgram(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(2, textures);
    glDeleteProgram(program);
}
