#pragma once

#include <string>

// The number of a control's help region: 1 to 184 have texts, any other number none.
using ContextHelpRegion = int;

// The two help texts of a region: a short tooltip and the paragraph shown in the information zone.
// Fixed tables, no state; any thread.
class ContextHelpProvider
{
public:
    // Empty for region 1 (the matrix cell, whose tooltip would hide the cell) and unknown regions.
    static std::wstring GetToolTip(ContextHelpRegion region);
    static std::wstring GetRegionText(ContextHelpRegion region);

    static constexpr ContextHelpRegion kFirstRegion = 1;
    static constexpr ContextHelpRegion kLastRegion = 184;
};
