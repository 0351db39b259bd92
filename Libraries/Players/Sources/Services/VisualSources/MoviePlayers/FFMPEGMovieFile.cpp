/*
 * Opens a movie container, picks its video stream, decides whether the player takes it, and
 * measures its timing. Open comes first, then FindVideoStream, whose index the stream checks, the
 * time conversion and the packet reading all rely on. The timing methods share the container's
 * single read position: reading a start time or measuring a length seeks and consumes packets, so
 * neither may run in the middle of playback. Stream times become microseconds in ToMicroseconds
 * before they are compared with the start or the container's duration.
 */
#include "Services/VisualSources/MoviePlayers/FFMPEGMovieFile.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

#include "Framework/Trace.h"
#include "System/StringService.h"

namespace
{
bool IsOneOf(AVCodecID id, std::initializer_list<AVCodecID> ids)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

std::wstring ErrorText(int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof(text));
    return StringService::Convert(std::string(text));
}

std::wstring CodecName(AVCodecID id)
{
    const char* name = avcodec_get_name(id);
    return name ? StringService::Convert(std::string(name)) : std::wstring(L"unknown");
}
} // namespace

bool FFMPEGMovieFile::Open(const std::wstring& fileName, std::wstring& reason)
{
    // A file already open stays open and the name is ignored; another file needs Close first.
    if (context_)
        return true;
    std::string narrow;
    if (!StringService::Native_to_MultiByte(fileName, narrow))
        narrow = StringService::Convert(fileName);
    // The handle takes ownership only after success, since a failed avformat_open_input leaves
    // nothing to close.
    AVFormatContext* opened = nullptr;
    const int error = avformat_open_input(&opened, narrow.c_str(), nullptr, nullptr);
    if (error != 0)
    {
        reason = L"FFmpeg cannot open the file (" + ErrorText(error) + L")";
        return false;
    }
    context_.reset(opened);
    const int found = avformat_find_stream_info(context_.get(), nullptr);
    if (found < 0)
    {
        reason = L"FFmpeg finds no stream information (" + ErrorText(found) + L")";
        return false;
    }
    return true;
}

void FFMPEGMovieFile::Close()
{
    videoStreamIndex_ = -1;
    context_.reset();
}

int FFMPEGMovieFile::FindVideoStream()
{
    // FFmpeg reports a missing stream as a negative error code; the next line folds all of these
    // into -1.
    const int best =
        context_ ? av_find_best_stream(context_.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0) : -1;
    videoStreamIndex_ = best >= 0 ? best : -1;
    return videoStreamIndex_;
}

AVStream* FFMPEGMovieFile::GetVideoStream() const
{
    return context_ && videoStreamIndex_ >= 0 ? context_->streams[videoStreamIndex_] : nullptr;
}

int FFMPEGMovieFile::GetAudioStream() const
{
    if (!context_)
        return -1;
    const bool avi =
        context_->iformat && context_->iformat->name && std::strncmp(context_->iformat->name, "avi", 3) == 0;
    for (unsigned i = 0; i < context_->nb_streams; ++i)
    {
        const AVStream* stream = context_->streams[i];
        if (stream->codecpar->codec_type != AVMEDIA_TYPE_AUDIO ||
            stream->codecpar->ch_layout.nb_channels <= 0)
            continue;
        // The search ends here instead of going on to the next stream: an AVI whose first usable
        // audio stream lacks an index counts as having no audio.
        if (avi && avformat_index_get_entries_count(stream) <= 0)
            return -1;
        return static_cast<int>(i);
    }
    return -1;
}

int64_t FFMPEGMovieFile::GetContainerDuration() const
{
    // FFmpeg keeps the container's duration in units of AV_TIME_BASE, which are microseconds, so
    // it needs no conversion.
    return !context_ || context_->duration == AV_NOPTS_VALUE ? 0 : context_->duration;
}

bool FFMPEGMovieFile::AcceptsStream(const AVCodec* decoder, std::wstring& reason) const
{
    const AVStream* stream = GetVideoStream();
    if (!stream)
    {
        reason = L"no video stream";
        return false;
    }
    const AVCodecParameters* parameters = stream->codecpar;
    if (parameters->width == 0 || parameters->height == 0)
    {
        reason = L"the video stream tells no picture size";
        return false;
    }
    if (!decoder)
    {
        reason = L"FFmpeg has no decoder for " + CodecName(parameters->codec_id);
        return false;
    }
    if (parameters->codec_id == AV_CODEC_ID_PRORES)
    {
        reason = L"ProRes movies are left to the platform's movie handler";
        return false;
    }
    return true;
}

bool FFMPEGMovieFile::AcceptsCodec(bool quickTime, bool acceptMpeg2AndMpeg4, std::wstring& reason) const
{
    const AVStream* stream = GetVideoStream();
    if (!stream)
    {
        reason = L"no video stream";
        return false;
    }
    const AVCodecID id = stream->codecpar->codec_id;
    if (quickTime &&
        !IsOneOf(id, {AV_CODEC_ID_MJPEG, AV_CODEC_ID_MJPEGB, AV_CODEC_ID_MPEG4, AV_CODEC_ID_RAWVIDEO,
                      AV_CODEC_ID_SVQ1, AV_CODEC_ID_SVQ3, AV_CODEC_ID_DVVIDEO, AV_CODEC_ID_H264,
                      AV_CODEC_ID_RPZA, AV_CODEC_ID_CINEPAK, AV_CODEC_ID_QTRLE, AV_CODEC_ID_PNG,
                      AV_CODEC_ID_DNXHD, AV_CODEC_ID_INDEO4, AV_CODEC_ID_HAP, AV_CODEC_ID_DXV}))
    {
        reason = CodecName(id) + L" in a QuickTime movie is left to the platform's movie handler";
        return false;
    }
    // This applies to QuickTime files as well: MPEG-4 passes the list above and is still refused
    // here when the switch is off.
    if (!acceptMpeg2AndMpeg4 && IsOneOf(id, {AV_CODEC_ID_MPEG2VIDEO, AV_CODEC_ID_MPEG4, AV_CODEC_ID_MSMPEG4V1,
                                             AV_CODEC_ID_MSMPEG4V2, AV_CODEC_ID_MSMPEG4V3}))
    {
        reason = CodecName(id) + L" video is switched off for this player";
        return false;
    }
    return true;
}

int64_t FFMPEGMovieFile::ToMicroseconds(int64_t streamTime) const
{
    const AVStream* stream = GetVideoStream();
    if (!stream)
        return streamTime;
    // With a time base of 1/90000, a stream time of 180000 gives 180000 * 1000000 / 90000 =
    // 2000000, or 2 s. av_rescale keeps the intermediate product from overflowing 64 bits.
    return av_rescale(streamTime, static_cast<int64_t>(stream->time_base.num) * 1000000,
                      stream->time_base.den);
}

bool FFMPEGMovieFile::ReadVideoTimestamp(bool untilEnd, int64_t lastPacketPts, int64_t& value)
{
    FFMPEG::Packet packet(av_packet_alloc());
    bool found = false;
    // The end of the file and a read error both end the loop; what was found until then still
    // counts.
    while (packet && av_read_frame(context_.get(), packet.get()) >= 0)
    {
        if (packet->stream_index == videoStreamIndex_)
        {
            // Presentation times: with B-frames the decode times run ahead of them by the
            // decoder's reorder delay, and a start taken from them would show every picture that
            // many frames early. The end is the latest picture, whichever packet carries it.
            int64_t time = AV_NOPTS_VALUE;
            if (packet->pts != AV_NOPTS_VALUE)
                time = packet->pts;
            else if (packet->dts != AV_NOPTS_VALUE)
                time = packet->dts;
            else
                time = lastPacketPts;
            // Packets timed 0, 3, 1, 2 give 3 with untilEnd, since a smaller time never replaces a
            // larger one, and 0 without it. The test of found lets the first time in whatever
            // value holds, so negative times work too.
            if (time != AV_NOPTS_VALUE && (!found || !untilEnd || time > value))
                value = time, found = true;
        }
        // The packet is reused for each read, so its data is released on every turn, for other
        // streams' packets too and before the break.
        av_packet_unref(packet.get());
        if (found && !untilEnd)
            break;
    }
    return found;
}

int64_t FFMPEGMovieFile::ReadStartTime(int64_t lastPacketPts)
{
    // Stream -1 makes the target a time in microseconds. The file is left just past the packet
    // that gave the time, not at its start.
    av_seek_frame(context_.get(), -1, 0, AVSEEK_FLAG_BACKWARD);
    int64_t start = 0;
    if (ReadVideoTimestamp(false, lastPacketPts, start))
        return ToMicroseconds(start);
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Could not read a start time pts...");
    return 0;
}

int FFMPEGMovieFile::MeasureLength(int64_t start, int64_t lastPacketPts, const std::function<void()>& flush,
                                   const std::wstring& fileName, int64_t& length, int32_t& durationMs)
{
    // 10,000 s past the start: the last key frame.
    if (av_seek_frame(context_.get(), -1, start + 10000000000LL, AVSEEK_FLAG_BACKWARD) < 0)
    {
        durationMs = 600000;
        return 1;
    }
    flush();
    int64_t last = 0;
    const bool measured = ReadVideoTimestamp(true, lastPacketPts, last);
    // Measuring has read to the end of the file, so without this seek the next read would find no
    // packets.
    const int result = av_seek_frame(context_.get(), -1, 0, AVSEEK_FLAG_BACKWARD);
    if (result < 0)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__,
                       L"Error in FFMPEG Movie Player: 2nd av_seek_frame returned %ld, file %ls",
                       static_cast<long>(result), fileName.c_str());
        return -1;
    }
    flush();
    length = 0;
    if (measured)
    {
        // Both values must be microseconds on the stream's clock: a last picture at 61 s and a
        // start at 1 s give a length of 60000000 and a duration of 60000 ms.
        length = ToMicroseconds(last) - start;
        durationMs = static_cast<int32_t>(length / 1000);
    }
    else if (context_->duration != AV_NOPTS_VALUE)
    {
        length = context_->duration;
        durationMs = static_cast<int32_t>(length / 1000);
    }
    else
    {
        durationMs = 1000;
    }
    return 0;
}

void FFMPEGMovieFile::ReadFrameRate(bool decoderTimeBase, int timeBaseNumerator, int timeBaseDenominator,
                                    int& numerator, int& denominator) const
{
    numerator = 0;
    denominator = 0;
    const AVStream* stream = GetVideoStream();
    if (stream)
    {
        const AVRational rate = stream->r_frame_rate;
        if (rate.num != 0 && rate.den != 0)
        {
            numerator = rate.num;
            denominator = rate.den;
        }
        else if (decoderTimeBase)
        {
            // Read as a rate on purpose: a time base of 1/25 is no rate at all.
            numerator = timeBaseNumerator;
            denominator = timeBaseDenominator;
        }
    }
    // The zero test must come before the divisions. They are whole-number divisions: 30000/1001
    // counts as 29 and is kept, 9/2 counts as 4 and becomes 120/1, and so does a time base of
    // 1/25, which counts as 0.
    if (!stream || denominator == 0 || numerator / denominator < 5 || numerator / denominator > 1000)
    {
        numerator = 120;
        denominator = 1;
    }
}
