/*
 * Turns three values and a mode into pixel positions for an editor, and mouse movement back into
 * values. Init fixes the sizes and must come first; after that each setter and each effective drag
 * step stores its values and calls update, which recomputes the cursors and the ramp shift
 * together. The getters and the hit test read those cached results, so a change that bypasses
 * update would leave the picture and the grab areas behind the values.
 */
#include "UIBase/Widgets/MaskingLayout.h"

#include <cmath>

#include "UIBase/Widgets/EditorValues.h"

void MaskingLayout::Init(GPU::Vector2DI controlSize, GPU::Vector2DI cursorSize)
{
    controlSize_ = controlSize;
    cursorSize_ = cursorSize;
    rampSize_ = GPU::Vector2DI(controlSize.x - 2 * cursorSize.x, controlSize.y - 2 * cursorSize.y);
    mode_ = ChrominancePass;
    position_ = 0.0f;
    width_ = 0.5f;
    smooth_ = 0.2f;
    update();
}

void MaskingLayout::SetPosition(float value)
{
    position_ = EditorValues::Unit(value);
    update();
}

void MaskingLayout::SetWidth(float value)
{
    width_ = EditorValues::Unit(value);
    update();
}

void MaskingLayout::SetSmooth(float value)
{
    smooth_ = EditorValues::Unit(value);
    update();
}

void MaskingLayout::SetMode(int mode)
{
    mode_ = mode;
    update();
}

// Places the upper cursors around the ramp's middle by width, and the lower ones k pixels further
// out by smooth. With a ramp 100 wide, cursors 8 wide, width 0.5 and smooth 0.2, h is 49.5, the
// upper cursors stand at x 24 and 82, k is 9 and the lower ones stand at 15 and 91.
void MaskingLayout::update()
{
    const float a = static_cast<float>(rampSize_.x - 1);
    const float h = a * 0.5f;
    cursors_[0] = GPU::Vector2DI(static_cast<int>(h - width_ * h), 0);
    cursors_[1] = GPU::Vector2DI(static_cast<int>(static_cast<float>(cursorSize_.x) + (width_ * h + h)), 0);
    const int k = static_cast<int>(h * smooth_);
    const int bottom = controlSize_.y - cursorSize_.y;
    cursors_[2] = GPU::Vector2DI(cursors_[0].x - k, bottom);
    cursors_[3] = GPU::Vector2DI(cursors_[1].x + k, bottom);
    // The hue ramp makes a full turn over the position range, the grey triangle only half a turn:
    // its middle then runs from black at 0 to white at 1 instead of returning to black.
    const float q = mode_ >= ChrominancePass ? position_ : position_ * 0.5f;
    rampShift_ = static_cast<int>(a * (1.0f - q));
}

int MaskingLayout::GetRampRotation() const
{
    // Without this test the modulo below could divide by zero.
    if (!HasRamp())
        return 0;
    const int w = rampSize_.x;
    const int r = (w / 2 + rampShift_) % w;
    return r < 0 ? r + w : r;
}

MaskingLayout::Drag MaskingLayout::HitTest(int x, int y) const
{
    // Cursors come before the ramp, and a lower index wins where cursors overlap. The cast relies
    // on the Drag values following the cursor order.
    for (int i = 0; i < 4; ++i)
        if (EditorValues::Inside(x, y, cursors_[i], cursorSize_))
            return static_cast<Drag>(TopLeft + i);
    if (EditorValues::Inside(x, y, GetRampOrigin(), rampSize_))
        return Ramp;
    return None;
}

bool MaskingLayout::DragStep(Drag drag, int dx, int dy)
{
    if ((dx == 0 && dy == 0) || drag == None || !HasRamp())
        return false;
    // A drag of 10 pixels on a 100-pixel ramp gives 0.15, so position moves by 0.15 and width or
    // smooth by 0.3.
    const float dxf = (static_cast<float>(dx) / static_cast<float>(rampSize_.x)) * 3.0f * 0.5f;
    switch (drag)
    {
    case TopLeft:
        width_ -= 2.0f * dxf;
        break;
    case TopRight:
        width_ += 2.0f * dxf;
        break;
    case BottomLeft:
        smooth_ -= 2.0f * dxf;
        break;
    case BottomRight:
        smooth_ += 2.0f * dxf;
        break;
    case Ramp:
        position_ -= dxf;
        break;
    default:
        break;
    }
    width_ = EditorValues::Unit(width_);
    // Width has priority: widening to 0.9 with smooth at 0.2 cuts smooth to 0.1.
    if (smooth_ < 0.0f)
        smooth_ = 0.0f;
    else if (smooth_ + width_ > 1.0f)
        smooth_ = 1.0f - width_;
    position_ = EditorValues::Unit(position_);
    update();
    return true;
}

MaskingLayout::SubTarget MaskingLayout::LearnTargetAt(int y, int height)
{
    if (y < height / 3)
        return WidthTarget;
    if (y < (2 * height) / 3)
        return CenterTarget;
    return SmoothTarget;
}

void MaskingLayout::HuePixel(int i, int width, unsigned char rgb[3])
{
    // Splits the ramp into six sectors; k is the sector and f the way through it. Pixel 15 of 60
    // gives 1.5, hence bytes 127, 255, 0. The initial r, g, b serve the last sector, which the
    // switch leaves to its default.
    const float a = (360.0f * static_cast<float>(i)) / static_cast<float>(width > 0 ? width : 1) / 60.0f;
    const int k = static_cast<int>(std::floor(a));
    const float f = a - static_cast<float>(k);
    float r = 1.0f, g = 0.0f, b = 1.0f - f;
    switch (k)
    {
    case 0:
        r = 1.0f, g = f, b = 0.0f;
        break;
    case 1:
        r = 1.0f - f, g = 1.0f, b = 0.0f;
        break;
    case 2:
        r = 0.0f, g = 1.0f, b = f;
        break;
    case 3:
        r = 0.0f, g = 1.0f - f, b = 1.0f;
        break;
    case 4:
        r = f, g = 0.0f, b = 1.0f;
        break;
    default:
        break;
    }
    rgb[0] = static_cast<unsigned char>(r * 255.0f);
    rgb[1] = static_cast<unsigned char>(g * 255.0f);
    rgb[2] = static_cast<unsigned char>(b * 255.0f);
}

unsigned char MaskingLayout::GreyPixel(int i, int width)
{
    if (width <= 0)
        return 0;
    const int half = width / 2;
    const float w = 0.5f * static_cast<float>(width);
    // Rises to white at the middle and falls again: with width 100, pixels 25, 50 and 75 give 127,
    // 255 and 127.
    const float v = i < half ? static_cast<float>(i) / w : 1.0f - static_cast<float>(i - half) / w;
    return static_cast<unsigned char>(EditorValues::Unit(v) * 255.0f);
}
