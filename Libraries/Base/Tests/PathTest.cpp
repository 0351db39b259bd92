/*
 * Checks how path texts are expanded through aliases, folded to a canonical form, made relative,
 * shortened for display and matched against the disk. The fixture registers a small chain of
 * aliases before each test, so the tables can state full expected paths. Aliases are set through
 * static calls on Path, and a test that needs more of them adds names of its own. Tests that touch
 * the disk create their files under home_ and turn that narrow path into a wide one first.
 */
#include "Testing/TempHome.h"

#include "Framework/Dir.h"
#include "Framework/FileType.h"
#include "Framework/Path.h"

#include <algorithm>

namespace
{
class PathTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        Path::SetAlias(L"res", L"/A/Contents/Resources");
        // Defined through res, so expanding it takes two steps. The folder has no trailing slash,
        // yet shaders:x.cg must come out as .../Shaders/CG/x.cg, so the expansion supplies the
        // separator.
        Path::SetAlias(L"shaders", L"res:Shaders/CG");
        Path::SetAlias(L"bitmap", L"res:bitmaps/");
    }
};

TEST_F(PathTest, ExpandsAliasChainsAndLeavesUnknownPrefixes)
{
    // A colon alone does not make an alias: a drive letter, a URL scheme and the # names come back
    // unchanged, backslashes included, because no alias of that name is set.
    const struct
    {
        const wchar_t* text;
        const wchar_t* expanded;
    } cases[] = {
        {L"shaders:x.cg", L"/A/Contents/Resources/Shaders/CG/x.cg"},
        {L"res:skin/a.png", L"/A/Contents/Resources/skin/a.png"},
        {L"nosuchalias:file.txt", L"nosuchalias:file.txt"},
        {L"C:\\clips\\a.mov", L"C:\\clips\\a.mov"},
        {L"http://example.org/x", L"http://example.org/x"},
        {L"#camera:0", L"#camera:0"},
        {L"/plain/path", L"/plain/path"},
        {L"", L""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(Path(c.text).GetPath(), c.expanded) << testing::PrintToString(std::wstring(c.text));
}

TEST_F(PathTest, SettingAnAliasAgainReplacesItsFolder)
{
    Path::SetAlias(L"twice", L"/first");
    Path::SetAlias(L"twice", L"/second");
    EXPECT_STREQ(Path::resolveAlias(L"twice"), L"/second");
    EXPECT_STREQ(Path(L"twice:f").GetPath(), L"/second/f");
    EXPECT_EQ(Path::resolveAlias(L"Twice"), nullptr); // names are case-sensitive
}

TEST_F(PathTest, AliasCycleDoesNotHang)
{
    // Each alias leads to the other, so a plain expansion of loopa:z would never end. The test
    // asks only for an end and a non-null text; which text comes back is left open.
    Path::SetAlias(L"loopa", L"loopb:x");
    Path::SetAlias(L"loopb", L"loopa:y");
    EXPECT_NE(Path(L"loopa:z").GetPath(), nullptr);
}

TEST_F(PathTest, CanonicalFormFoldsDotDotAndKeepsDot)
{
    // A .. removes the folder before it and is dropped when there is none, so ../x gives x. Double
    // slashes collapse, a trailing slash goes, and backslashes turn into slashes except for the
    // leading pair of a server name. Aliases expand first: in shaders:../x.cg the .. removes CG.
    const struct
    {
        const wchar_t* text;
        const wchar_t* canonical;
    } cases[] = {
        {L"/a/b/../x//y/./z", L"/a/x/y/./z"},
        {L"../x", L"x"},
        {L"", L""},
        {L"/", L""},
        {L"\\\\server\\share\\..\\d", L"\\\\server/d"},
        {L"a\\b/c", L"a/b/c"},
        {L"/a/..", L""},
        {L"shaders:../x.cg", L"/A/Contents/Resources/Shaders/x.cg"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(Path(c.text).GetCanonicalForm(), c.canonical)
            << testing::PrintToString(std::wstring(c.text));
    EXPECT_STREQ(Path(L"/a/b/clip.final.mov").GetName(), L"clip.final.mov");
    EXPECT_STREQ(Path(L"name").GetName(), L"name");
}

TEST_F(PathTest, RelativePathFromTheBaseFolder)
{
    const struct
    {
        const wchar_t* path;
        const wchar_t* base;
        const wchar_t* relative;
    } cases[] = {
        {L"/Media/Clips/A.mov", L"/Media/project.xml", L"clips/a.mov"},
        {L"/media/b/x.png", L"/media/c/project.xml", L"../b/x.png"},
        {L"/media/b/x.png", L"/media/c/d/project.xml", L"../../b/x.png"},
        {L"/x.png", L"/media/c/project.xml", L"../../x.png"},
        // Whole folder names only: /a/bc is not inside /a/b.
        {L"/a/bc/x", L"/a/b/project.xml", L"../bc/x"},
        {L"/a/b/x", L"/a/bc/project.xml", L"../b/x"},
    };
    for (const auto& c : cases)
    {
        // A named object, so that it outlives the raw pointer taken from it. The temporary base is
        // gone before the comparison.
        const Path path(c.path);
        const wchar_t* result = path.GetRelativePath(Path(c.base), L'/');
        ASSERT_NE(result, nullptr);
        EXPECT_STREQ(result, c.relative) << testing::PrintToString(std::wstring(c.path));
    }
}

TEST_F(PathTest, DisplayStringShortensTheMiddle)
{
    EXPECT_EQ(Path(L"C:\\short\\x").GetPathDisplayString(40), L"C:/short/x");
    const Path longPath(L"/Users/someone/Movies/Performance/Clips/final.mov");
    const std::wstring shown = longPath.GetPathDisplayString(30);
    // Folders are dropped whole. This text has 28 characters; keeping /Movies as well would make
    // 35, over the limit of 30.
    EXPECT_EQ(shown, L"/Users/someone/.../final.mov");
    EXPECT_LE(shown.size(), 31u);
    // No separator at all: the last characters.
    EXPECT_EQ(Path(L"abcdefghijklmnopqrstuvwxyz").GetPathDisplayString(5), L"vwxyz");
    // A tail too long for any candidate: the last characters, unchanged.
    EXPECT_EQ(Path(L"/a/verylongfilename.mov").GetPathDisplayString(8), L"name.mov");
}

TEST_F(PathTest, FileTypesOfPseudoPathsFoldersAndFiles)
{
    EXPECT_EQ(Path(L"#camera:FaceTime").GetFileType(), FILETYPE_CAMERA);
    EXPECT_EQ(Path(L"#networkstream:host").GetFileType(), FILETYPE_NETWORKSTREAM);
    EXPECT_EQ(Path(Wide(home_)).GetFileType(), FILETYPE_DIRECTORY);
    // The extension does not decide alone: a .png that does not exist has no known type.
    EXPECT_EQ(Path(Wide(home_ + "/missing.png")).GetFileType(), FILETYPE_UNKNOWN);
    WriteText(home_ + "/Clip.MP4", "x");
    EXPECT_EQ(Path(Wide(home_ + "/Clip.MP4")).GetFileType(), FILETYPE_MPEG);

    EXPECT_TRUE(Path(Wide(home_)).IsDirectory());
    EXPECT_TRUE(Path(Wide(home_ + "/Clip.MP4")).IsFile());
    EXPECT_FALSE(Path(L"nosuchalias:x").Exists());
}

TEST_F(PathTest, DirectoryToFileAppendsTheNameToAFolder)
{
    WriteText(home_ + "/a.txt", "x");
    Path folder(Wide(home_));
    // A name with a leading slash is refused and the text stays as it was.
    EXPECT_FALSE(folder.DirectoryToFile(L"/a.txt"));
    EXPECT_EQ(folder.GetText(), Wide(home_));
    EXPECT_TRUE(folder.DirectoryToFile(L"a.txt"));
    EXPECT_EQ(folder.GetText(), Wide(home_ + "/a.txt"));

    Path file(Wide(home_ + "/a.txt"));
    EXPECT_FALSE(file.DirectoryToFile(L"b.txt"));
    EXPECT_EQ(file.GetText(), Wide(home_ + "/a.txt"));

    Path slash(Wide(home_ + "/"));
    // False does not mean unchanged: the name was appended, without a second slash, but no such
    // file exists.
    EXPECT_FALSE(slash.DirectoryToFile(L"missing.txt"));
    EXPECT_EQ(slash.GetText(), Wide(home_ + "/missing.txt"));
}

TEST_F(PathTest, EqualityComparesExpandedForms)
{
    Path::SetAlias(L"home", Wide(home_).c_str());
    EXPECT_TRUE(Path(L"home:x") == Path(Wide(home_ + "/x")));
    EXPECT_FALSE(Path(L"home:x") == Path(Wide(home_ + "/y")));
}

TEST_F(PathTest, DirListsMatchingEntriesAndNothingForAFile)
{
    WriteText(home_ + "/a.xml", "x");
    WriteText(home_ + "/b.txt", "x");
    Dir dir(Path(Wide(home_)));
    EXPECT_EQ(dir.GetContent(L"*.xml"), 1);
    ASSERT_EQ(dir.GetCount(), 1);
    // The iterator belongs to the caller and starts on the first entry.
    I_Iterator<Path>* it = dir.GetIterator();
    EXPECT_EQ(it->CurrentItem()->GetText(), Wide(home_ + "/a.xml"));
    delete it;
    // A null pattern takes every entry, and a.xml from the call before is not counted twice.
    EXPECT_EQ(dir.GetContent(nullptr), 3); // a.xml, b.txt and the .config folder

    Dir fileDir(Path(Wide(home_ + "/a.xml")));
    EXPECT_EQ(fileDir.GetContent(L"*"), 0);
    EXPECT_EQ(fileDir.GetCount(), 0);

    Dir* parent = Path(Wide(home_ + "/a.xml")).GetDir();
    EXPECT_STREQ(parent->GetPath().GetPath(), Wide(home_).c_str());
    delete parent;
}
} // namespace
