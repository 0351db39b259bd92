#pragma once

#include "GPU/Common/Vector2DI.h"

#include <cstdint>

namespace TQ
{
class TQVirtualScreen;
struct SWControlPoint;
} // namespace TQ

// What a selectable item of the mapping is.
enum ItemType : int32_t
{
    ItemType_OutputGroup = 0,
    ItemType_Output = 1,
    ItemType_VirtualScreenOutput = 2,
    ItemType_VirtualScreenSampling = 3,
};

// One selectable item, copied by value everywhere (selection, editors, commands, tree).
struct ItemIDInfo
{
    uint32_t itemID = 0;
    // The output group holding the item; 0 for a group.
    uint32_t parentID = 0;
    ItemType itemType = ItemType_OutputGroup;
    // Set by the editors when the hit item was already selected as the press began.
    bool wasSelected = false;
    // For virtual screens the screen itself (borrowed), otherwise null.
    TQ::TQVirtualScreen* virtualScreen = nullptr;
};

// One selected control point of a warp grid.
struct ItemControlPointInfo
{
    // Row (x) and column (y) in the grid's control-point array.
    GPU::Vector2DI gridIndex{0, 0};
    TQ::SWControlPoint* controlPoint = nullptr;
};
