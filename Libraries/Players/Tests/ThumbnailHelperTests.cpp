/*
 * Checks the thumbnails that ThumbnailHelper keeps beside media files: their names, the three text
 * entries stored in the PNG, and the conditions under which a thumbnail is refused. Most tests
 * write one through WriteFor for the medium made in SetUp, then read it back with
 * InitThumbnailFile or LoadThumbnail, often after changing the medium or the PNG's bytes. Content
 * is cross-checked with outside programs (python3, identify, md5sum), which must be installed. The
 * last test goes through MemoryManagedSourceService, which writes a thumbnail on the first
 * allocation and answers from it on the second.
 */
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include <wx/image.h>

#include "PlayersTestEnvironment.h"
#include "Testing/MediaMakers.h"
#include "Framework/FourCC.h"
#include "Services/VisualSources/MemoryManagedSourceService.h"
#include "Services/VisualSources/MoviePlayers/FFMPEGMovieLoader.h"
#include "Services/VisualSources/ThumbnailHelper.h"
#include "Services/VisualSources/VisualSource.h"
#include "Services/VisualSources/VisualSourceService.h"

namespace
{
// The PNG's text chunks (tEXt and iTXt) as "keyword=text" lines, read by a plain PNG chunk walk.
std::string TextChunks(const std::string& png)
{
    const std::string program = std::filesystem::path(png).parent_path().string() + "/chunks.py";
    // After the 8-byte signature each chunk is a 4-byte length, a 4-byte type, the data and a
    // 4-byte checksum, hence the step of 12 + n. An iTXt chunk has more before its text: a
    // compression flag, a method byte, a language and a translated keyword. The checksums are not
    // looked at.
    const std::string script =
        "import struct,sys,zlib\n"
        "d=open(sys.argv[1],'rb').read()[8:]\n"
        "while d:\n"
        "  n,t=struct.unpack('>I4s',d[:8]); b=d[8:8+n]; d=d[12+n:]\n"
        "  if t==b'tEXt':\n"
        "    k,v=b.split(b'\\0',1); print(k.decode()+'='+v.decode())\n"
        "  if t==b'iTXt':\n"
        "    k,r=b.split(b'\\0',1); z=r[0]; r=r[2:]; l,r=r.split(b'\\0',1); x,v=r.split(b'\\0',1)\n"
        "    print(k.decode()+'='+(zlib.decompress(v) if z else v).decode())\n";
    std::FILE* file = std::fopen(program.c_str(), "w");
    std::fputs(script.c_str(), file);
    // Closing writes out the buffered script, so this has to come before python runs it.
    std::fclose(file);
    const std::string chunks = CaptureOutput("python3 '" + program + "' '" + png + "'");
    // The script lies in the PNG's folder, where a test later counts the files, so it must be gone
    // by then.
    std::remove(program.c_str());
    return chunks;
}

// Red grows with the column and green with the row, so swapped axes or flipped rows show up. The
// values wrap past 255: column 26 gives 260, stored as 4.
wxImage Picture(int width, int height)
{
    wxImage image(width, height, true);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.SetRGB(x, y, static_cast<unsigned char>(x * 10), static_cast<unsigned char>(y * 20), 200);
    return image;
}

class ThumbnailHelperTest : public PlayersTest
{
protected:
    void SetUp() override
    {
        // The base class has to be set up first, as File needs the test's folder.
        PlayersTest::SetUp();
        medium_ = File("sunset.mov");
        // The content is random because these tests never decode the medium; its size, time and
        // digest are what counts. The fixed time makes the recorded value predictable.
        Run("head -c 5000 /dev/urandom > " + medium_ + " && touch -d '2021-03-04 05:06:07 UTC' " + medium_);
    }

    // Writes the medium's thumbnail with the given picture and description.
    bool WriteFor(const std::string& medium, const wxImage& image, const std::wstring& description)
    {
        ThumbnailHelper helper;
        // The result is ignored, since usually there is no usable thumbnail yet. The code is set
        // after this call because reading an existing thumbnail can bring in a stored one.
        helper.InitThumbnailFile(Wide(medium));
        helper.SetFourCC(static_cast<uint32_t>(MakeFourCC("FFMG")));
        // Describes the medium, not the picture: duration in milliseconds and frame rate times
        // 1000, so 25000 is 25 frames a second. File size and modification time are not set here,
        // yet they appear in the written entry.
        VisualSourceInformation information;
        information.duration = 1960;
        information.width = 64;
        information.height = 48;
        information.frameRate = 25000;
        VisualSourceHash hash;
        return helper.WriteThumbnail(image, description, information,
                                     ThumbnailHelper::GetFileHash(Wide(medium), hash));
    }

    // The medium's thumbnail of a 4 x 4 picture; its path, empty when it could not be written.
    std::string SmallThumbnail()
    {
        if (!WriteFor(medium_, Picture(4, 4), L"small"))
            return std::string();
        const std::wstring wide = ThumbnailHelper::GetThumbnailFileName(Wide(medium_));
        // Narrows character by character, which is right for plain ASCII paths only.
        return std::string(wide.begin(), wide.end());
    }

    std::string medium_;
};
} // namespace

TEST_F(ThumbnailHelperTest, NameIsTheHiddenWholeFileNameBesideTheMedium)
{
    EXPECT_EQ(ThumbnailHelper::GetThumbnailFileName(L"/media/clips/sunset.mov"),
              L"/media/clips/.sunset.mov_thumbnail.png");
    // Media that share their first letters or their base name keep thumbnails of their own.
    EXPECT_NE(ThumbnailHelper::GetThumbnailFileName(L"/media/clips/sunrise.mov"),
              ThumbnailHelper::GetThumbnailFileName(L"/media/clips/sunset.mov"));
    // The extension is part of the name, so the same clip in two formats gets two thumbnails.
    EXPECT_NE(ThumbnailHelper::GetThumbnailFileName(L"/media/clips/sunset.mp4"),
              ThumbnailHelper::GetThumbnailFileName(L"/media/clips/sunset.mov"));
    EXPECT_EQ(ThumbnailHelper::GetThumbnailFileName(L"/media/a.mov"), L"/media/.a.mov_thumbnail.png");
    // A path that ends in a slash has no file name: the result is empty and one trace line reports
    // it.
    EXPECT_EQ(ThumbnailHelper::GetThumbnailFileName(L"/media/clips/"), L"");
    EXPECT_EQ(trace_->Count(L"Invalid filename /media/clips/"), 1);
}

TEST_F(ThumbnailHelperTest, SourceDataMustBeExactlySevenNumbers)
{
    struct Case
    {
        const char* text;
        bool parses;
    };
    // Spaces may stand around a number but not after the last one. The fourth field holds 32 bits,
    // so 4294967296, which is 2 to the 32nd, is one too many; the first takes
    // 18446744073709551615, the largest 64-bit value. Signs, other separators and a wrong number
    // of fields are refused.
    const Case cases[] = {
        {"1|2|3|4|5|6|7", true},
        {" 1 | 2|3 |4|5|6| 7", true},
        {"1|2|3|4|5|6|7 ", false},
        {"1|2|3|4|5|6", false},
        {"1|2|3|4|5|6|7|8", false},
        {"1,2,3,4,5,6,7", false},
        {"1|2|3|-4|5|6|7", false},
        {"1|2|3|4294967296|5|6|7", false},
        {"", false},
        {"18446744073709551615|0|0|0|0|0|0", true},
    };
    for (const Case& c : cases)
    {
        ThumbnailHelper::SourceData data;
        EXPECT_EQ(ThumbnailHelper::ParseSourceData(c.text, data), c.parses) << "'" << c.text << "'";
    }
    ThumbnailHelper::SourceData data;
    // Seven different numbers, so that two fields read in the wrong order would be noticed.
    ASSERT_TRUE(ThumbnailHelper::ParseSourceData("1|2|3|4|5|6|7", data));
    EXPECT_EQ(data.modificationTime, 1u);
    EXPECT_EQ(data.fileSize, 3u);
    EXPECT_EQ(data.fourCC, 4u);
    EXPECT_EQ(data.frameRate, 7u);
}

TEST_F(ThumbnailHelperTest, WritesTheThreeEntriesAndReadsThemBack)
{
    ASSERT_TRUE(WriteFor(medium_, Picture(8, 6), L"FFMPEG Player (64x48)\nCodec: h264"));
    const std::string thumbnail = File(".sunset.mov_thumbnail.png");
    ASSERT_TRUE(std::filesystem::exists(thumbnail));
    // Without an alpha channel identify reports plain srgb.
    EXPECT_EQ(CaptureOutput("identify -format '%wx%h %[channels]' '" + thumbnail + "'"), "8x6 srgb");

    // md5sum prints 32 hexadecimal digits and then the file name, which is cut off here.
    const std::string md5 = CaptureOutput("md5sum " + medium_).substr(0, 32);
    const std::string chunks = TextChunks(thumbnail);
    // The fields are modification time in milliseconds, duration, file size, handler code, width,
    // height and frame rate. The code packs FFMG with the first letter in the lowest byte:
    // 0x474D4646 = 1196246598.
    EXPECT_NE(chunks.find("Zentil-1=1614834367000|1960|5000|1196246598|64|48|25000\n"), std::string::npos)
        << chunks;
    // "FFMPEG Player (64x48)\nCodec: h264" as upper-case hexadecimal.
    EXPECT_NE(chunks.find("Zentil-2=46464D50454720506C617965722028363478343829"
                          "0A436F6465633A2068323634\n"),
              std::string::npos)
        << chunks;
    // The digest is that of the medium, not of the thumbnail, and is stored in lower case as
    // md5sum prints it.
    EXPECT_NE(chunks.find("Zentil-3=" + md5 + "\n"), std::string::npos) << chunks;

    ThumbnailHelper helper;
    // A new helper has nothing but the file to go by, so the code and digest below were read from
    // the thumbnail.
    ASSERT_TRUE(helper.InitThumbnailFile(Wide(medium_)));
    EXPECT_EQ(helper.GetFourCC(), static_cast<uint32_t>(MakeFourCC("FFMG")));
    VisualSourceHash hash;
    EXPECT_EQ(ThumbnailHelper::GetFileHash(Wide(medium_), hash), md5);
    // The helper holds the digest as 16 raw bytes, while the entry in the PNG is text.
    EXPECT_EQ(std::memcmp(helper.GetHash().bytes, hash.bytes, 16), 0);

    wxImage image;
    std::wstring description;
    VisualSourceInformation information;
    ASSERT_TRUE(ThumbnailHelper::LoadThumbnail(Wide(medium_), &image, &description, &information));
    EXPECT_EQ(description, L"FFMPEG Player (64x48)\nCodec: h264");
    EXPECT_EQ(information.modificationTime, 1614834367000u);
    EXPECT_EQ(information.duration, 1960u);
    EXPECT_EQ(information.frameRate, 25000u);
    ASSERT_EQ(image.GetWidth(), 8);
    // Column 3 gives red 3 * 10 = 30, and row 5 gives green 5 * 20 = 100. Flipped rows would bring
    // row 0 here, with green 0.
    EXPECT_EQ(image.GetRed(3, 0), 30);
    EXPECT_EQ(image.GetGreen(0, 5), 100); // rows come back top-down
    EXPECT_EQ(image.GetBlue(7, 5), 200);
    // Written through a temporary file: nothing else is left beside the medium.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
        files += entry.is_regular_file() ? 1 : 0;
    // These two are the medium and its thumbnail.
    EXPECT_EQ(files, 2);
}

TEST_F(ThumbnailHelperTest, CharactersWithoutANarrowFormComeBackAsQuestionMarks)
{
    // Each character without a narrow form becomes one question mark, the accented letter too, so
    // the length stays the same. The loss is in what is stored, not just in how it is shown.
    ASSERT_TRUE(WriteFor(medium_, Picture(4, 4), L"Caf\u00e9 \u65e5"));
    std::wstring description;
    ASSERT_TRUE(ThumbnailHelper::LoadThumbnail(Wide(medium_), nullptr, &description, nullptr));
    EXPECT_EQ(description, L"Caf? ?");
}

TEST_F(ThumbnailHelperTest, ChangedMediumOrOversizedThumbnailIsNotUsed)
{
    // 512 is the largest side accepted; 513 further down is the first one refused.
    ASSERT_TRUE(WriteFor(medium_, Picture(512, 10), L"ok"));
    ThumbnailHelper helper;
    EXPECT_TRUE(helper.InitThumbnailFile(Wide(medium_)));
    // Only the time changes, not a byte of the content, and that alone is enough to make the
    // thumbnail stale.
    Run("touch -d '2022-01-01 00:00:00 UTC' " + medium_);
    EXPECT_FALSE(helper.InitThumbnailFile(Wide(medium_)));
    EXPECT_FALSE(ThumbnailHelper::LoadThumbnail(Wide(medium_), nullptr, nullptr, nullptr));

    // Writing does not enforce the limit, so this succeeds, and it also renews the recorded time.
    // The refusals below are therefore due to the width alone.
    ASSERT_TRUE(WriteFor(medium_, Picture(513, 10), L"too wide"));
    EXPECT_FALSE(helper.InitThumbnailFile(Wide(medium_)));
    wxImage image;
    EXPECT_FALSE(ThumbnailHelper::LoadThumbnail(Wide(medium_), &image, nullptr, nullptr));

    // Without a description entry the thumbnail does not count.
    ASSERT_TRUE(WriteFor(medium_, Picture(4, 4), L""));
    // The write itself succeeded; it is on reading that the empty description disqualifies the
    // thumbnail.
    EXPECT_FALSE(helper.InitThumbnailFile(Wide(medium_)));
}

TEST_F(ThumbnailHelperTest, HugeSizeInTheHeaderIsRefusedBeforeDecoding)
{
    // A thumbnail whose header claims 60,000 x 20,000 was decoded (4 GB, 5 s) before its size was
    // checked. The IHDR chunk of a real thumbnail is rewritten, with its checksum.
    const std::string thumbnail = SmallThumbnail();
    ASSERT_FALSE(thumbnail.empty());
    // Bytes 16 to 23 hold width and height, after the signature, the chunk's length and its type.
    // The checksum at 29 covers type and data, bytes 12 to 28. It is made valid again so that the
    // size, and not a damaged chunk, is the reason for the refusal.
    Run("python3 -c \"import struct,zlib,sys\n"
        "p=sys.argv[1];b=bytearray(open(p,'rb').read())\n"
        "b[16:24]=struct.pack('>II',60000,20000)\n"
        "b[29:33]=struct.pack('>I',zlib.crc32(bytes(b[12:29])))\n"
        "open(p,'wb').write(b)\" '" +
        thumbnail + "'");
    wxImage image;
    EXPECT_FALSE(ThumbnailHelper::LoadThumbnail(Wide(medium_), &image, nullptr, nullptr));
    // The trace text proves which check refused the file; a false result alone could have another
    // cause.
    EXPECT_EQ(trace_->Count(L"refused: 60000 x 20000 is larger than 512 x 512"), 1);
}

TEST_F(ThumbnailHelperTest, ChunkLongerThanTheFileIsRefusedBeforeDecoding)
{
    // A 290-byte thumbnail whose text chunk after the pixels claimed 1.2 GB kept libpng reading for
    // seconds. A real thumbnail gets such a chunk before its end chunk; it is refused from its
    // structure alone, and the thumbnail the fuzzer found as well.
    const std::string thumbnail = SmallThumbnail();
    ASSERT_FALSE(thumbnail.empty());
    // The last 12 bytes are the end chunk, which goes back on after the new one. The length
    // 0x49494949 is 1229539657, but just 6 bytes of data and the 12 of the end chunk follow, which
    // makes the 18 in the message.
    Run("python3 -c \"import struct,sys\n"
        "p=sys.argv[1];b=open(p,'rb').read()\n"
        "open(p,'wb').write(b[:-12]+struct.pack('>I4s',0x49494949,b'tEXt')+b'date:x'+b[-12:])\" '" +
        thumbnail + "'");
    wxImage image;
    EXPECT_FALSE(ThumbnailHelper::LoadThumbnail(Wide(medium_), &image, nullptr, nullptr));
    EXPECT_EQ(
        trace_->Count(L"refused: its tEXt chunk claims 1229539657 bytes but the file ends 18 bytes later"),
        1);

    // The small thumbnail already has this name, so without overwrite_existing the copy would
    // fail.
    std::filesystem::copy_file(std::string(MRV_SOURCE_DIR) + "/Tools/fuzz/regressions/thumbnail/slow-png",
                               thumbnail, std::filesystem::copy_options::overwrite_existing);
    EXPECT_FALSE(ThumbnailHelper::LoadThumbnail(Wide(medium_), &image, nullptr, nullptr));
    // The byte count differs from the first message, so each of the two traces is counted on its
    // own.
    EXPECT_EQ(
        trace_->Count(L"refused: its tEXt chunk claims 1229539657 bytes but the file ends 102 bytes later"),
        1);
}

TEST_F(ThumbnailHelperTest, ThumbnailRecordingAnotherDigestIsNotTakenForTheMedium)
{
    ASSERT_TRUE(WriteFor(medium_, Picture(4, 4), L"first"));
    VisualSourceHash right;
    ThumbnailHelper::GetFileHash(Wide(medium_), right);
    VisualSourceHash other = right;
    // Flipping all bits of one byte guarantees a digest that differs from the right one.
    other.bytes[0] ^= 0xFF;
    std::wstring description;
    // The last argument is the digest the caller expects. It is optional: the calls without it
    // accept the same thumbnail without this comparison.
    EXPECT_TRUE(ThumbnailHelper::LoadThumbnail(Wide(medium_), nullptr, &description, nullptr, &right));
    EXPECT_FALSE(ThumbnailHelper::LoadThumbnail(Wide(medium_), nullptr, &description, nullptr, &other));
    // A second medium of the same first letters writes its own file and leaves the first alone.
    const std::string sibling = File("sunrise.mov");
    Run("head -c 100 /dev/urandom > " + sibling);
    ASSERT_TRUE(WriteFor(sibling, Picture(4, 4), L"second"));
    ASSERT_TRUE(ThumbnailHelper::LoadThumbnail(Wide(medium_), nullptr, &description, nullptr));
    EXPECT_EQ(description, L"first");
}

TEST_F(ThumbnailHelperTest, ThumbnailAwareAllocationWritesThenReusesTheThumbnail)
{
    const std::string clip = File("clip.mp4");
    ASSERT_TRUE(MakeMovie(std::string(kTestClipSource) + " -c:v libx264 -g 25 -pix_fmt yuv420p", clip));
    // Starts from a new service, so that nothing registered or booted by an earlier test takes
    // part. The loader is registered before Boot.
    T_Singleton<VisualSourceService>::Reset();
    FFMPEGMovieLoader::Register();
    VisualSourceService::Instance()->Boot(true, true);
    VisualSourceHash md5;
    const std::string digest = ThumbnailHelper::GetFileHash(Wide(clip), md5);
    {
        MemoryManagedSourceService service(20);
        // There is no thumbnail yet, so the movie has to be opened in full to get its picture and
        // data. The source is not deleted here; it stays with the service.
        VisualSource* source = service.AllocateSourceWithThumbnail(Path(Wide(clip)));
        ASSERT_NE(source, nullptr);
        EXPECT_TRUE(source->IsInitialised());
        EXPECT_EQ(std::memcmp(source->GetContentDigest(), md5.bytes, 16), 0);
    }
    const std::string thumbnail = File(".clip.mp4_thumbnail.png");
    ASSERT_TRUE(std::filesystem::exists(thumbnail));
    EXPECT_NE(TextChunks(thumbnail).find("Zentil-3=" + digest), std::string::npos);
    {
        // A second service starts without the sources of the first, so what it knows about the
        // clip has to come from the thumbnail on disk.
        MemoryManagedSourceService service(20);
        VisualSource* source = service.AllocateSourceWithThumbnail(Path(Wide(clip)));
        ASSERT_NE(source, nullptr);
        // Reopened with the stored handler, not initialised until it is used.
        EXPECT_FALSE(source->IsInitialised());
        EXPECT_EQ(std::memcmp(source->GetContentDigest(), md5.bytes, 16), 0);
        std::wstring text;
        ASSERT_TRUE(service.GetDescription(source, text));
        // The duration of 1960 ms is cut, not rounded, to one second and nine tenths.
        EXPECT_EQ(text, L"Visual: " + Wide(clip) +
                            L"\nFFMPEG Player (64x48)\nCodec: h264 - RGB - 25.00 FPS\nDuration: 00:0'1\"9");
        VisualSourceInformation information;
        ASSERT_TRUE(service.GetCachedVisualSourceInformation(source, information));
        EXPECT_EQ(information.duration, 1960u);
        EXPECT_EQ(information.frameRate, 25000u);
        wxImage image;
        // The snapshot is as wide as the clip, 64 pixels.
        ASSERT_TRUE(service.GetCachedSnapshot(source, image));
        EXPECT_EQ(image.GetWidth(), 64);
        // Everything came from the thumbnail.
        EXPECT_FALSE(source->IsInitialised());
    }
    // Leaves no booted service behind for the tests that run after this one.
    T_Singleton<VisualSourceService>::Reset();
}
