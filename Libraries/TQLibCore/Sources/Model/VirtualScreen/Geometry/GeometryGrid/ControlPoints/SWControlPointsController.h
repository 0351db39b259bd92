#pragma once

#include "GPU/Common/Vector2DF.h"
#include "GPU/Common/Vector2DI.h"

namespace TQ
{

class SWGridObject;
class SWGridObjectCoreData;

// Changes the topology of a warp grid's control points. Stateless; every operation leaves the core
// data consistent (sizes, lines, cells and links agree) and within the most points a row or column
// may hold (SWGridObjectCoreData::kMaxPointsPerLine): an edit that would pass it changes nothing.
class SWControlPointsController
{
public:
    enum SegmentOrientation
    {
        SegmentOrientation_NewColumn = 0,
        SegmentOrientation_NewRow = 1,
    };

    void ResetControlPoints(SWGridObjectCoreData& core);
    void AdaptControlSegements(SWGridObjectCoreData& core);
    void SetCoreData(SWGridObjectCoreData& target, SWGridObjectCoreData& source);
    int CalculateSegmentType(const SWGridObjectCoreData& core, int a1, int a2, int a3, int a4,
                             int orientation) const;
    void EvolveHorizontalControlPoints(SWGridObject& grid, SWGridObjectCoreData& core);
    void EvolveVerticalControlPoints(SWGridObject& grid, SWGridObjectCoreData& core);
    void DevolveHorizontalControlPoints(SWGridObjectCoreData& core);
    void DevolveVerticalControlPoints(SWGridObjectCoreData& core);
    // Returns x = column, y = row of the point at uv; (-1, -1) when uv lies outside 0..1 or the point
    // needs a column or row beyond the maximum.
    GPU::Vector2DI AddControlPoint(SWGridObject& grid, SWGridObjectCoreData& core, const GPU::Vector2DF& uv);
    void DeleteMarkedControlPoints(SWGridObjectCoreData& core);
};

} // namespace TQ
