/*
 * Checks that XmlInput turns raw bytes or files into well-formed UTF-8 that TinyXML can parse
 * without reading past its end. Prepare repairs a string in place and applies the nesting limit;
 * ReadFile also deals with file type, size and UTF-16. To make an over-read visible, GuardedText
 * puts the text right before an unreadable page, and ParseGuarded runs the parser on it. A death
 * test shows that this guard works on unrepaired input, which gives the tests that merely survive
 * their meaning.
 */
#include "Files/XmlInput.h"
#include "Files/Utf8.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
// The text with its terminating NUL as the last byte before a page that may not be read: a parser
// that reads past the end of the text dies at once instead of reading what follows in the heap.
class GuardedText
{
public:
    explicit GuardedText(const std::string& text)
    {
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        // Rounds the text and its NUL up to whole pages, then adds one page as the guard. With
        // 4096-byte pages, 10 bytes of text need 11, so pages is 1, size_ is 8192, the text starts
        // at offset 4085 and its NUL sits at 4095, right before the guard at 4096.
        const size_t pages = (text.size() + 1 + page - 1) / page;
        size_ = (pages + 1) * page;
        void* base = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base == MAP_FAILED)
            throw std::runtime_error("mmap");
        base_ = static_cast<char*>(base);
        mprotect(base_ + pages * page, page, PROT_NONE);
        // Aligned to the end of the readable part, not its beginning; otherwise an over-read would
        // land in the unused rest of the page and go unnoticed.
        start_ = base_ + pages * page - (text.size() + 1);
        std::memcpy(start_, text.data(), text.size());
        start_[text.size()] = '\0';
    }
    // Takes the whole mapping, guard page included, hence base_ and not start_.
    ~GuardedText() { munmap(base_, size_); }
    // A copy would unmap the same pages a second time.
    GuardedText(const GuardedText&) = delete;
    GuardedText& operator=(const GuardedText&) = delete;

    const char* c_str() const { return start_; }

private:
    char* base_ = nullptr;
    char* start_ = nullptr;
    size_t size_ = 0;
};

// Has no result to check: returning at all is the success, since a read past the NUL ends the
// process with a signal.
void ParseGuarded(const std::string& text)
{
    GuardedText guarded(text);
    TiXmlDocument document;
    document.Parse(guarded.c_str(), nullptr, TIXML_ENCODING_UTF8);
}

bool WellFormed(const std::string& text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t i = 0; i < text.size();)
    {
        char32_t ignored = 0;
        const size_t length = Utf8::Decode(bytes + i, text.size() - i, ignored);
        // Besides reporting the fault, this return keeps the loop from standing still, as a length
        // of 0 would not advance i. Empty text counts as well-formed.
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

// Inputs the long fuzz runs found, kept beside the harnesses for replay.
std::vector<std::filesystem::path> XmlRegressions()
{
    std::vector<std::filesystem::path> found;
    const std::filesystem::path root = std::filesystem::path(MRV_SOURCE_DIR) / "Tools/fuzz/regressions";
    for (const char* harness : {"bank", "xmldepth", "project", "settings", "preferences", "geometry"})
    {
        const std::filesystem::path folder = root / harness;
        // A harness without findings may have no folder, and directory_iterator would throw on a
        // missing one.
        if (!std::filesystem::is_directory(folder))
            continue;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.is_regular_file())
                found.push_back(entry.path());
    }
    return found;
}

// U+FFFD in UTF-8, three bytes long, so a repaired text can be longer than its input.
const std::string kReplacement = "\xEF\xBF\xBD";
} // namespace

TEST(XmlInputTest, ReplacesIllFormedUtf8AndNamesTheFirstOffset)
{
    // The number of replacements follows how far a sequence could have been valid. C0 and F8 can
    // start nothing, so they and each byte after them are replaced one by one, while E0 80 AF, ED
    // A0 80 and F4 90 80 80 each become a single U+FFFD.
    const struct
    {
        const char* name;
        std::string in;
        std::string out;
        long offset; // of the first replaced byte; -1: nothing replaced
    } cases[] = {
        {"plain text", "<a b=\"c\">d</a>", "<a b=\"c\">d</a>", -1},
        {"well-formed sequences of every length", "<\xC3\xA9 x=\"\xE2\x82\xAC\xF0\x9F\x8E\xA5\"/>",
         "<\xC3\xA9 x=\"\xE2\x82\xAC\xF0\x9F\x8E\xA5\"/>", -1},
        {"a byte-order mark", "\xEF\xBB\xBF<a/>", "\xEF\xBB\xBF<a/>", -1},
        {"a lead byte in a name at the very end", "<\xF1", "<" + kReplacement, 1},
        {"a lead byte in text at the very end", "<a>\xF1", "<a>" + kReplacement, 3},
        {"a lead byte cut short by ASCII", "<a>\xE0</a>", "<a>" + kReplacement + "</a>", 3},
        {"a stray continuation byte", "<a>x\x80y</a>", "<a>x" + kReplacement + "y</a>", 4},
        {"0xFF", "<a\xFF/>", "<a" + kReplacement + "/>", 2},
        {"an overlong slash", "<a>\xC0\xAF</a>", "<a>" + kReplacement + kReplacement + "</a>", 3},
        {"an overlong three-byte form", "<a>\xE0\x80\xAF</a>", "<a>" + kReplacement + "</a>", 3},
        {"a surrogate", "<a>\xED\xA0\x80</a>", "<a>" + kReplacement + "</a>", 3},
        {"beyond U+10FFFF", "<a>\xF4\x90\x80\x80</a>", "<a>" + kReplacement + "</a>", 3},
        {"a lead byte claiming five bytes", "<a>\xF8\x88\x80\x80\x80</a>",
         "<a>" + kReplacement + kReplacement + kReplacement + kReplacement + kReplacement + "</a>", 3},
        {"a NUL ends the text", std::string("<a/>\0\xFF", 6), "<a/>", -1},
    };
    for (const auto& c : cases)
    {
        // Prepare changes its argument, so it works on a copy.
        std::string text = c.in;
        std::string error, warning;
        EXPECT_TRUE(XmlInput::Prepare(text, &error, &warning)) << c.name << ": " << error;
        EXPECT_EQ(text, c.out) << c.name;
        EXPECT_TRUE(WellFormed(text)) << c.name;
        // The warning names the first replaced byte by its offset in the input: in "<a>x\x80y</a>"
        // that is 4, after "<a>" and "x".
        if (c.offset < 0)
            EXPECT_EQ(warning, "") << c.name;
        else
            EXPECT_EQ(warning, "malformed UTF-8 at byte " + std::to_string(c.offset) + " replaced by U+FFFD")
                << c.name;
    }
}

TEST(XmlInputTest, StillRefusesDeepNesting)
{
    std::string text;
    // Each round opens another element whose name needs a repair, giving 20 levels against a limit
    // of 16. Repairing must not hide the nesting from the depth check.
    for (int i = 0; i < 20; ++i)
        text += "<a\xFF>";
    std::string error;
    EXPECT_FALSE(XmlInput::Prepare(text, &error, nullptr, 16));
    EXPECT_EQ(error, "elements nested deeper than 16 levels");
}

// The guard catches the parser's over-read: without the preparation TinyXML reads past the text.
TEST(XmlInputDeathTest, GuardCatchesTheParserReadingPastTheText)
{
    // This style starts the test binary afresh for the dying statement instead of going on in a
    // plain fork, which is risky once threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The empty pattern matches whatever is printed, so only the death itself counts.
    EXPECT_DEATH(ParseGuarded("<a>\xF1"), "");
}

TEST(XmlInputTest, FuzzFindingsParseWithinTheirText)
{
    const std::vector<std::filesystem::path> inputs = XmlRegressions();
    // With no inputs found, the loop below would pass without testing a thing.
    ASSERT_FALSE(inputs.empty());
    for (const auto& path : inputs)
    {
        std::string text, error, warning;
        if (!XmlInput::ReadFile(path.string(), text, &error, &warning))
            continue; // refused before any parser sees it
        EXPECT_TRUE(WellFormed(text)) << path;
        ParseGuarded(text);
    }
    // The same bytes that kill the parser in the death test must parse once they are prepared.
    std::string text = "<a>\xF1";
    ASSERT_TRUE(XmlInput::Prepare(text));
    ParseGuarded(text);
}

TEST(XmlInputTest, ReadsOnlyBoundedRegularFiles)
{
    // The process id keeps test runs that overlap in time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("xmlinput-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    {
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before it is read.
        std::ofstream(folder / "doc.xml", std::ios::binary) << "<a>\xF1</a>";
    }
    // The document is 8 bytes long, so a bound of 100 admits it and one of 4 does not. /dev/zero
    // never ends, so it has to be refused by its type and not by reading it.
    const struct
    {
        const char* name;
        std::string path;
        size_t maxBytes;
        bool read;
        const char* error;
    } cases[] = {
        {"a small file", (folder / "doc.xml").string(), 100, true, ""},
        {"a file above the bound", (folder / "doc.xml").string(), 4, false, "file larger than 4 bytes"},
        {"a folder", folder.string(), 100, false, "not a regular file"},
        {"a device", "/dev/zero", 100, false, "not a regular file"},
        {"a missing file", (folder / "none.xml").string(), 100, false, "No such file or directory"},
    };
    for (const auto& c : cases)
    {
        // The earlier content shows that a failed read empties the text rather than leaving it as
        // it was.
        std::string text = "left over", error, warning;
        EXPECT_EQ(XmlInput::ReadFile(c.path, text, &error, &warning, c.maxBytes), c.read) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        if (c.read)
        {
            EXPECT_EQ(text, "<a>" + kReplacement + "</a>") << c.name;
            EXPECT_EQ(warning, "malformed UTF-8 at byte 3 replaced by U+FFFD") << c.name;
        }
        else
            EXPECT_EQ(text, "") << c.name;
    }
    std::filesystem::remove_all(folder);
}

TEST(XmlInputTest, ReadsFilesInEveryFormOurXmlFilesTake)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("xmlinput-forms-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // The document <a b="é☃𝄞"/> in each form, and the repairs.
    const std::string utf8 = "<a b=\"\xC3\xA9\xE2\x98\x83\xF0\x9D\x84\x9E\"/>";
    // Writes the byte-order mark and then each 16-bit unit in the chosen order: U+00E9 becomes 00
    // E9 with big set and E9 00 without.
    const auto utf16 = [](const std::u16string& text, bool big)
    {
        std::string bytes = big ? "\xFE\xFF" : "\xFF\xFE";
        for (char16_t unit : text)
        {
            const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
            bytes += big ? high : low;
            bytes += big ? low : high;
        }
        return bytes;
    };
    // U+1D11E lies beyond 16 bits and takes two units here, D834 DD1E, which must be joined into
    // one four-byte UTF-8 sequence.
    const std::u16string document = u"<a b=\"\u00E9\u2603\U0001D11E\"/>";
    // A surrogate without its partner and a single byte left at the end each become one U+FFFD.
    // The NUL case passes its length of 9 explicitly, since the literal would otherwise end at the
    // NUL and "<b/>" would never reach the file.
    const struct
    {
        const char* name;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"UTF-16LE with its mark (Morvane's files)", utf16(document, false), utf8},
        {"UTF-16BE with its mark", utf16(document, true), utf8},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + utf8, utf8},
        {"UTF-8", utf8, utf8},
        {"a lone surrogate", utf16(u"<a>\xD800</a>", false), "<a>" + kReplacement + "</a>"},
        {"a last odd byte", utf16(u"<a/>", false) + "x", "<a/>" + kReplacement},
        {"a NUL ends the text", utf16(std::u16string(u"<a/>\0<b/>", 9), false), "<a/>"},
    };
    for (const auto& c : cases)
    {
        const std::filesystem::path path = folder / "doc.xml";
        // Each case overwrites the same file, because opening an ofstream this way truncates it.
        std::ofstream(path, std::ios::binary) << c.bytes;
        std::string text, error;
        EXPECT_TRUE(XmlInput::ReadFile(path.string(), text, &error)) << c.name << ": " << error;
        EXPECT_EQ(text, c.text) << c.name;
    }
    std::filesystem::remove_all(folder);
}
