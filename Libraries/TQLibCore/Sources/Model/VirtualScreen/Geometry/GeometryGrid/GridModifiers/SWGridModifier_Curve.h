#pragma once

#include "Model/VirtualScreen/Geometry/GeometryGrid/GridModifiers/SWGridModifier_CurveTools.h"

#include "GPU/Common/Vector2DF.h"
#include "GPU/Common/Vector2DI.h"
#include "GPU/Common/Vector3DF.h"
#include "GPU/Common/VertexTypes.h"

#include <cstdint>
#include <vector>

namespace TQ
{

class SWGridObjectCoreData;
class SWScreenWarpObject;

// How a warp grid produces its texture coordinates.
enum GRIDTEXCOORDPOLICY : int32_t
{
    GRIDTEXCOORDPOLICY_FROM_POSITION = 1, // first coordinate follows the vertex position (sampling side)
    GRIDTEXCOORDPOLICY_FROM_PARTNER = 2,  // first coordinate supplied from outside (output side)
    GRIDTEXCOORDPOLICY_GRID_PARAMETER = 3 // second coordinate holds the grid parameter
};

// Turns control points into vertex positions: bilinear cells where all four edges are straight,
// bicubic Catmull-Rom patches elsewhere. Only dirty cells and segments are recomputed.
class SWGridModifier_Curve
{
public:
    using Vertices = std::vector<GPU::VERTEX_3P4C2T2T>;

    void UpdateGrid(Vertices& vertices, GPU::Vector2DI& size, SWGridObjectCoreData& data,
                    const GRIDTEXCOORDPOLICY& policy0, SWScreenWarpObject* unused);
    void UpdatePoint(Vertices& vertices, GPU::Vector2DI& size, SWGridObjectCoreData& data,
                     const GPU::Vector2DF& gridParameter, GPU::Vector3DF& position);
    void UpdateSegmentAABBs(Vertices& vertices, GPU::Vector2DI& size, SWGridObjectCoreData& data);
    // which = 0 writes the first texture coordinate, anything else the second. a, b, c, d are the
    // values at the grid parameters (0, 1), (1, 1), (0, 0) and (1, 0).
    void UpdateTexcoordsBasedOnRectangle(const int& which, Vertices& vertices, GPU::Vector2DI& size,
                                         SWGridObjectCoreData& data, const GPU::Vector2DF& a,
                                         const GPU::Vector2DF& b, const GPU::Vector2DF& c,
                                         const GPU::Vector2DF& d);
    void UpdateTexcoordsBasedOnGrid(Vertices& vertices, GPU::Vector2DI& size, SWGridObjectCoreData& data,
                                    SWGridObjectCoreData& partner);
    void UpdateTexcoordsBasedOnGrid(Vertices& vertices, GPU::Vector2DI& size, SWGridObjectCoreData& data,
                                    const Vertices& partnerVertices);

private:
    struct RowLine;
    void prepareRowLine(SWGridObjectCoreData& data, int row, int column, bool curved, RowLine& out);
    // The four row lines a bicubic patch of cell (row, column) reads, nearest rows at the grid's edges.
    void prepareRowLines(SWGridObjectCoreData& data, int row, int column, bool topCurved, bool bottomCurved,
                         RowLine lines[4]);
    GPU::Vector2DF evalRowLine(RowLine& line, float k);
    // Evaluates the column curve through r0..r3 at chord fraction f; r1 and r2 are its ends.
    GPU::Vector2DF evalColumn(GPU::Vector2DF r[4], float f, bool tablePrepared);
    void prepareColumn(GPU::Vector2DF r[4]);
    // The column curve's four points at fraction k along the row lines, straight sides blended in,
    // prepared for evalColumn.
    void prepareColumnAt(RowLine lines[4], float k, bool leftCurved, bool rightCurved, GPU::Vector2DF r[4]);

    float scratchTable_[101] = {};
    GPU::Vector2DF scratchCoefficients_[4];
    bool scratchStraight_ = false;
    SWGridBaseModifier_CatmullRomSplineTools tools_;
};

} // namespace TQ
