#include "Services/VisualSources/MoviePlayers/FFMPEGVideoDecoder.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include "Framework/Trace.h"
#include "Services/VisualSources/MoviePlayers/FFMPEGDecoderThreads.h"
#include "Services/VisualSources/MoviePlayers/FFMPEGPicturePool.h"
#include "Services/VisualSources/MoviePlayers/FFMPEGPlayerStatistics.h"

namespace
{
// Pictures this large decode H.264 and HEVC with slice threads.
constexpr int LargePicturePixels = 1843200;
// The most threads a decoder takes: large H.264/HEVC pictures, the slice jobs of other codecs.
// Two slice threads keep a 1080p picture of many slices well above real time, and the usual
// stream has one slice a picture, which no second thread helps.
constexpr int MaximumLargePictureThreads = 2;
constexpr int MaximumSliceThreads = 16;

// The size of the NAL unit lengths of an H.264 stream stored as length-prefixed units (its
// extradata an avcC record) at a constant frame rate; 0 otherwise (Annex B streams, MPEG-TS, a
// variable or unknown rate).
bool HasConstantFrameRate(const AVStream* stream)
{
    const AVRational rate = stream->r_frame_rate;
    const AVRational average = stream->avg_frame_rate;
    return rate.num > 0 && rate.den > 0 && average.num > 0 && average.den > 0 && av_cmp_q(rate, average) == 0;
}

int SkippableNalLengthBytes(const AVStream* stream)
{
    const AVCodecParameters* parameters = stream->codecpar;
    if (parameters->codec_id != AV_CODEC_ID_H264 || parameters->extradata_size < 7 ||
        parameters->extradata[0] != 1)
        return 0;
    if (!HasConstantFrameRate(stream))
        return 0;
    const int bytes = (parameters->extradata[4] & 3) + 1;
    return bytes == 3 ? 0 : bytes;
}

// True when the packet holds slices and none of them is a reference (nal_ref_idc 0): no other
// picture is decoded from it. A packet that cannot be read that way is taken as a reference.
bool IsNonReferencePicture(const AVPacket* packet, int lengthBytes)
{
    const uint8_t* data = packet->data;
    const int size = packet->size;
    bool slice = false;
    for (int at = 0; at + lengthBytes < size;)
    {
        uint32_t length = 0;
        for (int i = 0; i < lengthBytes; ++i)
            length = (length << 8) | data[at + i];
        at += lengthBytes;
        if (length == 0 || length > static_cast<uint32_t>(size - at))
            return false;
        const uint8_t header = data[at];
        const int type = header & 0x1f;
        if (type >= 1 && type <= 5)
        {
            if ((header >> 5) & 3)
                return false;
            slice = true;
        }
        at += static_cast<int>(length);
    }
    return slice;
}
} // namespace

FFMPEGVideoDecoder::FFMPEGVideoDecoder(const std::wstring& fileName, bool multiThreaded)
    : fileName_(fileName), multiThreaded_(multiThreaded), lastPacketPts_(AV_NOPTS_VALUE)
{
}

FFMPEGVideoDecoder::~FFMPEGVideoDecoder()
{
    Close();
}

void FFMPEGVideoDecoder::SetStream(AVStream* stream, const AVCodec* codec)
{
    stream_ = stream;
    codec_ = codec;
    lastPacketPts_ = AV_NOPTS_VALUE;
    width_ = stream ? stream->codecpar->width : 0;
    height_ = stream ? stream->codecpar->height : 0;
}

void FFMPEGVideoDecoder::Reset()
{
    packet_.reset();
    packetBytesLeft_ = 0;
    ReleasePictures();
    Close();
    codec_ = nullptr;
    stream_ = nullptr;
    lastPacketPts_ = AV_NOPTS_VALUE;
}

bool FFMPEGVideoDecoder::Open()
{
    if (context_)
        return true;
    if (!stream_ || !codec_)
        return false;
    FFMPEG::CodecContext context(avcodec_alloc_context3(codec_));
    if (!context)
        return false;
    if (avcodec_parameters_to_context(context.get(), stream_->codecpar) < 0)
        return false;
    context->pkt_timebase = stream_->time_base;
    context->workaround_bugs = 1;

    // Threading: H.264 and HEVC decode with slice threads only for large pictures, and their
    // decoder is open only while the movie plays; other codecs run their slice jobs on several
    // threads when they can. Frame threading is never used: it adds latency to every seek. The
    // threads are this decoder's share of the cores among the decoders open with it.
    const AVCodecID id = codec_->id;
    const bool h26x = id == AV_CODEC_ID_H264 || id == AV_CODEC_ID_HEVC;
    int threads = 1;
    if (!multiThreaded_ || !h26x)
    {
        context->thread_type &= FF_THREAD_SLICE;
        context->thread_count = 1;
    }
    else
    {
        openOnDemand_ = true;
        if (width_ * height_ < LargePicturePixels)
        {
            context->thread_count = 1;
            context->active_thread_type = 0;
        }
        else
        {
            threads = FFMPEGDecoderThreads::Share(1, MaximumLargePictureThreads);
            context->thread_count = threads;
            context->thread_type &= FF_THREAD_SLICE;
        }
    }
    if (multiThreaded_ && !openOnDemand_)
    {
        if ((codec_->capabilities & AV_CODEC_CAP_SLICE_THREADS) && (context->thread_type & FF_THREAD_SLICE))
        {
            threads = FFMPEGDecoderThreads::Share(1, MaximumSliceThreads);
            context->thread_type = FF_THREAD_SLICE;
            context->thread_count = threads;
        }
        else if (!(codec_->capabilities & AV_CODEC_CAP_OTHER_THREADS))
        {
            context->thread_count = 1;
        }
    }
    pool_ = FFMPEGPicturePool::Install(*context);

    if (avcodec_open2(context.get(), codec_, nullptr) < 0)
    {
        context.reset();
        releasePool();
        return false;
    }
    if (id == AV_CODEC_ID_H264)
    {
        context->flags2 |= AV_CODEC_FLAG2_FAST;
        context->flags |= AV_CODEC_FLAG_LOW_DELAY;
    }
    context_ = std::move(context);
    seat_.Take(threads);
    drainSent_ = false;
    // The threads above are slice threads (or none): the skip setting of each packet is read
    // while that packet is sent.
    nalLengthBytes_ = SkippableNalLengthBytes(stream_);
    constantRate_ = HasConstantFrameRate(stream_);
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(id);
    // FFmpeg's PNG decoder makes each picture of its packet alone too (APNG is another codec).
    intraOnly_ = (descriptor && (descriptor->props & AV_CODEC_PROP_INTRA_ONLY)) || id == AV_CODEC_ID_PNG;
    skipPacket_ = false;
    return true;
}

void FFMPEGVideoDecoder::Close()
{
    context_.reset();
    intraOnly_ = false;
    constantRate_ = false;
    releasePool();
    seat_.Leave();
    nalLengthBytes_ = 0;
    skipPacket_ = false;
    drainSent_ = false;
}

void FFMPEGVideoDecoder::releasePool()
{
    // After the decoder: the pictures it still held have gone back to the pool.
    if (pool_)
        pool_->Release();
    pool_ = nullptr;
}

size_t FFMPEGVideoDecoder::GetPictureBlockCount() const
{
    return pool_ ? pool_->GetBlockCount() : 0;
}

void FFMPEGVideoDecoder::Flush()
{
    if (context_)
        avcodec_flush_buffers(context_.get());
    drainSent_ = false;
}

int FFMPEGVideoDecoder::GetGopSize() const
{
    return context_ && context_->gop_size > 0 ? context_->gop_size : 10;
}

int FFMPEGVideoDecoder::GetThreadCount() const
{
    return context_ ? context_->thread_count : 0;
}

bool FFMPEGVideoDecoder::UsesSliceThreads() const
{
    return context_ && (context_->active_thread_type & FF_THREAD_SLICE) && context_->thread_count > 1;
}

bool FFMPEGVideoDecoder::GetTimeBase(int& numerator, int& denominator) const
{
    if (!context_)
        return false;
    numerator = context_->time_base.num;
    denominator = context_->time_base.den;
    return true;
}

void FFMPEGVideoDecoder::ForgetLastPacketPts()
{
    lastPacketPts_ = AV_NOPTS_VALUE;
}

bool FFMPEGVideoDecoder::AllocatePictures(bool forceRGBA)
{
    ReleasePictures();
    decoded_.reset(av_frame_alloc());
    received_.reset(av_frame_alloc());
    if (!decoded_ || !received_)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"FFMPEG: Could not allocate frame for file %ls",
                       fileName_.c_str());
        ReleasePictures();
        return false;
    }
    if (!stream_)
        return false;
    // While an on-demand decoder is closed the stream's parameters describe its pictures.
    const AVCodecParameters* parameters = stream_->codecpar;
    const AVPixelFormat source =
        context_ ? context_->pix_fmt : static_cast<AVPixelFormat>(parameters->format);
    bool uyvy = false;
    if (!forceRGBA)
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
    const AVPixFmtDescriptor* described = source == AV_PIX_FMT_NONE ? nullptr : av_pix_fmt_desc_get(source);
    opaquePictures_ = described && !(described->flags & AV_PIX_FMT_FLAG_ALPHA);
    width_ = context_ ? context_->width : parameters->width;
    height_ = context_ ? context_->height : parameters->height;
    outputRowBytes_ = ((outputBitsPerPixel_ / 8) * width_ + 31) & ~31;
    // A stream that does not tell its pixel format gets its scaler at the first picture.
    if (source == AV_PIX_FMT_NONE)
        return true;
    scaler_.reset(sws_getContext(width_, height_, source, width_, height_,
                                 static_cast<AVPixelFormat>(outputPixelFormat_), FFMPEG::ScalerFlags(source),
                                 nullptr, nullptr, nullptr));
    return scaler_ != nullptr;
}

void FFMPEGVideoDecoder::ReleasePictures()
{
    scaler_.reset();
    decoded_.reset();
    received_.reset();
}

bool FFMPEGVideoDecoder::NextPicture(PacketReader& reader, FFMPEGPlayerStatistics& statistics,
                                     int64_t& streamTime, bool& endOfInput)
{
    endOfInput = false;
    if (!context_ || !decoded_ || !received_)
        return false;
    if (!packet_)
    {
        packet_.reset(av_packet_alloc());
        if (!packet_)
            return false;
    }
    statistics.StartDecode();

    AVCodecContext* context = context_.get();
    AVPacket* packet = packet_.get();
    bool picture = false;
    int64_t time = 0;
    for (;;)
    {
        // A packet can hold several pictures and the decoder may hold some back: take what it has
        // before giving it more.
        const int received = avcodec_receive_frame(context, received_.get());
        if (received == 0)
        {
            av_frame_unref(decoded_.get());
            av_frame_move_ref(decoded_.get(), received_.get());
            statistics.CountDecodedPicture();
            if (decoded_->best_effort_timestamp != AV_NOPTS_VALUE)
                time = decoded_->best_effort_timestamp;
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
            lastPacketPts_ = packet->pts;
            if (packetsSinceSeek_ == 0 && !(packet->flags & AV_PKT_FLAG_KEY))
                seekBackByGop_ = true;
            ++packetsSinceSeek_;
            if (intraOnly_ && skipPacket_)
            {
                // No picture is made from another: one not shown is never decoded.
                statistics.CountSkippedPicture();
                av_packet_unref(packet);
                packetBytesLeft_ = 0;
                continue;
            }
            if (nalLengthBytes_ > 0)
                context->skip_frame = skipPacket_ ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
            const int sent = avcodec_send_packet(context, packet);
            if (sent == AVERROR(EAGAIN))
                continue;
            if (sent >= 0 && skipPacket_)
                statistics.CountSkippedPicture();
            if (sent < 0 && !decodeErrorLogged_)
            {
                char text[64];
                av_strerror(sent, text, sizeof(text));
                Trace::UserLog(__FILE_NAME__, __LINE__, L"FFMPEG: cannot decode a picture of file %ls (%s)",
                               fileName_.c_str(), text);
                decodeErrorLogged_ = true;
            }
            av_packet_unref(packet);
            packetBytesLeft_ = 0;
            continue;
        }

        av_packet_unref(packet);
        if (reader.ReadPacket(packet) < 0)
        {
            if (drainSent_)
            {
                endOfInput = true;
                break;
            }
            // The end of input lets the decoder give out the pictures it still holds.
            avcodec_send_packet(context, nullptr);
            drainSent_ = true;
            continue;
        }
        if (packet->stream_index != stream_->index)
        {
            av_packet_unref(packet);
            continue;
        }
        if (packet->dts != AV_NOPTS_VALUE)
            time = packet->dts;
        else if (lastPacketPts_ != AV_NOPTS_VALUE)
            time = lastPacketPts_;
        else
            time = 0;
        packetBytesLeft_ = packet->size > 0 ? packet->size : 0;
        // Asked once per packet, before it is first sent.
        skipPacket_ =
            packetBytesLeft_ > 0 && packet->pts != AV_NOPTS_VALUE &&
            (intraOnly_ || (nalLengthBytes_ > 0 && IsNonReferencePicture(packet, nalLengthBytes_))) &&
            reader.MaySkipPicture(packet->pts);
        if (packetBytesLeft_ == 0)
            av_packet_unref(packet);
    }
    av_packet_unref(packet);
    packetBytesLeft_ = 0;
    streamTime = time;
    return picture;
}

bool FFMPEGVideoDecoder::Convert(const AVFrame* picture, unsigned char* buffer)
{
    if (!picture || !picture->data[0] || !buffer)
        return false;
    // A stream may change its picture format or size midway: the scaler follows the picture, and
    // the output keeps its own size.
    scaler_.reset(sws_getCachedContext(scaler_.release(), picture->width, picture->height,
                                       static_cast<AVPixelFormat>(picture->format), width_, height_,
                                       static_cast<AVPixelFormat>(outputPixelFormat_),
                                       FFMPEG::ScalerFlags(picture->format), nullptr, nullptr, nullptr));
    if (!scaler_)
        return false;
    FFMPEG::UsePictureColours(scaler_.get(), picture);
    uint8_t* planes[4] = {buffer, nullptr, nullptr, nullptr};
    int lines[4] = {outputRowBytes_, 0, 0, 0};
    sws_scale(scaler_.get(), picture->data, picture->linesize, 0, picture->height, planes, lines);
    return true;
}
