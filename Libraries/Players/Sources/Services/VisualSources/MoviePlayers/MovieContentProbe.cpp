#include "Services/VisualSources/MoviePlayers/MovieContentProbe.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "Framework/FileType.h"
#include "Services/VisualSources/MoviePlayers/FFMPEGHandles.h"
#include "System/StringService.h"
#include "System/SysFileSystem.h"

namespace
{
// What FFmpeg's own guess reads first; the streams are then looked for in at most this much.
constexpr size_t kProbeBytes = 64 * 1024;
constexpr const char* kStreamProbeBytes = "4000000";
constexpr const char* kStreamProbeMicroseconds = "2000000";

// Demuxers that are no movie containers even when FFmpeg makes video of what they read: still
// pictures (the picture loaders' business), playlists and lists that name further files or
// addresses, text drawn as a terminal screen, and bare coded streams that carry no times of their
// own (the players could neither place nor seek their pictures).
const char* const kNotMovies[] = {"image2",     "image2pipe", "hls",       "dash",       "concat",
                                  "sdp",        "rtp",        "rtsp",      "imf",        "webm_dash_manifest",
                                  "ffmetadata", "tty",        "bin",       "xbin",       "adf",
                                  "idf",        "h261",       "h263",      "h264",       "hevc",
                                  "cavsvideo",  "avs2",       "avs3",      "vc1",        "dirac",
                                  "dnxhd",      "m4v",        "mjpeg",     "mjpeg_2000", "ingenient",
                                  "rawvideo",   "vvc",        "mpegvideo", "obu"};

bool IsMovieDemuxer(const AVInputFormat& format)
{
    if (format.flags & AVFMT_NOFILE)
        return false;
    // A demuxer name may list several ("mov,mp4,m4a,3gp,3g2,mj2").
    const std::string names = format.name ? format.name : "";
    size_t at = 0;
    while (at <= names.size())
    {
        const size_t comma = names.find(',', at);
        const std::string name =
            names.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        if (name.size() > 5 && name.compare(name.size() - 5, 5, "_pipe") == 0)
            return false;
        for (const char* excluded : kNotMovies)
            if (name == excluded)
                return false;
        if (comma == std::string::npos)
            break;
        at = comma + 1;
    }
    return true;
}

// FFmpeg's guess from the first bytes alone (the name is left out: the extension said nothing).
const AVInputFormat* GuessDemuxer(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return nullptr;
    std::vector<unsigned char> bytes(kProbeBytes + AVPROBE_PADDING_SIZE, 0);
    const size_t read = std::fread(bytes.data(), 1, kProbeBytes, file);
    std::fclose(file);
    if (read == 0)
        return nullptr;
    AVProbeData probe{};
    probe.filename = "";
    probe.buf = bytes.data();
    probe.buf_size = static_cast<int>(read);
    int score = 0;
    const AVInputFormat* format = av_probe_input_format3(&probe, 1, &score);
    return format && score > AVPROBE_SCORE_RETRY ? format : nullptr;
}

bool HasVideo(const std::string& path, const AVInputFormat& format)
{
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "probesize", kStreamProbeBytes, 0);
    av_dict_set(&options, "analyzeduration", kStreamProbeMicroseconds, 0);
    AVFormatContext* opened = nullptr;
    const int status = avformat_open_input(&opened, path.c_str(), &format, &options);
    av_dict_free(&options);
    if (status != 0)
        return false;
    FFMPEG::FormatContext context(opened);
    if (avformat_find_stream_info(context.get(), nullptr) < 0)
        return false;
    for (unsigned i = 0; i < context->nb_streams; ++i)
    {
        const AVStream* stream = context->streams[i];
        const AVCodecParameters* parameters = stream->codecpar;
        if (parameters->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC) && parameters->width > 0 &&
            parameters->height > 0 && avcodec_find_decoder(parameters->codec_id))
            return true;
    }
    return false;
}
} // namespace

int MovieContentProbe::FileTypeOf(const wchar_t* path)
{
    if (!path || !*path)
        return FILETYPE_UNKNOWN;
    std::string narrow;
    if (!StringService::Native_to_MultiByte(path, narrow))
        narrow = StringService::Convert(path);
    // A pipe or a device would block the reader or never end.
    struct stat info;
    if (stat(narrow.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0)
        return FILETYPE_UNKNOWN;
    const AVInputFormat* format = GuessDemuxer(narrow);
    if (!format || !IsMovieDemuxer(*format))
        return FILETYPE_UNKNOWN;
    return HasVideo(narrow, *format) ? FILETYPE_MPEG : FILETYPE_UNKNOWN;
}

void MovieContentProbe::Install()
{
    SysFileSystem::SetContentProbe(&MovieContentProbe::FileTypeOf);
}
