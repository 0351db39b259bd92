#pragma once

#include <cstddef>
#include <vector>

#include "GPU/Common/Vector2DF.h"
#include "GPUService/GPUTypes.h"

class GPUSurface;

namespace GPU
{

class OverlayRectangle;
class RenderTarget2D;
class Renderer;
class Texture2D;

// Solid rectangles drawn over a picture, given in unit coordinates of the frame (0 to 1, origin at
// the bottom left); later rectangles are drawn over earlier ones. Thread: the renderer's.
class Overlay
{
public:
    explicit Overlay(Renderer& renderer);
    ~Overlay();
    Overlay(const Overlay&) = delete;
    Overlay& operator=(const Overlay&) = delete;

    // Covers position to position + size of the frame.
    void AddRectangle(Vector2DF position, Vector2DF size, Color color);
    void AddRectangle(float x, float y, float width, float height, Color color);
    void Clear();

    // Copies the picture into the target, then draws the rectangles over it.
    void Render(Renderer& renderer, Texture2D* picture, RenderTarget2D* target);
    // Draws the rectangles into the scene already open.
    void Display();
    void Display(Renderer& renderer);

    size_t GetRectangleCount() const { return rectangles_.size(); }
    const OverlayRectangle* GetRectangle(size_t i) const { return rectangles_[i]; }

private:
    Renderer* renderer_;
    GPUSurface* background_;
    std::vector<OverlayRectangle*> rectangles_;
};

// Makes overlays.
class OverlayService
{
public:
    virtual ~OverlayService() = default;
    // Owned by the caller.
    static Overlay* Create(Renderer& renderer);
};

} // namespace GPU
