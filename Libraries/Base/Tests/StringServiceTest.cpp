/*
 * Tests conversion between wide text, UTF-8 and UTF-16 in both byte orders, as well as replacement
 * and case mapping. The buffer conversions take two lengths in bytes that are both input and
 * output: the first comes back as the input not consumed, the second goes in as capacity and comes
 * back as the amount produced. Some calls go to the fixture's own converter object, others to
 * static functions of StringService. The expected values need a wchar_t wide enough for a whole
 * code point.
 */
#include "System/StringService.h"
#include "SystemAdapters/OSX/OSXStringService.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<unsigned char>;

class StringServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The installed service is shared by the process and is not removed after a test, so it is
        // created only when none is there. The service_ member is a separate object, new for each
        // test.
        if (StringService::Instance() == nullptr)
            StringService::Install(new OSXStringService());
    }

    OSXStringService service_;
};

// On return left holds the input bytes not read, and the result is cut to the bytes produced, also
// when the call fails. The 0xCC filling would show up in the result if a byte were reported as
// produced but never written.
Bytes WideToUtf16le(OSXStringService& s, const std::wstring& text, unsigned long capacity, bool& ok,
                    unsigned long& left)
{
    Bytes out(capacity, 0xCC);
    left = text.size() * sizeof(wchar_t);
    unsigned long produced = capacity;
    ok = s.Native_to_UTF16LE(text.data(), left, out.data(), produced);
    out.resize(produced);
    return out;
}

struct Utf16Case
{
    const char* name;
    Bytes utf16le;
    bool ok;
    std::wstring wide;       // what is produced (also on failure)
    unsigned long leftBytes; // input bytes not consumed
};

// GoogleTest picks this overload up by argument-dependent lookup and prints the case name instead
// of the raw bytes of the struct.
void PrintTo(const Utf16Case& c, std::ostream* out)
{
    *out << c.name;
}

class Utf16LeDecoding : public StringServiceTest, public ::testing::WithParamInterface<Utf16Case>
{
};

TEST_P(Utf16LeDecoding, ProducesTextAndReportsUnconsumedBytes)
{
    const Utf16Case& c = GetParam();
    // A non-zero filling, so that the last loop can tell zeroed units from untouched ones.
    std::vector<wchar_t> out(16, L'\x7777');
    unsigned long left = c.utf16le.size();
    unsigned long produced = out.size() * sizeof(wchar_t);
    const bool ok = service_.UTF16LE_to_Native(c.utf16le.data(), left, out.data(), produced);
    EXPECT_EQ(ok, c.ok) << c.name;
    // A partial wide character would be lost in the divisions below, so it is ruled out first.
    ASSERT_EQ(produced % sizeof(wchar_t), 0u);
    EXPECT_EQ(std::wstring(out.data(), produced / sizeof(wchar_t)), c.wide) << c.name;
    EXPECT_EQ(left, c.leftBytes) << c.name;
    // The output area is zeroed before the conversion.
    for (size_t i = produced / sizeof(wchar_t); i < out.size(); ++i)
        EXPECT_EQ(out[i], 0) << c.name;
}

// Units are stored low byte first: AC 20 is 0x20AC. The pair 0xD83D, 0xDE00 gives 0x10000 + (0x3D
// << 10) + 0x200 = 0x1F600. On failure the offending unit stays unread, so a lone low surrogate at
// the start leaves all 4 bytes, and one at the end leaves 2.
INSTANTIATE_TEST_SUITE_P(
    Table, Utf16LeDecoding,
    ::testing::Values(Utf16Case{"ascii", {0x41, 0x00, 0x42, 0x00}, true, L"AB", 0},
                      Utf16Case{"euro", {0x41, 0x00, 0xAC, 0x20}, true, L"A\u20AC", 0},
                      Utf16Case{"astral pair", {0x3D, 0xD8, 0x00, 0xDE}, true, L"\U0001F600", 0},
                      Utf16Case{"lone high surrogate at end", {0x41, 0x00, 0x3D, 0xD8}, false, L"A", 2},
                      Utf16Case{"lone low surrogate", {0x00, 0xDE, 0x41, 0x00}, false, L"", 4},
                      Utf16Case{"odd byte count", {0x41, 0x00, 0x42}, false, L"A", 1},
                      Utf16Case{"empty", {}, true, L"", 0}),
    [](const ::testing::TestParamInfo<Utf16Case>& info)
    {
        // Test names may hold only letters, digits and underscores, so "astral pair" becomes
        // "astral_pair"; names must still differ after that. The cast matters because isalnum is
        // undefined for negative char values.
        std::string name = info.param.name;
        for (char& c : name)
            if (!isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST_F(StringServiceTest, EncodesUtf16LeWithSurrogatePairsAndStopsOnFullOutput)
{
    bool ok = false;
    unsigned long left = 0;
    EXPECT_EQ(WideToUtf16le(service_, L"A\u20AC", 16, ok, left), (Bytes{0x41, 0x00, 0xAC, 0x20}));
    EXPECT_TRUE(ok);
    EXPECT_EQ(left, 0u);

    EXPECT_EQ(WideToUtf16le(service_, L"\U0001F600", 16, ok, left), (Bytes{0x3D, 0xD8, 0x00, 0xDE}));
    EXPECT_TRUE(ok);

    // Two bytes of room take the A. The B no longer fits, so the call fails with one wide
    // character unread.
    EXPECT_EQ(WideToUtf16le(service_, L"AB", 2, ok, left), (Bytes{0x41, 0x00}));
    EXPECT_FALSE(ok);
    EXPECT_EQ(left, sizeof(wchar_t));

    // A wide character that is no code point cannot be encoded.
    const std::wstring bad{L'A', static_cast<wchar_t>(0xD800)};
    EXPECT_EQ(WideToUtf16le(service_, bad, 16, ok, left), (Bytes{0x41, 0x00}));
    EXPECT_FALSE(ok);
}

TEST_F(StringServiceTest, ConvertsBetweenUtf8AndWideIncludingAstralCharacters)
{
    // One character each of 1, 2, 3 and 4 bytes: 10 bytes that become 4 wide characters.
    const std::string utf8 = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    std::vector<wchar_t> wide(8, 0);
    unsigned long left = utf8.size();
    unsigned long produced = wide.size() * sizeof(wchar_t);
    EXPECT_TRUE(service_.MultiByte_to_Native(utf8.data(), left, wide.data(), produced));
    // Reading up to the terminator works because the buffer has 8 zeroed units and only 4 are
    // filled.
    EXPECT_EQ(std::wstring(wide.data()), L"a\u00E9\u20AC\U0001F600");
    EXPECT_EQ(produced, 4 * sizeof(wchar_t));

    std::string back;
    EXPECT_TRUE(StringService::Native_to_MultiByte(std::wstring(wide.data()), back));
    EXPECT_EQ(back, utf8);

    // Malformed UTF-8 stops the byte-counted conversion; what came before stays.
    const std::string broken = "ab\xFF"
                               "cd";
    std::fill(wide.begin(), wide.end(), 0);
    left = broken.size();
    produced = wide.size() * sizeof(wchar_t);
    EXPECT_FALSE(service_.MultiByte_to_Native(broken.data(), left, wide.data(), produced));
    EXPECT_EQ(std::wstring(wide.data()), L"ab");
    // Of the 5 input bytes a and b are consumed; FF, c and d remain.
    EXPECT_EQ(left, 3u);

    // By their bit patterns alone these would decode to 0x110000, 0xD800 and 0x2F. None is a
    // permitted encoding, so not a single character may be produced.
    for (const std::string bad : {"\xF4\x90\x80\x80", "\xED\xA0\x80", "\xC0\xAF"})
    {
        std::fill(wide.begin(), wide.end(), 0);
        left = bad.size();
        produced = wide.size() * sizeof(wchar_t);
        EXPECT_FALSE(service_.MultiByte_to_Native(bad.data(), left, wide.data(), produced));
        EXPECT_EQ(produced, 0u);
    }
}

TEST_F(StringServiceTest, NativeToMultiByteStopsAtNulAndKeepsOutputOnFailure)
{
    std::string out = "kept";
    // The explicit length 5 keeps the NUL inside the string; without it the constructor would
    // already stop there and the test would prove nothing.
    EXPECT_TRUE(StringService::Native_to_MultiByte(std::wstring(L"ab\0cd", 5), out));
    EXPECT_EQ(out, "ab");

    out = "kept";
    EXPECT_FALSE(StringService::Native_to_MultiByte(std::wstring(1, static_cast<wchar_t>(0x110000)), out));
    EXPECT_EQ(out, "kept");

    out = "kept";
    // The a before the bad unit is convertible, yet the partial result must not reach the caller's
    // string.
    EXPECT_FALSE(StringService::Native_to_MultiByte(std::wstring{L'a', static_cast<wchar_t>(0xDC00)}, out));
    EXPECT_EQ(out, "kept");

    // Empty input counts as success, so here the old content is overwritten.
    EXPECT_TRUE(StringService::Native_to_MultiByte(L"", out));
    EXPECT_EQ(out, "");
}

TEST_F(StringServiceTest, BigEndianConversionsSwapEachUnit)
{
    const Bytes be{0x00, 0x41, 0x00, 0x42, 0xD8, 0x3D, 0xDE, 0x00, 0x7F};
    std::vector<wchar_t> wide(8, 0);
    unsigned long left = be.size();
    unsigned long produced = wide.size() * sizeof(wchar_t);
    // The odd byte does not make this call fail, unlike the UTF-16LE decoding above, where an odd
    // count returns false.
    EXPECT_TRUE(StringService::UTF16BE_to_Native(be.data(), left, wide.data(), produced));
    EXPECT_EQ(std::wstring(wide.data()), L"AB\U0001F600");
    EXPECT_EQ(left, 1u); // the odd last byte is dropped

    const std::wstring text = L"A\u20AC";
    Bytes out(8, 0);
    left = text.size() * sizeof(wchar_t);
    produced = out.size();
    EXPECT_TRUE(StringService::Native_to_UTF16BE(text.data(), left, out.data(), produced));
    out.resize(produced);
    EXPECT_EQ(out, (Bytes{0x00, 0x41, 0x20, 0xAC}));
}

TEST(StringServiceConvert, WideToNarrowReplacesEverythingOutsideAscii)
{
    // The escape takes exactly four hex digits, so the final 1 is a character of its own.
    EXPECT_EQ(StringService::Convert(std::wstring(L"\u00E91")), "?1");
    EXPECT_EQ(StringService::Convert(std::wstring(L"a\U0001F600b")), "a?b");
    EXPECT_EQ(StringService::Convert(std::wstring()), "");
}

TEST(StringServiceConvert, ForgivingUtf8DecodingMarksEachBadByte)
{
    // Each rejected byte gives one question mark and decoding resumes at the next byte, so C3
    // followed by a yields "?a". Some literals are split because a hex escape would otherwise
    // swallow the following letter as another digit.
    const struct
    {
        std::string utf8;
        std::wstring wide;
    } cases[] = {
        {"a\xFF"
         "b",
         L"a?b"},
        {"\xC3\xA9", L"\u00E9"},
        {"\xC3", L"?"},
        {"\xC3"
         "a",
         L"?a"},
        {"\xF0\x9F\x98\x80!", L"\U0001F600!"},
        {"\xC0\xAF", L"??"},           // overlong '/'
        {"\xED\xA0\x80", L"???"},      // encoded surrogate
        {"\xF4\x90\x80\x80", L"????"}, // past U+10FFFF
        {"\xE2\x82", L"??"},           // cut short
        {"", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringService::Convert(c.utf8), c.wide) << c.utf8;
}

TEST(StringServiceReplace, ReplacesLeftToRightWithoutRescanningInsertedText)
{
    std::string text = "a<br>b<br>";
    StringService::replace(text, "<br>", "\n");
    EXPECT_EQ(text, "a\nb\n");

    // Searching the inserted text again would find a new a every time and never finish.
    text = "aXa";
    StringService::replace(text, "a", "aa");
    EXPECT_EQ(text, "aaXaa");

    text = "same";
    StringService::replace(text, "m", "m");
    EXPECT_EQ(text, "same");
    // An empty search text is expected to change nothing.
    StringService::replace(text, "", "x");
    EXPECT_EQ(text, "same");
}

TEST(StringServiceCase, MapsInPlace)
{
    std::wstring text = L"Clip-01.Mov";
    StringService::ToLower(text);
    EXPECT_EQ(text, L"clip-01.mov");
    // An array, not a pointer to the literal, because the characters are changed in place.
    wchar_t raw[] = L"abc9";
    StringService::ToUpper(raw);
    EXPECT_STREQ(raw, L"ABC9");
}
} // namespace
