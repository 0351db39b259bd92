#include "Services/VisualSources/MoviePlayers/FFMPEGMovieLoader.h"

extern "C"
{
#include <libavutil/log.h>
}

#include "Framework/Path.h"
#include "Framework/FourCC.h"
#include "Services/AudioService.h"
#include "Services/VisualSources/MoviePlayers/FFMPEGMoviePlayerWithAudio.h"
#include "Services/VisualSources/MoviePlayers/MovieContentProbe.h"
#include "SystemAdapters/OSX/SourceHandlerFactory.h"

FFMPEGMovieLoader::FFMPEGMovieLoader(bool multiThreaded, bool acceptMpeg2AndMpeg4)
    : multiThreaded_(multiThreaded), acceptMpeg2AndMpeg4_(acceptMpeg2AndMpeg4)
{
    // Registration and the global lock manager no longer exist in this FFmpeg; only the log level
    // is left to set. Damaged files would otherwise flood the terminal.
    av_log_set_level(AV_LOG_FATAL);
}

VisualSource* FFMPEGMovieLoader::CreateSource(const Path& path) const
{
    AudioService* audio = AudioService::Instance();
    if (audio && audio->IsOutputEnabled())
        return new FFMPEGMoviePlayerWithAudio(path.GetPath(), multiThreaded_, acceptMpeg2AndMpeg4_);
    return new FFMPEGMoviePlayer(path.GetPath(), multiThreaded_, acceptMpeg2AndMpeg4_);
}

bool FFMPEGMovieLoader::HandleType(ZelFileType type) const
{
    switch (type)
    {
    case FILETYPE_GIF:
    case FILETYPE_AVI:
    case FILETYPE_QUICKTIME:
    case FILETYPE_MPEG:
    case FILETYPE_WINDOWSMEDIA:
    case FILETYPE_MP3:
    case FILETYPE_FLAC:
    case FILETYPE_WAV:
    case FILETYPE_AIFF:
    case FILETYPE_APE:
        return true;
    default:
        return false;
    }
}

int32_t FFMPEGMovieLoader::GetFourCC() const
{
    return MakeFourCC("FFMG");
}

VisualHandler* FFMPEGMovieLoader::Make(bool multiThreaded, bool acceptMpeg2AndMpeg4)
{
    return new FFMPEGMovieLoader(multiThreaded, acceptMpeg2AndMpeg4);
}

void FFMPEGMovieLoader::Register()
{
    SourceHandlerFactory::SetMovieLoaderMaker(MakeFourCC("FFMG"), &FFMPEGMovieLoader::Make);
    // Movies whose extension the file-type table does not know are told by their content.
    MovieContentProbe::Install();
}
