/*
 * Allocates a mesh's vertex and index memory, either as separate float arrays or as one
 * interleaved buffer, and fills it. The factories choose the layout and create the OpenGL
 * subclass, whose base constructor here sizes everything. Writes change only this memory, so the
 * matching Update operation has to follow them. Interleaved writes go through one cursor per
 * attribute, each moving a whole stride per call, once ResetInterwinedArrayCursors has placed
 * them.
 */
#include "GPUService/Mesh.h"

#include <cmath>
#include <cstring>

#include "GPUService/OGL/MeshOGL.h"

namespace GPU
{

Mesh::Mesh(Renderer& renderer_, unsigned long vertexCount_, unsigned long indexCount_,
           VertexCombinationMode mode_, const MeshArraysConfiguration& configuration_, bool interleaved_)
    : Object(L"Mesh"), renderer(&renderer_), interleaved(interleaved_), indexed(indexCount_ > 0),
      arrayCount(static_cast<uint8_t>(configuration_.GetTexelArrayCount())),
      vertexCount(static_cast<uint32_t>(vertexCount_)), indexCount(static_cast<uint32_t>(indexCount_)),
      mode(mode_), configuration(configuration_)
{
    const size_t n = vertexCount;
    if (interleaved)
    {
        // Positions fill the first 12 bytes. With normals, colours and one 2D texel array, the
        // following offsets are 12, 24 and 40, and the stride is 48.
        int32_t offset = 12;
        if (configuration.HasNormals())
        {
            normalOffset_ = offset;
            offset += 12;
        }
        if (configuration.HasColors())
        {
            colorOffset_ = offset;
            offset += 16;
        }
        for (uint8_t i = 0; i < arrayCount; ++i)
        {
            const int k = configuration.GetTexelComponents(i);
            // Entries without coordinates take no room in the vertex.
            if (k > 0)
            {
                texelOffsets_[i] = offset;
                offset += 4 * k;
            }
        }
        stride = offset;
        // The trailing parentheses zero the memory, so vertices that are never written read as
        // zeros.
        interleavedBuffer = new unsigned char[n * static_cast<size_t>(stride)]();
    }
    else
    {
        positions = new float[n * 3]();
        if (configuration.HasNormals())
            normals = new float[n * 3]();
        if (configuration.HasColors())
            colors = new float[n * 4]();
        for (uint8_t i = 0; i < arrayCount; ++i)
        {
            const int k = configuration.GetTexelComponents(i);
            // An entry without components leaves its pointer null but keeps its array number, so
            // later arrays are not renumbered.
            if (k > 0)
                texels[i] = new float[n * static_cast<size_t>(k)]();
        }
    }
    if (indexed)
    {
        // The width follows the index count, not the vertex count.
        indexSize = indexCount <= MaxShortIndexCount ? 2 : 4;
        if (indexSize == 2)
            indexes = new uint16_t[indexCount]();
        else
            indexes = new uint32_t[indexCount]();
    }
}

Mesh::~Mesh()
{
    delete[] positions;
    delete[] normals;
    delete[] colors;
    for (float* array : texels)
        delete[] array;
    delete[] interleavedBuffer;
    // The cast restores the allocated type, since deleting through void* is undefined. A mesh
    // without indexes has indexSize 0 and reaches the second branch, where deleting null does
    // nothing.
    if (indexSize == 2)
        delete[] static_cast<uint16_t*>(indexes);
    else
        delete[] static_cast<uint32_t*>(indexes);
}

Mesh* Mesh::Create(Renderer& renderer, unsigned long vertexCount, VertexCombinationMode mode,
                   const MeshArraysConfiguration& configuration)
{
    return new MeshOGL(renderer, vertexCount, 0, mode, configuration, false);
}

Mesh* Mesh::CreateIndexed(Renderer& renderer, unsigned long vertexCount, unsigned long indexCount,
                          VertexCombinationMode mode, const MeshArraysConfiguration& configuration)
{
    // An index count of 0 gives an ordinary non-indexed mesh, because the constructor derives that
    // flag from the count.
    return new MeshOGL(renderer, vertexCount, indexCount, mode, configuration, false);
}

Mesh* Mesh::CreateInterwined(Renderer& renderer, unsigned long vertexCount, VertexCombinationMode mode,
                             const MeshArraysConfiguration& configuration)
{
    return new MeshOGL(renderer, vertexCount, 0, mode, configuration, true);
}

Mesh* Mesh::CreateInterwinedIndexed(Renderer& renderer, unsigned long vertexCount, unsigned long indexCount,
                                    VertexCombinationMode mode, const MeshArraysConfiguration& configuration)
{
    return new MeshOGL(renderer, vertexCount, indexCount, mode, configuration, true);
}

Mesh* Mesh::CreateFromTrianglesArray(Renderer& renderer, unsigned long triangleCount, float* source,
                                     Color color, bool withNormals)
{
    Mesh* mesh =
        Create(renderer, 3 * triangleCount, VCM_Triangles, MeshArraysConfiguration(true, withNormals));
    // The source must hold nine floats per triangle. They are copied, so the caller may free the
    // array afterwards.
    std::memcpy(mesh->positions, source, sizeof(float) * 9 * triangleCount);
    for (unsigned long v = 0; v < 3 * triangleCount; ++v)
    {
        float* c = mesh->colors + 4 * v;
        c[0] = color.r;
        c[1] = color.g;
        c[2] = color.b;
        c[3] = color.a;
    }
    if (withNormals)
    {
        for (unsigned long t = 0; t < triangleCount; ++t)
        {
            const float* p0 = source + 9 * t;
            const float* p1 = p0 + 3;
            const float* p2 = p0 + 6;
            // Both edges leave p1, and the normal is the cross product of p2 - p1 and p0 - p1. For
            // corners (0,0,0), (1,0,0), (0,1,0) the edges are (-1,1,0) and (-1,0,0), which gives
            // (0,0,1); reversing the corner order flips the normal.
            const float a[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
            const float b[3] = {p0[0] - p1[0], p0[1] - p1[1], p0[2] - p1[2]};
            float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
            const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            // A triangle with no area has length 0; skipping the division leaves its normal at
            // zero instead of NaN.
            if (length > 0.0f)
                for (float& c : n)
                    c /= length;
            // All three corners share the face normal, which is why each triangle needs its own
            // vertices.
            for (int v = 0; v < 3; ++v)
                std::memcpy(mesh->normals + 9 * t + 3 * v, n, sizeof(n));
        }
        mesh->UpdateNormalsBuffer();
    }
    mesh->UpdateVertexBuffer();
    mesh->UpdateColorsBuffer();
    return mesh;
}

Mesh* Mesh::CreateFromLinesArray(Renderer& renderer, unsigned long lineCount, float* source, Color color)
{
    // Two vertices of three floats make a line, so the source must hold six floats for each.
    // Normals are not configured, hence only positions and colours are uploaded below.
    Mesh* mesh = Create(renderer, 2 * lineCount, VCM_Lines, MeshArraysConfiguration(true, false));
    std::memcpy(mesh->positions, source, sizeof(float) * 6 * lineCount);
    for (unsigned long v = 0; v < 2 * lineCount; ++v)
    {
        float* c = mesh->colors + 4 * v;
        c[0] = color.r;
        c[1] = color.g;
        c[2] = color.b;
        c[3] = color.a;
    }
    mesh->UpdateVertexBuffer();
    mesh->UpdateColorsBuffer();
    return mesh;
}

int Mesh::GetInterwinedTexelOffset(unsigned char array) const
{
    // An array number out of range gives -1, the same answer as an array that takes no room in the
    // vertex.
    return array < MeshArraysConfiguration::MaxTexelArrays ? texelOffsets_[array] : -1;
}

// Call this before each pass of interleaved writes. The cursors start out at 0, so without it
// normals, colours and texels would land on the positions, and a second pass would carry on where
// the first one stopped. Absent attributes get 0, which is harmless because their setters check
// the offset first.
void Mesh::ResetInterwinedArrayCursors()
{
    positionCursor_ = 0;
    normalCursor_ = normalOffset_ < 0 ? 0 : static_cast<size_t>(normalOffset_);
    colorCursor_ = colorOffset_ < 0 ? 0 : static_cast<size_t>(colorOffset_);
    for (int i = 0; i < MeshArraysConfiguration::MaxTexelArrays; ++i)
        texelCursors_[i] = texelOffsets_[i] < 0 ? 0 : static_cast<size_t>(texelOffsets_[i]);
}

namespace
{
// Writes `count` floats at the cursor of an interleaved buffer when they fit, then advances.
void WriteAt(unsigned char* buffer, size_t total, size_t& cursor, int32_t stride, const float* values,
             int count)
{
    const size_t bytes = sizeof(float) * static_cast<size_t>(count);
    // Writes past the last vertex are dropped. With a stride of 48 and two vertices the total is
    // 96, so a third position at cursor 96 would need 108 bytes and is skipped. A mesh in separate
    // form has no buffer and ignores the call.
    if (buffer && cursor + bytes <= total)
        std::memcpy(buffer + cursor, values, bytes);
    // The cursor moves even when nothing was written, so it keeps counting vertices.
    cursor += static_cast<size_t>(stride);
}
} // namespace

void Mesh::SetNextInterwinedVertex(const float* position)
{
    WriteAt(interleavedBuffer, static_cast<size_t>(stride) * vertexCount, positionCursor_, stride, position,
            3);
}

void Mesh::SetNextInterwinedNormal(const float* normal)
{
    if (normalOffset_ >= 0)
        WriteAt(interleavedBuffer, static_cast<size_t>(stride) * vertexCount, normalCursor_, stride, normal,
                3);
}

void Mesh::SetNextInterwinedColor(const float* color)
{
    if (colorOffset_ >= 0)
        WriteAt(interleavedBuffer, static_cast<size_t>(stride) * vertexCount, colorCursor_, stride, color, 4);
}

void Mesh::SetNextInterwined1DTexel(unsigned char array, float texel)
{
    // The number of floats comes from the setter called, not from the configuration, so callers
    // use the setter that matches the array's components. An unknown array or one without room is
    // ignored.
    if (array < MeshArraysConfiguration::MaxTexelArrays && texelOffsets_[array] >= 0)
        WriteAt(interleavedBuffer, static_cast<size_t>(stride) * vertexCount, texelCursors_[array], stride,
                &texel, 1);
}

void Mesh::SetNextInterwined2DTexel(unsigned char array, const float* texel)
{
    if (array < MeshArraysConfiguration::MaxTexelArrays && texelOffsets_[array] >= 0)
        WriteAt(interleavedBuffer, static_cast<size_t>(stride) * vertexCount, texelCursors_[array], stride,
                texel, 2);
}

void Mesh::SetNextInterwined3DTexel(unsigned char array, const float* texel)
{
    if (array < MeshArraysConfiguration::MaxTexelArrays && texelOffsets_[array] >= 0)
        WriteAt(interleavedBuffer, static_cast<size_t>(stride) * vertexCount, texelCursors_[array], stride,
                texel, 3);
}

void Mesh::SetIndex(unsigned long i, uint32_t value)
{
    // An index out of range, or a mesh without indexes, makes this a no-op.
    if (!indexes || i >= indexCount)
        return;
    if (indexSize == 2)
        static_cast<uint16_t*>(indexes)[i] = static_cast<uint16_t>(value);
    else
        static_cast<uint32_t*>(indexes)[i] = value;
}

uint32_t Mesh::GetIndex(unsigned long i) const
{
    // The 0 returned here cannot be told from a stored index 0, so callers check the range
    // themselves when it matters.
    if (!indexes || i >= indexCount)
        return 0;
    return indexSize == 2 ? static_cast<const uint16_t*>(indexes)[i]
                          : static_cast<const uint32_t*>(indexes)[i];
}

} // namespace GPU
