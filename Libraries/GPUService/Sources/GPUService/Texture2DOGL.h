#pragma once

#include "GPUService/Texture.h"

namespace GPU
{

// A 2D texture wrapping an OpenGL texture name made elsewhere (not owned).
class Texture2DOGL : public Texture2D
{
public:
    // Returned whatever its status (callers check it).
    static Texture2DOGL* Create(Renderer& renderer, unsigned int textureName, Vector2DI size,
                                TextureColorFormat format, unsigned long flags, std::wstring name);

    Texture2DOGL(Renderer& renderer, unsigned int textureName, Vector2DI size, TextureColorFormat format,
                 unsigned long flags, const std::wstring& name);
};

} // namespace GPU
