/*
 * Draws one solid rectangle as a surface built around the origin and moved to its centre by the
 * model-view matrix. The surface is owned and made once.
 */
#include "GPUService/OverlayRectangle.h"

#include "GPUService/GPUSurface.h"
#include "GPUService/Renderer.h"
#include "GPUService/TransformationMatrix.h"

namespace GPU
{

OverlayRectangle::OverlayRectangle(Renderer& renderer, const Vector2DF& centre, const Vector2DF& halfExtents,
                                   const Color& color)
    : renderer_(&renderer), position_(centre), size_(halfExtents), color_(color)
{
    surface_ =
        new GPUSurface(renderer, 1, MeshArraysConfiguration(true, false), halfExtents, Vector2DF(1.0f, 1.0f));
    surface_->SetColor(color);
}

OverlayRectangle::~OverlayRectangle()
{
    delete surface_;
}

void OverlayRectangle::Display()
{
    Display(*renderer_);
}

void OverlayRectangle::Display(Renderer& renderer)
{
    TransformationMatrix* modelview = renderer.GetModelviewMatrix();
    modelview->Push();
    // Drops the caller's model-view transform, so the centre is taken in device coordinates as
    // long as the projection is the identity.
    modelview->LoadIdentity();
    modelview->Translate(Vector3DF(position_.x, position_.y, 0.0f));
    surface_->Display();
    // Gives the caller's matrix back.
    modelview->Pop();
}

} // namespace GPU
