/*
 * Checks the loading of still pictures: pixel order, alpha, sizing, snapshots, the resource
 * archive and the refusal of files that claim too much. The tests make their pictures mostly with
 * ImageMagick commands in a test folder, then go either through the VisualSourceService registry
 * or straight to ImageSource, and read the resulting bitmap. The fixture rebuilds the registry
 * without the movie player so that stills reach the image loader. Sizers, installed services and
 * the background picture are shared state, so a test that needs them sets them before it opens or
 * snapshots a source.
 */
#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <wx/image.h>

#include "Framework/ZelBitmap.h"
#include "SystemAdapters/OSX/OSXBlitterService.h"
#include "System/BlitterService.h"
#include "Framework/ZelResourcesService.h"
#include "PlayersTestEnvironment.h"
#include "Framework/FourCC.h"
#include "Services/VisualSources/ImageLoaders/ImageSource.h"
#include "Services/VisualSources/VisualSizer.h"
#include "Services/VisualSources/VisualSourceService.h"
#include "SystemAdapters/OSX/SourceHandlerFactory.h"
#include "Tools/AlphaBackgroundProvider.h"

namespace
{
class FixedSizer : public VisualSizer
{
public:
    FixedSizer(int width, int height) : width_(width), height_(height) {}
    void Size(int& width, int& height) override
    {
        width = width_;
        height = height_;
    }

private:
    int width_, height_;
};

class ImageSourceTest : public PlayersTest
{
protected:
    // Stills only: a registered movie player would take the GIFs first.
    void SetUp() override
    {
        PlayersTest::SetUp();
        T_Singleton<VisualSourceService>::Reset();
        // The maker has to be taken away before Boot, which registers the handlers; it is kept in
        // ffmpeg_ so that TearDown can give it back for later tests.
        ffmpeg_ = SourceHandlerFactory::GetMovieLoaderMaker(MakeFourCC("FFMG"));
        SourceHandlerFactory::SetMovieLoaderMaker(MakeFourCC("FFMG"), nullptr);
        VisualSourceService::Instance()->Boot(true, true);
    }
    void TearDown() override
    {
        SourceHandlerFactory::SetMovieLoaderMaker(MakeFourCC("FFMG"), ffmpeg_);
        T_Singleton<VisualSourceService>::Reset();
        // One test loads a background picture into this provider; the reset keeps it out of the
        // next test.
        T_Singleton<AlphaBackgroundProvider>::Reset();
        PlayersTest::TearDown();
    }

    SourceHandlerFactory::MovieLoaderMaker ffmpeg_ = nullptr;

    // The caller owns the source; a refused file gives a null pointer. With useSizer false the
    // picture is loaded at its own size.
    std::unique_ptr<VisualSource> Open(const std::string& name, int* fourCC = nullptr, bool useSizer = true)
    {
        return std::unique_ptr<VisualSource>(
            VisualSourceService::Instance()->GetSource(Path(Wide(File(name))), fourCC, useSizer));
    }

    // B, G, R, A of one pixel of a 32-bit bitmap.
    static std::array<int, 4> Pixel(ZelBitmap& bitmap, int x, int y)
    {
        // Rows are found by GetRowBytes rather than width * 4, so padding at the end of a row does
        // not shift the pixel.
        const unsigned char* p = bitmap.GetDataPtr() + y * bitmap.GetRowBytes() + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }
};

struct FormatCase
{
    const char* file;
    int32_t fourCC;
    const wchar_t* info;
};

class ImageFormatTest : public ImageSourceTest, public ::testing::WithParamInterface<FormatCase>
{
};

// Red on top, blue below: shows both the colour order and the row order.
TEST_P(ImageFormatTest, LoadsThePictureTopDownAsBlueGreenRedAlpha)
{
    const FormatCase& c = GetParam();
    // -append stacks the two 8 x 3 fields, which gives the 8 x 6 picture expected below, with red
    // in rows 0 to 2 and blue in rows 3 to 5.
    Run("convert -size 8x3 xc:red -size 8x3 xc:blue -append " + File(c.file));
    int fourCC = 0;
    std::unique_ptr<VisualSource> source = Open(c.file, &fourCC);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(fourCC, c.fourCC);
    EXPECT_STREQ(source->GetInfo(), c.info);
    EXPECT_STREQ(source->GetPlayerName(), L"Image Loader");
    EXPECT_EQ(source->GetType(), VST_Image);
    EXPECT_EQ(source->GetWidth(), 8);
    EXPECT_EQ(source->GetHeight(), 6);
    EXPECT_FALSE(source->HasAlphaChannel());
    EXPECT_FALSE(source->IsThreadSafe());
    EXPECT_FALSE(source->CanDeInterlace());
    ZelBitmap* bitmap = source->GetBitmap();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->GetType(), ZBT_ARGB);
    // JPEG is lossy: compare with a margin.
    auto near = [](std::array<int, 4> got, std::array<int, 4> want)
    {
        for (int i = 0; i < 4; ++i)
            if (std::abs(got[i] - want[i]) > 40)
                return false;
        return true;
    };
    // The sampled rows 0, 1, 4 and 5 keep away from the colour edge between rows 2 and 3, where
    // JPEG blurs most. Red is the last of the three colours in memory, hence 0, 0, 255.
    EXPECT_TRUE(near(Pixel(*bitmap, 0, 0), {0, 0, 255, 255}));
    EXPECT_TRUE(near(Pixel(*bitmap, 7, 1), {0, 0, 255, 255}));
    EXPECT_TRUE(near(Pixel(*bitmap, 0, 5), {255, 0, 0, 255}));
    EXPECT_TRUE(near(Pixel(*bitmap, 7, 4), {255, 0, 0, 255}));
}

INSTANTIATE_TEST_SUITE_P(StillFormats, ImageFormatTest,
                         ::testing::Values(FormatCase{"p.png", MakeFourCC("PNG "), L"PNG"},
                                           FormatCase{"p.jpg", MakeFourCC("JPEG"), L"JPEG"},
                                           FormatCase{"p.bmp", MakeFourCC("BMP "), L"BMP"},
                                           FormatCase{"p.gif", MakeFourCC("GIF "), L"GIF"}));

TEST_F(ImageSourceTest, DetectsAnAlphaChannelAndLaysTheSnapshotOverTheBackground)
{
    // png32 forces an alpha channel into the file; the picture is red but fully clear, so red in
    // the snapshot would show that the alpha was ignored.
    Run("convert -size 4x4 xc:'rgba(255,0,0,0.0)' png32:" + File("clear.png"));
    Run("convert -size 2x2 xc:'rgb(0,255,0)' " + File("bg.png"));
    std::unique_ptr<VisualSource> source = Open("clear.png");
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->HasAlphaChannel());
    ASSERT_TRUE(AlphaBackgroundProvider::Instance()->Init(Path(Wide(File("bg.png")))));
    ZelBitmap* snapshot = source->GetSnapshot(-1.0f);
    ASSERT_NE(snapshot, nullptr);
    // The green comes from the background while the alpha byte stays 0.
    EXPECT_EQ(Pixel(*snapshot, 1, 1), (std::array<int, 4>{0, 255, 0, 0}))
        << "a fully clear pixel shows the background";
    EXPECT_EQ(Pixel(*source->GetBitmap(), 1, 1)[3], 0) << "the picture itself keeps its alpha";
}

TEST_F(ImageSourceTest, PictureInsideAResourceArchiveLoadsFromMemory)
{
    Run("mkdir -p " + File("pack/pictures") + " && convert -size 5x3 xc:lime " +
        File("pack/pictures/inside.png"));
    // zip runs from inside pack so that the entries begin with pictures/, the same relative path
    // the resource Path below uses.
    Run("cd " + File("pack") + " && zip -q -r " + File("res.zip") + " pictures");
    ZelResourcesService::Boot();
    T_Installable<ZelResourcesService>::Instance()->AddZipResourceFile(Path(Wide(File("res.zip"))));
    const Path inside(L"pictures/inside.png", true);
    ASSERT_TRUE(inside.IsResource());
    ImageSource source(inside, FILETYPE_PNG);
    ASSERT_TRUE(source.Init());
    EXPECT_EQ(source.GetWidth(), 5);
    EXPECT_EQ(Pixel(*source.GetBitmap(), 4, 2), (std::array<int, 4>{0, 255, 0, 255}));
    ImageSource missing(Path(L"pictures/none.png", true), FILETYPE_PNG);
    EXPECT_FALSE(missing.Init());
    T_Installable<ZelResourcesService>::Uninstall();
}

TEST_F(ImageSourceTest, OpaqueJpegHasNoAlpha)
{
    Run("convert -size 4x4 xc:white " + File("w.jpg"));
    std::unique_ptr<VisualSource> source = Open("w.jpg");
    ASSERT_NE(source, nullptr);
    EXPECT_FALSE(source->HasAlphaChannel());
}

TEST_F(ImageSourceTest, StillSizerRescalesALargePictureOnceAtLoadUnlessTurnedOff)
{
    Run("convert -size 4000x3000 gradient:yellow-navy " + File("big.jpg"));
    // The service is given the address of this local sizer, so it is taken out again at the end of
    // the test, before the object goes away.
    FixedSizer sizer(800, 600);
    VisualSourceService::Instance()->SetSizer(VST_Image, &sizer);

    std::unique_ptr<VisualSource> sized = Open("big.jpg");
    ASSERT_NE(sized, nullptr);
    EXPECT_EQ(sized->GetWidth(), 800);
    EXPECT_EQ(sized->GetHeight(), 600);
    EXPECT_EQ(sized->GetBitmap()->GetWidth(), 800);

    std::unique_ptr<VisualSource> full = Open("big.jpg", nullptr, false);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->GetWidth(), 4000);
    EXPECT_EQ(full->GetHeight(), 3000);
    VisualSourceService::Instance()->SetSizer(VST_Image, nullptr);
}

TEST_F(ImageSourceTest, SnapshotUsesTheSnapshotSizerExceptForANegativePosition)
{
    Run("convert -size 40x20 xc:gray " + File("s.png"));
    VisualSourceService::Instance()->SetSnapshotSizer(new FixedSizer(10, 5));
    std::unique_ptr<VisualSource> source = Open("s.png");
    ASSERT_NE(source, nullptr);
    ZelBitmap* full = source->GetSnapshot(-1.0f);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->GetWidth(), 40);
    // Once made, the snapshot is returned for a different position too: 0.5 would ask for 10 x 5,
    // but the cached 40 x 20 comes back. The effect of the sizer therefore needs the second source
    // below.
    EXPECT_EQ(source->GetSnapshot(0.5f), full) << "the snapshot is cached";

    std::unique_ptr<VisualSource> other = Open("s.png");
    ZelBitmap* small = other->GetSnapshot(0.5f);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->GetWidth(), 10);
    EXPECT_EQ(small->GetHeight(), 5);
    EXPECT_EQ(Pixel(*small, 3, 3)[3], 255);
}

TEST_F(ImageSourceTest, CachedSnapshotFillsTheImageAndTheNextSnapshotIsBuiltAfresh)
{
    Run("convert -size 40x20 xc:'rgb(10,20,30)' " + File("c.png"));
    T_Installable<BlitterService>::Install(new OSXBlitterService());
    VisualSourceService::Instance()->SetSnapshotSizer(new FixedSizer(8, 4));
    std::unique_ptr<VisualSource> source = Open("c.png");
    ASSERT_NE(source, nullptr);
    wxImage image;
    ASSERT_TRUE(source->GetCachedSnapshot(image));
    EXPECT_EQ(image.GetWidth(), 8);
    EXPECT_EQ(image.GetHeight(), 4);
    // Red 10 and blue 30 differ so that swapped channels would show: the bitmap keeps blue first,
    // the wxImage red first.
    EXPECT_EQ(image.GetRed(2, 2), 10);
    EXPECT_EQ(image.GetBlue(2, 2), 30);
    // A new size makes the rebuild visible; a snapshot kept from before would still be 8 wide.
    VisualSourceService::Instance()->SetSnapshotSizer(new FixedSizer(6, 3));
    ZelBitmap* next = source->GetSnapshot(0.5f);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->GetWidth(), 6) << "the consumed snapshot is not reused";
    T_Installable<BlitterService>::Uninstall();
}

TEST_F(ImageSourceTest, InfoIsEmptyForAnotherKindAndCloseFreesThePicture)
{
    Run("convert -size 3x3 xc:gray " + File("k.png"));
    // The wrong kind affects GetInfo but not the load, which still reads the PNG. Width is -1
    // until Init has run.
    ImageSource source(Path(Wide(File("k.png"))), FILETYPE_MPEG);
    EXPECT_EQ(source.GetWidth(), -1);
    EXPECT_STREQ(source.GetInfo(), L"");
    ASSERT_TRUE(source.Init());
    EXPECT_EQ(source.GetWidth(), 3);
    EXPECT_TRUE(source.CanUnload());
    EXPECT_TRUE(source.WriteThumbnailFile());
    source.Close();
    // Close drops the bitmap but leaves the source usable, so a second Init loads the file again.
    EXPECT_EQ(source.GetBitmap(), nullptr);
    ASSERT_TRUE(source.Init());
    EXPECT_NE(source.GetBitmap(), nullptr);
}

TEST_F(ImageSourceTest, StartMarksThePictureUpdatedForTheFirstUpload)
{
    Run("convert -size 3x3 xc:gray " + File("u.png"));
    std::unique_ptr<VisualSource> source = Open("u.png");
    ASSERT_NE(source, nullptr);
    // Updated is false after loading, true after Start so that the picture is uploaded once, and
    // false again after the Trigger.
    EXPECT_FALSE(source->Updated());
    EXPECT_TRUE(source->Start(true));
    EXPECT_TRUE(source->Updated());
    double time = 0.5;
    source->Trigger(time, nullptr);
    EXPECT_FALSE(source->Updated()) << "a still never produces a new picture";
    source->Stop();
}

TEST_F(ImageSourceTest, TestInfoCarriesTheChecksumOfTheSnapshot)
{
    Run("convert -size 2x1 xc:'rgb(1,2,3)' " + File("t.png"));
    std::unique_ptr<VisualSource> source = Open("t.png");
    ASSERT_NE(source, nullptr);
    // Two pixels of bytes 3, 2, 1, 255.
    EXPECT_EQ(source->GetTestInfo(Path(Wide(folder_ + "/"))),
              L"Name [t.png] Player [Image Loader] Info [PNG] Size [2x1] Checksum [0x0000020a] ");
}
} // namespace

TEST_F(ImageSourceTest, PictureClaimingASizeBeyondTheTextureLimitIsRefusedBeforeDecoding)
{
    // A 9 kB BMP whose header claims a huge width made the loader take 4.7 GB. Made by
    // ImageMagick, then the width field (offset 18) is rewritten; the same for a PNG's IHDR.
    Run("convert -size 48x48 xc:red " + File("wide.bmp") + " && convert -size 48x48 xc:blue " +
        File("tall.png"));
    // Both files are patched in place. The PNG stores its sizes high byte first and guards the
    // header chunk with a CRC, which is computed anew over bytes 12 to 28; with the old one the
    // file could be refused for a bad checksum instead of its height.
    Run("python3 -c \"import struct,zlib,sys\n"
        "b=bytearray(open(sys.argv[1],'rb').read());b[18:22]=struct.pack('<i',400000000)\n"
        "open(sys.argv[1],'wb').write(b)\n"
        "p=bytearray(open(sys.argv[2],'rb').read());p[16:24]=struct.pack('>II',48,200000)\n"
        "p[29:33]=struct.pack('>I',zlib.crc32(bytes(p[12:29])))\n"
        "open(sys.argv[2],'wb').write(p)\" " +
        File("wide.bmp") + " " + File("tall.png"));
    const struct
    {
        const char* file;
        const wchar_t* logged;
    } cases[] = {{"wide.bmp", L"refused: 400000000 x 48 is beyond the texture limit"},
                 {"tall.png", L"refused: 48 x 200000 is beyond the texture limit"},
                 {"frame.gif", L"refused: 27977 x 26465 is beyond the texture limit"},
                 {"long-chunk.png", L"refused: its tEXt chunk claims 1229539657 bytes but the file ends"},
                 {"short-data.gif",
                  L"refused: its first frame claims 10498 x 6144 pixels but its data can make at most"}};
    // A 49-byte GIF with a small screen and a first frame of 27977 x 26465 (found by the fuzzer):
    // even the header-only load decoded the frame, for seconds. A PNG whose text chunk claims more
    // than the file holds kept libpng reading as long.
    std::filesystem::copy_file(std::string(MRV_SOURCE_DIR) + "/Tools/fuzz/regressions/picture/slow-gif",
                               File("frame.gif"));
    // A 35-byte GIF whose first frame is 10498 x 6144, within the limits, with a few bytes of
    // data (found by the fuzzer): the decoder made all 64 million pixels, for seconds.
    std::filesystem::copy_file(std::string(MRV_SOURCE_DIR) + "/Tools/fuzz/regressions/picture/short-data-gif",
                               File("short-data.gif"));
    // The last 12 bytes, the closing chunk of a PNG, are cut off and put back behind a tEXt chunk
    // whose length field says 0x49494949 = 1229539657 but which is followed by only 6 bytes of
    // text.
    Run("convert -size 4x4 xc:green " + File("long-chunk.png") +
        " && python3 -c \"import struct,sys\n"
        "p=sys.argv[1];b=open(p,'rb').read()\n"
        "open(p,'wb').write(b[:-12]+struct.pack('>I4s',0x49494949,b'tEXt')+b'date:x'+b[-12:])\" " +
        File("long-chunk.png"));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        boost::scoped_ptr<ZelBitmap> holder;
        bool alpha = false;
        EXPECT_FALSE(ImageSource::GetImage(Path(Wide(File(c.file))), holder, alpha, false));
        // A count of 1 shows that the file was refused for the listed reason and not by some later
        // failure, and that it was reported once.
        EXPECT_EQ(trace_->Count(c.logged), 1);
    }
}

// Only the four still formats are decoded, whatever a file's name says: a TIFF, a Targa or a
// Photoshop file named as a PNG or a JPEG never reaches one of FreeImage's other decoders.
TEST_F(ImageSourceTest, PicturesOfOtherFormatsAreRefusedWhateverTheirName)
{
    // The prefix before the colon sets the format ImageMagick writes, whatever the file is called;
    // real.png is a true PNG made the same way and must load.
    Run("convert -size 6x4 xc:red tiff:" + File("tiff.png") + " && convert -size 6x4 xc:red tga:" +
        File("targa.jpg") + " && convert -size 6x4 xc:red psd:" + File("photoshop.png") +
        " && convert -size 6x4 xc:red png:" + File("real.png"));
    for (const char* name : {"tiff.png", "targa.jpg", "photoshop.png"})
    {
        SCOPED_TRACE(name);
        boost::scoped_ptr<ZelBitmap> holder;
        bool alpha = false;
        EXPECT_FALSE(ImageSource::GetImage(Path(Wide(File(name))), holder, alpha, false));
        // Counted before Open, which loads the same file again and could add another line.
        EXPECT_EQ(trace_->Count(Wide(File(name)) + L" refused: not a readable JPEG, BMP, GIF or PNG picture"),
                  1);
        EXPECT_EQ(Open(name), nullptr);
    }
    boost::scoped_ptr<ZelBitmap> holder;
    bool alpha = false;
    EXPECT_TRUE(ImageSource::GetImage(Path(Wide(File("real.png"))), holder, alpha, false));
}
