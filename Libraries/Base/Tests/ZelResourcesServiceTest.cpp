/*
 * Runs the resource service against zip archives that a Python script writes into a temporary home
 * folder. The fixture installs a new service for each test, points the alias res at that folder
 * and adds first.zip. A res: path then means an archive entry if the service knows it, and
 * otherwise a file in the folder. The tests query, list, read and decode through that one service,
 * and some add further archives, a few of them patched byte by byte first.
 */
#include "Testing/TempHome.h"

#include "Framework/Dir.h"
#include "Framework/ZelBitmap.h"
#include "Framework/ZelResourcesService.h"
#include "SystemAdapters/OSX/OSXBlitterService.h"

#include <wx/image.h>
#include <wx/stream.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace
{
// Writes archives with Python's zipfile; the entries are given as Python literals.
const char* const kMakeArchives = R"PY(
import struct, sys, zipfile, zlib

def png(width, height, rgb):
    raw = b''.join(b'\x00' + bytes(rgb) * width for _ in range(height))
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))

folder = sys.argv[1]
with zipfile.ZipFile(folder + '/first.zip', 'w') as z:
    z.writestr(zipfile.ZipInfo('skin/'), b'')
    z.writestr('skin/a.png', png(3, 2, (255, 0, 0)), compress_type=zipfile.ZIP_DEFLATED)
    z.writestr('skin/sub/b.PNG', png(1, 1, (0, 255, 0)))
    z.writestr('skin\\c.txt', b'backslash')
    z.writestr('skin/readme.txt', b'x')
    z.writestr('text/utf16.txt', b'\xff\xfeA\x00')
    z.writestr('text/ab.txt', b'AB')
    z.writestr('text/big.txt', b'0123456789' * 5000, compress_type=zipfile.ZIP_DEFLATED)
with zipfile.ZipFile(folder + '/second.zip', 'w') as z:
    z.writestr('skin/a.png', b'not the first')
    z.writestr('only/second.txt', b'2')
)PY";

class ZelResourcesServiceTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        // Comes first because the lines below need home_; TearDown goes in the reverse order.
        TempHomeTest::SetUp();
        WriteText(home_ + "/make.py", kMakeArchives);
        // Writes both first.zip and second.zip; the second is added only by the test of archive
        // order.
        ASSERT_EQ(Run("python3 " + home_ + "/make.py " + home_), 0);
        service_ = new ZelResourcesService();
        ZelResourcesService::Install(service_);
        // Has to precede the first res: path. Files written into home_ later are reachable through
        // it too.
        Path::SetAlias(L"res", Wide(home_).c_str());
        service_->AddZipResourceFile(Path(L"res:first.zip"));
    }

    void TearDown() override
    {
        ZelResourcesService::Uninstall();
        TempHomeTest::TearDown();
    }

    // The answers are 0 for a file entry, 1 for a folder and 2 for an unknown name.
    int Type(const wchar_t* entry) { return service_->GetSysResourceType(Path(entry, true)); }

    std::string Bytes(const Path& path)
    {
        // Freed on return, which matters because an open resource stream keeps other threads out
        // of the service.
        std::unique_ptr<wxInputStream> stream(service_->CreateInputStream(path));
        // A marker distinct from "", so a failed open cannot pass for an empty entry.
        if (!stream)
            return "<null>";
        std::string out;
        char chunk[4096];
        while (true)
        {
            // Only a read of no bytes ends the loop; a short one does not. The 50,000-byte entry
            // needs at least 13 rounds.
            stream->Read(chunk, sizeof chunk);
            if (stream->LastRead() == 0)
                break;
            out.append(chunk, stream->LastRead());
        }
        return out;
    }

    ZelResourcesService* service_ = nullptr;
};

TEST_F(ZelResourcesServiceTest, AnswersFoldersFilesAndUnknownEntries)
{
    EXPECT_EQ(service_->GetSysResourceType(Path(L"skin/", false)), 1);
    EXPECT_EQ(service_->GetSysResourceType(Path(L"skin/a.png", false)), 0);
    // The archive has b.PNG only under skin/sub/, so this name is unknown.
    EXPECT_EQ(service_->GetSysResourceType(Path(L"skin/b.png", false)), 2);
    EXPECT_EQ(service_->GetSysResourceType(Path(L"Skin/a.png", false)), 2); // case-sensitive
    EXPECT_EQ(service_->GetSysResourceType(Path(L"", false)), 2);

    // A path is a resource path only when the archives know it.
    EXPECT_TRUE(Path(L"res:skin/a.png", true).IsResource());
    EXPECT_TRUE(Path(L"res:skin/a.png", true).IsFile());
    EXPECT_TRUE(Path(L"res:skin/", true).IsDirectory());
    // Unknown to the archives, the path falls back to the home folder, where there is no such file
    // either.
    EXPECT_FALSE(Path(L"res:skin/b.png", true).IsResource());
    EXPECT_FALSE(Path(L"res:skin/b.png", true).Exists());
    // The key inside the archive, without the alias.
    EXPECT_STREQ(Path(L"res:skin/a.png", true).GetPath(), L"skin/a.png");
}

TEST_F(ZelResourcesServiceTest, FirstAddedArchiveWinsAndMissingArchivesAddNothing)
{
    // Both archives hold skin/a.png. This one comes later, so it may add only/second.txt but not
    // replace the picture.
    service_->AddZipResourceFile(Path(L"res:second.zip"));
    service_->AddZipResourceFile(Path(L"res:missing.zip"));
    EXPECT_EQ(Bytes(Path(L"res:only/second.txt", true)), "2");
    EXPECT_NE(Bytes(Path(L"res:skin/a.png", true)), "not the first");
    // Skips the first byte of the PNG signature, 0x89, to reach its letters.
    EXPECT_EQ(Bytes(Path(L"res:skin/a.png", true)).substr(1, 3), "PNG");
}

TEST_F(ZelResourcesServiceTest, FindsEntriesStoredWithBackslashes)
{
    // The script stores this name as skin\c.txt, yet it is looked up with a forward slash.
    EXPECT_EQ(Type(L"res:skin/c.txt"), 0);
    EXPECT_EQ(Bytes(Path(L"res:skin/c.txt", true)), "backslash");
}

TEST_F(ZelResourcesServiceTest, ListsEntriesAtAnyDepthWithACaseBlindFilter)
{
    std::vector<std::wstring> keys;
    for (const Path& p : service_->GetDirContent(Path(L"res:skin/", true), L"*.PNG"))
    {
        EXPECT_TRUE(p.IsResource());
        keys.push_back(p.GetPath());
    }
    // The comparison includes the order and the stored spelling; only the filter ignores case.
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"skin/a.png", L"skin/sub/b.PNG"}));

    Dir dir(Path(L"res:skin/", true));
    // skin/, a.png, sub/b.PNG, c.txt and readme.txt.
    EXPECT_EQ(dir.GetContent(L"*"), 5); // the folder entry itself included
    // A file entry is not a folder, so it lists nothing.
    Dir none(Path(L"res:skin/a.png", true));
    EXPECT_EQ(none.GetContent(L"*"), 0);
}

TEST_F(ZelResourcesServiceTest, ReadsStoredAndDeflatedEntriesAndPlainFiles)
{
    std::string big;
    for (int i = 0; i < 5000; ++i)
        big += "0123456789";
    EXPECT_EQ(Bytes(Path(L"res:text/big.txt", true)), big);
    EXPECT_EQ(Bytes(Path(L"res:text/missing.txt", true)), "<null>");
    // Not in any archive, so this one is read from disk through the same alias.
    WriteText(home_ + "/plain.txt", "plain");
    EXPECT_EQ(Bytes(Path(L"res:plain.txt", true)), "plain");
    EXPECT_EQ(Bytes(Path(L"res:nothing.txt", true)), "<null>");

    // The whole content without a toolkit stream: the same bytes, false where nothing opens.
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(service_->ReadWhole(Path(L"res:text/big.txt", true), bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), big);
    // Reuses the filled vector: the old 50,000 bytes must be replaced, not appended to.
    ASSERT_TRUE(service_->ReadWhole(Path(L"res:plain.txt", true), bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "plain");
    EXPECT_FALSE(service_->ReadWhole(Path(L"res:text/missing.txt", true), bytes));
    EXPECT_FALSE(service_->ReadWhole(Path(L"res:nothing.txt", true), bytes));
}

TEST_F(ZelResourcesServiceTest, BufferDecodesByMarkAndCanEndInNul)
{
    // The entry is FF FE 41 00: a little-endian UTF-16 mark, which is dropped, and one letter.
    EXPECT_EQ(service_->CreateBuffer(Path(L"res:text/utf16.txt", true), false), L"A");
    // The NUL counts in the length, so the expected string needs an explicit 3; built from the
    // literal alone it would stop at two characters.
    EXPECT_EQ(service_->CreateBuffer(Path(L"res:text/ab.txt", true), true), std::wstring(L"AB\0", 3));
    EXPECT_EQ(service_->CreateBuffer(Path(L"res:text/ab.txt", true), false), L"AB");
    // A missing entry gives an empty string, even with the closing NUL requested.
    EXPECT_EQ(service_->CreateBuffer(Path(L"res:text/none.txt", true), true), L"");
}

TEST_F(ZelResourcesServiceTest, DecodesImagesFromTheArchive)
{
    std::unique_ptr<wxImage> image(service_->CreateWxImage(Path(L"res:skin/a.png", true), wxBITMAP_TYPE_ANY));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetWidth(), 3);
    EXPECT_EQ(image->GetHeight(), 2);
    EXPECT_EQ(image->GetRed(1, 1), 255);
    EXPECT_EQ(image->GetGreen(1, 1), 0);
    // The entry exists but holds plain text, so no image comes back.
    EXPECT_EQ(service_->CreateWxImage(Path(L"res:skin/c.txt", true), wxBITMAP_TYPE_ANY), nullptr);
}

TEST_F(ZelResourcesServiceTest, FillsA32BitBitmapFromAnArchivedPicture)
{
    // The blitter is shared by the whole process, so the old one is kept to be put back.
    std::shared_ptr<BlitterService> previous = BlitterService::instance_();
    BlitterService::instance_().reset(new OSXBlitterService());
    std::unique_ptr<ZelBitmap> bitmap(
        service_->CreateZelBitmap(Path(L"res:skin/a.png", true), wxBITMAP_TYPE_ANY));
    std::unique_ptr<ZelBitmap> missing(
        service_->CreateZelBitmap(Path(L"res:skin/none.png", true), wxBITMAP_TYPE_ANY));
    // Restored before the assertions, because a failed ASSERT_TRUE returns and would leave the
    // replacement to later tests.
    BlitterService::instance_() = previous;
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(bitmap->GetWidth(), 3);
    EXPECT_EQ(bitmap->GetHeight(), 2);
    EXPECT_EQ(bitmap->GetType(), ZBT_ARGB);
    // Second row, second pixel: one row of bytes plus 4. Using row bytes instead of 3 x 4 stays
    // right if rows are padded.
    const unsigned char* pixel = bitmap->GetDataPtr() + bitmap->GetRowBytes() + 4;
    EXPECT_EQ(pixel[0], 0);   // blue
    EXPECT_EQ(pixel[1], 0);   // green
    EXPECT_EQ(pixel[2], 255); // red
}

TEST_F(ZelResourcesServiceTest, AnOpenResourceStreamHoldsOffOtherThreads)
{
    std::unique_ptr<wxInputStream> held(service_->CreateInputStream(Path(L"res:text/ab.txt", true)));
    ASSERT_TRUE(held);
    std::atomic<bool> done{false};
    std::thread other(
        [&]
        {
            service_->CreateBuffer(Path(L"res:text/utf16.txt", true), false);
            // Set only after the service call returns, so it stays false while that call is
            // blocked.
            done = true;
        });
    // Gives the other thread time to start and reach the service.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(done);
    // The same thread may go on using the service meanwhile.
    EXPECT_EQ(service_->CreateBuffer(Path(L"res:text/ab.txt", true), false), L"AB");
    // Must come before join: the other thread waits for this stream to close, so joining first
    // would never end.
    held.reset();
    other.join();
    EXPECT_TRUE(done);
}

TEST_F(ZelResourcesServiceTest, DamagedArchiveKeepsTheEntriesBeforeTheDamage)
{
    ASSERT_EQ(Run("python3 -c \"import zipfile; z = zipfile.ZipFile('" + home_ +
                  "/three.zip', 'w'); [z.writestr(n, n) for n in ('d/1', 'd/2', 'd/3')]; z.close()\""),
              0);
    std::vector<unsigned char> bytes = ReadBytes(home_ + "/three.zip");
    // Break the signature of the second central-directory header.
    int seen = 0;
    // PK 1 2 opens each central-directory header. The count goes on past the patched second one,
    // so the check for 3 confirms that the pattern matched just the three entries.
    for (size_t i = 0; i + 4 <= bytes.size(); ++i)
        if (bytes[i] == 'P' && bytes[i + 1] == 'K' && bytes[i + 2] == 1 && bytes[i + 3] == 2 && ++seen == 2)
            bytes[i + 2] = 9;
    ASSERT_EQ(seen, 3);
    WriteBytes(home_ + "/three.zip", bytes);
    service_->AddZipResourceFile(Path(L"res:three.zip"));
    EXPECT_EQ(Type(L"res:d/1"), 0);
    EXPECT_EQ(Type(L"res:d/2"), 2);
    // Its own header is intact, but reading stops at the damaged one before it.
    EXPECT_EQ(Type(L"res:d/3"), 2);
    EXPECT_EQ(Bytes(Path(L"res:d/1", true)), "d/1");

    WriteText(home_ + "/junk.zip", "this is not an archive at all");
    service_->AddZipResourceFile(Path(L"res:junk.zip"));
    // The junk file adds nothing and leaves the earlier archives answering.
    EXPECT_EQ(Type(L"res:skin/a.png"), 0);
}

TEST_F(ZelResourcesServiceTest, EntryWithWrongChecksumDoesNotOpen)
{
    ASSERT_EQ(Run("python3 -c \"import zipfile; z = zipfile.ZipFile('" + home_ +
                  "/crc.zip', 'w'); z.writestr('e/x', 'ABCDEFGH'); z.close()\""),
              0);
    std::vector<unsigned char> bytes = ReadBytes(home_ + "/crc.zip");
    // zipfile stores entries uncompressed by default, so the text appears literally in the
    // archive. Changing one letter keeps the sizes right and makes the recorded checksum wrong.
    const std::string data = "ABCDEFGH";
    auto at = std::search(bytes.begin(), bytes.end(), data.begin(), data.end());
    ASSERT_NE(at, bytes.end());
    *at = 'Z';
    WriteBytes(home_ + "/crc.zip", bytes);
    service_->AddZipResourceFile(Path(L"res:crc.zip"));
    // The entry is still listed, since the checksum matters only when it is opened.
    EXPECT_EQ(Type(L"res:e/x"), 0);
    EXPECT_EQ(Bytes(Path(L"res:e/x", true)), "<null>");
}

TEST_F(ZelResourcesServiceTest, EntryClaimingMoreDataThanTheArchiveHoldsDoesNotOpen)
{
    ASSERT_EQ(Run("python3 -c \"import zipfile; z = zipfile.ZipFile('" + home_ +
                  "/size.zip', 'w'); z.writestr('e/y', 'ABCDEFGH'); z.close()\""),
              0);
    std::vector<unsigned char> bytes = ReadBytes(home_ + "/size.zip");
    // Central-directory header: compressed and unpacked sizes at offsets 20 and 24.
    for (size_t i = 0; i + 46 <= bytes.size(); ++i)
        if (bytes[i] == 'P' && bytes[i + 1] == 'K' && bytes[i + 2] == 1 && bytes[i + 3] == 2)
            for (size_t k = 20; k < 28; ++k)
                bytes[i + k] = 0xFF;
    // Both sizes now read 4,294,967,295 against 8 real bytes. As before, the entry stays known and
    // the mismatch shows on opening.
    WriteBytes(home_ + "/size.zip", bytes);
    service_->AddZipResourceFile(Path(L"res:size.zip"));
    EXPECT_EQ(Type(L"res:e/y"), 0);
    EXPECT_EQ(Bytes(Path(L"res:e/y", true)), "<null>");
}
} // namespace
