#pragma once

#include "GPU/Renderer/GPUObject.h"
#include "GPU/Renderer/GPUTypes.h"

#include <map>
#include <utility>
#include <memory>
#include <string>
#include <vector>

namespace TQ::GPU
{

class Renderer;
class ShaderProgram;

// The elements of one vertex, by semantic, one after the other without gaps.
class InputLayoutDescription : public GPUObject
{
public:
    InputLayoutDescription() : GPUObject(SZELGPUAPI_NONE) {}
    ~InputLayoutDescription() override { Destroy(); }
    // Copies the elements; always 1 (also for no elements).
    int Create(const INPUT_LAYOUT_DESC* elements, unsigned int count);
    void Destroy() override;

    // Sum of the element sizes; 0 for an empty layout.
    uint32_t GetStride() const;
    // Bytes before element `index`.
    uint32_t GetOffset(unsigned int index) const;
    // The attribute a program declares for an element: the semantic name, followed by the semantic
    // index in decimal when it is not 0 ("TEXCOORD", "TEXCOORD1").
    static std::string AttributeName(const INPUT_LAYOUT_DESC& element);
    static uint32_t ElementSize(const INPUT_LAYOUT_DESC& element);

    std::vector<INPUT_LAYOUT_DESC> elements;
    uint32_t count = 0;
};

// Vertices with a CPU copy that callers fill and then upload.
class VertexBuffer : public GPUObject
{
public:
    explicit VertexBuffer(SZELGPUAPI api) : GPUObject(api) {}
    ~VertexBuffer() override;
    virtual int create(Renderer* renderer, InputLayoutDescription& layout,
                       const ZEL_GPU_DESC_VERTEXBUFFER& descriptor) = 0;
    virtual int UpdateBuffer() = 0;
    void Destroy() override;
    // Zero bytes into the CPU copy; nothing is uploaded.
    void ClearBuffer();

    uint8_t* GetData() const { return data_.get(); }
    uint32_t GetStride() const { return stride_; }
    uint32_t GetVertexCount() const { return vertexCount_; }
    bool IsDynamic() const { return dynamic_ != 0; }

protected:
    void internalInit(Renderer* renderer);

    std::unique_ptr<uint8_t[]> data_;
    uint32_t stride_ = 0;
    uint32_t vertexCount_ = 0;
    uint8_t dynamic_ = 0;
    boost::intrusive_ptr<Renderer> renderer_;
    uint32_t countedBytes_ = 0;
};

class OGLVertexBuffer : public VertexBuffer
{
public:
    OGLVertexBuffer() : VertexBuffer(SZELGPUAPI_OPENGL) {}
    ~OGLVertexBuffer() override { Destroy(); }
    int create(Renderer* renderer, InputLayoutDescription& layout,
               const ZEL_GPU_DESC_VERTEXBUFFER& descriptor) override;
    // Makes the OpenGL buffer at the first upload, updates it in place afterwards.
    int UpdateBuffer() override;
    void Destroy() override;
    uint32_t GetOGLName() const { return name_; }

private:
    uint32_t name_ = 0;
};

// Indices of 16 bits (format 2) or 32 bits (any other format) with a CPU copy.
class IndexBuffer : public GPUObject
{
public:
    explicit IndexBuffer(SZELGPUAPI api) : GPUObject(api) {}
    ~IndexBuffer() override;
    virtual int create(Renderer* renderer, const ZEL_GPU_DESC_INDEXBUFFER& descriptor);
    virtual int UpdateBuffer() = 0;
    void Destroy() override;
    void ClearBuffer();

    uint8_t* GetData() const { return data_.get(); }
    uint32_t GetIndexCount() const { return indexCount_; }
    uint32_t GetSize() const { return size_; }
    uint32_t GetIndexFormat() const { return indexFormat_; }
    uint32_t GetIndexSize() const { return indexFormat_ == 2 ? 2 : 4; }

protected:
    std::unique_ptr<uint8_t[]> data_;
    uint32_t indexCount_ = 0;
    uint32_t size_ = 0;
    uint8_t dynamic_ = 0;
    uint32_t indexFormat_ = 2;
    boost::intrusive_ptr<Renderer> renderer_;
};

class OGLIndexBuffer : public IndexBuffer
{
public:
    OGLIndexBuffer() : IndexBuffer(SZELGPUAPI_OPENGL) {}
    ~OGLIndexBuffer() override { Destroy(); }
    int UpdateBuffer() override;
    void Destroy() override;
    uint32_t GetOGLName() const { return name_; }

private:
    uint32_t name_ = 0;
};

// One vertex buffer, optionally one index buffer, and their layout, drawn as a triangle list with
// the program the renderer has bound. Callers fill the buffers' CPU copies through the mesh.
class GPUMesh : public GPUObject
{
public:
    explicit GPUMesh(SZELGPUAPI api) : GPUObject(api) {}
    ~GPUMesh() override;
    virtual int create(Renderer* renderer, InputLayoutDescription& layout,
                       const ZEL_GPU_DESC_VERTEXBUFFER& vertices);
    virtual int create(Renderer* renderer, InputLayoutDescription& layout,
                       const ZEL_GPU_DESC_VERTEXBUFFER& vertices, const ZEL_GPU_DESC_INDEXBUFFER& indices);
    // `first` counts indices (or vertices), `primitiveCount` triangles; negative draws everything.
    virtual int render(Renderer* renderer, ShaderProgram* program, int first, int primitiveCount) = 0;
    void Destroy() override;

    VertexBuffer* vertexBuffer = nullptr;
    IndexBuffer* indexBuffer = nullptr;
    InputLayoutDescription* layout = nullptr;

protected:
    boost::intrusive_ptr<Renderer> renderer_;
};

// Keeps one vertex-array object per shader program and OpenGL context (vertex-array objects are
// not shared between contexts, unlike buffers and programs), made at the first draw by matching the
// layout's attribute names against the program's attributes.
class OGLMesh : public GPUMesh
{
public:
    OGLMesh() : GPUMesh(SZELGPUAPI_OPENGL) {}
    ~OGLMesh() override { Destroy(); }
    int render(Renderer* renderer, ShaderProgram* program, int first, int primitiveCount) override;
    void Destroy() override;
    // The program's vertex-array object (made when missing); 0 without a program, -3 when it
    // cannot be set up (nothing is cached then).
    int64_t GetOGLVAO(ShaderProgram* program, InputLayoutDescription* layout);
    size_t GetVAOCount() const { return vaos_.size(); }

private:
    using Key = std::pair<uint32_t, const void*>; // program identifier, context
    uint32_t lastProgram_ = 0;
    const void* lastContext_ = nullptr;
    uint32_t lastVAO_ = 0;
    std::map<Key, uint32_t> vaos_;
};

} // namespace TQ::GPU
