/*
 * Tests a registry service that keeps text values in a preference file named after its domain,
 * below a temporary home. SetData writes to disk at once, so a second object initialized with the
 * same domain reads the values back. Init has to give the object its domain before either call
 * works.
 */
#include "Testing/TempHome.h"

#include "SystemAdapters/OSX/OSXRegistryService.h"

namespace
{
class OSXRegistryServiceTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        // The base class prepares the temporary home, so it has to run before Init.
        TempHomeTest::SetUp();
        registry_.Init(L"com.zentil.morvane");
    }
    OSXRegistryService registry_;
};

TEST_F(OSXRegistryServiceTest, StoresTextValuesOnDiskAtOnce)
{
    std::wstring value = L"untouched";
    EXPECT_FALSE(registry_.GetData(L"never", value, L""));
    // A failed read leaves the caller's text as it was.
    EXPECT_EQ(value, L"untouched");

    EXPECT_TRUE(registry_.SetData(L"LastProject", L"/Users/x/Show \u00E9\U0001F600.xml"));
    // The tab, the newline and the backslash have to survive the file format, in the key as well
    // as in the value.
    EXPECT_TRUE(registry_.SetData(L"multi\tline", L"a\nb\\c"));
    EXPECT_TRUE(std::filesystem::exists(prefs_ + "/com.zentil.morvane.prefs"));

    // A second service object (another run) sees the values.
    OSXRegistryService other;
    other.Init(L"com.zentil.morvane");
    EXPECT_TRUE(other.GetData(L"LastProject", value, L""));
    EXPECT_EQ(value, L"/Users/x/Show \u00E9\U0001F600.xml");
    EXPECT_TRUE(other.GetData(L"multi\tline", value, L""));
    EXPECT_EQ(value, L"a\nb\\c");
}

TEST_F(OSXRegistryServiceTest, DeleteStoresASingleSpace)
{
    EXPECT_TRUE(registry_.SetData(L"k", L"v"));
    EXPECT_TRUE(registry_.DeleteData(L"k"));
    std::wstring value;
    // The key stays after a delete, so a reader gets success and a space, not a failure.
    EXPECT_TRUE(registry_.GetData(L"k", value, L""));
    EXPECT_EQ(value, L" ");
}

TEST_F(OSXRegistryServiceTest, EmptyTextsFailOrWriteNothing)
{
    EXPECT_TRUE(registry_.SetData(L"k", L"v"));
    // Reports success but keeps the old value "v".
    EXPECT_TRUE(registry_.SetData(L"k", L""));
    std::wstring value;
    EXPECT_TRUE(registry_.GetData(L"k", value, L""));
    EXPECT_EQ(value, L"v");
    EXPECT_FALSE(registry_.SetData(L"", L"v"));

    OSXRegistryService noDomain;
    EXPECT_FALSE(noDomain.SetData(L"k", L"v"));
    EXPECT_FALSE(noDomain.GetData(L"k", value, L""));
}

TEST_F(OSXRegistryServiceTest, ReadsAnotherDomainByName)
{
    OSXRegistryService other;
    other.Init(L"com.zentil.tessaplanar");
    EXPECT_TRUE(other.SetData(L"Mode", L"1"));
    std::wstring value;
    EXPECT_FALSE(registry_.GetData(L"Mode", value, L""));
    // The third argument reads from the named domain for this call in place of the object's own.
    EXPECT_TRUE(registry_.GetData(L"Mode", value, L"com.zentil.tessaplanar"));
    EXPECT_EQ(value, L"1");
}

TEST_F(OSXRegistryServiceTest, DomainsCannotNameFilesOutsideThePrefsFolder)
{
    std::wstring value;
    EXPECT_FALSE(registry_.GetData(L"k", value, L"../../etc/passwd"));
    OSXRegistryService bad;
    bad.Init(L"../escape");
    EXPECT_FALSE(bad.SetData(L"k", L"v"));
    EXPECT_FALSE(std::filesystem::exists(home_ + "/.config/escape.prefs"));
}

TEST_F(OSXRegistryServiceTest, LongValuesAreCutAtACharacterBoundary)
{
    // In UTF-8 the first accented character would take bytes 8191 and 8192. It does not fit whole,
    // so the stored text ends after the 8190 letters.
    const std::wstring value = std::wstring(8190, L'a') + L"\u00E9\u00E9";
    EXPECT_TRUE(registry_.SetData(L"long", value));
    std::wstring back;
    EXPECT_TRUE(registry_.GetData(L"long", back, L""));
    EXPECT_EQ(back, std::wstring(8190, L'a'));
}
} // namespace
