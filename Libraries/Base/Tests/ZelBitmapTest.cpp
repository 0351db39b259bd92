/*
 * Checks the bitmap's row sizes, checksum and buffer ownership. A table of cases drives the
 * factory, which returns either a bitmap with the expected layout or null. The other tests build
 * bitmaps directly and give them pixels in two ways: allocateSpace makes a buffer the bitmap owns,
 * while SetContent attaches one from outside, its last argument saying whether the bitmap owns it.
 * The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Framework/ZelBitmap.h"

namespace
{

struct CreateCase
{
    int width, height;
    ZelBitmapType type;
    bool allocate;
    bool expectBitmap;
    // This and expectPixels go unread when expectBitmap is false, because the test returns at the
    // null check.
    int expectRowBytes;
    bool expectPixels;
};

class ZelBitmapCreate : public ::testing::TestWithParam<CreateCase>
{
};

TEST_P(ZelBitmapCreate, GivesRowBytesAndPixelsOrNull)
{
    const CreateCase c = GetParam();
    std::unique_ptr<ZelBitmap> bitmap(ZelBitmap::CreateBitmap(c.width, c.height, c.type, c.allocate));
    ASSERT_EQ(bitmap != nullptr, c.expectBitmap);
    if (!bitmap)
        return;
    EXPECT_EQ(bitmap->GetWidth(), c.width);
    EXPECT_EQ(bitmap->GetHeight(), c.height);
    EXPECT_EQ(bitmap->GetType(), c.type);
    EXPECT_EQ(bitmap->GetRowBytes(), c.expectRowBytes);
    EXPECT_EQ(bitmap->GetDataPtr() != nullptr, c.expectPixels);
    if (c.expectPixels)
    {
        // The whole height x row bytes buffer is usable.
        std::memset(bitmap->GetDataPtr(), 0xAB, static_cast<size_t>(c.height) * c.expectRowBytes);
        EXPECT_TRUE(bitmap->OwnsData());
    }
}

// Row bytes are width times pixel size with no padding: 7 RGB pixels give 7 x 3 = 21, not 24.
// ZBT_Compressed1 has no fixed pixel size, so asking for memory gives null, while the same call
// without allocation gives a bitmap with 0 row bytes. The unallocated ZBT_YUY2 case knows its 8 x
// 2 = 16 row bytes but has no pixels.
INSTANTIATE_TEST_SUITE_P(Cases, ZelBitmapCreate,
                         ::testing::Values(CreateCase{100, 50, ZBT_ARGB, true, true, 400, true},
                                           CreateCase{100, 50, ZBT_Compressed1, true, false, 0, false},
                                           CreateCase{0, 50, ZBT_ARGB, true, false, 0, false},
                                           CreateCase{100, 0, ZBT_ARGB, true, false, 0, false},
                                           CreateCase{100, 50, ZBT_None, true, false, 0, false},
                                           CreateCase{100, 50, ZBT_Compressed1, false, true, 0, false},
                                           CreateCase{512, 2, ZBT_OneByte, true, true, 512, true},
                                           CreateCase{7, 3, ZBT_RGB, true, true, 21, true},
                                           CreateCase{8, 2, ZBT_UYVY, true, true, 16, true},
                                           CreateCase{8, 2, ZBT_YUY2, false, true, 16, false},
                                           CreateCase{5, 5, ZBT_ThreeBytes, true, true, 15, true}));

TEST(ZelBitmap, PixelSizesFollowTheTypeTable)
{
    // Indexed by the numeric value of ZelBitmapType, so inserting or reordering an enumerator
    // shifts this table.
    const int expected[] = {0, 1, 2, 3, 4, 2, 2, 3, 0, 0, 0, 0};
    for (int type = 0; type < 12; ++type)
        EXPECT_EQ(ZelBitmap::PixelSizeOf(static_cast<ZelBitmapType>(type)), expected[type])
            << "type " << type;
}

TEST(ZelBitmap, EmptyBitmapHasNoPixelsAndZeroChecksum)
{
    // Without arguments the factory returns an empty bitmap, not the null that an allocating call
    // with a zero side gets.
    std::unique_ptr<ZelBitmap> bitmap(ZelBitmap::CreateBitmap());
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->GetWidth(), 0);
    EXPECT_EQ(bitmap->GetType(), ZBT_None);
    EXPECT_EQ(bitmap->GetDataPtr(), nullptr);
    EXPECT_EQ(bitmap->calcCheckSum(), 0);
    EXPECT_FALSE(bitmap->allocateSpace());
}

TEST(ZelBitmap, ChecksumSumsOnlyThePixelBytesOfEachRow)
{
    // Two rows of 12 bytes, each with 2 x 4 = 8 pixel bytes of 1 and then 4 padding bytes of 100.
    // The pixels sum to 16; counting the padding would give 816.
    unsigned char pixels[24];
    for (int i = 0; i < 24; ++i)
        pixels[i] = static_cast<unsigned char>(i < 8 || (i >= 12 && i < 20) ? 1 : 100);
    ZelBitmap bitmap;
    bitmap.SetContent(2, 2, pixels, ZBT_ARGB, 12, false);
    EXPECT_EQ(bitmap.calcCheckSum(), 16);

    ZelBitmap oneRow;
    oneRow.SetContent(2, 1, pixels, ZBT_ARGB, 12, false);
    EXPECT_EQ(oneRow.calcCheckSum(), 8);
}

TEST(ZelBitmap, ChecksumWrapsAt32Bits)
{
    // 2100 x 2048 ARGB white: the byte sum passes 2^32.
    std::unique_ptr<ZelBitmap> bitmap(ZelBitmap::CreateBitmap(2100, 2048, ZBT_ARGB, true));
    ASSERT_TRUE(bitmap);
    std::memset(bitmap->GetDataPtr(), 0xFF, 2100u * 2048u * 4u);
    // 4,386,816,000, which leaves 91,848,704 after wrapping at 2^32. The ull factors keep this
    // product itself from wrapping.
    const uint64_t exact = 2100ull * 2048ull * 4ull * 255ull;
    EXPECT_EQ(static_cast<uint32_t>(bitmap->calcCheckSum()), static_cast<uint32_t>(exact));
}

TEST(ZelBitmap, BorrowedBufferSurvivesTheBitmap)
{
    std::vector<unsigned char> pixels(16, 7);
    {
        ZelBitmap bitmap(2, 2, ZBT_ARGB);
        ASSERT_TRUE(bitmap.allocateSpace());
        // Replaces the bitmap's own allocation with a borrowed buffer. The closing brace then
        // destroys the bitmap, which must leave the vector's memory alone.
        bitmap.SetContent(2, 2, pixels.data(), ZBT_ARGB, 8, false);
        EXPECT_FALSE(bitmap.OwnsData());
        EXPECT_EQ(bitmap.GetDataPtr(), pixels.data());
    }
    pixels[0] = 9; // still ours: the bitmap did not free it
    EXPECT_EQ(pixels[15], 7);
}

TEST(ZelBitmap, SetContentWithItsOwnBufferKeepsIt)
{
    ZelBitmap bitmap(4, 1, ZBT_ARGB);
    ASSERT_TRUE(bitmap.allocateSpace());
    unsigned char* data = bitmap.GetDataPtr();
    std::memset(data, 5, 16);
    // Releasing the old buffer before taking the new one would leave a dangling pointer here, as
    // they are the same. With the width cut to 2, the sum covers 2 x 4 bytes of 5, hence 40.
    bitmap.SetContent(2, 1, data, ZBT_ARGB, 16, true);
    EXPECT_EQ(bitmap.GetDataPtr(), data);
    EXPECT_EQ(bitmap.calcCheckSum(), 40);
}

TEST(ZelBitmap, SwapExchangesEveryFieldWithOwnership)
{
    std::vector<unsigned char> borrowed(6, 1);
    ZelBitmap owner(3, 2, ZBT_OneByte);
    ASSERT_TRUE(owner.allocateSpace());
    unsigned char* ownerData = owner.GetDataPtr();
    ZelBitmap other;
    other.SetContent(2, 1, borrowed.data(), ZBT_RGB, 6, false);

    // The ownership flag has to travel with the pointer; otherwise owner would free the vector's
    // memory and other would never free the allocated block.
    owner.swap(other);
    EXPECT_EQ(owner.GetDataPtr(), borrowed.data());
    EXPECT_FALSE(owner.OwnsData());
    EXPECT_EQ(owner.GetType(), ZBT_RGB);
    EXPECT_EQ(owner.GetRowBytes(), 6);
    EXPECT_EQ(other.GetDataPtr(), ownerData);
    EXPECT_TRUE(other.OwnsData());
    EXPECT_EQ(other.GetWidth(), 3);
    EXPECT_EQ(other.GetHeight(), 2);
}

} // namespace
