/*
 * Checks the file system adapter and the files it opens, using real files under a temporary home
 * folder: media types, path splitting, creating and listing folders, copying, and reading and
 * writing text. The fixture's helpers take narrow UTF-8 paths and the adapter takes wide ones, so
 * paths go through Wide() on their way to it. Files opened for writing sit in an inner block,
 * because they must be closed before their bytes are read back. Two tests replace state shared by
 * the whole process, the content probe and the file system instance, and put the former value back
 * as their last step.
 */
#include "Testing/TempHome.h"

#include "Framework/FileType.h"
#include "Framework/T_SimpleList.h"
#include "System/ZelFile.h"

#include <algorithm>
#include <memory>
#include <sys/stat.h>

namespace
{
using Bytes = std::vector<unsigned char>;

class WXWSysFileSystemTest : public TempHomeTest
{
protected:
    WXWSysFileSystem fs_;

    // Returns the full paths of the matching entries. They are sorted because a folder has no
    // fixed reading order. The iterator belongs to the caller and is deleted here.
    std::vector<std::wstring> List(const std::wstring& dir, const wchar_t* filter)
    {
        std::vector<std::wstring> names;
        T_SimpleListIterator<Path>* it = fs_.GetDirContent(dir.c_str(), filter);
        for (; !it->IsDone(); it->Next())
            names.push_back(it->CurrentItem()->GetText());
        delete it;
        std::sort(names.begin(), names.end());
        return names;
    }

    // ok tells whether the file was opened and read. The text starts as "unset" so that a read
    // which leaves it untouched is not mistaken for an empty file.
    std::wstring ReadText(const std::string& path, bool& ok)
    {
        std::unique_ptr<ZelFile> file(fs_.CreateZelFile(Wide(path).c_str(), L"rb"));
        std::wstring text = L"unset";
        ok = file && file->GetTextContent(text);
        return text;
    }
};

TEST_F(WXWSysFileSystemTest, ClassifiesMediaByExtensionIgnoringCase)
{
    // In /m.dir/noext the dot belongs to the folder, so the file has no extension. A null path
    // gives the unknown type.
    const struct
    {
        const wchar_t* path;
        int type;
    } cases[] = {
        {L"/m/CLIP.MP4", FILETYPE_MPEG},      {L"/m/clip.mp4", FILETYPE_MPEG},
        {L"/m/clip.Mp4", FILETYPE_MPEG},      {L"/m/scene.qtz", FILETYPE_COMPOSITION},
        {L"/m/model.obj", FILETYPE_OBJ},      {L"/m/song.aiff", FILETYPE_AIFF},
        {L"/m/notes.txt", FILETYPE_UNKNOWN},  {L"/m/noextension", FILETYPE_UNKNOWN},
        {L"/m/a.jpeg", FILETYPE_JPEG},        {L"/m/a.JPG", FILETYPE_JPEG},
        {L"/m/a.bmp", FILETYPE_BMP},          {L"/m/a.gif", FILETYPE_GIF},
        {L"/m/a.png", FILETYPE_PNG},          {L"/m/a.avi", FILETYPE_AVI},
        {L"/m/a.mov", FILETYPE_QUICKTIME},    {L"/m/a.m2ts", FILETYPE_MPEG},
        {L"/m/a.wmv", FILETYPE_WINDOWSMEDIA}, {L"/m/a.swf", FILETYPE_FLASH},
        {L"/m/a.flac", FILETYPE_FLAC},        {L"/m/a.wav", FILETYPE_WAV},
        {L"/m/a.aif", FILETYPE_AIFF},         {L"/m/a.ape", FILETYPE_APE},
        {L"/m/a.wma", FILETYPE_WMA},          {L"/m/a.ogg", FILETYPE_OGG},
        {L"/m/a.mp3", FILETYPE_MP3},          {L"/m.dir/noext", FILETYPE_UNKNOWN},
        {L"/m/a.webm", FILETYPE_MPEG},        {L"/m/a.WebM", FILETYPE_MPEG},
        {L"/m/a.ogv", FILETYPE_MPEG},         {L"/m/a.mxf", FILETYPE_MPEG},
        {L"/m/a.3gp", FILETYPE_MPEG},         {L"/m/a.nut", FILETYPE_MPEG},
        {L"/m/a.y4m", FILETYPE_MPEG},         {L"/m/a.qt", FILETYPE_QUICKTIME},
        {L"/m/a.divx", FILETYPE_AVI},         {L"/m/a.dvr-ms", FILETYPE_WINDOWSMEDIA},
        {nullptr, FILETYPE_UNKNOWN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fs_.GetMimeType(c.path), c.type)
            << testing::PrintToString(std::wstring(c.path ? c.path : L"null"));
}

// The content probe answers only for what the table does not know, and what it says stands.
TEST_F(WXWSysFileSystemTest, AsksTheContentProbeOnlyAboutExtensionsTheTableDoesNotKnow)
{
    // A static local can be used in the lambda without a capture, and a lambda without captures
    // still converts to a plain function pointer. It outlives the test, hence the clear() before
    // use.
    static std::vector<std::wstring> asked;
    asked.clear();
    const SysFileSystem::ContentProbe previous = SysFileSystem::GetContentProbe();
    SysFileSystem::SetContentProbe(
        [](const wchar_t* path) -> int
        {
            asked.push_back(path);
            return FILETYPE_MPEG;
        });
    EXPECT_EQ(fs_.GetMimeType(L"/m/clip.video"), FILETYPE_MPEG);
    EXPECT_EQ(fs_.GetMimeType(L"/m/clip"), FILETYPE_MPEG);
    EXPECT_EQ(fs_.GetMimeType(L"/m/a.png"), FILETYPE_PNG);
    EXPECT_EQ(fs_.GetMimeType(L"/m/a.wma"), FILETYPE_WMA);
    EXPECT_EQ(fs_.GetMimeType(L""), FILETYPE_UNKNOWN);
    EXPECT_EQ(fs_.GetMimeType(nullptr), FILETYPE_UNKNOWN);
    // Two of the six paths reach the probe: the table settles png and wma, and an empty or null
    // path is answered without asking.
    EXPECT_EQ(asked, (std::vector<std::wstring>{L"/m/clip.video", L"/m/clip"}));
    SysFileSystem::SetContentProbe(nullptr);
    EXPECT_EQ(fs_.GetMimeType(L"/m/clip.video"), FILETYPE_UNKNOWN);
    SysFileSystem::SetContentProbe(previous);
}

TEST_F(WXWSysFileSystemTest, SplitsPathsIntoFolderNameAndVolume)
{
    // Only the last extension is taken off the name, and the folder comes back without a trailing
    // separator.
    EXPECT_STREQ(fs_.GetName(L"/a/b/clip.final.mov"), L"clip.final");
    EXPECT_STREQ(fs_.GetDirPath(L"/a/b/clip.final.mov"), L"/a/b");
    EXPECT_STREQ(fs_.GetDirPath(L"/a/b/c.txt"), L"/a/b");
    EXPECT_STREQ(fs_.GetName(L"/a/b/c.txt"), L"c");
    EXPECT_STREQ(fs_.GetVolume(L"/a/b/c.txt"), L"");
    EXPECT_EQ(fs_.GetPathSeparator(), L'/');
}

TEST_F(WXWSysFileSystemTest, TellsFilesFromFoldersFromNothing)
{
    WriteText(home_ + "/f", "x");
    // The answer is 1 for a folder, 0 for a file and 2 when nothing is there, which includes a
    // null path.
    EXPECT_EQ(fs_.GetFileType(Wide(home_).c_str()), 1);
    EXPECT_EQ(fs_.GetFileType(Wide(home_ + "/f").c_str()), 0);
    EXPECT_EQ(fs_.GetFileType(Wide(home_ + "/none").c_str()), 2);
    EXPECT_EQ(fs_.GetFileType(nullptr), 2);
    // Names outside ASCII reach the file system as UTF-8.
    WriteText(home_ + "/caf\xC3\xA9 \xF0\x9F\x98\x80.txt", "x");
    EXPECT_EQ(fs_.GetFileType(Wide(home_ + "/caf\xC3\xA9 \xF0\x9F\x98\x80.txt").c_str()), 0);
}

// Records the folders it is asked to create, in order.
class RecordingFileSystem : public WXWSysFileSystem
{
public:
    // Still creates the folder, because the next inner one needs it. CreateDirRecursive() reaches
    // this override for each level it makes.
    bool CreateDir(const wchar_t* path) override
    {
        created.push_back(path);
        return WXWSysFileSystem::CreateDir(path);
    }
    std::vector<std::wstring> created;
};

TEST_F(WXWSysFileSystemTest, CreatesMissingFoldersOuterFirst)
{
    auto* recording = new RecordingFileSystem();
    std::shared_ptr<SysFileSystem> previous = SysFileSystem::instance_();
    // The shared pointer now owns the recording object, so it is not deleted by hand; restoring
    // the former instance at the end destroys it. Until then previous keeps the former one alive.
    SysFileSystem::instance_().reset(recording);
    const std::wstring root = Wide(home_);
    EXPECT_TRUE(recording->CreateDirRecursive((root + L"/x/y/../y/z").c_str()));
    // The ".." is resolved before folders are made, so y is asked for once. The root exists
    // already and is not asked for.
    EXPECT_EQ(recording->created,
              (std::vector<std::wstring>{root + L"/x/", root + L"/x/y/", root + L"/x/y/z/"}));
    EXPECT_TRUE(recording->CreateDir((root + L"/x").c_str())); // already there

    WriteText(home_ + "/plain", "x");
    // A plain file stands where the outer folder would have to be, so nothing can be made below
    // it.
    EXPECT_FALSE(recording->CreateDirRecursive((root + L"/plain/y").c_str()));
    SysFileSystem::instance_() = previous;
}

TEST_F(WXWSysFileSystemTest, ListsMatchingEntriesIncludingHiddenOnes)
{
    std::filesystem::create_directories(home_ + "/d/sub.xml");
    WriteText(home_ + "/d/a.xml", "x");
    WriteText(home_ + "/d/b.txt", "x");
    WriteText(home_ + "/d/.c.xml", "x");
    const std::wstring d = Wide(home_ + "/d");
    // A folder whose name matches is listed like a file, here sub.xml.
    EXPECT_EQ(List(d, L"*.xml"), (std::vector<std::wstring>{d + L"/.c.xml", d + L"/a.xml", d + L"/sub.xml"}));
    // The separator is added even when the folder already ends in one, so the listed path has two.
    EXPECT_EQ(List(d + L"/", L"*.txt"), (std::vector<std::wstring>{d + L"//b.txt"}));
    // An empty filter lets everything through: the subfolder, two plain files and the hidden one.
    EXPECT_EQ(List(d, L"").size(), 4u);
    // A missing folder must still give an iterator, one that is done at once, since List() uses it
    // without a null test.
    EXPECT_TRUE(List(d + L"/missing", L"*").empty());
}

TEST_F(WXWSysFileSystemTest, RenamesCopiesAndRemovesFiles)
{
    const std::wstring a = Wide(home_ + "/a"), b = Wide(home_ + "/b"), c = Wide(home_ + "/c");
    WriteText(home_ + "/a", "first");
    WriteText(home_ + "/b", "second");
    // The last argument decides about an existing target: false keeps it and fails, true replaces
    // its content.
    EXPECT_FALSE(fs_.CopyFile(a.c_str(), b.c_str(), false));
    EXPECT_EQ(ReadBytes(home_ + "/b"), (Bytes{'s', 'e', 'c', 'o', 'n', 'd'}));
    EXPECT_TRUE(fs_.CopyFile(a.c_str(), b.c_str(), true));
    EXPECT_EQ(ReadBytes(home_ + "/b"), (Bytes{'f', 'i', 'r', 's', 't'}));
    WriteText(home_ + "/c", "third");
    // Rename has no such switch: the existing file a is replaced by c.
    EXPECT_TRUE(fs_.Rename(c.c_str(), a.c_str()));
    EXPECT_EQ(ReadBytes(home_ + "/a"), (Bytes{'t', 'h', 'i', 'r', 'd'}));
    EXPECT_EQ(fs_.GetFileType(c.c_str()), 2);
    EXPECT_TRUE(fs_.RemoveFile(a.c_str()));
    // Once the file is gone, removing and renaming it return false and opening it for reading
    // returns null.
    EXPECT_FALSE(fs_.RemoveFile(a.c_str()));
    EXPECT_FALSE(fs_.Rename(a.c_str(), c.c_str()));
    EXPECT_EQ(fs_.CreateZelFile(a.c_str(), L"rb"), nullptr);
}

TEST_F(WXWSysFileSystemTest, ReadsTextByItsByteOrderMark)
{
    // FF FE at the start selects little-endian UTF-16 and FE FF big-endian; other content is read
    // as UTF-8, where a mark is kept as U+FEFF. The astral case is the pair D83D DE00: 0x10000 +
    // (0x3D << 10) + 0x200 = 0x1F600. A zero character ends the text early in both encodings.
    const struct
    {
        const char* name;
        Bytes bytes;
        std::wstring text;
    } cases[] = {
        {"empty", {}, L""},
        {"utf-8", {0x61, 0x62, 0x63}, L"abc"},
        {"utf-16le", {0xFF, 0xFE, 0x61, 0x00}, L"a"},
        {"utf-16be", {0xFE, 0xFF, 0x00, 0x61}, L"a"},
        {"utf-16le astral", {0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE, 0x21, 0x00}, L"\U0001F600!"},
        {"utf-16le stops at nul", {0xFF, 0xFE, 0x61, 0x00, 0x00, 0x00, 0x62, 0x00}, L"a"},
        {"utf-8 mark stays", {0xEF, 0xBB, 0xBF, 0x61}, L"\uFEFFa"},
        {"bad utf-8 byte", {0x61, 0xFF, 0x62}, L"a?b"},
        {"utf-8 stops at zero byte", {0x61, 0x00, 0x62}, L"a"},
        // A broken UTF-16 character costs that character only.
        {"utf-16le unpaired low surrogate", {0xFF, 0xFE, 0x61, 0x00, 0x00, 0xDC}, L"a\uFFFD"},
        {"utf-16be unpaired high surrogate", {0xFE, 0xFF, 0xD8, 0x00, 0x00, 0x62}, L"\uFFFDb"},
        {"utf-16le odd last byte", {0xFF, 0xFE, 0x61, 0x00, 0x62}, L"a\uFFFD"},
    };
    for (const auto& c : cases)
    {
        WriteBytes(home_ + "/t", c.bytes);
        bool ok = false;
        EXPECT_EQ(ReadText(home_ + "/t", ok), c.text) << c.name;
        // Damaged text still counts as read: a bad character is replaced and the call succeeds.
        EXPECT_TRUE(ok) << c.name;
    }
}

// A folder opens for reading on Linux and reads as garbage; opening a pipe waits for a writer.
// Neither is a document: both are refused at once.
TEST_F(WXWSysFileSystemTest, RefusesFoldersAndPipesAsFiles)
{
    const std::string folder = home_ + "/folder.xml";
    const std::string pipe = home_ + "/pipe.xml";
    ASSERT_TRUE(fs_.CreateDir(Wide(folder).c_str()));
    // No process opens the other end, so a blocking open of this pipe would hang the test instead
    // of failing it.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& path : {folder, pipe})
    {
        std::unique_ptr<ZelFile> file(fs_.CreateZelFile(Wide(path).c_str(), L"rb"));
        EXPECT_EQ(file, nullptr) << path;
    }
}

TEST_F(WXWSysFileSystemTest, WritesUtf16LeTextThatReadsBackWhole)
{
    const std::string path = home_ + "/doc.xml";
    // The %d and %ls inside the text show that Puts() writes it as it is and does not treat it as
    // a format.
    const std::wstring text = L"<a v=\"\u00E9\u20AC\U0001F600\">%d %ls</a>\n";
    {
        std::unique_ptr<ZelFile> file(fs_.CreateZelFile(Wide(path).c_str(), L"wb"));
        ASSERT_TRUE(file);
        const unsigned char mark[2] = {0xFF, 0xFE};
        // Write() returns the number of items, here one item of two bytes. Puts() and Printf()
        // return 1 for success, not a length.
        EXPECT_EQ(file->Write(mark, 2, 1), 1u);
        EXPECT_EQ(file->Puts(text.c_str()), 1);
        EXPECT_EQ(file->Printf(L"%d-%ls", 42, L"x"), 1);
    }
    const Bytes bytes = ReadBytes(path);
    // Mark, two bytes per character below U+10000, four for the astral one.
    EXPECT_EQ(bytes.size(), 2 + 2 * (text.size() - 1) + 4 + 2 * 4);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xFE);
    EXPECT_EQ(bytes[2], '<');
    EXPECT_EQ(bytes[3], 0);
    bool ok = false;
    EXPECT_EQ(ReadText(path, ok), text + L"42-x");
    EXPECT_TRUE(ok);
}

TEST_F(WXWSysFileSystemTest, PrintfCutsLongOutputButPutsDoesNot)
{
    const std::wstring big(20000, L'x');
    const std::string path = home_ + "/big";
    {
        std::unique_ptr<ZelFile> file(fs_.CreateZelFile(Wide(path).c_str(), L"wb"));
        ASSERT_TRUE(file);
        EXPECT_EQ(file->Printf(L"%ls", big.c_str()), 1);
    }
    // Output stops after 16383 characters of two bytes each, 32766 bytes. Printf() still returned
    // 1, so the caller does not learn of the cut.
    EXPECT_EQ(ReadBytes(path).size(), 16383u * 2);
    {
        // Opening with "wb" again empties the file, so the count at the end covers the text from
        // Puts() alone.
        std::unique_ptr<ZelFile> file(fs_.CreateZelFile(Wide(path).c_str(), L"wb"));
        EXPECT_EQ(file->Puts(big.c_str()), 1);
        // Tell() counts bytes, not characters: 20000 * 2. Seek() returns 0 for success, and moving
        // back to the start does not shorten the file.
        EXPECT_EQ(file->Tell(), 40000);
        EXPECT_EQ(file->Seek(0, SEEK_SET), 0);
        EXPECT_EQ(file->Tell(), 0);
    }
    EXPECT_EQ(ReadBytes(path).size(), 40000u);
}
} // namespace
