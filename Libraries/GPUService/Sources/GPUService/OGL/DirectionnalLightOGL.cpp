/*
 * Drives one fixed-function OpenGL light from the colour and direction held by the base class.
 * Activate sends both values again each time, and every instance uses GL_LIGHT0, so the last one
 * activated wins.
 */
#include "GPUService/OGL/DirectionnalLightOGL.h"

#include "GPUService/OGL/GLHeaders.h"

namespace GPU
{

DirectionnalLight* DirectionnalLight::Create(Renderer& renderer, const Vector3DF& direction,
                                             const Color& color)
{
    return new DirectionnalLightOGL(renderer, direction, color);
}

DirectionnalLightOGL::DirectionnalLightOGL(Renderer& renderer, const Vector3DF& direction, const Color& color)
    : DirectionnalLight(renderer, direction, color), light_(GL_LIGHT0)
{
}

void DirectionnalLightOGL::Activate()
{
    const GLfloat diffuse[4] = {color_.r, color_.g, color_.b, color_.a};
    glLightfv(light_, GL_DIFFUSE, diffuse);
    // w = 0 makes it directional; OpenGL looks down -z, the program's z points the other way.
    const GLfloat position[4] = {direction_.x, direction_.y, -direction_.z, 0.0f};
    // OpenGL transforms the position by the modelview matrix current at this call, so the view
    // must be set beforehand.
    glLightfv(light_, GL_POSITION, position);
    glEnable(light_);
}

void DirectionnalLightOGL::Deactivate()
{
    glDisable(light_);
}

} // namespace GPU
