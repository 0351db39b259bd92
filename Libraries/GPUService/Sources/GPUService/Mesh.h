#pragma once

#include <cstdint>

#include "GPUService/GPUObject.h"
#include "GPUService/GPUTypes.h"
#include "GPUService/MeshArraysConfiguration.h"

namespace GPU
{

class Renderer;

// The vertex data of one drawable thing. The arrays are public: builders write straight into
// them (or through the interleaved setters) and then call the matching Update operation.
// Sizes never change after construction. Thread: the renderer's drawing thread.
class Mesh : public Object
{
public:
    static constexpr unsigned long MaxShortIndexCount = 65534;

    // Each factory returns a new mesh owned by the caller; allocation failures raise std::bad_alloc.
    static Mesh* Create(Renderer& renderer, unsigned long vertexCount, VertexCombinationMode mode,
                        const MeshArraysConfiguration& configuration);
    static Mesh* CreateIndexed(Renderer& renderer, unsigned long vertexCount, unsigned long indexCount,
                               VertexCombinationMode mode, const MeshArraysConfiguration& configuration);
    static Mesh* CreateInterwined(Renderer& renderer, unsigned long vertexCount, VertexCombinationMode mode,
                                  const MeshArraysConfiguration& configuration);
    static Mesh* CreateInterwinedIndexed(Renderer& renderer, unsigned long vertexCount,
                                         unsigned long indexCount, VertexCombinationMode mode,
                                         const MeshArraysConfiguration& configuration);
    // Separate triangles (9 floats each) of one colour; with normals, each triangle's face normal.
    static Mesh* CreateFromTrianglesArray(Renderer& renderer, unsigned long triangleCount, float* positions,
                                          Color color, bool normals);
    // Separate lines (6 floats each) of one colour.
    static Mesh* CreateFromLinesArray(Renderer& renderer, unsigned long lineCount, float* positions,
                                      Color color);

    ~Mesh() override;
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    virtual void UpdateVertexBuffer() = 0;
    virtual void UpdateColorsBuffer() = 0;
    virtual void UpdateNormalsBuffer() = 0;
    virtual void UpdateIndexesBuffer() = 0;
    virtual void UpdateTexelsBuffer(unsigned char array) = 0;
    virtual void UpdateInterwinedArray() = 0;
    // Draws `count` vertices (-1: all); an indexed mesh always draws all its indexes.
    virtual int Draw(int count) = 0;

    void ResetInterwinedArrayCursors();
    void SetNextInterwinedVertex(const float* position);
    void SetNextInterwinedNormal(const float* normal);
    void SetNextInterwinedColor(const float* color);
    void SetNextInterwined1DTexel(unsigned char array, float texel);
    void SetNextInterwined2DTexel(unsigned char array, const float* texel);
    void SetNextInterwined3DTexel(unsigned char array, const float* texel);

    void SetIndex(unsigned long i, uint32_t value);
    uint32_t GetIndex(unsigned long i) const;

    Renderer& GetRenderer() const { return *renderer; }
    const MeshArraysConfiguration& GetConfiguration() const { return configuration; }
    // Byte offset of array `array` within an interleaved vertex (-1 when it has none).
    int GetInterwinedTexelOffset(unsigned char array) const;

    Renderer* renderer;
    bool interleaved;
    bool indexed;
    uint8_t arrayCount;
    uint32_t vertexCount;
    uint32_t indexCount;
    VertexCombinationMode mode;
    MeshArraysConfiguration configuration;
    float* positions = nullptr; // 3 per vertex (separate form)
    float* normals = nullptr;   // 3 per vertex, when configured
    float* colors = nullptr;    // 4 per vertex (r, g, b, a), when configured
    float* texels[MeshArraysConfiguration::MaxTexelArrays] = {};
    unsigned char* interleavedBuffer = nullptr;
    int32_t stride = 0;
    void* indexes = nullptr; // uint16_t or uint32_t, as indexSize says
    uint8_t indexSize = 0;

protected:
    Mesh(Renderer& renderer, unsigned long vertexCount, unsigned long indexCount, VertexCombinationMode mode,
         const MeshArraysConfiguration& configuration, bool interleaved);

    // Interleaved layout: offsets within a vertex and the write cursors (byte positions).
    int32_t normalOffset_ = -1;
    int32_t colorOffset_ = -1;
    int32_t texelOffsets_[MeshArraysConfiguration::MaxTexelArrays] = {-1, -1, -1, -1, -1, -1, -1, -1};
    size_t positionCursor_ = 0;
    size_t normalCursor_ = 0;
    size_t colorCursor_ = 0;
    size_t texelCursors_[MeshArraysConfiguration::MaxTexelArrays] = {};
};

} // namespace GPU
