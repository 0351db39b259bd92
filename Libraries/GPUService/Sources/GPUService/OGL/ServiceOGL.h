/*
 * Declares the Service subclass whose lifetime brackets the shader layer and whose factory
 * override supplies the OpenGL renderer.
 */
#pragma once

#include "GPUService/Service.h"

namespace GPU
{

class ServiceOGL : public Service
{
public:
    ServiceOGL();
    ~ServiceOGL() override;

protected:
    Renderer* createRendererSpecific(const DisplayProperties& properties, const Vector2DI& size,
                                     const RendererParameters& parameters, Renderer* parent) override;
};

} // namespace GPU
