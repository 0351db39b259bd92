/*
 * Maps four keystone corners, each confined to its own quarter of the unit square, to handle
 * points in a window, and turns mouse drags back into corner values. SetCorner and DragStep both
 * pass the value through Confine and then call Update, so the points that HitTest reads follow the
 * corners.
 */
#include "UIBase/Widgets/KeystoneLayout.h"

#include "UIBase/Widgets/EditorValues.h"

void KeystoneLayout::Init(GPU::Vector2DI handle)
{
    handle_ = handle.x > 0 && handle.y > 0 ? handle : GPU::Vector2DI(kDefaultHandle, kDefaultHandle);
}

GPU::Vector2DF KeystoneLayout::Confine(Corner corner, const GPU::Vector2DF& value)
{
    const bool right = corner == TopRight || corner == BottomRight;
    const bool bottom = corner == BottomLeft || corner == BottomRight;
    return GPU::Vector2DF(EditorValues::Clamp(value.x, right ? 0.5f : 0.0f, right ? 1.0f : 0.5f),
                          EditorValues::Clamp(value.y, bottom ? 0.5f : 0.0f, bottom ? 1.0f : 0.5f));
}

void KeystoneLayout::SetCorner(Corner corner, const GPU::Vector2DF& value)
{
    if (corner < TopLeft || corner > BottomRight)
        return;
    corners_[corner - 1] = Confine(corner, value);
    Update(window_);
}

void KeystoneLayout::Update(GPU::Vector2DI window)
{
    window_ = window;
    // The unit square is drawn with a margin of 5% on each side: in a window 400 wide, 0 lies at
    // 20, 0.5 at 200 and 1 at 380.
    for (int i = 0; i < 4; ++i)
        points_[i] =
            GPU::Vector2DI(static_cast<int>((corners_[i].x * 0.9f + 0.05f) * static_cast<float>(window.x)),
                           static_cast<int>((corners_[i].y * 0.9f + 0.05f) * static_cast<float>(window.y)));
}

KeystoneLayout::Corner KeystoneLayout::HitTest(int x, int y) const
{
    const int hw = handle_.x / 2;
    const int hh = handle_.y / 2;
    // Handles can overlap near the middle, where the quarters meet; the first in corner order then
    // wins.
    for (int i = 0; i < 4; ++i)
    {
        const GPU::Vector2DI p = points_[i];
        if (p.x - hw <= x && x <= p.x + hw && p.y - hh <= y && y <= p.y + hh)
            return static_cast<Corner>(TopLeft + i);
    }
    return None;
}

bool KeystoneLayout::DragStep(Corner corner, int dx, int dy)
{
    if (corner < TopLeft || corner > BottomRight || window_.x <= 0 || window_.y <= 0)
        return false;
    // The inverse of the scale in Update, so the handle keeps up with the pointer: 36 pixels in a
    // window 400 wide are 36 / 360 = 0.1.
    const float sx = static_cast<float>(dx) / (static_cast<float>(window_.x) * 0.9f);
    const float sy = static_cast<float>(dy) / (static_cast<float>(window_.y) * 0.9f);
    if (sx == 0.0f && sy == 0.0f)
        return false;
    GPU::Vector2DF& c = corners_[corner - 1];
    // A left corner at x = 0.45 moved by 0.1 stops at 0.5; the step still counts as done and
    // returns true.
    c = Confine(corner, GPU::Vector2DF(c.x + sx, c.y + sy));
    Update(window_);
    return true;
}
