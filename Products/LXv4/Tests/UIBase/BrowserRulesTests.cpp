// The browsers' rules that need no window: bank stepping and the bank slider, the source previewer's time
// text and picture placement.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "UIBase/BankViews/BankMappingPanel.h"
#include "UIBase/Widgets/LXSourcePreviewPanel.h"

namespace
{
TEST(BankSelectTest, NextAndPreviousWrapAroundTheThirtyTwoBanks)
{
    // Indices count from 0, so bank 32 has index 31. The rows take both ends, where the step wraps
    // (0 back to 31, 31 on to 0), and two neighbours such as 30 to 31 that must not wrap early.
    const struct
    {
        int active, next, previous;
    } cases[] = {{0, 1, 31}, {15, 16, 14}, {30, 31, 29}, {31, 0, 30}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(BankMappingPanel::NextBankIndex(c.active), c.next) << c.active;
        EXPECT_EQ(BankMappingPanel::PreviousBankIndex(c.active), c.previous) << c.active;
    }
}

TEST(BankSelectTest, SliderValuesRoundHalfUpToBanksAndBanksGiveTheirSliderValue)
{
    // The value is scaled by 31, the last index, and halves go up: 0.48 gives 14.88 and bank 15,
    // 0.5 gives 15.5 and bank 16. Values outside 0 to 1 stop at the end banks, and NaN gives bank
    // 0 and so still a valid index.
    const struct
    {
        float value;
        int bank;
    } cases[] = {
        {0.0f, 0},         {0.48f, 15},         {0.5f, 16},
        {1.0f, 31},        {15.5f / 31.0f, 16}, {15.49f / 31.0f, 15},
        {1.0f / 62.0f, 1}, {0.01f, 0}, // 0.31 of a bank
        {-0.5f, 0},        {7.0f, 31},          {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BankMappingPanel::SliderBankIndex(c.value), c.bank) << c.value;
    // A bank's own slider value must lead back to that bank, or a slider set to show the active
    // bank would name another one.
    for (int bank = 0; bank < BankMappingPanel::kBankCount; ++bank)
        EXPECT_EQ(BankMappingPanel::SliderBankIndex(BankMappingPanel::SliderValueOfBank(bank)), bank);
    EXPECT_FLOAT_EQ(BankMappingPanel::SliderValueOfBank(10), 10.0f / 31.0f);
    // The select node's value travels as an event integer of value x 10000.
    EXPECT_EQ(BankMappingPanel::SliderBankIndex(static_cast<int>(0.5f * 10000.0f) / 10000.0f), 16);
}

TEST(SourcePreviewTest, TimesReadAsMinutesSecondsAndHundredths)
{
    // Minutes are not carried into hours, so 6000.25 seconds read as 100 minutes. The last field
    // is hundredths: 75.5 ends in 50. Negative, NaN and infinite times read as zero.
    const struct
    {
        double seconds;
        const wchar_t* text;
    } cases[] = {
        {75.5, L"01:15:50"},
        {0.0, L"00:00:00"},
        {-3.0, L"00:00:00"},
        {59.75, L"00:59:75"},
        {60.0, L"01:00:00"},
        {3599.5, L"59:59:50"},
        {6000.25, L"100:00:25"},
        {std::numeric_limits<double>::quiet_NaN(), L"00:00:00"},
        {std::numeric_limits<double>::infinity(), L"00:00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LXSourcePreviewPanel::FormatTime(c.seconds), c.text) << c.seconds;
    // Never beyond its field, however long the medium claims to be.
    EXPECT_LE(LXSourcePreviewPanel::FormatTime(1e300).size(), 11u);
}

TEST(SourcePreviewTest, PicturesFitTheirContainerCentred)
{
    // Width limits the first row: 400/1920 of 1080 is 225, and half of the 75 left over is cut to
    // 37. Height limits the second: 300 high gives 400 wide, with an expected height of 295 at y
    // 2. A picture without a positive width and height gives an empty rectangle.
    const struct
    {
        int width, height;
        wxSize container;
        wxRect place;
    } cases[] = {
        {1920, 1080, wxSize(400, 300), wxRect(0, 37, 400, 225)},
        {640, 480, wxSize(500, 300), wxRect(50, 2, 400, 295)},
        {64, 48, wxSize(1, 1), wxRect(0, 0, 1, 0)},
        {100, 100, wxSize(300, 300), wxRect(0, 0, 300, 300)},
        {100, 100, wxSize(3, 2), wxRect(0, 1, 2, 0)},
        {0, 480, wxSize(500, 300), wxRect()},
        {640, 0, wxSize(500, 300), wxRect()},
        {-640, 480, wxSize(500, 300), wxRect()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LXSourcePreviewPanel::FitRect(c.width, c.height, c.container), c.place)
            << c.width << "x" << c.height << " in " << c.container.x << "x" << c.container.y;
}
} // namespace
