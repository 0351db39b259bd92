#pragma once

#include "Services/VisualSources/VisualHandler.h"

// The handler of the text movies our own text renderer draws: the ".swf" files of the text library
// folder ("res:texts") and movies named by the subtitle rule ("..._subtitle_<font>_<layout>_...").
// It stands before the hosted Flash player, which gets every other movie.
class TextMovieLoader : public VisualHandler
{
public:
    VisualSource* CreateSource(const Path& path) const override;
    bool HandleType(ZelFileType type) const override { return type == FILETYPE_FLASH; }
    // "TXM_" with the first character in the lowest byte.
    int32_t GetFourCC() const override { return 0x5F4D5854; }
    const wchar_t* GetName() const override { return L"Text Movie Loader"; }

    static bool IsTextMovie(const Path& path);
};
