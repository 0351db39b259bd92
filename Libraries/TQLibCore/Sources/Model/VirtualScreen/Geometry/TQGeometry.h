#pragma once

#include "Persistency/Persistent.h"

#include "GPU/Common/Rectangle.h"
#include "GPU/Common/Vector2DF.h"
#include "GPU/Common/Vector3DF.h"
#include "GPU/Common/VertexTypes.h"

#include <cstdint>
#include <vector>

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

    // Rotation in canvas proportions: x' = c*x - s*b*y, y' = (s*x + c*b*y)*a.
    GPU::Vector2DF rotateAspect(const GPU::Vector2DF& v, float cosA, float sinA) const;

    const GPU::Vector2DF& aspect_;
    Vertices& vertices_;
    GPU::Vector2DF cornerBoxes_[8];
    float angle_ = 0.0f;
    EVIRTSCREENTGEOMTYPE kind_;
    ItemType itemType_;
};

// Writes one vertex with z = 0 and a white colour.
GPU::VERTEX_3P4C2T2T TQMakeVertex(float x, float y, float z, float u, float v, float u2, float v2);
