#pragma once

#include <vector>

#include "GPU/Common/Vector2DI.h"

// Where the items of a radio group lie, free of painting: items in a row or a column, with a margin
// before, between and after them, each as large as its skins or the item size; the group's size;
// the items under a click and the item under the pointer. GUI thread only.
class RadioGroupLayout
{
public:
    struct Item
    {
        int value = 0;
        GPU::Vector2DI corner;
        GPU::Vector2DI size;
    };

    void Init(int itemSize, int margin, bool vertical);
    // The skin size (0 × 0 without skins takes the item size); returns the new item's index.
    int AddItem(int value, GPU::Vector2DI skinSize);

    int GetCount() const { return static_cast<int>(items_.size()); }
    const Item& GetItem(int index) const { return items_[index]; }
    // (0, 0) without items; else the last item's far corner plus the margin.
    GPU::Vector2DI ComputeWindowSize() const;
    // Every item whose rectangle holds the point (edges included), in item order: a point on the
    // shared edge of two touching items is on both.
    std::vector<int> ItemsAt(int x, int y) const;
    // The item whose help the pointer shows: the first under it, else the first item; -1 for a
    // group without items.
    int HoveredItem(int x, int y) const;

private:
    bool vertical_ = false;
    int itemSize_ = -1;
    int margin_ = -1;
    std::vector<Item> items_;
};
