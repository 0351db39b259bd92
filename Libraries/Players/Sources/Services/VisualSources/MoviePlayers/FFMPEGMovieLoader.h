#pragma once

#include "Services/VisualSources/VisualHandler.h"

// The FFmpeg movie handler ("FFMG"): movies, animated GIFs and audio files (whose cover picture,
// when there is one, is their video).
class FFMPEGMovieLoader : public VisualHandler
{
public:
    FFMPEGMovieLoader(bool multiThreaded, bool acceptMpeg2AndMpeg4);

    VisualSource* CreateSource(const Path& path) const override;
    bool HandleType(ZelFileType type) const override;
    int32_t GetFourCC() const override;
    const wchar_t* GetName() const override { return L"FFMPEG Movie Loader"; }

    // The maker the handler registry takes (SourceHandlerFactory::SetMovieLoaderMaker).
    static VisualHandler* Make(bool multiThreaded, bool acceptMpeg2AndMpeg4);
    // Hands the maker to the registry; call before VisualSourceService::Boot.
    static void Register();

private:
    bool multiThreaded_;
    bool acceptMpeg2AndMpeg4_;
};
