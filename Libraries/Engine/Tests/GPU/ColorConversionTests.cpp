/*
 * Checks the packed 32-level colour tables and the float HSV conversion against colours whose
 * answers can be worked out by hand. Table entries are read through Entry32 and split by R, G and
 * B, which take bits 16-23, 8-15 and 0-7. The tables are shared state that the service keeps
 * between calls, so the fixture frees them after each test.
 */
#include <gtest/gtest.h>

#include "GPU/ColorConversionService.h"

namespace
{
// Entry (first, second, third) of a 32-level table.
uint32_t Entry32(const uint32_t* table, int a, int b, int c)
{
    // Each index runs from 0 to 31 and the third moves fastest: (0, 31, 31) is 0 + 992 + 31, entry
    // 1023 of 32768.
    return table[a * 1024 + b * 32 + c];
}
uint32_t R(uint32_t e)
{
    return (e >> 16) & 0xFF;
}
uint32_t G(uint32_t e)
{
    return (e >> 8) & 0xFF;
}
uint32_t B(uint32_t e)
{
    return e & 0xFF;
}
} // namespace

class ColorConversionTest : public ::testing::Test
{
protected:
    void TearDown() override { freeColorsConversionService(); }
};

TEST_F(ColorConversionTest, HsvToRgbTablePrimariesAndGrey)
{
    const uint32_t* table = initHSV_RGB_table(33);
    ASSERT_NE(table, nullptr);
    const uint32_t red = Entry32(table, 0, 31, 31);
    EXPECT_EQ(R(red), 255u);
    EXPECT_EQ(G(red), 0u);
    EXPECT_EQ(B(red), 0u);
    for (int hue : {0, 7, 19, 31})
    {
        const uint32_t grey = Entry32(table, hue, 0, 31);
        EXPECT_EQ(grey, 0xFFFFFFu) << hue;
    }
}

TEST_F(ColorConversionTest, TopHueLevelAndHue360AreRedNotMagenta)
{
    const uint32_t top = Entry32(initHSV_RGB_table(33), 31, 31, 31);
    EXPECT_EQ(R(top), 255u);
    EXPECT_EQ(G(top), 0u);
    EXPECT_EQ(B(top), 0u);
    float r = -1, g = -1, b = -1;
    ConvertHSVtoRGB_float(&r, &g, &b, 360.0f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(r, 1.0f);
    EXPECT_FLOAT_EQ(g, 0.0f);
    EXPECT_FLOAT_EQ(b, 0.0f);
    // 840 degrees is two full turns plus 120, so it has to land on pure green.
    ConvertHSVtoRGB_float(&r, &g, &b, 720.0f + 120.0f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(g, 1.0f);
}

TEST_F(ColorConversionTest, RgbToHsvTableHues)
{
    const uint32_t* table = initRGB_HSV_table(0);
    ASSERT_NE(table, nullptr);
    const uint32_t red = Entry32(table, 31, 0, 0);
    EXPECT_EQ(R(red), 0u);                       // hue
    EXPECT_EQ(G(red), 255u);                     // saturation
    EXPECT_EQ(B(red), 255u);                     // value
    // In whole numbers 512 x 60 / 360 is 85, 85 x 255 is 21675, and the shift by 8 leaves 84.
    EXPECT_EQ(R(Entry32(table, 0, 31, 0)), 84u); // ((512 x 60) / 360) x 255 >> 8
    EXPECT_EQ(Entry32(table, 0, 0, 0), 0u);
    EXPECT_EQ(G(Entry32(table, 20, 20, 20)), 0u); // grey has no saturation
}

TEST_F(ColorConversionTest, TablesAreCachedUntilFreedAndUnknownCodesHaveNone)
{
    uint32_t* first = initHSV_RGB_table(3);
    EXPECT_EQ(initHSV_RGB_table(3), first);
    // 5:6:5 output fields: red in bits 11-15.
    EXPECT_EQ(initHSV_RGB_table(5)[0 * 1024 + 31 * 32 + 31], 31u << 11);
    // The message casts the code to int so that a failure prints a number and not a character.
    for (char code : {4, 6, 30, 49, 50, -1})
        EXPECT_EQ(initHSV_RGB_table(code), nullptr) << int(code);
    EXPECT_EQ(initRGB_HSV_table(4), nullptr);
    freeColorsConversionService();
    // The old pointer is dead after the free and a new table may get the same address, so just its
    // presence is tested.
    EXPECT_NE(initHSV_RGB_table(3), nullptr);
}

TEST_F(ColorConversionTest, FloatConversionBySector)
{
    struct Case
    {
        float hue, saturation, value, r, g, b;
    };
    const Case cases[] = {{120, 1, 1, 0, 1, 0},
                          {240, 1, 1, 0, 0, 1},
                          {60, 1, 1, 1, 1, 0},
                          {300, 1, 0.5f, 0.5f, 0, 0.5f},
                          {33, 0, 0.25f, 0.25f, 0.25f, 0.25f}};
    for (const Case& c : cases)
    {
        float r, g, b;
        ConvertHSVtoRGB_float(&r, &g, &b, c.hue, c.saturation, c.value);
        EXPECT_NEAR(r, c.r, 1e-6f) << c.hue;
        EXPECT_NEAR(g, c.g, 1e-6f) << c.hue;
        EXPECT_NEAR(b, c.b, 1e-6f) << c.hue;
    }
}
