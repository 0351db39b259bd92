/*
 * Keeps vertices and indices in CPU memory, uploads them to OpenGL buffer objects and draws them
 * as indexed or plain triangle lists. A mesh has the renderer create its buffers; callers then
 * fill the CPU copies and call UpdateBuffer, which makes the OpenGL object on its first run. That
 * upload belongs before the first draw, because the vertex-array object built there records the
 * buffers' OpenGL names and is then reused. Buffers add their bytes to the renderer's count when
 * created and take them off in Destroy. The OpenGL work needs a current context.
 */
#include "GPU/Renderer/Buffers.h"

#include "GL/GLContext.h"
#include "GPU/OpenGL/GLApi.h"
#include "GPU/Renderer/Renderer.h"
#include "GPU/Renderer/Shaders.h"
#include "LibBase/System/Debug/TQLog.h"

#include <algorithm>
#include <cstring>

namespace TQ::GPU
{

int InputLayoutDescription::Create(const INPUT_LAYOUT_DESC* source, unsigned int n)
{
    // The old elements go first, so source must not point into this layout's own vector. A null
    // source leaves the layout empty whatever n says.
    elements.clear();
    if (source)
        elements.assign(source, source + n);
    count = static_cast<uint32_t>(elements.size());
    return 1;
}

void InputLayoutDescription::Destroy()
{
    elements.clear();
    count = 0;
}

uint32_t InputLayoutDescription::ElementSize(const INPUT_LAYOUT_DESC& element)
{
    return FormatComponents(element.Format) * FormatBytesPerComponent(element.Format);
}

uint32_t InputLayoutDescription::GetStride() const
{
    return GetOffset(count);
}

uint32_t InputLayoutDescription::GetOffset(unsigned int index) const
{
    // With element sizes 12, 16 and 8 the offsets are 0, 12 and 28; index 3 or beyond gives 36,
    // which is how GetStride gets its total.
    uint32_t offset = 0;
    for (unsigned int i = 0; i < index && i < elements.size(); ++i)
        offset += ElementSize(elements[i]);
    return offset;
}

std::string InputLayoutDescription::AttributeName(const INPUT_LAYOUT_DESC& element)
{
    if (element.SemanticIndex == 0)
        return element.SemanticName;
    return element.SemanticName + std::to_string(element.SemanticIndex);
}

// Pending OpenGL errors are not the upload's: read and dropped around it.
static void dropGLErrors()
{
    // OpenGL can hold several error flags at once, hence the loop; the cap of 16 ends it even if
    // GetError never returns GL_NO_ERROR.
    for (int i = 0; i < 16 && gl::GetError() != GL_NO_ERROR; ++i)
    {
    }
}

// Copies the CPU copy into the buffer object of target, making the object on the first upload.
static void uploadBuffer(GLenum target, GLuint& name, GLsizeiptr bytes, const void* data, bool dynamic)
{
    if (name == 0)
    {
        gl::GenBuffers(1, &name);
        gl::BindBuffer(target, name);
        gl::BufferData(target, bytes, data, dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
        return;
    }
    // The object keeps its name on later uploads, so vertex-array objects that recorded it still
    // refer to it.
    dropGLErrors();
    gl::BindBuffer(target, name);
    gl::BufferSubData(target, 0, bytes, data);
    dropGLErrors();
}

static void deleteBuffer(GLuint& name)
{
    if (name)
    {
        gl::DeleteBuffers(1, &name);
        name = 0;
    }
}

VertexBuffer::~VertexBuffer()
{
    VertexBuffer::Destroy();
}

void VertexBuffer::internalInit(Renderer* renderer)
{
    renderer_ = renderer;
    // Kept in a field so that Destroy takes off the amount added here. stride_ and vertexCount_
    // must be set before this call.
    countedBytes_ = stride_ * vertexCount_;
    if (renderer_)
        renderer_->internal_memory_VertexBufferAdd(countedBytes_);
}

void VertexBuffer::Destroy()
{
    // Has to come before the resets below: data_ tells whether bytes were counted, and renderer_
    // is needed to take them off.
    if (renderer_ && data_)
        renderer_->internal_memory_VertexBufferRemove(countedBytes_);
    countedBytes_ = 0;
    data_.reset();
    stride_ = 0;
    vertexCount_ = 0;
    dynamic_ = 0;
    renderer_.reset();
}

void VertexBuffer::ClearBuffer()
{
    if (data_)
        std::memset(data_.get(), 0, size_t(stride_) * vertexCount_);
}

int OGLVertexBuffer::create(Renderer* renderer, InputLayoutDescription& layout,
                            const ZEL_GPU_DESC_VERTEXBUFFER& descriptor)
{
    if (renderer_ && data_)
        renderer_->internal_memory_VertexBufferRemove(countedBytes_);
    stride_ = layout.GetStride();
    vertexCount_ = descriptor.VertexCount;
    dynamic_ = static_cast<uint8_t>(descriptor.Dynamic & 0xff);
    // The bytes are not initialised, so callers fill them or use ClearBuffer before uploading. The
    // extra byte is neither counted nor uploaded.
    data_.reset(new uint8_t[size_t(stride_) * vertexCount_ + 1]);
    internalInit(renderer);
    return 0;
}

int OGLVertexBuffer::UpdateBuffer()
{
    if (!data_)
        return 0;
    uploadBuffer(GL_ARRAY_BUFFER, name_, GLsizeiptr(vertexCount_) * stride_, data_.get(), dynamic_ == 1);
    return 0;
}

void OGLVertexBuffer::Destroy()
{
    deleteBuffer(name_);
    VertexBuffer::Destroy();
}

IndexBuffer::~IndexBuffer()
{
    IndexBuffer::Destroy();
}

int IndexBuffer::create(Renderer* renderer, const ZEL_GPU_DESC_INDEXBUFFER& descriptor)
{
    if (renderer_ && data_)
        renderer_->internal_memory_IndexBufferRemove(size_);
    renderer_ = renderer;
    indexFormat_ = descriptor.IndexFormat;
    indexCount_ = descriptor.IndexCount;
    dynamic_ = static_cast<uint8_t>(descriptor.Dynamic & 0xff);
    // GetIndexSize reads indexFormat_, so the format must be set first. Six indices take 12 bytes
    // in format 2 and 24 in any other.
    size_ = indexCount_ * GetIndexSize();
    data_.reset(new uint8_t[size_ + 1]);
    if (renderer_)
        renderer_->internal_memory_IndexBufferAdd(size_);
    return 0;
}

void IndexBuffer::Destroy()
{
    if (renderer_ && data_)
        renderer_->internal_memory_IndexBufferRemove(size_);
    data_.reset();
    indexCount_ = 0;
    size_ = 0;
    dynamic_ = 0;
    renderer_.reset();
}

void IndexBuffer::ClearBuffer()
{
    if (data_)
        std::memset(data_.get(), 0, size_t(indexCount_) * GetIndexSize());
}

int OGLIndexBuffer::UpdateBuffer()
{
    if (!data_)
        return 0;
    // With no vertex-array object bound, no mesh's object records this binding.
    gl::BindVertexArray(0);
    uploadBuffer(GL_ELEMENT_ARRAY_BUFFER, name_, GLsizeiptr(indexCount_) * GetIndexSize(), data_.get(),
                 dynamic_ == 1);
    return 0;
}

void OGLIndexBuffer::Destroy()
{
    deleteBuffer(name_);
    IndexBuffer::Destroy();
}

GPUMesh::~GPUMesh()
{
    GPUMesh::Destroy();
}

int GPUMesh::create(Renderer* renderer, InputLayoutDescription& source,
                    const ZEL_GPU_DESC_VERTEXBUFFER& vertices)
{
    renderer_ = renderer;
    ReleaseReference(vertexBuffer);
    const int result = renderer ? renderer->CreateVertexBuffer(source, vertices, &vertexBuffer) : GPU_FAILED;
    if (result < 0)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"Mesh: Failed to create vertex buffer");
        // Destroy is virtual, so for an OGLMesh a failure also drops the cached vertex-array
        // objects.
        Destroy();
        return result;
    }
    // The mesh keeps its own copy: callers may build layouts on the stack.
    auto* copy = new InputLayoutDescription();
    copy->Create(source.elements.data(), source.count);
    ReleaseReference(layout);
    layout = copy;
    return 0;
}

int GPUMesh::create(Renderer* renderer, InputLayoutDescription& source,
                    const ZEL_GPU_DESC_VERTEXBUFFER& vertices, const ZEL_GPU_DESC_INDEXBUFFER& indices)
{
    renderer_ = renderer;
    ReleaseReference(vertexBuffer);
    int result = renderer ? renderer->CreateVertexBuffer(source, vertices, &vertexBuffer) : GPU_FAILED;
    if (result < 0)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"Mesh: Failed to create vertex buffer");
        Destroy();
        return result;
    }
    ReleaseReference(indexBuffer);
    result = renderer->CreateIndexBuffer(indices, &indexBuffer);
    if (result < 0)
    {
        // Without its index buffer the mesh would be drawn as plain vertices, so the vertex buffer
        // already made is given up too.
        Destroy();
        return result;
    }
    // Copied before the old layout is released, so source may be this mesh's own layout.
    auto* copy = new InputLayoutDescription();
    copy->Create(source.elements.data(), source.count);
    ReleaseReference(layout);
    layout = copy;
    return 0;
}

void GPUMesh::Destroy()
{
    ReleaseReference(layout);
    ReleaseReference(vertexBuffer);
    ReleaseReference(indexBuffer);
    renderer_.reset();
}

int64_t OGLMesh::GetOGLVAO(ShaderProgram* program, InputLayoutDescription* description)
{
    if (!program)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"Mesh: No Shader bounded!!");
        return 0;
    }
    const uint32_t id = program->GetUniqueId();
    const void* context = PlatformGL::GLContext::GetCurrent();
    if (id == lastProgram_ && context == lastContext_ && lastVAO_ != 0)
        return lastVAO_;
    auto found = vaos_.find(Key(id, context));
    if (found != vaos_.end())
    {
        lastProgram_ = id;
        lastContext_ = context;
        lastVAO_ = found->second;
        return lastVAO_;
    }
    // The start value makes a GenVertexArrays call that wrote nothing detectable, as well as one
    // that returned 0.
    GLuint vao = GLuint(-1);
    gl::GenVertexArrays(1, &vao);
    if (vao == GLuint(-1) || vao == 0)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"Renderer: VAO Creation: error, failed to generate vallid VAO");
        return GPU_FAILED;
    }
    // Clears older errors, so the check inside the loop does not blame this setup for them.
    dropGLErrors();
    gl::BindVertexArray(vao);
    auto* vb = static_cast<OGLVertexBuffer*>(vertexBuffer);
    auto* ib = static_cast<OGLIndexBuffer*>(indexBuffer);
    // The element-buffer binding is stored in the vertex-array object, so it must be made while
    // vao is bound. The GL_ARRAY_BUFFER binding is not; VertexAttribPointer stores that buffer for
    // each attribute.
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ib ? ib->GetOGLName() : 0);
    gl::BindBuffer(GL_ARRAY_BUFFER, vb ? vb->GetOGLName() : 0);
    uintptr_t offset = 0;
    if (description && vb)
        for (const auto& element : description->elements)
        {
            const std::string attribute = InputLayoutDescription::AttributeName(element);
            const GLint location = gl::GetAttribLocation(program->GetOGLProgram(), attribute.c_str());
            if (location != -1)
            {
                gl::EnableVertexAttribArray(GLuint(location));
                gl::BindBuffer(GL_ARRAY_BUFFER, vb->GetOGLName());
                // Formats 1 to 3 are read as floats, others as unsigned bytes. GL_FALSE below
                // leaves bytes unscaled: 255 reaches the shader as 255.0, not 1.0.
                const GLenum type =
                    (element.Format >= 1 && element.Format <= 3) ? GL_FLOAT : GL_UNSIGNED_BYTE;
                gl::VertexAttribPointer(GLuint(location), GLint(FormatComponents(element.Format)), type,
                                        GL_FALSE, GLsizei(vb->GetStride()),
                                        reinterpret_cast<const void*>(offset));
                if (gl::GetError() != GL_NO_ERROR)
                {
                    gl::BindVertexArray(0);
                    gl::DeleteVertexArrays(1, &vao);
                    return GPU_FAILED;
                }
            }
            // Advances even when the program lacks the attribute: with sizes 12, 16 and 8, the
            // third element is still read from byte 28 if the second is unused.
            offset += InputLayoutDescription::ElementSize(element);
        }
    vaos_[Key(id, context)] = vao;
    lastProgram_ = id;
    lastContext_ = context;
    lastVAO_ = vao;
    return vao;
}

int OGLMesh::render(Renderer*, ShaderProgram* program, int first, int primitiveCount)
{
    const int64_t vao = GetOGLVAO(program, layout);
    // Without a program or a usable vertex-array object nothing sensible can be drawn.
    if (vao <= 0 || !vertexBuffer)
    {
        gl::BindVertexArray(0);
        return vao < 0 ? int(vao) : GPU_FAILED;
    }
    // Bound here in every case, because GetOGLVAO leaves a newly made object bound but does not
    // bind one it found in its cache.
    gl::BindVertexArray(GLuint(vao));
    const uint32_t total = indexBuffer ? indexBuffer->GetIndexCount() : vertexBuffer->GetVertexCount();
    // Computed in 64 bits so that tripling a large count cannot overflow. With 6 indices, first 3
    // and primitiveCount 2, this gives 6, and the check against the buffer's end cuts it to 3, one
    // triangle.
    int64_t elements = int64_t(primitiveCount) * 3;
    if (primitiveCount < 0 || elements > int64_t(total))
        elements = total;
    if (first < 0)
        first = 0;
    // Never past the end of the buffer, whatever the caller counted.
    if (int64_t(first) + elements > int64_t(total))
        elements = std::max<int64_t>(0, int64_t(total) - first);
    if (indexBuffer)
    {
        const bool shortIndices = indexBuffer->GetIndexFormat() == 2;
        const uint32_t vertices = vertexBuffer->GetVertexCount();
        // The range 0 to vertices - 1 is a promise to the driver, so index values must stay below
        // the vertex count. The last argument is a byte offset into the index buffer: first 3
        // gives 6 with 16-bit indices and 12 with 32-bit ones.
        gl::DrawRangeElements(GL_TRIANGLES, 0, vertices ? vertices - 1 : 0, GLsizei(elements),
                              shortIndices ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                              reinterpret_cast<const void*>(uintptr_t(first) * indexBuffer->GetIndexSize()));
    }
    else
        gl::DrawArrays(GL_TRIANGLES, first, GLsizei(elements));
    gl::BindVertexArray(0);
    return 0;
}

void OGLMesh::Destroy()
{
    // Only the current context's objects can be deleted here; another context's go with it.
    const void* context = PlatformGL::GLContext::GetCurrent();
    for (auto& entry : vaos_)
        if (entry.first.second == context)
            gl::DeleteVertexArrays(1, &entry.second);
    vaos_.clear();
    // Without this reset the shortcut at the top of GetOGLVAO could return a deleted object.
    lastProgram_ = 0;
    lastContext_ = nullptr;
    lastVAO_ = 0;
    GPUMesh::Destroy();
}

} // namespace TQ::GPU
