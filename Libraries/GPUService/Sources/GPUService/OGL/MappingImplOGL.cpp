/*
 * Translates a mapping's per-unit sampler settings from the service's enums into OpenGL values and
 * stores them, making no OpenGL call itself. AllocateData makes one zeroed record per unit of the
 * mapping; the setters then write into those records by unit number without a range check, so they
 * have to run after it and before DeAllocateData. RendererOGL::BindMappingSpecific reads the
 * records back when the mapping is bound and issues the GL calls.
 */
#include "GPUService/OGL/MappingImplOGL.h"

#include "GPUService/Mapping.h"
#include "GPUService/OGL/GLHeaders.h"
#include "GPUService/OGL/TextureImplOGL.h"

namespace GPU
{

int MappingImplOGL::AllocateData()
{
    // The container holds at most 16 records, so the mapping's unit count must not exceed that.
    // Calling this again resets every unit to zeros.
    data_.assign(mapping_->GetUnitCount(), Data());
    return 0;
}

int MappingImplOGL::DeAllocateData()
{
    data_.clear();
    return 0;
}

int MappingImplOGL::SetSamplerTexture(unsigned char unit, const TextureImpl& texture)
{
    // The cast is unchecked, so the texture has to come from the OpenGL back-end. Name and target
    // are copied: a texture that gets a new GL name must be set here again.
    const auto& ogl = static_cast<const TextureImplOGL&>(texture);
    data_[unit].textureName = ogl.GetTextureName();
    data_[unit].textureTarget = ogl.GetTarget();
    return 0;
}

int MappingImplOGL::SetSamplerWrapping(unsigned char unit, const SamplerWrapping& wrapping)
{
    auto wrap = [](SamplerWrappingParameter p) -> uint32_t
    { return p == SWP_Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE; };
    data_[unit].wrapS = wrap(wrapping.u);
    data_[unit].wrapT = wrap(wrapping.v);
    data_[unit].wrapR = wrap(wrapping.w);
    return 0;
}

int MappingImplOGL::SetSamplerFiltering(unsigned char unit, const SamplerFiltering& filtering)
{
    // Whatever is not Point minifies linearly, and whatever is not Linear magnifies to the nearest
    // texel. No mipmap filter is ever chosen.
    data_[unit].minFilter = filtering.min == SFP_Point ? GL_NEAREST : GL_LINEAR;
    data_[unit].magFilter = filtering.mag == SFP_Linear ? GL_LINEAR : GL_NEAREST;
    return 0;
}

int MappingImplOGL::SetColorCombination(unsigned char unit, const SamplerColorCombination& combination)
{
    static const uint32_t functions[] = {GL_REPLACE, GL_ADD, GL_MODULATE, GL_SUBTRACT};
    static const uint8_t counts[] = {1, 2, 2, 2};
    Data& d = data_[unit];
    // A function outside 0 to 3 becomes 0, GL_REPLACE, which takes one argument. The counts stop
    // at two, so arg3 is never read.
    int f = combination.function >= 0 && combination.function <= 3 ? combination.function : 0;
    d.colorFunction = functions[f];
    d.colorArgCount = counts[f];
    const SamplerColorArg args[] = {combination.arg1, combination.arg2, combination.arg3};
    for (int i = 0; i < d.colorArgCount; ++i)
    {
        // Each argument splits into where it is read and which part is used: SCA_PreviousAlpha
        // becomes GL_PREVIOUS with GL_SRC_ALPHA.
        bool texture = args[i] == SCA_TextureColor || args[i] == SCA_TextureAlpha;
        bool alpha = args[i] == SCA_TextureAlpha || args[i] == SCA_PreviousAlpha;
        d.colorSource[i] = texture ? GL_TEXTURE : GL_PREVIOUS;
        d.colorOperand[i] = alpha ? GL_SRC_ALPHA : GL_SRC_COLOR;
    }
    return 0;
}

int MappingImplOGL::SetAlphaCombination(unsigned char unit, const SamplerAlphaCombination& combination)
{
    static const uint32_t functions[] = {GL_REPLACE, GL_ADD, GL_MODULATE};
    static const uint8_t counts[] = {1, 2, 2};
    Data& d = data_[unit];
    int f = combination.function >= 0 && combination.function <= 2 ? combination.function : 0;
    d.alphaFunction = functions[f];
    d.alphaArgCount = counts[f];
    const SamplerAlphaArg args[] = {combination.arg1, combination.arg2, combination.arg3};
    for (int i = 0; i < d.alphaArgCount; ++i)
    {
        d.alphaSource[i] = args[i] == SAA_Texture ? GL_TEXTURE : GL_PREVIOUS;
        // The alpha combiner accepts only alpha operands, so there is no colour choice as above.
        d.alphaOperand[i] = GL_SRC_ALPHA;
    }
    return 0;
}

} // namespace GPU
