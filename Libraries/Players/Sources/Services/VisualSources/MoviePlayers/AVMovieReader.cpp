/*
 * Plays movies forward through FFmpeg: packets are read from the file, decoded to pictures, held
 * in a ring of two slots and converted to the requested pixel format when handed out. OpenAVFile
 * creates a ZEL_AV_Player and starts it at time 0; the other plain functions forward to it and
 * mostly accept a null player. MoveToTime does the main work, deciding whether to seek, hand out a
 * waiting picture, decode on or report that nothing changed. Sound is drawn from the same file
 * through a shared set of packet queues, on a clock whose 0 is the first picture. A player holds
 * no lock, so calls on one player must not overlap.
 */
#include "Services/VisualSources/MoviePlayers/AVMovieReader.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <new>
#include <string>

// The FFmpeg headers declare plain C functions and carry no linkage guard of their own; without
// this block the linker would look for C++ names.
extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/cpu.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "Framework/Trace.h"
#include "Services/VisualSources/MoviePlayers/FFMPEGHandles.h"
#include "Services/VisualSources/MoviePlayers/FFMPEGPacketQueues.h"

namespace
{
// Readers with an open video decoder, in the whole process.
std::atomic<int> decodingReaders{0};

// The decoder's threads. The machine's cores are shared between the readers decoding at once
// (counted when this one opens, itself included, at least two threads each): eight readers each
// with a thread per core (and a picture in flight per frame thread) spend their time switching
// and fighting over memory. Intra-only codecs (ProRes, DNxHD, HAP, MJPEG…) decode slices in
// parallel, which keeps no pictures in flight; the others decode whole frames in parallel, as the
// reader only ever decodes forward.
void ChooseThreads(AVCodecContext& context, const AVCodec& codec, int readers)
{
    const int cores = std::max(1, av_cpu_count());
    // With 16 cores, 4 readers get 4 threads each, while 32 readers would get 0 and are raised to
    // 2. On a single core the lower bound drops to 1, because std::clamp needs its lower bound not
    // to exceed the upper one.
    context.thread_count = std::clamp(cores / std::max(1, readers), std::min(2, cores), cores);
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(codec.id);
    const bool intraOnly = descriptor && (descriptor->props & AV_CODEC_PROP_INTRA_ONLY);
    // An intra-only codec whose decoder lacks slice threading takes the general setting, as does a
    // codec without a descriptor.
    if (intraOnly && (codec.capabilities & AV_CODEC_CAP_SLICE_THREADS))
        context.thread_type = FF_THREAD_SLICE;
    else
        context.thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
}

struct ResamplerFreer
{
    void operator()(SwrContext* context) const { swr_free(&context); }
};
using Resampler = std::unique_ptr<SwrContext, ResamplerFreer>;

// Four characters, first character in the lowest byte of an FFmpeg codec tag; the codec's name
// when the container tells no tag.
void FourCharacters(uint32_t tag, AVCodecID id, char out[8])
{
    // Clearing all eight bytes guarantees a terminator after the four characters that either path
    // writes.
    std::memset(out, 0, 8);
    if (tag != 0)
    {
        for (int i = 0; i < 4; ++i)
            out[i] = static_cast<char>((tag >> (8 * i)) & 0xff);
        return;
    }
    // A longer name is cut: "mpeg4" becomes "mpeg".
    if (const char* name = avcodec_get_name(id))
        std::strncpy(out, name, 4);
}

// The text is passed as an argument, so a percent sign in it is not taken for a format.
void Log(const wchar_t* text)
{
    Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", text);
}
} // namespace

// A decoded video frame waiting in one of the two slots.
struct AVFrameSlot
{
    // Owned by the slot; moving a new picture in or calling releaseFrame gives the old one up.
    FFMPEG::Frame sample;            // the decoded picture; null when the slot is empty
    unsigned char* pixels = nullptr; // converted picture, kept allocated across refills
    // The usable size, without the spare bytes convertPixels allocates on top.
    size_t pixelBytes = 0;
    bool converted = false; // the pixels hold the sample
    // Describe the converted picture, which has the movie's size and not necessarily that of the
    // sample.
    int rowBytes = 0;
    int width = 0;
    int height = 0;
    // Above 0 the slot must not be refilled, because a caller still reads its pixels;
    // bufferAvailable checks this.
    int references = 0; // pixel deliveries not yet returned
    // The frame's start in seconds is timeValue / timeScale, counted from the movie's first
    // picture.
    int64_t timeValue = 0;
    int64_t timeScale = 1;

    // The pixels come from av_malloc and have to go back through av_free.
    ~AVFrameSlot() { av_free(pixels); }
};

// One open movie with its decoders and the two picture slots. The file stays open for the player's
// whole life, while the decoders can be closed and made again. The ring indices are running
// counts, and index % 2 names the slot.
class ZEL_AV_Player
{
public:
    ~ZEL_AV_Player()
    {
        // Closing explicitly matters beyond freeing the decoders: it takes this player off the
        // process-wide count of decoding readers.
        closeReader();
        releaseImages();
        std::free(videoFormatName_);
    }

    bool OpenFile(const char* path, Zel_AV_Format format, const ZEL_AV_AudioSetUp& audio);
    void setVerbose(bool verbose) { verbose_ = verbose; }
    bool MoveToTime(Zel_AV_time time, ZEL_AVF_Bitmap* bitmap, ZEL_AVF_Texture* texture);
    void seek(Zel_AV_time time);
    void pixelBufferRelease(int slot);
    // Hands the last delivered picture out again with a reference of its own, which must be
    // returned like any other. It fails before the first delivery, after a seek and after a purge.
    bool retainLastFrame(ZEL_AVF_Bitmap& bitmap)
    {
        if (lastReadIndex_ < 0 || !slots_[lastReadIndex_ % 2].sample)
            return false;
        return convertSlot(lastReadIndex_, &bitmap, nullptr);
    }
    void releaseImages();
    void closeReader();
    bool getNextAudioSamples(AVF_Audio_Frame_Buffer& buffer);
    void getFormatString(char* buffer, int size) const;
    // A depth of 32 is set by OpenFile only for pixel formats with an alpha channel.
    bool supportAlpha() const { return videoTrackDepth_ >= 32; }
    // Tells whether an audio decoder is open now, so it is false between a purge and the next
    // reopening.
    bool hasAudio() const { return doAudio_ && audio_ != nullptr; }
    void getSize(int& width, int& height) const
    {
        width = static_cast<int>(width_);
        height = static_cast<int>(height_);
    }
    double getDuration() const { return movieDuration_; }
    double getFrameRate() const { return frameRate_; }
    AV_ReaderCounts counts() const { return counts_; }

private:
    bool openReader();
    bool startReading(Zel_AV_time start);
    // The first picture's time stamp in microseconds, the unit av_seek_frame expects when no
    // stream is named. It turns movie time into container time.
    int64_t startMicroseconds() const
    {
        return videoStream_ >= 0
                   ? av_rescale_q(videoStart_, file_->streams[videoStream_]->time_base, AV_TIME_BASE_Q)
                   : 0;
    }
    bool needToSeek(const Zel_AV_time& time) const;
    double slotTime(int index) const;
    bool isTime(double t, int index) const;
    bool isBeforeFrameTime(double t, int index) const;
    bool isAfterFrameTime(double t, int index) const;
    // Looks at the slot the next decoded picture would go into.
    bool bufferAvailable() const { return slots_[bufferIndex_ % 2].references == 0; }
    bool copyNextVideoSample(FFMPEG::Frame& out);
    bool decodeNextPicture(FFMPEG::Frame& out);
    int readPacket(int streamIndex, AVPacket* packet);
    void releaseFrame(int slot);
    bool convertSlot(int index, ZEL_AVF_Bitmap* bitmap, ZEL_AVF_Texture* texture);
    bool convertPixels(AVFrameSlot& slot);
    bool decodeNextAudio();

    FFMPEG::FormatContext file_;
    int videoStream_ = -1;
    int audioStream_ = -1;
    // In seconds; stays 0 when the container gives no duration.
    double movieDuration_ = 0.0;
    float width_ = 0.0f;
    float height_ = 0.0f;
    float frameRate_ = 0.0f;
    // The seconds one picture is taken to last. The time tests treat every picture as lasting this
    // long.
    double frameDuration_ = 0.0;
    int64_t videoStart_ = 0; // the first picture's time stamp: time 0 of the movie
    char videoCodec_[8] = {};
    int videoTrackDepth_ = 0;
    // Allocated with malloc by OpenFile and freed with free in the destructor.
    char* videoFormatName_ = nullptr;
    Zel_AV_Format format_ = AV_FORMAT_BGRA;
    bool doVideo_ = false;
    bool doAudio_ = false;
    ZEL_AV_AudioSetUp audioSetUp_;
    double audioSampleRate_ = 0.0;
    char audioCodec_[8] = {};
    bool verbose_ = false;

    // The "reader": decoders made by openReader, reading once started at a time.
    bool readerOpen_ = false;
    // Set by startReading, cleared at the end of the pictures and by closeReader. Both decode
    // functions refuse to work without it.
    bool reading_ = false;
    FFMPEG::CodecContext video_;
    FFMPEG::CodecContext audio_;
    Resampler resampler_;
    FFMPEG::Scaler scaler_;
    FFMPEG::Packet packet_;
    FFMPEG::Frame audioFrame_;
    FFMPEGPacketQueues packets_;
    bool endOfFile_ = false;
    // The decoder has been told that no more packets come; only a flush or a new decoder makes it
    // accept packets again.
    bool videoDrained_ = false;
    bool audioDrained_ = false;
    double rangeStart_ = 0.0; // pictures that end before it are not handed out
    // Marks the first picture after a seek, the one copyNextVideoSample checks for having landed
    // too late.
    bool firstSinceStart_ = false;
    std::string audioOut_; // converted samples of the last audio frame

    // Count of the next picture to store. A seek does not reset it, so the slots go on
    // alternating.
    int bufferIndex_ = 0;
    // Counts of the last stored and last handed out picture, each -1 when there has been none
    // since the last seek.
    int lastWriteIndex_ = -1;
    int lastReadIndex_ = -1;
    AVFrameSlot slots_[2];
    // The start of the last picture handed out; needToSeek measures the distance of a request from
    // here.
    Zel_AV_time lastReadTime_{0, 1000};
    Zel_AV_time lastRequestedTime_{0, 1000};
    AV_ReaderCounts counts_;
};

// On failure the player is left half set up; OpenAVFile deletes it then. A file without a video
// stream can still open, but MoveToTime finds no picture in it.
bool ZEL_AV_Player::OpenFile(const char* path, Zel_AV_Format format, const ZEL_AV_AudioSetUp& audio)
{
    doAudio_ = audio.do_audio_;
    audioSetUp_ = audio;
    doVideo_ = true;
    format_ = format;
    AVFormatContext* opened = nullptr;
    // On failure avformat_open_input frees what it had allocated, so there is nothing to hand over
    // to file_.
    if (avformat_open_input(&opened, path, nullptr, nullptr) != 0)
        return false;
    file_.reset(opened);
    if (avformat_find_stream_info(file_.get(), nullptr) < 0)
        return false;
    // The container's duration is in microseconds: 12500000 becomes 12.5 seconds.
    if (file_->duration != AV_NOPTS_VALUE && file_->duration > 0)
        movieDuration_ = file_->duration / static_cast<double>(AV_TIME_BASE);

    for (unsigned i = 0; i < file_->nb_streams; ++i)
    {
        const AVStream* stream = file_->streams[i];
        const AVMediaType type = stream->codecpar->codec_type;
        // The first stream of each kind wins. Cover art also appears as a video stream and is
        // passed over, and so is audio without channels.
        if (type == AVMEDIA_TYPE_VIDEO && videoStream_ < 0 &&
            !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            videoStream_ = static_cast<int>(i);
        else if (type == AVMEDIA_TYPE_AUDIO && audioStream_ < 0 &&
                 stream->codecpar->ch_layout.nb_channels > 0)
            audioStream_ = static_cast<int>(i);
    }

    if (videoStream_ >= 0)
    {
        const AVStream* stream = file_->streams[videoStream_];
        const AVCodecParameters* parameters = stream->codecpar;
        FourCharacters(parameters->codec_tag, parameters->codec_id, videoCodec_);
        width_ = static_cast<float>(parameters->width);
        height_ = static_cast<float>(parameters->height);
        const AVPixFmtDescriptor* pixels =
            av_pix_fmt_desc_get(static_cast<AVPixelFormat>(parameters->format));
        videoTrackDepth_ = pixels && (pixels->flags & AV_PIX_FMT_FLAG_ALPHA) ? 32 : 24;
        const AVCodecDescriptor* codec = avcodec_descriptor_get(parameters->codec_id);
        if (codec && codec->long_name)
        {
            const size_t length = std::strlen(codec->long_name) + 8;
            videoFormatName_ = static_cast<char*>(std::malloc(length));
            if (videoFormatName_)
                std::snprintf(videoFormatName_, length, "%s", codec->long_name);
        }
        AVRational rate = stream->avg_frame_rate;
        // Falls back from the average rate to the stream's base rate and then to 25. The result is
        // positive in every case, so the division for frameDuration_ holds.
        if (rate.num <= 0 || rate.den <= 0)
            rate = stream->r_frame_rate;
        frameRate_ = rate.num > 0 && rate.den > 0 ? static_cast<float>(av_q2d(rate)) : 25.0f;
        frameDuration_ = 1.0 / frameRate_;
        // Movie time 0 is the first picture, wherever the container put it (a Matroska file moves
        // its pictures after the audio's priming samples).
        if (stream->start_time != AV_NOPTS_VALUE)
            videoStart_ = stream->start_time;
        if (verbose_)
            Trace::UserLog(__FILE_NAME__, __LINE__, L"Codec %s", videoCodec_);
    }
    if (doAudio_ && audioStream_ >= 0)
    {
        // Kept for the format text even if the audio decoder cannot be opened later.
        const AVCodecParameters* parameters = file_->streams[audioStream_]->codecpar;
        audioSampleRate_ = parameters->sample_rate;
        FourCharacters(parameters->codec_tag, parameters->codec_id, audioCodec_);
    }
    if (!openReader())
        return false;
    const bool started = startReading(Zel_AV_time{0, 1000});
    if (started && verbose_)
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Media Size of %s is %f %f duration %f frame rate %f", path,
                       width_, height_, movieDuration_, frameRate_);
    return started;
}

// Makes fresh decoders but does not position them: startReading must follow before anything
// decodes. When it fails, readerOpen_ stays false.
bool ZEL_AV_Player::openReader()
{
    // Has to come before the thread choice. It takes this player off decodingReaders, so that the
    // load() + 1 below counts it exactly once.
    closeReader();
    packet_.reset(av_packet_alloc());
    if (!packet_)
        return false;
    if (doVideo_ && videoStream_ >= 0)
    {
        const AVCodecParameters* parameters = file_->streams[videoStream_]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
        if (!codec)
            return false;
        FFMPEG::CodecContext context(avcodec_alloc_context3(codec));
        if (!context || avcodec_parameters_to_context(context.get(), parameters) < 0)
            return false;
        // Tells the decoder the unit of the packets' time stamps, which it needs for its
        // best-effort stamps.
        context->pkt_timebase = file_->streams[videoStream_]->time_base;
        // The thread settings take effect only if they are made before avcodec_open2.
        ChooseThreads(*context, *codec, decodingReaders.load() + 1);
        if (avcodec_open2(context.get(), codec, nullptr) < 0)
            return false;
        // The count goes up together with video_, and closeReader lowers it only when video_ is
        // set. The early returns above therefore leave it balanced.
        video_ = std::move(context);
        ++decodingReaders;
    }
    // Without a valid output rate and channel count there is nothing to convert to, so the track
    // is not opened.
    if (doAudio_ && audioStream_ >= 0 && audioSetUp_.sample_rate_ > 0 && audioSetUp_.channels_ > 0)
    {
        const AVCodecParameters* parameters = file_->streams[audioStream_]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
        FFMPEG::CodecContext context(codec ? avcodec_alloc_context3(codec) : nullptr);
        if (context && avcodec_parameters_to_context(context.get(), parameters) >= 0)
        {
            context->pkt_timebase = file_->streams[audioStream_]->time_base;
            if (avcodec_open2(context.get(), codec, nullptr) >= 0)
            {
                audio_ = std::move(context);
                audioFrame_.reset(av_frame_alloc());
            }
        }
        // A track that does not decode leaves the movie silent, never unopened.
        if (!audio_ && verbose_)
            Log(L"audio track cannot be decoded");
    }
    readerOpen_ = true;
    reading_ = false;
    return true;
}

void ZEL_AV_Player::closeReader()
{
    // Tested before the reset, which would hide whether this player was counted. That also makes a
    // second call harmless to the count.
    if (video_)
        --decodingReaders;
    video_.reset();
    audio_.reset();
    resampler_.reset();
    audioFrame_.reset();
    packet_.reset();
    // The queued packets belong to the old reading position. file_ and the picture slots are left
    // alone here.
    packets_.Clear();
    readerOpen_ = false;
    reading_ = false;
}

// Positions the file and returns both decoders to a fresh state. Decoding usually begins at an
// earlier key frame, so rangeStart_ remembers the time really asked for and copyNextVideoSample
// skips what lies before it.
bool ZEL_AV_Player::startReading(Zel_AV_time start)
{
    if (!readerOpen_ || !file_)
        return false;
    const double seconds = std::max(0.0, start.Seconds());
    // For 2.5 seconds in a file whose first picture is stamped 0.08 seconds, the position is
    // 2580000.
    const int64_t position = static_cast<int64_t>(seconds * AV_TIME_BASE) + startMicroseconds();
    // Backwards to the key frame at or before the start; a failed seek at the very start means
    // the file is already there.
    if (av_seek_frame(file_.get(), -1, position, AVSEEK_FLAG_BACKWARD) < 0 && position > 0)
        av_seek_frame(file_.get(), -1, 0, AVSEEK_FLAG_BACKWARD);
    if (video_)
        avcodec_flush_buffers(video_.get());
    if (audio_)
        avcodec_flush_buffers(audio_.get());
    packets_.Clear();
    endOfFile_ = false;
    videoDrained_ = false;
    audioDrained_ = false;
    audioOut_.clear();
    rangeStart_ = seconds;
    firstSinceStart_ = true;
    reading_ = true;
    return true;
}

int ZEL_AV_Player::readPacket(int streamIndex, AVPacket* packet)
{
    if (endOfFile_)
        return AVERROR_EOF;
    // Names the second stream for the packet queues. It is -1 when video is read and no audio
    // decoder is open, as nobody would fetch those packets.
    const int other = streamIndex == videoStream_ ? (audio_ ? audioStream_ : -1) : videoStream_;
    const int read = packets_.Read(file_.get(), streamIndex, other, packet);
    // Queued packets of the other stream stay readable after the end of the file.
    if (read < 0)
        endOfFile_ = true;
    return read;
}

// Asks the decoder for a picture first and feeds it one packet each time it wants more input.
// Several packets may go in before a picture comes out.
bool ZEL_AV_Player::decodeNextPicture(FFMPEG::Frame& out)
{
    if (!video_ || !reading_)
        return false;
    if (!out)
        out.reset(av_frame_alloc());
    if (!out)
        return false;
    for (;;)
    {
        const int received = avcodec_receive_frame(video_.get(), out.get());
        if (received == 0)
            return true;
        if (received != AVERROR(EAGAIN))
            return false; // the end, or a decoder that gives nothing more
        // Guards against feeding a decoder that has already been told of the end.
        if (videoDrained_)
            return false;
        if (readPacket(videoStream_, packet_.get()) < 0)
        {
            // The empty packet makes the decoder give out the pictures it still holds for
            // reordering or in its threads; the loop then collects them one per call.
            avcodec_send_packet(video_.get(), nullptr);
            videoDrained_ = true;
            continue;
        }
        // A damaged packet is skipped; the next one may decode.
        avcodec_send_packet(video_.get(), packet_.get());
        // The decoder keeps its own reference to the data, so the shared packet can be emptied for
        // the next read.
        av_packet_unref(packet_.get());
    }
}

// The next picture from the start of the reading on: pictures that end before the start are
// decoded and skipped, and a seek that let the decoder start only past the start (a demuxer that
// seeks by decode time) is redone further back.
bool ZEL_AV_Player::copyNextVideoSample(FFMPEG::Frame& out)
{
    for (int retry = 0;; ++retry)
    {
        if (!decodeNextPicture(out))
            return false;
        const AVRational base = file_->streams[videoStream_]->time_base;
        const int64_t pts =
            out->best_effort_timestamp != AV_NOPTS_VALUE ? out->best_effort_timestamp : out->pts;
        // A picture without a time stamp is taken to lie at the start of the reading, and so is
        // not skipped.
        const double seconds = pts == AV_NOPTS_VALUE ? rangeStart_ : (pts - videoStart_) * av_q2d(base);
        if (firstSinceStart_)
        {
            firstSinceStart_ = false;
            // Half a frame is tolerated: from 10.0 at 25 frames a second, a first picture at 10.01
            // is accepted and one at 10.04 is not. Nothing lies before time 0, so no retry is made
            // there.
            if (seconds > rangeStart_ + frameDuration_ * 0.5 && rangeStart_ > 0.0 && retry < 4)
            {
                const double start = rangeStart_;
                const int64_t back =
                    static_cast<int64_t>(std::max(0.0, start - 1.0 * (retry + 1)) * AV_TIME_BASE) +
                    startMicroseconds();
                av_seek_frame(file_.get(), -1, back, AVSEEK_FLAG_BACKWARD);
                // The decoder and the queues still hold data from the failed landing. The check is
                // armed again for the new first picture.
                avcodec_flush_buffers(video_.get());
                packets_.Clear();
                endOfFile_ = false;
                videoDrained_ = false;
                firstSinceStart_ = true;
                continue;
            }
        }
        // At 25 frames a second and a start of 1.0, the picture at 0.96 ends at 1.0 and is
        // skipped, while one at 0.98 is kept. The small margin absorbs rounding in the sum.
        if (seconds + frameDuration_ <= rangeStart_ + 1e-6)
        {
            av_frame_unref(out.get());
            continue;
        }
        return true;
    }
}

// Reading only goes forward, so any step back from the last request needs a seek. Forward, up to a
// second from the last delivered picture is covered by decoding on.
bool ZEL_AV_Player::needToSeek(const Zel_AV_time& time) const
{
    // Compares the raw counts without their scales, so requests to one player have to use the same
    // time scale.
    if (time.time_ < lastRequestedTime_.time_)
        return true;
    return std::fabs(lastReadTime_.Seconds() - time.Seconds()) > 1.0;
}

double ZEL_AV_Player::slotTime(int index) const
{
    const AVFrameSlot& slot = slots_[index % 2];
    return slot.timeScale ? static_cast<double>(slot.timeValue) / static_cast<double>(slot.timeScale) : 0.0;
}

// Times compare a nanosecond apart at least: a frame's start plus its duration is a hair off
// the next frame's start in floating point.
constexpr double TimeSlack = 1e-9;

bool ZEL_AV_Player::isTime(double t, int index) const
{
    const double f = slotTime(index);
    return f <= t + TimeSlack && t + TimeSlack < f + frameDuration_;
}

// False for a negative index, which means that no such picture exists; the same goes for
// isAfterFrameTime.
bool ZEL_AV_Player::isBeforeFrameTime(double t, int index) const
{
    return index >= 0 && slotTime(index) > t + TimeSlack;
}

bool ZEL_AV_Player::isAfterFrameTime(double t, int index) const
{
    return index >= 0 && t + TimeSlack >= slotTime(index);
}

// Empties the slot but keeps its pixel memory for the next picture. Outstanding references are
// dropped as well, and pixelBufferRelease tolerates their late return.
void ZEL_AV_Player::releaseFrame(int slot)
{
    AVFrameSlot& s = slots_[slot % 2];
    s.sample.reset();
    s.converted = false;
    s.references = 0;
}

void ZEL_AV_Player::releaseImages()
{
    releaseFrame(0);
    releaseFrame(1);
}

// Returns one delivery. A bitmap that carries slot -1 was not a delivery; it is logged and
// otherwise ignored.
void ZEL_AV_Player::pixelBufferRelease(int slot)
{
    if (slot != 0 && slot != 1)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"should not call pixelBufferRelease, wrong index %d !!!!!!",
                       slot);
        return;
    }
    // A delivery may come back after releaseFrame has zeroed the count, which must not go
    // negative.
    if (slots_[slot].references > 0)
        --slots_[slot].references;
    if (verbose_)
        Trace::UserLog(__FILE_NAME__, __LINE__, L"pixelBufferRelease -> ref count is now %d",
                       slots_[slot].references);
}

bool ZEL_AV_Player::convertPixels(AVFrameSlot& slot)
{
    // A picture handed out twice is converted once. releaseFrame clears the flag, so new samples
    // are converted afresh.
    if (slot.converted)
        return true;
    const AVFrame* picture = slot.sample.get();
    if (!picture || !picture->data[0])
        return false;
    const AVPixelFormat target = format_ == AV_FORMAT_2VUY ? AV_PIX_FMT_UYVY422 : AV_PIX_FMT_BGRA;
    const int bytesPerPixel = format_ == AV_FORMAT_2VUY ? 2 : 4;
    // The movie's size, whatever a picture in the middle says: the players' bitmaps keep it.
    const int width = static_cast<int>(width_);
    const int height = static_cast<int>(height_);
    if (width <= 0 || height <= 0)
        return false;
    const int rowBytes = width * bytesPerPixel;
    // Widened before the multiplication. At 1920 by 1080 with four bytes a pixel this is 8294400.
    const size_t bytes = static_cast<size_t>(rowBytes) * height;
    // The memory grows when needed and is not shrunk. On failure pixelBytes becomes 0, so the next
    // call allocates again.
    if (!slot.pixels || slot.pixelBytes < bytes)
    {
        av_free(slot.pixels);
        slot.pixels = static_cast<unsigned char*>(av_malloc(bytes + 64));
        slot.pixelBytes = slot.pixels ? bytes : 0;
        if (!slot.pixels)
            return false;
    }
    // sws_getCachedContext either returns the context passed in or frees it and makes another.
    // Ownership is therefore released first, or the handle would free the old context a second
    // time.
    scaler_.reset(sws_getCachedContext(scaler_.release(), picture->width, picture->height,
                                       static_cast<AVPixelFormat>(picture->format), width, height, target,
                                       FFMPEG::ScalerFlags(picture->format), nullptr, nullptr, nullptr));
    if (!scaler_)
        return false;
    FFMPEG::UsePictureColours(scaler_.get(), picture);
    // Both target formats are packed and use a single plane.
    uint8_t* planes[4] = {slot.pixels, nullptr, nullptr, nullptr};
    int lines[4] = {rowBytes, 0, 0, 0};
    sws_scale(scaler_.get(), picture->data, picture->linesize, 0, picture->height, planes, lines);
    slot.rowBytes = rowBytes;
    slot.width = width;
    slot.height = height;
    slot.converted = true;
    return true;
}

// Hands the frame of count index `index` out into the record that asks for it.
bool ZEL_AV_Player::convertSlot(int index, ZEL_AVF_Bitmap* bitmap, ZEL_AVF_Texture* texture)
{
    const int s = index % 2;
    AVFrameSlot& slot = slots_[s];
    if (!convertPixels(slot))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"CVImageToBitMap error %d", -1);
        return false;
    }
    const Zel_AV_time time{slot.timeValue, slot.timeScale};
    // A texture takes no reference: its pixels are passed on during the call, so the slot may be
    // refilled afterwards.
    if (texture && texture->context_ && texture->texture_)
    {
        texture->slot_ = s;
        texture->width_ = slot.width;
        texture->height_ = slot.height;
        texture->row_bytes_ = 0;
        texture->pixel_format_ = format_;
        texture->time_ = time;
        lastReadTime_ = time;
        if (!texture->context_->Upload(texture->texture_, slot.pixels, slot.width, slot.height, slot.rowBytes,
                                       format_))
            Trace::UserLog(__FILE_NAME__, __LINE__, L"CGLTexImageIOSurface2D error %d : %ls", -1,
                           L"the texture upload failed");
        return true;
    }
    if (!bitmap)
        return false;
    // The caller must return this through AV_ReleaseBitmap. Until then the slot counts as busy,
    // and MoveToTime stops reading when it comes round to it.
    ++slot.references;
    bitmap->slot_ = s;
    bitmap->pixels_ = slot.pixels;
    bitmap->width_ = slot.width;
    bitmap->height_ = slot.height;
    bitmap->row_bytes_ = slot.rowBytes;
    bitmap->pixel_format_ = format_;
    bitmap->time_ = time;
    lastReadTime_ = time;
    return true;
}

namespace
{
// Leaves slot_ as it is; the callers that have to mark a missing delivery call SetSlot as well.
void ClearRecord(ZEL_AVF_Bitmap* bitmap, ZEL_AVF_Texture* texture)
{
    if (bitmap)
    {
        bitmap->pixels_ = nullptr;
        bitmap->width_ = bitmap->height_ = bitmap->row_bytes_ = 0;
        bitmap->pixel_format_ = AV_FORMAT_BGRA;
        bitmap->time_ = Zel_AV_time{0, 1000};
    }
    if (texture)
    {
        texture->width_ = texture->height_ = texture->row_bytes_ = 0;
        texture->pixel_format_ = AV_FORMAT_BGRA;
        texture->time_ = Zel_AV_time{0, 1000};
    }
}

// A slot of -1 tells the caller that the record holds no delivery to give back.
void SetSlot(ZEL_AVF_Bitmap* bitmap, ZEL_AVF_Texture* texture, int slot)
{
    if (bitmap)
        bitmap->slot_ = slot;
    if (texture)
        texture->slot_ = slot;
}
} // namespace

// Returns true with a slot of 0 or 1 for a new picture, and true with slot -1 when the last one
// still covers the time. False means there is no picture for it now.
bool ZEL_AV_Player::MoveToTime(Zel_AV_time time, ZEL_AVF_Bitmap* bitmap, ZEL_AVF_Texture* texture)
{
    const double t = time.Seconds();
    if (verbose_)
        Trace::UserLog(__FILE_NAME__, __LINE__, L"MoveToTime %08.4f", t);
    bool result = false;
    // The work runs in a lambda called on the spot, so that each early return still reaches the
    // update of lastRequestedTime_ below.
    [&]
    {
        // A reader closed by a purge is made again and starts at once at the time asked for.
        if (!readerOpen_ && file_)
            seek(time);
        if (!readerOpen_ || !video_)
        {
            ClearRecord(bitmap, texture);
            return;
        }
        if (lastReadIndex_ >= 0 && isTime(t, lastReadIndex_))
        {
            if (verbose_)
                Log(L"MoveToTime -> no new frame...");
            // Nothing is converted or referenced; the caller goes on showing the picture it has.
            SetSlot(bitmap, texture, -1);
            result = true;
            return;
        }
        if (needToSeek(time))
            seek(time);

        int w = lastWriteIndex_;
        // An earlier call may have left a picture waiting. The read index moves on by one, and if
        // the picture in that slot covers the time it is handed out without decoding.
        if (w >= 0 && lastReadIndex_ < w)
        {
            ++lastReadIndex_;
            if (isTime(t, lastReadIndex_) && convertSlot(lastReadIndex_, bitmap, texture))
            {
                result = true;
                return;
            }
        }
        w = lastWriteIndex_;
        // The stored picture starts later than the time asked for. Decoding on would only lead
        // further away, so the call ends without a picture.
        if (w != -1 && !isAfterFrameTime(t, w))
        {
            ClearRecord(bitmap, texture);
            SetSlot(bitmap, texture, -1);
            return;
        }
        // Decodes until a picture covers the time or lies beyond it, the movie ends, or the next
        // slot is busy. After the picture at 0, a request for 0.12 at 25 frames a second drops
        // those at 0.04 and 0.08 and hands out the third.
        while (reading_)
        {
            // reading_ stays set here, so a later call can carry on once the bitmap has been
            // returned.
            if (!bufferAvailable())
            {
                Log(L"MoveToTime : Internal buffer full, cannot read frames!!");
                break;
            }
            const int s = bufferIndex_ % 2;
            FFMPEG::Frame sample;
            if (!copyNextVideoSample(sample))
            {
                Log(L"MoveToTime : End of loop");
                // Later calls decode nothing more until a seek starts the reading again.
                reading_ = false;
                break;
            }
            // Also clears the converted flag; without that, convertPixels would hand out the
            // previous picture's pixels for the new sample.
            releaseFrame(s);
            AVFrameSlot& slot = slots_[s];
            const AVRational base = file_->streams[videoStream_]->time_base;
            const int64_t pts =
                sample->best_effort_timestamp != AV_NOPTS_VALUE ? sample->best_effort_timestamp : sample->pts;
            // With a time base of 1/12800, a first picture at 512 and a stamp of 6400, the value
            // is 5888 and the time 0.46 seconds.
            slot.timeValue = (pts == AV_NOPTS_VALUE ? 0 : pts - videoStart_) * base.num;
            slot.timeScale = base.den;
            slot.sample = std::move(sample);
            ++counts_.samplesRead;
            counts_.lastSlotRead = s;
            if (verbose_)
                Trace::UserLog(__FILE_NAME__, __LINE__, L"Store new frame %08.4f in slot %d", slotTime(s), s);
            if (isTime(t, bufferIndex_))
            {
                lastWriteIndex_ = lastReadIndex_ = bufferIndex_;
                ++bufferIndex_;
                result = convertSlot(lastReadIndex_, bitmap, texture);
                if (!result)
                {
                    ClearRecord(bitmap, texture);
                    SetSlot(bitmap, texture, -1);
                }
                return;
            }
            if (isBeforeFrameTime(t, bufferIndex_))
            {
                // Read ahead: the frame waits in its slot for a later time, without a pixel
                // reference (it is taken when the frame is handed out).
                lastWriteIndex_ = bufferIndex_;
                ++bufferIndex_;
                ClearRecord(bitmap, texture);
                SetSlot(bitmap, texture, -1);
                return;
            }
            // The picture ends before the requested time. bufferIndex_ does not advance, so the
            // next one goes into the same slot and the other slot is left untouched.
            releaseFrame(s);
            ++counts_.droppedFrames;
            if (verbose_)
                Trace::UserLog(__FILE_NAME__, __LINE__,
                               L"MoveToTime -> dropping frame, dropped frames counter %d",
                               counts_.droppedFrames);
        }
        ClearRecord(bitmap, texture);
        SetSlot(bitmap, texture, -1);
    }();
    // Recorded for failed requests too, so that the next step back is judged against the latest
    // request.
    lastRequestedTime_ = time;
    return result;
}

// Rebuilds the decoders and starts them at the given time. If that fails, the reader stays closed
// and the next MoveToTime tries again.
void ZEL_AV_Player::seek(Zel_AV_time time)
{
    if (verbose_)
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Seek %lld", static_cast<long long>(time.time_));
    ++counts_.seeks;
    try
    {
        if (openReader())
            startReading(time);
    }
    catch (const std::exception& e)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Exception in seek %hs", e.what());
    }
    lastReadTime_.time_ = 0;
    lastRequestedTime_ = time;
    // Forgets the stored pictures without touching the slots, so bitmaps already handed out keep
    // their pixels and their references.
    lastWriteIndex_ = -1;
    lastReadIndex_ = -1;
}

// The same feeding loop as decodeNextPicture, for the audio decoder; the result is left in
// audioFrame_.
bool ZEL_AV_Player::decodeNextAudio()
{
    if (!audio_ || !audioFrame_ || !reading_)
        return false;
    for (;;)
    {
        const int received = avcodec_receive_frame(audio_.get(), audioFrame_.get());
        if (received == 0)
            return true;
        if (received != AVERROR(EAGAIN) || audioDrained_)
            return false;
        if (readPacket(audioStream_, packet_.get()) < 0)
        {
            avcodec_send_packet(audio_.get(), nullptr);
            audioDrained_ = true;
            continue;
        }
        avcodec_send_packet(audio_.get(), packet_.get());
        av_packet_unref(packet_.get());
    }
}

// Decodes one audio frame and converts it to interleaved 16-bit samples at the requested rate. The
// caller keeps the buffer between calls, so that it is reallocated only when too small, and frees
// it with ReleaseAudioBuffer.
bool ZEL_AV_Player::getNextAudioSamples(AVF_Audio_Frame_Buffer& buffer)
{
    if (!doAudio_ || !audio_ || !reading_)
        return false;
    if (!decodeNextAudio())
        return false;
    const AVFrame* frame = audioFrame_.get();
    const AVRational base = file_->streams[audioStream_]->time_base;
    const int64_t pts =
        frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
    // On the movie's clock, whose 0 is the first picture.
    const int64_t start =
        videoStream_ >= 0 ? av_rescale_q(videoStart_, file_->streams[videoStream_]->time_base, base) : 0;
    // With a first picture at 0.08 seconds and a base of 1/48000, start is 3840 and a stamp of
    // 4864 gives 1024. Sound before the first picture gets a negative time.
    buffer.time_ = Zel_AV_time{(pts == AV_NOPTS_VALUE ? 0 : pts - start) * base.num, base.den};
    // Made from the first decoded frame, whose format is known only now, and kept until
    // closeReader so that its delayed samples carry over between calls.
    if (!resampler_)
    {
        AVChannelLayout out;
        av_channel_layout_default(&out, audioSetUp_.channels_);
        SwrContext* made = nullptr;
        if (swr_alloc_set_opts2(&made, &out, AV_SAMPLE_FMT_S16, audioSetUp_.sample_rate_,
                                const_cast<AVChannelLayout*>(&frame->ch_layout),
                                static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0,
                                nullptr) < 0 ||
            swr_init(made) < 0)
        {
            swr_free(&made);
            av_channel_layout_uninit(&out);
            return false;
        }
        av_channel_layout_uninit(&out);
        resampler_.reset(made);
    }
    // Room for the samples the resampler still holds plus this frame, at the output rate and
    // rounded up. With no delay, 1024 samples from 44100 to 48000 need 1115, and the margin makes
    // it 1131.
    const int capacity = static_cast<int>(av_rescale_rnd(
                             swr_get_delay(resampler_.get(), frame->sample_rate) + frame->nb_samples,
                             audioSetUp_.sample_rate_, frame->sample_rate, AV_ROUND_UP)) +
                         16;
    // Two bytes for each 16-bit sample: a stereo frame takes 4, so a capacity of 1131 needs 4524
    // bytes.
    const int bytesPerFrame = 2 * audioSetUp_.channels_;
    const int needed = capacity * bytesPerFrame;
    if (buffer.capacity_ < needed)
    {
        // The old samples are not needed any more, so the block is freed and not copied. capacity_
        // is counted in bytes.
        std::free(buffer.samples_);
        buffer.samples_ = static_cast<int16_t*>(std::malloc(static_cast<size_t>(needed) + 16));
        buffer.capacity_ = buffer.samples_ ? needed + 16 : 0;
        if (!buffer.samples_)
        {
            buffer.size_ = 0;
            return false;
        }
    }
    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(buffer.samples_)};
    // extended_data also reaches the planes beyond the eighth in planar audio with many channels.
    const int converted = swr_convert(resampler_.get(), out, capacity,
                                      const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
    if (converted < 0)
        return false;
    // Covers what was really produced, which may be less than the capacity while the resampler
    // holds samples back.
    buffer.size_ = converted * bytesPerFrame;
    return true;
}

void ZEL_AV_Player::getFormatString(char* buffer, int size) const
{
    if (!buffer || size <= 0)
        return;
    buffer[0] = 0;
    int used = 0;
    if (videoFormatName_)
    {
        used = std::snprintf(buffer, static_cast<size_t>(size), "Video %s %d bits %s - ", videoCodec_,
                             videoTrackDepth_, videoFormatName_);
        // snprintf returns the length it wanted, even when it had to cut. With a size of 16 and 60
        // wanted, used becomes 15, which leaves one byte for the terminator of the second call.
        used = std::clamp(used, 0, size - 1);
    }
    std::snprintf(buffer + used, static_cast<size_t>(size - used), "Audio %s %.1f", audioCodec_,
                  audioSampleRate_);
}

// ---------------------------------------------------------------------------------------------
// The plain functions

ZEL_AV_Player* OpenAVFile(const char* path, Zel_AV_Format format, ZEL_AV_AudioSetUp& audio)
{
    if (!path)
        return nullptr;
    auto* player = new (std::nothrow) ZEL_AV_Player();
    if (!player)
        return nullptr;
    if (!player->OpenFile(path, format, audio))
    {
        delete player;
        return nullptr;
    }
    return player;
}

void DeleteAVFile(ZEL_AV_Player* player)
{
    delete player;
}

void AV_GetFormatString(ZEL_AV_Player* player, char* buffer, int size)
{
    if (player)
        player->getFormatString(buffer, size);
}

void AV_SetVerbose(ZEL_AV_Player* player, bool verbose)
{
    if (player)
        player->setVerbose(verbose);
}

bool AV_MoveToTime(ZEL_AV_Player* player, Zel_AV_time time, ZEL_AVF_Bitmap& bitmap)
{
    // Cleared even for a null player, so that pixels from an earlier delivery do not linger in the
    // record.
    bitmap = ZEL_AVF_Bitmap();
    return player && player->MoveToTime(time, &bitmap, nullptr);
}

bool AV_MoveToTime(ZEL_AV_Player* player, Zel_AV_time time, ZEL_AVF_Texture& texture)
{
    // Only the context and the texture are carried over; the remaining fields start from their
    // defaults and are copied back whatever the result.
    ZEL_AVF_Texture record;
    record.context_ = texture.context_;
    record.texture_ = texture.texture_;
    const bool moved = player && player->MoveToTime(time, nullptr, &record);
    texture = record;
    return moved;
}

void AV_Seek(ZEL_AV_Player* player, Zel_AV_time time)
{
    if (player)
        player->seek(time);
}

void AV_GetMediaSize(ZEL_AV_Player* player, int& width, int& height)
{
    width = height = 0;
    if (player)
        player->getSize(width, height);
}

bool AV_SupportAlpha(ZEL_AV_Player* player)
{
    return player && player->supportAlpha();
}

bool AV_HasAudio(ZEL_AV_Player* player)
{
    return player && player->hasAudio();
}

double AV_GetMediaDuation(ZEL_AV_Player* player)
{
    return player ? player->getDuration() : 0.0;
}

double AF_GetFrameRate(ZEL_AV_Player* player)
{
    return player ? player->getFrameRate() : 0.0;
}

bool AV_RetainLastFrame(ZEL_AV_Player* player, ZEL_AVF_Bitmap& bitmap)
{
    bitmap = ZEL_AVF_Bitmap();
    return player && player->retainLastFrame(bitmap);
}

// To be called once for each bitmap delivered by AV_MoveToTime or AV_RetainLastFrame.
void AV_ReleaseBitmap(ZEL_AV_Player* player, ZEL_AVF_Bitmap& bitmap)
{
    if (player)
        player->pixelBufferRelease(bitmap.slot_);
}

// Nothing to return, since handing out a texture takes no reference on a slot.
void AV_ReleaseTexture(ZEL_AV_Player*, ZEL_AVF_Texture&) {}

// Gives up the decoders and pictures but keeps the file open. MoveToTime or AV_Seek makes the
// decoders again; asking for audio alone does not, and yields nothing until then.
void AV_Purge(ZEL_AV_Player* player)
{
    if (!player)
        return;
    player->releaseImages();
    player->closeReader();
}

bool AV_GetNextAudioSamples(ZEL_AV_Player* player, AVF_Audio_Frame_Buffer& buffer)
{
    return player && player->getNextAudioSamples(buffer);
}

void ReleaseAudioBuffer(ZEL_AV_Player*, AVF_Audio_Frame_Buffer& buffer)
{
    std::free(buffer.samples_);
    // With the fields back at zero the buffer can be passed to AV_GetNextAudioSamples again, which
    // then allocates anew.
    buffer.samples_ = nullptr;
    buffer.size_ = 0;
    buffer.capacity_ = 0;
}

AV_ReaderCounts AV_GetCounts(ZEL_AV_Player* player)
{
    return player ? player->counts() : AV_ReaderCounts();
}
