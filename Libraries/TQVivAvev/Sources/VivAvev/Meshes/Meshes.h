#pragma once

#include "GPU/Common/Vector2DI.h"
#include "GPU/Common/VertexTypes.h"
#include "GPU/Renderer/Renderer.h"

#include <vector>

namespace VivAvev
{

namespace GPU = TQ::GPU;
using ::GPU::Vector2DI;
using ::GPU::VERTEX_3P4C2T;
using ::GPU::VERTEX_3P4C2T2T;

// Ready-made geometry over one GPU mesh each. Callers set the program, textures and states first;
// every render call draws through the renderer's DrawMesh. Main thread only.

// One mesh, drawn whole.
class MeshObject
{
public:
    ~MeshObject() { Destroy(); }
    int Render(const boost::intrusive_ptr<GPU::Renderer>& renderer);
    void Destroy();
    // The triangles a whole draw makes.
    int TriangleCount() const;
    GPU::GPUMesh* mesh = nullptr;
};

// One mesh whose vertices (VERTEX_3P4C2T2T) the caller fills.
class MeshWithVertices : public MeshObject
{
public:
    ~MeshWithVertices() { Destroy(); }
    int UpdateVertexBuffer(std::vector<VERTEX_3P4C2T2T>& vertices);
    VERTEX_3P4C2T2T* GetVertexData();
    void Destroy();
    GPU::VertexBuffer* vertexBuffer = nullptr;
};

// Two triangles over [-1, 1]^2 at z 0; v = 1 along the bottom edge, 0 along the top.
class MeshQuad : public MeshObject
{
public:
    int Create(const boost::intrusive_ptr<GPU::Renderer>& renderer);
};

// The quad with texture coordinates in texels, for rectangle textures.
class MeshQuadRect : public MeshObject
{
public:
    int Create(const boost::intrusive_ptr<GPU::Renderer>& renderer);
    void UpdateTextureSize(const Vector2DI& size);
};

// A trapezoid: the left edge spans y -0.45 to 0.45, the right edge -0.15 to 0.15.
class MeshQuadrilateral : public MeshObject
{
public:
    int Create(const boost::intrusive_ptr<GPU::Renderer>& renderer);
};

// [-1, 1]^3 with normals and texture coordinates per face, faces turning counter-clockwise outside.
class MeshCube : public MeshObject
{
public:
    int Create(const boost::intrusive_ptr<GPU::Renderer>& renderer);
};

// A batch of coloured, textured rectangles; sprite i is vertices 4i to 4i + 3.
class MeshSprites
{
public:
    ~MeshSprites() { Destroy(); }
    int Create(const boost::intrusive_ptr<GPU::Renderer>& renderer, unsigned count, bool dynamic);
    // The rectangle with opposite corners a and b; ignored for i at or beyond the count.
    void SetSprite(unsigned i, const VERTEX_3P4C2T& a, const VERTEX_3P4C2T& b);
    VERTEX_3P4C2T* GetSpriteDataColored();
    void UpdateSpriteData();
    // The first n sprites (all when n is negative or above the count).
    int Render(const boost::intrusive_ptr<GPU::Renderer>& renderer, int n);
    int Render(const boost::intrusive_ptr<GPU::Renderer>& renderer, int first, int n);
    void Destroy();

    GPU::GPUMesh* mesh = nullptr;
    GPU::VertexBuffer* vertexBuffer = nullptr;
    unsigned spriteCount = 0;
};

// Thick lines as bands of two triangles around each segment, in the plane of the normal.
class MeshLineSimple
{
public:
    struct Vertex
    {
        float x, y, z, r, g, b, a;
    };
    ~MeshLineSimple() { Destroy(); }
    // -3 when the renderer cannot make the mesh (nothing changes then).
    int Create(const boost::intrusive_ptr<GPU::Renderer>& renderer, unsigned capacity);
    void BeginLineDrawing() { lineCount = 0; }
    void AddLine(const ::GPU::Vector3DF& p1, const ::GPU::Vector3DF& p2);
    void AddLine(const ::GPU::Vector3DF& p1, const ::GPU::Vector4DF& colour1, const ::GPU::Vector3DF& p2,
                 const ::GPU::Vector4DF& colour2);
    void EndLineDrawing();
    int Render(const boost::intrusive_ptr<GPU::Renderer>& renderer);
    int Render(const boost::intrusive_ptr<GPU::Renderer>& renderer, unsigned n);
    void Destroy();

    GPU::GPUMesh* mesh = nullptr;
    GPU::VertexBuffer* vertexBuffer = nullptr;
    unsigned capacity = 0;
    int lineCount = 0;
    ::GPU::Vector3DF halfWidth{5.5f, 0.0f, 0.0f};
    ::GPU::Vector3DF planeNormal{0.0f, 0.0f, 0.0f};
    Vertex* vertices = nullptr;
    ::GPU::Vector4DF colour{0.0f, 0.0f, 0.0f, 0.0f};
};

// A grid of columns x rows vertices (vertex k = row * columns + column), two triangles per cell.
class MeshGrid : public MeshWithVertices
{
public:
    // -3 for fewer than 2 columns or rows (or more vertices than 16-bit indices reach), -80 when
    // the renderer cannot make the mesh.
    int Create(const boost::intrusive_ptr<GPU::Renderer>& renderer, const Vector2DI& size, bool dynamic);
    Vector2DI size;
};

// The columns and rows of a vertex grid (vertex k = row * columns + column) that a draw needs at
// a given pixel size: the first and last always, and between them as few as keep every vertex, its
// texture coordinates and its colour within `tolerancePixels` of where the cells of the kept lines
// (split as MeshGrid splits its cells) put them: dense where the grid bends, one cell where it is
// flat. Positions are in canvas units, `pixelsPerUnit` their output pixels; texture coordinates
// count as `texcoordPixels` pixels per unit, a colour level as a pixel.
struct GridLines
{
    std::vector<int> columns, rows;
};
GridLines ThinGridLines(const VERTEX_3P4C2T2T* vertices, const Vector2DI& size,
                        const ::GPU::Vector2DF& pixelsPerUnit, const ::GPU::Vector2DF& texcoordPixels,
                        float tolerancePixels);
// The triangles (three vertices each) of the kept lines' cells, with the grid's own outline: a cell
// on the grid's edge is a fan from the middle of its diagonal over every vertex of the grid along
// that edge, so that the drawn outline (and the pixels it covers) is the full grid's. Every
// triangle is wound as MeshGrid winds its own. Empty without vertices or with fewer than two lines.
std::vector<VERTEX_3P4C2T2T> ThinGridTriangles(const VERTEX_3P4C2T2T* vertices, const Vector2DI& size,
                                               const GridLines& lines);

// How a draw of triangles reads its texture: texels per output pixel. `minScale` and `maxScale`
// are the least and the most of the scale that selects a mip level (the longer of a pixel's two
// steps in texels), over every triangle; `maxStretch` is the most that a triangle of at least a few
// pixels stretches the picture along one axis (its longest over its shortest axis in texels). All 0
// without a triangle of any size.
struct TextureFootprint
{
    float minScale = 0.0f, maxScale = 0.0f, maxStretch = 0.0f;
};
// Triangle i is vertices indices[3i] to indices[3i + 2] (3i to 3i + 2 without indices). Positions are in
// canvas units, `pixelsPerUnit` their output pixels; texture coordinates count as `texelsPerUnit` texels.
TextureFootprint MeasureTextureFootprint(const VERTEX_3P4C2T2T* vertices, const uint16_t* indices,
                                         size_t triangles, const ::GPU::Vector2DF& pixelsPerUnit,
                                         const ::GPU::Vector2DF& texelsPerUnit);
// The same for a vertex grid, its cells split as MeshGrid splits them.
TextureFootprint MeasureGridFootprint(const VERTEX_3P4C2T2T* vertices, const Vector2DI& size,
                                      const ::GPU::Vector2DF& pixelsPerUnit,
                                      const ::GPU::Vector2DF& texelsPerUnit);

// Free triangles: triangle i is vertices 3i to 3i + 2.
class MeshTriangles : public MeshWithVertices
{
public:
    int Create(const boost::intrusive_ptr<GPU::Renderer>& renderer, const int& count, const bool& dynamic);
    int triangleCount = 0;
};

} // namespace VivAvev
