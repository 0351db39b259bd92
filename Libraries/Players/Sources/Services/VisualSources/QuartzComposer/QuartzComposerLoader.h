#pragma once

#include "Services/VisualSources/VisualHandler.h"

// The handler of composition files.
class QuartzComposerLoader : public VisualHandler
{
public:
    VisualSource* CreateSource(const Path& path) const override;
    bool HandleType(ZelFileType type) const override { return type == FILETYPE_COMPOSITION; }
    // "QTZ_" with the first character in the lowest byte.
    int32_t GetFourCC() const override { return 0x5F5A5451; }
    const wchar_t* GetName() const override { return L"Quartz Composer Movie Loader"; }
};
