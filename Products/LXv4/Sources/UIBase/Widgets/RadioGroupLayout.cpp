/*
 * Places radio items one after another, each from the corner and size of the one before, and
 * answers size and hit questions from the stored rectangles. Init must come before AddItem, which
 * uses its values at once and never moves earlier items.
 */
#include "UIBase/Widgets/RadioGroupLayout.h"

#include "UIBase/Widgets/EditorValues.h"

void RadioGroupLayout::Init(int itemSize, int margin, bool vertical)
{
    itemSize_ = itemSize;
    margin_ = margin;
    vertical_ = vertical;
}

int RadioGroupLayout::AddItem(int value, GPU::Vector2DI skinSize)
{
    Item item;
    item.value = value;
    item.size = skinSize;
    // One zero dimension is enough to replace both with the item size.
    if (item.size.x == 0 || item.size.y == 0)
        item.size = GPU::Vector2DI(itemSize_, itemSize_);
    if (items_.empty())
        item.corner = GPU::Vector2DI(margin_, margin_);
    else
    {
        const Item& previous = items_.back();
        // In a row with margin 4 and items of 20 x 20, the corners are (4, 4) and (28, 4), and the
        // window size is 52 x 28.
        item.corner = vertical_ ? GPU::Vector2DI(margin_, previous.corner.y + previous.size.y + margin_)
                                : GPU::Vector2DI(previous.corner.x + previous.size.x + margin_, margin_);
    }
    items_.push_back(item);
    return GetCount() - 1;
}

GPU::Vector2DI RadioGroupLayout::ComputeWindowSize() const
{
    if (items_.empty())
        return GPU::Vector2DI(0, 0);
    const Item& last = items_.back();
    return GPU::Vector2DI(last.corner.x + last.size.x + margin_, last.corner.y + last.size.y + margin_);
}

std::vector<int> RadioGroupLayout::ItemsAt(int x, int y) const
{
    std::vector<int> hits;
    for (int i = 0; i < GetCount(); ++i)
    {
        const Item& item = items_[i];
        if (EditorValues::Inside(x, y, item.corner, item.size))
            hits.push_back(i);
    }
    return hits;
}

int RadioGroupLayout::HoveredItem(int x, int y) const
{
    if (items_.empty())
        return -1;
    const std::vector<int> hits = ItemsAt(x, y);
    // On a shared edge the earlier item wins.
    return hits.empty() ? 0 : hits.front();
}
