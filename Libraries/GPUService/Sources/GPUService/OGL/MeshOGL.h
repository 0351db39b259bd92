#pragma once

#include "GPUService/Mesh.h"

namespace GPU
{

// The OpenGL mesh: client-memory vertex arrays. Buffer objects are kept possible (the flag) but
// no mesh of the program uses them: per-draw work is pointer setup only.
class MeshOGL : public Mesh
{
public:
    MeshOGL(Renderer& renderer, unsigned long vertexCount, unsigned long indexCount,
            VertexCombinationMode mode, const MeshArraysConfiguration& configuration, bool interleaved);
    ~MeshOGL() override;

    void UpdateVertexBuffer() override;
    void UpdateColorsBuffer() override;
    void UpdateNormalsBuffer() override;
    void UpdateIndexesBuffer() override {}
    void UpdateTexelsBuffer(unsigned char array) override;
    void UpdateInterwinedArray() override;
    int Draw(int count) override;

    unsigned int GetPrimitive() const { return primitive_; }
    unsigned int GetIndexType() const { return indexType_; }

private:
    // The alpha every vertex carries (its colour's, or the current colour without colours), or a
    // negative value when they differ.
    float SharedVertexAlpha() const;

    void Upload(unsigned int& name, const void* data, size_t bytes);

    unsigned int positionBuffer_ = 0;
    unsigned int colorBuffer_ = 0;
    unsigned int normalBuffer_ = 0;
    unsigned int interleavedBufferName_ = 0;
    unsigned int texelBuffers_[MeshArraysConfiguration::MaxTexelArrays] = {};
    unsigned int primitive_ = 0;
    unsigned int indexType_ = 0;
    bool useBufferObjects_ = false;
};

} // namespace GPU
