/*
 * Checks pixel copying, colour conversion and nearest-neighbour scaling between bitmaps, and
 * between bitmaps and wxImage, against values worked out by hand. A typical test fills the
 * destination with a known byte, blits, then reads pixels back, so a pixel that should stay
 * untouched can be told from a written one. Source pixels often encode their own coordinates,
 * which makes a result show where it was read from. Pairs of formats the blitter does not handle
 * must leave the destination as it was.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include <wx/image.h>

#include "Framework/ZelBitmap.h"
#include "SystemAdapters/OSX/OSXBlitterService.h"

namespace
{

// Works for 32-bit bitmaps only and checks no bounds. The row offset uses the row bytes, not width
// * 4, because rows may be padded; memcpy avoids alignment and aliasing trouble. The value is in
// native byte order, so on a little-endian machine the bytes 1, 2, 3, 0xFF read as 0xFF030201.
uint32_t pixelAt(const ZelBitmap& b, int x, int y)
{
    uint32_t v;
    std::memcpy(&v, b.GetDataPtr() + y * b.GetRowBytes() + x * 4, 4);
    return v;
}

void setPixel(ZelBitmap& b, int x, int y, uint32_t v)
{
    std::memcpy(b.GetDataPtr() + y * b.GetRowBytes() + x * 4, &v, 4);
}

// The caller owns the bitmap. The fill covers whole rows, padding included, and its default 0xEE
// differs from the pixels expected in these tests, so a pixel the blit skipped fails the
// comparison.
std::unique_ptr<ZelBitmap> make(int w, int h, ZelBitmapType type, unsigned char fill = 0xEE)
{
    std::unique_ptr<ZelBitmap> b(ZelBitmap::CreateBitmap(w, h, type, true));
    std::memset(b->GetDataPtr(), fill, static_cast<size_t>(b->GetRowBytes()) * h);
    return b;
}

// One four-byte group and the two 32-bit pixels it must give, worked out by hand from
// R = clip(L + 516 E), G = clip(L - 208 D - 100 E), B = clip(L + 407 D), L = 285 Y - 4560.
struct YuvCase
{
    const char* name;
    ZelBitmapType type;
    unsigned char group[4];
    uint32_t first, second;
};

// D is U - 128 and E is V - 128; sums are shifted right by 8 before clipping. UYVY stores U, Y, V,
// Y and YUY2 stores Y, U, Y, V. UyvyClipsBothWays: Y = 128 gives L = 31920, D = -128, E = 127. R =
// 97452 >> 8 = 380, clipped to 255; G = 45844 >> 8 = 179 = 0xB3; B is negative, so 0. The top byte
// of a converted pixel is 0, not 0xFF.
const YuvCase kYuvCases[] = {
    {"UyvyWhiteIs243", ZBT_UYVY, {0x80, 0xEB, 0x80, 0xEB}, 0x00F3F3F3, 0x00F3F3F3},
    {"UyvyBlack", ZBT_UYVY, {0x80, 0x10, 0x80, 0x10}, 0x00000000, 0x00000000},
    {"UyvyClipsBothWays", ZBT_UYVY, {0x00, 0x80, 0xFF, 0x80}, 0x00FFB300, 0x00FFB300},
    {"Yuy2WhiteMatchesUyvy", ZBT_YUY2, {0xEB, 0x80, 0xEB, 0x80}, 0x00F3F3F3, 0x00F3F3F3},
    {"UyvyTwoLumasShareChroma", ZBT_UYVY, {90, 60, 240, 200}, 0x00FF2400, 0x00FFBF90},
    {"Yuy2TwoLumasShareChroma", ZBT_YUY2, {60, 90, 200, 240}, 0x00FF2400, 0x00FFBF90},
    {"UyvyGreenish", ZBT_UYVY, {54, 145, 34, 145}, 0x0000F019, 0x0000F019},
    {"Yuy2Blueish", ZBT_YUY2, {41, 240, 41, 110}, 0x000000CD, 0x000000CD},
};

class YuvConversion : public ::testing::TestWithParam<YuvCase>
{
protected:
    OSXBlitterService blitter;
};

TEST_P(YuvConversion, SameSizeGivesTheFormulaPixels)
{
    const YuvCase& c = GetParam();
    auto source = make(2, 1, c.type);
    std::memcpy(source->GetDataPtr(), c.group, 4);
    auto destination = make(2, 1, ZBT_ARGB);
    blitter.Blit(*source, *destination);
    EXPECT_EQ(pixelAt(*destination, 0, 0), c.first);
    EXPECT_EQ(pixelAt(*destination, 1, 0), c.second);
}

// Scaling works on whole groups: a destination pair takes both pixels of one source group, so even
// columns show the first pixel and odd ones the second, rather than each source pixel being
// repeated three times.
TEST_P(YuvConversion, StretchGivesTheSamePixels)
{
    const YuvCase& c = GetParam();
    auto source = make(2, 1, c.type);
    std::memcpy(source->GetDataPtr(), c.group, 4);
    auto destination = make(6, 3, ZBT_ARGB);
    blitter.Blit(*source, *destination);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(pixelAt(*destination, x, y), x % 2 == 0 ? c.first : c.second) << x << "," << y;
}

// The case name becomes part of the test name, so names must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Groups, YuvConversion, ::testing::ValuesIn(kYuvCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Blitter, UyvyRowsFollowRowBytesAndOddLastColumnIsNotWritten)
{
    OSXBlitterService blitter;
    // 3 x 2 UYVY with padded rows: one whole group per row.
    ZelBitmap source;
    unsigned char data[2 * 12];
    std::memset(data, 0, sizeof data);
    const unsigned char white[4] = {0x80, 0xEB, 0x80, 0xEB};
    const unsigned char black[4] = {0x80, 0x10, 0x80, 0x10};
    std::memcpy(data, white, 4);
    std::memcpy(data + 12, black, 4);
    // Rows are 12 bytes apart, so the second begins at data + 12. Stepping by the pixel size alone
    // would miss the black group there.
    source.SetContent(3, 2, data, ZBT_UYVY, 12, false);
    std::unique_ptr<ZelBitmap> destination(ZelBitmap::CreateBitmap(3, 2, ZBT_ARGB, true));
    std::memset(destination->GetDataPtr(), 0x55, 24);
    blitter.Blit(source, *destination);
    EXPECT_EQ(pixelAt(*destination, 0, 0), 0x00F3F3F3u);
    EXPECT_EQ(pixelAt(*destination, 1, 0), 0x00F3F3F3u);
    // Pixels are written in pairs, so with a width of 3 the last column has no partner and keeps
    // its 0x55 fill.
    EXPECT_EQ(pixelAt(*destination, 2, 0), 0x55555555u);
    EXPECT_EQ(pixelAt(*destination, 0, 1), 0u);
    EXPECT_EQ(pixelAt(*destination, 2, 1), 0x55555555u);
}

TEST(Blitter, UyvyStretchPicksGroupsByNearestNeighbour)
{
    OSXBlitterService blitter;
    // 8 x 2 source: group k has luma 16 + 40 k in both pixels, grey chroma; row 1 is all black.
    auto source = make(8, 2, ZBT_UYVY, 0);
    for (int k = 0; k < 4; ++k)
    {
        unsigned char g[4] = {0x80, static_cast<unsigned char>(16 + 40 * k), 0x80,
                              static_cast<unsigned char>(16 + 40 * k)};
        std::memcpy(source->GetDataPtr() + 4 * k, g, 4);
        unsigned char b[4] = {0x80, 16, 0x80, 16};
        std::memcpy(source->GetDataPtr() + source->GetRowBytes() + 4 * k, b, 4);
    }
    // With grey chroma D and E are 0, so the three channels all equal L >> 8. Luma 56 gives (15960
    // - 4560) >> 8 = 44, and luma 16 gives exactly 0.
    auto grey = [](int y)
    {
        const uint32_t v = static_cast<uint32_t>((285 * y - 4560) >> 8);
        return (v << 16) | (v << 8) | v;
    };
    // Halving: pair k reads group k*2 (first pixel 4k); one row from source row 0.
    auto half = make(4, 1, ZBT_ARGB);
    blitter.Blit(*source, *half);
    EXPECT_EQ(pixelAt(*half, 0, 0), grey(16));
    EXPECT_EQ(pixelAt(*half, 2, 0), grey(96));
    EXPECT_EQ(pixelAt(*half, 3, 0), grey(96));
    // Width 6: step = 8 * 131072 / 6 = 174762; pairs read first pixels 0, 2 (2.67 -> 2), 5 -> 4.
    auto wide = make(6, 2, ZBT_ARGB);
    blitter.Blit(*source, *wide);
    EXPECT_EQ(pixelAt(*wide, 0, 0), grey(16));
    EXPECT_EQ(pixelAt(*wide, 2, 0), grey(56));
    EXPECT_EQ(pixelAt(*wide, 4, 0), grey(96));
    EXPECT_EQ(pixelAt(*wide, 4, 1), 0u);
}

TEST(Blitter, ArgbStretchTakesEverySecondPixelWhenHalving)
{
    OSXBlitterService blitter;
    auto source = make(4, 4, ZBT_ARGB);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            setPixel(*source, x, y, static_cast<uint32_t>(y * 16 + x));
    auto destination = make(2, 2, ZBT_ARGB);
    blitter.Blit(*source, *destination);
    EXPECT_EQ(pixelAt(*destination, 0, 0), 0u);
    EXPECT_EQ(pixelAt(*destination, 1, 0), 2u);
    EXPECT_EQ(pixelAt(*destination, 0, 1), 32u);
    EXPECT_EQ(pixelAt(*destination, 1, 1), 34u);
}

TEST(Blitter, RgbAndArgbConvertAtTheSameSize)
{
    OSXBlitterService blitter;
    ZelBitmap rgb;
    unsigned char rgbData[2 * 8] = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
    // Two RGB pixels take 6 bytes but rows are 8 apart; the two zero bytes at the end of a row
    // must not be read as pixels.
    rgb.SetContent(2, 2, rgbData, ZBT_RGB, 8, false);
    auto argb = make(2, 2, ZBT_ARGB);
    blitter.Blit(rgb, *argb);
    EXPECT_EQ(pixelAt(*argb, 0, 0), 0xFF030201u);
    EXPECT_EQ(pixelAt(*argb, 1, 0), 0xFF060504u);
    EXPECT_EQ(pixelAt(*argb, 1, 1), 0xFF0C0B0Au);

    setPixel(*argb, 0, 1, 0x11223344u);
    auto back = make(2, 2, ZBT_RGB, 0);
    blitter.Blit(*argb, *back);
    const unsigned char* b = back->GetDataPtr();
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[5], 6);
    // The RGB destination has packed rows of 6 bytes, so b[6] opens the second row. The pixel
    // 0x11223344 is stored as 0x44, 0x33, 0x22 and its alpha is dropped.
    EXPECT_EQ(b[6], 0x44);
    EXPECT_EQ(b[7], 0x33);
    EXPECT_EQ(b[8], 0x22);
}

TEST(Blitter, SameTypeWithOtherRowBytesCopiesOnlyThePixels)
{
    OSXBlitterService blitter;
    auto source = make(2, 2, ZBT_ARGB, 0x42);
    ZelBitmap destination;
    std::vector<unsigned char> data(2 * 12, 0);
    destination.SetContent(2, 2, data.data(), ZBT_ARGB, 12, false);
    blitter.Blit(*source, destination);
    // Source rows are 8 bytes and destination rows 12, so the last 4 bytes of each destination row
    // must stay 0. One copy of the whole block would put the second row at the wrong offset.
    for (int y = 0; y < 2; ++y)
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(data[y * 12 + i], i < 8 ? 0x42 : 0) << y << "/" << i;
}

TEST(Blitter, UnhandledPairsAndEmptyDestinationsAreLeftAlone)
{
    OSXBlitterService blitter;
    auto rgb = make(4, 4, ZBT_RGB, 0x10);
    auto argb = make(2, 2, ZBT_ARGB, 0x77);
    blitter.Blit(*rgb, *argb); // RGB to ARGB only at the same size
    EXPECT_EQ(pixelAt(*argb, 0, 0), 0x77777777u);

    auto uyvy = make(2, 2, ZBT_UYVY, 0x10);
    auto rgbOut = make(2, 2, ZBT_RGB, 0x77);
    blitter.Blit(*uyvy, *rgbOut);
    EXPECT_EQ(rgbOut->GetDataPtr()[0], 0x77);

    ZelBitmap empty(0, 0, ZBT_ARGB);
    blitter.Blit(*argb, empty); // must not touch memory
    ZelBitmap none;
    blitter.Blit(none, *argb);
    EXPECT_EQ(pixelAt(*argb, 1, 1), 0x77777777u);
}

TEST(Blitter, RectangleBlitScalesOntoTheDestinationRectangle)
{
    OSXBlitterService blitter;
    auto source = make(8, 8, ZBT_ARGB);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            setPixel(*source, x, y, static_cast<uint32_t>(y * 100 + x));
    auto destination = make(6, 6, ZBT_ARGB, 0);
    // Source rectangle (2,2) 4 x 4 onto destination (1,1) 2 x 2.
    blitter.Blit(*source, 2, 2, 4, 4, *destination, 1, 1, 2, 2);
    EXPECT_EQ(pixelAt(*destination, 1, 1), 202u);
    EXPECT_EQ(pixelAt(*destination, 2, 1), 204u);
    EXPECT_EQ(pixelAt(*destination, 1, 2), 402u);
    EXPECT_EQ(pixelAt(*destination, 2, 2), 404u);
    EXPECT_EQ(pixelAt(*destination, 0, 0), 0u);
    EXPECT_EQ(pixelAt(*destination, 3, 3), 0u);
    blitter.Blit(*source, 0, 0, 8, 8, *destination, 0, 0, 0, 6);
    EXPECT_EQ(pixelAt(*destination, 0, 0), 0u);
}

TEST(Blitter, ImageToBitmapWritesBgrWithOpaqueAlpha)
{
    OSXBlitterService blitter;
    wxImage image(4, 2);
    unsigned char* rgb = image.GetData();
    for (int i = 0; i < 4 * 2; ++i)
    {
        rgb[3 * i] = static_cast<unsigned char>(10 + i); // R
        rgb[3 * i + 1] = static_cast<unsigned char>(100 + i);
        rgb[3 * i + 2] = static_cast<unsigned char>(200 + i);
    }
    auto same = make(4, 2, ZBT_ARGB, 0);
    blitter.Blit(image, *same);
    // Pixel 0 has R = 10, G = 100, B = 200, which gives 0x0A, 0x64, 0xC8. Pixel (3, 1) is i = 7:
    // 17, 107, 207.
    EXPECT_EQ(pixelAt(*same, 0, 0), 0xFF0A64C8u);
    EXPECT_EQ(pixelAt(*same, 3, 1), 0xFF116BCFu);

    // Stretch 4 x 2 -> 2 x 1: pixel (0, j) takes image pixel (0, 2 j).
    auto half = make(2, 1, ZBT_RGB, 0);
    blitter.Blit(image, *half);
    const unsigned char* b = half->GetDataPtr();
    EXPECT_EQ(b[0], 200);
    EXPECT_EQ(b[2], 10);
    EXPECT_EQ(b[3], 202);
    EXPECT_EQ(b[5], 12);

    auto uyvy = make(4, 2, ZBT_UYVY, 0x33);
    // A YUV destination is not supported for images, so the fill stays.
    blitter.Blit(image, *uyvy);
    EXPECT_EQ(uyvy->GetDataPtr()[0], 0x33);
}

TEST(Blitter, BitmapToImageFillsTheWholeImage)
{
    OSXBlitterService blitter;
    auto argb = make(2, 1, ZBT_ARGB);
    setPixel(*argb, 0, 0, 0x00102030u);
    setPixel(*argb, 1, 0, 0xFF405060u);
    wxImage image(4, 2);
    blitter.Blit(*argb, image);
    // The image owns this buffer. The pointer is read again after the later blits, so they must
    // write into the same buffer rather than give the image a new one.
    const unsigned char* rgb = image.GetData();
    EXPECT_EQ(rgb[0], 0x10);
    EXPECT_EQ(rgb[1], 0x20);
    EXPECT_EQ(rgb[2], 0x30);
    EXPECT_EQ(rgb[3 * 2], 0x40);     // pixel (2, 0) from source column 1
    EXPECT_EQ(rgb[3 * 7 + 2], 0x60); // last pixel
    EXPECT_EQ(image.GetWidth(), 4);

    auto uyvy = make(2, 1, ZBT_UYVY);
    const unsigned char g[4] = {0x00, 0x80, 0xFF, 0x80};
    std::memcpy(uyvy->GetDataPtr(), g, 4);
    blitter.Blit(*uyvy, image);
    // The same group as UyvyClipsBothWays, here in the R, G, B byte order of wxImage.
    EXPECT_EQ(rgb[0], 255);
    EXPECT_EQ(rgb[1], 179);
    EXPECT_EQ(rgb[2], 0);

    auto gray = make(2, 1, ZBT_OneByte, 0x99);
    blitter.Blit(*gray, image);
    // One-byte sources are not converted: the red of the previous blit remains, not 0x99.
    EXPECT_EQ(rgb[0], 255);
}

} // namespace
