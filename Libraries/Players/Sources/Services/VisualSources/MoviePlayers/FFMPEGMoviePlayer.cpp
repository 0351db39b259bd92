#include "Services/VisualSources/MoviePlayers/FFMPEGMoviePlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <initializer_list>
#include <limits>
#include <new>

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include "Framework/Breakpad.h"
#include "Framework/Path.h"
#include "Framework/Trace.h"
#include "Framework/ZelBitmap.h"
#include "Services/VisualSources/ImageLoaders/ImageSource.h"
#include "Services/VisualSources/MoviePlayers/FFMPEGFrame.h"
#include "Services/VisualSources/MoviePlayers/FFMPEGTextRenderer.h"
#include "Services/VisualSources/VisualSizer.h"
#include "Services/VisualSources/VisualSourceService.h"
#include "System/BlitterService.h"
#include "System/StringService.h"

namespace
{
constexpr int64_t HalfSecond = 500000;
// A grab that finds no picture steps back half a second at a time, at most this often.
constexpr int MaxStepBacks = 20;
// No key frame known (decode times of key frames can be negative: B-frames at the start).
constexpr int64_t NoKeyFrame = std::numeric_limits<int64_t>::min();
// Pictures skipped while decoding ahead that are remembered (no two neighbours are skipped).
constexpr size_t RememberedSkips = 16;

// A picture is skipped only when it is this far clear of the threshold of a picture shown (a
// quarter of a frame): the packet's time and the picture's can differ by the rounding of
// either to microseconds, and a request at a steady step may land a little off the step.
int64_t SkipMargin(int64_t frameDuration)
{
    return frameDuration / 4;
}

bool IsOneOf(AVCodecID id, std::initializer_list<AVCodecID> ids)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Damaged files would otherwise flood the terminal with decoder messages.
void QuietFFmpegOnce()
{
    static const bool quiet = []
    {
        av_log_set_level(AV_LOG_FATAL);
        return true;
    }();
    (void)quiet;
}
} // namespace

FFMPEGMoviePlayer::FFMPEGMoviePlayer(const wchar_t* path, bool multiThreaded, bool acceptMpeg2AndMpeg4)
    : MoviePlayer(path), decoder_(fileName_, multiThreaded), acceptMpeg2AndMpeg4_(acceptMpeg2AndMpeg4),
      service_(VisualSourceService::Instance())
{
    QuietFFmpegOnce();
    logCounts_ = std::getenv("MORVANE_ENGINE_TIMINGS") != nullptr;
}

FFMPEGMoviePlayer::~FFMPEGMoviePlayer()
{
    if (observing_)
        service_->RemoveObserver(*this);
    // A source whose initialisation failed is deleted without Close: free what it opened.
    releaseAll();
}

// ---------------------------------------------------------------------------------------------
// Opening

bool FFMPEGMoviePlayer::onInit()
{
    bool opened = false;
    Breakpad::Guard(__FILE_NAME__, __LINE__, [&] { opened = doInit(); });
    if (opened)
        return true;
    if (GetRefusal().empty())
        Refuse(L"FFmpeg failed while opening the file");
    // Nothing half-open stays behind: a failed source may still be started.
    releaseAll();
    return false;
}

bool FFMPEGMoviePlayer::doInit()
{
    std::wstring reason;
    if (!file_.Open(fileName_, reason))
        return Refuse(reason);
    if (file_.FindVideoStream() < 0)
        return initAudioOnly();

    AVStream* stream = file_.GetVideoStream();
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    decoder_.SetStream(stream, codec);
    if (!file_.AcceptsStream(codec, reason))
        return Refuse(reason);
    if (!decoder_.Open())
        return Refuse(L"the " + StringService::Convert(std::string(avcodec_get_name(codec->id))) +
                      L" decoder does not open");
    if (!file_.AcceptsCodec(Path(fileName_).GetFileType() == FILETYPE_QUICKTIME, acceptMpeg2AndMpeg4_,
                            reason))
        return Refuse(reason);

    const AVCodecID id = codec->id;
    if (!infoBuilt_)
    {
        const char* name = avcodec_get_name(id);
        SetInfo(name ? StringService::Convert(std::string(name)) : std::wstring());
    }

    startPts_ = 0;
    if (!allocateFrameBuffer())
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"FFMPEG: Could not open allocate frame buffer");
        return Refuse(L"the picture buffers cannot be made");
    }
    if (!infoBuilt_)
    {
        Info() += decoder_.GetOutputBitmapType() == ZBT_ARGB ? L" - RGB" : L" - UYVY";
        if (decoder_.UsesSliceThreads())
            Info() += L" - Multi Threaded";
    }

    int64_t pts = 0;
    if (IsOneOf(id, {AV_CODEC_ID_CINEPAK, AV_CODEC_ID_MSRLE, AV_CODEC_ID_MSVIDEO1, AV_CODEC_ID_QTRLE,
                     AV_CODEC_ID_QPEG, AV_CODEC_ID_RAWVIDEO}))
        getNextFrame(&pts);

    startPts_ = file_.ReadStartTime(decoder_.GetLastPacketPts());
    const int64_t packetStart = startPts_;
    const int64_t pictureStart = readFirstPictureTime(packetStart);

    const double duration = getMovieDuration();
    SetDuration(duration);
    if (duration < 0.0)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"FFMPEG: Failed getting movies duration");
        return Refuse(L"the movie cannot be sought back to its start");
    }
    // Movie time 0 is the first picture the decoder gives out. Its time stamp can differ from the
    // first packet's by the decoder's reorder delay (B-frames in a container without presentation
    // times, such as AVI); the end moves with it so that the length stays the packets'.
    startPts_ = pictureStart;
    endPts_ += pictureStart - packetStart;

    initFrameRate();
    if (!infoBuilt_)
    {
        if (frameDuration_ != 0)
        {
            wchar_t buffer[64];
            std::swprintf(buffer, 64, L" - %4.2f FPS", 1.0 / GetFrameDuration());
            Info() += buffer;
        }
        infoBuilt_ = true;
    }

    if (IsOneOf(id, {AV_CODEC_ID_MPEG1VIDEO, AV_CODEC_ID_MPEG2VIDEO, AV_CODEC_ID_WMV2, AV_CODEC_ID_WMV3}))
        for (int i = 0; i < 5; ++i)
            getNextFrame(&pts);

    const int kind = Path(fileName_).GetFileType();
    if (kind >= FILETYPE_MP3 && kind <= FILETYPE_APE)
        stillPicture_ = true;

    releaseFrameBuffer();
    // Back to the start: position 0, not the first picture's time, which some demuxers (MPEG-TS)
    // compare with decode times and so land past the first key frame.
    int64_t start = 0;
    seek(start);
    if (decoder_.OpensOnDemand())
        decoder_.Close();
    return MoviePlayer::onInit();
}

bool FFMPEGMoviePlayer::initAudioOnly()
{
    audioOnly_ = GetAudioStream() >= 0;
    frameRateNumerator_ = 120;
    frameRateDenominator_ = 1;
    frameDuration_ = 1000000 / 120;
    durationMs_ = static_cast<int32_t>(file_.GetContainerDuration() / 1000);
    SetDuration(durationMs_ / 1000.0);
    endPts_ = startPts_ + static_cast<int64_t>(GetDuration() * 1000000.0);
    return MoviePlayer::onInit();
}

int64_t FFMPEGMoviePlayer::readFirstPictureTime(int64_t packetStart)
{
    if (!decoder_.IsOpen() || av_seek_frame(file_.GetFormatContext(), -1, 0, AVSEEK_FLAG_BACKWARD) < 0)
        return packetStart;
    streamFlushBuffers();
    int64_t pts = 0;
    const bool picture = getNextFrame(&pts);
    streamFlushBuffers();
    lastDecodedPts_ = -1;
    maxDecodedPts_ = 0;
    // A picture stamped far from the first packet (a damaged or odd stream) keeps the packet's
    // start: a reorder delay is a few frames.
    if (!picture || pts < packetStart || pts - packetStart > 16 * frameDuration_)
        return packetStart;
    return pts;
}

double FFMPEGMoviePlayer::getMovieDuration()
{
    if (durationMs_ >= 0)
        return durationMs_ / 1000.0;
    int64_t length = 0;
    const int measured = file_.MeasureLength(
        startPts_, decoder_.GetLastPacketPts(),
        [this]
        {
            streamFlushBuffers();
            lastTargetPts_ = -1;
            lastDecodedPts_ = -1;
        },
        fileName_, length, durationMs_);
    if (measured < 0)
        return -1.0;
    if (measured == 0)
        endPts_ = startPts_ + length;
    return durationMs_ / 1000.0;
}

void FFMPEGMoviePlayer::initFrameRate()
{
    int numerator = 0;
    int denominator = 0;
    const bool timeBase = decoder_.GetTimeBase(numerator, denominator);
    file_.ReadFrameRate(timeBase, numerator, denominator, frameRateNumerator_, frameRateDenominator_);
    frameDuration_ =
        static_cast<int64_t>(1000000.0 / (static_cast<double>(frameRateNumerator_) / frameRateDenominator_));
}

double FFMPEGMoviePlayer::GetFrameDuration()
{
    return frameRateNumerator_ ? static_cast<double>(frameRateDenominator_) / frameRateNumerator_ : 0.0;
}

double FFMPEGMoviePlayer::GetFramePosition()
{
    return (presentedPts_ - startPts_) / 1000000.0;
}

bool FFMPEGMoviePlayer::allocateFrameBuffer()
{
    releaseFrameBuffer();
    const bool made = decoder_.AllocatePictures(forceRGBA());
    if (!made)
        releaseFrameBuffer();
    return made;
}

void FFMPEGMoviePlayer::releaseFrameBuffer()
{
    cache_.Clear();
    dropAhead();
    decoder_.ReleasePictures();
    frameValid_ = false;
    lastDecodedPts_ = -1;
    presentedPts_ = -1;
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

bool FFMPEGMoviePlayer::onStart()
{
    lastGrabTime_ = -1.0;
    lastStep_ = 0;
    grabCount_ = 0;
    aheadMisses_ = 0;
    handedOver_ = 0;
    if (hasVideo() && !allocateFrameBuffer())
        return false;
    statistics_.SetReady(true);
    MoviePlayer::onStart();
    if (!observing_)
    {
        try
        {
            service_->AddObserver(*this);
            observing_ = true;
        }
        catch (const std::bad_alloc&)
        {
            // Every observer slot is taken: the player plays on without the presentation clock.
            Trace::UserLog(__FILE_NAME__, __LINE__,
                           L"FFMPEG: too many players observe the frame clock, file %ls", fileName_.c_str());
        }
    }
    return true;
}

void FFMPEGMoviePlayer::onStop()
{
    if (observing_)
    {
        service_->RemoveObserver(*this);
        observing_ = false;
    }
    // A stopped player keeps no pictures; the seek below moves the decoder away from them anyway.
    cache_.Clear();
    dropAhead();
    lastStep_ = 0;
    if (GetStartCount() == 0)
        releaseFrameBuffer();
    if (file_.IsOpen())
    {
        int64_t start = 0;
        seek(start);
        streamFlushBuffers();
    }
    MoviePlayer::onStop();
    FreeTextRenderer(textRenderer_);
    textRenderer_ = nullptr;
    if (statistics_.IsEnabled())
    {
        char lines[512];
        generatePlayerStatistics(lines, sizeof(lines));
        Trace::UserLog(__FILE_NAME__, __LINE__, L"FFMPEG: statistics for file %ls\n%s", fileName_.c_str(),
                       lines);
    }
    clearStatistics();
    statistics_.SetReady(false);
    if (decoder_.OpensOnDemand())
        decoder_.Close();
    lastTargetPts_ = -1;
    lastGrabTime_ = -1.0;
    decoder_.ForgetLastPacketPts();
}

void FFMPEGMoviePlayer::onClose()
{
    releaseAll();
    MoviePlayer::onClose();
}

void FFMPEGMoviePlayer::releaseAll()
{
    FreeTextRenderer(textRenderer_);
    textRenderer_ = nullptr;
    releaseFrameBuffer();
    decoder_.Reset();
    lastGrabTime_ = -1.0;
    lastTargetPts_ = -1;
    lastDecodedPts_ = -1;
    file_.Close();
}

void FFMPEGMoviePlayer::ObserverUpdate(Observable&, ObservableData*)
{
    onFramePresented();
}

// ---------------------------------------------------------------------------------------------
// Frames

VisualSourceFrame* FFMPEGMoviePlayer::AllocateFrame()
{
    const int bitsPerPixel = decoder_.GetOutputBitsPerPixel();
    if (!hasVideo() || bitsPerPixel == 0)
        return nullptr;
    FFMPEGFrame* frame = new (std::nothrow) FFMPEGFrame();
    if (!frame)
        return nullptr;
    frame->picture_ = av_frame_alloc();
    if (!frame->picture_)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"FFMPEG: Could not allocate user frame for file %ls",
                       fileName_.c_str());
        delete frame;
        return nullptr;
    }
    const int width = decoder_.GetWidth();
    const int height = decoder_.GetHeight();
    const int rowBytes = decoder_.GetOutputRowBytes();
    const AVPixelFormat format = static_cast<AVPixelFormat>(decoder_.GetOutputPixelFormat());
    const int size = av_image_get_buffer_size(format, rowBytes / (bitsPerPixel / 8), height, 1);
    if (size <= 0)
    {
        delete frame;
        return nullptr;
    }
    frame->buffer_ = static_cast<unsigned char*>(av_malloc(static_cast<size_t>(size) + 32));
    if (!frame->buffer_ || av_image_fill_arrays(frame->picture_->data, frame->picture_->linesize,
                                                frame->buffer_, format, width, height, 1) < 0)
    {
        delete frame;
        return nullptr;
    }
    frame->picture_->linesize[0] = rowBytes;
    frame->picture_->width = width;
    frame->picture_->height = height;
    frame->picture_->format = format;
    frame->bitmap_ = ZelBitmap::CreateBitmap();
    if (!frame->bitmap_)
    {
        delete frame;
        return nullptr;
    }
    frame->bitmap_->SetContent(width, height, frame->buffer_, decoder_.GetOutputBitmapType(), rowBytes,
                               false);
    return frame;
}

void FFMPEGMoviePlayer::ReleaseFrame(VisualSourceFrame* frame)
{
    if (!frame)
        return;
    ForgetFrame(frame);
    if (lastFilledFrame_ == frame)
        lastFilledFrame_ = nullptr;
    delete frame;
}

ZelBitmap* FFMPEGMoviePlayer::GetSnapshot(float position)
{
    if (!audioOnly_)
        return MoviePlayer::GetSnapshot(stillPicture_ ? 0.0f : position);
    if (ZelBitmap* cached = GetCachedSnapshotBitmap())
        return cached;
    boost::scoped_ptr<ZelBitmap> picture;
    bool hasAlpha = false;
    if (!ImageSource::GetImage(Path(L"bitmap:audio/Audio Only.jpg", true), picture, hasAlpha, false) ||
        !picture)
        return nullptr;
    int width = picture->GetWidth();
    int height = picture->GetHeight();
    if (VisualSizer* sizer = VisualSourceService::Instance()->GetSnapshotSizer())
        sizer->Size(width, height);
    ZelBitmap* snapshot = ZelBitmap::CreateBitmap(width, height, ZBT_ARGB, true);
    if (!snapshot)
        return nullptr;
    if (BlitterService* blitter = BlitterService::Instance())
        blitter->Blit(*picture, *snapshot);
    else
        BlitterService::blitStretchARGBtoARGB(*picture, *snapshot);
    SetCachedSnapshotBitmap(snapshot);
    return snapshot;
}

// ---------------------------------------------------------------------------------------------
// Grabbing

void FFMPEGMoviePlayer::grabFrame(VisualSourceFrame* frame, double time)
{
    // The frames are this player's own: their bitmaps hold the converted pixels.
    if (hasVideo() && (!frame || !frame->bitmap_ || !frame->bitmap_->GetDataPtr()))
        return;
    statistics_.StartGrab();
    grabFramebuffer(time, frame);
    statistics_.EndGrab();
    if (logCounts_)
        logCounts();
}

void FFMPEGMoviePlayer::grabFramebuffer(double time, VisualSourceFrame* frame)
{
    const bool video = hasVideo();
    // A grab shows the picture nearest to its target, which may lie half a frame after it; asked
    // for the newest picture not after the time, the target goes back by that half frame (less a
    // millisecond, for the rounding of the times).
    const int64_t notAfter = frame && frame->newestNotAfter_ ? frameDuration_ / 2 - 1000 : 0;
    const int64_t target =
        startPts_ + static_cast<int64_t>(time * 1000000.0) - std::max<int64_t>(0, notAfter);
    bool skipDecode = false;
    // Any request stops the decoding ahead; a grab at a steady forward step starts it again.
    readingAhead_ = false;
    skipFor_ = SkipFor::Nothing;
    if (video)
        frame->nextKeyPosition_ = -1.0;
    if (video && frame->keyPicturesOnly_ && grabKeyPicture(target, *frame))
    {
        lastGrabTime_ = time;
        return;
    }
    if (video && frameValid_)
    {
        if (time == lastGrabTime_)
        {
            skipDecode = true;
            lastStep_ = 0;
        }
        else if (stillPicture_)
        {
            std::lock_guard<std::recursive_mutex> lock(frameMutex_);
            convertFrame(*frame);
            skipDecode = true;
        }
        else if (std::fabs(static_cast<double>(target - lastTargetPts_)) <
                 static_cast<double>(0.01f) * 1000000.0)
        {
            skipDecode = true;
        }
    }

    if (skipDecode && video && frameValid_ && frame != lastFilledFrame_)
        convertPresented(*frame);
    if (!skipDecode)
    {
        // A step ahead of the last target by about as much as the step before it.
        const int64_t step = lastTargetPts_ != -1 ? target - lastTargetPts_ : 0;
        const bool forward = step > 0 && step <= HalfSecond;
        const bool steady = forward && lastStep_ > 0 && step <= 2 * lastStep_ && 2 * step >= lastStep_;
        lastStep_ = forward ? step : 0;
        Breakpad::Guard(__FILE_NAME__, __LINE__,
                        [&]
                        {
                            if (video && grabFromAhead(target, *frame, steady && frame->newestNotAfter_))
                            {
                                lastTargetPts_ = target;
                                return;
                            }
                            if (video && grabFromCache(target, *frame))
                            {
                                lastTargetPts_ = target;
                                return;
                            }
                            // Decoding forward moves the decoder past the kept pictures; a
                            // grab that seeks keeps the pictures of its run (playing backwards
                            // usually starts with one).
                            cache_.Clear();
                            keepRun_ = false;
                            bool sought = seekIfNeeded(time);
                            if (video)
                            {
                                lastTargetPts_ = target;
                                bool picture = runGrabLoop(target);
                                // A demuxer that seeks by decode time (MPEG-TS) or lands on a
                                // packet after the key frame lets the decoder start only past the
                                // time: seek further back, a second at a time, until the picture
                                // the time asks for is reached or the start is.
                                for (int64_t further = HalfSecond * 2;
                                     sought && lastDecodedPts_ > target + frameDuration_ / 2 &&
                                     further <= 4 * HalfSecond * 2;
                                     further += HalfSecond * 2)
                                {
                                    sought = !seekBefore(target, further, keepRun_);
                                    picture = runGrabLoop(target) || picture;
                                }
                                if (picture)
                                {
                                    std::lock_guard<std::recursive_mutex> lock(frameMutex_);
                                    convertFrame(*frame);
                                    frameValid_ = true;
                                    setUpdated(true);
                                }
                            }
                        });
        // At a steady step the worker goes on decoding towards the next request between two: a
        // request would otherwise start decoding from where the last one ended, and on busy cores
        // its answer would come after the frame it was asked for. Not at longer steps: their next
        // picture lies past what is kept ahead.
        if (steady && video && !stillPicture_ &&
            static_cast<double>(lastStep_) <=
                readAheadLongestStep_.load() * static_cast<double>(frameDuration_))
            startReadAhead();
    }

    lastGrabTime_ = time;
    if (!video)
        lastTargetPts_ = target;
}

void FFMPEGMoviePlayer::convertPresented(VisualSourceFrame& frame)
{
    // The picture is there, but not in this frame.
    std::lock_guard<std::recursive_mutex> lock(frameMutex_);
    if (const AVFrame* shown = ahead_.FindExact(presentedPts_))
        convertFrame(frame, shown, presentedPts_);
    else if (const AVFrame* kept = cache_.FindExact(presentedPts_))
        convertFrame(frame, kept, presentedPts_);
    else
        convertFrame(frame);
    setUpdated(true);
}

bool FFMPEGMoviePlayer::grabKeyPicture(int64_t target, VisualSourceFrame& frame)
{
    // Forwards only, from a picture shown and with no run kept for playing backwards: the first
    // grab, a grab back and a wrap go the usual way.
    if (!frameValid_ || stillPicture_ || !cache_.IsEmpty() || presentedPts_ < 0 || target < presentedPts_)
        return false;
    // A key frame counts for the target from its picture's latest time on.
    const int64_t lead = reorderLead();
    const int64_t key = indexedKeyFrameBefore(target - lead);
    if (key == NoKeyFrame)
        return false;
    // The decoder has reached that key frame (its decode time lies at or before its picture's):
    // the picture it stands at is as new.
    if (lastDecodedPts_ >= key)
    {
        if (&frame != lastFilledFrame_)
            convertPresented(frame);
    }
    else
    {
        bool got = false;
        Breakpad::Guard(__FILE_NAME__, __LINE__,
                        [&]
                        {
                            dropAhead();
                            int64_t pts = 0;
                            got = seekToKeyFrame(key) && getNextFrame(&pts);
                        });
        statistics_.CountGrabPictures(got ? 1 : 0);
        // Nothing came out: the usual grab decodes forward from where the decoder stands.
        if (!got)
            return false;
        std::lock_guard<std::recursive_mutex> lock(frameMutex_);
        convertFrame(frame);
        setUpdated(true);
    }
    lastTargetPts_ = presentedPts_;
    lastStep_ = 0;
    const int64_t next = indexedKeyFrameAfter(key);
    // In doubles: a damaged index may hold any time.
    frame.nextKeyPosition_ =
        next == NoKeyFrame
            ? -1.0
            : (static_cast<double>(next) + static_cast<double>(lead) - static_cast<double>(startPts_)) /
                  1000000.0;
    return true;
}

// Decodes forward until the picture for the target is there; true when this grab decoded a
// picture worth showing.
bool FFMPEGMoviePlayer::runGrabLoop(int64_t target)
{
    bool picture = false;
    int pictures = 0;
    int64_t backOff = target;
    int stepBacks = 0;
    for (;;)
    {
        // Pictures come out in presentation order, whatever the decoder's reorder delay: the
        // first one within half a frame of the target is its picture.
        if (lastDecodedPts_ != -1 && lastDecodedPts_ >= target - frameDuration_ / 2)
            break;
        int64_t pts = 0;
        // The pictures before the one shown are never shown by this grab; the run kept for
        // playing backwards keeps every picture.
        skipFor_ = keepRun_ ? SkipFor::Nothing : SkipFor::Target;
        skipBelowPts_ =
            std::min(target, endPts_ - frameDuration_ / 4) - frameDuration_ / 2 - SkipMargin(frameDuration_);
        const bool got = getNextFrame(&pts);
        skipFor_ = SkipFor::Nothing;
        if (endPts_ < target)
            target = endPts_ - frameDuration_ / 4;
        if (got)
        {
            ++pictures;
            picture = true;
            if (keepRun_)
                cache_.Add(decoder_.GetPicture(), pts);
            if (pts >= endPts_)
                break;
            continue;
        }
        // Nothing more came out. Without the back-off the frame keeps the newest picture this
        // grab reached (an audio file's cover, the last picture of a movie cut short).
        if (!decoder_.IsSeekingBackByGop())
            break;
        // Stepping back ends at the start of the file: a stream that never yields a picture
        // must not keep the worker busy forever.
        if (backOff <= 0 || ++stepBacks > MaxStepBacks)
            break;
        backOff = std::max<int64_t>(0, backOff - HalfSecond);
        int64_t position = backOff;
        seek(position);
        streamFlushBuffers();
        lastDecodedPts_ = -1;
        cache_.Begin(position == 0);
    }
    statistics_.CountGrabPictures(pictures);
    return picture;
}

bool FFMPEGMoviePlayer::grabFromCache(int64_t target, VisualSourceFrame& frame)
{
    int64_t pts = -1;
    const AVFrame* picture = cache_.Find(target, frameDuration_, pts);
    if (!picture)
    {
        // Only a grab that goes back decodes a run to keep: forward, the decoder goes on.
        const bool backward = lastTargetPts_ != -1 && target < lastTargetPts_;
        if (!backward || stillPicture_ || !fillCache(target))
            return false;
        picture = cache_.Find(target, frameDuration_, pts);
        if (!picture)
            return false;
    }
    std::lock_guard<std::recursive_mutex> lock(frameMutex_);
    convertFrame(frame, picture, pts);
    frameValid_ = true;
    setUpdated(true);
    return true;
}

bool FFMPEGMoviePlayer::grabFromAhead(int64_t target, VisualSourceFrame& frame, bool handOver)
{
    if (ahead_.IsEmpty())
        return false;
    int64_t pts = -1;
    const AVFrame* picture = ahead_.Find(target, frameDuration_, pts);
    const int64_t threshold = target - frameDuration_ / 2;
    // A request that came off the step may ask for a picture skipped as one no request at the
    // step shows: it gets the picture before it, never one after its time.
    if (picture && std::any_of(skippedAhead_.begin(), skippedAhead_.end(),
                               [&](int64_t skipped) { return skipped >= threshold && skipped < pts; }))
    {
        int64_t before = -1;
        if (const AVFrame* earlier = ahead_.FindBefore(threshold, before))
        {
            picture = earlier;
            pts = before;
        }
    }
    // A request at a steady step for a frame that must not wait, the worker still decoding towards
    // its time but past the last request's: the newest picture decoded is handed over at once
    // rather than after the decode, so that the layer shows a new picture at its next frame, and
    // the decoding goes on ahead. A worker further behind decodes to the time (skipping what it
    // can) rather than show pictures a step or more late, which would fall further behind at
    // every request.
    const int64_t newest = ahead_.GetNewestPts();
    if (!picture && handOver && newest > presentedPts_ && newest >= lastTargetPts_ && newest < threshold)
    {
        pts = newest;
        picture = ahead_.FindExact(pts);
        handedOver_ += picture ? 1 : 0;
    }
    if (!picture)
    {
        // Forward past them the decoder goes on from the newest; any other way it moves away.
        ++aheadMisses_;
        dropAhead();
        return false;
    }
    const bool decodedAhead = pts > presentedPts_;
    {
        std::lock_guard<std::recursive_mutex> lock(frameMutex_);
        convertFrame(frame, picture, pts);
        frameValid_ = true;
        setUpdated(true);
    }
    // The picture shown stays (asked for again in another frame); the ones before it go.
    ahead_.DropOlderThan(pts);
    aheadCount_.store(std::max(0, ahead_.GetCount() - 1));
    if (decodedAhead)
        servedAhead_.fetch_add(1);
    return true;
}

void FFMPEGMoviePlayer::startReadAhead()
{
    if (readAheadPictures_.load() <= 0 || !frameValid_ || presentedPts_ < 0)
        return;
    if (ahead_.IsEmpty())
    {
        // Only from the decoder's own picture, with no run kept for playing backwards: the
        // pictures decoded ahead must follow the one shown without a gap.
        if (!cache_.IsEmpty() || presentedPts_ != lastDecodedPts_ || !decoder_.GetPicture())
            return;
        ahead_.Begin(false);
        if (!ahead_.Add(decoder_.GetPicture(), presentedPts_))
        {
            dropAhead();
            return;
        }
    }
    readingAhead_ = ahead_.GetNewestPts() == lastDecodedPts_;
}

bool FFMPEGMoviePlayer::onIdle()
{
    if (!readingAhead_)
        return false;
    bool more = false;
    Breakpad::Guard(__FILE_NAME__, __LINE__, [&] { more = readAheadOnce(); });
    readingAhead_ = more;
    return more;
}

bool FFMPEGMoviePlayer::readAheadOnce()
{
    // At least the pictures asked for, and on to the picture the next request at the step shows
    // (an engine slower than the movie steps over several), but no more than the longest step
    // spans.
    const int held = ahead_.GetCount() - 1;
    const int least = readAheadPictures_.load();
    const int most = std::max(least, static_cast<int>(std::ceil(readAheadLongestStep_.load())));
    const bool nextHeld = ahead_.GetNewestPts() >= lastTargetPts_ + lastStep_ - frameDuration_ / 2;
    if (held >= most || (held >= least && nextHeld))
        return false;
    if (lastDecodedPts_ >= endPts_)
    {
        ahead_.SetReachedEnd(true);
        return false;
    }
    int64_t pts = 0;
    skipFor_ = cache_.IsEmpty() ? SkipFor::Ahead : SkipFor::Nothing;
    const bool got = getNextFrame(&pts);
    skipFor_ = SkipFor::Nothing;
    if (!got)
    {
        // Nothing more comes: as for a grab decoding forward, the newest picture stands for every
        // later time (the last picture of a movie cut short).
        ahead_.SetReachedEnd(true);
        return false;
    }
    if (!ahead_.Add(decoder_.GetPicture(), pts))
    {
        // The decoder is past a picture that is not kept: the next grab decodes again from a key
        // frame before it.
        dropAhead();
        seekBefore(pts, 0, false);
        return false;
    }
    aheadCount_.store(ahead_.GetCount() - 1);
    if (pts >= endPts_)
    {
        ahead_.SetReachedEnd(true);
        return false;
    }
    return true;
}

bool FFMPEGMoviePlayer::isUnshownAhead(int64_t pts) const
{
    // The requests to come are taken at the last step from the last target: request k at
    // lastTarget + k × step shows the first picture at or after its threshold (the target less
    // half a frame).
    const int64_t step = lastStep_;
    const int64_t last = lastTargetPts_;
    if (step <= 0 || last < 0 || presentedPts_ < 0 || pts <= presentedPts_)
        return false;
    // Never the last pictures of the file: the end stands for every later time.
    if (pts >= endPts_ - 2 * frameDuration_)
        return false;
    const int64_t margin = SkipMargin(frameDuration_);
    const int64_t half = frameDuration_ / 2;
    const int64_t clear = pts + margin + half - last;
    // Behind the last request's picture (the worker behind the layer's time, its last request
    // answered with an earlier picture): no request to come shows it.
    if (clear <= 0)
        return true;
    // The first request whose threshold is clearly after the picture: neither it nor any later
    // one shows it.
    const int64_t next = clear / step + 1;
    // The request before it shows the picture shown now (request 0), or one at least a frame
    // before this one: at a constant frame rate the picture a frame earlier is at or after its
    // threshold (and is not skipped: no two neighbours are).
    if (next > 1 && pts - frameDuration_ < last + (next - 1) * step - half + margin)
        return false;
    // No two neighbours skipped: a request that lands off the step then shows at most one
    // picture off, the skipped picture's successor.
    for (const int64_t skipped : skippedAhead_)
        if (std::llabs(std::llabs(skipped - pts) - frameDuration_) <= margin)
            return false;
    return true;
}

bool FFMPEGMoviePlayer::MaySkipPicture(int64_t streamPts)
{
    // The one picture of a sound file (its cover) stands for every time.
    if (skipFor_ == SkipFor::Nothing || !skipUnshown_.load() || stillPicture_)
        return false;
    const int64_t pts = file_.ToMicroseconds(streamPts);
    if (skipFor_ == SkipFor::Target)
        return pts < skipBelowPts_;
    if (!isUnshownAhead(pts))
        return false;
    skippedAhead_.push_back(pts);
    if (skippedAhead_.size() > RememberedSkips)
        skippedAhead_.pop_front();
    return true;
}

void FFMPEGMoviePlayer::dropAhead()
{
    skippedAhead_.clear();
    ahead_.Clear();
    readingAhead_ = false;
    aheadCount_.store(0);
}

bool FFMPEGMoviePlayer::fillCache(int64_t target)
{
    // As a forward grab does, a seek that lets the decoder start past the target is redone
    // further back, a second at a time.
    for (int64_t further = 0; further <= 4 * HalfSecond * 2; further += HalfSecond * 2)
    {
        const bool fromStart = seekBefore(target, further);
        cache_.Begin(fromStart);
        int pictures = 0;
        bool reachedEnd = false;
        int64_t wanted = target;
        for (;;)
        {
            int64_t pts = 0;
            if (!getNextFrame(&pts))
            {
                reachedEnd = pictures > 0;
                break;
            }
            ++pictures;
            if (!cache_.Add(decoder_.GetPicture(), pts))
                break;
            if (endPts_ < wanted)
                wanted = endPts_ - frameDuration_ / 4;
            if (pts >= wanted - frameDuration_ / 2)
                break;
            if (pts >= endPts_)
            {
                reachedEnd = true;
                break;
            }
        }
        statistics_.CountGrabPictures(pictures);
        cache_.SetReachedEnd(reachedEnd);
        int64_t pts = -1;
        if (cache_.Find(target, frameDuration_, pts))
            return true;
        if (fromStart || pictures == 0)
            break;
    }
    cache_.Clear();
    return false;
}

bool FFMPEGMoviePlayer::seekIfNeeded(double time)
{
    const int64_t target = startPts_ + static_cast<int64_t>(time * 1000000.0);
    const int64_t reference = lastTargetPts_ != -1 ? lastTargetPts_ : startPts_;
    if (hasVideo())
    {
        if (target >= reference && target <= reference + HalfSecond)
            return seekToKeyFrameAhead(target);
        if (target > reference + HalfSecond)
        {
            statistics_.CountPerformanceJump();
            if (decoderIsPastKeyFrameOf(target))
                return false;
        }
    }
    else if (target >= reference)
    {
        return false;
    }
    // Only a seek back keeps its run, for the grabs back that follow; a jump ahead (an engine
    // slower than the clip jumps often) decodes only what it shows and keeps nothing.
    seekBefore(target, 0, target < reference);
    return true;
}

int64_t FFMPEGMoviePlayer::indexedKeyFrameBefore(int64_t time)
{
    // Pictures that stand alone are skipped without a seek: the packets up to the one due are
    // read and dropped.
    AVStream* stream = file_.GetVideoStream();
    if (!stream || !decoder_.CanStepToKeyFrames() || decoder_.IsSeekingBackByGop() || keyAheadLandsEarly_ ||
        !skipUnshown_.load())
        return NoKeyFrame;
    const int found = av_index_search_timestamp(
        stream, av_rescale_q(time, AVRational{1, 1000000}, stream->time_base), AVSEEK_FLAG_BACKWARD);
    const AVIndexEntry* entry = found >= 0 ? avformat_index_get_entry(stream, found) : nullptr;
    if (!entry || !(entry->flags & AVINDEX_KEYFRAME))
        return NoKeyFrame;
    return file_.ToMicroseconds(entry->timestamp);
}

int64_t FFMPEGMoviePlayer::indexedKeyFrameAfter(int64_t key)
{
    AVStream* stream = file_.GetVideoStream();
    if (!stream || key == NoKeyFrame)
        return NoKeyFrame;
    const int found = std::max(
        0, av_index_search_timestamp(stream, av_rescale_q(key, AVRational{1, 1000000}, stream->time_base),
                                     AVSEEK_FLAG_BACKWARD));
    const int count = avformat_index_get_entries_count(stream);
    for (int i = found; i < count; ++i)
    {
        const AVIndexEntry* entry = avformat_index_get_entry(stream, i);
        // Microseconds and back may round onto the entry before: only a later time counts.
        if (entry && (entry->flags & AVINDEX_KEYFRAME) && file_.ToMicroseconds(entry->timestamp) > key)
            return file_.ToMicroseconds(entry->timestamp);
    }
    return NoKeyFrame;
}

bool FFMPEGMoviePlayer::seekToKeyFrameAhead(int64_t target)
{
    if (lastDecodedPts_ < 0)
        return false;
    // The index gives a key frame's decode time, before its presentation by the reorder delay:
    // the key frame is looked for the reorder lead before the picture shown, so that pictures of
    // the group before it are never wanted.
    const int64_t key = indexedKeyFrameBefore(target - frameDuration_ / 2 - reorderLead());
    if (key == NoKeyFrame || key <= lastDecodedPts_ + 2 * frameDuration_)
        return false;
    seekToKeyFrame(key);
    return true;
}

bool FFMPEGMoviePlayer::seekToKeyFrame(int64_t key)
{
    // The index holds decode times in some containers (MP4, QuickTime) and presentation times in
    // others (Matroska), while their seeks go by presentation time: a seek to the key frame's
    // decode time lands on the key frame before it when pictures are reordered. The reorder lead
    // past it lands on its picture, or on a later key frame within the lead, which the callers'
    // targets lie past.
    int64_t position = key + reorderLead();
    const bool done = seek(position) == 0;
    if (done)
        streamFlushBuffers();
    keyAheadSought_ = key;
    lastDecodedPts_ = -1;
    keepRun_ = false;
    return done;
}

bool FFMPEGMoviePlayer::decoderIsPastKeyFrameOf(int64_t target)
{
    // The seek would land on the key frame at or before the picture's threshold; when the
    // decoder already stands past it (with the reorder lead between its decode time and the
    // pictures' times), decoding forward decodes fewer pictures than the seek.
    if (lastDecodedPts_ < 0 || target <= lastDecodedPts_)
        return false;
    const int64_t key = indexedKeyFrameBefore(target - frameDuration_ / 2);
    return key != NoKeyFrame && key + reorderLead() <= lastDecodedPts_;
}

bool FFMPEGMoviePlayer::seekBefore(int64_t target, int64_t further, bool keepRun)
{
    const int64_t backOff =
        decoder_.IsSeekingBackByGop() ? decoder_.GetGopSize() * frameDuration_ : frameDuration_ / 2;
    int64_t position = target - backOff - further;
    const bool toStart = position < startPts_ + frameDuration_ / 2;
    if (toStart)
        position = 0;
    if (seek(position) == 0)
        streamFlushBuffers();
    lastDecodedPts_ = -1;
    // The pictures from here on are a run the grab may keep.
    cache_.Begin(toStart);
    keepRun_ = keepRun;
    return toStart;
}

int FFMPEGMoviePlayer::seek(int64_t& position)
{
    if (!file_.IsOpen())
        return -1;
    if (decoder_.OpensOnDemand() && !decoder_.IsOpen())
        decoder_.Open();
    decoder_.NoteSeek();
    keyAheadSought_ = NoKeyFrame;
    statistics_.CountSeek(position);
    return av_seek_frame(file_.GetFormatContext(), -1, position, AVSEEK_FLAG_BACKWARD) >= 0 ? 0 : -1;
}

void FFMPEGMoviePlayer::streamFlushBuffers()
{
    if (hasVideo())
        decoder_.Flush();
}

int FFMPEGMoviePlayer::playerReadFrame(int, AVPacket* packet)
{
    return av_read_frame(file_.GetFormatContext(), packet);
}

int FFMPEGMoviePlayer::ReadPacket(AVPacket* packet)
{
    return playerReadFrame(file_.GetVideoStreamIndex(), packet);
}

bool FFMPEGMoviePlayer::getNextFrame(int64_t* pts)
{
    if (decoder_.OpensOnDemand() && !decoder_.IsOpen())
        decoder_.Open();
    if (!decoder_.IsOpen() || !decoder_.HasPictures())
        return false;
    int64_t time = 0;
    bool endOfInput = false;
    const bool picture = decoder_.NextPicture(*this, statistics_, time, endOfInput);
    *pts = file_.ToMicroseconds(time);
    if (picture)
    {
        // A container that seeks by another time than its index's (QuickTime with B-frames
        // whose key frames' followers lead them) lands a key frame early: the seek ahead then
        // decodes more than decoding forward.
        if (keyAheadSought_ != NoKeyFrame && *pts + frameDuration_ < keyAheadSought_)
            keyAheadLandsEarly_ = true;
        keyAheadSought_ = NoKeyFrame;
        lastDecodedPts_ = *pts;
    }
    if (endOfInput && lastDecodedPts_ >= maxDecodedPts_ && lastDecodedPts_ > startPts_ + 100000)
    {
        // The file ends at its last picture, whatever its container said.
        const double length = (lastDecodedPts_ - startPts_) / 1000000.0;
        if (length > 0.0 && length < GetDuration())
        {
            SetDuration(length);
            endPts_ = lastDecodedPts_;
        }
    }
    else
    {
        maxDecodedPts_ = std::max(maxDecodedPts_, lastDecodedPts_);
    }
    return picture;
}

void FFMPEGMoviePlayer::convertFrame(VisualSourceFrame& frame, const AVFrame* picture, int64_t pts)
{
    unsigned char* buffer = frame.bitmap_ ? frame.bitmap_->GetDataPtr() : nullptr;
    if (!(picture ? decoder_.Convert(picture, buffer) : decoder_.Convert(buffer)))
        return;
    lastFilledFrame_ = &frame;
    if (statistics_.IsEnabled())
    {
        refreshStatisticsText();
        drawPlayerVariables(frame);
    }
    presentedPts_ = picture ? pts : lastDecodedPts_;
}

// ---------------------------------------------------------------------------------------------
// Statistics

void FFMPEGMoviePlayer::logCounts()
{
    ++grabCount_;
    const auto now = std::chrono::steady_clock::now();
    if (grabCount_ == 1)
        countsLogged_ = now;
    if (now - countsLogged_ < std::chrono::seconds(10))
        return;
    countsLogged_ = now;
    const FFMPEGPlayerStatistics::Counts counts = statistics_.GetCounts();
    Trace::UserLog(__FILE_NAME__, __LINE__,
                   L"FFMPEG: %ls since the start: %d grabs, %d pictures decoded, %d skipped, %d seeks, %d "
                   L"performance jumps, %d served from pictures decoded ahead (%d before their time), %d not "
                   L"held by them; %zu "
                   L"picture blocks, %d decoding threads",
                   Path(fileName_).GetName(), grabCount_, counts.decodedPictures, counts.skippedPictures,
                   counts.seeks, counts.performanceJumps, servedAhead_.load(), handedOver_, aheadMisses_,
                   decoder_.GetPictureBlockCount(), decoder_.GetThreadCount());
}

void FFMPEGMoviePlayer::drawPlayerVariables(VisualSourceFrame& frame)
{
    auto* ffmpeg = dynamic_cast<FFMPEGFrame*>(&frame);
    if (!ffmpeg || !ffmpeg->picture_)
        return;
    if (!textRenderer_)
        textRenderer_ =
            InitTextRenderer(320, 240, static_cast<AVPixelFormat>(decoder_.GetOutputPixelFormat()));
    if (!textRenderer_)
        return;
    char text[512];
    statistics_.CopyDisplayText(text, sizeof(text));
    ffmpeg->picture_->width = decoder_.GetWidth();
    ffmpeg->picture_->height = decoder_.GetHeight();
    TextRendererDraw(textRenderer_, text, ffmpeg->picture_);
}

void FFMPEGMoviePlayer::generatePlayerStatistics(char* buffer, int size)
{
    statistics_.Write(buffer, size);
}

void FFMPEGMoviePlayer::refreshStatisticsText()
{
    // The display's text is 512 bytes with its 8-byte terminal prefix.
    char lines[504];
    generatePlayerStatistics(lines, sizeof(lines));
    statistics_.Refresh(lines);
}

int FFMPEGMoviePlayer::GetStatistics(char* destination, int length)
{
    if (GetStartCount() <= 0)
        return 0;
    if (statistics_.IsEnabled() && !statistics_.HasText())
        refreshStatisticsText();
    return statistics_.Copy(destination, length);
}

void FFMPEGMoviePlayer::clearStatistics()
{
    statistics_.Clear();
}
