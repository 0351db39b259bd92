#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Framework/FileType.h"
#include "Framework/FourCC.h"
#include "Framework/SetupData.h"
#include "Framework/ZelBitmap.h"
#include "MovieGrabber.h"
#include "PlayersTestEnvironment.h"
#include "Services/VisualSources/MoviePlayers/AVMovieReader.h"
#include "Services/VisualSources/MoviePlayers/FFMPEGMovieLoader.h"
#include "Services/VisualSources/MoviePlayers/FFMPEGMoviePlayerWithAudio.h"
#include "Services/VisualSources/MoviePlayers/OSXAVMoviePlayer.h"
#include "Services/VisualSources/MoviePlayers/OSXAVMoviePlayerWithAudio.h"
#include "Services/VisualSources/VisualSourceFrame.h"
#include "Services/VisualSources/VisualSourceService.h"
#include "System/SysFileSystem.h"
#include "SystemAdapters/OSX/SourceHandlerFactory.h"
#include "Testing/MediaMakers.h"

namespace
{
// The moving test picture with a stereo tone, as performers' clips have sound.
const std::string kPatternAndTone = "-f lavfi -i testsrc2=size=64x48:rate=25:duration=2 "
                                    "-f lavfi -i sine=frequency=440:duration=2:sample_rate=48000 -ac 2";

struct CodecClip
{
    const char* name;
    const char* arguments; // after the sources
    const char* encoder;   // the encoder that must exist here
    const char* size;      // "" for the 64x48 test picture
    bool fullColour;       // the colour is stored at full width (4:4:4)
};

// Every codec performers bring, in the containers they come in.
const CodecClip kCodecClips[] = {
    {"prores.mov", "-c:v prores_ks -c:a pcm_s16le", "prores_ks", "", false},
    {"prores4444.mov", "-c:v prores_ks -profile:v 4 -pix_fmt yuva444p10le -c:a pcm_s16le", "prores_ks", "",
     true},
    {"hap.mov", "-c:v hap -c:a pcm_s16le", "hap", "", false},
    {"dxv.mov", "-c:v dxv -c:a pcm_s16le", "dxv", "", false},
    {"hevc.mp4", "-c:v libx265 -x265-params log-level=none -c:a aac", "libx265", "", false},
    {"hevc.mov", "-c:v libx265 -x265-params log-level=none -tag:v hvc1 -c:a pcm_s16le", "libx265", "", false},
    {"vp9.mkv", "-c:v libvpx-vp9 -deadline realtime -cpu-used 8 -c:a pcm_s16le", "libvpx-vp9", "", false},
    {"av1.mkv", "-c:v libaom-av1 -cpu-used 8 -c:a aac", "libaom-av1", "", false},
    {"mpeg2.mov", "-c:v mpeg2video -c:a pcm_s16le", "mpeg2video", "", false},
    {"mpeg2.mkv", "-c:v mpeg2video -c:a aac", "mpeg2video", "", false},
    {"dnxhd.mov", "-c:v dnxhd -profile:v dnxhr_lb -pix_fmt yuv422p -c:a pcm_s16le", "dnxhd", "256x128",
     false},
    {"mjpeg.mov", "-c:v mjpeg -pix_fmt yuvj420p -c:a pcm_s16le", "mjpeg", "", false},
    {"h264.mp4", "-c:v libx264 -pix_fmt yuv420p -c:a aac", "libx264", "", false},
    {"h264.mkv", "-c:v libx264 -pix_fmt yuv420p -c:a aac", "libx264", "", false},
};

bool EncoderExists(const std::string& encoder)
{
    return CaptureOutput("ffmpeg -hide_banner -encoders 2>/dev/null").find(" " + encoder + " ") !=
           std::string::npos;
}

std::vector<double> Numbers(const std::string& text)
{
    std::vector<double> values;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
        if (!line.empty() && line != "N/A")
            values.push_back(std::stod(line));
    return values;
}

// Every picture ffmpeg itself decodes from the clip, in order, as BGRA, with its time from the
// clip's start.
struct ReferenceFrames
{
    int width = 0;
    int height = 0;
    std::vector<double> times;
    std::string pixels;

    const unsigned char* At(double time) const
    {
        // The picture presented at the time.
        size_t index = 0;
        for (size_t i = 0; i < times.size(); ++i)
            if (times[i] <= time + 1e-6)
                index = i;
        return reinterpret_cast<const unsigned char*>(pixels.data()) + index * width * height * 4;
    }
};

// With the given conversion flags of ffmpeg's scaler (its default is "bicubic").
ReferenceFrames Reference(const std::string& clip, int width, int height,
                          const std::string& scaling = "fast_bilinear")
{
    ReferenceFrames reference;
    reference.width = width;
    reference.height = height;
    std::vector<double> times = Numbers(CaptureOutput(
        "ffprobe -v error -select_streams v:0 -show_entries frame=best_effort_timestamp_time -of csv=p=0 '" +
        clip + "'"));
    std::sort(times.begin(), times.end());
    const double first = times.empty() ? 0.0 : times.front();
    for (double& time : times)
        time -= first;
    reference.times = times;
    reference.pixels = CaptureOutput("ffmpeg -v error -i '" + clip + "' -fps_mode passthrough -sws_flags " +
                                     scaling + " -f rawvideo -pix_fmt bgra -");
    return reference;
}

// Calls `sample(frame's byte, ffmpeg's byte, whether it is alpha)` for every byte of the frame's
// pixels beside ffmpeg's picture.
template <class Sample>
void ForEachSample(const ZelBitmap& frame, const unsigned char* reference, Sample sample)
{
    for (int y = 0; y < frame.GetHeight(); ++y)
    {
        const unsigned char* row = frame.GetDataPtr() + static_cast<size_t>(y) * frame.GetRowBytes();
        const unsigned char* expected = reference + static_cast<size_t>(y) * frame.GetWidth() * 4;
        for (int x = 0; x < frame.GetWidth() * 4; ++x)
            sample(row[x], expected[x], x % 4 == 3);
    }
}

// The largest difference of one colour channel between the frame and ffmpeg's picture.
int LargestChannelDifference(const ZelBitmap& frame, const unsigned char* reference)
{
    int largest = 0;
    ForEachSample(frame, reference,
                  [&](int shown, int expected, bool alpha)
                  {
                      if (!alpha)
                          largest = std::max(largest, std::abs(shown - expected));
                  });
    return largest;
}

// The peak signal-to-noise ratio of the frame's colours (alpha left out) against ffmpeg's
// picture, in dB; 99 for identical pictures.
double ColourPsnr(const ZelBitmap& frame, const unsigned char* reference)
{
    double squares = 0.0;
    long samples = 0;
    ForEachSample(frame, reference,
                  [&](int shown, int expected, bool alpha)
                  {
                      if (alpha)
                          return;
                      const double d = shown - expected;
                      squares += d * d;
                      ++samples;
                  });
    return squares == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 * samples / squares);
}

// The largest difference of alpha between the frame and ffmpeg's picture.
int LargestAlphaDifference(const ZelBitmap& frame, const unsigned char* reference)
{
    int largest = 0;
    ForEachSample(frame, reference,
                  [&](int shown, int expected, bool alpha)
                  {
                      if (alpha)
                          largest = std::max(largest, std::abs(shown - expected));
                  });
    return largest;
}

using Grabber = MovieGrabber;

class AVMoviePlayerTest : public PlayersTest
{
protected:
    static void SetUpTestSuite() { clips_ = new ClipFolder("av-clips"); }
    static void TearDownTestSuite()
    {
        delete clips_;
        clips_ = nullptr;
    }

    void SetUp() override
    {
        PlayersTest::SetUp();
        VisualSourceService::Instance();
    }

    static std::string Clip(const std::string& name) { return clips_->Clip(name); }

    // A codec clip, made the first time it is asked for; empty when its encoder is missing here.
    static std::string CodecClipPath(const CodecClip& clip)
    {
        const std::string path = clips_->Folder() + "/" + clip.name;
        if (std::filesystem::exists(path))
            return path;
        if (!EncoderExists(clip.encoder))
            return std::string();
        std::string sources = kPatternAndTone;
        if (*clip.size)
            sources.replace(sources.find("64x48"), 5, clip.size);
        EXPECT_TRUE(MakeMovie(sources + " " + clip.arguments, path)) << clip.name;
        return path;
    }

    std::unique_ptr<OSXAVMoviePlayer> Open(const std::string& path)
    {
        auto player = std::make_unique<OSXAVMoviePlayer>(Wide(path).c_str());
        if (!player->Init())
            return nullptr;
        return player;
    }

    static inline ClipFolder* clips_ = nullptr;
};

struct RegistryScope
{
    RegistryScope()
    {
        ffmpeg = SourceHandlerFactory::GetMovieLoaderMaker(MakeFourCC("FFMG"));
        platform = SourceHandlerFactory::GetMovieLoaderMaker(MakeFourCC("AV  "));
        probe = SysFileSystem::GetContentProbe();
        T_Singleton<VisualSourceService>::Reset();
        FFMPEGMovieLoader::Register();
        OSXAVMovieLoader::Register();
    }
    ~RegistryScope()
    {
        T_Singleton<VisualSourceService>::Reset();
        SourceHandlerFactory::SetMovieLoaderMaker(MakeFourCC("FFMG"), ffmpeg);
        SourceHandlerFactory::SetMovieLoaderMaker(MakeFourCC("AV  "), platform);
        SysFileSystem::SetContentProbe(probe);
    }
    SourceHandlerFactory::MovieLoaderMaker ffmpeg;
    SourceHandlerFactory::MovieLoaderMaker platform;
    SysFileSystem::ContentProbe probe;
};

int64_t Milliseconds(double seconds)
{
    return static_cast<int64_t>(std::llround(seconds * 1000.0));
}
} // namespace

// Each codec opens through a handler of the registry, and the reader's pictures at given times
// are ffmpeg's own pictures at those times.
class AVCodecTableTest : public AVMoviePlayerTest, public ::testing::WithParamInterface<CodecClip>
{
};

TEST_P(AVCodecTableTest, OpensThroughAHandlerAndShowsFfmpegsPicturesAtEachTime)
{
    const CodecClip& clip = GetParam();
    const std::string path = CodecClipPath(clip);
    if (path.empty())
        GTEST_SKIP() << "no " << clip.encoder << " encoder here";

    {
        RegistryScope registry;
        VisualSourceService* service = VisualSourceService::Instance();
        service->Boot(true, true);
        int fourCC = 0;
        std::unique_ptr<VisualSource> source(service->GetSource(Path(Wide(path)), &fourCC, true));
        ASSERT_NE(source, nullptr) << clip.name;
        EXPECT_TRUE(fourCC == MakeFourCC("FFMG") || fourCC == MakeFourCC("AV  "));
        EXPECT_EQ(source->GetType(), VST_Movie);
        // What the FFmpeg handler leaves to the platform's handler, this one takes.
        const std::string codec = clip.name;
        if (codec.rfind("prores", 0) == 0 || codec == "hevc.mov" || codec == "mpeg2.mov")
        {
            EXPECT_EQ(fourCC, MakeFourCC("AV  "));
        }
    }

    auto player = Open(path);
    ASSERT_NE(player, nullptr);
    const int width = player->GetWidth();
    const int height = player->GetHeight();
    ASSERT_GT(width, 0);
    EXPECT_NEAR(player->GetDuration(), 2.0, 0.1);
    EXPECT_NEAR(player->GetFrameDuration(), 0.04, 1e-6);
    EXPECT_EQ(std::wstring(player->GetPlayerName()), L"AV Fondation Player");
    const ReferenceFrames reference =
        Reference(path, width, height, clip.fullColour ? "fast_bilinear+full_chroma_int" : "fast_bilinear");
    ASSERT_GE(reference.times.size(), 49u);
    ASSERT_EQ(reference.pixels.size(), reference.times.size() * width * height * 4);

    ASSERT_TRUE(player->Start(true));
    Grabber grab(*player);
    ASSERT_TRUE(grab.HasFrame());
    // Forward, a step within a frame, a jump ahead and back.
    for (double t : {0.0, 0.04, 0.3, 0.33, 1.2, 1.96, 0.5})
    {
        grab.At(t);
        EXPECT_TRUE(player->Updated()) << "at " << t;
        ASSERT_EQ(grab.Bitmap().GetType(), ZBT_ARGB);
        ASSERT_NE(grab.Bitmap().GetDataPtr(), nullptr) << "at " << t;
        // Lossy decoders of the two libraries agree within their rounding.
        const int difference = LargestChannelDifference(grab.Bitmap(), reference.At(t));
        EXPECT_LE(difference, 6) << "at " << t << ": " << difference;
    }
    player->Stop();
}

INSTANTIATE_TEST_SUITE_P(Codecs, AVCodecTableTest, ::testing::ValuesIn(kCodecClips),
                         [](const ::testing::TestParamInfo<CodecClip>& info)
                         {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

// Pictures whose colour is stored at full width (4:4:4) keep it, and their alpha, through either
// movie player: the picture at 1 s is ffmpeg's own decode of it (its default conversion) within
// 40 dB, alpha within a step. The fast conversion alone halved the colour on its way to BGRA, which
// moved colour edges by a pixel (about 20 dB; red turned green beside a red/green edge).
TEST_F(AVMoviePlayerTest, FullWidthColourAndAlphaReachThePicturesAsFfmpegDecodesThem)
{
    const struct
    {
        const char* name;
        const char* codec;
        const char* encoder;
        bool platformReader; // the second movie reader, else FFmpeg's player
    } cases[] = {
        {"prores4444-alpha.mov", "-c:v prores_ks -profile:v 4 -pix_fmt yuva444p10le", "prores_ks", true},
        {"h264-444.mp4", "-c:v libx264 -pix_fmt yuv444p", "libx264", false},
        {"h264-444.mov", "-c:v libx264 -pix_fmt yuv444p", "libx264", true},
    };
    // The test picture over an alpha ramp, from transparent at the left to opaque at the right.
    const std::string sources = "-f lavfi -i testsrc2=size=64x48:rate=25:duration=2 "
                                "-f lavfi -i color=c=black:size=64x48:rate=25:duration=2 -filter_complex "
                                "\"[1]geq=lum='X*4':cb=128:cr=128[a];[0][a]alphamerge\"";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (!EncoderExists(c.encoder))
            continue;
        const std::string path = clips_->Folder() + "/" + c.name;
        ASSERT_TRUE(MakeMovie(sources + " " + c.codec, path));
        SetupData::Instance()->SaveBool(L"QTFIRST", c.platformReader);
        RegistryScope registry;
        VisualSourceService* service = VisualSourceService::Instance();
        service->Boot(true, true);
        int fourCC = 0;
        std::unique_ptr<VisualSource> source(service->GetSource(Path(Wide(path)), &fourCC, true));
        SetupData::Instance()->SaveBool(L"QTFIRST", false);
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(fourCC, c.platformReader ? MakeFourCC("AV  ") : MakeFourCC("FFMG"));
        auto* player = dynamic_cast<MoviePlayer*>(source.get());
        ASSERT_NE(player, nullptr);
        const ReferenceFrames reference = Reference(path, player->GetWidth(), player->GetHeight(), "bicubic");
        ASSERT_FALSE(reference.times.empty());
        ASSERT_TRUE(player->Start(true));
        {
            Grabber grab(*player);
            ASSERT_TRUE(grab.HasFrame());
            grab.At(1.0);
            ASSERT_EQ(grab.Bitmap().GetType(), ZBT_ARGB);
            EXPECT_GE(ColourPsnr(grab.Bitmap(), reference.At(1.0)), 40.0);
            EXPECT_LE(LargestAlphaDifference(grab.Bitmap(), reference.At(1.0)), 1);
        }
        player->Stop();
    }
}

TEST_F(AVMoviePlayerTest, ReaderReadsFramesIntoItsTwoSlotsAndSeeksOnlyWhenItMust)
{
    ZEL_AV_AudioSetUp audio;
    ZEL_AV_Player* reader = OpenAVFile(Clip("h264.mov").c_str(), AV_FORMAT_BGRA, audio);
    ASSERT_NE(reader, nullptr);
    EXPECT_NEAR(AF_GetFrameRate(reader), 25.0, 1e-6);
    struct Step
    {
        double time;
        bool moved;      // the move's answer
        int slot;        // the slot handed out, -1 for none
        int samplesRead; // read by this move
        bool sought;
    };
    // 0.0 then 0.040 reads two samples, the second into slot 1; a time within the frame last
    // handed out reads nothing; 1.0 s after the last frame no seek, 1.001 s a seek; back, a seek.
    const Step steps[] = {
        {0.0, true, 0, 1, false},    {0.040, true, 1, 1, false},  {0.050, true, -1, 0, false},
        {1.040, true, 0, 25, false}, {2.041, false, -1, 0, true}, {1.0, true, 1, 1, true},
        {0.2, true, 0, 1, true},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.time);
        const AV_ReaderCounts before = AV_GetCounts(reader);
        ZEL_AVF_Bitmap bitmap;
        const bool moved = AV_MoveToTime(reader, Zel_AV_time{Milliseconds(step.time), 1000}, bitmap);
        const AV_ReaderCounts after = AV_GetCounts(reader);
        EXPECT_EQ(moved, step.moved);
        EXPECT_EQ(bitmap.slot_, step.slot);
        EXPECT_EQ(after.samplesRead - before.samplesRead, step.samplesRead) << "read";
        EXPECT_EQ(after.seeks > before.seeks, step.sought) << "sought";
        if (bitmap.slot_ >= 0)
        {
            EXPECT_NE(bitmap.pixels_, nullptr);
            EXPECT_EQ(bitmap.width_, 64);
            EXPECT_EQ(bitmap.row_bytes_, 64 * 4);
            EXPECT_NEAR(bitmap.time_.Seconds(), std::floor(step.time / 0.04 + 1e-9) * 0.04, 1e-6);
            // Returned at once: the next frames may go into the slot again.
            AV_ReleaseBitmap(reader, bitmap);
        }
    }
    DeleteAVFile(reader);
}

TEST_F(AVMoviePlayerTest, DropsOlderFramesOneByOneIntoTheSameSlot)
{
    ZEL_AV_AudioSetUp audio;
    ZEL_AV_Player* reader = OpenAVFile(Clip("h264.mov").c_str(), AV_FORMAT_BGRA, audio);
    ASSERT_NE(reader, nullptr);
    ZEL_AVF_Bitmap first;
    ASSERT_TRUE(AV_MoveToTime(reader, Zel_AV_time{40, 1000}, first));
    EXPECT_EQ(first.slot_, 0) << "frame 0 was read and dropped into the slot frame 1 then took";
    AV_ReleaseBitmap(reader, first);
    const AV_ReaderCounts before = AV_GetCounts(reader);
    ZEL_AVF_Bitmap later;
    ASSERT_TRUE(AV_MoveToTime(reader, Zel_AV_time{400, 1000}, later));
    const AV_ReaderCounts after = AV_GetCounts(reader);
    EXPECT_EQ(after.droppedFrames - before.droppedFrames, 8);
    EXPECT_EQ(after.seeks, before.seeks);
    EXPECT_EQ(later.slot_, 1);
    EXPECT_NEAR(later.time_.Seconds(), 0.4, 1e-6);
    AV_ReleaseBitmap(reader, later);
    DeleteAVFile(reader);
}

// A movie with a gap of half a second after its tenth picture: a move into the gap reads the
// next picture ahead.
TEST_F(AVMoviePlayerTest, ReadAheadFrameWaitsInItsSlotWithoutHoldingItsPixels)
{
    const std::string gap = File("gap.mkv");
    ASSERT_TRUE(MakeMovie("-f lavfi -i testsrc2=size=64x48:rate=25:duration=2 "
                          "-vf \"setpts='PTS+if(gte(N,10),0.5/TB,0)'\" -fps_mode passthrough "
                          "-c:v libx264 -pix_fmt yuv420p",
                          gap));
    ZEL_AV_AudioSetUp audio;
    ZEL_AV_Player* reader = OpenAVFile(gap.c_str(), AV_FORMAT_BGRA, audio);
    ASSERT_NE(reader, nullptr);
    ZEL_AVF_Bitmap last;
    ASSERT_TRUE(AV_MoveToTime(reader, Zel_AV_time{360, 1000}, last));
    AV_ReleaseBitmap(reader, last);
    const int read = AV_GetCounts(reader).samplesRead;
    ZEL_AVF_Bitmap early;
    EXPECT_FALSE(AV_MoveToTime(reader, Zel_AV_time{500, 1000}, early));
    EXPECT_EQ(early.slot_, -1);
    EXPECT_EQ(AV_GetCounts(reader).samplesRead, read + 1);
    // Its time comes: handed out without reading.
    ZEL_AVF_Bitmap due;
    ASSERT_TRUE(AV_MoveToTime(reader, Zel_AV_time{900, 1000}, due));
    EXPECT_GE(due.slot_, 0);
    EXPECT_GT(due.time_.Seconds(), 0.5);
    EXPECT_LE(due.time_.Seconds(), 0.9);
    EXPECT_EQ(AV_GetCounts(reader).samplesRead, read + 1);
    AV_ReleaseBitmap(reader, due);
    // The read-ahead took no pixel reference of its own: its slot fills again and again.
    for (int ms = 940; ms < 1800; ms += 40)
    {
        ZEL_AVF_Bitmap bitmap;
        ASSERT_TRUE(AV_MoveToTime(reader, Zel_AV_time{ms, 1000}, bitmap)) << ms;
        ASSERT_GE(bitmap.slot_, 0) << ms;
        AV_ReleaseBitmap(reader, bitmap);
    }
    EXPECT_EQ(trace_->Count(L"Internal buffer full"), 0u);
    DeleteAVFile(reader);
}

TEST_F(AVMoviePlayerTest, PurgedReaderStartsAgainAtTheNextMove)
{
    ZEL_AV_AudioSetUp audio;
    ZEL_AV_Player* reader = OpenAVFile(Clip("h264.mov").c_str(), AV_FORMAT_BGRA, audio);
    ASSERT_NE(reader, nullptr);
    ZEL_AVF_Bitmap bitmap;
    ASSERT_TRUE(AV_MoveToTime(reader, Zel_AV_time{400, 1000}, bitmap));
    AV_ReleaseBitmap(reader, bitmap);
    AV_Purge(reader);
    // Within a second after the last frame and forwards: no seek is asked for, yet the frame comes.
    for (int ms : {440, 800})
    {
        ZEL_AVF_Bitmap after;
        ASSERT_TRUE(AV_MoveToTime(reader, Zel_AV_time{ms, 1000}, after)) << ms;
        ASSERT_GE(after.slot_, 0);
        EXPECT_NEAR(after.time_.Seconds(), ms / 1000.0, 1e-6);
        AV_ReleaseBitmap(reader, after);
    }
    DeleteAVFile(reader);
}

// What a texture frame goes into: recorded uploads.
class RecordingTextures : public AV_TextureContext
{
public:
    bool Upload(uint32_t texture, const unsigned char* pixels, int width, int height, int rowBytes,
                Zel_AV_Format format) override
    {
        uploads.push_back({texture, width, height, rowBytes, format, pixels != nullptr});
        return true;
    }
    struct Upload_
    {
        uint32_t texture;
        int width, height, rowBytes;
        Zel_AV_Format format;
        bool pixels;
    };
    std::vector<Upload_> uploads;
};

TEST_F(AVMoviePlayerTest, TextureFramesGoIntoTheCallersTextureInTheAskedFormat)
{
    for (Zel_AV_Format format : {AV_FORMAT_BGRA, AV_FORMAT_2VUY})
    {
        ZEL_AV_AudioSetUp audio;
        ZEL_AV_Player* reader = OpenAVFile(Clip("h264.mov").c_str(), format, audio);
        ASSERT_NE(reader, nullptr);
        RecordingTextures textures;
        ZEL_AVF_Texture record;
        record.context_ = &textures;
        record.texture_ = 7;
        ASSERT_TRUE(AV_MoveToTime(reader, Zel_AV_time{120, 1000}, record));
        EXPECT_EQ(record.slot_, 0);
        EXPECT_EQ(record.row_bytes_, 0);
        EXPECT_EQ(record.pixel_format_, format);
        EXPECT_NEAR(record.time_.Seconds(), 0.12, 1e-6);
        ASSERT_EQ(textures.uploads.size(), 1u);
        EXPECT_EQ(textures.uploads[0].texture, 7u);
        EXPECT_EQ(textures.uploads[0].width, 64);
        EXPECT_EQ(textures.uploads[0].rowBytes, format == AV_FORMAT_BGRA ? 256 : 128);
        // Textures hold no pixels: reading on never stalls.
        for (int ms = 160; ms < 600; ms += 40)
        {
            record.texture_ = ms;
            ASSERT_TRUE(AV_MoveToTime(reader, Zel_AV_time{ms, 1000}, record)) << ms;
        }
        EXPECT_EQ(textures.uploads.size(), 12u);
        DeleteAVFile(reader);
    }
}

TEST_F(AVMoviePlayerTest, FormatTextNamesTheVideoAndAudioTracks)
{
    const std::string path = CodecClipPath(kCodecClips[0]);
    ZEL_AV_AudioSetUp audio{true, 44100, 2};
    ZEL_AV_Player* reader = OpenAVFile(path.c_str(), AV_FORMAT_BGRA, audio);
    ASSERT_NE(reader, nullptr);
    char text[256];
    AV_GetFormatString(reader, text, sizeof(text));
    EXPECT_STREQ(text, "Video apch 24 bits Apple ProRes (iCodec Pro) - Audio sowt 48000.0") << text;
    EXPECT_FALSE(AV_SupportAlpha(reader));
    DeleteAVFile(reader);

    // No audio asked for: the audio part names nothing.
    ZEL_AV_AudioSetUp none;
    reader = OpenAVFile(path.c_str(), AV_FORMAT_BGRA, none);
    ASSERT_NE(reader, nullptr);
    AV_GetFormatString(reader, text, sizeof(text));
    EXPECT_STREQ(text, "Video apch 24 bits Apple ProRes (iCodec Pro) - Audio  0.0") << text;
    DeleteAVFile(reader);

    // Null handles and buffers are answered, never followed.
    AV_GetFormatString(nullptr, text, sizeof(text));
    AV_GetFormatString(reader = nullptr, nullptr, 0);
    int width = 1, height = 1;
    AV_GetMediaSize(nullptr, width, height);
    EXPECT_EQ(width + height, 0);
    ZEL_AVF_Bitmap bitmap;
    EXPECT_FALSE(AV_MoveToTime(nullptr, Zel_AV_time{0, 1000}, bitmap));
    EXPECT_EQ(OpenAVFile(File("missing.mov").c_str(), AV_FORMAT_BGRA, none), nullptr);
}

TEST_F(AVMoviePlayerTest, PlayerGrabsInWholeMillisecondsAndHandsOutBitmapsThatBorrowThePixels)
{
    auto player = Open(Clip("h264.mov"));
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetWidth(), 64);
    EXPECT_EQ(player->GetHeight(), 48);
    EXPECT_FALSE(player->HasAlphaChannel());
    EXPECT_FALSE(player->ProvidesTextures());
    EXPECT_TRUE(player->IsThreadSafe());
    ASSERT_TRUE(player->Start(true));
    Grabber grab(*player);
    ASSERT_TRUE(grab.HasFrame());
    // 1.2345 s asks for 1234 ms in bitmap delivery: frame 30 (1.200 s) covers it.
    grab.At(1.2345);
    EXPECT_TRUE(player->Updated());
    EXPECT_NEAR(player->GetFramePosition(), 1.2, 1e-6);
    EXPECT_EQ(grab.Bitmap().GetType(), ZBT_ARGB);
    EXPECT_EQ(grab.Bitmap().GetRowBytes(), 64 * 4);
    // A second frame asked for the same picture gets it too.
    Grabber other(*player);
    other.At(1.21);
    EXPECT_EQ(other.Bitmap().GetDataPtr(), grab.Bitmap().GetDataPtr());
    player->Stop();
}

// Every container the linked FFmpeg reads that carries video reaches the movie players, whether
// the file-type table knows its extension or its content tells it, and each player shows the
// right picture at 1 s. Neither player was asked for a ".webm": "no player takes files of this
// type".
TEST_F(AVMoviePlayerTest, EveryVideoContainerFfmpegReadsReachesBothMoviePlayers)
{
    const std::string opus = "-f lavfi -i sine=frequency=440:duration=3:sample_rate=48000 -c:a libopus";
    const struct
    {
        const char* name;
        const char* arguments;
        const char* encoder;
        int kind;
    } containers[] = {
        {"clip.webm", "-c:v libvpx-vp9 -deadline realtime -cpu-used 8 SOUND", "libvpx-vp9", FILETYPE_MPEG},
        {"clip.ogv", "-c:v libtheora", "libtheora", FILETYPE_MPEG},
        {"clip.mxf", "-c:v mpeg2video", "mpeg2video", FILETYPE_MPEG},
        {"clip.3gp", "-c:v libx264 -pix_fmt yuv420p", "libx264", FILETYPE_MPEG},
        {"clip.nut", "-c:v ffv1", "ffv1", FILETYPE_MPEG},
        {"clip.y4m", "-pix_fmt yuv420p", "rawvideo", FILETYPE_MPEG},
        {"clip.ivf", "-c:v libvpx", "libvpx", FILETYPE_MPEG},
        {"clip.wtv", "-c:v mpeg2video", "mpeg2video", FILETYPE_MPEG},
        {"clip.qt", "-c:v libx264 -pix_fmt yuv420p -f mov", "libx264", FILETYPE_QUICKTIME},
        {"clip.divx", "-c:v mpeg4 -f avi", "mpeg4", FILETYPE_AVI},
        // Extensions the table does not know: the content says what they are.
        {"webm clip.video", "-c:v libvpx-vp9 -deadline realtime -cpu-used 8 SOUND -f webm", "libvpx-vp9",
         FILETYPE_MPEG},
        {"transport stream", "-c:v mpeg2video -f mpegts", "mpeg2video", FILETYPE_MPEG},
        {"clip.nut.part", "-c:v ffv1 -f nut", "ffv1", FILETYPE_MPEG},
    };
    RegistryScope registry;
    for (const auto& c : containers)
    {
        SCOPED_TRACE(c.name);
        if (!EncoderExists(c.encoder))
            continue;
        std::string arguments = c.arguments;
        const size_t sound = arguments.find("SOUND");
        if (sound != std::string::npos)
            arguments.replace(sound, 5, EncoderExists("libopus") ? opus.substr(opus.find("-c:a")) : "");
        const std::string sources =
            std::string(kFrameCodeSource) + (sound != std::string::npos && EncoderExists("libopus")
                                                 ? " " + opus.substr(0, opus.find(" -c:a"))
                                                 : "");
        const std::string path = clips_->Folder() + "/" + c.name;
        ASSERT_TRUE(MakeMovie(sources + " " + arguments, path));
        EXPECT_EQ(Path(Wide(path)).GetFileType(), c.kind);
        for (const bool qtFirst : {false, true})
        {
            SCOPED_TRACE(qtFirst ? "QTFIRST" : "FFmpeg first");
            SetupData::Instance()->SaveBool(L"QTFIRST", qtFirst);
            T_Singleton<VisualSourceService>::Reset();
            VisualSourceService* service = VisualSourceService::Instance();
            service->Boot(true, true);
            int fourCC = 0;
            std::unique_ptr<VisualSource> source(service->GetSource(Path(Wide(path)), &fourCC, true));
            ASSERT_NE(source, nullptr);
            // AVI is FFmpeg's alone.
            EXPECT_EQ(fourCC, qtFirst && c.kind != FILETYPE_AVI ? MakeFourCC("AV  ") : MakeFourCC("FFMG"));
            auto* player = dynamic_cast<MoviePlayer*>(source.get());
            ASSERT_NE(player, nullptr);
            ASSERT_TRUE(player->Start(true));
            {
                Grabber grab(*player);
                ASSERT_TRUE(grab.HasFrame());
                grab.At(1.0);
                EXPECT_EQ(FrameCode(grab.Bitmap()), 25);
                EXPECT_NEAR(player->GetFramePosition(), 1.0, 1e-3);
            }
            player->Stop();
        }
    }
    SetupData::Instance()->SaveBool(L"QTFIRST", false);

    // What the content does not make a movie stays unknown: text, a picture, sound alone, a playlist
    // that names other files and addresses, a bare coded stream without times, a pipe (never read).
    Run("printf 'Notes for the show\\n' > '" + File("notes.txt") + "'");
    ASSERT_TRUE(MakePicture("-size 32x32 xc:red", File("picture.png")));
    Run("cp '" + File("picture.png") + "' '" + File("picture.data") + "'");
    ASSERT_TRUE(MakeMovie(opus, File("sound.opus")));
    Run("printf '#EXTM3U\\n#EXTINF:1,\\n" + clips_->Folder() +
        "/transport stream\\n#EXTINF:1,\\n"
        "http://127.0.0.1:9/clip.ts\\n' > '" +
        File("list.m3u8") + "'");
    ASSERT_TRUE(MakeMovie(std::string(kFrameCodeSource) + " -c:v libx264 -f h264", File("clip.h264")));
    ASSERT_TRUE(
        MakeMovie(std::string(kFrameCodeSource) + " -c:v mpeg1video -f mpeg1video", File("clip.m1v")));
    Run("mkfifo '" + File("pipe.video") + "'");
    for (const char* name :
         {"notes.txt", "picture.data", "sound.opus", "list.m3u8", "clip.h264", "clip.m1v", "pipe.video"})
        EXPECT_EQ(Path(Wide(File(name))).GetFileType(), FILETYPE_UNKNOWN) << name;
}

TEST_F(AVMoviePlayerTest, HandlerTakesQuickTimeAndMpegFilesBeforeOrAfterFfmpegAsTheSettingSays)
{
    OSXAVMovieLoader loader;
    EXPECT_EQ(loader.GetFourCC(), 0x20205641);
    EXPECT_STREQ(loader.GetName(), L"QT Movie Loader");
    for (int kind = 0; kind <= 21; ++kind)
        EXPECT_EQ(loader.HandleType(static_cast<ZelFileType>(kind)),
                  kind == FILETYPE_QUICKTIME || kind == FILETYPE_MPEG)
            << kind;

    for (bool platformFirst : {false, true})
    {
        SCOPED_TRACE(platformFirst);
        ASSERT_TRUE(SetupData::Instance()->SaveBool(L"QTFIRST", platformFirst));
        RegistryScope registry;
        VisualSourceService* service = VisualSourceService::Instance();
        service->Boot(true, true);
        int fourCC = 0;
        std::unique_ptr<VisualSource> source(service->GetSource(Path(Wide(Clip("h264.mov"))), &fourCC, true));
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(fourCC, MakeFourCC(platformFirst ? "AV  " : "FFMG"));
        // ProRes goes to this handler whatever the order; an audio file to FFmpeg's.
        std::unique_ptr<VisualSource> prores(
            service->GetSource(Path(Wide(Clip("prores.mov"))), &fourCC, true));
        ASSERT_NE(prores, nullptr);
        EXPECT_EQ(fourCC, MakeFourCC("AV  "));
        EXPECT_EQ(std::wstring(prores->GetPlayerName()), L"AV Fondation Player");
        std::unique_ptr<VisualSource> sound(service->GetSource(Path(Wide(Clip("audio.mp3"))), &fourCC, true));
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(fourCC, MakeFourCC("FFMG"));
    }
}

namespace
{
// The movie's sound as ffmpeg decodes it, at the mixer's rate, 16-bit stereo.
std::vector<int16_t> ReferenceSound(const std::string& clip, int rate)
{
    const std::string bytes = CaptureOutput("ffmpeg -v error -i '" + clip + "' -map 0:a -ar " +
                                            std::to_string(rate) + " -ac 2 -f s16le -");
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    // On the movie's clock, whose 0 is the first picture (a Matroska file puts its pictures after
    // the audio's priming).
    const std::vector<double> starts =
        Numbers(CaptureOutput("ffprobe -v error -show_entries stream=start_time -of csv=p=0 '" + clip + "'"));
    if (starts.size() >= 2 && starts[0] > starts[1])
    {
        const size_t skip = static_cast<size_t>(std::llround((starts[0] - starts[1]) * rate)) * 2;
        samples.erase(samples.begin(), samples.begin() + std::min(skip, samples.size()));
    }
    return samples;
}

// The best normalised correlation of the two over lags of a few frames either way.
double BestCorrelation(const std::vector<int16_t>& mixed, const std::vector<int16_t>& reference, size_t from)
{
    double best = -1.0;
    for (int lag = -40; lag <= 40; lag += 2)
    {
        double xy = 0, xx = 0, yy = 0;
        for (size_t i = from; i < mixed.size(); ++i)
        {
            const long j = static_cast<long>(i) + lag;
            if (j < 0 || j >= static_cast<long>(reference.size()))
                continue;
            xy += static_cast<double>(mixed[i]) * reference[j];
            xx += static_cast<double>(mixed[i]) * mixed[i];
            yy += static_cast<double>(reference[j]) * reference[j];
        }
        if (xx > 0 && yy > 0)
            best = std::max(best, xy / std::sqrt(xx * yy));
    }
    return best;
}

constexpr int kMixerRate = 44100; // the mixer's rate without an audio service
constexpr int kPull = kMixerRate / 25;
} // namespace

class AVMoviePlayerWithAudioTest : public AVMoviePlayerTest
{
protected:
    std::unique_ptr<OSXAVMoviePlayerWithAudio> OpenWithSound(const std::string& path)
    {
        auto player = std::make_unique<OSXAVMoviePlayerWithAudio>(Wide(path).c_str());
        if (!player->Init())
            return nullptr;
        return player;
    }

    // What the engine does each frame: the picture at t, then the presentation.
    static void Present(OSXAVMoviePlayerWithAudio& player, Grabber& grab, double t)
    {
        grab.At(t);
        player.SetTimeHint(t);
        VisualSourceService::Instance()->OnFramePresented();
    }

    static std::vector<int16_t> Pull(OSXAVMoviePlayerWithAudio& player, int frames)
    {
        std::vector<int16_t> buffer(static_cast<size_t>(frames) * 2, 0);
        player.addAudioSamples(reinterpret_cast<unsigned char*>(buffer.data()), frames, 1.0f);
        return buffer;
    }
};

namespace
{
// What the engine and the mixer do for 40 frames at normal speed: the picture at t, its
// presentation, one pull of a frame's worth of sound. The pulled sound, 16-bit stereo.
template <class Player> std::vector<int16_t> PlayAndPull(Player& player)
{
    std::vector<int16_t> mixed;
    player.SetVolume(1.0f);
    player.SetSpeedHint(1.0f);
    MovieGrabber grab(player);
    for (int k = 0; k < 40; ++k)
    {
        const double t = k * 0.04;
        grab.At(t);
        player.SetTimeHint(t);
        VisualSourceService::Instance()->OnFramePresented();
        std::vector<int16_t> buffer(kPull * 2, 0);
        player.addAudioSamples(reinterpret_cast<unsigned char*>(buffer.data()), kPull, 1.0f);
        mixed.insert(mixed.end(), buffer.begin(), buffer.end());
    }
    return mixed;
}
} // namespace

// Both movie players with sound, each on the clips it opens.
TEST_P(AVCodecTableTest, SoundReachesTheMixerInStepWithThePicture)
{
    const CodecClip& clip = GetParam();
    const std::string path = CodecClipPath(clip);
    if (path.empty())
        GTEST_SKIP() << "no " << clip.encoder << " encoder here";
    const std::vector<int16_t> reference = ReferenceSound(path, kMixerRate);
    {
        OSXAVMoviePlayerWithAudio player(Wide(path).c_str());
        ASSERT_TRUE(player.Init());
        // The engine sets the volume only of a source that says it has sound.
        EXPECT_TRUE(player.HasAudio()) << "AV  " << clip.name;
        ASSERT_TRUE(player.Start(true));
        const std::vector<int16_t> mixed = PlayAndPull(player);
        player.Stop();
        // The first pull ramps the gain up from 0.
        EXPECT_GT(BestCorrelation(mixed, reference, kPull * 2), 0.95) << "AV  " << clip.name;
    }
    FFMPEGMoviePlayerWithAudio player(Wide(path).c_str(), true, true);
    if (!player.Init())
        return; // left to the other handler
    EXPECT_TRUE(player.HasAudio());
    EXPECT_NE(std::wstring(player.GetInfo()).find(L" Khz 2 Channels"), std::wstring::npos)
        << player.GetInfo();
    ASSERT_TRUE(player.Start(true));
    const std::vector<int16_t> mixed = PlayAndPull(player);
    player.Stop();
    EXPECT_GT(BestCorrelation(mixed, reference, kPull * 2), 0.95) << "FFMG " << clip.name;
}

// A movie without a sound track says so: the engine then leaves its volume and sound alone.
TEST_F(AVMoviePlayerWithAudioTest, SilentMovieHasNoSound)
{
    auto player = OpenWithSound(Clip("h264.mov"));
    ASSERT_NE(player, nullptr);
    EXPECT_FALSE(player->HasAudio());
}

TEST_F(AVMoviePlayerWithAudioTest, RingPositionsFollowThePictureAndTheDirection)
{
    const std::string path = CodecClipPath(kCodecClips[0]);
    auto player = OpenWithSound(path);
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->Start(true));
    player->SetPan(0.25f);
    EXPECT_FLOAT_EQ(player->GetRingState().pan, 0.75f);
    player->SetSpeedHint(0.0f);
    EXPECT_TRUE(player->isPaused());
    player->SetSpeedHint(1.0f);
    EXPECT_FALSE(player->isPaused());
    {
        Grabber grab(*player);
        // The first grab after a start puts both heads and the held range at its time.
        grab.At(1.0);
        OSXAVMoviePlayerWithAudio::RingState ring = player->GetRingState();
        EXPECT_EQ(ring.capacity, static_cast<uint32_t>(kMixerRate)) << "one second";
        EXPECT_EQ(ring.readHead, kMixerRate);
        EXPECT_EQ(ring.validStart, static_cast<uint32_t>(kMixerRate));
        // The fill keeps the write head half a ring ahead of the read head.
        EXPECT_GE(ring.writeHead, kMixerRate + kMixerRate / 2 - 1024);
        EXPECT_LE(ring.writeHead, kMixerRate + kMixerRate / 2 + 4096);

        player->SetTimeHint(1.0);
        VisualSourceService::Instance()->OnFramePresented();
        EXPECT_EQ(player->GetRingState().pendingReadHead, kMixerRate)
            << "the start puts the read head at the picture";
        EXPECT_EQ(player->GetRingState().videoClock, kMixerRate);
        Pull(*player, kPull);
        EXPECT_EQ(player->GetRingState().readHead, kMixerRate + kPull);

        // Turning round: the read head goes to the picture 3000 frames ahead of it.
        player->SetSpeedHint(-1.0f);
        player->SetTimeHint(0.96);
        VisualSourceService::Instance()->OnFramePresented();
        ring = player->GetRingState();
        const int64_t clock = static_cast<int64_t>(kMixerRate * 0.96);
        EXPECT_EQ(ring.videoClock, clock + 3000);
        EXPECT_EQ(ring.pendingReadHead, clock + 3000);
    }
    player->Stop();
}

TEST_F(AVMoviePlayerWithAudioTest, DriftBeyondFifteenThousandFramesCrossFadesToThePicture)
{
    const std::string path = CodecClipPath(kCodecClips[0]);
    struct Case
    {
        int64_t drift;
        bool crossFades;
    };
    for (const Case c : {Case{15000, false}, Case{15001, true}})
    {
        SCOPED_TRACE(c.drift);
        auto player = OpenWithSound(path);
        ASSERT_NE(player, nullptr);
        ASSERT_TRUE(player->Start(true));
        player->SetVolume(1.0f);
        player->SetSpeedHint(1.0f);
        {
            Grabber grab(*player);
            Present(*player, grab, 0.6);
            Pull(*player, kPull);
            const int64_t read = player->GetRingState().readHead;
            // The picture moves on (no turn, no seek): only the video clock follows it.
            const int64_t clock = read + c.drift;
            player->SetTimeHint((clock + 0.5) / kMixerRate);
            VisualSourceService::Instance()->OnFramePresented();
            ASSERT_EQ(player->GetRingState().videoClock, clock);
            Pull(*player, kPull);
            const OSXAVMoviePlayerWithAudio::RingState ring = player->GetRingState();
            EXPECT_EQ(ring.resyncs, c.crossFades ? 1 : 0);
            // A cross-fade reads the new position from the 50th output frame on.
            EXPECT_EQ(ring.readHead,
                      c.crossFades ? std::min(ring.writeHead, clock) + kPull - 50 : read + kPull);
        }
        player->Stop();
    }
}

TEST_F(AVMoviePlayerWithAudioTest, FfmpegPlayerCrossFadesPastFifteenThousandFramesUnlessAudioHasPriority)
{
    const std::string path = CodecClipPath(kCodecClips[11]); // H.264 with AAC in MP4
    struct Case
    {
        int64_t drift;
        bool priority;
        bool crossFades;
    };
    for (const Case c : {Case{15000, false, false}, Case{15001, false, true}, Case{15001, true, false}})
    {
        SCOPED_TRACE(testing::Message() << c.drift << (c.priority ? " with priority" : ""));
        FFMPEGMoviePlayerWithAudio player(Wide(path).c_str(), true, true);
        ASSERT_TRUE(player.Init());
        ASSERT_TRUE(player.Start(true));
        player.SetVolume(1.0f);
        player.SetSpeedHint(1.0f);
        player.SetAudioPriority(c.priority);
        {
            MovieGrabber grab(player);
            grab.At(0.6);
            player.SetTimeHint(0.6);
            VisualSourceService::Instance()->OnFramePresented();
            std::vector<int16_t> buffer(kPull * 2, 0);
            player.addAudioSamples(reinterpret_cast<unsigned char*>(buffer.data()), kPull, 1.0f);
            const FFMPEGMoviePlayerWithAudio::RingState before = player.GetRingState();
            EXPECT_EQ(before.capacity, 3u * kMixerRate) << "three seconds";
            EXPECT_EQ(before.readHead, static_cast<int64_t>(0.6 * kMixerRate) + kPull);
            const int64_t clock = before.readHead + c.drift;
            player.SetTimeHint((clock + 0.5) / kMixerRate);
            VisualSourceService::Instance()->OnFramePresented();
            // The drift in seconds is measured at the mixer's rate.
            EXPECT_NEAR(player.GetAudioDrift(), -static_cast<double>(c.drift) / kMixerRate, 0.05);
            player.addAudioSamples(reinterpret_cast<unsigned char*>(buffer.data()), kPull, 1.0f);
            const FFMPEGMoviePlayerWithAudio::RingState ring = player.GetRingState();
            EXPECT_EQ(ring.resyncs, c.crossFades ? 1 : 0);
            EXPECT_EQ(ring.readHead,
                      c.crossFades ? std::min(ring.writeHead, clock) + kPull - 50 : before.readHead + kPull);
        }
        player.Stop();
    }
}

// Backwards, the FFmpeg player's sound is the track played backwards, across key frames: pink
// noise (which matches itself at one lag only) pulled a frame's worth at a time while the
// picture steps back, read in reverse, is the track between where the read head ended and began.
TEST_F(AVMoviePlayerWithAudioTest, FfmpegPlayerPlaysTheSoundBackwards)
{
    const std::string path = clips_->Folder() + "/noise-g25.mp4";
    ASSERT_TRUE(MakeMovie("-f lavfi -i testsrc2=size=64x48:rate=25:duration=3 -f lavfi -i "
                          "anoisesrc=color=pink:duration=3:sample_rate=48000:amplitude=0.5 -ac 2 "
                          "-c:v libx264 -g 25 -pix_fmt yuv420p -c:a aac",
                          path));
    const std::vector<int16_t> reference = ReferenceSound(path, kMixerRate);
    FFMPEGMoviePlayerWithAudio player(Wide(path).c_str(), true, true);
    ASSERT_TRUE(player.Init());
    ASSERT_TRUE(player.HasAudio());
    ASSERT_TRUE(player.Start(true));
    player.SetVolume(1.0f);
    player.SetSpeedHint(-1.0f);
    std::vector<int16_t> mixed;
    int64_t firstRead = -1;
    {
        MovieGrabber grab(player);
        // From 2.6 s down to 0.6 s: two key frames on the way.
        for (int k = 0; k <= 50; ++k)
        {
            const double t = 2.6 - k * 0.04;
            grab.At(t);
            player.SetTimeHint(t);
            VisualSourceService::Instance()->OnFramePresented();
            std::vector<int16_t> buffer(kPull * 2, 0);
            player.addAudioSamples(reinterpret_cast<unsigned char*>(buffer.data()), kPull, 1.0f);
            if (k == 0)
            {
                // The first pull ramps the gain up from 0: left out.
                firstRead = player.GetRingState().readHead;
                continue;
            }
            // Each pull's frames, newest first, put back in time order in front of the others.
            std::vector<int16_t> forwards;
            for (int i = kPull - 1; i >= 0; --i)
                forwards.insert(forwards.end(), {buffer[2 * i], buffer[2 * i + 1]});
            mixed.insert(mixed.begin(), forwards.begin(), forwards.end());
        }
    }
    const FFMPEGMoviePlayerWithAudio::RingState ring = player.GetRingState();
    player.Stop();
    EXPECT_EQ(ring.resyncs, 0);
    ASSERT_GT(firstRead, ring.readHead);
    EXPECT_EQ(static_cast<int64_t>(mixed.size()), (firstRead - ring.readHead) * 2);
    const std::vector<int16_t> played(reference.begin() + ring.readHead * 2,
                                      reference.begin() + firstRead * 2);
    EXPECT_GT(BestCorrelation(mixed, played, 0), 0.9);
    // Every stretch is the track's: no silence and no stale block across the key frames.
    for (size_t from = 0; from + kPull * 2 <= mixed.size(); from += kPull * 2)
    {
        const std::vector<int16_t> part(mixed.begin() + from, mixed.begin() + from + kPull * 2);
        const std::vector<int16_t> expected(played.begin() + from, played.begin() + from + kPull * 2);
        EXPECT_GT(BestCorrelation(part, expected, 0), 0.8) << "frames " << ring.readHead + from / 2;
    }
}

// The ring graph's cells and markers, on a ring of 48000 bytes (cells of 400 frames, 36 of them,
// from 3000 frames below the held range).
TEST(FfmpegRingGraph, CellsShowTheHeldRangeTheLastWriteTheNextPullAndTheMarkers)
{
    FFMPEGMoviePlayerWithAudio::RingGraph graph;
    graph.length = 48000;
    graph.firstHeld = 3000; // origin 0
    graph.lastHeld = 8000;
    graph.writtenStart = 6000;
    graph.writtenEnd = 8000;
    graph.readHead = 4000;
    graph.readStep = 800;
    graph.videoClock = 4100;     // cell 10, over '*'
    graph.writeHead = 8000;      // cell 20
    graph.firstQueued = 8500;    // cell 21
    graph.queued = {8500, 8900}; // the first raises the 'F' of cell 21
    char line[64];
    FFMPEGMoviePlayerWithAudio::PrintRingGraph(graph, line, sizeof(line));
    EXPECT_STREQ(line, "--------**TR***SSSSSWGQ-------------");

    // Backwards (a negative step); a marker past the line goes to its last cell.
    graph.readStep = -800; // cells strictly between 3200 and 4000: 9
    graph.videoClock = 100000;
    graph.writeHead = 2000;
    graph.firstQueued = -1;
    graph.queued.clear();
    FFMPEGMoviePlayerWithAudio::PrintRingGraph(graph, line, sizeof(line));
    EXPECT_STREQ(line, "-----W--*R*****SSSSS---------------T");
    // A marker before the origin goes to cell 0 (origin 1000 here).
    graph.firstHeld = 4000;
    graph.writeHead = 500;
    FFMPEGMoviePlayerWithAudio::PrintRingGraph(graph, line, sizeof(line));
    EXPECT_STREQ(line, "W-----RR*****SSSSS-----------------T");

    // A ring of fewer than 120 bytes draws nothing.
    graph.length = 119;
    FFMPEGMoviePlayerWithAudio::PrintRingGraph(graph, line, sizeof(line));
    EXPECT_STREQ(line, "");
    // A short buffer is cut: both markers land on the last cell, the second raising the first.
    graph.length = 48000;
    graph.firstHeld = 3000;
    graph.writeHead = 2000;
    FFMPEGMoviePlayerWithAudio::PrintRingGraph(graph, line, 5);
    EXPECT_STREQ(line, "---U");
}

// With statistics on, the FFmpeg player with sound adds its ring lines and the ring graph to the
// five lines of the player: in GetStatistics and in the picture, as the text's ninth row.
TEST_F(AVMoviePlayerWithAudioTest, FfmpegPlayerShowsItsRingLinesAndGraph)
{
    const std::string path = clips_->Folder() + "/black-noise.mp4";
    ASSERT_TRUE(MakeMovie("-f lavfi -i color=black:size=640x360:rate=25:duration=2 -f lavfi -i "
                          "anoisesrc=color=pink:duration=2:sample_rate=44100:amplitude=0.5 -ac 2 "
                          "-c:v libx264 -pix_fmt yuv420p -c:a aac",
                          path));
    // The text's rows are 16 pixels high: which of the rows 4 to 9 have lit pixels, and where the
    // ninth row's last lit pixel is.
    struct Rows
    {
        bool lit[10] = {};
        int lastLitX = -1;
    };
    auto readRows = [](ZelBitmap& bitmap)
    {
        Rows rows;
        for (int y = 0; y < 160; ++y)
            for (int x = 0; x < 320; ++x)
            {
                const uint8_t* pixel =
                    bitmap.GetDataPtr() + static_cast<size_t>(y) * bitmap.GetRowBytes() + x * 4;
                if (pixel[1] <= 128)
                    continue;
                rows.lit[y / 16] = true;
                if (y / 16 == 8)
                    rows.lastLitX = std::max(rows.lastLitX, x);
            }
        return rows;
    };

    {
        // The player without sound: five lines.
        FFMPEGMoviePlayer plain(Wide(path).c_str(), true, true);
        ASSERT_TRUE(plain.Init());
        plain.DisplayStatistics(true);
        ASSERT_TRUE(plain.Start(true));
        MovieGrabber grab(plain);
        grab.At(0.2);
        const Rows rows = readRows(grab.Bitmap());
        EXPECT_TRUE(rows.lit[4]);
        EXPECT_FALSE(rows.lit[5] || rows.lit[8]);
        plain.Stop();
    }

    FFMPEGMoviePlayerWithAudio player(Wide(path).c_str(), true, true);
    ASSERT_TRUE(player.Init());
    ASSERT_TRUE(player.HasAudio());
    player.DisplayStatistics(true);
    ASSERT_TRUE(player.Start(true));
    PlayAndPull(player);
    Rows rows;
    {
        MovieGrabber grab(player);
        grab.At(1.6);
        rows = readRows(grab.Bitmap());
    }
    char text[512] = {};
    ASSERT_EQ(player.GetStatistics(text, sizeof(text)), 1);
    player.Stop();

    std::vector<std::string> lines;
    for (std::string rest = text; !rest.empty();)
    {
        const size_t end = rest.find('\n');
        lines.push_back(rest.substr(0, end));
        rest = end == std::string::npos ? "" : rest.substr(end + 1);
    }
    ASSERT_EQ(lines.size(), 9u) << text;
    EXPECT_EQ(lines[5], "video resync evnt 000000 000000 acc. ms");
    EXPECT_EQ(lines[6].rfind("audio resyncs     000000 ", 0), 0u) << lines[6];
    // Forty pulls, all inside the held sound.
    EXPECT_EQ(lines[7], "ring buffer evnts 000000 000040");
    // Three seconds of stereo at 44100 Hz: cells of 4410 frames, 36 of them; the sound is held
    // from the start, and the read head and the picture are inside it.
    const std::string& graph = lines[8];
    ASSERT_EQ(graph.size(), 36u) << graph;
    EXPECT_EQ(graph.find_first_not_of("-*SRTWFQ"
                                      "UVXYZ"),
              std::string::npos)
        << graph;
    EXPECT_NE(graph.find_first_of("*S"), std::string::npos) << graph;
    EXPECT_NE(graph.find_first_of("TUVWX"), std::string::npos) << graph;

    // In the picture, the ring lines and the graph fill rows 6 to 9; the graph's 36 cells end
    // before x = 288.
    EXPECT_TRUE(rows.lit[5] && rows.lit[6] && rows.lit[7] && rows.lit[8]);
    EXPECT_FALSE(rows.lit[9]);
    EXPECT_GE(rows.lastLitX, 8 * 30);
    EXPECT_LT(rows.lastLitX, 8 * 36);
}
