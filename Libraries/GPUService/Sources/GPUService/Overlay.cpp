/*
 * Keeps a list of solid rectangles and draws them in the order they were added, either into the
 * scene already open or over a picture in a scene of its own. The overlay owns its rectangles and
 * the full-frame background surface, but not the renderer, which must outlive it.
 */
#include "GPUService/Overlay.h"

#include "GPUService/GPUSurface.h"
#include "GPUService/OverlayRectangle.h"
#include "GPUService/RenderTarget2D.h"
#include "GPUService/Renderer.h"

namespace GPU
{

Overlay* OverlayService::Create(Renderer& renderer)
{
    return new Overlay(renderer);
}

Overlay::Overlay(Renderer& renderer) : renderer_(&renderer)
{
    background_ = new GPUSurface(renderer, 1, MeshArraysConfiguration(false, false, {TCT_2D}),
                                 Vector2DF(1.0f, 1.0f), Vector2DF(1.0f, 1.0f));
}

Overlay::~Overlay()
{
    Clear();
    delete background_;
}

void Overlay::AddRectangle(Vector2DF position, Vector2DF size, Color color)
{
    // Converts unit to device coordinates. The device range is 2 wide, so the full unit size
    // equals the half extent there: position 0.25 with size 0.5 gives centre 0 and half extent
    // 0.5, covering -0.5 to 0.5.
    const Vector2DF centre(2.0f * position.x - 1.0f + size.x, 2.0f * position.y - 1.0f + size.y);
    rectangles_.push_back(new OverlayRectangle(*renderer_, centre, size, color));
}

void Overlay::AddRectangle(float x, float y, float width, float height, Color color)
{
    AddRectangle(Vector2DF(x, y), Vector2DF(width, height), color);
}

void Overlay::Clear()
{
    for (OverlayRectangle* rectangle : rectangles_)
        delete rectangle;
    rectangles_.clear();
}

void Overlay::Render(Renderer& renderer, Texture2D* picture, RenderTarget2D* target)
{
    if (!target)
        return;
    renderer.BeginScene(*target);
    // Without a picture the rectangles go over what the target already shows.
    if (picture)
    {
        background_->SetTexture(0, *picture);
        background_->Display();
    }
    renderer.SetRenderState(RST_DepthTest, false);
    renderer.SetRenderState(RST_Lighting, false);
    for (OverlayRectangle* rectangle : rectangles_)
        rectangle->Display(renderer);
    renderer.EndScene();
}

void Overlay::Display()
{
    for (OverlayRectangle* rectangle : rectangles_)
        rectangle->Display();
}

void Overlay::Display(Renderer& renderer)
{
    for (OverlayRectangle* rectangle : rectangles_)
        rectangle->Display(renderer);
}

} // namespace GPU
