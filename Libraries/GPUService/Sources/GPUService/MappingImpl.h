/*
 * Abstract interface through which a mapping passes its settings for each texture unit to the
 * graphics back end.
 */
#pragma once

#include "GPUService/GPUObject.h"
#include "GPUService/SamplerTypes.h"

namespace GPU
{

class Mapping;
class Renderer;
class TextureImpl;

// Back-end object of a mapping: converts settings when they are set.
class MappingImpl : public Object
{
public:
    static MappingImpl* Create(Mapping& mapping);
    ~MappingImpl() override = default;

    virtual int AllocateData() = 0;
    virtual int DeAllocateData() = 0;
    virtual int SetSamplerTexture(unsigned char unit, const TextureImpl& texture) = 0;
    virtual int SetSamplerWrapping(unsigned char unit, const SamplerWrapping& wrapping) = 0;
    virtual int SetSamplerFiltering(unsigned char unit, const SamplerFiltering& filtering) = 0;
    virtual int SetColorCombination(unsigned char unit, const SamplerColorCombination& combination) = 0;
    virtual int SetAlphaCombination(unsigned char unit, const SamplerAlphaCombination& combination) = 0;

protected:
    explicit MappingImpl(Mapping& mapping);
    // Both pointers are taken from the constructor's reference and are not deleted by this class,
    // so the mapping and its renderer must outlive this object.
    Mapping* mapping_;
    Renderer* renderer_;
};

} // namespace GPU
