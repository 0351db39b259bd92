/*
 * Builds the vertex and index data of the quad, cube, sprite, line, grid and triangle meshes, and
 * works out how few of a grid's lines are enough to draw it. Create methods get their GPU mesh
 * from makeMesh; data is then written into the memory GetData gives and has to be pushed with
 * UpdateBuffer before a draw shows it. For sprites and lines that makes the order Create, set the
 * items, UpdateSpriteData or EndLineDrawing, then Render. ThinGridLines picks the rows and columns
 * to keep, ThinGridTriangles turns them into a triangle list, and the footprint functions measure
 * how strongly a texture is shrunk or stretched on such geometry.
 */
#include "VivAvev/Meshes/Meshes.h"

#include "LibBase/System/Debug/TQLog.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace VivAvev
{

using TQ::TQLog;

namespace
{

const GPU::INPUT_LAYOUT_DESC kPositionTexcoord[] = {
    {"POSITION", 0, GPU::ZEL_GPU_FORMAT_FLOAT3},
    {"TEXCOORD", 0, GPU::ZEL_GPU_FORMAT_FLOAT2},
};
const GPU::INPUT_LAYOUT_DESC kPositionNormalTexcoord[] = {
    {"POSITION", 0, GPU::ZEL_GPU_FORMAT_FLOAT3},
    {"NORMAL", 0, GPU::ZEL_GPU_FORMAT_FLOAT3},
    {"TEXCOORD", 0, GPU::ZEL_GPU_FORMAT_FLOAT2},
};
const GPU::INPUT_LAYOUT_DESC kPositionColour[] = {
    {"POSITION", 0, GPU::ZEL_GPU_FORMAT_FLOAT3},
    {"COLOR", 0, GPU::ZEL_GPU_FORMAT_FLOAT4},
};
// Nine floats per vertex, in the order of VERTEX_3P4C2T, because sprite vertices are written
// through a pointer of that type. A change to either side has to be made to both.
const GPU::INPUT_LAYOUT_DESC kSprite[] = {
    {"POSITION", 0, GPU::ZEL_GPU_FORMAT_FLOAT3},
    {"COLOR", 0, GPU::ZEL_GPU_FORMAT_FLOAT4},
    {"TEXCOORD", 0, GPU::ZEL_GPU_FORMAT_FLOAT2},
};
// Eleven floats per vertex, matching VERTEX_3P4C2T2T. MeshGrid and MeshTriangles share this
// layout, so grid vertices and the output of ThinGridTriangles can be copied in unchanged.
const GPU::INPUT_LAYOUT_DESC kGrid[] = {
    {"POSITION", 0, GPU::ZEL_GPU_FORMAT_FLOAT3},
    {"COLOR", 0, GPU::ZEL_GPU_FORMAT_FLOAT4},
    {"TEXCOORD", 0, GPU::ZEL_GPU_FORMAT_FLOAT2},
    {"TEXCOORD", 1, GPU::ZEL_GPU_FORMAT_FLOAT2},
};

// The number of layout elements comes from the array itself. With `indices` 0 the mesh is made
// without an index buffer and is drawn straight from its vertices. The caller receives null on
// failure and otherwise holds the mesh until its Destroy releases it.
template <size_t N>
GPU::GPUMesh* makeMesh(GPU::Renderer* renderer, const GPU::INPUT_LAYOUT_DESC (&elements)[N],
                       uint32_t vertices, bool dynamic, uint32_t indices = 0)
{
    if (!renderer)
        return nullptr;
    GPU::InputLayoutDescription layout;
    layout.Create(elements, N);
    GPU::GPUMesh* mesh = nullptr;
    const GPU::ZEL_GPU_DESC_VERTEXBUFFER vd{vertices, dynamic ? 1u : 0u};
    const int result =
        indices ? renderer->CreateMesh(layout, vd, GPU::ZEL_GPU_DESC_INDEXBUFFER{indices, 0, 2}, &mesh)
                : renderer->CreateMesh(layout, vd, &mesh);
    return result < 0 ? nullptr : mesh;
}

// Fills the mesh's vertex buffer with `count` vertices of `floats` floats and uploads it.
void upload(GPU::GPUMesh* mesh, const float* data, size_t floats)
{
    if (!mesh || !mesh->vertexBuffer)
        return;
    // The copy is cut to the size of the buffer, so a wrong float count can't write past it. A
    // quad passes 30 floats, 120 bytes, which is exactly 6 vertices of 5 floats.
    std::memcpy(mesh->vertexBuffer->GetData(), data,
                std::min<size_t>(floats * sizeof(float), size_t(mesh->vertexBuffer->GetStride()) *
                                                             mesh->vertexBuffer->GetVertexCount()));
    mesh->vertexBuffer->UpdateBuffer();
}

int drawAll(const boost::intrusive_ptr<GPU::Renderer>& renderer, GPU::GPUMesh* mesh)
{
    if (!renderer || !mesh)
        return 0;
    return renderer->DrawMesh(mesh, -1);
}

// Two triangles covering -1 to 1 on both axes, as x, y, z, u, v. The v coordinate runs against y:
// the bottom edge, y = -1, has v = 1.
const float kQuad[6][5] = {{-1, -1, 0, 0, 1}, {1, 1, 0, 1, 0},  {-1, 1, 0, 0, 0},
                           {-1, -1, 0, 0, 1}, {1, -1, 0, 1, 1}, {1, 1, 0, 1, 0}};

} // namespace

int MeshObject::Render(const boost::intrusive_ptr<GPU::Renderer>& renderer)
{
    return drawAll(renderer, mesh);
}
void MeshObject::Destroy()
{
    GPU::ReleaseReference(mesh);
}
// Counts what the buffers can hold, not what was last drawn: a cube's 36 indices give 12, and a
// mesh without indices counts every three vertices as one triangle.
int MeshObject::TriangleCount() const
{
    if (!mesh)
        return 0;
    if (mesh->indexBuffer)
        return int(mesh->indexBuffer->GetIndexCount() / 3);
    return mesh->vertexBuffer ? int(mesh->vertexBuffer->GetVertexCount() / 3) : 0;
}

// Surplus vertices are dropped. With fewer than the buffer holds, the rest of the buffer keeps its
// earlier contents and is uploaded again with the new ones.
int MeshWithVertices::UpdateVertexBuffer(std::vector<VERTEX_3P4C2T2T>& vertices)
{
    if (!vertexBuffer)
        return GPU::GPU_FAILED;
    const size_t n = std::min<size_t>(vertices.size(), vertexBuffer->GetVertexCount());
    std::memcpy(vertexBuffer->GetData(), vertices.data(), n * sizeof(VERTEX_3P4C2T2T));
    vertexBuffer->UpdateBuffer();
    return 0;
}
VERTEX_3P4C2T2T* MeshWithVertices::GetVertexData()
{
    return vertexBuffer ? reinterpret_cast<VERTEX_3P4C2T2T*>(vertexBuffer->GetData()) : nullptr;
}
// The vertex buffer is held by a reference separate from the mesh's, so both have to be released.
void MeshWithVertices::Destroy()
{
    GPU::ReleaseReference(vertexBuffer);
    MeshObject::Destroy();
}

int MeshQuad::Create(const boost::intrusive_ptr<GPU::Renderer>& renderer)
{
    Destroy();
    mesh = makeMesh(renderer.get(), kPositionTexcoord, 6, false);
    upload(mesh, &kQuad[0][0], 30);
    return 0;
}

int MeshQuadRect::Create(const boost::intrusive_ptr<GPU::Renderer>& renderer)
{
    Destroy();
    mesh = makeMesh(renderer.get(), kPositionTexcoord, 6, true);
    // Gives the corners defined texture coordinates before the real size is known; u is 0
    // everywhere until UpdateTextureSize is called with a width.
    UpdateTextureSize(Vector2DI(0, 1));
    return 0;
}
// Rewrites the whole quad with texture coordinates in texels instead of 0 to 1. For a size of 640
// by 480 the corner (1, -1), whose unit coordinates are (1, 1), gets (640, 480), and the corner
// (-1, 1) stays at (0, 0).
void MeshQuadRect::UpdateTextureSize(const Vector2DI& size)
{
    float v[6][5];
    for (int i = 0; i < 6; ++i)
    {
        std::memcpy(v[i], kQuad[i], sizeof v[i]);
        v[i][3] = kQuad[i][3] > 0.5f ? float(size.x) : 0.0f;
        v[i][4] = kQuad[i][4] > 0.5f ? float(size.y) : 0.0f;
    }
    upload(mesh, &v[0][0], 30);
}

int MeshQuadrilateral::Create(const boost::intrusive_ptr<GPU::Renderer>& renderer)
{
    Destroy();
    // A trapezoid: the left side is 0.9 high, the right side only 0.3. Here v grows with y, the
    // opposite of kQuad.
    const float v[6][5] = {{-0.45f, -0.45f, 0, 0, 0}, {0.45f, 0.15f, 0, 1, 1},  {-0.45f, 0.45f, 0, 0, 1},
                           {-0.45f, -0.45f, 0, 0, 0}, {0.45f, -0.15f, 0, 1, 0}, {0.45f, 0.15f, 0, 1, 1}};
    mesh = makeMesh(renderer.get(), kPositionTexcoord, 6, false);
    upload(mesh, &v[0][0], 30);
    return 0;
}

int MeshCube::Create(const boost::intrusive_ptr<GPU::Renderer>& renderer)
{
    Destroy();
    // Per face: the normal, then four corners (x, y, z, u, v).
    const float faces[6][3 + 20] = {
        {0, 1, 0, -1, 1, -1, 0, 0, -1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, -1, 1, 0},
        {0, -1, 0, -1, -1, 1, 0, 0, -1, -1, -1, 0, 1, 1, -1, -1, 1, 1, 1, -1, 1, 1, 0},
        {-1, 0, 0, -1, -1, 1, 0, 1, -1, 1, 1, 0, 0, -1, 1, -1, 1, 0, -1, -1, -1, 1, 1},
        {1, 0, 0, 1, -1, -1, 0, 1, 1, 1, -1, 0, 0, 1, 1, 1, 1, 0, 1, -1, 1, 1, 1},
        {0, 0, -1, -1, -1, -1, 0, 1, -1, 1, -1, 0, 0, 1, 1, -1, 1, 0, 1, -1, -1, 1, 1},
        {0, 0, 1, 1, -1, 1, 0, 1, 1, 1, 1, 0, 0, -1, 1, 1, 1, 0, -1, -1, 1, 1, 1},
    };
    // Corners are not shared between faces, since each face needs its own normal: 6 faces of 4
    // corners make 24 vertices instead of 8.
    float v[24][8];
    for (int f = 0; f < 6; ++f)
        for (int c = 0; c < 4; ++c)
        {
            const float* corner = &faces[f][3 + 5 * c];
            float* out = v[4 * f + c];
            out[0] = corner[0];
            out[1] = corner[1];
            out[2] = corner[2];
            out[3] = faces[f][0];
            out[4] = faces[f][1];
            out[5] = faces[f][2];
            out[6] = corner[3];
            out[7] = corner[4];
        }
    mesh = makeMesh(renderer.get(), kPositionNormalTexcoord, 24, false, 36);
    if (!mesh)
        return 0;
    upload(mesh, &v[0][0], 24 * 8);
    auto* indices = reinterpret_cast<uint16_t*>(mesh->indexBuffer->GetData());
    for (uint16_t f = 0; f < 6; ++f)
    {
        const uint16_t k = uint16_t(4 * f);
        // Splits the face's corners 0 to 3 along the diagonal from 1 to 3. Both triangles run
        // round the corners in the same direction, so they face the same way.
        const uint16_t face[6] = {
            k, uint16_t(k + 1), uint16_t(k + 3), uint16_t(k + 1), uint16_t(k + 2), uint16_t(k + 3)};
        std::memcpy(indices + 6 * f, face, sizeof face);
    }
    mesh->indexBuffer->UpdateBuffer();
    return 0;
}

int MeshSprites::Create(const boost::intrusive_ptr<GPU::Renderer>& renderer, unsigned count, bool dynamic)
{
    Destroy();
    // 16-bit indices reach 65536 vertices: 16384 sprites.
    if (count > 16384)
        count = 16384;
    spriteCount = count;
    mesh = makeMesh(renderer.get(), kSprite, 4 * count, dynamic, 6 * count);
    if (!mesh)
        return 0;
    // Kept beside the mesh so that sprite data can be reached and uploaded directly; Destroy
    // releases it separately.
    GPU::ReplaceReference(vertexBuffer, mesh->vertexBuffer);
    // The index pattern never changes, so it is written once here for the full capacity, and later
    // updates touch vertices only. The last possible sprite, 16383, starts at vertex 65532 and
    // ends at 65535, the largest 16-bit index.
    auto* indices = reinterpret_cast<uint16_t*>(mesh->indexBuffer->GetData());
    for (unsigned i = 0; i < count; ++i)
    {
        const uint16_t k = uint16_t(4 * i);
        const uint16_t sprite[6] = {
            k, uint16_t(k + 1), uint16_t(k + 3), uint16_t(k + 1), uint16_t(k + 2), uint16_t(k + 3)};
        std::memcpy(indices + 6 * i, sprite, sizeof sprite);
    }
    mesh->indexBuffer->UpdateBuffer();
    return 0;
}

VERTEX_3P4C2T* MeshSprites::GetSpriteDataColored()
{
    return vertexBuffer ? reinterpret_cast<VERTEX_3P4C2T*>(vertexBuffer->GetData()) : nullptr;
}

// Spans an upright rectangle between the opposite corners a and b. With a at (0, 0) and b at (10,
// 20), the vertices become (0, 0), (0, 20), (10, 20) and (10, 0), with texture coordinates
// combined likewise. The two derived corners take a's colour and the mean of both depths. An index
// beyond the capacity is ignored, and nothing reaches the GPU until UpdateSpriteData.
void MeshSprites::SetSprite(unsigned i, const VERTEX_3P4C2T& a, const VERTEX_3P4C2T& b)
{
    VERTEX_3P4C2T* v = GetSpriteDataColored();
    if (!v || i >= spriteCount)
        return;
    v += 4 * i;
    const float z = (a.z + b.z) * 0.5f;
    v[0] = a;
    v[1] = a;
    v[1].y = b.y;
    v[1].z = z;
    v[1].v = b.v;
    v[2] = b;
    v[3] = a;
    v[3].x = b.x;
    v[3].z = z;
    v[3].u = b.u;
}

void MeshSprites::UpdateSpriteData()
{
    if (vertexBuffer)
        vertexBuffer->UpdateBuffer();
}

int MeshSprites::Render(const boost::intrusive_ptr<GPU::Renderer>& renderer, int n)
{
    if (!renderer || !mesh)
        return 0;
    // A negative or too large count means all sprites, while 0 draws nothing. Each sprite is two
    // triangles, hence 2 * n.
    if (n < 0 || unsigned(n) > spriteCount)
        n = int(spriteCount);
    return n > 0 ? renderer->DrawMesh(mesh, 2 * n) : 0;
}

int MeshSprites::Render(const boost::intrusive_ptr<GPU::Renderer>& renderer, int first, int n)
{
    if (!renderer || !mesh || first < 0)
        return 0;
    // The range is cut at the capacity. Sprites take six indices each, so first = 3 and n = 2
    // start at index 18 and draw 4 triangles.
    int end = first + n;
    if (end < 0 || unsigned(end) > spriteCount)
        end = int(spriteCount);
    return end > first ? renderer->DrawMesh(mesh, 6 * first, (end - first) * 2) : 0;
}

void MeshSprites::Destroy()
{
    GPU::ReleaseReference(vertexBuffer);
    GPU::ReleaseReference(mesh);
    spriteCount = 0;
}

int MeshLineSimple::Create(const boost::intrusive_ptr<GPU::Renderer>& renderer, unsigned lines)
{
    // The new mesh is made before the old one is destroyed, so a failure leaves the existing lines
    // usable. Each line takes six vertices, without indices.
    GPU::GPUMesh* made = makeMesh(renderer.get(), kPositionColour, 6 * lines, true);
    if (!made)
        return GPU::GPU_FAILED;
    Destroy();
    mesh = made;
    GPU::ReplaceReference(vertexBuffer, mesh->vertexBuffer);
    // AddLine writes through this pointer, so it is valid only while the vertex buffer is held;
    // Destroy sets it to null, which makes AddLine do nothing.
    vertices = reinterpret_cast<Vertex*>(vertexBuffer->GetData());
    capacity = lines;
    colour = ::GPU::Vector4DF(0.5f, 0.5f, 0.5f, 1.0f);
    planeNormal = ::GPU::Vector3DF(0, 0, 1);
    lineCount = 0;
    return 0;
}

void MeshLineSimple::AddLine(const ::GPU::Vector3DF& p1, const ::GPU::Vector3DF& p2)
{
    AddLine(p1, colour, p2, colour);
}

void MeshLineSimple::AddLine(const ::GPU::Vector3DF& p1, const ::GPU::Vector4DF& c1,
                             const ::GPU::Vector3DF& p2, const ::GPU::Vector4DF& c2)
{
    if (!vertices)
        return;
    // A line that doesn't fit is logged and dropped; those already added stay.
    if (unsigned(lineCount) >= capacity)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"MeshLineSimple: Line Buffer is full!");
        return;
    }
    // The line becomes a flat strip in the plane facing planeNormal. The cross product of its
    // direction and the normal points sideways, and is brought to length 1 and then scaled per
    // axis by halfWidth. For a line along x, d = (10, 0, 0) and n = (0, 0, 1) give (0, -10, 0),
    // then (0, -1, 0); a halfWidth.y of 2 makes the strip reach from 2 below to 2 above the line.
    const ::GPU::Vector3DF d(p2.x - p1.x, p2.y - p1.y, p2.z - p1.z);
    const ::GPU::Vector3DF& n = planeNormal;
    ::GPU::Vector3DF o(d.y * n.z - d.z * n.y, d.z * n.x - d.x * n.z, d.x * n.y - d.y * n.x);
    const float length = std::sqrt(o.x * o.x + o.y * o.y + o.z * o.z);
    // The product is zero when both ends coincide or the line runs along the normal. Dividing
    // would then give NaN, so the offset stays zero; the line has no width but still uses up a
    // slot.
    if (length > 0.0f)
    {
        o.x /= length;
        o.y /= length;
        o.z /= length;
    }
    o.x *= halfWidth.x;
    o.y *= halfWidth.y;
    o.z *= halfWidth.z;
    auto vertex =
        [](const ::GPU::Vector3DF& p, float sign, const ::GPU::Vector3DF& off, const ::GPU::Vector4DF& c)
    { return Vertex{p.x + sign * off.x, p.y + sign * off.y, p.z + sign * off.z, c.x, c.y, c.z, c.w}; };
    Vertex* v = vertices + 6 * lineCount;
    v[0] = vertex(p1, -1, o, c1);
    v[1] = vertex(p2, 1, o, c2);
    v[2] = vertex(p1, 1, o, c1);
    v[3] = vertex(p2, -1, o, c2);
    v[4] = vertex(p2, 1, o, c2);
    v[5] = vertex(p1, -1, o, c1);
    ++lineCount;
}

void MeshLineSimple::EndLineDrawing()
{
    if (vertexBuffer)
        vertexBuffer->UpdateBuffer();
}

int MeshLineSimple::Render(const boost::intrusive_ptr<GPU::Renderer>& renderer)
{
    if (!renderer || !mesh || lineCount == 0)
        return 0;
    return renderer->DrawMesh(mesh, 2 * lineCount);
}

int MeshLineSimple::Render(const boost::intrusive_ptr<GPU::Renderer>& renderer, unsigned n)
{
    const unsigned count = std::min(unsigned(lineCount), n);
    if (!renderer || !mesh || count == 0)
        return 0;
    return renderer->DrawMesh(mesh, int(2 * count));
}

void MeshLineSimple::Destroy()
{
    GPU::ReleaseReference(vertexBuffer);
    GPU::ReleaseReference(mesh);
    vertices = nullptr;
    capacity = 0;
    lineCount = 0;
}

// `s` counts vertices, not cells, and vertices are stored row by row. The product is formed in 64
// bits so that a huge size is refused instead of overflowing past the check.
int MeshGrid::Create(const boost::intrusive_ptr<GPU::Renderer>& renderer, const Vector2DI& s, bool dynamic)
{
    Destroy();
    size = s;
    // 16-bit indices reach 65536 vertices.
    if (s.x < 2 || s.y < 2 || int64_t(s.x) * s.y > 65536)
        return GPU::GPU_FAILED;
    const uint32_t cells = uint32_t(s.x - 1) * uint32_t(s.y - 1);
    mesh = makeMesh(renderer.get(), kGrid, uint32_t(s.x * s.y), dynamic, 6 * cells);
    if (!mesh)
        return -80;
    auto* indices = reinterpret_cast<uint16_t*>(mesh->indexBuffer->GetData());
    for (int r = 0; r + 1 < s.y; ++r)
        for (int j = 0; j + 1 < s.x; ++j)
        {
            const int k = r * s.x + j;
            // For a grid 3 wide, the cell at row 0, column 1 has k = 1 and gives 1, 4, 5 and 1, 5,
            // 2. linesFit, ThinGridTriangles and MeasureGridFootprint assume this same diagonal
            // from k to k + s.x + 1, so it can't be changed here alone.
            const uint16_t cell[6] = {uint16_t(k), uint16_t(k + s.x),     uint16_t(k + s.x + 1),
                                      uint16_t(k), uint16_t(k + s.x + 1), uint16_t(k + 1)};
            std::memcpy(indices, cell, sizeof cell);
            indices += 6;
        }
    mesh->indexBuffer->UpdateBuffer();
    GPU::ReplaceReference(vertexBuffer, mesh->vertexBuffer);
    return 0;
}

namespace
{

// a + (b - a) t of every attribute.
VERTEX_3P4C2T2T lerp(const VERTEX_3P4C2T2T& a, const VERTEX_3P4C2T2T& b, float t)
{
    auto l = [t](float p, float q) { return p + (q - p) * t; };
    VERTEX_3P4C2T2T v;
    v.x = l(a.x, b.x), v.y = l(a.y, b.y), v.z = l(a.z, b.z);
    v.r = l(a.r, b.r), v.g = l(a.g, b.g), v.b = l(a.b, b.b), v.a = l(a.a, b.a);
    v.u = l(a.u, b.u), v.v = l(a.v, b.v), v.u2 = l(a.u2, b.u2), v.v2 = l(a.v2, b.v2);
    return v;
}

// How far `drawn` is from `v` in pixels: positions at `ppu`, texture coordinates at `tpu` pixels
// per unit, a colour channel's level counting as a pixel.
float deviation(const VERTEX_3P4C2T2T& v, const VERTEX_3P4C2T2T& drawn, const ::GPU::Vector2DF& ppu,
                const ::GPU::Vector2DF& tpu)
{
    // The result is the largest single difference, not a sum, so one tolerance bounds every
    // attribute by itself. Depth takes no part in it.
    auto d = [](float p, float q, float scale) { return std::abs(p - q) * scale; };
    return std::max({d(v.x, drawn.x, ppu.x), d(v.y, drawn.y, ppu.y), d(v.u, drawn.u, tpu.x),
                     d(v.v, drawn.v, tpu.y), d(v.u2, drawn.u2, tpu.x), d(v.v2, drawn.v2, tpu.y),
                     d(v.r, drawn.r, 255.0f), d(v.g, drawn.g, 255.0f), d(v.b, drawn.b, 255.0f),
                     d(v.a, drawn.a, 255.0f)});
}

// The kept lines along one direction, at most `cap` apart: line i has `across` vertices at(i, j).
// From each kept line the next is the farthest that keeps the lines between it within `tolerance`
// of their straight blend: found by doubling the step, then halving back.
template <typename At>
std::vector<int> keepLines(int count, int across, const At& at, const ::GPU::Vector2DF& ppu,
                           const ::GPU::Vector2DF& tpu, float tolerance, int cap)
{
    // Checks the lines strictly between a and b against the blend of those two at the matching
    // fraction. Neighbouring lines have none between them, so they always fit.
    auto fits = [&](int a, int b)
    {
        for (int m = a + 1; m < b; ++m)
            for (int j = 0; j < across; ++j)
                if (deviation(at(m, j), lerp(at(a, j), at(b, j), float(m - a) / float(b - a)), ppu, tpu) >
                    tolerance)
                    return false;
        return true;
    };
    std::vector<int> kept{0};
    for (int a = 0; a + 1 < count;)
    {
        const int last = std::min(count - 1, a + std::max(1, cap));
        int good = a + 1; // a step of one line always fits
        while (good < last)
        {
            // From a = 0, steps of 2, 4 and 8 are tried. If 4 fits and 8 doesn't, 6 is tried next,
            // and then 5 or 7. `good` only ever moves to a step that was tested, so whatever is
            // kept is within the tolerance.
            const int tried = std::min(last, a + 2 * (good - a));
            if (fits(a, tried))
            {
                good = tried;
                continue;
            }
            for (int bad = tried; bad - good > 1;)
            {
                const int middle = (good + bad) / 2;
                (fits(a, middle) ? good : bad) = middle;
            }
            break;
        }
        kept.push_back(good);
        a = good;
    }
    return kept;
}

// Whether every vertex of the grid is within `tolerance` of what the kept lines' triangles (split
// as MeshGrid splits its cells) draw at its place in the grid.
bool linesFit(const VERTEX_3P4C2T2T* v, const Vector2DI& size, const GridLines& lines,
              const ::GPU::Vector2DF& ppu, const ::GPU::Vector2DF& tpu, float tolerance)
{
    const int W = size.x;
    for (size_t ri = 0; ri + 1 < lines.rows.size(); ++ri)
        for (size_t ci = 0; ci + 1 < lines.columns.size(); ++ci)
        {
            const int r0 = lines.rows[ri], r1 = lines.rows[ri + 1], c0 = lines.columns[ci],
                      c1 = lines.columns[ci + 1];
            const VERTEX_3P4C2T2T &A = v[r0 * W + c0], &B = v[r1 * W + c0], &C = v[r1 * W + c1],
                                  &D = v[r0 * W + c1];
            for (int r = r0; r <= r1; ++r)
                for (int c = c0; c <= c1; ++c)
                {
                    // The position inside the kept cell as fractions of its width and height. With
                    // kept rows 0 and 4 and kept columns 0 and 4, the vertex at row 2, column 1
                    // has t = 0.5 and s = 0.25: it lies in A B C, halfway between the middle of A
                    // B and the middle of A C. At A itself both fractions are 0, which is why the
                    // divisions below are guarded.
                    const float s = float(c - c0) / float(c1 - c0), t = float(r - r0) / float(r1 - r0);
                    // Triangles A B C (t >= s) and A C D, linear in the grid's steps.
                    const VERTEX_3P4C2T2T drawn = t >= s
                                                      ? lerp(lerp(A, B, t), lerp(A, C, t), t > 0 ? s / t : 0)
                                                      : lerp(lerp(A, D, s), lerp(A, C, s), s > 0 ? t / s : 0);
                    if (deviation(v[r * W + c], drawn, ppu, tpu) > tolerance)
                        return false;
                }
        }
    return true;
}

} // namespace

// Returns empty lists for a null grid or one without a single cell; ThinGridTriangles then returns
// no triangles.
GridLines ThinGridLines(const VERTEX_3P4C2T2T* v, const Vector2DI& size, const ::GPU::Vector2DF& ppu,
                        const ::GPU::Vector2DF& tpu, float tolerancePixels)
{
    GridLines lines;
    if (!v || size.x < 2 || size.y < 2)
        return lines;
    const int W = size.x, H = size.y;
    // Lines that fit one by one may still leave a cell's inside off (a twisted cell): then the
    // kept lines come closer together (a third closer each time), down to every line.
    for (int cap = std::max(W, H);;)
    {
        lines.columns = keepLines(
            W, H, [&](int c, int r) -> const VERTEX_3P4C2T2T& { return v[r * W + c]; }, ppu, tpu,
            tolerancePixels, cap);
        lines.rows = keepLines(
            H, W, [&](int r, int c) -> const VERTEX_3P4C2T2T& { return v[r * W + c]; }, ppu, tpu,
            tolerancePixels, cap);
        int widest = 1;
        for (const std::vector<int>* l : {&lines.columns, &lines.rows})
            for (size_t i = 1; i < l->size(); ++i)
                widest = std::max(widest, (*l)[i] - (*l)[i - 1]);
        // With every line kept, each vertex is a cell corner and drawn exactly, so no check is
        // needed. Otherwise the inside has to be tested: in a 3 by 3 grid with u = column * row,
        // each line is straight and {0, 2} passes both ways, yet the diagonal gives the centre u =
        // 2 instead of 1.
        if (widest <= 1 || linesFit(v, size, lines, ppu, tpu, tolerancePixels))
            return lines;
        // Taken from the widest gap really used, not from the old cap, so every round is stricter
        // than the one before. A gap of 10 leads to 6, then at most 4, 2 and 1, which ends the
        // loop.
        cap = widest * 2 / 3;
    }
}

std::vector<VERTEX_3P4C2T2T> ThinGridTriangles(const VERTEX_3P4C2T2T* v, const Vector2DI& size,
                                               const GridLines& lines)
{
    std::vector<VERTEX_3P4C2T2T> out;
    const int W = size.x, H = size.y;
    if (!v || lines.columns.size() < 2 || lines.rows.size() < 2)
        return out;
    // The lines may come from a caller, so each index has to lie inside the grid and be larger
    // than the one before it. Otherwise the result is empty rather than a read outside `v`.
    for (const std::vector<int>* l : {&lines.columns, &lines.rows})
        for (size_t i = 0; i < l->size(); ++i)
            if ((*l)[i] < 0 || (*l)[i] >= (l == &lines.columns ? W : H) || (i > 0 && (*l)[i] <= (*l)[i - 1]))
                return out;
    auto at = [&](int r, int c) -> const VERTEX_3P4C2T2T& { return v[r * W + c]; };
    std::vector<VERTEX_3P4C2T2T> outline;
    for (size_t ri = 0; ri + 1 < lines.rows.size(); ++ri)
        for (size_t ci = 0; ci + 1 < lines.columns.size(); ++ci)
        {
            const int r0 = lines.rows[ri], r1 = lines.rows[ri + 1], c0 = lines.columns[ci],
                      c1 = lines.columns[ci + 1];
            const VERTEX_3P4C2T2T &A = at(r0, c0), &B = at(r1, c0), &C = at(r1, c1), &D = at(r0, c1);
            // Cells on the border keep all the grid's border vertices, so the outer shape stays
            // exact. Sides facing other cells stay straight in both neighbours, so no gaps open
            // between them.
            const bool firstColumn = c0 == 0, lastRow = r1 == H - 1, lastColumn = c1 == W - 1,
                       firstRow = r0 == 0;
            if (!firstColumn && !lastRow && !lastColumn && !firstRow)
            {
                out.insert(out.end(), {A, B, C, A, C, D});
                continue;
            }
            // The cell's outline in MeshGrid's winding (A B C, A C D): down its first column, along
            // its last row, up its last column and back along its first row; a side on the grid's
            // edge through every vertex the grid has there.
            outline.clear();
            // Each of the four loops stops short of its end corner, which the next loop adds, so
            // no vertex appears twice. A side that isn't on the border adds just its starting
            // corner.
            for (int r = r0; r < r1; r = firstColumn ? r + 1 : r1)
                outline.push_back(at(r, c0));
            for (int c = c0; c < c1; c = lastRow ? c + 1 : c1)
                outline.push_back(at(r1, c));
            for (int r = r1; r > r0; r = lastColumn ? r - 1 : r0)
                outline.push_back(at(r, c1));
            for (int c = c1; c > c0; c = firstRow ? c - 1 : c0)
                outline.push_back(at(r0, c));
            const VERTEX_3P4C2T2T middle = lerp(A, C, 0.5f);
            for (size_t i = 0; i < outline.size(); ++i)
                out.insert(out.end(), {middle, outline[i], outline[(i + 1) % outline.size()]});
        }
    return out;
}

namespace
{

// One triangle's share of a footprint: the texel steps of one output pixel along x and y.
void addTriangle(TextureFootprint& f, bool& any, const VERTEX_3P4C2T2T& a, const VERTEX_3P4C2T2T& b,
                 const VERTEX_3P4C2T2T& c, const ::GPU::Vector2DF& ppu, const ::GPU::Vector2DF& tpu)
{
    // Pixel and texel edges from a; the texel steps per pixel J = T P^-1.
    const double px1 = double(b.x - a.x) * ppu.x, py1 = double(b.y - a.y) * ppu.y;
    const double px2 = double(c.x - a.x) * ppu.x, py2 = double(c.y - a.y) * ppu.y;
    // Twice the signed area in square pixels. Only its size is tested, so the winding doesn't
    // matter, and a triangle with practically no area is skipped before anything is divided by it.
    const double area = px1 * py2 - px2 * py1;
    if (std::abs(area) < 1e-6)
        return;
    const double tu1 = double(b.u - a.u) * tpu.x, tv1 = double(b.v - a.v) * tpu.y;
    const double tu2 = double(c.u - a.u) * tpu.x, tv2 = double(c.v - a.v) * tpu.y;
    const double dudx = (tu1 * py2 - tu2 * py1) / area, dudy = (tu2 * px1 - tu1 * px2) / area;
    const double dvdx = (tv1 * py2 - tv2 * py1) / area, dvdy = (tv2 * px1 - tv1 * px2) / area;
    // The level a sampler picks follows the longer of the two steps.
    const float scale = float(std::max(std::hypot(dudx, dvdx), std::hypot(dudy, dvdy)));
    // The first triangle measured sets both ends of the range; without `any`, the minimum would be
    // compared with the struct's initial value.
    f.minScale = any ? std::min(f.minScale, scale) : scale;
    f.maxScale = any ? std::max(f.maxScale, scale) : scale;
    any = true;
    // The longest and shortest axis of the pixel's footprint: J's singular values. Slivers of a
    // pixel or two are left out: their stretch is seen by too few pixels to matter.
    if (std::abs(area) < 8.0)
        return;
    // The squares of the two axes add up to `sum` and their product is `det`, which gives both
    // without a full decomposition. For dudx = 4, dvdy = 1 and the rest 0: sum = 17, det = 4, root
    // = 15, so the axes are 4 and 1 and the stretch is 4. The clamps at 0 keep rounding from
    // putting a negative number under a square root.
    const double sum = dudx * dudx + dudy * dudy + dvdx * dvdx + dvdy * dvdy;
    const double det = std::abs(dudx * dvdy - dudy * dvdx);
    const double root = std::sqrt(std::max(0.0, sum * sum - 4.0 * det * det));
    const double longest = std::sqrt((sum + root) / 2.0),
                 shortest = std::sqrt(std::max(0.0, (sum - root) / 2.0));
    // When the short axis vanishes, the texture changes along one direction only, and a large
    // fixed value replaces the division by zero.
    const float stretch = shortest > 1e-9 ? float(longest / shortest) : 1e6f;
    f.maxStretch = std::max(f.maxStretch, stretch);
}

} // namespace

// Without indices, every three consecutive vertices form a triangle, as in the list
// ThinGridTriangles returns. A null `v` gives an untouched footprint.
TextureFootprint MeasureTextureFootprint(const VERTEX_3P4C2T2T* v, const uint16_t* indices, size_t triangles,
                                         const ::GPU::Vector2DF& ppu, const ::GPU::Vector2DF& tpu)
{
    TextureFootprint f;
    bool any = false;
    auto at = [&](size_t k) -> const VERTEX_3P4C2T2T& { return v[indices ? indices[k] : k]; };
    for (size_t i = 0; v && i < triangles; ++i)
        addTriangle(f, any, at(3 * i), at(3 * i + 1), at(3 * i + 2), ppu, tpu);
    return f;
}

TextureFootprint MeasureGridFootprint(const VERTEX_3P4C2T2T* v, const Vector2DI& size,
                                      const ::GPU::Vector2DF& ppu, const ::GPU::Vector2DF& tpu)
{
    TextureFootprint f;
    bool any = false;
    for (int r = 0; v && r + 1 < size.y; ++r)
        for (int j = 0; j + 1 < size.x; ++j)
        {
            const int k = r * size.x + j;
            // The same two triangles MeshGrid builds for this cell, so the result describes what
            // is really drawn.
            addTriangle(f, any, v[k], v[k + size.x], v[k + size.x + 1], ppu, tpu);
            addTriangle(f, any, v[k], v[k + size.x + 1], v[k + 1], ppu, tpu);
        }
    return f;
}

int MeshTriangles::Create(const boost::intrusive_ptr<GPU::Renderer>& renderer, const int& count,
                          const bool& dynamic)
{
    Destroy();
    triangleCount = count;
    if (count < 1)
        return GPU::GPU_FAILED;
    // Three vertices per triangle and no index buffer, so the 16-bit index limit of MeshGrid
    // doesn't apply. The vertices still have to be filled in and uploaded after this call.
    mesh = makeMesh(renderer.get(), kGrid, uint32_t(3 * count), dynamic);
    if (!mesh)
        return -80;
    GPU::ReplaceReference(vertexBuffer, mesh->vertexBuffer);
    return 0;
}

} // namespace VivAvev
