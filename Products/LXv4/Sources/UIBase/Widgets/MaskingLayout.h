#pragma once

#include "GPU/Common/Vector2DI.h"

// The geometry and values of the masking editor, free of painting: the ramp inside a frame of
// cursors, the four cursors from the centre, width and smooth values, the ramp rotation, the hit
// test of a click and the value change of a drag step. Values stay in [0,1] (NaN becomes 0) and
// width + smooth never exceeds 1 after a drag. A control too small for its cursors (ramp width or
// height below 1) keeps its values and ignores drags. GUI thread only.
class MaskingLayout
{
public:
    enum Mode
    {
        LuminancePass = 0,
        LuminanceReject = 1,
        ChrominancePass = 2,
        ChrominanceReject = 3,
        NoMasking = 4
    };
    enum Drag
    {
        None = 0,
        TopLeft = 1,
        TopRight = 2,
        BottomLeft = 3,
        BottomRight = 4,
        Ramp = 5
    };
    // The value a click selects in learn mode, by thirds of the height from the top.
    enum SubTarget
    {
        WidthTarget,
        CenterTarget,
        SmoothTarget
    };

    // Window size and top-left cursor size as at Init; the values are reset to 0, 0.5, 0.2, mode 2.
    void Init(GPU::Vector2DI controlSize, GPU::Vector2DI cursorSize);

    void SetPosition(float value);
    void SetWidth(float value);
    void SetSmooth(float value);
    void SetMode(int mode);
    float GetPosition() const { return position_; }
    float GetWidth() const { return width_; }
    float GetSmooth() const { return smooth_; }
    int GetMode() const { return mode_; }

    GPU::Vector2DI GetControlSize() const { return controlSize_; }
    GPU::Vector2DI GetCursorSize() const { return cursorSize_; }
    GPU::Vector2DI GetRampOrigin() const { return cursorSize_; }
    GPU::Vector2DI GetRampSize() const { return rampSize_; }
    // Top-left corners of the cursor bitmaps: 0 top left, 1 top right, 2 bottom left, 3 bottom right.
    GPU::Vector2DI GetCursor(int index) const { return cursors_[index]; }
    int GetRampShift() const { return rampShift_; }
    // The rotation to the right of the ramp row, 0 … W − 1 (0 without a ramp).
    int GetRampRotation() const;
    bool HasRamp() const { return rampSize_.x >= 1 && rampSize_.y >= 1; }

    // Which part a click at (x, y) grabs; the edges of a rectangle belong to it.
    Drag HitTest(int x, int y) const;
    // One drag step of dx pixels; false when it changed nothing (no movement or no ramp).
    bool DragStep(Drag drag, int dx, int dy);
    static SubTarget LearnTargetAt(int y, int height);

    // Pixel i of the W-pixel hue ramp as red, green, blue bytes, and of the grey triangle.
    static void HuePixel(int i, int width, unsigned char rgb[3]);
    static unsigned char GreyPixel(int i, int width);

private:
    void update();

    GPU::Vector2DI controlSize_;
    GPU::Vector2DI cursorSize_;
    GPU::Vector2DI rampSize_;
    GPU::Vector2DI cursors_[4];
    int rampShift_ = 0;
    float position_ = 0.0f;
    float width_ = 0.5f;
    float smooth_ = 0.2f;
    int mode_ = ChrominancePass;
};
