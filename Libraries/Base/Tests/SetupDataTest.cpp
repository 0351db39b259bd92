/*
 * Runs the settings store against real files in a temporary home and compares both the values read
 * back and the exact bytes on disk. Values are kept as text under a key and converted by the typed
 * calls. Store() reaches one shared instance, which TearDown resets so that no settings pass from
 * one test to the next. The trace goes to a file in the same home, where tests look for the
 * messages a failure must leave. Several tests write the settings file by hand before the store
 * reads it, to show that reading leaves a damaged file alone while saving first moves it aside.
 */
#include "Testing/TempHome.h"

#include "Framework/SetupData.h"
#include "SystemAdapters/OSX/OSXTrace.h"

#include <sys/stat.h>

namespace
{
using Bytes = std::vector<unsigned char>;

class SetupDataTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        // Must come first: home_ and prefs_ are used right below.
        TempHomeTest::SetUp();
        logPath_ = home_ + "/log.txt";
        Trace::Install(new OSXTrace(logPath_.c_str()));
        file_ = prefs_ + "/Morvane_settings.xml";
    }

    void TearDown() override
    {
        // The store and the trace go before the base class cleans up, because their files lie in
        // its folders.
        SetupData::Reset();
        Trace::Uninstall();
        TempHomeTest::TearDown();
    }

    SetupData& Store() { return *SetupData::Instance(); }

    std::string Log() const
    {
        const Bytes bytes = ReadBytes(logPath_);
        return std::string(bytes.begin(), bytes.end());
    }

    // The file as UTF-16LE with its mark, the way every XML document of ours is stored.
    static Bytes Utf16File(const std::wstring& text)
    {
        Bytes bytes{0xFF, 0xFE};
        for (wchar_t c : text)
        {
            auto unit = [&](unsigned u)
            {
                bytes.push_back(static_cast<unsigned char>(u & 0xFF));
                bytes.push_back(static_cast<unsigned char>(u >> 8));
            };
            const auto cp = static_cast<unsigned>(c);
            // Characters beyond 16 bits become a surrogate pair. For U+1F600 the remainder is
            // 0xF600: its upper bits, 0x3D, give 0xD83D and its lower ten, 0x200, give 0xDE00.
            if (cp >= 0x10000)
            {
                unit(0xD800 + ((cp - 0x10000) >> 10));
                unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
            }
            else
                unit(cp);
        }
        return bytes;
    }

    std::string logPath_;
    std::string file_;
};

TEST_F(SetupDataTest, FirstSaveCreatesTheFileInItsExactForm)
{
    int value = 77;
    // A missing key reports false and leaves the caller's value alone, so a default can be set
    // before the call.
    EXPECT_FALSE(Store().ReadInt(L"MatrixSize", value));
    EXPECT_EQ(value, 77);
    EXPECT_EQ(Store().GetFileName(), L"Morvane_settings.xml");

    EXPECT_TRUE(Store().SaveInt(L"MatrixSize", 8));
    // Pins the whole layout: byte order mark, no XML declaration, four spaces of indent and a
    // final newline.
    EXPECT_EQ(ReadBytes(file_),
              Utf16File(L"<Settings>\n    <ENTRY KEY=\"MatrixSize\" DATA=\"8\" />\n</Settings>\n"));
    EXPECT_TRUE(Store().ReadInt(L"MatrixSize", value));
    EXPECT_EQ(value, 8);
}

TEST_F(SetupDataTest, SavingAKeyAgainReplacesItsEntryInPlace)
{
    EXPECT_TRUE(Store().SaveString(L"a", L"1"));
    EXPECT_TRUE(Store().SaveString(L"b", L"2"));
    EXPECT_TRUE(Store().SaveString(L"a", L"3"));
    // The entry for a keeps its place before b; only its data changes.
    EXPECT_EQ(ReadBytes(file_), Utf16File(L"<Settings>\n    <ENTRY KEY=\"a\" DATA=\"3\" />\n"
                                          L"    <ENTRY KEY=\"b\" DATA=\"2\" />\n</Settings>\n"));
    std::wstring text = L"old";
    EXPECT_FALSE(Store().ReadString(L"A", text)); // keys are case-sensitive
    // Unlike ReadInt, a failed ReadString clears the caller's text.
    EXPECT_EQ(text, L"");
}

TEST_F(SetupDataTest, TextsRoundTripWithMarkupAndCharactersOutsideAscii)
{
    // The markup characters must be escaped. So must the line break and the tab, since an XML
    // parser turns raw ones inside an attribute into spaces.
    const std::wstring values[] = {
        L"",
        L"plain",
        L"<tag attr=\"v\"> & 'quote'",
        L"line\nbreak\ttab",
        L"caf\u00E9 \u20AC \U0001F600",
        L"/Users/x/Movies/clip 01.mov",
    };
    int n = 0;
    for (const std::wstring& v : values)
        EXPECT_TRUE(Store().SaveString((L"k" + std::to_wstring(n++)).c_str(), v));
    n = 0;
    for (const std::wstring& v : values)
    {
        std::wstring back;
        EXPECT_TRUE(Store().ReadString((L"k" + std::to_wstring(n++)).c_str(), back));
        EXPECT_EQ(back, v);
    }
    // The astral character is one surrogate pair on disk.
    const Bytes bytes = ReadBytes(file_);
    // U+1F600 as 0xD83D 0xDE00, each unit with its low byte first.
    const Bytes pair{0x3D, 0xD8, 0x00, 0xDE};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), pair.begin(), pair.end()), bytes.end());
}

TEST_F(SetupDataTest, TypedValuesUseTheirTextForms)
{
    EXPECT_TRUE(Store().SaveFloat(L"f", 1.5f));
    EXPECT_TRUE(Store().SaveBool(L"t", true));
    EXPECT_TRUE(Store().SaveString(L"T", L"True"));
    EXPECT_TRUE(Store().SaveString(L"n", L"  -12abc"));
    EXPECT_TRUE(Store().SaveString(L"x", L"abc"));
    std::wstring text;
    EXPECT_TRUE(Store().ReadString(L"f", text));
    EXPECT_EQ(text, L"1.500000");
    float f = 0;
    EXPECT_TRUE(Store().ReadFloat(L"f", f));
    EXPECT_FLOAT_EQ(f, 1.5f);
    bool b = false;
    EXPECT_TRUE(Store().ReadBool(L"t", b));
    EXPECT_TRUE(b);
    // Set to the opposite first, to show that the read writes it: the text True is not accepted as
    // true, yet the call succeeds and gives false.
    b = true;
    EXPECT_TRUE(Store().ReadBool(L"T", b));
    EXPECT_FALSE(b);
    int i = 0;
    EXPECT_TRUE(Store().ReadInt(L"n", i));
    // Leading spaces are skipped and parsing stops at the first character that is not a digit.
    EXPECT_EQ(i, -12);
    i = 5;
    // Text with no number at its start fails and leaves the value as it was; the float read below
    // behaves the same way.
    EXPECT_FALSE(Store().ReadInt(L"x", i));
    EXPECT_EQ(i, 5);
    f = 2.0f;
    EXPECT_FALSE(Store().ReadFloat(L"x", f));
    EXPECT_FLOAT_EQ(f, 2.0f);
}

TEST_F(SetupDataTest, ByteArraysAreStoredAsUpperCaseHex)
{
    unsigned char data[4] = {0x0A, 0x00, 0x00, 0xFF};
    EXPECT_TRUE(Store().Save(L"bytes", data, 4));
    std::wstring text;
    EXPECT_TRUE(Store().ReadString(L"bytes", text));
    EXPECT_EQ(text, L"0A0000FF");

    unsigned char back[4] = {};
    unsigned int size = 4;
    EXPECT_TRUE(Store().Read(L"bytes", back, size));
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(Bytes(back, back + 4), Bytes(data, data + 4));

    // A small capacity gets only what fits; a null buffer asks for the size.
    unsigned char two[3] = {0x11, 0x11, 0x11};
    // The size goes in as the capacity and comes back as the full stored length, 4, even though
    // only two bytes were copied. The third byte of the buffer is a guard that must keep its 0x11.
    size = 2;
    EXPECT_TRUE(Store().Read(L"bytes", two, size));
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(Bytes(two, two + 3), (Bytes{0x0A, 0x00, 0x11}));
    size = 0;
    EXPECT_TRUE(Store().Read(L"bytes", nullptr, size));
    EXPECT_EQ(size, 4u);

    // Lower-case digits read; an odd last character is ignored.
    EXPECT_TRUE(Store().SaveString(L"odd", L"0a0b0c0dF"));
    size = 4;
    EXPECT_TRUE(Store().Read(L"odd", back, size));
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(Bytes(back, back + 4), (Bytes{0x0A, 0x0B, 0x0C, 0x0D}));

    // An empty array is still an entry: the read succeeds and reports size 0, unlike a missing
    // key.
    EXPECT_TRUE(Store().Save(L"none", data, 0));
    size = 4;
    EXPECT_TRUE(Store().Read(L"none", back, size));
    EXPECT_EQ(size, 0u);
}

TEST_F(SetupDataTest, ByteTextWithANonHexCharacterFailsToRead)
{
    EXPECT_TRUE(Store().SaveString(L"bytes", L"0AZZ01"));
    unsigned char back[3] = {0x55, 0x55, 0x55};
    unsigned int size = 3;
    // The leading 0A is valid, but no part of the result may be delivered: buffer and size stay
    // untouched when a later pair is bad.
    EXPECT_FALSE(Store().Read(L"bytes", back, size));
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(Bytes(back, back + 3), (Bytes{0x55, 0x55, 0x55}));
}

TEST_F(SetupDataTest, ReadsHandWrittenFilesAndOnlyTheFirstEntryOfAKey)
{
    // Covers entries the store would not write itself: a repeated key, one without a key and one
    // without data. None of them may stop the search from reaching the entry named after.
    WriteText(file_, "<?xml version=\"1.0\"?>\n<Settings>\n  <ENTRY KEY=\"k\" DATA=\"first\"/>\n"
                     "  <ENTRY KEY=\"k\" DATA=\"second\"/>\n  <ENTRY DATA=\"nokey\"/>\n"
                     "  <ENTRY KEY=\"nodata\"/>\n  <ENTRY KEY=\"after\" DATA=\"x\"/>\n</Settings>\n");
    std::wstring text;
    EXPECT_TRUE(Store().ReadString(L"k", text));
    EXPECT_EQ(text, L"first");
    // Saving changes the first entry of a repeated key, the same one that reading finds.
    EXPECT_TRUE(Store().SaveString(L"k", L"changed"));
    EXPECT_TRUE(Store().ReadString(L"k", text));
    EXPECT_EQ(text, L"changed");
    EXPECT_TRUE(Store().ReadString(L"after", text));

    EXPECT_FALSE(Store().ReadString(L"nodata", text));
    EXPECT_NE(Log().find("]Error: DATA attribute could not be read in Morvane_settings.xml file\n"),
              std::string::npos);
}

TEST_F(SetupDataTest, FileWithoutSettingsRootIsReportedOnRead)
{
    // Well-formed XML, but with another root element, so the entry inside it is not looked at.
    WriteText(file_, "<Other><ENTRY KEY=\"k\" DATA=\"v\"/></Other>");
    std::wstring text;
    EXPECT_FALSE(Store().ReadString(L"k", text));
    EXPECT_NE(Log().find("]Could not find settings master node\n"), std::string::npos);
}

TEST_F(SetupDataTest, UnreadableFileIsKeptAsideNotOverwritten)
{
    // The entry for a is complete, but the file breaks off after it. Nothing is salvaged from a
    // file that does not parse as a whole.
    const std::string broken = "<Settings><ENTRY KEY=\"a\" DATA=\"1\"/><ENTRY KEY=";
    WriteText(file_, broken);
    std::wstring text;
    EXPECT_FALSE(Store().ReadString(L"a", text));
    // Reads never repair or move the file.
    EXPECT_EQ(ReadBytes(file_), Bytes(broken.begin(), broken.end()));

    // The save moves the damaged file aside and starts a new one that holds only b.
    EXPECT_TRUE(Store().SaveString(L"b", L"2"));
    EXPECT_EQ(ReadBytes(file_ + ".broken"), Bytes(broken.begin(), broken.end()));
    EXPECT_TRUE(Store().ReadString(L"b", text));
    EXPECT_EQ(text, L"2");
    EXPECT_NE(Log().find("could not be read; kept as"), std::string::npos);

    // A second damaged file does not replace the first one kept aside.
    WriteText(file_, "garbage");
    // The file was changed behind the store's back after b was saved, so the save has to look at
    // the disk again. As .broken is taken, this copy gets a number.
    EXPECT_TRUE(Store().SaveString(L"c", L"3"));
    EXPECT_EQ(ReadBytes(file_ + ".broken"), Bytes(broken.begin(), broken.end()));
    EXPECT_EQ(ReadBytes(file_ + ".broken1"), (Bytes{'g', 'a', 'r', 'b', 'a', 'g', 'e'}));
}

TEST_F(SetupDataTest, FailedSaveIsReportedAndKeepsTheOtherSettings)
{
    EXPECT_TRUE(Store().SaveString(L"keep", L"me"));
    const Bytes before = ReadBytes(file_);
    // The settings file is read-only: it is not replaced.
    ASSERT_EQ(chmod(file_.c_str(), 0444), 0);
    EXPECT_FALSE(Store().SaveString(L"new", L"value"));
    EXPECT_EQ(ReadBytes(file_), before);
    EXPECT_NE(Log().find("]Could not write settings file "), std::string::npos);
    // Writable again, so that the next failure comes from the missing folder alone.
    ASSERT_EQ(chmod(file_.c_str(), 0644), 0);

    // No prefs folder at all.
    Path::SetAlias(L"prefs", Wide(home_ + "/missing/folder").c_str());
    EXPECT_FALSE(Store().SaveString(L"new", L"value"));
    Path::SetAlias(L"prefs", Wide(prefs_).c_str());
    std::wstring text;
    // Neither failed save may cost the setting that was stored before.
    EXPECT_TRUE(Store().ReadString(L"keep", text));
    EXPECT_EQ(text, L"me");
}

TEST_F(SetupDataTest, ReadsUtf16BigEndianFiles)
{
    // The two escaped bytes are é in UTF-8, which Wide turns into one character. All characters
    // here fit in 16 bits, so the loop needs no surrogates.
    const std::string xml = "<Settings><ENTRY KEY=\"k\" DATA=\"\xC3\xA9\"/></Settings>";
    const std::wstring wide = Wide(xml);
    Bytes bytes{0xFE, 0xFF};
    for (wchar_t c : wide)
    {
        bytes.push_back(static_cast<unsigned char>(c >> 8));
        bytes.push_back(static_cast<unsigned char>(c & 0xFF));
    }
    WriteBytes(file_, bytes);
    std::wstring text;
    EXPECT_TRUE(Store().ReadString(L"k", text));
    EXPECT_EQ(text, L"\u00E9");
}

TEST_F(SetupDataTest, DeeplyNestedFileIsRefusedAndKeptAside)
{
    // 60,000 nested elements (180 kB) overflowed the parser's stack at every start.
    std::string nested = "<Settings>";
    // No element is closed, so the file is also malformed. The message checked below shows that it
    // was the depth limit that stopped the parser.
    for (int i = 0; i < 60000; ++i)
        nested += "<a>";
    WriteText(file_, nested);
    std::wstring text;
    EXPECT_FALSE(Store().ReadString(L"a", text));
    EXPECT_NE(Log().find("refused: elements nested deeper than 256 levels"), std::string::npos);
    EXPECT_TRUE(Store().SaveString(L"b", L"2"));
    // The file is kept whole, all 180,010 bytes of it, not just the part read before the refusal.
    EXPECT_EQ(ReadBytes(file_ + ".broken").size(), nested.size());
    EXPECT_TRUE(Store().ReadString(L"b", text));
}

TEST_F(SetupDataTest, UnpairedSurrogateCostsOneCharacterAndIsLoggedWithItsOffset)
{
    // UTF-16LE: mark, then the text with a lone high surrogate in the value.
    const std::wstring before = L"<Settings><ENTRY KEY=\"k\" DATA=\"a";
    const std::wstring after = L"b\"/></Settings>";
    Bytes bytes{0xFF, 0xFE};
    auto put = [&bytes](unsigned unit)
    {
        bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
        bytes.push_back(static_cast<unsigned char>(unit >> 8));
    };
    for (wchar_t c : before)
        put(static_cast<unsigned>(c));
    // Counted from the start of the file, mark included: 2 bytes plus 32 characters of 2 bytes
    // each give 66.
    const size_t offset = bytes.size();
    // A high surrogate must be followed by a low one, but the next unit is the letter b. Only the
    // lone unit is replaced; b must survive.
    put(0xD800);
    for (wchar_t c : after)
        put(static_cast<unsigned>(c));
    WriteBytes(file_, bytes);
    std::wstring text;
    ASSERT_TRUE(Store().ReadString(L"k", text));
    EXPECT_EQ(text, L"a\uFFFDb");
    EXPECT_NE(Log().find("surrogate at byte " + std::to_string(offset) + " replaced by U+FFFD"),
              std::string::npos)
        << Log();
}

TEST_F(SetupDataTest, OverriddenNameChoosesAnotherFile)
{
    // Replaces the part of the file name before _settings.xml. It is called before the first save,
    // so the default file is never created.
    Store().OverrideDefaultName(L"Tessa");
    EXPECT_TRUE(Store().SaveInt(L"x", 1));
    EXPECT_TRUE(std::filesystem::exists(prefs_ + "/Tessa_settings.xml"));
    EXPECT_FALSE(std::filesystem::exists(file_));
}
} // namespace
