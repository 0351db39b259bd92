/*
 * Accepts FILETYPE_GIF alone, so a caller can choose it by type and then have CreateSource
 * allocate the source.
 */
#pragma once

#include "Services/VisualSources/VisualHandler.h"

// Opens GIF pictures as still images.
class GIFLoader : public VisualHandler
{
public:
    VisualSource* CreateSource(const Path& path) const override;
    bool HandleType(ZelFileType type) const override { return type == FILETYPE_GIF; }
    int32_t GetFourCC() const override;
    const wchar_t* GetName() const override { return L"GIF Loader"; }
};
