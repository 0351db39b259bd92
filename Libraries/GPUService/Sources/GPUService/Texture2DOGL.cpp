/*
 * Wraps an existing OpenGL texture name in a texture object. The constructor sets the name, runs
 * the shared Prepare step and then hands the OpenGL name to the back-end object, leaving a failure
 * in the object's status instead of throwing.
 */
#include "GPUService/Texture2DOGL.h"

#include "GPUService/OGL/TextureImplOGL.h"

namespace GPU
{

Texture2DOGL::Texture2DOGL(Renderer& renderer, unsigned int textureName, Vector2DI size,
                           TextureColorFormat format, unsigned long flags, const std::wstring& name)
    : Texture2D(renderer, static_cast<uint32_t>(flags) | TF_ForeignName)
{
    SetName(name);
    // Must come before the cast below, which relies on implementation_ being there; a failure has
    // already set its own status.
    if (!Prepare(size, format))
        return;
    int result = static_cast<TextureImplOGL*>(implementation_)->Allocate2DFromOpenGLData(textureName);
    if (result != 0)
        SetStatus(result);
}

Texture2DOGL* Texture2DOGL::Create(Renderer& renderer, unsigned int textureName, Vector2DI size,
                                   TextureColorFormat format, unsigned long flags, std::wstring name)
{
    return new Texture2DOGL(renderer, textureName, size, format, flags, name);
}

} // namespace GPU
