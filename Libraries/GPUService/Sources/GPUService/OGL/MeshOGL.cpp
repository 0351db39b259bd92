/*
 * Draws a mesh through OpenGL's fixed-function vertex arrays, pointing GL straight at the mesh's
 * client memory, either one array per attribute or one interleaved buffer. Draw sets up the
 * pointers, tells the renderer what alpha the vertices share so that it can pick a cheaper copy
 * program, then issues the draw call and restores the client state. The Update methods copy arrays
 * into buffer objects only when the buffer-object flag is set, and otherwise do nothing.
 */
#include "GPUService/OGL/MeshOGL.h"

#include "GPUService/OGL/GLHeaders.h"
#include "GPUService/OGL/RendererOGL.h"

namespace GPU
{

namespace
{
GLenum PrimitiveOf(VertexCombinationMode mode)
{
    switch (mode)
    {
    case VCM_Points:
        return GL_POINTS;
    case VCM_Lines:
        return GL_LINES;
    case VCM_LineStrip:
        return GL_LINE_STRIP;
    case VCM_Triangles:
        return GL_TRIANGLES;
    case VCM_TriangleStrip:
        return GL_TRIANGLE_STRIP;
    case VCM_TriangleFan:
        return GL_TRIANGLE_FAN;
    }
    return GL_TRIANGLES;
}
} // namespace

MeshOGL::MeshOGL(Renderer& renderer_, unsigned long vertexCount_, unsigned long indexCount_,
                 VertexCombinationMode mode_, const MeshArraysConfiguration& configuration_,
                 bool interleaved_)
    : Mesh(renderer_, vertexCount_, indexCount_, mode_, configuration_, interleaved_)
{
    // An index size of 2 bytes selects 16-bit indices and any other size 32-bit ones. Without
    // indices the type stays 0 and is not used.
    primitive_ = PrimitiveOf(mode);
    if (indexed)
        indexType_ = indexSize == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
}

MeshOGL::~MeshOGL()
{
    if (!useBufferObjects_)
        return;
    // Buffers that were never made have the name 0, which glDeleteBuffers ignores, so the arrays
    // can be passed whole.
    unsigned int names[] = {positionBuffer_, colorBuffer_, normalBuffer_, interleavedBufferName_};
    glDeleteBuffers(4, names);
    glDeleteBuffers(MeshArraysConfiguration::MaxTexelArrays, texelBuffers_);
}

// Makes the buffer on its first upload and replaces its whole contents on later ones. Null data
// leaves an existing buffer as it was.
void MeshOGL::Upload(unsigned int& name, const void* data, size_t bytes)
{
    if (!useBufferObjects_ || !data)
        return;
    if (!name)
        glGenBuffers(1, &name);
    glBindBuffer(GL_ARRAY_BUFFER, name);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_STATIC_DRAW);
    // With a buffer still bound, the client pointers given in Draw would be taken as offsets into
    // it.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void MeshOGL::UpdateVertexBuffer()
{
    Upload(positionBuffer_, positions, sizeof(float) * 3 * vertexCount);
}

void MeshOGL::UpdateColorsBuffer()
{
    Upload(colorBuffer_, colors, sizeof(float) * 4 * vertexCount);
}

void MeshOGL::UpdateNormalsBuffer()
{
    Upload(normalBuffer_, normals, sizeof(float) * 3 * vertexCount);
}

void MeshOGL::UpdateTexelsBuffer(unsigned char array)
{
    if (array < arrayCount)
        Upload(texelBuffers_[array], texels[array],
               sizeof(float) * static_cast<size_t>(configuration.GetTexelComponents(array)) * vertexCount);
}

void MeshOGL::UpdateInterwinedArray()
{
    Upload(interleavedBufferName_, interleavedBuffer, static_cast<size_t>(stride) * vertexCount);
}

// Lets the renderer replace per-vertex alpha by one uniform value. Alphas of 0.5, 0.5, 0.5 give
// 0.5; 0.5, 0.5, 1.0 give -1.
float MeshOGL::SharedVertexAlpha() const
{
    if (!configuration.HasColors())
    {
        GLfloat current[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        glGetFloatv(GL_CURRENT_COLOR, current);
        return current[3];
    }
    if (!colors || vertexCount == 0)
        return -1.0f;
    for (uint32_t v = 1; v < vertexCount; ++v)
        if (colors[4 * v + 3] != colors[3])
            return -1.0f;
    // A negative result means "not shared", so a shared negative alpha is raised to 0.
    return colors[3] < 0.0f ? 0.0f : colors[3];
}

int MeshOGL::Draw(int count)
{
    // Drawing into an incomplete frame buffer would only raise errors.
    if (!static_cast<RendererOGL&>(GetRenderer()).IsDrawFrameBufferComplete())
        return 0;
    // The arrays are switched off before the push, so the pop at the end brings back a state with
    // them off, whatever is enabled in between.
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);

    const GLsizei step = interleaved ? stride : 0;
    const unsigned char* base = interleaved ? interleavedBuffer : nullptr;
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, step, interleaved ? static_cast<const void*>(base) : positions);
    if (configuration.HasNormals())
    {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, step,
                        interleaved ? static_cast<const void*>(base + normalOffset_) : normals);
    }
    if (configuration.HasColors())
    {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_FLOAT, step,
                       interleaved ? static_cast<const void*>(base + colorOffset_) : colors);
    }
    // Counting down leaves unit 0 as the client's active unit. Arrays without components or data
    // are skipped and their unit stays off.
    for (int i = static_cast<int>(arrayCount) - 1; i >= 0; --i)
    {
        const int k = configuration.GetTexelComponents(static_cast<size_t>(i));
        const void* data =
            interleaved
                ? (texelOffsets_[i] >= 0 ? static_cast<const void*>(base + texelOffsets_[i]) : nullptr)
                : texels[i];
        if (k == 0 || !data)
            continue;
        glClientActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(k, GL_FLOAT, step, data);
    }
    // This is not client state, so the pop below does not undo it: two-sided lighting stays on
    // after the draw.
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    // May change the current GL program, so it has to come before the trace, which reports that
    // program, and before the draw call.
    static_cast<RendererOGL&>(GetRenderer()).PrepareCopyProgram(SharedVertexAlpha());
    if (Renderer::IsTracingDraws())
        Renderer::TraceDraw(static_cast<RendererOGL&>(GetRenderer()).DescribeDrawState("draw"));
    // `count` limits only non-indexed draws: negative or above the vertex count means all
    // vertices. An indexed mesh is drawn with all its indices.
    if (indexed)
        glDrawElements(primitive_, static_cast<GLsizei>(indexCount), indexType_, indexes);
    else
        glDrawArrays(primitive_, 0,
                     count < 0 || static_cast<uint32_t>(count) > vertexCount
                         ? static_cast<GLsizei>(vertexCount)
                         : static_cast<GLsizei>(count));
    glPopClientAttrib();
    return 0;
}

} // namespace GPU
