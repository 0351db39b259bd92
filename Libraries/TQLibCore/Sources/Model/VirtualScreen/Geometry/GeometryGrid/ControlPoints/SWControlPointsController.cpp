/*
 * Edits the topology of a warp grid: which rows and columns of control points exist, and which
 * segments between them are straight or curved. Edits that insert lines build the result in a copy
 * of the core data, ask the still unchanged grid for positions and hand the copy over through
 * grid.SetCoreData; edits that remove lines work in place. Both change rows, hLines and vLines
 * together and finish with UpdateSize and AdaptControlSegements. Inserted lines carry the counter
 * iac as a stamp, by which the devolve methods find the latest insertion.
 */
#include "Model/VirtualScreen/Geometry/GeometryGrid/ControlPoints/SWControlPointsController.h"

#include "Model/VirtualScreen/Geometry/GeometryGrid/SWGridObject.h"
#include "Model/VirtualScreen/Geometry/GeometryGrid/SWGridObjectCoreData.h"

#include "GPU/Common/VertexTypes.h"

#include <algorithm>
#include <cmath>
#include <memory>

using GPU::Vector2DF;

namespace TQ
{

namespace
{

SWControlPoint MakePoint(const Vector2DF& uv, const Vector2DF& position, int type)
{
    SWControlPoint p;
    p.uv = uv;
    p.position = position;
    p.type = type;
    return p;
}

// A missing line or a negative index counts as straight, and an index past the end takes the last
// segment's type, so callers at the border of the grid need no range checks of their own.
int SegType(const std::vector<SWControlSegments>& lines, int line, int index)
{
    if (line < 0 || index < 0 || line >= static_cast<int>(lines.size()))
        return ECONTROLPOINTTYPE_STRAIGHT;
    const auto& segs = lines[static_cast<size_t>(line)].segments;
    if (index >= static_cast<int>(segs.size()))
        return segs.empty() ? ECONTROLPOINTTYPE_STRAIGHT : segs.back().type;
    return segs[static_cast<size_t>(index)].type;
}

// Type of segment index of one line; past the end, the last segment's type.
int SegTypeOf(const SWControlSegments& line, int index)
{
    if (line.segments.empty() || index < 0)
        return ECONTROLPOINTTYPE_STRAIGHT;
    if (index >= static_cast<int>(line.segments.size()))
        return line.segments.back().type;
    return line.segments[static_cast<size_t>(index)].type;
}

Vector2DF Mid(const Vector2DF& a, const Vector2DF& b)
{
    return Vector2DF((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
}

// Asks the grid where the parameter point uv lies at present. On a curved segment the middle of
// the two neighbours' positions would generally lie off the curve, so a point placed there would
// change the picture.
Vector2DF WarpedPosition(SWGridObject& grid, const Vector2DF& uv)
{
    GPU::VERTEX_3P2T v;
    v.u = uv.x;
    v.v = uv.y;
    grid.UpdatePoint(v, nullptr);
    return Vector2DF(v.x, v.y);
}

// The column count comes from the first row, so the rows must have equal lengths again by the time
// this runs.
void UpdateSize(SWGridObjectCoreData& core)
{
    core.size.y = static_cast<int>(core.rows.size());
    core.size.x = core.rows.empty() ? 0 : static_cast<int>(core.rows[0].points.size());
}

// T is deduced from the vector as well, so value has to be an rvalue and is moved from. Clamping
// the index turns a position past the end into an append.
template <class T> void InsertAt(std::vector<T>& v, int index, T&& value)
{
    index = std::clamp(index, 0, static_cast<int>(v.size()));
    v.insert(v.begin() + index, std::move(value));
}

} // namespace

// Row 0 holds v = 1 at canvas y = -1 and row 1 holds v = 0 at y = 1, so v falls as the row index
// grows while u rises with the column. AddControlPoint and the cell search of SWGridModifier_Curve
// rely on this order.
void SWControlPointsController::ResetControlPoints(SWGridObjectCoreData& core)
{
    core.rows.clear();
    core.rows.resize(2);
    core.rows[0].points = {MakePoint(Vector2DF(0, 1), Vector2DF(-1, -1), 0),
                           MakePoint(Vector2DF(1, 1), Vector2DF(1, -1), 0)};
    core.rows[1].points = {MakePoint(Vector2DF(0, 0), Vector2DF(-1, 1), 0),
                           MakePoint(Vector2DF(1, 0), Vector2DF(1, 1), 0)};
    // The first two lines of each direction are reused and keep their insertion stamps.
    for (auto* lines : {&core.hLines, &core.vLines})
    {
        lines->resize(2);
        for (auto& line : *lines)
        {
            line.segments.resize(1);
            line.segments[0].type = ECONTROLPOINTTYPE_STRAIGHT;
        }
    }
    core.size = GPU::Vector2DI(2, 2);
    AdaptControlSegements(core);
}

// Fits lines and cells to the rows, which are taken as the truth: 3 rows of 4 points give 3 hLines
// of 3 segments, 4 vLines of 2 segments and 2 rows of 3 cells. resize adds or cuts at the end of a
// vector, so a caller that changes the middle of the grid must have inserted or erased the
// matching lines and segments before, or types and stamps end up on the wrong line.
void SWControlPointsController::AdaptControlSegements(SWGridObjectCoreData& core)
{
    const size_t R = core.rows.size();
    const size_t C = R > 0 ? core.rows[0].points.size() : 0;
    core.hLines.resize(R);
    for (auto& line : core.hLines)
        line.segments.resize(C > 0 ? C - 1 : 0);
    core.vLines.resize(C);
    for (auto& line : core.vLines)
        line.segments.resize(R > 0 ? R - 1 : 0);
    // Has to follow the resizing above: points hold raw pointers to segments, and a vector that
    // grows or shrinks may move or destroy them.
    core.RebuildLinks();
    if (R >= 2 && C >= 2)
    {
        core.cells.resize(R - 1);
        for (auto& row : core.cells)
        {
            row.cells.resize(C - 1);
            // Every cell is marked for recalculation, since its corners may now be other control
            // points than before.
            for (auto& cell : row.cells)
                cell.dirty = 1;
        }
    }
    else
    {
        core.cells.clear();
    }
    core.InitHelpers();
}

// The helpers go before the copy and are set up again at the end of AdaptControlSegements, when
// the lines have their new lengths.
void SWControlPointsController::SetCoreData(SWGridObjectCoreData& target, SWGridObjectCoreData& source)
{
    target.DestroyHelpers();
    target.CopyFrom(source);
    AdaptControlSegements(target);
}

// Picks the type of a new segment that cuts through a cell, from the four sides of that cell: the
// segments at index a1 of hLines a3 and a4, and those at index a3 of vLines a1 and a2. Three or
// four equal sides decide. With two of each, a new row follows the side on hLine a4 and a new
// column the side on vLine a1, the sides that run in its own direction. So a cell with curved
// hLines and straight vLines gives a curved segment to a new row and a straight one to a new
// column.
int SWControlPointsController::CalculateSegmentType(const SWGridObjectCoreData& core, int a1, int a2, int a3,
                                                    int a4, int orientation) const
{
    const int x1 = SegType(core.hLines, a4, a1);
    const int x2 = SegType(core.hLines, a3, a1);
    const int x3 = SegType(core.vLines, a1, a3);
    const int x4 = SegType(core.vLines, a2, a3);
    int curved = 0;
    for (int t : {x1, x2, x3, x4})
        curved += t == ECONTROLPOINTTYPE_CURVED ? 1 : 0;
    const int straight = 4 - curved;
    if (straight > 2)
        return ECONTROLPOINTTYPE_STRAIGHT;
    if (curved > 2)
        return ECONTROLPOINTTYPE_CURVED;
    return orientation == SegmentOrientation_NewRow ? x1 : x3;
}

// Doubles the column density by putting a new column in the middle of every gap, so 3 columns
// become 5. The counter goes up before the copy is taken, because the new lines take their stamp
// from the copy; they share one stamp, which lets one call of DevolveHorizontalControlPoints
// remove them together.
void SWControlPointsController::EvolveHorizontalControlPoints(SWGridObject& grid, SWGridObjectCoreData& core)
{
    // A grid beyond the maximum could not be read back from the mapping file.
    if (core.rows.empty() || !core.CanEvolveHorizontalControlPoints())
        return;
    ++core.iac;
    std::unique_ptr<SWGridObjectCoreData> copy(core.GetCopy());
    const int R = static_cast<int>(copy->rows.size());
    const int C0 = static_cast<int>(copy->rows[0].points.size());
    if (C0 >= 2)
    {
        for (int gap = 0; gap < C0 - 1; ++gap)
        {
            // The gaps before this one have each gained a column, so its left column has moved
            // from gap to 2 * gap: with 3 columns, the second gap starts at column 2.
            const int b = 2 * gap;
            for (int r = 0; r < R; ++r)
            {
                auto& pts = copy->rows[static_cast<size_t>(r)].points;
                const SWControlPoint& left = pts[static_cast<size_t>(b)];
                const SWControlPoint& right = pts[static_cast<size_t>(b + 1)];
                const int type = SegType(copy->hLines, r, b);
                SWControlPoint p;
                if (type == ECONTROLPOINTTYPE_CURVED)
                {
                    // On a curved segment the grid itself gives the position; on a straight one
                    // the midpoint already lies on the line.
                    p.uv = Vector2DF((left.uv.x + right.uv.x) * 0.5f, left.uv.y);
                    p.position = WarpedPosition(grid, p.uv);
                }
                else
                {
                    p.uv = Mid(left.uv, right.uv);
                    p.position = Mid(left.position, right.position);
                }
                p.type = type;
                // left and right refer into pts and dangle once the insertion has moved the
                // elements, so p must be complete before this call.
                InsertAt(pts, b + 1, std::move(p));
            }
            // The types are worked out while vLines lacks the new line and the row segments are
            // still whole: b and b + 1 are then the columns on both sides of the gap, and segment
            // b spans it. Splitting first would make the lookup read other segments.
            SWControlSegments line;
            line.addi = copy->iac;
            for (int i = 0; i < R - 1; ++i)
                line.segments.emplace_back(
                    CalculateSegmentType(*copy, b, b + 1, i, i + 1, SegmentOrientation_NewColumn));
            InsertAt(copy->vLines, b + 1, std::move(line));
            // The split segment hands its type to both halves.
            for (auto& h : copy->hLines)
                InsertAt(h.segments, b + 1, SWControlSegment(SegTypeOf(h, b)));
        }
    }
    UpdateSize(*copy);
    AdaptControlSegements(*copy);
    grid.SetCoreData(*copy);
}

// The counterpart of EvolveHorizontalControlPoints for rows: a new row goes into the middle of
// every gap, and the vertical segments decide between midpoint and warped position. The new row is
// gathered in full before it enters rows, so the references lower and upper stay valid throughout
// the inner loop.
void SWControlPointsController::EvolveVerticalControlPoints(SWGridObject& grid, SWGridObjectCoreData& core)
{
    if (core.rows.empty() || !core.CanEvolveVerticalControlPoints())
        return;
    ++core.iac;
    std::unique_ptr<SWGridObjectCoreData> copy(core.GetCopy());
    const int R0 = static_cast<int>(copy->rows.size());
    const int C = static_cast<int>(copy->rows[0].points.size());
    if (R0 >= 2)
    {
        for (int gap = 0; gap < R0 - 1; ++gap)
        {
            const int b = 2 * gap;
            SWControlPoints newRow;
            for (int c = 0; c < C; ++c)
            {
                const SWControlPoint& lower =
                    copy->rows[static_cast<size_t>(b)].points[static_cast<size_t>(c)];
                const SWControlPoint& upper =
                    copy->rows[static_cast<size_t>(b + 1)].points[static_cast<size_t>(c)];
                const int type = SegType(copy->vLines, c, b);
                SWControlPoint p;
                if (type == ECONTROLPOINTTYPE_CURVED)
                {
                    p.uv = Vector2DF(lower.uv.x, (lower.uv.y + upper.uv.y) * 0.5f);
                    p.position = WarpedPosition(grid, p.uv);
                }
                else
                {
                    p.uv = Mid(lower.uv, upper.uv);
                    p.position = Mid(lower.position, upper.position);
                }
                p.type = type;
                newRow.points.push_back(p);
            }
            InsertAt(copy->rows, b + 1, std::move(newRow));
            // As with columns, the types are read before the new hLine goes in, while rows b and b
            // + 1 still bound the gap and segment b of the vLines spans it.
            SWControlSegments line;
            line.addi = copy->iac;
            for (int j = 0; j < C - 1; ++j)
                line.segments.emplace_back(
                    CalculateSegmentType(*copy, j, j + 1, b, b + 1, SegmentOrientation_NewRow));
            InsertAt(copy->hLines, b + 1, std::move(line));
            for (auto& v : copy->vLines)
                InsertAt(v.segments, b + 1, SWControlSegment(SegTypeOf(v, b)));
        }
    }
    UpdateSize(*copy);
    AdaptControlSegements(*copy);
    grid.SetCoreData(*copy);
}

// Removes the columns with the highest stamp, which undoes the latest insertion still present.
// With stamps 0, 2, 1, 2, 0 the first call leaves 0, 1, 0 and the second 0, 0; after that the
// highest stamp is 0 and nothing happens. A grid with two columns is left as it is.
void SWControlPointsController::DevolveHorizontalControlPoints(SWGridObjectCoreData& core)
{
    if (core.rows.size() < 2 || core.rows[0].points.size() < 3)
        return;
    int latest = 0;
    for (const auto& v : core.vLines)
        latest = std::max(latest, v.addi);
    if (latest == 0)
        return;
    for (size_t j = 0; j < core.vLines.size();)
    {
        if (core.vLines[j].addi != latest)
        {
            ++j;
            continue;
        }
        // j stays put after an erase, as the next line has moved into its place. Segment j, to the
        // right of the column, goes with it, and segment j - 1 then spans the joined gap with its
        // own type.
        core.vLines.erase(core.vLines.begin() + static_cast<long>(j));
        for (auto& h : core.hLines)
            if (j < h.segments.size())
                h.segments.erase(h.segments.begin() + static_cast<long>(j));
        for (auto& row : core.rows)
            if (j < row.points.size())
                row.points.erase(row.points.begin() + static_cast<long>(j));
    }
    UpdateSize(core);
    AdaptControlSegements(core);
}

// Does for rows what DevolveHorizontalControlPoints does for columns, with the stamps of hLines.
// The vertical segment after the removed row is dropped, and the one before it bridges the gap.
void SWControlPointsController::DevolveVerticalControlPoints(SWGridObjectCoreData& core)
{
    if (core.rows.size() < 3 || core.rows[0].points.size() < 2)
        return;
    int latest = 0;
    for (const auto& h : core.hLines)
        latest = std::max(latest, h.addi);
    if (latest == 0)
        return;
    for (size_t i = 0; i < core.hLines.size();)
    {
        if (core.hLines[i].addi != latest)
        {
            ++i;
            continue;
        }
        core.hLines.erase(core.hLines.begin() + static_cast<long>(i));
        for (auto& v : core.vLines)
            if (i < v.segments.size())
                v.segments.erase(v.segments.begin() + static_cast<long>(i));
        if (i < core.rows.size())
            core.rows.erase(core.rows.begin() + static_cast<long>(i));
    }
    UpdateSize(core);
    AdaptControlSegements(core);
}

// Finds or creates the control point at uv by adding the row and the column that are lacking. The
// search uses the first row for u and the first column for v, so it assumes that u is the same
// down a column and v the same along a row. The negated range test also turns away NaN, for which
// every comparison is false.
GPU::Vector2DI SWControlPointsController::AddControlPoint(SWGridObject& grid, SWGridObjectCoreData& core,
                                                          const Vector2DF& uv)
{
    const float u = uv.x, v = uv.y;
    if (!(u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f) || core.rows.empty() ||
        core.rows[0].points.empty())
        return GPU::Vector2DI(-1, -1);
    GPU::Vector2DI result(-1, -1);
    const auto& row0 = core.rows[0].points;
    const int n = static_cast<int>(row0.size());
    const int m = static_cast<int>(core.rows.size());

    bool addColumn = true;
    int columnAfter = n - 1;
    for (int j = 0; j + 1 < n; ++j)
    {
        const float u0 = row0[static_cast<size_t>(j)].uv.x, u1 = row0[static_cast<size_t>(j + 1)].uv.x;
        if (u == u0 || u == u1)
        {
            result.x = u == u0 ? j : j + 1;
            addColumn = false;
            break;
        }
        if (u0 <= u && u <= u1)
        {
            columnAfter = j;
            result.x = j + 1;
            break;
        }
    }

    // Rows run from high v to low, hence the reversed comparison. With rows at v = 1, 0.5 and 0, v
    // = 0.7 falls into the first gap: rowAfter is 0 and the new row gets index 1.
    bool addRow = true;
    int rowAfter = m - 1;
    for (int i = 0; i + 1 < m; ++i)
    {
        const float v0 = core.rows[static_cast<size_t>(i)].points[0].uv.y;
        const float v1 = core.rows[static_cast<size_t>(i + 1)].points[0].uv.y;
        if (std::fabs(v - v0) < 0.0001f || std::fabs(v - v1) < 0.0001f)
        {
            result.y = std::fabs(v - v0) < 0.0001f ? i : i + 1;
            addRow = false;
            break;
        }
        if (v0 >= v && v >= v1)
        {
            rowAfter = i;
            result.y = i + 1;
            break;
        }
    }

    // A line more than the maximum could not be read back from the mapping file: nothing is added.
    if ((addColumn && n >= core.maxPointsPerLine) || (addRow && m >= core.maxPointsPerLine))
        return GPU::Vector2DI(-1, -1);
    // The counter may skip values without harm to the devolve methods, as they look for the
    // highest stamp and not for consecutive ones.
    ++core.iac;
    if (!addColumn && !addRow)
        return result;

    ++core.iac;
    std::unique_ptr<SWGridObjectCoreData> copy(core.GetCopy());
    if (addRow)
    {
        const int i = rowAfter;
        const int C = static_cast<int>(copy->rows[static_cast<size_t>(i)].points.size());
        SWControlPoints newRow;
        for (int j = 0; j < C; ++j)
        {
            SWControlPoint p;
            p.uv = Vector2DF(copy->rows[static_cast<size_t>(i)].points[static_cast<size_t>(j)].uv.x, v);
            p.position = WarpedPosition(grid, p.uv);
            p.type = SegType(copy->vLines, j, i);
            newRow.points.push_back(p);
        }
        InsertAt(copy->rows, i + 1, std::move(newRow));
        // The new line goes in first, so that the row above the gap is found at i + 2.
        SWControlSegments line;
        line.addi = copy->iac;
        InsertAt(copy->hLines, i + 1, std::move(line));
        auto& segs = copy->hLines[static_cast<size_t>(i + 1)].segments;
        for (int j = 0; j + 1 < C; ++j)
            segs.emplace_back(CalculateSegmentType(*copy, j, j + 1, i, i + 2, SegmentOrientation_NewRow));
        // The vertical segments are split after the types above were chosen, because those read
        // the unsplit segment i.
        for (auto& vl : copy->vLines)
            InsertAt(vl.segments, i + 1, SWControlSegment(SegTypeOf(vl, i)));
    }
    if (addColumn)
    {
        const int j = columnAfter;
        // Counted after the row insertion, so a row added in this call gets a point in the new
        // column too.
        const int R = static_cast<int>(copy->rows.size());
        for (int k = 0; k < R; ++k)
        {
            auto& pts = copy->rows[static_cast<size_t>(k)].points;
            SWControlPoint p;
            p.uv = Vector2DF(u, pts[static_cast<size_t>(std::min(j, static_cast<int>(pts.size()) - 1))].uv.y);
            p.position = WarpedPosition(grid, p.uv);
            p.type = SegType(copy->hLines, k, j);
            InsertAt(pts, j + 1, std::move(p));
        }
        SWControlSegments line;
        line.addi = copy->iac;
        InsertAt(copy->vLines, j + 1, std::move(line));
        auto& segs =
            copy->vLines[static_cast<size_t>(std::min(j + 1, static_cast<int>(copy->vLines.size()) - 1))]
                .segments;
        // The new vLine is already in place at j + 1, so the column to the right of the gap is j +
        // 2. The row segments are still unsplit and segment j spans the gap.
        for (int k = 0; k + 1 < R; ++k)
            segs.emplace_back(CalculateSegmentType(*copy, j, j + 2, k, k + 1, SegmentOrientation_NewColumn));
        for (auto& hl : copy->hLines)
            InsertAt(hl.segments, j + 1, SWControlSegment(SegTypeOf(hl, j)));
    }
    UpdateSize(*copy);
    AdaptControlSegements(*copy);
    grid.SetCoreData(*copy);
    return result;
}

// Deletes whole lines, as the grid has to stay rectangular: a marked inner point takes its row and
// its column along, a marked border point just the line that crosses the border there, and a
// corner stays. Marking point (1, 2) of a 4 by 4 grid leaves 3 by 3. The first part sets flags and
// erases nothing, so R, C and the indexes stay valid until the flags are complete.
void SWControlPointsController::DeleteMarkedControlPoints(SWGridObjectCoreData& core)
{
    const int R = static_cast<int>(core.rows.size());
    if (R == 0)
        return;
    const int C = static_cast<int>(core.rows[0].points.size());
    bool restart = true;
    while (restart)
    {
        restart = false;
        for (int i = 0; i < R && !restart; ++i)
        {
            auto& pts = core.rows[static_cast<size_t>(i)].points;
            for (int j = 0; j < static_cast<int>(pts.size()) && !restart; ++j)
            {
                SWControlPoint& p = pts[static_cast<size_t>(j)];
                if (!p.marked)
                    continue;
                // The mark is cleared before the scan starts over, which is what brings the loop
                // to an end.
                p.marked = 0;
                const bool edgeRow = i == 0 || i == R - 1;
                const bool edgeColumn = j == 0 || j == C - 1;
                if (edgeRow && edgeColumn)
                {
                    p.toDelete = 0;
                    continue;
                }
                p.toDelete = 1;
                if (!edgeRow)
                {
                    core.rows[static_cast<size_t>(i)].toDelete = 1;
                    if (i < static_cast<int>(core.hLines.size()))
                        core.hLines[static_cast<size_t>(i)].toDelete = 1;
                    // The segment after the removed row goes with it, so that the number of
                    // segments stays one below the number of rows; the one before the row then
                    // spans the gap.
                    for (auto& vl : core.vLines)
                        if (i < static_cast<int>(vl.segments.size()))
                            vl.segments[static_cast<size_t>(i)].toDelete = 1;
                }
                if (!edgeColumn)
                {
                    for (auto& row : core.rows)
                        if (j < static_cast<int>(row.points.size()))
                            row.points[static_cast<size_t>(j)].toDelete = 1;
                    if (j < static_cast<int>(core.vLines.size()))
                        core.vLines[static_cast<size_t>(j)].toDelete = 1;
                    for (auto& hl : core.hLines)
                        if (j < static_cast<int>(hl.segments.size()))
                            hl.segments[static_cast<size_t>(j)].toDelete = 1;
                }
                restart = true;
            }
        }
    }

    auto flagged = [](const auto& x) { return x.toDelete != 0; };
    // Flagged rows leave first, then the flagged points of the remaining rows. Columns were
    // flagged in all rows alike, so the rows keep equal lengths.
    core.rows.erase(std::remove_if(core.rows.begin(), core.rows.end(), flagged), core.rows.end());
    for (auto& row : core.rows)
        row.points.erase(std::remove_if(row.points.begin(), row.points.end(), flagged), row.points.end());
    for (auto* lines : {&core.hLines, &core.vLines})
    {
        lines->erase(std::remove_if(lines->begin(), lines->end(), flagged), lines->end());
        for (auto& line : *lines)
            line.segments.erase(std::remove_if(line.segments.begin(), line.segments.end(), flagged),
                                line.segments.end());
    }
    UpdateSize(core);
    AdaptControlSegements(core);
}

} // namespace TQ
