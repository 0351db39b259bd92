/*
 * Maps a position and size in [0,1] to a rectangle on a background picture, and drags back to
 * values. Init supplies the picture sizes and starting values; the setters and DragStep then
 * change the values and call update, which refreshes the corners that painting and HitTest use.
 */
#include "UIBase/Widgets/PositionLayout.h"

#include "UIBase/Widgets/EditorValues.h"

void PositionLayout::Init(GPU::Vector2DI background, GPU::Vector2DI sizer)
{
    background_ =
        background.x > 0 && background.y > 0 ? background : GPU::Vector2DI(kDefaultWidth, kDefaultHeight);
    sizerSize_ = sizer.x > 0 && sizer.y > 0 ? sizer : GPU::Vector2DI(kDefaultSizer, kDefaultSizer);
    position_ = GPU::Vector2DF(0.75f, 0.75f);
    size_ = GPU::Vector2DF(1.0f, 1.0f);
    update();
}

void PositionLayout::SetLayerPosition(const GPU::Vector2DF& position)
{
    position_ = GPU::Vector2DF(EditorValues::Unit(position.x), EditorValues::Unit(position.y));
    update();
}

void PositionLayout::SetLayerSize(const GPU::Vector2DF& size)
{
    size_ = GPU::Vector2DF(EditorValues::Unit(size.x), EditorValues::Unit(size.y));
    update();
}

void PositionLayout::update()
{
    const float bw = static_cast<float>(background_.x);
    const float bh = static_cast<float>(background_.y);
    // Size 1 covers a third of the background, and the minimum of 8 × 6 keeps a tiny layer visible
    // and grabbable.
    int w = static_cast<int>(bw * size_.x / 3.0f);
    int h = static_cast<int>(bh * size_.y / 3.0f);
    if (w <= 7)
        w = 8;
    if (h <= 5)
        h = 6;
    rectSize_ = GPU::Vector2DI(w, h);
    // Position runs the centre from 1/6 to 5/6 of the picture, so a full-size rectangle just
    // touches the edges at 0 and 1. On 96 × 72 with position 0.75 and size 1, the 32 × 24
    // rectangle has its corner at (48, 36).
    rectCorner_ = GPU::Vector2DI(
        static_cast<int>((position_.x * 0.6666667f + 0.16666667f) * bw - static_cast<float>(w / 2)),
        static_cast<int>((position_.y * 0.6666667f + 0.16666667f) * bh - static_cast<float>(h / 2)));
    sizerCorner_ = rectCorner_ + rectSize_;
}

PositionLayout::Drag PositionLayout::HitTest(int x, int y) const
{
    Drag drag = None;
    if (EditorValues::Inside(x, y, rectCorner_, rectSize_))
        drag = Move;
    if (EditorValues::Inside(x, y, sizerCorner_, sizerSize_))
        drag = Resize;
    return drag;
}

bool PositionLayout::DragStep(Drag drag, int dx, int dy)
{
    if (drag == None || background_.x <= 0 || background_.y <= 0)
        return false;
    // The factor 1.5 undoes the 2/3 in update, so a moved rectangle keeps pace with the mouse.
    const float sx = static_cast<float>(dx) / static_cast<float>(background_.x) * 3.0f * 0.5f;
    const float sy = static_cast<float>(dy) / static_cast<float>(background_.y) * 3.0f * 0.5f;
    if (sx == 0.0f && sy == 0.0f)
        return false;
    if (drag == Move)
    {
        position_.x += sx;
        position_.y += sy;
    }
    else
    {
        const GPU::Vector2DF old = size_;
        size_.x = EditorValues::Unit(size_.x + sx);
        size_.y = EditorValues::Unit(size_.y + sy);
        // A quarter of the size change moves the centre by half the growth, which holds the
        // top-left corner still. Using the clamped change stops the rectangle drifting once the
        // size is at its limit.
        position_.x += (size_.x - old.x) * 0.25f;
        position_.y += (size_.y - old.y) * 0.25f;
    }
    position_.x = EditorValues::Unit(position_.x);
    position_.y = EditorValues::Unit(position_.y);
    update();
    return true;
}
