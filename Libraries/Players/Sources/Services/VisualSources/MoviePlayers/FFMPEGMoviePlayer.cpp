#include "Services/VisualSources/MoviePlayers/FFMPEGMoviePlayer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

#include "Framework/Breakpad.h"
#include "Framework/Path.h"
#include "Framework/Trace.h"
#include "Framework/ZelBitmap.h"
#include "Services/VisualSources/ImageLoaders/ImageSource.h"
#include "Services/VisualSources/MoviePlayers/FFMPEGFrame.h"
#include "Services/VisualSources/VisualSizer.h"
#include "Services/VisualSources/VisualSourceService.h"
#include "System/BlitterService.h"
#include "System/StringService.h"

namespace
{
constexpr int64_t HalfSecond = 500000;
// Pictures this large decode H.264 and HEVC with slice threads.
constexpr int LargePicturePixels = 1843200;
// A grab that finds no picture steps back half a second at a time, at most this often.
constexpr int MaxStepBacks = 20;

int64_t NowMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Microseconds since start, restarting the lap from now.
int64_t Lap(int64_t& start)
{
    const int64_t now = NowMicroseconds();
    const int64_t elapsed = now - start;
    start = now;
    return elapsed;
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
    : MoviePlayer(path), lastPacketPts_(AV_NOPTS_VALUE), acceptMpeg2AndMpeg4_(acceptMpeg2AndMpeg4),
      multiThreaded_(multiThreaded), service_(VisualSourceService::Instance())
{
    QuietFFmpegOnce();
    grabTimerStart_ = decodeTimerStart_ = NowMicroseconds();
}

FFMPEGMoviePlayer::~FFMPEGMoviePlayer()
{
    if (observing_)
        service_->RemoveObserver(*this);
    // A source whose initialisation failed is deleted without Close: free what it opened.
    releaseAll();
}

// ---------------------------------------------------------------------------------------------
// Initialisation

bool FFMPEGMoviePlayer::onInit()
{
    bool opened = false;
    Breakpad::Guard(__FILE_NAME__, __LINE__, [&] { opened = doInit(); });
    if (opened)
        return true;
    // Nothing half-open stays behind: a failed source may still be started.
    releaseAll();
    return false;
}

bool FFMPEGMoviePlayer::doInit()
{
    std::string narrow;
    if (!StringService::Native_to_MultiByte(fileName_, narrow))
        narrow = StringService::Convert(fileName_);

    if (!formatContext_)
    {
        if (avformat_open_input(&formatContext_, narrow.c_str(), nullptr, nullptr) != 0)
        {
            formatContext_ = nullptr;
            return false;
        }
        if (avformat_find_stream_info(formatContext_, nullptr) < 0)
            return false;
    }

    // The best video stream as FFmpeg ranks them: the one whose probing saw the most pictures.
    const int best = av_find_best_stream(formatContext_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    videoStreamIndex_ = best >= 0 ? best : -1;

    if (videoStreamIndex_ < 0)
    {
        audioOnly_ = GetAudioStream() >= 0;
        frameRateNumerator_ = 120;
        frameRateDenominator_ = 1;
        frameDuration_ = 1000000 / 120;
        const int64_t containerDuration =
            formatContext_->duration == AV_NOPTS_VALUE ? 0 : formatContext_->duration;
        durationMs_ = static_cast<int32_t>(containerDuration / 1000);
        SetDuration(durationMs_ / 1000.0);
        endPts_ = startPts_ + static_cast<int64_t>(GetDuration() * 1000000.0);
        return MoviePlayer::onInit();
    }

    videoStream_ = formatContext_->streams[videoStreamIndex_];
    lastPacketPts_ = AV_NOPTS_VALUE;
    const AVCodecParameters* parameters = videoStream_->codecpar;
    width_ = parameters->width;
    height_ = parameters->height;
    if (width_ == 0 || height_ == 0)
        return false;
    codec_ = avcodec_find_decoder(parameters->codec_id);
    if (!codec_)
        return false;
    // ProRes movies are left to the platform's movie handler.
    if (parameters->codec_id == AV_CODEC_ID_PRORES)
        return false;
    if (!openDecoder())
        return false;

    const AVCodecID id = parameters->codec_id;
    if (Path(fileName_).GetFileType() == FILETYPE_QUICKTIME &&
        !IsOneOf(id, {AV_CODEC_ID_MJPEG, AV_CODEC_ID_MJPEGB, AV_CODEC_ID_MPEG4, AV_CODEC_ID_RAWVIDEO,
                      AV_CODEC_ID_SVQ1, AV_CODEC_ID_SVQ3, AV_CODEC_ID_DVVIDEO, AV_CODEC_ID_H264,
                      AV_CODEC_ID_RPZA, AV_CODEC_ID_CINEPAK, AV_CODEC_ID_QTRLE, AV_CODEC_ID_PNG,
                      AV_CODEC_ID_DNXHD, AV_CODEC_ID_INDEO4, AV_CODEC_ID_HAP, AV_CODEC_ID_DXV}))
        return false;
    if (!acceptMpeg2AndMpeg4_ &&
        IsOneOf(id, {AV_CODEC_ID_MPEG2VIDEO, AV_CODEC_ID_MPEG4, AV_CODEC_ID_MSMPEG4V1, AV_CODEC_ID_MSMPEG4V2,
                     AV_CODEC_ID_MSMPEG4V3}))
        return false;

    if (!infoBuilt_)
    {
        const char* name = avcodec_get_name(id);
        SetInfo(name ? StringService::Convert(std::string(name)) : std::wstring());
    }

    startPts_ = 0;
    if (!allocateFrameBuffer())
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"FFMPEG: Could not open allocate frame buffer");
        return false;
    }
    if (!infoBuilt_)
    {
        Info() += outputBitmapType_ == ZBT_ARGB ? L" - RGB" : L" - UYVY";
        if (codecContext_ && (codecContext_->active_thread_type & FF_THREAD_SLICE) &&
            codecContext_->thread_count > 1)
            Info() += L" - Multi Threaded";
    }

    int64_t pts = 0;
    if (IsOneOf(id, {AV_CODEC_ID_CINEPAK, AV_CODEC_ID_MSRLE, AV_CODEC_ID_MSVIDEO1, AV_CODEC_ID_QTRLE,
                     AV_CODEC_ID_QPEG, AV_CODEC_ID_RAWVIDEO}))
        getNextFrame(&pts);

    readStartTime_pts();

    const double duration = getMovieDuration();
    SetDuration(duration);
    if (duration < 0.0)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"FFMPEG: Failed getting movies duration");
        return false;
    }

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
    int64_t start = startPts_;
    seek(start);
    if (openCodecOnDemand_)
        closeDecoder();
    return MoviePlayer::onInit();
}

bool FFMPEGMoviePlayer::openDecoder()
{
    if (codecContext_)
        return true;
    if (!videoStream_ || !codec_)
        return false;
    AVCodecContext* context = avcodec_alloc_context3(codec_);
    if (!context)
        return false;
    if (avcodec_parameters_to_context(context, videoStream_->codecpar) < 0)
    {
        avcodec_free_context(&context);
        return false;
    }
    context->pkt_timebase = videoStream_->time_base;
    context->workaround_bugs = 1;

    // Threading: H.264 and HEVC decode with slice threads only for large pictures, and their
    // decoder is open only while the movie plays; other codecs run their slice jobs on up to 16
    // threads when they can. Frame threading is never used: it adds latency to every seek.
    const AVCodecID id = codec_->id;
    const bool h26x = id == AV_CODEC_ID_H264 || id == AV_CODEC_ID_HEVC;
    if (!multiThreaded_ || !h26x)
    {
        context->thread_type &= FF_THREAD_SLICE;
        context->thread_count = 1;
    }
    else
    {
        openCodecOnDemand_ = true;
        if (width_ * height_ < LargePicturePixels)
        {
            context->thread_count = 1;
            context->active_thread_type = 0;
        }
        else
        {
            context->thread_count = 8;
            context->thread_type &= FF_THREAD_SLICE;
        }
    }
    if (multiThreaded_ && !openCodecOnDemand_)
    {
        if ((codec_->capabilities & AV_CODEC_CAP_SLICE_THREADS) && (context->thread_type & FF_THREAD_SLICE))
        {
            context->thread_type = FF_THREAD_SLICE;
            context->thread_count = 16;
        }
        else if (!(codec_->capabilities & AV_CODEC_CAP_OTHER_THREADS))
        {
            context->thread_count = 1;
        }
    }

    if (avcodec_open2(context, codec_, nullptr) < 0)
    {
        avcodec_free_context(&context);
        return false;
    }
    if (id == AV_CODEC_ID_H264)
    {
        context->flags2 |= AV_CODEC_FLAG2_FAST;
        context->flags |= AV_CODEC_FLAG_LOW_DELAY;
    }
    codecContext_ = context;
    drainSent_ = false;
    return true;
}

void FFMPEGMoviePlayer::closeDecoder()
{
    avcodec_free_context(&codecContext_);
    drainSent_ = false;
}

int FFMPEGMoviePlayer::GetDecoderGopSize() const
{
    return codecContext_ && codecContext_->gop_size > 0 ? codecContext_->gop_size : 10;
}

int FFMPEGMoviePlayer::GetDecoderThreadCount() const
{
    return codecContext_ ? codecContext_->thread_count : 0;
}

int FFMPEGMoviePlayer::GetAudioStream() const
{
    if (!formatContext_)
        return -1;
    const bool avi = formatContext_->iformat && formatContext_->iformat->name &&
                     std::strncmp(formatContext_->iformat->name, "avi", 3) == 0;
    for (unsigned i = 0; i < formatContext_->nb_streams; ++i)
    {
        const AVStream* stream = formatContext_->streams[i];
        if (stream->codecpar->codec_type != AVMEDIA_TYPE_AUDIO ||
            stream->codecpar->ch_layout.nb_channels <= 0)
            continue;
        // An AVI audio stream without an index cannot be followed while seeking.
        if (avi && avformat_index_get_entries_count(stream) <= 0)
            return -1;
        return static_cast<int>(i);
    }
    return -1;
}

int64_t FFMPEGMoviePlayer::ToMicroseconds(int64_t streamTime) const
{
    if (!videoStream_)
        return streamTime;
    return av_rescale(streamTime, static_cast<int64_t>(videoStream_->time_base.num) * 1000000,
                      videoStream_->time_base.den);
}

bool FFMPEGMoviePlayer::allocateFrameBuffer()
{
    releaseFrameBuffer();
    decodePicture_ = av_frame_alloc();
    receivePicture_ = av_frame_alloc();
    if (!decodePicture_ || !receivePicture_)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"FFMPEG: Could not allocate frame for file %ls",
                       fileName_.c_str());
        releaseFrameBuffer();
        return false;
    }
    if (!videoStream_)
        return false;
    // While an on-demand decoder is closed the stream's parameters describe its pictures.
    const AVCodecParameters* parameters = videoStream_->codecpar;
    const AVPixelFormat source =
        codecContext_ ? codecContext_->pix_fmt : static_cast<AVPixelFormat>(parameters->format);
    bool uyvy = false;
    if (!forceRGBA())
        uyvy = source == AV_PIX_FMT_NONE || source == AV_PIX_FMT_YUV420P || source == AV_PIX_FMT_YUV422P ||
               source == AV_PIX_FMT_YUV411P || source == AV_PIX_FMT_YUVJ420P || source == AV_PIX_FMT_YUVJ422P;
    if (uyvy)
    {
        outputPixelFormat_ = AV_PIX_FMT_UYVY422;
        outputBitmapType_ = ZBT_UYVY;
        outputBitsPerPixel_ = 16;
        hasAlpha_ = false;
    }
    else
    {
        outputPixelFormat_ = AV_PIX_FMT_BGRA;
        outputBitmapType_ = ZBT_ARGB;
        outputBitsPerPixel_ = 32;
        hasAlpha_ = true;
    }
    width_ = codecContext_ ? codecContext_->width : parameters->width;
    height_ = codecContext_ ? codecContext_->height : parameters->height;
    outputRowBytes_ = ((outputBitsPerPixel_ / 8) * width_ + 31) & ~31;
    // A stream that does not tell its pixel format gets its scaler at the first picture.
    if (source == AV_PIX_FMT_NONE)
        return true;
    scaler_ = sws_getContext(width_, height_, source, width_, height_,
                             static_cast<AVPixelFormat>(outputPixelFormat_), SWS_FAST_BILINEAR, nullptr,
                             nullptr, nullptr);
    return scaler_ != nullptr;
}

void FFMPEGMoviePlayer::releaseFrameBuffer()
{
    sws_freeContext(scaler_);
    scaler_ = nullptr;
    av_frame_free(&decodePicture_);
    av_frame_free(&receivePicture_);
    frameValid_ = false;
    lastDecodedPts_ = -1;
    presentedPts_ = -1;
}

bool FFMPEGMoviePlayer::ReadVideoTimestamp(bool untilEnd, int64_t& value)
{
    AVPacket* packet = av_packet_alloc();
    bool found = false;
    while (packet && av_read_frame(formatContext_, packet) >= 0)
    {
        if (packet->stream_index == videoStreamIndex_)
        {
            if (packet->dts != AV_NOPTS_VALUE)
                value = packet->dts, found = true;
            else if (lastPacketPts_ != AV_NOPTS_VALUE)
                value = lastPacketPts_, found = true;
        }
        av_packet_unref(packet);
        if (found && !untilEnd)
            break;
    }
    av_packet_free(&packet);
    return found;
}

void FFMPEGMoviePlayer::readStartTime_pts()
{
    av_seek_frame(formatContext_, -1, 0, AVSEEK_FLAG_BACKWARD);
    int64_t start = 0;
    if (ReadVideoTimestamp(false, start))
    {
        startPts_ = ToMicroseconds(start);
    }
    else
    {
        startPts_ = 0;
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Could not read a start time pts...");
    }
}

double FFMPEGMoviePlayer::getMovieDuration()
{
    if (durationMs_ >= 0)
        return durationMs_ / 1000.0;
    // 10,000 s past the start: the last key frame.
    if (av_seek_frame(formatContext_, -1, startPts_ + 10000000000LL, AVSEEK_FLAG_BACKWARD) < 0)
    {
        durationMs_ = 600000;
        return 600.0;
    }
    streamFlushBuffers();
    int64_t last = 0;
    const bool measured = ReadVideoTimestamp(true, last);

    lastTargetPts_ = -1;
    lastDecodedPts_ = -1;
    const int result = av_seek_frame(formatContext_, -1, 0, AVSEEK_FLAG_BACKWARD);
    if (result < 0)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__,
                       L"Error in FFMPEG Movie Player: 2nd av_seek_frame returned %ld, file %ls",
                       static_cast<long>(result), fileName_.c_str());
        return -1.0;
    }
    streamFlushBuffers();

    int64_t length = 0;
    if (measured)
    {
        length = ToMicroseconds(last) - startPts_;
        durationMs_ = static_cast<int32_t>(length / 1000);
    }
    else if (formatContext_->duration != AV_NOPTS_VALUE)
    {
        length = formatContext_->duration;
        durationMs_ = static_cast<int32_t>(length / 1000);
    }
    else
    {
        durationMs_ = 1000;
    }
    endPts_ = startPts_ + length;
    return durationMs_ / 1000.0;
}

void FFMPEGMoviePlayer::initFrameRate()
{
    int numerator = 0;
    int denominator = 0;
    if (videoStream_)
    {
        const AVRational rate = videoStream_->r_frame_rate;
        if (rate.num != 0 && rate.den != 0)
        {
            numerator = rate.num;
            denominator = rate.den;
        }
        else if (codecContext_)
        {
            // Read as a rate on purpose: a time base of 1/25 is no rate at all.
            numerator = codecContext_->time_base.num;
            denominator = codecContext_->time_base.den;
        }
    }
    if (!videoStream_ || denominator == 0 || numerator / denominator < 5 || numerator / denominator > 1000)
    {
        numerator = 120;
        denominator = 1;
    }
    frameRateNumerator_ = numerator;
    frameRateDenominator_ = denominator;
    frameDuration_ = static_cast<int64_t>(1000000.0 / (static_cast<double>(numerator) / denominator));
}

double FFMPEGMoviePlayer::GetFrameDuration()
{
    return frameRateNumerator_ ? static_cast<double>(frameRateDenominator_) / frameRateNumerator_ : 0.0;
}

double FFMPEGMoviePlayer::GetFramePosition()
{
    return (presentedPts_ - startPts_) / 1000000.0;
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

bool FFMPEGMoviePlayer::onStart()
{
    lastGrabTime_ = -1.0;
    if (videoStreamIndex_ >= 0 && !allocateFrameBuffer())
        return false;
    {
        std::lock_guard<std::recursive_mutex> lock(statisticsMutex_);
        statisticsReady_ = true;
    }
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
    if (GetStartCount() == 0)
        releaseFrameBuffer();
    if (formatContext_)
    {
        int64_t start = startPts_;
        seek(start);
        streamFlushBuffers();
    }
    MoviePlayer::onStop();
    if (statisticsEnabled_)
    {
        char lines[512];
        generatePlayerStatistics(lines, sizeof(lines));
        Trace::UserLog(__FILE_NAME__, __LINE__, L"FFMPEG: statistics for file %ls\n%s", fileName_.c_str(),
                       lines);
    }
    clearStatistics();
    {
        std::lock_guard<std::recursive_mutex> lock(statisticsMutex_);
        statisticsReady_ = false;
    }
    if (openCodecOnDemand_)
        closeDecoder();
    lastTargetPts_ = -1;
    lastGrabTime_ = -1.0;
    lastPacketPts_ = AV_NOPTS_VALUE;
}

void FFMPEGMoviePlayer::onClose()
{
    releaseAll();
    MoviePlayer::onClose();
}

void FFMPEGMoviePlayer::releaseAll()
{
    av_packet_free(&packet_);
    packetBytesLeft_ = 0;
    releaseFrameBuffer();
    closeDecoder();
    codec_ = nullptr;
    videoStream_ = nullptr;
    lastGrabTime_ = -1.0;
    lastTargetPts_ = -1;
    lastDecodedPts_ = -1;
    lastPacketPts_ = AV_NOPTS_VALUE;
    videoStreamIndex_ = -1;
    avformat_close_input(&formatContext_);
}

void FFMPEGMoviePlayer::ObserverUpdate(Observable&, ObservableData*)
{
    onFramePresented();
}

// ---------------------------------------------------------------------------------------------
// Frames

VisualSourceFrame* FFMPEGMoviePlayer::AllocateFrame()
{
    if (videoStreamIndex_ < 0 || outputBitsPerPixel_ == 0)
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
    const AVPixelFormat format = static_cast<AVPixelFormat>(outputPixelFormat_);
    const int size =
        av_image_get_buffer_size(format, outputRowBytes_ / (outputBitsPerPixel_ / 8), height_, 1);
    if (size <= 0)
    {
        delete frame;
        return nullptr;
    }
    frame->buffer_ = static_cast<unsigned char*>(av_malloc(static_cast<size_t>(size) + 32));
    if (!frame->buffer_ || av_image_fill_arrays(frame->picture_->data, frame->picture_->linesize,
                                                frame->buffer_, format, width_, height_, 1) < 0)
    {
        delete frame;
        return nullptr;
    }
    frame->picture_->linesize[0] = outputRowBytes_;
    frame->picture_->width = width_;
    frame->picture_->height = height_;
    frame->picture_->format = format;
    frame->bitmap_ = ZelBitmap::CreateBitmap();
    if (!frame->bitmap_)
    {
        delete frame;
        return nullptr;
    }
    frame->bitmap_->SetContent(width_, height_, frame->buffer_, outputBitmapType_, outputRowBytes_, false);
    return frame;
}

void FFMPEGMoviePlayer::ReleaseFrame(VisualSourceFrame* frame)
{
    if (!frame)
        return;
    if (GetRequestedFrame() == frame)
        SetRequestedFrame(nullptr);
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

void FFMPEGMoviePlayer::grabFrame(double time)
{
    FFMPEGFrame* frame = dynamic_cast<FFMPEGFrame*>(GetRequestedFrame());
    if (videoStreamIndex_ >= 0 && !frame)
        return;
    if (statisticsEnabled_)
        Lap(grabTimerStart_);
    grabFramebuffer(time, frame);
    if (statisticsEnabled_)
        RecordTime(grabTimes_, grabTimeCount_, Lap(grabTimerStart_));
}

void FFMPEGMoviePlayer::grabFramebuffer(double time, FFMPEGFrame* frame)
{
    const bool video = videoStreamIndex_ >= 0;
    const int64_t target = startPts_ + static_cast<int64_t>(time * 1000000.0);
    bool skipDecode = false;
    if (video && frameValid_)
    {
        if (time == lastGrabTime_)
        {
            skipDecode = true;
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
    {
        // The picture is there, but not in this frame.
        std::lock_guard<std::recursive_mutex> lock(frameMutex_);
        convertFrame(*frame);
        setUpdated(true);
    }
    if (!skipDecode)
    {
        Breakpad::Guard(__FILE_NAME__, __LINE__, [&] {
            seekIfNeeded(time);
            if (video)
            {
                lastTargetPts_ = target;
                if (runGrabLoop(target))
                {
                    std::lock_guard<std::recursive_mutex> lock(frameMutex_);
                    convertFrame(*frame);
                    frameValid_ = true;
                    setUpdated(true);
                }
            }
        });
    }

    lastGrabTime_ = time;
    if (!video)
        lastTargetPts_ = target;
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
        if (lastDecodedPts_ != -1 && lastDecodedPts_ >= target - frameDuration_ / 2)
            break;
        int64_t pts = 0;
        const bool got = getNextFrame(&pts);
        if (endPts_ < target)
            target = endPts_ - frameDuration_ / 4;
        if (got)
        {
            ++pictures;
            picture = true;
            if (pts >= endPts_)
                break;
            continue;
        }
        // Nothing more came out. Without the back-off the frame keeps the newest picture this
        // grab reached (an audio file's cover, the last picture of a movie cut short).
        if (!seekBackByGop_)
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
    }
    if (pictures >= 2)
    {
        ++dropEventCount_;
        lastDropCount_ = pictures;
        largestDropCount_ = std::max(largestDropCount_, pictures);
    }
    return picture;
}

void FFMPEGMoviePlayer::seekIfNeeded(double time)
{
    const int64_t target = startPts_ + static_cast<int64_t>(time * 1000000.0);
    const int64_t reference = lastTargetPts_ != -1 ? lastTargetPts_ : startPts_;
    if (videoStreamIndex_ >= 0)
    {
        if (target >= reference && target <= reference + HalfSecond)
            return;
        if (target > reference + HalfSecond)
            ++performanceJumpCount_;
    }
    else if (target >= reference)
    {
        return;
    }
    const int64_t backOff = seekBackByGop_ ? GetDecoderGopSize() * frameDuration_ : frameDuration_ / 2;
    int64_t position = target - backOff;
    if (position < startPts_ + frameDuration_ / 2)
        position = 0;
    if (seek(position) == 0)
        streamFlushBuffers();
    lastDecodedPts_ = -1;
}

int FFMPEGMoviePlayer::seek(int64_t& position)
{
    if (!formatContext_)
        return -1;
    if (openCodecOnDemand_ && !codecContext_)
        openDecoder();
    decodesSinceSeek_ = 0;
    ++seekCount_;
    lastSeekPosition_ = position;
    return av_seek_frame(formatContext_, -1, position, AVSEEK_FLAG_BACKWARD) >= 0 ? 0 : -1;
}

void FFMPEGMoviePlayer::streamFlushBuffers()
{
    if (videoStreamIndex_ >= 0 && codecContext_)
        avcodec_flush_buffers(codecContext_);
    drainSent_ = false;
}

int FFMPEGMoviePlayer::playerReadFrame(int, AVPacket* packet)
{
    return av_read_frame(formatContext_, packet);
}

bool FFMPEGMoviePlayer::getNextFrame(int64_t* pts)
{
    if (openCodecOnDemand_ && !codecContext_)
        openDecoder();
    if (!codecContext_ || !decodePicture_ || !receivePicture_)
        return false;
    if (!packet_)
    {
        packet_ = av_packet_alloc();
        if (!packet_)
            return false;
    }
    if (statisticsEnabled_)
        Lap(decodeTimerStart_);

    bool picture = false;
    bool endOfInput = false;
    int64_t time = 0;
    for (;;)
    {
        // A packet can hold several pictures and the decoder may hold some back: take what it has
        // before giving it more.
        const int received = avcodec_receive_frame(codecContext_, receivePicture_);
        if (received == 0)
        {
            av_frame_unref(decodePicture_);
            av_frame_move_ref(decodePicture_, receivePicture_);
            ++decodedPictureCount_;
            if (statisticsEnabled_)
                RecordTime(decodeTimes_, decodeTimeCount_, Lap(decodeTimerStart_));
            if (decodePicture_->best_effort_timestamp != AV_NOPTS_VALUE)
                time = decodePicture_->best_effort_timestamp;
            picture = true;
            break;
        }
        if (received == AVERROR_EOF)
        {
            endOfInput = true;
            break;
        }
        if (received != AVERROR(EAGAIN))
        {
            // A decoder that fails outright gives nothing more for this call.
            break;
        }

        if (packetBytesLeft_ > 0)
        {
            lastPacketPts_ = packet_->pts;
            if (decodesSinceSeek_ == 0 && !(packet_->flags & AV_PKT_FLAG_KEY))
                seekBackByGop_ = true;
            ++decodesSinceSeek_;
            const int sent = avcodec_send_packet(codecContext_, packet_);
            if (sent == AVERROR(EAGAIN))
                continue;
            if (sent < 0 && !decodeErrorLogged_)
            {
                char text[64];
                av_strerror(sent, text, sizeof(text));
                Trace::UserLog(__FILE_NAME__, __LINE__, L"FFMPEG: cannot decode a picture of file %ls (%s)",
                               fileName_.c_str(), text);
                decodeErrorLogged_ = true;
            }
            av_packet_unref(packet_);
            packetBytesLeft_ = 0;
            continue;
        }

        av_packet_unref(packet_);
        if (playerReadFrame(videoStreamIndex_, packet_) < 0)
        {
            if (drainSent_)
            {
                endOfInput = true;
                break;
            }
            // The end of input lets the decoder give out the pictures it still holds.
            avcodec_send_packet(codecContext_, nullptr);
            drainSent_ = true;
            continue;
        }
        if (packet_->stream_index != videoStreamIndex_)
        {
            av_packet_unref(packet_);
            continue;
        }
        if (packet_->dts != AV_NOPTS_VALUE)
            time = packet_->dts;
        else if (lastPacketPts_ != AV_NOPTS_VALUE)
            time = lastPacketPts_;
        else
            time = 0;
        packetBytesLeft_ = packet_->size > 0 ? packet_->size : 0;
        if (packetBytesLeft_ == 0)
            av_packet_unref(packet_);
    }

    *pts = ToMicroseconds(time);
    if (picture)
        lastDecodedPts_ = *pts;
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
    av_packet_unref(packet_);
    packetBytesLeft_ = 0;
    return picture;
}

void FFMPEGMoviePlayer::convertFrame(FFMPEGFrame& frame)
{
    if (!decodePicture_ || !decodePicture_->data[0] || !frame.buffer_)
        return;
    // A stream may change its picture format or size midway: the scaler follows the picture, and
    // the frame keeps its own size.
    scaler_ = sws_getCachedContext(scaler_, decodePicture_->width, decodePicture_->height,
                                   static_cast<AVPixelFormat>(decodePicture_->format), width_, height_,
                                   static_cast<AVPixelFormat>(outputPixelFormat_), SWS_FAST_BILINEAR, nullptr,
                                   nullptr, nullptr);
    if (!scaler_)
        return;
    uint8_t* planes[4] = {frame.buffer_, nullptr, nullptr, nullptr};
    int lines[4] = {outputRowBytes_, 0, 0, 0};
    sws_scale(scaler_, decodePicture_->data, decodePicture_->linesize, 0, decodePicture_->height, planes,
              lines);
    lastFilledFrame_ = &frame;
    if (statisticsEnabled_)
        updatePlayerStatistics();
    presentedPts_ = lastDecodedPts_;
}

// ---------------------------------------------------------------------------------------------
// Statistics

void FFMPEGMoviePlayer::RecordTime(int64_t* ring, int& count, int64_t value)
{
    ring[count % 100] = value;
    ++count;
}

void FFMPEGMoviePlayer::UpdateRingStatistics(const int64_t* ring, int count, double& sum, double& mean,
                                             double& deviation)
{
    if (count < 100)
        return;
    sum = 0.0;
    for (int i = 0; i < 100; ++i)
        sum += static_cast<double>(ring[i]);
    mean = sum / 100.0;
    double squares = 0.0;
    for (int i = 0; i < 100; ++i)
        squares += (ring[i] - mean) * (ring[i] - mean);
    deviation = std::sqrt(squares / 100.0);
}

void FFMPEGMoviePlayer::updatePlayerStatistics()
{
    std::lock_guard<std::recursive_mutex> lock(statisticsMutex_);
    static const char prefix[8] = {0x1B, 0x5B, 0x31, 0x6D, 0x1B, 0x5B, 0x32, 0x4A};
    std::memcpy(statisticsText_, prefix, sizeof(prefix));
    generatePlayerStatistics(statisticsText_ + 8, static_cast<int>(sizeof(statisticsText_)) - 8);
}

void FFMPEGMoviePlayer::generatePlayerStatistics(char* buffer, int size)
{
    if (!buffer || size <= 0)
        return;
    UpdateRingStatistics(grabTimes_, grabTimeCount_, grabSum_, grabMean_, grabDeviation_);
    UpdateRingStatistics(decodeTimes_, decodeTimeCount_, decodeSum_, decodeMean_, decodeDeviation_);
    int used = 0;
    auto append = [&](int written)
    {
        if (written > 0)
            used = std::min(size - 1, used + written);
    };
    append(std::snprintf(buffer + used, size - used, "frame counter     %06d\n", decodedPictureCount_));
    append(std::snprintf(buffer + used, size - used, "performance jumps %06d\n", performanceJumpCount_));
    append(std::snprintf(buffer + used, size - used, "drop frames evnts %06d %04d (%04d)\n", dropEventCount_,
                         lastDropCount_, largestDropCount_));
    append(std::snprintf(buffer + used, size - used, "grab  decode time %06.3f ms var %06.3f\n",
                         grabMean_ * 0.001, grabDeviation_ * 0.001));
    append(std::snprintf(buffer + used, size - used, "frame decode time %06.3f ms var %06.3f\n",
                         decodeMean_ * 0.001, decodeDeviation_ * 0.001));
    buffer[size - 1] = 0;
}

int FFMPEGMoviePlayer::GetStatistics(char* destination, int length)
{
    if (GetStartCount() <= 0)
        return 0;
    std::lock_guard<std::recursive_mutex> lock(statisticsMutex_);
    if (!statisticsReady_)
        return 1;
    if (!statisticsEnabled_ || !destination || length <= 0)
        return 0;
    if (statisticsText_[8] == 0)
        generatePlayerStatistics(statisticsText_ + 8, static_cast<int>(sizeof(statisticsText_)) - 8);
    const int count = std::min(length, 504);
    std::memcpy(destination, statisticsText_ + 8, static_cast<size_t>(count));
    destination[count - 1] = 0;
    return 1;
}

void FFMPEGMoviePlayer::clearStatistics()
{
    std::lock_guard<std::recursive_mutex> lock(statisticsMutex_);
    std::fill(std::begin(grabTimes_), std::end(grabTimes_), 0);
    std::fill(std::begin(decodeTimes_), std::end(decodeTimes_), 0);
    grabTimeCount_ = decodeTimeCount_ = 0;
    grabSum_ = grabMean_ = grabDeviation_ = 0.0;
    decodeSum_ = decodeMean_ = decodeDeviation_ = 0.0;
    decodedPictureCount_ = 0;
    dropEventCount_ = lastDropCount_ = largestDropCount_ = 0;
    performanceJumpCount_ = 0;
    std::memset(statisticsText_, 0, sizeof(statisticsText_));
}
