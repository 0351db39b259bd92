#pragma once

#include "GPUService/Light.h"

namespace GPU
{

// The directional light as OpenGL's first light.
class DirectionnalLightOGL : public DirectionnalLight
{
public:
    DirectionnalLightOGL(Renderer& renderer, const Vector3DF& direction, const Color& color);

    void Activate() override;
    void Deactivate() override;

private:
    unsigned int light_;
};

} // namespace GPU
