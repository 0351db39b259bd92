#pragma once

#include "Model/VirtualScreen/Geometry/GeometryGrid/ControlPoints/SWControlPointsController.h"
#include "Model/VirtualScreen/Geometry/GeometryGrid/GridModifiers/SWGridModifier_Curve.h"
#include "Model/VirtualScreen/Geometry/GeometryGrid/SWGridObjectCoreData.h"
#include "Persistency/Persistent.h"

#include "GPU/Common/Rectangle.h"
#include "GPU/Common/Vector2DF.h"
#include "GPU/Common/Vector2DI.h"
#include "GPU/Common/Vector3DF.h"
#include "GPU/Common/VertexTypes.h"

#include <cstdint>
#include <vector>

namespace TQ
{

class SWScreenWarpObject;

// One result of ResolveVertexPosToTexcoordPos: a grid parameter, and whether it lies on a row or a
// column of control points (both clear inside a cell).
struct SSWGRIDTEXCORESOLVE
{
    GPU::Vector2DF texcoord;
    uint8_t onRowLine = 0;
    uint8_t onColumnLine = 0;
};

// The warp grid of one side of a grid virtual screen. It owns the control points and writes the
// owner's vertex grid from them; derived data is recomputed lazily from dirty flags.
// Main thread only.
class SWGridObject : public Persistent
{
public:
    using Vertices = std::vector<GPU::VERTEX_3P4C2T2T>;

    SWGridObject(GRIDTEXCOORDPOLICY policy0, GRIDTEXCOORDPOLICY policy1, Vertices& vertices,
                 const GPU::Vector2DF& aspect);
    ~SWGridObject() override;
    void Destroy() {}

    void UpdateGrid(SWScreenWarpObject* unused);
    // vertex.u, vertex.v is a grid parameter; its warped position goes into vertex.x, vertex.y.
    void UpdatePoint(::GPU::VERTEX_3P2T& vertex, SWScreenWarpObject* unused);
    void ResizeGrid();
    void RecalcSegmentSeperateLineCount();
    void InvalidateAll();
    // index.x = row, index.y = column.
    void InvalidateControlPoint(const GPU::Vector2DI& index);

    void ResetControlPoints();
    // Corners from the even entries of an eight-point rectangle outline.
    void ResetControlPoints(std::vector<GPU::Vector3DF>& outline);
    void EvolveHorizontalControlPoints();
    void EvolveVerticalControlPoints();
    void DevolveHorizontalControlPoints();
    void DevolveVerticalControlPoints();
    void DeleteMarkedControlPoints();
    GPU::Vector2DI AddControlPoint(const GPU::Vector2DF& gridParameter);
    void SetCoreData(SWGridObjectCoreData& data);
    void SetTypeToAllControlPoints(const ECONTROLPOINTTYPE& type);
    bool ExceededHorizontalControlPointMaximum() const
    {
        return core_.ExceededHorizontalControlPointMaximum();
    }
    bool ExceededVerticalControlPointMaximum() const { return core_.ExceededVerticalControlPointMaximum(); }
    // Whether the evolve of that direction is allowed; one refused leaves the grid unchanged.
    bool CanEvolveHorizontalControlPoints() const { return core_.CanEvolveHorizontalControlPoints(); }
    bool CanEvolveVerticalControlPoints() const { return core_.CanEvolveVerticalControlPoints(); }

    void Move(const GPU::Vector2DF& delta);
    void Resize(const GPU::Rectangle& from, const GPU::Rectangle& to);
    void Rotate(const GPU::Vector2DF& centre, const float& angle);
    void Resize(const float& angle, const GPU::Vector2DF& oldCentre, const GPU::Vector2DF& newCentre,
                const GPU::Vector2DF& scale);

    void SelectAllControlPoints();
    void DeSelectAllControlPoints();
    bool AreThereAnyControlPointsSelected() const;
    void GetFirstSelectedControlPoint(GPU::Vector2DI& index, SWControlPoint*& point);
    SWControlPoint* SelectNextControlPointLeft();
    SWControlPoint* SelectNextControlPointRight();
    SWControlPoint* SelectNextControlPointUp();
    SWControlPoint* SelectNextControlPointDown();
    SWControlPoint* SelectNextControlPoint();

    void UpdateTexcoordsBasedOnQuad(const GPU::Vector2DF& a, const GPU::Vector2DF& b, const GPU::Vector2DF& c,
                                    const GPU::Vector2DF& d);
    void UpdateTexcoordsBasedOnGrid(SWGridObject& partner);

    // Hit tests; positions are normalised canvas coordinates, radii half widths and half heights.
    bool IsControlPointInRadius(const GPU::Vector2DF& position, const GPU::Vector2DF& radius,
                                GPU::Vector2DI& index, SWControlPoint** point);
    bool IsInPolygon(const GPU::Vector2DF& position);
    bool SnapToOuterEdge(GPU::Vector3DF& position, const GPU::Vector2DF& radius, const float& yScale,
                         float& distance, GPU::Vector3DF& snapped) const;
    bool snapToCurvedSegment(const GPU::Vector2DF& position, int direction, int column, int row,
                             const float& yScale, const GPU::Vector2DF& radius, GPU::Vector2DF* texcoord,
                             GPU::Vector3DF* snapped, float* distance) const;
    void ResolveVertexPosToTexcoordPos(const GPU::Vector2DF& position,
                                       std::vector<SSWGRIDTEXCORESOLVE>& results, bool snap,
                                       GPU::Vector2DF* radius);
    static bool inverserBiLinearInterpolation(GPU::Vector2DF& out, const GPU::Vector2DF& position,
                                              const GPU::VERTEX_3P4C2T2T* a, const GPU::VERTEX_3P4C2T2T* b,
                                              const GPU::VERTEX_3P4C2T2T* c, const GPU::VERTEX_3P4C2T2T* d);

    SWGridObjectCoreData& GetCoreData() { return core_; }
    const SWGridObjectCoreData& GetCoreData() const { return core_; }
    const GPU::Vector2DI& GetVertexGridSize() const { return gridSize_; }
    int GetLineCount() const { return lineCount_; }
    std::vector<::GPU::VERTEX_3P2T>& GetGhostPoints() { return ghostPoints_; }
    GRIDTEXCOORDPOLICY GetPolicy0() const { return policy0_; }
    GRIDTEXCOORDPOLICY GetPolicy1() const { return policy1_; }

protected:
    void saveContent(tinyxml2::XMLElement* element) const override;
    bool restoreContent(const tinyxml2::XMLElement* element) override;

private:
    SWControlPoint* selectAt(int row, int column);
    SWControlPoint* navigate(int dRow, int dColumn, bool wrapToNextRow);
    const GPU::VERTEX_3P4C2T2T* vertexAt(int vy, int vx) const;
    bool quadContains(int cellRow, int cellColumn, const GPU::Vector2DF& p) const;
    // True, with its corners (top left, top right, bottom left, bottom right), when the vertex quad
    // at (vy, vx) exists and holds p.
    bool vertexQuadHolds(int vy, int vx, const GPU::Vector2DF& p, const GPU::VERTEX_3P4C2T2T* q[4]) const;
    bool cellHasCurvedEdge(int i, int j) const;

    SWGridObjectCoreData core_;
    SWGridModifier_Curve modifier_;
    std::vector<::GPU::VERTEX_3P2T> ghostPoints_;
    SWControlPointsController controller_;
    Vertices& vertices_;
    GPU::Vector2DI gridSize_;
    GRIDTEXCOORDPOLICY policy0_;
    GRIDTEXCOORDPOLICY policy1_;
    int32_t lineCount_ = 0;
    const GPU::Vector2DF* aspect_;
};

} // namespace TQ
