/*
 * Feeds subtitle and plain text to TextPlayer, from files through Write or from memory through
 * Load, and checks the lines, times and encodings it finds. A test loads a text, fetches a
 * TextLine by index or by time, and turns it into characters with TextOf, which needs the same
 * player because the line refers to the text held there. Times are in milliseconds throughout. The
 * last two tests rewrite files under an unchanged size and modification time to make sure that the
 * new content is what comes back.
 */
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>

#include "PlayersTestEnvironment.h"
#include "Services/VisualSources/FlashPlayers/TextEncodingDetect.h"
#include "Services/VisualSources/FlashPlayers/TextPlayer.h"

namespace
{
class TextPlayerTest : public PlayersTest
{
protected:
    // The bytes, as a file of the test folder; its modification time set when `seconds` is given.
    std::wstring Write(const std::string& name, const std::string& bytes, long seconds = -1)
    {
        // The stream below is a temporary that closes with its statement. Were it still open when
        // utimes runs, a late flush would move the modification time again.
        const std::string path = File(name);
        std::ofstream(path, std::ios::binary) << bytes;
        if (seconds >= 0)
        {
            struct timeval times[2] = {{seconds, 0}, {seconds, 0}};
            utimes(path.c_str(), times);
        }
        return Wide(path);
    }

    static void Load(TextPlayer& player, const std::string& bytes)
    {
        // The block comes from malloc and is not freed here after the call. Its four spare bytes
        // are left unset and are not part of the length passed, so they must not show up as text.
        char* data = static_cast<char*>(std::malloc(bytes.size() + 4));
        std::memcpy(data, bytes.data(), bytes.size());
        player.loadText(data, static_cast<int>(bytes.size()));
    }

    static std::wstring TextOf(const TextPlayer& player, const TextLine& line)
    {
        std::wstring text;
        player.copyText(text, line);
        return text;
    }
};

// The last entry has no line break after it, so the end of the data has to close an entry as well.
const std::string kSubRip =
    "1\r\n00:00:01,000 --> 00:00:04,000\r\nHello\r\n\r\n2\r\n00:00:05,500 --> 00:00:07,000\r\nWorld";
} // namespace

TEST_F(TextPlayerTest, SplitsASubRipFileIntoTimedEntries)
{
    TextPlayer player;
    ASSERT_TRUE(player.loadText(Write("two.srt", kSubRip).c_str()));
    // Number lines, timing lines and the blank line between the entries are not counted as lines
    // of text.
    ASSERT_EQ(player.getNumLines(), 2);
    EXPECT_TRUE(player.isTimeBased());
    EXPECT_EQ(player.getNumTimeEvents(), 2);
    TextLine line;
    ASSERT_TRUE(player.getLineAtIndex(line, 0));
    EXPECT_EQ(TextOf(player, line), L"Hello");
    EXPECT_EQ(line.startMs, 1000);
    EXPECT_EQ(line.endMs, 4000);
    EXPECT_EQ(line.number, 1);
    ASSERT_TRUE(player.getLineAtIndex(line, 1));
    EXPECT_EQ(TextOf(player, line), L"World");
    EXPECT_EQ(line.startMs, 5500);
    EXPECT_EQ(line.endMs, 7000);
    EXPECT_EQ(line.number, 2);

    // 4500 lies in the gap between the first end at 4000 and the second start at 5500, so no line
    // is shown then.
    EXPECT_FALSE(player.getLineAtMillisecTime(line, 4500));
    ASSERT_TRUE(player.getLineAtMillisecTime(line, 2500));
    EXPECT_EQ(TextOf(player, line), L"Hello");
    // The step leads to the next start: 5500 - 2000 = 3500. A result of 0 means that there is
    // nothing to step to in that direction.
    EXPECT_EQ(player.getDeltaTimeToNextEvent(2000), 3500);
    EXPECT_EQ(player.getDeltaTimeToPreviousEvent(2000), 0);
    // Both ends step too: to the first subtitle before it, back from the last one.
    EXPECT_EQ(player.getDeltaTimeToNextEvent(6000), 0);
    // The step back passes over the start of the subtitle now showing, 5500, and goes to the one
    // before it: 6000 - 1000 = 5000.
    EXPECT_EQ(player.getDeltaTimeToPreviousEvent(6000), 5000);
    EXPECT_EQ(player.getDeltaTimeToNextEvent(200), 800);
    EXPECT_EQ(player.getDeltaTimeToPreviousEvent(200), 0);

    TextPlayer three;
    Load(three, kSubRip + "\r\n\r\n3\r\n00:00:08,000 --> 00:00:09,000\r\nEnd\r\n");
    ASSERT_EQ(three.getNumLines(), 3);
    // With a third subtitle the same moment has a next start: 8000 - 6000 = 2000.
    EXPECT_EQ(three.getDeltaTimeToNextEvent(6000), 2000);
    EXPECT_EQ(three.getDeltaTimeToPreviousEvent(6000), 5000);
}

TEST_F(TextPlayerTest, KeepsASecondTextLineInTheEntryAndAThirdApart)
{
    TextPlayer player;
    Load(player, "1\r\n00:00:01,000 --> 00:00:04,000\r\nHello\r\nagain\r\nthird\r\n");
    // The first two text lines share one entry, joined by their line break; the third becomes an
    // entry of its own without a time, hence the start of 0 below.
    ASSERT_EQ(player.getNumLines(), 2);
    TextLine line;
    player.getLineAtIndex(line, 0);
    EXPECT_EQ(TextOf(player, line), L"Hello\r\nagain");
    player.getLineAtIndex(line, 1);
    EXPECT_EQ(TextOf(player, line), L"third");
    EXPECT_EQ(line.startMs, 0);
}

TEST_F(TextPlayerTest, KeepsEveryLineOfAFileWithoutTimes)
{
    TextPlayer player;
    Load(player, "one\n\n12\nthree\r\n00:00:01.000 --> 00:00:02.000\n");
    EXPECT_FALSE(player.isTimeBased());
    // Of the five lines the empty one is dropped. The bare number 12 stays, because no timing line
    // follows that would make it a dialogue number.
    ASSERT_EQ(player.getNumLines(), 4);
    TextLine line;
    player.getLineAtIndex(line, 3);
    // A dot for the comma is no timing line.
    EXPECT_EQ(TextOf(player, line), L"00:00:01.000 --> 00:00:02.000");
    EXPECT_FALSE(player.getLineAtIndex(line, 4));
    EXPECT_FALSE(player.getLineAtIndex(line, -1));
}

TEST_F(TextPlayerTest, DecodesUtf16WithItsMarkAsTheFirstCharacter)
{
    std::string bytes = "\xFF\xFE";
    // Each character becomes its low byte and a zero byte. The braces build a string of these two
    // characters; with parentheses the first one would be taken as a count.
    for (char c : std::string("1\r\n00:00:01,000 --> 00:00:02,000\r\nA\xE9"))
        bytes += std::string{c, '\0'};
    bytes[bytes.size() - 2] = '\xE9';
    TextPlayer player;
    Load(player, bytes);
    EXPECT_EQ(player.getEncoding(), TextEncodingDetect::UTF16_LE_BOM);
    TextLine line;
    ASSERT_TRUE(player.getLineAtIndex(line, 0));
    // The mark keeps "1" from being read as a dialogue number.
    EXPECT_EQ(TextOf(player, line), L"\uFEFF1");
    EXPECT_EQ(line.number, 0);
    // The timing line still works although the number line above it was taken as text.
    ASSERT_TRUE(player.getLineAtMillisecTime(line, 1500));
    EXPECT_EQ(TextOf(player, line), L"A\u00E9");
}

TEST_F(TextPlayerTest, DetectsEncodings)
{
    // The bytes that decide are few. E9 before a space is not valid UTF-8, so that text is ANSI,
    // while C3 A9 is a valid pair. Zeros at odd offsets mean little-endian UTF-16 and at even
    // offsets big-endian; a single zero among nine bytes fits neither and gives None.
    struct Case
    {
        std::string bytes;
        TextEncodingDetect::Encoding encoding;
    } cases[] = {
        {"plain text\r\n", TextEncodingDetect::ASCII},
        {"caf\xE9 noir", TextEncodingDetect::ANSI},
        {"caf\xC3\xA9", TextEncodingDetect::UTF8_NOBOM},
        {"\xEF\xBB\xBFx", TextEncodingDetect::UTF8_BOM},
        {"\xFE\xFF\0x", TextEncodingDetect::UTF16_BE_BOM},
        {std::string("A\0B\0", 4), TextEncodingDetect::UTF16_LE_NOBOM},
        {std::string("\0A\0B", 4), TextEncodingDetect::UTF16_BE_NOBOM},
        {std::string("\xE9\0\n\0", 4), TextEncodingDetect::UTF16_LE_NOBOM},
        {std::string("ab\0cdefgh", 9), TextEncodingDetect::None},
        {"", TextEncodingDetect::ASCII},
    };
    // One detector serves all the cases, so a result must not depend on the bytes examined before.
    TextEncodingDetect detect;
    for (const Case& c : cases)
        EXPECT_EQ(
            detect.DetectEncoding(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size()),
            c.encoding)
            << c.bytes;

    TextPlayer player;
    Load(player, "caf\xE9 noir");
    TextLine line;
    ASSERT_TRUE(player.getLineAtIndex(line, 0));
    // In ANSI text the byte E9 becomes the character with the same value, U+00E9.
    EXPECT_EQ(TextOf(player, line), L"caf\u00E9 noir");
}

TEST_F(TextPlayerTest, ReadsTimesAndRefusesOddTimingLines)
{
    // One minute and two seconds are 62 seconds: 62 * 1000 + 345 = 62345.
    EXPECT_EQ(TextPlayer::timeStringToMs(L"00:01:02,345"), 62345);
    EXPECT_EQ(TextPlayer::timeStringToMs(L"01:00:00,000"), 3600000);
    TextPlayer player;
    // Extra spaces, coordinates after the times and a dialogue number past 32 bits are text.
    Load(player, "99999999999\n00:00:01,000  --> 00:00:02,000\n00:00:01,000 --> 00:00:02,000 X1:10\n");
    EXPECT_FALSE(player.isTimeBased());
    EXPECT_EQ(player.getNumLines(), 3);
    TextLine line;
    player.getLineAtIndex(line, 0);
    EXPECT_EQ(line.number, 0);

    // A line of four million digits is one text line.
    TextPlayer digits;
    Load(digits, std::string(4 << 20, '7') + "\n00:00:01,000 --> 00:00:02,000\nx\n");
    ASSERT_EQ(digits.getNumLines(), 2);
    digits.getLineAtIndex(line, 0);
    // 4 << 20 is 4,194,304. The length counts bytes, which for digits in ASCII equals the number
    // of characters.
    EXPECT_EQ(line.byteLength, 4 << 20);
    EXPECT_EQ(line.number, 0);
}

TEST_F(TextPlayerTest, ReadsAFileAgainOnlyWhenItChanged)
{
    TextPlayer player;
    // The three contents written in this test are six bytes long each, so neither size nor
    // modification time can tell them apart.
    const std::wstring first = Write("a.txt", "first\n", 1500000000);
    ASSERT_TRUE(player.loadText(first.c_str()));
    TextLine line;
    player.getLineAtIndex(line, 0);
    EXPECT_EQ(TextOf(player, line), L"first");

    // Same size and the same modification time: read again all the same.
    Write("a.txt", "other\n", 1500000000);
    ASSERT_TRUE(player.loadText(first.c_str()));
    player.getLineAtIndex(line, 0);
    EXPECT_EQ(TextOf(player, line), L"other");

    // Another file of the same size and time is another file.
    const std::wstring second = Write("b.txt", "third\n", 1500000000);
    ASSERT_TRUE(player.loadText(second.c_str()));
    player.getLineAtIndex(line, 0);
    EXPECT_EQ(TextOf(player, line), L"third");

    // A text that names no file frees the text held.
    EXPECT_FALSE(player.loadText(L"Just words"));
    EXPECT_EQ(player.getNumLines(), 0);
}

TEST_F(TextPlayerTest, ReadsAFileRewrittenInTheSameSecondAgain)
{
    TextPlayer player;
    const std::wstring path = Write("now.txt", "one\n");
    ASSERT_TRUE(player.loadText(path.c_str()));
    struct stat before;
    // The times have to be taken before the second write, which changes them.
    ASSERT_EQ(stat(File("now.txt").c_str(), &before), 0);
    Write("now.txt", "two\n");
    // Put the old times back: nothing but the content tells the two writes apart.
    struct timespec times[2] = {before.st_atim, before.st_mtim};
    // utimensat sets the times to the nanosecond, as stat reported them; utimes, used in Write,
    // stops at microseconds.
    ASSERT_EQ(utimensat(AT_FDCWD, File("now.txt").c_str(), times, 0), 0);
    ASSERT_TRUE(player.loadText(path.c_str()));
    TextLine line;
    player.getLineAtIndex(line, 0);
    // Both contents are four bytes long, so a player that compared just size and modification time
    // would still answer "one" here.
    EXPECT_EQ(TextOf(player, line), L"two");
}
