#pragma once

#include <string>

// Appends ext to name unless name already ends with it (exact case): "show" and ".lx" give
// "show.lx", "show.lx" and "a.lx2.lx" stay, "show.LX" gives "show.LX.lx". An empty ext changes
// nothing.
inline void fixFileExtension(std::wstring& name, const std::wstring& ext)
{
    if (ext.empty())
        return;
    if (name.size() < ext.size() || name.compare(name.size() - ext.size(), ext.size(), ext) != 0)
        name += ext;
}
