/*
 * Turns renderer state descriptors into OpenGL calls. Small mapping functions translate the
 * descriptors' numeric codes into GL constants, and the apply methods issue the calls on whatever
 * context is current. Blend, depth and rasterizer state go to the context itself, while sampler
 * state is written into the texture object. That is why the texture carries its last base level
 * and anisotropy, which are compared before being set again.
 */
#include "GPU/Renderer/States.h"

#include "GPU/OpenGL/GLApi.h"
#include "GPU/Renderer/Resources.h"

#include <algorithm>

namespace TQ::GPU
{

namespace
{
// Codes outside 2 to 8, 0 and 1 among them, give GL_ZERO.
GLenum sourceFactor(uint32_t v)
{
    switch (v)
    {
    case 2:
        return GL_ONE;
    case 3:
        return GL_DST_COLOR;
    case 4:
        return GL_ONE_MINUS_DST_COLOR;
    case 5:
        return GL_SRC_ALPHA;
    case 6:
        return GL_ONE_MINUS_SRC_ALPHA;
    case 7:
        return GL_DST_ALPHA;
    case 8:
        return GL_ONE_MINUS_DST_ALPHA;
    default:
        return GL_ZERO;
    }
}

// Codes 3 and 4 name the source colour here, where sourceFactor gives the destination colour. The
// remaining codes mean the same on both sides and are passed on, so 6 gives GL_ONE_MINUS_SRC_ALPHA
// either way.
GLenum destinationFactor(uint32_t v)
{
    switch (v)
    {
    case 3:
        return GL_SRC_COLOR;
    case 4:
        return GL_ONE_MINUS_SRC_COLOR;
    default:
        return sourceFactor(v);
    }
}

// A result of 0 means no wrap mode was chosen. The caller then leaves that axis of the texture as
// it is.
GLint wrapOf(uint32_t address)
{
    switch (address)
    {
    case 1:
        return GL_REPEAT;
    case 2:
        return GL_CLAMP_TO_EDGE;
    case 3:
        return GL_MIRRORED_REPEAT;
    default:
        return 0;
    }
}
} // namespace

// Sets the equation and factors but not GL_BLEND, so they have an effect only while blending is
// enabled.
int OGLBlendState::apply(Renderer*)
{
    static const GLenum equations[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN,
                                       GL_MAX};
    gl::BlendEquation(desc.BlendOp <= 4 ? equations[desc.BlendOp] : 0);
    // A SrcBlendAlpha of 0 means alpha has no factors of its own and shares those of the colour.
    // With SrcBlend 5, DestBlend 6 and SrcBlendAlpha 0, both use GL_SRC_ALPHA and
    // GL_ONE_MINUS_SRC_ALPHA.
    if (desc.SrcBlendAlpha != 0)
        gl::BlendFuncSeparate(sourceFactor(desc.SrcBlend), destinationFactor(desc.DestBlend),
                              sourceFactor(desc.SrcBlendAlpha), destinationFactor(desc.DestBlendAlpha));
    else
        gl::BlendFunc(sourceFactor(desc.SrcBlend), destinationFactor(desc.DestBlend));
    return 0;
}

int OGLDepthStencilState::apply(Renderer*)
{
    if (desc.DepthEnable == 1)
        gl::Enable(GL_DEPTH_TEST);
    else
        gl::Disable(GL_DEPTH_TEST);
    return 0;
}

int OGLRasterizerState::apply(Renderer*)
{
    // Fill and cull codes not listed here leave the context's current setting in place.
    if (desc.FillMode == 1)
        gl::PolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    else if (desc.FillMode == 0)
        gl::PolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    if (desc.CullMode == 0)
        gl::Disable(GL_CULL_FACE);
    else if (desc.CullMode == 1)
    {
        gl::Enable(GL_CULL_FACE);
        gl::CullFace(GL_FRONT);
    }
    else if (desc.CullMode == 2)
    {
        // Back faces are drawn as well: the warp grids are wound either way.
        gl::Disable(GL_CULL_FACE);
        gl::CullFace(GL_BACK);
    }
    gl::Enable(GL_MULTISAMPLE);
    return 0;
}

// glTexParameter acts on the texture bound to the target on the active unit, so the caller must
// have bound this texture and selected its unit first. The slot is not used for that here.
int OGLSamplerState::apply(Renderer*, Texture* texture, const unsigned int&)
{
    if (!texture)
        return 0;
    GLenum target = 0;
    switch (texture->GetResourceKind())
    {
    case ZEL_GPU_RESOURCE_TEXTURE1D:
        target = GL_TEXTURE_1D;
        break;
    case ZEL_GPU_RESOURCE_TEXTURE2D:
        target = GL_TEXTURE_2D;
        break;
    case ZEL_GPU_RESOURCE_TEXTURE3D:
        target = GL_TEXTURE_3D;
        break;
    default:
        break;
    }
    // A mipmap filter on a texture without mip levels would make it incomplete, so the choices
    // below fall back to plain GL_NEAREST or GL_LINEAR.
    const bool mip = texture->GetDescriptor().MipMapped != 0;
    GLint minFilter = 0, magFilter = 0;
    GLenum filterTarget = GL_TEXTURE_2D;
    switch (desc.Filter)
    {
    case 0:
        minFilter = mip ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
        magFilter = GL_NEAREST;
        filterTarget = target;
        break;
    case 1:
        minFilter = mip ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST;
        magFilter = GL_NEAREST;
        filterTarget = target;
        break;
    case 4:
        minFilter = mip ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR;
        magFilter = GL_LINEAR;
        break;
    case 5:
        minFilter = mip ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST;
        magFilter = GL_LINEAR;
        break;
    case 16:
        minFilter = mip ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR;
        magFilter = GL_NEAREST;
        break;
    case 17:
        minFilter = mip ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
        magFilter = GL_NEAREST;
        break;
    case 20:
        minFilter = mip ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR;
        magFilter = GL_LINEAR;
        break;
    case 21:
    case 85:
        minFilter = mip ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
        magFilter = GL_LINEAR;
        break;
    default:
        break;
    }
    // One level alone: bilinear there, both ways, so that no level of detail is worked out.
    int base = 0;
    if (desc.Level >= 0 && mip && target == GL_TEXTURE_2D)
    {
        // A level past the end is brought back to the last one: Level 5 on a texture whose last
        // level is 2 gives base 2. GL_LINEAR as the minifying filter then reads that base level
        // only.
        base = std::min(desc.Level, texture->LastMipLevel());
        minFilter = GL_LINEAR;
        magFilter = GL_LINEAR;
    }
    // The base level stays with the texture, so a later sampler with a negative Level has to set
    // it back to 0. The value kept in the texture spares the GL call when nothing changes.
    if (texture->GetBaseLevel() != base && target == GL_TEXTURE_2D)
    {
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, base);
        texture->SetBaseLevel(base);
    }
    if (minFilter != 0 && filterTarget != 0)
    {
        gl::TexParameteri(filterTarget, GL_TEXTURE_MIN_FILTER, minFilter);
        gl::TexParameteri(filterTarget, GL_TEXTURE_MAG_FILTER, magFilter);
    }
    // The anisotropy is the texture's own state: each texture keeps the value last given to it,
    // so a texture drawn with another filter after an anisotropic one is set back, and every
    // texture an anisotropic sampler is applied to gets its anisotropy.
    const float anisotropyWanted = desc.Filter == 85 && anisotropy ? maxAnisotropy : 1.0f;
    if (texture->GetMaxAnisotropy() != anisotropyWanted)
    {
        texture->SetMaxAnisotropy(anisotropyWanted);
        gl::TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropyWanted);
    }
    const GLint s = wrapOf(desc.AddressU), t = wrapOf(desc.AddressV), r = wrapOf(desc.AddressW);
    // A 1D texture has only the S axis, a 2D one adds T and a 3D one adds R.
    if (target != 0 && s != 0)
        gl::TexParameteri(target, GL_TEXTURE_WRAP_S, s);
    if ((target == GL_TEXTURE_2D || target == GL_TEXTURE_3D) && t != 0)
        gl::TexParameteri(target, GL_TEXTURE_WRAP_T, t);
    if (target == GL_TEXTURE_3D && r != 0)
        gl::TexParameteri(target, GL_TEXTURE_WRAP_R, r);
    return 0;
}

} // namespace TQ::GPU
