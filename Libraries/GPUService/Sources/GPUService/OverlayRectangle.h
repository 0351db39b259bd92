#pragma once

#include "GPU/Common/Vector2DF.h"
#include "GPUService/GPUTypes.h"

class GPUSurface;

namespace GPU
{

class Renderer;

// One solid rectangle of an overlay: centre and half extents in device coordinates (-1 to 1,
// y up).
class OverlayRectangle
{
public:
    OverlayRectangle(Renderer& renderer, const Vector2DF& centre, const Vector2DF& halfExtents,
                     const Color& color);
    ~OverlayRectangle();
    OverlayRectangle(const OverlayRectangle&) = delete;
    OverlayRectangle& operator=(const OverlayRectangle&) = delete;

    void Display();
    // Draws with `renderer`'s model-view matrix.
    void Display(Renderer& renderer);

    const Vector2DF& GetPosition() const { return position_; }
    const Vector2DF& GetSize() const { return size_; }
    const Color& GetColor() const { return color_; }

private:
    Renderer* renderer_;
    Vector2DF position_;
    Vector2DF size_;
    Color color_;
    GPUSurface* surface_;
};

} // namespace GPU
