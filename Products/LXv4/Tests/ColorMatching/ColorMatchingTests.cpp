// The colour matching of the GPU-drawn widgets: the lookup table against the sRGB formulas, with
// profiles that LittleCMS makes here, the texture layout and shader text, the objects drawn on an
// offscreen renderer, and the profile read from the X root window.

#include "ColorMatching/ColorMatching.h"

#include "GPUService/BitmapTexture2D.h"
#include "GPUService/BitmapTexture3D.h"
#include "GPUService/Mapping.h"
#include "GPUService/Shader.h"
#include "GPUService/ShaderProgram.h"
#include "Testing/GPU/OffscreenRendererTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

// Last: Xlib's macros would clash with the test framework's names.
#include "ProfileSupport.h"

namespace
{

constexpr int N = ColorMatching::kGridPoints;

using profiletest::PowerCurveProfile;
using profiletest::SrgbToLinear;

// The red, green and blue bytes of texel (x, y, z).
std::array<int, 3> Texel(const std::vector<uint8_t>& texels, int x, int y, int z)
{
    const uint8_t* t = &texels[size_t(4 * (x + N * y + N * N * z))];
    return {t[2], t[1], t[0]};
}

TEST(ColorMatchingTable, WithoutAProfileOrWithAnSrgbOneTheTableIsTheIdentityInTheTexturesLayout)
{
    // No profile published, and a display profile that is sRGB itself (as bytes, as read from the
    // root window).
    for (const std::vector<uint8_t>& profile : {std::vector<uint8_t>{}, profiletest::SrgbProfile()})
    {
        SCOPED_TRACE(profile.empty() ? "no profile" : "sRGB profile");
        std::vector<uint16_t> table;
        ASSERT_TRUE(ColorMatching::BuildTable(profile, table));
        ASSERT_EQ(size_t(N * N * N * 3), table.size());
        const std::vector<uint8_t> texels = ColorMatching::TexelsFromTable(table);
        ASSERT_EQ(size_t(N * N * N * 4), texels.size());
        struct Case
        {
            int x, y, z;
        };
        // The texture's x, y and z are the input red, green and blue.
        for (const Case c : {Case{0, 0, 0}, Case{31, 0, 0}, Case{0, 31, 0}, Case{0, 0, 31}, Case{5, 17, 29},
                             Case{31, 31, 31}, Case{16, 8, 1}})
        {
            const auto t = Texel(texels, c.x, c.y, c.z);
            const int expected[3] = {255 * c.x / 31, 255 * c.y / 31, 255 * c.z / 31};
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(expected[i], t[size_t(i)], 1)
                    << c.x << "," << c.y << "," << c.z << " channel " << i;
            EXPECT_EQ(255, texels[size_t(4 * (c.x + N * c.y + N * N * c.z) + 3)]);
        }
    }
}

TEST(ColorMatchingTable, ALinearDisplayGetsTheSrgbCurveAndABrokenProfileNoTable)
{
    std::vector<uint16_t> table;
    ASSERT_TRUE(ColorMatching::BuildTable(PowerCurveProfile(1.0), table));
    const std::vector<uint8_t> texels = ColorMatching::TexelsFromTable(table);
    for (int g : {4, 12, 16, 24, 31})
    {
        // A grey stays grey; its value is sRGB's decoding of the input.
        const auto t = Texel(texels, g, g, g);
        const double expected = SrgbToLinear(g / 31.0) * 255.0;
        EXPECT_NEAR(expected, t[0], 2.0) << "grey " << g;
        EXPECT_NEAR(t[0], t[1], 1) << "grey " << g;
        EXPECT_NEAR(t[0], t[2], 1) << "grey " << g;
    }
    std::vector<uint16_t> none;
    EXPECT_FALSE(ColorMatching::BuildTable({'n', 'o', 't', ' ', 'a', 'n', ' ', 'I', 'C', 'C'}, none));
}

// The previews' conversion on the processor: bytes between the grid points are interpolated.
TEST(ColorMatchingPictures, IdentityKeepsEveryByteAndALinearDisplayDecodesSrgb)
{
    std::vector<uint16_t> identity;
    ASSERT_TRUE(ColorMatching::BuildTable({}, identity));
    const ColorMatching::PictureMatcher same(identity);
    std::vector<uint8_t> picture;
    for (int v = 0; v < 256; ++v)
        for (int pixel : {v, v, v, v, 255 - v, (v * 7) % 256, 0, v, 255})
            picture.push_back(uint8_t(pixel));
    std::vector<uint8_t> shown = picture;
    same.Apply(shown.data(), shown.size() / 3);
    for (size_t i = 0; i < picture.size(); ++i)
        ASSERT_NEAR(int(picture[i]), int(shown[i]), 1) << "byte " << i;

    std::vector<uint16_t> linear;
    ASSERT_TRUE(ColorMatching::BuildTable(PowerCurveProfile(1.0), linear));
    const ColorMatching::PictureMatcher decoding(linear);
    for (int v : {0, 40, 128, 200, 255})
    {
        uint8_t grey[3] = {uint8_t(v), uint8_t(v), uint8_t(v)};
        decoding.Apply(grey, 1);
        const double expected = SrgbToLinear(v / 255.0) * 255.0;
        // Between grid points the curve is followed by straight pieces: a few steps off at most.
        EXPECT_NEAR(expected, grey[0], 3.0) << "grey " << v;
        EXPECT_NEAR(grey[0], grey[1], 1) << "grey " << v;
        EXPECT_NEAR(grey[0], grey[2], 1) << "grey " << v;
    }
    uint8_t red[3] = {255, 0, 0};
    decoding.Apply(red, 1);
    EXPECT_GE(red[0], 250) << "the primaries are the same";
    EXPECT_LE(red[1], 2);
}

TEST(ColorMatchingShader, LooksUpAtTheTexelCentres)
{
    const std::wstring text = ColorMatching::ShaderSource();
    EXPECT_NE(std::wstring::npos, text.find(L"texture3D(lut, 0.96875f * rawColor.rgb + 0.015625f)")) << text;
    EXPECT_EQ(std::wstring::npos, text.find(L"<")) << "every placeholder replaced";
}

class ColorMatchingDrawing : public OffscreenRendererTest
{
protected:
    static constexpr int kSize = 8;
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(MakeRenderer(kSize, kSize));
        renderer_->SetViewport(GPU::Vector2DI(0, 0), GPU::Vector2DI(kSize, kSize));
    }
    // The middle pixel of a solid picture of `colour` (0xAARRGGBB) drawn through the objects.
    uint32_t Draw(uint32_t colour)
    {
        auto picture = GPUTestSupport::MakeBitmap(kSize, kSize, [&](int, int) { return colour; });
        renderer_->BeginFrame();
        std::unique_ptr<GPU::BitmapTexture2D> texture(
            GPU::BitmapTexture2D::CreateFromBitmap(*renderer_, *picture, GPU::TCF_RGBA32, 0));
        std::unique_ptr<GPU::Mapping> mapping(GPU::Mapping::Create(*renderer_, 2));
        EXPECT_EQ(0, mapping->SetSamplerTexture(0, *texture));
        EXPECT_EQ(0, mapping->SetSamplerTexture(1, *lookup));
        EXPECT_EQ(0,
                  mapping->SetSamplerFiltering(1, GPU::SamplerFiltering(GPU::SFP_Linear, GPU::SFP_Linear)));
        EXPECT_EQ(0, renderer_->BeginScene(-1));
        renderer_->ClearColorBuffer(GPU::Color(0, 0, 0, 0));
        EXPECT_EQ(0, renderer_->BindShaderProgram(*program, false));
        EXPECT_EQ(0, renderer_->BindMapping(*mapping));
        GPUTestSupport::DrawFullQuad();
        EXPECT_EQ(0, renderer_->EndScene());
        const std::vector<uint32_t> pixels = GPUTestSupport::ReadFramebuffer(kSize, kSize);
        renderer_->EndFrame();
        return pixels[size_t(kSize / 2 * kSize + kSize / 2)];
    }

    boost::scoped_ptr<GPU::PixelShader> shader;
    boost::scoped_ptr<GPU::ShaderProgram> program;
    boost::scoped_ptr<GPU::BitmapTexture3D> lookup;
};

TEST_F(ColorMatchingDrawing, IdentityKeepsTheColoursAndIsMadeOnce)
{
    renderer_->BeginFrame();
    ASSERT_TRUE(ColorMatching::CreateColorMatchingObjects(std::vector<uint8_t>(), *renderer_, shader, program,
                                                          lookup));
    renderer_->EndFrame();
    ASSERT_TRUE(shader && program && lookup);
    const GPU::ShaderProgram* first = program.get();
    const GPU::BitmapTexture3D* firstLookup = lookup.get();
    EXPECT_TRUE(ColorMatching::CreateColorMatchingObjects(PowerCurveProfile(1.0), *renderer_, shader, program,
                                                          lookup));
    EXPECT_EQ(first, program.get()) << "nothing is rebuilt after a full success";
    EXPECT_EQ(firstLookup, lookup.get());
    for (uint32_t colour : {0xFF000000u, 0xFFFFFFFFu, 0xFF808080u, 0xFFC04010u, 0xFF20E070u})
        EXPECT_LE(GPUTestSupport::ChannelDistance(colour, Draw(colour), 3), 2) << std::hex << colour;
}

TEST_F(ColorMatchingDrawing, ALinearDisplayDarkensTheMiddleGreysAndABrokenProfileMakesNothing)
{
    renderer_->BeginFrame();
    EXPECT_FALSE(ColorMatching::CreateColorMatchingObjects(std::vector<uint8_t>{'x'}, *renderer_, shader,
                                                           program, lookup));
    EXPECT_FALSE(shader || program || lookup) << "holders unchanged";
    ASSERT_TRUE(ColorMatching::CreateColorMatchingObjects(PowerCurveProfile(1.0), *renderer_, shader, program,
                                                          lookup));
    renderer_->EndFrame();
    const uint32_t grey = Draw(0xFF808080u);
    const int expected = int(std::lround(SrgbToLinear(128 / 255.0) * 255.0)); // 55
    EXPECT_NEAR(expected, int(grey & 0xFF), 3);
    EXPECT_NEAR(expected, int((grey >> 16) & 0xFF), 3);
    EXPECT_EQ(0xFFu, grey >> 24) << "the table's alpha";
}

// The profile a colour manager publishes on the root window is the one the table is built for.
TEST(ColorMatchingDisplay, ReadsTheProfilePublishedOnTheRootWindow)
{
    const std::vector<uint8_t> profile = PowerCurveProfile(1.8);
    if (!profiletest::PublishRootProfile(profile, 1))
        GTEST_SKIP() << "no X display";
    EXPECT_EQ(profile, ColorMatching::DisplayProfile(1));
    profiletest::PublishRootProfile({}, 1);
    EXPECT_TRUE(ColorMatching::DisplayProfile(1).empty());
}

} // namespace
