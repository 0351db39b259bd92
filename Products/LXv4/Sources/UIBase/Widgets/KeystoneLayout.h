#pragma once

#include "GPU/Common/Vector2DF.h"
#include "GPU/Common/Vector2DI.h"

// The geometry and values of the keystone editor, free of painting: four corners as fractions of
// the reference frame (5 % to 95 % of the window), each kept in its own quarter of the frame (also
// when set from the model; NaN becomes the quarter's nearest edge to 0), the handles' hit test and
// the value change of a corner drag. A window without area ignores drags. GUI thread only.
class KeystoneLayout
{
public:
    enum Corner
    {
        None = 0,
        TopLeft = 1,
        TopRight = 2,
        BottomLeft = 3,
        BottomRight = 4
    };
    static constexpr int kDefaultHandle = 9;

    // Handle picture size (0 × 0 when missing: a square of the default size is hit-tested).
    void Init(GPU::Vector2DI handle);

    void SetCorner(Corner corner, const GPU::Vector2DF& value);
    GPU::Vector2DF GetCorner(Corner corner) const { return corners_[corner - 1]; }
    // Recomputes the corner points for the window size.
    void Update(GPU::Vector2DI window);
    GPU::Vector2DI GetPoint(Corner corner) const { return points_[corner - 1]; }
    GPU::Vector2DI GetHandleSize() const { return handle_; }
    GPU::Vector2DI GetWindowSize() const { return window_; }

    // Corners are tested top left, top right, bottom left, bottom right; the first hit wins.
    Corner HitTest(int x, int y) const;
    bool DragStep(Corner corner, int dx, int dy);

    // A value confined to the corner's quarter.
    static GPU::Vector2DF Confine(Corner corner, const GPU::Vector2DF& value);

private:
    GPU::Vector2DI window_;
    GPU::Vector2DI handle_;
    GPU::Vector2DF corners_[4];
    GPU::Vector2DI points_[4];
};
