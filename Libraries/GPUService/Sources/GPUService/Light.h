#pragma once

#include "GPU/Common/Vector3DF.h"
#include "GPUService/GPUObject.h"
#include "GPUService/GPUTypes.h"

namespace GPU
{

class Renderer;

// A light the renderer switches on and off (ActivateLight, DeactivateLight).
class Light : public Object
{
public:
    ~Light() override = default;
    virtual void Activate() = 0;
    virtual void Deactivate() = 0;
    Renderer& GetRenderer() const { return *renderer_; }

protected:
    explicit Light(Renderer& renderer) : Object(L"Light"), renderer_(&renderer) {}
    Renderer* renderer_;
};

// One directional light of a colour.
class DirectionnalLight : public Light
{
public:
    // A new OpenGL light owned by the caller.
    static DirectionnalLight* Create(Renderer& renderer, const Vector3DF& direction, const Color& color);

    const Vector3DF& GetDirection() const { return direction_; }
    const Color& GetColor() const { return color_; }

protected:
    DirectionnalLight(Renderer& renderer, const Vector3DF& direction, const Color& color)
        : Light(renderer), direction_(direction), color_(color)
    {
    }

    Vector3DF direction_;
    Color color_;
};

} // namespace GPU
