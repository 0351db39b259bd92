/*
 * Checks Utf8::Decode and Utf8::Append against fixed byte sequences, then against each other.
 * Decode is expected to return the number of bytes used, or 0 for a refusal, and Append to add the
 * encoded bytes to the end of a string.
 */
#include "Files/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
TEST(Utf8Test, DecodesWellFormedSequencesAndRefusesEveryOtherKind)
{
    struct Case
    {
        const char* bytes;
        size_t length;  // 0: refused
        char32_t value; // when decoded
    };
    const Case cases[] = {
        {"A", 1, U'A'},
        {"\xC3\xA9", 2, U'\u00E9'},
        {"\xE2\x82\xAC", 3, U'\u20AC'},
        {"\xF0\x9F\x8E\xB5", 4, U'\U0001F3B5'},
        {"\xF4\x8F\xBF\xBF", 4, U'\U0010FFFF'},
        {"\x80", 0, 0},                 // a continuation byte on its own
        {"\xC3", 0, 0},                 // cut short at the end of the text
        {"\xE2\x82", 0, 0},             // cut short
        {"\xE2\x28\xAC", 0, 0},         // a second byte that does not continue
        {"\xC0\xAF", 0, 0},             // overlong '/'
        {"\xE0\x80\xAF", 0, 0},         // overlong '/'
        {"\xF0\x80\x80\xAF", 0, 0},     // overlong '/'
        {"\xED\xA0\x80", 0, 0},         // a surrogate
        {"\xF4\x90\x80\x80", 0, 0},     // past U+10FFFF
        {"\xF8\x88\x80\x80\x80", 0, 0}, // a five-byte form
        {"\xFF", 0, 0},
    };
    for (const Case& c : cases)
    {
        const std::string text(c.bytes);
        // A marker that no case decodes to: a refused sequence must leave it in place, so Decode
        // may write its result only on success.
        char32_t value = U'#';
        const size_t length =
            Utf8::Decode(reinterpret_cast<const unsigned char*>(text.data()), text.size(), value);
        EXPECT_EQ(length, c.length) << testing::PrintToString(text);
        EXPECT_EQ(value, c.length ? c.value : U'#') << testing::PrintToString(text);
    }
    // Empty input is refused like ill-formed input, and a null pointer is allowed with size 0.
    char32_t value = 0;
    EXPECT_EQ(Utf8::Decode(nullptr, 0, value), 0u);
}

TEST(Utf8Test, EncodesEveryLengthAndReplacesWhatIsNoCodePoint)
{
    std::string out;
    for (char32_t c : {U'A', U'\u00E9', U'\u20AC', U'\U0001F3B5'})
        Utf8::Append(out, c);
    EXPECT_EQ(out, "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5");

    out.clear();
    // Surrogates and values past U+10FFFF come out as U+FFFD (EF BF BD), or as the third argument
    // where one is given, here '?'.
    Utf8::Append(out, 0xD800);
    Utf8::Append(out, 0x110000);
    Utf8::Append(out, 0xDFFF, U'?');
    EXPECT_EQ(out, "\xEF\xBF\xBD\xEF\xBF\xBD?");

    // What Append writes, Decode reads back.
    for (char32_t c : {char32_t(0x7F), char32_t(0x80), char32_t(0x7FF), char32_t(0x800), char32_t(0xFFFF),
                       char32_t(0x10000), char32_t(0x10FFFF)})
    {
        // The values sit on both sides of each length change: 0x7F takes one byte and 0x80 two,
        // 0x7FF two and 0x800 three, 0xFFFF three and 0x10000 four.
        std::string bytes;
        Utf8::Append(bytes, c);
        char32_t back = 0;
        EXPECT_EQ(Utf8::Decode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), back),
                  bytes.size());
        EXPECT_EQ(back, c);
    }
}
} // namespace
