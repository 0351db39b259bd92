/*
 * Holds a mapping's texture unit settings in the form OpenGL takes them, one record per unit. The
 * inherited setters fill the records and the renderer reads them through GetData when it binds the
 * mapping. Unit numbers are not range-checked, so they must stay below GetDataCount().
 */
#pragma once

#include <cstdint>

#include <boost/container/static_vector.hpp>

#include "GPUService/MappingImpl.h"

namespace GPU
{

class MappingImplOGL : public MappingImpl
{
public:
    // One unit's settings as OpenGL values.
    struct Data
    {
        uint32_t colorSource[3] = {};
        uint32_t colorOperand[3] = {};
        uint32_t alphaSource[3] = {};
        uint32_t alphaOperand[3] = {};
        uint32_t wrapS = 0, wrapT = 0, wrapR = 0;
        uint32_t minFilter = 0, magFilter = 0;
        uint32_t textureName = 0, textureTarget = 0;
        uint32_t colorFunction = 0, alphaFunction = 0;
        // How many leading entries of the source and operand arrays are in use; entries past the
        // count may be left from an earlier combination.
        uint8_t colorArgCount = 0, alphaArgCount = 0;
    };

    explicit MappingImplOGL(Mapping& mapping) : MappingImpl(mapping) {}

    int AllocateData() override;
    int DeAllocateData() override;
    int SetSamplerTexture(unsigned char unit, const TextureImpl& texture) override;
    int SetSamplerWrapping(unsigned char unit, const SamplerWrapping& wrapping) override;
    int SetSamplerFiltering(unsigned char unit, const SamplerFiltering& filtering) override;
    int SetColorCombination(unsigned char unit, const SamplerColorCombination& combination) override;
    int SetAlphaCombination(unsigned char unit, const SamplerAlphaCombination& combination) override;

    const Data& GetData(unsigned char unit) const { return data_[unit]; }
    size_t GetDataCount() const { return data_.size(); }

private:
    // Stored inline with a fixed capacity of 16, so filling it takes no heap memory.
    boost::container::static_vector<Data, 16> data_;
};

} // namespace GPU
