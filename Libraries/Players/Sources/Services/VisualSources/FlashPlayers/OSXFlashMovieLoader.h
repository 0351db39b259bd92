#pragma once

#include "Services/VisualSources/VisualHandler.h"

// The handler of Flash movies (".swf", file kind 10): a hosted movie player on the path's canonical
// form.
class OSXFlashMovieLoader : public VisualHandler
{
public:
    VisualSource* CreateSource(const Path& path) const override;
    bool HandleType(ZelFileType type) const override { return type == FILETYPE_FLASH; }
    // "SWF_" with the first character in the lowest byte.
    int32_t GetFourCC() const override { return 0x5F465753; }
    const wchar_t* GetName() const override { return L"Netscape Flash Movie Loader"; }
};
