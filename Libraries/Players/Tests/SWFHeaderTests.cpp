#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PlayersTestEnvironment.h"
#include "Services/VisualSources/FlashPlayers/FlashFileHeader.h"

namespace
{
// Bits written most significant first, as the SWF RECT holds them.
class BitWriter
{
public:
    void Put(uint32_t value, int n)
    {
        for (int i = n - 1; i >= 0; --i)
        {
            if (used_ == 0)
                bytes_.push_back(0);
            if ((value >> i) & 1u)
                bytes_.back() |= static_cast<uint8_t>(0x80u >> used_);
            used_ = (used_ + 1) % 8;
        }
    }
    std::vector<uint8_t> bytes_;
    int used_ = 0;
};

// An uncompressed header: RECT with field width n, then the rate bytes and the frame count.
std::vector<uint8_t> swfHeader(uint8_t version, uint32_t length, int n, int32_t xmin, int32_t xmax,
                               int32_t ymin, int32_t ymax, uint8_t rateFraction, uint8_t rateInteger,
                               uint16_t frames)
{
    std::vector<uint8_t> bytes = {'F',
                                  'W',
                                  'S',
                                  version,
                                  static_cast<uint8_t>(length & 255),
                                  static_cast<uint8_t>((length >> 8) & 255),
                                  static_cast<uint8_t>((length >> 16) & 255),
                                  static_cast<uint8_t>(length >> 24)};
    BitWriter rect;
    rect.Put(static_cast<uint32_t>(n), 5);
    for (int32_t v : {xmin, xmax, ymin, ymax})
        rect.Put(static_cast<uint32_t>(v), n);
    bytes.insert(bytes.end(), rect.bytes_.begin(), rect.bytes_.end());
    bytes.push_back(rateFraction);
    bytes.push_back(rateInteger);
    bytes.push_back(static_cast<uint8_t>(frames & 255));
    bytes.push_back(static_cast<uint8_t>(frames >> 8));
    return bytes;
}

class SWFHeaderTest : public PlayersTest
{
protected:
    std::wstring Write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::ofstream out(File(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return Wide(File(name));
    }
};
} // namespace

TEST_F(SWFHeaderTest, ReadsUncompressedHeaderFields)
{
    FlashFileHeader header;
    ASSERT_EQ(
        ReadSWFHeader(Write("a.swf", swfHeader(10, 40000, 15, 0, 11000, 0, 8000, 0x00, 0x18, 300)).c_str(),
                      &header),
        0);
    EXPECT_EQ(header.version, 10);
    EXPECT_EQ(header.fileSize, 40000u);
    EXPECT_EQ(header.frameTop, 0);
    EXPECT_EQ(header.frameLeft, 0);
    EXPECT_EQ(header.frameBottom, 8000);
    EXPECT_EQ(header.frameRight, 11000);
    EXPECT_EQ(header.frameRate, 24);
    EXPECT_EQ(header.frameCount, 300);
}

TEST_F(SWFHeaderTest, KeepsTheIntegerPartOfTheRateAndSignedRectangles)
{
    struct Case
    {
        uint8_t fraction, integer;
        int n;
        int32_t xmin;
        uint16_t wantRate;
    } cases[] = {{0xF8, 0x1D, 15, 0, 29}, {0x80, 0x00, 15, 0, 0}, {0x00, 0x3C, 16, -200, 60}};
    for (const Case& c : cases)
    {
        FlashFileHeader header;
        ASSERT_EQ(ReadSWFHeader(Write("r.swf", swfHeader(9, 5000, c.n, c.xmin, 11000, 0, 8000, c.fraction,
                                                         c.integer, 7))
                                    .c_str(),
                                &header),
                  0);
        EXPECT_EQ(header.frameRate, c.wantRate);
        EXPECT_EQ(header.frameLeft, c.xmin);
        EXPECT_EQ(header.frameCount, 7);
    }
}

TEST_F(SWFHeaderTest, ReadsTheWidestRectangle)
{
    // 31-bit fields: the RECT takes 17 bytes, more than a 21-byte window after the signature holds.
    FlashFileHeader header;
    ASSERT_EQ(ReadSWFHeader(Write("w.swf", swfHeader(8, 900, 31, -5, 11000, 3, 8000, 0, 25, 1234)).c_str(),
                            &header),
              0);
    EXPECT_EQ(header.frameLeft, -5);
    EXPECT_EQ(header.frameTop, 3);
    EXPECT_EQ(header.frameRate, 25);
    EXPECT_EQ(header.frameCount, 1234);
}

TEST_F(SWFHeaderTest, CompressedMoviesGetDefaults)
{
    std::vector<uint8_t> bytes = swfHeader(10, 40000, 15, 0, 11000, 0, 8000, 0, 30, 300);
    bytes[0] = 'C';
    FlashFileHeader header;
    header.frameCount = 99;
    ASSERT_EQ(ReadSWFHeader(Write("c.swf", bytes).c_str(), &header), 0);
    EXPECT_EQ(header.frameRate, 24);
    EXPECT_EQ(header.version, 0);
    EXPECT_EQ(header.frameCount, 0);
    EXPECT_EQ(header.fileSize, 0u);
}

TEST_F(SWFHeaderTest, RefusesOtherSignaturesShortFilesAndShortLengths)
{
    std::vector<uint8_t> lzma = swfHeader(13, 40000, 15, 0, 11000, 0, 8000, 0, 30, 300);
    lzma[0] = 'Z';
    const std::vector<uint8_t> full = swfHeader(10, 40000, 15, 0, 11000, 0, 8000, 0, 30, 300);
    const std::vector<uint8_t> cut(full.begin(), full.end() - 1); // the frame count's last byte missing
    const std::vector<uint8_t> wide = swfHeader(10, 40000, 31, 0, 11000, 0, 8000, 0, 30, 300);
    const std::vector<uint8_t> wideCut(wide.begin(), wide.begin() + 20);
    const std::string text = "Hello, this is not a movie at all";
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {{"zws", lzma},
                 {"empty", {}},
                 {"text", std::vector<uint8_t>(text.begin(), text.end())},
                 {"seven bytes", std::vector<uint8_t>(full.begin(), full.begin() + 7)},
                 {"cut count", cut},
                 {"cut wide rectangle", wideCut},
                 {"length 20", swfHeader(10, 20, 15, 0, 11000, 0, 8000, 0, 30, 300)}};
    for (const Case& c : cases)
    {
        FlashFileHeader header;
        EXPECT_EQ(ReadSWFHeader(Write("bad.swf", c.bytes).c_str(), &header), -1) << c.name;
    }
    FlashFileHeader header;
    EXPECT_EQ(ReadSWFHeader(Wide(File("missing.swf")).c_str(), &header), -1);
    // 21 bytes is the first length that can hold a header.
    EXPECT_EQ(
        ReadSWFHeader(Write("21.swf", swfHeader(10, 21, 15, 0, 11000, 0, 8000, 0, 30, 300)).c_str(), &header),
        0);
}

TEST(SWFBitReaderTest, ReadsPastTheEndAsZeroAndSaysSo)
{
    const uint8_t bytes[] = {0xA5, 0x0F};
    SWFBitReader reader(bytes, sizeof(bytes), 0);
    EXPECT_EQ(reader.GetBits(4), 0xAu);
    EXPECT_EQ(reader.GetSBits(4), 5);
    EXPECT_EQ(reader.GetSBits(4), 0);
    EXPECT_EQ(reader.GetSBits(4), -1);
    EXPECT_FALSE(reader.Overrun());
    EXPECT_EQ(reader.GetBits(1), 0u);
    EXPECT_TRUE(reader.Overrun());
}
