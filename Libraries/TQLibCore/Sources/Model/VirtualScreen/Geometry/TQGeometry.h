#pragma once

#include "Persistency/Persistent.h"

#include "GPU/Common/Rectangle.h"
#include "GPU/Common/Vector2DF.h"
#include "GPU/Common/Vector3DF.h"
#include "GPU/Common/VertexTypes.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace TQ
{

class TQOutputGroup;

enum EVIRTSCREENTGEOMTYPE : int32_t
{
    EVIRTSCREENTGEOMTYPE_TRIANGLE = 1,
    EVIRTSCREENTGEOMTYPE_RECTANGLE = 2,
    EVIRTSCREENTGEOMTYPE_ROTRECTANGLE = 3,
    EVIRTSCREENTGEOMTYPE_GRID = 4,
};

// The side of a virtual screen a geometry belongs to.
enum ItemType : int32_t
{
    ItemType_Output = 2,
    ItemType_Sampling = 3,
};

// The shape of one side of a virtual screen in normalised canvas coordinates (-1..1, y up). It fills
// the virtual screen's vertex array and answers the editors' hit tests. The vertex array and the
// aspect pair (canvas width/height, height/width) belong to the virtual screen.
class TQGeometry : public Persistent
{
public:
    using Vertices = std::vector<GPU::VERTEX_3P4C2T2T>;

    TQGeometry(EVIRTSCREENTGEOMTYPE kind, ItemType itemType, Vertices& vertices,
               const GPU::Vector2DF& aspect);
    ~TQGeometry() override = default;

    virtual bool SnapToOuterEdge(const GPU::Vector3DF& point, const GPU::Vector2DF& window, float yScale,
                                 float& distance, GPU::Vector3DF& snapped) const = 0;
    virtual void RecalcAABB(GPU::Rectangle& out) const;
    virtual void GetRotatedAABB(GPU::Rectangle& out, const GPU::Vector2DF& centre, float angle) const = 0;
    // Only grids keep anything of their group; they rebind through TQGeometryGrid::RebindOutputGroup.
    virtual void ModifyOutputGroup(TQOutputGroup&) {}
    virtual void Move(const GPU::Vector2DF& delta) = 0;
    virtual void Resize(const GPU::Rectangle& oldBox, const GPU::Rectangle& newBox) = 0;
    virtual void UpdateTextureCoords(TQGeometry* partner) = 0;
    virtual void Reconstruct(TQGeometry* partner) = 0;
    virtual bool IsInVSPolygon(const GPU::Vector2DF& point) const = 0;

    // Barycentric test: the edges through p0 count as inside, the edge p1-p2 as outside.
    bool pointInTriangle2D(const GPU::Vector2DF& q, const GPU::Vector3DF& p0, const GPU::Vector3DF& p1,
                           const GPU::Vector3DF& p2) const;
    GPU::Vector2DF calcScale(const GPU::Rectangle& oldBox, const GPU::Rectangle& newBox) const;
    void scaleVertices(Vertices& vertices, const GPU::Vector2DF& oldMin, const GPU::Vector2DF& newMin,
                       const GPU::Vector2DF& scale);

    EVIRTSCREENTGEOMTYPE GetKind() const { return kind_; }
    ItemType GetItemType() const { return itemType_; }
    float GetAngle() const { return angle_; }
    const Vertices& GetVertices() const { return vertices_; }
    const GPU::Vector2DF& GetCornerBox(int i) const { return cornerBoxes_[i]; }

protected:
    void saveContent(tinyxml2::XMLElement*) const override {}
    bool restoreContent(const tinyxml2::XMLElement*) override { return true; }

    // Reads the five attributes of a stored box (centre x and y, width, height, angle) under the given
    // names; false, with a log line naming the box as what, when one is missing or not a finite number.
    bool restoreBox(const tinyxml2::XMLElement* e, const char* const names[5], const wchar_t* what,
                    float values[5]) const;

    // Rotation in canvas proportions: x' = c*x - s*b*y, y' = (s*x + c*b*y)*a.
    GPU::Vector2DF rotateAspect(const GPU::Vector2DF& v, float cosA, float sinA) const;

    // The smallest box holding every point added.
    class Bounds
    {
    public:
        Bounds() = default;
        explicit Bounds(const GPU::Rectangle& box);
        void Add(float x, float y);
        // Empty bounds give the empty box at the origin.
        GPU::Rectangle Box() const;

    private:
        bool empty_ = true;
        float minX_ = 0.0f, maxX_ = 0.0f, minY_ = 0.0f, maxY_ = 0.0f;
    };
    // The box around the points once each is turned by angle about centre (canvas proportions).
    GPU::Rectangle rotatedBounds(std::initializer_list<GPU::Vector2DF> points, const GPU::Vector2DF& centre,
                                 float angle) const;
    // The rotation handle on the edge a-b: its base at the middle, its offset pointing outward,
    // length pixels long in canvas proportions, with the edge's own z slope.
    void placeRotationHandle(const GPU::Vector3DF& a, const GPU::Vector3DF& b, float length,
                             GPU::Vector3DF& base, GPU::Vector3DF& offset) const;
    // Moves every vertex by d; with textureCoordinates the texture follows (half scale, v down).
    void translateVertices(const GPU::Vector2DF& d, bool textureCoordinates);
    // True, with the corner as the snapped point and its distance, when it lies in the window round p.
    static bool snapToCorner(const GPU::Vector3DF& corner, const GPU::Vector3DF& p,
                             const GPU::Vector2DF& window, float& distance, GPU::Vector3DF& snapped);
    // The vertex edge (pairs of indices) nearest to p, when within the window's width: its ends, the
    // distance (y scaled by yScale) and how far along it the nearest point lies.
    bool nearestEdge(const GPU::Vector3DF& p, const GPU::Vector2DF& window, float yScale,
                     const int (*edges)[2], int count, float& distance, const GPU::VERTEX_3P4C2T2T*& a,
                     const GPU::VERTEX_3P4C2T2T*& b, float& t) const;

    const GPU::Vector2DF& aspect_;
    Vertices& vertices_;
    GPU::Vector2DF cornerBoxes_[8];
    float angle_ = 0.0f;
    EVIRTSCREENTGEOMTYPE kind_;
    ItemType itemType_;
};

// Writes one vertex with z = 0 and a white colour.
GPU::VERTEX_3P4C2T2T TQMakeVertex(float x, float y, float z, float u, float v, float u2, float v2);

} // namespace TQ
