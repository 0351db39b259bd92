/*
 * Accepts FILETYPE_PNG alone, so a caller can choose it by type and then have CreateSource
 * allocate the source.
 */
#pragma once

#include "Services/VisualSources/VisualHandler.h"

// Opens PNG pictures as still images.
class PNGLoader : public VisualHandler
{
public:
    VisualSource* CreateSource(const Path& path) const override;
    bool HandleType(ZelFileType type) const override { return type == FILETYPE_PNG; }
    int32_t GetFourCC() const override;
    const wchar_t* GetName() const override { return L"PNG Loader"; }
};
