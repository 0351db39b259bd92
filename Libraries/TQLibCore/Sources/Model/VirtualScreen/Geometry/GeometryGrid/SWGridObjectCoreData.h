#pragma once

#include "Model/VirtualScreen/Geometry/GeometryGrid/ControlPoints/SWControlPoints.h"
#include "Persistency/Persistent.h"

#include "GPU/Common/Vector2DF.h"
#include "GPU/Common/Vector2DI.h"

#include <vector>

namespace TQ
{

// The saved part of a warp grid: control points in rows, the segments along every row and column,
// the cells between them, and the numbers that govern the grid. Row 0 is the bottom row.
class SWGridObjectCoreData : public Persistent
{
public:
    SWGridObjectCoreData();
    explicit SWGridObjectCoreData(const GPU::Vector2DF* aspect);
    SWGridObjectCoreData(const SWGridObjectCoreData&) = delete;
    SWGridObjectCoreData& operator=(const SWGridObjectCoreData&) = delete;

    // Out of range gives an all-zero point / null.
    SWControlPoint GetControlPoint(int row, int column) const;
    SWControlPoint* GetControlPointPointer(int row, int column);
    void GetControlPointArraySize(int& rowsOut, int& columnsOut) const;
    int GetControlPointCount() const;

    // The most control points a row or column may hold; a stored grid beyond is refused.
    static constexpr int32_t kMaxPointsPerLine = 31;

    bool ExceededHorizontalControlPointMaximum() const { return size.x >= maxPointsPerLine; }
    bool ExceededVerticalControlPointMaximum() const { return size.y >= maxPointsPerLine; }
    // Whether subdividing every column (row) stays within the maximum: n points become 2n - 1.
    bool CanEvolveHorizontalControlPoints() const { return 2 * size.x - 1 <= maxPointsPerLine; }
    bool CanEvolveVerticalControlPoints() const { return 2 * size.y - 1 <= maxPointsPerLine; }

    void CopyFrom(SWGridObjectCoreData& other);
    // What the engine mirror takes over on every change: positions, parameters, selection, segment types.
    void SyncEssentialDataWith(SWGridObjectCoreData& other);
    // Owned by the caller; its aspect pointer is null.
    SWGridObjectCoreData* GetCopy();

    void InitHelpers();
    void DestroyHelpers();
    void RebuildLinks();

    void Rotate(const GPU::Vector2DF& centre, const float& angle);

    // True when sizes, rows, lines, cells and links agree; used by restore and by tests.
    bool IsConsistent() const;

    GPU::Vector2DI size; // x = columns, y = rows
    std::vector<SWControlPoints> rows;
    std::vector<SWControlSegments> hLines; // one per row
    std::vector<SWControlSegments> vLines; // one per column
    std::vector<SWControlCells> cells;     // one per row of cells
    int32_t ivs = 15;                      // vertices between two neighbouring control points
    int32_t maxPointsPerLine = kMaxPointsPerLine;
    int32_t iac = 0; // insertion counter
    const GPU::Vector2DF* aspect = nullptr;

protected:
    void saveContent(tinyxml2::XMLElement* element) const override;
    bool restoreContent(const tinyxml2::XMLElement* element) override;

private:
    void resizeContainers();
    // Takes the other grid's size and the lengths of its rows, lines and cells (not their contents).
    void resizeLike(const SWGridObjectCoreData& other);
    // Runs f on every segment of the row lines, then of the column lines.
    template <class F> void forEachSegment(F f);
};

} // namespace TQ
