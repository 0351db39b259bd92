#pragma once

#include <cstdint>

#include "Framework/FileType.h"

class Path;
class VisualSource;

// The file kind of a path, as Path::GetFileType gives it.
using ZelFileType = FileType;

// A loader: turns a path of the kinds it accepts into a new, uninitialised source.
class VisualHandler
{
public:
    virtual ~VisualHandler() = default;
    // Null when it cannot make one; the caller owns the source.
    virtual VisualSource* CreateSource(const Path& path) const = 0;
    virtual bool HandleType(ZelFileType type) const = 0;
    virtual int32_t GetFourCC() const = 0;
    virtual const wchar_t* GetName() const = 0;
};
