/*
 * Ties ShaderImplCG's setup and teardown to the service's lifetime and makes a new RendererOGL on
 * request.
 */
#include "GPUService/OGL/ServiceOGL.h"

#include "GPUService/OGL/RendererOGL.h"
#include "GPUService/ShaderImplCG.h"

namespace GPU
{

ServiceOGL::ServiceOGL()
{
    api_ = 3;
    ShaderImplCG::Init();
}

ServiceOGL::~ServiceOGL()
{
    ShaderImplCG::Destroy();
}

Renderer* ServiceOGL::createRendererSpecific(const DisplayProperties& properties, const Vector2DI& size,
                                             const RendererParameters& parameters, Renderer* parent)
{
    // Nothing here keeps the pointer, so ownership passes out.
    return new RendererOGL(properties, size, parameters, parent);
}

} // namespace GPU
