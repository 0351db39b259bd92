#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "Framework/SetupData.h"
#include "Framework/Trace.h"
#include "Framework/ZelBitmap.h"
#include "MovieGrabber.h"
#include "PlayersTestEnvironment.h"
#include "Testing/MediaMakers.h"
#include "Framework/FourCC.h"
#include "Services/VisualSources/MoviePlayers/FFMPEGMovieLoader.h"
#include "Services/VisualSources/MoviePlayers/FFMPEGMoviePlayer.h"
#include "Services/VisualSources/MoviePlayers/FFMPEGMoviePlayerWithAudio.h"
#include "Services/VisualSources/VisualSourceFrame.h"
#include "Services/VisualSources/VisualSourceService.h"
#include "SystemAdapters/OSX/SourceHandlerFactory.h"

namespace
{
std::vector<double> Numbers(const std::string& text)
{
    std::vector<double> values;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        line.erase(std::remove(line.begin(), line.end(), ','), line.end());
        if (!line.empty() && line != "N/A")
            values.push_back(std::stod(line));
    }
    return values;
}

using Grabber = MovieGrabber;

class FFMPEGMoviePlayerTest : public PlayersTest
{
protected:
    static void SetUpTestSuite() { clips_ = new ClipFolder("ffmpeg-clips"); }
    static void TearDownTestSuite()
    {
        delete clips_;
        clips_ = nullptr;
    }

    // The clip of that name, made by ffmpeg the first time a test of this run asks for it.
    static std::string Clip(const std::string& name) { return clips_->Clip(name); }

    void SetUp() override
    {
        PlayersTest::SetUp();
        VisualSourceService::Instance();
    }

    std::unique_ptr<FFMPEGMoviePlayer> Open(const std::string& name, bool acceptMpeg2AndMpeg4 = true)
    {
        auto player =
            std::make_unique<FFMPEGMoviePlayer>(Wide(Clip(name)).c_str(), true, acceptMpeg2AndMpeg4);
        if (!player->Init())
            return nullptr;
        player->SetPath(Path(Wide(Clip(name))));
        return player;
    }

    static std::vector<double> VideoDecodeTimes(const std::string& name)
    {
        return Numbers(CaptureOutput(
            "ffprobe -v error -select_streams v:0 -show_entries packet=dts_time -of csv=p=0 " + Clip(name)));
    }
    static double FirstVideoDts(const std::string& name) { return VideoDecodeTimes(name).front(); }

    static std::vector<double> FramePresentationTimes(const std::string& name)
    {
        std::vector<double> times =
            Numbers(CaptureOutput("ffprobe -v error -select_streams v:0 -show_entries "
                                  "frame=best_effort_timestamp_time -of csv=p=0 " +
                                  Clip(name)));
        std::sort(times.begin(), times.end());
        return times;
    }

    static inline ClipFolder* clips_ = nullptr;
};

int Channel(ZelBitmap& bitmap, int x, int y, int byte)
{
    return bitmap
        .GetDataPtr()[static_cast<size_t>(y) * bitmap.GetRowBytes() + x * bitmap.GetPixelSize() + byte];
}
} // namespace

TEST_F(FFMPEGMoviePlayerTest, OpensTheFormatsUsersHave)
{
    struct Case
    {
        const char* clip;
        const char* codec;
    };
    const Case cases[] = {
        {"h264.mp4", "h264"},   {"h264.mkv", "h264"}, {"h264.mov", "h264"}, {"mpeg4.avi", "mpeg4"},
        {"mjpeg.mov", "mjpeg"}, {"png.mov", "png"},   {"anim.gif", "gif"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.clip);
        auto player = Open(c.clip);
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->GetWidth(), 64);
        EXPECT_EQ(player->GetHeight(), 48);
        EXPECT_EQ(std::wstring(player->GetInfo()).rfind(Wide(c.codec) + L" - RGB", 0), 0u)
            << player->GetInfo();
        // The length runs from the first to the last picture.
        const std::vector<double> pts = FramePresentationTimes(c.clip);
        ASSERT_FALSE(pts.empty());
        EXPECT_NEAR(player->GetDuration(), static_cast<int>((pts.back() - pts.front()) * 1000 + 0.5) / 1000.0,
                    1e-6);
        EXPECT_EQ(std::wstring(player->GetPlayerName()), L"FFMPEG Player");
        EXPECT_TRUE(player->IsThreadSafe());
        EXPECT_EQ(player->GetBitmap(), nullptr);

        ASSERT_TRUE(player->Start(true));
        Grabber grab(*player);
        ASSERT_TRUE(grab.HasFrame());
        grab.At(0.5);
        EXPECT_TRUE(player->Updated());
        EXPECT_EQ(grab.Bitmap().GetType(), ZBT_ARGB);
        EXPECT_NE(grab.Bitmap().calcCheckSum(), 0);
        EXPECT_NEAR(player->GetFramePosition(), 0.5, 0.1);
        player->Stop();
    }
}

TEST_F(FFMPEGMoviePlayerTest, PresentsTheFramesFfprobeListsForEachTime)
{
    for (const char* clip : {"h264.mp4", "h264.mkv", "h264.mov", "mpeg4.avi", "mjpeg.mov"})
    {
        SCOPED_TRACE(clip);
        auto player = Open(clip);
        ASSERT_NE(player, nullptr);
        const std::vector<double> frames = FramePresentationTimes(clip);
        ASSERT_GT(frames.size(), 40u);
        // Movie time 0 is the first picture, not the first decode time (which B-frames put
        // earlier).
        const double start = frames.front();
        EXPECT_NEAR(player->GetStartPts(), start * 1e6, 2);
        EXPECT_EQ(player->GetFrameRateNumerator(), 25);
        EXPECT_EQ(player->GetFrameRateDenominator(), 1);
        const double halfFrame = player->GetFrameDurationMicroseconds() / 2e6;

        ASSERT_TRUE(player->Start(true));
        Grabber grab(*player);
        for (double t : {0.0, 0.3, 0.72, 1.36, 0.5, 1.04, 1.62})
        {
            grab.At(t);
            const double target = start + t;
            const auto expected = std::find_if(frames.begin(), frames.end(),
                                               [&](double pts) { return pts >= target - halfFrame - 1e-6; });
            ASSERT_NE(expected, frames.end());
            EXPECT_NEAR(player->GetPresentedPts(), *expected * 1e6, 2) << "grab at " << t;
            EXPECT_NEAR(player->GetFramePosition(), *expected - start, 1e-5) << "grab at " << t;
        }
        player->Stop();
    }
}

// B-frames (libx264's default) make the decoder hand out each picture two frames after its
// packet: the picture shown at a time must still be the one presented then.
TEST_F(FFMPEGMoviePlayerTest, ShowsThePicturePresentedAtEachTimeWhateverTheReorderDelay)
{
    for (const char* clip :
         {"framecode.mp4", "framecode.mkv", "framecode.mov", "framecode.ts", "framecode.avi"})
    {
        SCOPED_TRACE(clip);
        auto player = Open(clip);
        ASSERT_NE(player, nullptr);
        ASSERT_TRUE(player->Start(true));
        Grabber grab(*player);
        struct Case
        {
            double time;
            int frame;
        };
        // Forward, between two frames (the nearest shows), a jump ahead, and back.
        for (const Case c : {Case{0.0, 0}, Case{0.2, 5}, Case{0.5, 12}, Case{1.0, 25}, Case{1.01, 25},
                             Case{1.03, 26}, Case{1.5, 37}, Case{2.44, 61}, Case{0.52, 13}, Case{0.96, 24}})
        {
            grab.At(c.time);
            EXPECT_EQ(FrameCode(grab.Bitmap()), c.frame) << "at " << c.time;
            EXPECT_NEAR(player->GetFramePosition(), c.frame * 0.04, 1e-5) << "at " << c.time;
        }
        player->Stop();
    }
}

namespace
{
// libx264 with three B-frames in a pyramid: the first and last of each three are pictures no other
// picture depends on.
const char* const kPyramidEncoding =
    " -c:v libx264 -g 25 -x264-params bframes=3:b-pyramid=normal:b-adapt=0 -pix_fmt yuv420p";

// The frame the player shows at `time` of a 25 frames a second clip of `frames` frames: the first
// at or after the time less half a frame.
int FrameAt(double time, int frames)
{
    const int64_t threshold = static_cast<int64_t>(time * 1000000.0) - 20000;
    const int64_t frame = threshold <= 0 ? 0 : (threshold + 39999) / 40000;
    return static_cast<int>(std::min<int64_t>(frame, frames - 1));
}
} // namespace

// Backwards, a grab past the kept pictures decodes forward once from the key frame before it and
// keeps the run; the grabs after it are served from the run. Every frame must come, newest to
// oldest, at its time, across key frames, with B-frames, with short and long GOPs, and with a bound
// small enough to split a GOP into several runs; then forward again.
TEST_F(FFMPEGMoviePlayerTest, PlaysBackwardsEveryFrameAtItsTimeFromTheKeptPictures)
{
    const std::string shortGop = clips_->Folder() + "/framecode-g5.mp4";
    const std::string longGop = clips_->Folder() + "/framecode-g250.mp4";
    ASSERT_TRUE(MakeMovie(std::string(kFrameCodeSource) + " -c:v libx264 -g 5 -pix_fmt yuv420p", shortGop));
    ASSERT_TRUE(MakeMovie(std::string(kFrameCodeSource) + " -c:v libx264 -g 250 -pix_fmt yuv420p", longGop));
    struct Case
    {
        std::string clip;
        int keptPictures; // 0: the player's own bound
    };
    for (const Case& c :
         {Case{Clip("framecode.mp4"), 0}, Case{Clip("framecode.mkv"), 0}, Case{Clip("framecode.ts"), 0},
          Case{shortGop, 0}, Case{longGop, 0}, Case{longGop, 8}})
    {
        SCOPED_TRACE(c.clip + " kept " + std::to_string(c.keptPictures));
        FFMPEGMoviePlayer player(Wide(c.clip).c_str(), true, true);
        ASSERT_TRUE(player.Init());
        ASSERT_TRUE(player.Start(true));
        {
            Grabber grab(player);
            constexpr int frames = 75;
            grab.At(2.96);
            ASSERT_EQ(FrameCode(grab.Bitmap()), 74);
            grab.At(2.92);
            ASSERT_EQ(FrameCode(grab.Bitmap()), 73);
            if (c.keptPictures > 0)
                player.SetReverseCacheLimit(player.GetReverseCacheBytes() / player.GetReverseCacheCount() *
                                            c.keptPictures);
            const int decodedBefore = player.GetDecodedPictureCount();
            // A 30 frames a second layer playing backwards: times between the clip's frames too.
            int shown = 74;
            for (int step = 1; step <= 88; ++step)
            {
                const double time = std::max(0.0, 2.92 - step / 30.0);
                grab.At(time);
                const int expected = FrameAt(time, frames);
                ASSERT_EQ(FrameCode(grab.Bitmap()), expected) << "at " << time;
                EXPECT_NEAR(player.GetFramePosition(), expected * 0.04, 1e-5) << "at " << time;
                EXPECT_LE(expected, shown);
                shown = expected;
            }
            EXPECT_EQ(shown, 0);
            EXPECT_LE(player.GetReverseCachePeakBytes(), player.GetReverseCacheLimit());
            if (c.keptPictures > 0)
                EXPECT_LE(player.GetReverseCachePeakCount(), c.keptPictures + 1);
            else
                // Each GOP is decoded about once (the first run from the key frame before 2.88 s).
                EXPECT_LE(player.GetDecodedPictureCount() - decodedBefore, 2 * frames);

            // Forward again, as before, to the end: past the kept pictures, which go.
            for (int frame = 1; frame < frames; ++frame)
            {
                grab.At(frame * 0.04);
                ASSERT_EQ(FrameCode(grab.Bitmap()), frame);
                EXPECT_NEAR(player.GetFramePosition(), frame * 0.04, 1e-5);
            }
            EXPECT_EQ(player.GetReverseCacheCount(), 0);
        }
        player.Stop();
    }
}

// A 1080p clip of one 100-picture GOP played backwards from its end: the kept pictures stay
// within the bound, and the decoder's threads are few.
TEST_F(FFMPEGMoviePlayerTest, PicturesKeptForPlayingBackwardsStayWithinTheBound)
{
    const std::string clip = clips_->Folder() + "/framecode-1080.mp4";
    ASSERT_TRUE(MakeMovie("-f lavfi -i \"nullsrc=size=64x16:rate=25:duration=4,format=gray,"
                          "geq=lum='if(bitand(N\\,pow(2\\,floor(X/8)))\\,235\\,16)',"
                          "scale=1920x1080:flags=neighbor\" -c:v libx264 -preset ultrafast -g 250 "
                          "-pix_fmt yuv420p",
                          clip));
    FFMPEGMoviePlayer player(Wide(clip).c_str(), true, true);
    ASSERT_TRUE(player.Init());
    ASSERT_TRUE(player.Start(true));
    {
        Grabber grab(player);
        grab.At(3.96);
        ASSERT_EQ(FrameCode(grab.Bitmap()), 99);
        // Two slice threads at most, however many cores are free: the clip's one slice a
        // picture gives a second thread nothing to do.
        EXPECT_GE(player.GetDecoderThreadCount(), 1);
        EXPECT_LE(player.GetDecoderThreadCount(), 2);
        for (int frame = 98; frame >= 0; frame -= 7)
        {
            grab.At(frame * 0.04);
            ASSERT_EQ(FrameCode(grab.Bitmap()), frame);
        }
        EXPECT_EQ(player.GetReverseCacheLimit(), FFMPEGPictureCache::DefaultLimitBytes);
        EXPECT_GT(player.GetReverseCachePeakCount(), 8);
        EXPECT_LE(player.GetReverseCachePeakCount(), FFMPEGPictureCache::MaximumPictures);
        EXPECT_LE(player.GetReverseCachePeakBytes(), player.GetReverseCacheLimit());
        // Forward again: the pictures the run held go back, and with them their memory; the
        // decoder keeps what its references, the pictures ahead and a spare or two take.
        for (int frame = 0; frame <= 80; ++frame)
        {
            grab.At(frame * 0.04);
            ASSERT_EQ(FrameCode(grab.Bitmap()), frame);
        }
        EXPECT_EQ(player.GetReverseCacheCount(), 0);
        EXPECT_GE(player.GetPictureBlockCount(), 1u);
        EXPECT_LE(player.GetPictureBlockCount(), 10u);
    }
    player.Stop();
    EXPECT_EQ(player.GetReverseCacheBytes(), 0u);
    // A stopped large H.264 player closes its decoder: no picture is left.
    EXPECT_EQ(player.GetPictureBlockCount(), 0u);
}

TEST_F(FFMPEGMoviePlayerTest, SeeksOnlyBackwardsOrMoreThanHalfASecondAhead)
{
    auto player = Open("h264.mp4");
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->Start(true));
    Grabber grab(*player);
    grab.At(0.2);
    const int decoded = player->GetDecodedPictureCount();
    const int seeks = player->GetSeekCount();
    EXPECT_GT(decoded, 0);

    grab.At(0.2); // the same time: nothing decoded
    EXPECT_EQ(player->GetDecodedPictureCount(), decoded);
    grab.At(0.205); // 5 ms later: nothing decoded
    EXPECT_EQ(player->GetDecodedPictureCount(), decoded);
    EXPECT_FALSE(player->Updated());

    grab.At(0.6); // 0.4 s ahead: decodes forward
    EXPECT_GT(player->GetDecodedPictureCount(), decoded);
    EXPECT_EQ(player->GetSeekCount(), seeks);
    EXPECT_EQ(player->GetPerformanceJumpCount(), 0);
    EXPECT_TRUE(player->Updated());

    grab.At(1.2); // 0.6 s ahead: a jump
    EXPECT_EQ(player->GetSeekCount(), seeks + 1);
    EXPECT_EQ(player->GetPerformanceJumpCount(), 1);

    // A jump ahead keeps no pictures: it skips those it does not show.
    EXPECT_EQ(player->GetReverseCacheCount(), 0);

    grab.At(1.1); // backwards: a seek, no jump, and the run from the key frame is kept
    EXPECT_EQ(player->GetSeekCount(), seeks + 2);
    EXPECT_EQ(player->GetPerformanceJumpCount(), 1);
    EXPECT_NEAR(player->GetFramePosition(), 1.1, 0.03);
    EXPECT_GT(player->GetReverseCacheCount(), 0);

    grab.At(1.05); // backwards within the kept pictures: no seek
    EXPECT_EQ(player->GetSeekCount(), seeks + 2);
    EXPECT_NEAR(player->GetFramePosition(), 1.04, 0.03);

    grab.At(0.9); // backwards past them: a seek, no jump
    EXPECT_EQ(player->GetSeekCount(), seeks + 3);
    EXPECT_EQ(player->GetPerformanceJumpCount(), 1);
    EXPECT_NEAR(player->GetFramePosition(), 0.9, 0.03);
    player->Stop();
}

TEST_F(FFMPEGMoviePlayerTest, SeekLandingOnANonKeyPacketMakesLaterSeeksStartAGopEarlier)
{
    // Seeks in an MPEG transport stream land on any packet, not only on key frames.
    auto player = Open("h264.ts");
    ASSERT_NE(player, nullptr);
    // Keeping no pictures for playing backwards, every grab back seeks.
    player->SetReverseCacheLimit(0);
    ASSERT_TRUE(player->Start(true));
    Grabber grab(*player);
    grab.At(0.0);
    EXPECT_FALSE(player->IsSeekingBackByGop());
    const int64_t start = player->GetStartPts();
    const int64_t frame = player->GetFrameDurationMicroseconds();

    grab.At(1.5);
    EXPECT_TRUE(player->IsSeekingBackByGop());
    EXPECT_NEAR(player->GetFramePosition(), 1.5, 0.05);

    grab.At(1.2);
    const int64_t gop = player->GetDecoderGopSize();
    ASSERT_GT(gop, 0);
    EXPECT_EQ(player->GetLastSeekPosition(), start + 1200000 - gop * frame);
    EXPECT_NEAR(player->GetFramePosition(), 1.2, 0.05);
    player->Stop();
}

namespace
{
// A stream whose every video packet is damaged: nothing ever decodes.
class DamagedPlayer : public FFMPEGMoviePlayer
{
public:
    using FFMPEGMoviePlayer::FFMPEGMoviePlayer;

protected:
    int playerReadFrame(int, AVPacket* packet) override
    {
        const int result = av_read_frame(GetFormatContext(), packet);
        if (result >= 0 && packet->stream_index == GetVideoStreamIndex() &&
            av_packet_make_writable(packet) >= 0)
        {
            std::memset(packet->data, 0, static_cast<size_t>(packet->size));
            packet->flags &= ~AV_PKT_FLAG_KEY;
        }
        return result;
    }
};

// A file whose pictures end at one second although its packets say two.
class CutShortPlayer : public FFMPEGMoviePlayer
{
public:
    using FFMPEGMoviePlayer::FFMPEGMoviePlayer;

protected:
    int playerReadFrame(int, AVPacket* packet) override
    {
        const int result = av_read_frame(GetFormatContext(), packet);
        if (result >= 0 && packet->stream_index == GetVideoStreamIndex() &&
            packet->pts * av_q2d(GetFormatContext()->streams[GetVideoStreamIndex()]->time_base) > 1.0 + 1e-6)
        {
            av_packet_unref(packet);
            return AVERROR_EOF;
        }
        return result;
    }
};
} // namespace

TEST_F(FFMPEGMoviePlayerTest, GrabThatFindsNoPictureStopsSteppingBackAtTheStart)
{
    DamagedPlayer player(Wide(Clip("h264.mp4")).c_str(), true, true);
    ASSERT_TRUE(player.Init());
    ASSERT_TRUE(player.Start(true));
    {
        Grabber grab(player);
        auto done = std::async(std::launch::async, [&] { grab.At(1.5); });
        ASSERT_EQ(done.wait_for(std::chrono::seconds(20)), std::future_status::ready)
            << "the grab never ended";
        EXPECT_TRUE(player.IsSeekingBackByGop());
        EXPECT_EQ(player.GetDecodedPictureCount(), 0);
        EXPECT_FALSE(player.Updated());
        EXPECT_LE(player.GetSeekCount(), 25);
        EXPECT_EQ(player.GetLastSeekPosition(), 0);
    }
    player.Stop();
}

TEST_F(FFMPEGMoviePlayerTest, DurationShrinksToTheLastPictureAtTheEndOfFile)
{
    CutShortPlayer player(Wide(Clip("mpeg4.avi")).c_str(), true, true);
    ASSERT_TRUE(player.Init());
    EXPECT_NEAR(player.GetDuration(), 1.96, 0.01);
    ASSERT_TRUE(player.Start(true));
    {
        Grabber grab(player);
        grab.At(1.8);
        EXPECT_NEAR(player.GetDuration(), 1.0, 1e-6);
        EXPECT_EQ(player.GetEndPts(), player.GetStartPts() + 1000000);
        // The last picture before the end is shown.
        EXPECT_NEAR(player.GetFramePosition(), 1.0, 1e-6);
        EXPECT_TRUE(player.Updated());
    }
    player.Stop();
}

TEST_F(FFMPEGMoviePlayerTest, GrabBeyondTheEndShowsTheLastPicture)
{
    auto player = Open("mpeg4.avi");
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->Start(true));
    Grabber grab(*player);
    grab.At(5.0);
    EXPECT_TRUE(player->Updated());
    EXPECT_NEAR(player->GetFramePosition(), 1.96, 1e-6);
    player->Stop();
}

TEST_F(FFMPEGMoviePlayerTest, ConvertsToBgraOrToUyvyAsTheSettingAndPictureFormatSay)
{
    struct Case
    {
        bool forceRGBA;
        const char* clip;
        ZelBitmapType type;
        int rowBytes;
        bool alpha;
        bool opaque; // every alpha byte 255: the stream's pictures have no alpha
    };
    const Case cases[] = {
        {true, "red.mp4", ZBT_ARGB, 288, true, true},   // 66 × 4 = 264, rounded up to 288
        {false, "red.mp4", ZBT_UYVY, 160, false, true}, // 66 × 2 = 132, rounded up to 160
        {false, "png.mov", ZBT_ARGB, 256, true, true},  // RGB pictures stay RGB
        {false, "alpha.mov", ZBT_ARGB, 256, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.clip) + (c.forceRGBA ? " forced RGBA" : ""));
        SetupData::Instance()->SaveBool(L"FORCERGBA", c.forceRGBA);
        auto player = Open(c.clip);
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->GetOutputBitmapType(), c.type);
        EXPECT_EQ(player->GetOutputRowBytes(), c.rowBytes);
        EXPECT_EQ(player->HasAlphaChannel(), c.alpha);
        EXPECT_EQ(player->HasOpaquePictures(), c.opaque);
        EXPECT_NE(std::wstring(player->GetInfo()).find(c.type == ZBT_UYVY ? L" - UYVY" : L" - RGB"),
                  std::wstring::npos);
        ASSERT_TRUE(player->Start(true));
        Grabber grab(*player);
        grab.At(0.2);
        ZelBitmap& bitmap = grab.Bitmap();
        EXPECT_EQ(bitmap.GetType(), c.type);
        EXPECT_EQ(bitmap.GetRowBytes(), c.rowBytes);
        if (c.type == ZBT_ARGB)
        {
            if (c.opaque)
                EXPECT_EQ(Channel(bitmap, 10, 10, 3), 255);
            else
                EXPECT_NEAR(Channel(bitmap, 10, 10, 3), 128, 2);
        }
        if (std::string(c.clip) == "red.mp4")
        {
            if (c.type == ZBT_ARGB)
            {
                EXPECT_NEAR(Channel(bitmap, 10, 10, 0), 0, 12);   // blue
                EXPECT_NEAR(Channel(bitmap, 10, 10, 1), 0, 12);   // green
                EXPECT_NEAR(Channel(bitmap, 10, 10, 2), 255, 12); // red
                EXPECT_EQ(Channel(bitmap, 10, 10, 3), 255);
            }
            else
            {
                // Red in studio-range BT.601: Y 81, U 90, V 240.
                EXPECT_NEAR(Channel(bitmap, 10, 10, 0), 90, 6);
                EXPECT_NEAR(Channel(bitmap, 10, 10, 1), 81, 6);
                EXPECT_NEAR(Channel(bitmap, 10, 10, 2), 240, 6);
            }
        }
        player->Stop();
        if (std::string(c.clip) == "red.mp4")
        {
            // Snapshots are 32-bit whatever the frames are.
            ZelBitmap* snapshot = player->GetSnapshot(0.5f);
            ASSERT_NE(snapshot, nullptr);
            EXPECT_EQ(snapshot->GetType(), ZBT_ARGB);
            EXPECT_GT(Channel(*snapshot, 10, 10, 2), 220);
            EXPECT_LT(Channel(*snapshot, 10, 10, 0), 40);
        }
    }
}

TEST_F(FFMPEGMoviePlayerTest, AudioOnlyFileSnapshotsAsTheAudioOnlyPicture)
{
    std::filesystem::create_directories(folder_ + "/bitmaps/audio");
    Run("convert -size 40x30 xc:lime '" + folder_ + "/bitmaps/audio/Audio Only.jpg'");
    Path::SetAlias(L"bitmap", Wide(folder_ + "/bitmaps").c_str());

    auto player = Open("audio.mp3");
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->IsAudioOnly());
    EXPECT_EQ(player->GetFrameRateNumerator(), 120);
    EXPECT_EQ(player->GetFrameRateDenominator(), 1);
    const double container =
        Numbers(
            CaptureOutput("ffprobe -v error -show_entries format=duration -of csv=p=0 " + Clip("audio.mp3")))
            .front();
    EXPECT_NEAR(player->GetDuration(), static_cast<int>(container * 1000) / 1000.0, 1e-9);
    EXPECT_EQ(player->AllocateFrame(), nullptr);

    ZelBitmap* snapshot = player->GetSnapshot(0.5f);
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(snapshot->GetWidth(), 40);
    EXPECT_EQ(snapshot->GetHeight(), 30);
    EXPECT_GT(Channel(*snapshot, 5, 5, 1), 200); // lime: green
    EXPECT_LT(Channel(*snapshot, 5, 5, 2), 40);
    EXPECT_EQ(player->GetSnapshot(0.1f), snapshot);
}

TEST_F(FFMPEGMoviePlayerTest, Mp3CoverIsThePictureAtEveryTime)
{
    auto player = Open("cover.mp3");
    ASSERT_NE(player, nullptr);
    EXPECT_FALSE(player->IsAudioOnly());
    EXPECT_TRUE(player->IsStillPicture());
    EXPECT_EQ(player->GetWidth(), 32);
    ASSERT_TRUE(player->Start(true));
    {
        Grabber grab(*player);
        for (double t : {1.2, 0.0, 1.7, 0.4})
        {
            grab.At(t);
            EXPECT_GT(Channel(grab.Bitmap(), 8, 8, 0), 200) << "blue at " << t;
            EXPECT_LT(Channel(grab.Bitmap(), 8, 8, 2), 40) << "no red at " << t;
        }
    }
    player->Stop();
    ZelBitmap* snapshot = player->GetSnapshot(0.5f);
    ASSERT_NE(snapshot, nullptr);
    EXPECT_GT(Channel(*snapshot, 8, 8, 0), 200);
}

TEST_F(FFMPEGMoviePlayerTest, RefusesProResAndCodecsOutsideTheQuickTimeList)
{
    EXPECT_EQ(Open("prores.mov"), nullptr);
    EXPECT_EQ(Open("mpeg2.mov"), nullptr);
    EXPECT_NE(Open("mpeg2.avi"), nullptr);
    EXPECT_EQ(Open("mpeg2.avi", false), nullptr);
    EXPECT_EQ(Open("mpeg4.avi", false), nullptr);
    EXPECT_NE(Open("h264.mp4", false), nullptr);
    // A refused file leaves no message: the registry simply tries the next handler.
    EXPECT_EQ(trace_->Lines().size(), 0u);

    // Started and triggered all the same, a refused source stays harmless.
    FFMPEGMoviePlayer refused(Wide(Clip("prores.mov")).c_str(), true, true);
    EXPECT_TRUE(refused.Start(true));
    EXPECT_EQ(refused.AllocateFrame(), nullptr);
    for (double position : {1.0, 0.0})
    {
        double time = position;
        refused.Trigger(time, nullptr);
        refused.WaitForFrame();
    }
    EXPECT_FALSE(refused.Updated());
    refused.Stop();
}

// Every refusal at open says why, in the source (the probe tool prints it); an opened movie has
// no refusal, also after one that was refused.
TEST_F(FFMPEGMoviePlayerTest, EachRefusalAtOpenGivesItsReason)
{
    {
        std::ofstream text(File("notamovie.mp4"));
        text << "not a movie\n";
    }
    struct Case
    {
        std::string path;
        bool acceptMpeg2AndMpeg4;
        const wchar_t* reason; // the whole reason, or its beginning when it ends in "("
    };
    const Case cases[] = {
        {Clip("prores.mov"), true, L"ProRes movies are left to the platform's movie handler"},
        {Clip("mpeg2.mov"), true, L"mpeg2video in a QuickTime movie is left to the platform's movie handler"},
        {Clip("mpeg4.avi"), false, L"mpeg4 video is switched off for this player"},
        {Clip("mpeg2.avi"), false, L"mpeg2video video is switched off for this player"},
        {File("notamovie.mp4"), true, L"FFmpeg cannot open the file ("},
        {File("missing.mp4"), true, L"FFmpeg cannot open the file ("},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        FFMPEGMoviePlayer player(Wide(c.path).c_str(), true, c.acceptMpeg2AndMpeg4);
        EXPECT_FALSE(player.Init());
        const std::wstring reason = c.reason;
        if (reason.back() == L'(')
            EXPECT_EQ(player.GetRefusal().rfind(reason, 0), 0u) << Trace::ToUTF8(player.GetRefusal().c_str());
        else
            EXPECT_EQ(player.GetRefusal(), reason);
    }
    auto opened = Open("h264.mp4");
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->GetRefusal().empty());
}

TEST_F(FFMPEGMoviePlayerTest, RegistryOpensMoviesGifsAndAudioThroughTheLoader)
{
    T_Singleton<VisualSourceService>::Reset();
    FFMPEGMovieLoader::Register();
    VisualSourceService* service = VisualSourceService::Instance();
    service->Boot(true, true);
    for (const char* clip : {"h264.mov", "anim.gif", "audio.mp3"})
    {
        SCOPED_TRACE(clip);
        int fourCC = 0;
        std::unique_ptr<VisualSource> source(service->GetSource(Path(Wide(Clip(clip))), &fourCC, true));
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(fourCC, MakeFourCC("FFMG"));
        EXPECT_EQ(std::wstring(source->GetPlayerName()), L"FFMPEG Player");
        EXPECT_EQ(source->GetType(), VST_Movie);
    }
    Run("cp " + Clip("audio.mp3") + " " + File("sound.wma"));
    EXPECT_EQ(service->GetSource(Path(Wide(File("sound.wma"))), nullptr, true), nullptr);
    // ProRes is refused without a platform movie handler to take it.
    EXPECT_EQ(service->GetSource(Path(Wide(Clip("prores.mov"))), nullptr, true), nullptr);
    T_Singleton<VisualSourceService>::Reset();
}

TEST_F(FFMPEGMoviePlayerTest, StatisticsCountGrabsWhileStarted)
{
    auto player = Open("h264.mp4");
    ASSERT_NE(player, nullptr);
    char text[600] = {};
    EXPECT_EQ(player->GetStatistics(text, sizeof(text)), 0); // not started
    player->DisplayStatistics(true);
    ASSERT_TRUE(player->Start(true));
    {
        Grabber grab(*player);
        grab.At(0.0);
        grab.At(1.0);
    }
    ASSERT_EQ(player->GetStatistics(text, sizeof(text)), 1);
    const std::string lines(text);
    EXPECT_NE(lines.find("frame counter     0000"), std::string::npos) << lines;
    EXPECT_NE(lines.find("performance jumps 000001"), std::string::npos) << lines;
    EXPECT_NE(lines.find("grab  decode time 00.000 ms"), std::string::npos) << lines;
    player->Stop();
    EXPECT_EQ(trace_->Count(L"FFMPEG: statistics for file"), 1);
}

TEST_F(FFMPEGMoviePlayerTest, EverySnapshotOfASinglePictureShowsIt)
{
    // One picture: every fraction of its zero duration is the same time, each in a new frame.
    Run("convert -size 24x8 xc:red -size 24x8 xc:blue -append " + File("still.gif"));
    FFMPEGMoviePlayer player(Wide(File("still.gif")).c_str(), true, true);
    ASSERT_TRUE(player.Init());
    EXPECT_EQ(player.GetDuration(), 0.0);
    for (float fraction : {0.5f, -1.0f, 0.25f})
    {
        ZelBitmap* snapshot = player.GetSnapshot(fraction);
        ASSERT_NE(snapshot, nullptr);
        EXPECT_GT(Channel(*snapshot, 2, 2, 2), 220) << fraction;  // red on top
        EXPECT_GT(Channel(*snapshot, 2, 13, 0), 220) << fraction; // blue below
    }
}

TEST_F(FFMPEGMoviePlayerTest, SnapshotOfAMovieIsTakenAtTheFraction)
{
    auto player = Open("h264.mp4");
    ASSERT_NE(player, nullptr);
    ZelBitmap* snapshot = player->GetSnapshot(0.5f);
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(snapshot->GetWidth(), 64);
    EXPECT_EQ(snapshot->GetType(), ZBT_ARGB);
    EXPECT_EQ(player->GetStartCount(), 0);
    EXPECT_FALSE(player->HasWorker());
    const std::wstring line = player->GetTestInfo(Path(Wide(clips_->Folder() + "/")));
    EXPECT_EQ(line.rfind(L"Name [h264.mp4] Player [FFMPEG Player] Info [h264 - RGB - 25.00 FPS] Size [64x48] "
                         L"Duration [1.960000] Checksum [0x",
                         0),
              0u)
        << line;
}

namespace
{
// Waits until the worker holds `pictures` decoded ahead; false after five seconds.
bool WaitForPicturesAhead(const FFMPEGMoviePlayer& player, int pictures)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (player.GetReadAheadCount() < pictures)
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The picture counted is in; let the worker settle before counting what it decoded.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return true;
}
} // namespace

// Playing forwards at a steady step, the worker decodes the next pictures while no request is
// pending; each request is then served from them, with the right picture, and the worker keeps
// only a few ahead: one more decoded for each one shown.
TEST_F(FFMPEGMoviePlayerTest, DecodesTheNextPicturesAheadAndServesTheRequestsFromThem)
{
    for (int ahead : {FFMPEGMoviePlayer::DefaultReadAheadPictures, 1, 0})
    {
        SCOPED_TRACE("ahead " + std::to_string(ahead));
        auto player = Open("framecode.mp4");
        ASSERT_NE(player, nullptr);
        player->SetReadAheadPictures(ahead);
        ASSERT_TRUE(player->Start(true));
        {
            Grabber grab(*player);
            for (int frame = 0; frame < 3; ++frame)
                grab.At(frame * 0.04);
            ASSERT_TRUE(WaitForPicturesAhead(*player, ahead));
            for (int frame = 3; frame < 20; ++frame)
            {
                const int decoded = player->GetDecodedPictureCount();
                const int served = player->GetReadAheadServedCount();
                grab.At(frame * 0.04);
                EXPECT_EQ(FrameCode(grab.Bitmap()), frame);
                EXPECT_NEAR(player->GetFramePosition(), frame * 0.04, 1e-5);
                ASSERT_TRUE(WaitForPicturesAhead(*player, ahead));
                EXPECT_EQ(player->GetReadAheadCount(), ahead);
                EXPECT_EQ(player->GetReadAheadServedCount(), served + (ahead > 0 ? 1 : 0)) << frame;
                EXPECT_EQ(player->GetDecodedPictureCount(), decoded + 1) << frame;
            }
        }
        player->Stop();
        EXPECT_EQ(player->GetReadAheadCount(), 0);
    }
}

// Whatever was decoded ahead, a request off the steady step shows the picture of its own time:
// a seek back, a jump ahead, a step past the pictures ahead, a step within them, the same time in
// another frame, playing backwards frame by frame, the end and past it; then forwards again.
TEST_F(FFMPEGMoviePlayerTest, ARequestOffTheSteadyStepShowsThePictureOfItsOwnTime)
{
    const std::string withSound = clips_->Folder() + "/framecode-sound.mp4";
    ASSERT_TRUE(MakeMovie(std::string(kFrameCodeSource) +
                              " -f lavfi -i sine=frequency=440:duration=3 -c:v libx264 -pix_fmt yuv420p "
                              "-c:a aac -shortest",
                          withSound));
    struct Case
    {
        const char* name;
        std::vector<double> times; // after steady play up to frame 10 with pictures ahead
    };
    std::vector<double> backwards, backAndForth;
    for (int frame = 9; frame >= 0; --frame)
        backwards.push_back(frame * 0.04);
    backAndForth = backwards;
    for (int frame = 1; frame <= 30; ++frame)
        backAndForth.push_back(frame * 0.04);
    const std::vector<Case> cases = {
        {"seek back", {0.2, 0.24, 0.28}},
        {"jump ahead", {1.6, 1.64, 1.68, 1.72}},
        {"past the pictures ahead", {0.72, 0.76}},
        {"within the pictures ahead", {0.48, 0.52, 0.56}},
        {"backwards", backwards},
        {"backwards then forwards", backAndForth},
        {"the end and past it", {2.84, 2.88, 2.92, 2.96, 3.0, 3.2, 0.0}},
        {"pause", {0.44, 0.44, 0.44, 0.48, 0.60}},
    };
    // Also over a clip where half the pictures are skipped when they are not shown.
    const std::string pyramid = clips_->Folder() + "/framecode-pyramid.mp4";
    ASSERT_TRUE(MakeMovie(std::string(kFrameCodeSource) + kPyramidEncoding, pyramid));
    struct Movie
    {
        std::string path;
        bool sound;
    };
    for (const Movie& movie :
         {Movie{Clip("framecode.mp4"), false}, Movie{withSound, true}, Movie{pyramid, false}})
        for (const Case& c : cases)
        {
            const bool sound = movie.sound;
            SCOPED_TRACE(std::string(c.name) + " " + movie.path);
            std::unique_ptr<FFMPEGMoviePlayer> player =
                sound ? std::make_unique<FFMPEGMoviePlayerWithAudio>(Wide(movie.path).c_str(), true, true)
                      : std::make_unique<FFMPEGMoviePlayer>(Wide(movie.path).c_str(), true, true);
            ASSERT_TRUE(player->Init());
            ASSERT_TRUE(player->Start(true));
            {
                Grabber grab(*player);
                Grabber other(*player);
                const bool atEnd = c.times.front() > 2.8;
                for (int frame = atEnd ? 64 : 0; frame <= (atEnd ? 70 : 10); ++frame)
                    grab.At(frame * 0.04);
                ASSERT_TRUE(WaitForPicturesAhead(*player, FFMPEGMoviePlayer::DefaultReadAheadPictures));
                if (!atEnd)
                {
                    // The picture shown, asked for again in another frame.
                    other.At(0.40);
                    EXPECT_EQ(FrameCode(other.Bitmap()), 10);
                }
                for (double time : c.times)
                {
                    grab.At(time);
                    const int expected = FrameAt(time, 75);
                    ASSERT_EQ(FrameCode(grab.Bitmap()), expected) << "at " << time;
                    EXPECT_NEAR(player->GetFramePosition(), expected * 0.04, 1e-5) << "at " << time;
                }
            }
            player->Stop();
        }
}

// Stopping while the worker decodes ahead joins it at once and keeps nothing: the next start shows
// the first picture.
TEST_F(FFMPEGMoviePlayerTest, StopsAtOnceWhileDecodingAheadAndStartsAgainFromTheStart)
{
    const std::string clip = clips_->Folder() + "/framecode-1080-ahead.mp4";
    ASSERT_TRUE(
        MakeMovie("-f lavfi -i \"nullsrc=size=64x16:rate=25:duration=3,format=gray,"
                  "geq=lum='if(bitand(N\\,pow(2\\,floor(X/8)))\\,235\\,16)',"
                  "scale=1920x1080:flags=neighbor,noise=alls=20:allf=t\" -c:v libx264 -preset ultrafast "
                  "-pix_fmt yuv420p",
                  clip));
    FFMPEGMoviePlayer player(Wide(clip).c_str(), true, true);
    ASSERT_TRUE(player.Init());
    for (int round = 0; round < 5; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_TRUE(player.Start(true));
        {
            Grabber grab(player);
            for (int frame = 0; frame < 3 + round; ++frame)
                grab.At((10 * round + frame) * 0.04);
            EXPECT_EQ(FrameCode(grab.Bitmap()), 10 * round + 2 + round);
        }
        auto stopped = std::async(std::launch::async, [&] { player.Stop(); });
        ASSERT_EQ(stopped.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_FALSE(player.HasWorker());
        EXPECT_EQ(player.GetReadAheadCount(), 0);
        ASSERT_TRUE(player.Start(true));
        {
            Grabber grab(player);
            grab.At(0.0);
            EXPECT_EQ(FrameCode(grab.Bitmap()), 0);
        }
        player.Stop();
    }
    player.Close();
}

namespace
{
// What one steady play of a clip showed and decoded.
struct SteadyPlay
{
    std::vector<int> shown;    // each request's frame number
    std::vector<int> expected; // the frame of each request's time
    int decoded = 0;
    int skipped = 0;
    int seeks = 0;
    int servedAhead = 0; // requests served from pictures decoded ahead
};

// The player decodes ahead only while the requests come at most this many frames apart.
constexpr double kLongestStepDecodedAhead = FFMPEGMoviePlayer::DefaultReadAheadLongestStep;

// Plays `clip` from 0 to 2.4 s at a steady step of `step` frames (25 a second), waiting after each
// request from the third on (the step is steady from there) until the worker holds `ahead`
// pictures decoded ahead and has stopped decoding ahead, at the steps it decodes ahead at.
SteadyPlay PlaySteadily(const std::wstring& clip, bool sound, double step, int ahead, bool skip)
{
    SteadyPlay play;
    std::unique_ptr<FFMPEGMoviePlayer> player =
        sound ? std::make_unique<FFMPEGMoviePlayerWithAudio>(clip.c_str(), true, true)
              : std::make_unique<FFMPEGMoviePlayer>(clip.c_str(), true, true);
    if (!player->Init())
        return play;
    player->SetReadAheadPictures(ahead);
    player->SetSkipUnshownPictures(skip);
    if (!player->Start(true))
        return play;
    {
        MovieGrabber grab(*player);
        for (int request = 0; request * step * 0.04 <= 2.4; ++request)
        {
            const double time = request * step * 0.04;
            grab.At(time);
            play.shown.push_back(FrameCode(grab.Bitmap()));
            play.expected.push_back(FrameAt(time, 75));
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (ahead > 0 && step <= kLongestStepDecodedAhead && request >= 2 &&
                   (player->GetReadAheadCount() < ahead || player->IsDecodingAhead()) &&
                   std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The worker settles before its counts are read.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        play.decoded = player->GetDecodedPictureCount();
        play.skipped = player->GetSkippedPictureCount();
        play.seeks = player->GetSeekCount();
        play.servedAhead = player->GetReadAheadServedCount();
    }
    player->Stop();
    return play;
}
} // namespace

// Pictures no other picture depends on (libx264's B-pyramid leaves two in four) are skipped when
// they are known not to be shown: at every steady step, decoding ahead or not, with sound or not,
// each request shows the same picture as with every picture decoded (the one of its time), and
// above one frame a step fewer pictures are decoded. At 12 frames a step (0.48 s, decoded forward
// without a seek) a step past a key frame seeks to it instead of decoding up to it.
TEST_F(FFMPEGMoviePlayerTest, SkipsOnlyPicturesNoRequestAtTheStepShows)
{
    const std::string clip = clips_->Folder() + "/framecode-pyramid.mp4";
    const std::string withSound = clips_->Folder() + "/framecode-pyramid-sound.mp4";
    const std::string pyramid =
        " -c:v libx264 -g 25 -x264-params bframes=3:b-pyramid=normal:b-adapt=0 -pix_fmt yuv420p";
    ASSERT_TRUE(MakeMovie(std::string(kFrameCodeSource) + pyramid, clip));
    ASSERT_TRUE(MakeMovie(std::string(kFrameCodeSource) + " -f lavfi -i sine=frequency=440:duration=3" +
                              pyramid + " -c:a aac -shortest",
                          withSound));
    struct Case
    {
        double step;
        int ahead;
        bool fewer; // fewer pictures decoded with the skipping on
        // Seeks with it on against off: to key frames ahead only at 12 frames a step; decoding
        // ahead there, the decoder may already stand close to the key frame.
        enum
        {
            Same,
            More,
            Either
        } seeks;
    };
    // Decoding ahead at 1.5 frames a step, every picture left out lies exactly half a frame off a
    // request's threshold: none is known not to be shown, the requests are served from pictures
    // decoded ahead, and nothing is skipped.
    for (const Case c :
         {Case{1.0, 0, false, Case::Same}, Case{1.5, 0, true, Case::Same}, Case{2.3, 0, true, Case::Same},
          Case{3.0, 0, true, Case::Same}, Case{12.0, 0, true, Case::More}, Case{1.0, 3, false, Case::Same},
          Case{1.5, 3, false, Case::Same}, Case{2.3, 3, true, Case::Same}, Case{3.0, 3, true, Case::Same},
          Case{12.0, 3, true, Case::Either}})
        for (bool sound : {false, true})
        {
            SCOPED_TRACE("step " + std::to_string(c.step) + " ahead " + std::to_string(c.ahead) +
                         (sound ? " with sound" : ""));
            const std::wstring movie = Wide(sound ? withSound : clip);
            const SteadyPlay off = PlaySteadily(movie, sound, c.step, c.ahead, false);
            const SteadyPlay on = PlaySteadily(movie, sound, c.step, c.ahead, true);
            ASSERT_FALSE(off.shown.empty());
            EXPECT_EQ(off.shown, off.expected);
            EXPECT_EQ(on.shown, off.shown);
            EXPECT_EQ(off.skipped, 0);
            // Above a frame and a half a step nothing is decoded ahead: each request decodes what
            // it shows.
            for (const SteadyPlay* play : {&off, &on})
            {
                if (c.ahead > 0 && c.step <= kLongestStepDecodedAhead)
                    EXPECT_GT(play->servedAhead, 0);
                else
                    EXPECT_EQ(play->servedAhead, 0);
            }
            if (c.fewer)
            {
                EXPECT_LT(on.decoded, off.decoded);
                EXPECT_GT(on.skipped, 0);
            }
            else
            {
                EXPECT_EQ(on.decoded, off.decoded);
            }
            if (c.seeks == Case::More)
            {
                EXPECT_GT(on.seeks, off.seeks);
            }
            else if (c.seeks == Case::Same)
            {
                EXPECT_EQ(on.seeks, off.seeks);
            }
        }
}

// Pictures that stand alone (MJPEG, PNG) are skipped straight to the one due: at every step, with
// or without decoding ahead, each request shows the picture of its time, as with every picture
// decoded, the pictures between are never decoded, and no seek is made for it.
TEST_F(FFMPEGMoviePlayerTest, PicturesThatStandAloneAreSkippedStraightToTheOneDue)
{
    const std::string mjpeg = clips_->Folder() + "/framecode-mjpeg.mov";
    const std::string png = clips_->Folder() + "/framecode-png.mov";
    ASSERT_TRUE(MakeMovie(std::string(kFrameCodeSource) + " -c:v mjpeg -q:v 2 -pix_fmt yuvj420p", mjpeg));
    ASSERT_TRUE(MakeMovie(std::string(kFrameCodeSource) + " -c:v png", png));
    for (const std::string& clip : {mjpeg, png})
        for (const double step : {1.0, 2.3, 3.0, 12.0})
            for (const int ahead : {0, 2})
            {
                SCOPED_TRACE(clip + " step " + std::to_string(step) + " ahead " + std::to_string(ahead));
                const SteadyPlay off = PlaySteadily(Wide(clip), false, step, ahead, false);
                const SteadyPlay on = PlaySteadily(Wide(clip), false, step, ahead, true);
                ASSERT_FALSE(off.shown.empty());
                EXPECT_EQ(off.shown, off.expected);
                EXPECT_EQ(on.shown, off.shown);
                EXPECT_EQ(on.seeks, off.seeks);
                const int requests = static_cast<int>(on.shown.size());
                if (step >= 2.0)
                {
                    EXPECT_GT(on.skipped, 0);
                    // The picture due for each request (and one within a quarter frame of its
                    // threshold), and those decoded ahead.
                    EXPECT_LE(on.decoded, 2 * requests + ahead + 2);
                    EXPECT_LT(on.decoded, off.decoded);
                }
            }
}

// Other codecs whose pictures depend on each other (MPEG-4 with B-frames, VP9) cannot skip one
// picture, but a step that lies several frames past a key frame the decoder has not reached goes
// to that key frame: each request shows the picture of its time, with fewer pictures decoded. MP4
// indexes decode times and seeks by presentation time: a seek to the key frame's decode time
// landed a key frame early there, and turned the seeks ahead off.
TEST_F(FFMPEGMoviePlayerTest, LongGopMoviesOfOtherCodecsStepToTheKeyFrameBeforeTheTime)
{
    const std::string mpeg4 = " -c:v mpeg4 -g 10 -bf 2 -q:v 2";
    struct Case
    {
        std::string clip;
        std::string encoding;
    };
    for (const Case& c : {Case{"/framecode-mpeg4-gop.mkv", mpeg4},
                          Case{"/framecode-vp9-gop.mkv", " -c:v libvpx-vp9 -g 10 -crf 20 -b:v 0"},
                          Case{"/framecode-mpeg4-gop.mp4", mpeg4}})
    {
        const std::string clip = clips_->Folder() + c.clip;
        ASSERT_TRUE(MakeMovie(std::string(kFrameCodeSource) + c.encoding, clip));
        for (const double step : {2.3, 12.0})
        {
            SCOPED_TRACE(clip + " step " + std::to_string(step));
            const SteadyPlay off = PlaySteadily(Wide(clip), false, step, 0, false);
            const SteadyPlay on = PlaySteadily(Wide(clip), false, step, 0, true);
            ASSERT_FALSE(off.shown.empty());
            EXPECT_EQ(off.shown, off.expected);
            EXPECT_EQ(on.shown, off.shown);
            EXPECT_EQ(on.skipped, 0);
            if (step < 10.0)
            {
                EXPECT_EQ(on.seeks, off.seeks);
                EXPECT_EQ(on.decoded, off.decoded);
            }
            else
            {
                EXPECT_GT(on.seeks, off.seeks);
                EXPECT_LT(on.decoded, off.decoded);
            }
        }
    }
}

// A request that lands off the step after pictures were skipped while decoding ahead shows its
// own picture or, when that one was skipped, the one before it: never a picture after its time,
// never more than one picture off, and the position it reports is the picture's.
TEST_F(FFMPEGMoviePlayerTest, ARequestOffTheStepAfterSkippedPicturesShowsItsPictureOrTheOneBefore)
{
    // A pyramid, and three B-frames in a row that no picture depends on.
    const std::string pyramid = clips_->Folder() + "/framecode-pyramid.mp4";
    const std::string flat = clips_->Folder() + "/framecode-flat-b.mp4";
    ASSERT_TRUE(MakeMovie(std::string(kFrameCodeSource) + kPyramidEncoding, pyramid));
    ASSERT_TRUE(
        MakeMovie(std::string(kFrameCodeSource) +
                      " -c:v libx264 -g 25 -x264-params bframes=3:b-pyramid=none:b-adapt=0 -pix_fmt yuv420p",
                  flat));
    for (const std::string& clip : {pyramid, flat})
    {
        int skipped = 0;
        // Frames after steady play at three frames a step up to frame 30, with eight pictures
        // decoded ahead at that step (the first two or three after the one shown were sent to the decoder
        // before the decoding ahead began).
        for (double frame : {31.0, 32.0, 33.5, 34.0, 35.0, 36.5, 37.0, 38.0})
        {
            SCOPED_TRACE(clip + " at frame " + std::to_string(frame));
            FFMPEGMoviePlayer player(Wide(clip).c_str(), true, true);
            ASSERT_TRUE(player.Init());
            player.SetReadAheadPictures(8);
            player.SetReadAheadLongestStep(3.0);
            ASSERT_TRUE(player.Start(true));
            {
                Grabber grab(player);
                for (int step = 0; step <= 10; ++step)
                    grab.At(step * 3 * 0.04);
                ASSERT_TRUE(WaitForPicturesAhead(player, 8));
                skipped += player.GetSkippedPictureCount();
                grab.At(frame * 0.04);
                const int shown = FrameCode(grab.Bitmap());
                const int expected = FrameAt(frame * 0.04, 75);
                EXPECT_GE(shown, expected - 1);
                EXPECT_LE(shown, expected);
                EXPECT_NEAR(player.GetFramePosition(), shown * 0.04, 1e-5);
            }
            player.Stop();
        }
        EXPECT_GT(skipped, 0) << clip;
    }
}

// Asked for the newest picture not after its time, a request shows the picture covering the time,
// never the nearer one after it; at a steady step with requests back to back (the worker still
// decoding towards the next one when it comes, and handing over what it has), never a picture after
// the time, nor one before the time of the request before it, and the position it reports is the
// picture's.
TEST_F(FFMPEGMoviePlayerTest, TheNewestPictureNotAfterATimeIsNeverOneAfterItNorOneTheLastRequestPassed)
{
    const std::string pyramid = clips_->Folder() + "/framecode-pyramid.mp4";
    ASSERT_TRUE(MakeMovie(std::string(kFrameCodeSource) + kPyramidEncoding, pyramid));
    for (const std::string& clip : {Clip("framecode.mp4"), pyramid})
    {
        {
            SCOPED_TRACE(clip + " single requests");
            FFMPEGMoviePlayer player(Wide(clip).c_str(), true, true);
            ASSERT_TRUE(player.Init());
            ASSERT_TRUE(player.Start(true));
            {
                Grabber grab(player);
                grab.AskForNewestNotAfter(true);
                for (double time : {0.0, 0.07, 0.079, 0.08, 0.15, 0.5, 0.47, 1.23})
                {
                    grab.At(time);
                    const int expected = static_cast<int>(std::floor(time / 0.04 + 1e-6));
                    EXPECT_EQ(FrameCode(grab.Bitmap()), expected) << "at " << time;
                    EXPECT_NEAR(player.GetFramePosition(), expected * 0.04, 1e-5) << "at " << time;
                }
            }
            player.Stop();
        }
        for (double step : {1.0, 2.3, 3.0})
        {
            SCOPED_TRACE(clip + " step " + std::to_string(step));
            FFMPEGMoviePlayer player(Wide(clip).c_str(), true, true);
            ASSERT_TRUE(player.Init());
            ASSERT_TRUE(player.Start(true));
            {
                Grabber grab(player);
                grab.AskForNewestNotAfter(true);
                double last = 0.0;
                for (int request = 0; request * step * 0.04 <= 2.8; ++request)
                {
                    const double time = request * step * 0.04;
                    grab.At(time);
                    const int shown = FrameCode(grab.Bitmap());
                    EXPECT_LE(shown * 0.04, time + 1e-6) << "at " << time;
                    EXPECT_GE(shown * 0.04, last - 0.04 + 1e-6) << "at " << time;
                    EXPECT_NEAR(player.GetFramePosition(), shown * 0.04, 1e-5) << "at " << time;
                    last = time;
                }
            }
            player.Stop();
        }
    }
}

// Where the container indexes its key frames, a step forward seeks only when that decodes fewer
// pictures: a jump of more than half a second within the group of pictures the decoder stands in
// decodes forward, and a shorter step past a key frame seeks to it. Every request shows its own
// picture either way; turning the skipping off gives the seeks as they were.
TEST_F(FFMPEGMoviePlayerTest, AStepForwardSeeksOnlyWhenThatDecodesFewerPictures)
{
    // h264.mp4: key frames at 0 and 1 s, 50 pictures.
    struct Case
    {
        double from, to;
        int seeks;       // seeks of the step to `to`
        int seeksUnskip; // the same with the skipping off
    };
    for (const Case c :
         {Case{0.2, 0.9, 0, 1}, Case{1.1, 1.7, 0, 1}, Case{0.2, 1.5, 1, 1}, Case{0.8, 1.25, 1, 0}})
        for (bool skip : {true, false})
        {
            SCOPED_TRACE("from " + std::to_string(c.from) + " to " + std::to_string(c.to) +
                         (skip ? "" : " unskipped"));
            auto player = Open("h264.mp4");
            ASSERT_NE(player, nullptr);
            player->SetSkipUnshownPictures(skip);
            player->SetReadAheadPictures(0);
            ASSERT_TRUE(player->Start(true));
            {
                Grabber grab(*player);
                grab.At(c.from);
                const int seeks = player->GetSeekCount();
                grab.At(c.to);
                EXPECT_EQ(player->GetSeekCount() - seeks, skip ? c.seeks : c.seeksUnskip);
                EXPECT_NEAR(player->GetFramePosition(), FrameAt(c.to, 50) * 0.04, 1e-5);
            }
            player->Stop();
        }
}

// A request for key pictures only shows the last key picture due by its time (four frames past its
// decode time, for the reorder delay), decoded alone after a seek when the decoder has not reached
// it, or the picture already shown when that is as new, and names from where the next key picture
// is due. Backwards, and for pictures that stand alone, it is an ordinary request; an ordinary
// request after it decodes forward from the key picture.
TEST_F(FFMPEGMoviePlayerTest, ARequestForKeyPicturesOnlyDecodesNothingButTheKeyPictureDue)
{
    // The key frames as ffprobe lists them: decode time and frame number (x264 puts some in at its
    // scene cuts, so they are read rather than assumed).
    struct Key
    {
        double dts;
        int frame;
    };
    std::vector<Key> keys;
    {
        std::istringstream lines(CaptureOutput("ffprobe -v error -select_streams v:0 -show_entries "
                                               "packet=pts_time,dts_time,flags -of csv=p=0 " +
                                               Clip("framecode.mp4")));
        std::string line;
        while (std::getline(lines, line))
        {
            const auto comma = line.find(','), flags = line.rfind(',');
            if (comma == std::string::npos || line.find('K', flags) == std::string::npos)
                continue;
            const double pts = std::stod(line.substr(0, comma));
            keys.push_back({std::stod(line.substr(comma + 1, flags - comma - 1)),
                            static_cast<int>(std::lround(pts / 0.04))});
        }
    }
    ASSERT_GE(keys.size(), 3u);
    // The key picture due at `time`, and from where the one after it is.
    auto keyDue = [&](double time)
    {
        size_t k = 0;
        while (k + 1 < keys.size() && keys[k + 1].dts <= time - 0.16 + 1e-6)
            ++k;
        return k;
    };
    const double k1 = keys[1].dts + 0.16, k2 = keys[2].dts + 0.16;
    struct Step
    {
        double at;
        bool keyOnly;
    };
    // Forward from an ordinary grab: before the first key picture after it (the picture shown
    // stays), at it, past the next one, an ordinary step, a key request within the group the
    // decoder stands in, then one backwards.
    const Step steps[] = {{0.24, false},     {k1 - 0.08, true}, {k1 + 0.02, true}, {k2 + 0.1, true},
                          {k2 + 0.3, false}, {k2 + 0.34, true}, {0.5, true}};
    auto player = Open("framecode.mp4");
    ASSERT_NE(player, nullptr);
    player->SetReadAheadPictures(0);
    ASSERT_TRUE(player->Start(true));
    VisualSourceFrame* frame = player->AllocateFrame();
    ASSERT_NE(frame, nullptr);
    int shown = -1;
    for (const Step& s : steps)
    {
        SCOPED_TRACE("at " + std::to_string(s.at) + (s.keyOnly ? " key pictures only" : ""));
        const int decoded = player->GetDecodedPictureCount();
        const int seeks = player->GetSeekCount();
        frame->keyPicturesOnly_ = s.keyOnly;
        player->RequestFrame(*frame, s.at);
        player->WaitForFrame();
        const bool forward = s.at * 25.0 >= shown;
        const size_t k = keyDue(s.at);
        int expected = FrameAt(s.at, 75);
        if (s.keyOnly && forward)
        {
            expected = std::max(shown, keys[k].frame);
            EXPECT_EQ(player->GetDecodedPictureCount() - decoded, expected == shown ? 0 : 1);
            EXPECT_EQ(player->GetSeekCount() - seeks, expected == shown ? 0 : 1);
            ASSERT_LT(k + 1, keys.size());
            EXPECT_NEAR(frame->nextKeyPosition_, keys[k + 1].dts + 0.16, 1e-3);
        }
        EXPECT_EQ(FrameCode(*frame->bitmap_), expected);
        EXPECT_NEAR(frame->position_, expected * 0.04, 1e-5);
        shown = expected;
    }
    player->EndRequestFrame(*frame);
    player->ReleaseFrame(frame);
    player->Stop();

    // Pictures that stand alone: the picture due, as for any request.
    const std::string mjpeg = clips_->Folder() + "/framecode-mjpeg.mov";
    ASSERT_TRUE(MakeMovie(std::string(kFrameCodeSource) + " -c:v mjpeg -q:v 2 -pix_fmt yuvj420p", mjpeg));
    auto intra = std::make_unique<FFMPEGMoviePlayer>(Wide(mjpeg).c_str(), true, true);
    ASSERT_TRUE(intra->Init());
    ASSERT_TRUE(intra->Start(true));
    {
        Grabber grab(*intra);
        grab.At(0.2);
        VisualSourceFrame* other = intra->AllocateFrame();
        other->keyPicturesOnly_ = true;
        intra->RequestFrame(*other, 1.2);
        intra->WaitForFrame();
        EXPECT_EQ(FrameCode(*other->bitmap_), 30);
        EXPECT_DOUBLE_EQ(other->nextKeyPosition_, -1.0);
        intra->EndRequestFrame(*other);
        intra->ReleaseFrame(other);
    }
    intra->Stop();
}
