#pragma once

#include "GPU/Common/Vector2DF.h"
#include "GPU/Common/Vector2DI.h"

// The geometry and values of the position editor, free of painting: the layer's rectangle on the
// background picture from its centre and size, the sizer handle at its bottom-right corner, the hit
// test of a click and the value change of a move or resize step. Values stay in [0,1] (NaN becomes
// 0); a picture without area ignores drags. GUI thread only.
class PositionLayout
{
public:
    enum Drag
    {
        None = 0,
        Move = 1,
        Resize = 2
    };
    // The picture sizes used when a skin is missing.
    static constexpr int kDefaultWidth = 96;
    static constexpr int kDefaultHeight = 72;
    static constexpr int kDefaultSizer = 6;

    // Background and sizer picture sizes (0 × 0 for a missing picture); position (0.75, 0.75) and
    // size (1, 1).
    void Init(GPU::Vector2DI background, GPU::Vector2DI sizer);

    void SetLayerPosition(const GPU::Vector2DF& position);
    void SetLayerSize(const GPU::Vector2DF& size);
    GPU::Vector2DF GetLayerPosition() const { return position_; }
    GPU::Vector2DF GetLayerSize() const { return size_; }

    GPU::Vector2DI GetBackgroundSize() const { return background_; }
    GPU::Vector2DI GetRectCorner() const { return rectCorner_; }
    GPU::Vector2DI GetRectSize() const { return rectSize_; }
    GPU::Vector2DI GetSizerCorner() const { return sizerCorner_; }
    GPU::Vector2DI GetSizerSize() const { return sizerSize_; }

    // The sizer wins where it touches the rectangle.
    Drag HitTest(int x, int y) const;
    bool DragStep(Drag drag, int dx, int dy);

private:
    void update();

    GPU::Vector2DI background_;
    GPU::Vector2DF position_;
    GPU::Vector2DF size_;
    GPU::Vector2DI rectCorner_, rectSize_;
    GPU::Vector2DI sizerCorner_, sizerSize_;
};
