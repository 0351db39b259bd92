/*
 * Holds an editable warp grid: control points in core_, and a finer vertex grid that the modifier
 * fills from them. Edits change core_ directly or through controller_, then bring the derived
 * sizes up to date and mark cells and segments dirty; the vertices follow at the next UpdateGrid.
 * Hit testing and snapping read the stored bounds and vertices as well as the control points, so
 * they reflect the last update. Control point indices are kept as (row, column) in a Vector2DI,
 * while core_.size and gridSize_ hold the column count in x and the row count in y.
 */
#include "Model/VirtualScreen/Geometry/GeometryGrid/SWGridObject.h"

#include "LibBase/System/Debug/TQLog.h"

#include "GPU/Common/LittleTools.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>

using GPU::Vector2DF;
using GPU::Vector2DI;
using GPU::Vector3DF;
using namespace tinyxml2;

namespace TQ
{

namespace
{

// Maps canvas coordinates from -1 to 1 with y up to texture coordinates from 0 to 1 with y down,
// so (-1, 1) becomes (0, 0) and (1, -1) becomes (1, 1).
Vector2DF SamplingMapping(const Vector2DF& p)
{
    return Vector2DF(0.5f * p.x + 0.5f, 0.5f - 0.5f * p.y);
}

// Number of extra vertices between neighbouring control points. It falls as the grid grows, which
// limits the growth of the vertex count: 4 points per side give 4 + 3 * 10 = 34 vertices, and 5
// give 5 + 4 * 6 = 29.
int SubdivisionFor(int largest)
{
    if (largest <= 4)
        return 10;
    if (largest <= 8)
        return 6;
    if (largest <= 16)
        return 5;
    if (largest <= 32)
        return 3;
    return 2;
}

// Compares each axis separately, so the catch area is a box with inclusive edges, not an ellipse.
bool Within(const Vector2DF& a, const Vector2DF& b, const Vector2DF& radius)
{
    return std::fabs(a.x - b.x) <= radius.x && std::fabs(a.y - b.y) <= radius.y;
}

bool InSegmentBounds(const SWControlSegment& s, const Vector2DF& p, const Vector2DF& radius)
{
    // Half extents can be negative after a Resize that mirrors the grid, hence the absolute
    // values.
    return std::fabs(s.boundsCentre.x - p.x) <= std::fabs(s.boundsHalf.x) + radius.x &&
           std::fabs(s.boundsCentre.y - p.y) <= std::fabs(s.boundsHalf.y) + radius.y;
}

// Vertex quads wind clockwise on the canvas, so the one-sided edge rule of IsPointInTriangle2D would
// lose every point on a quad's diagonal; here both windings count their edges as inside.
bool InTriangleInclusive(const Vector2DF& p, const Vector2DF& a, const Vector2DF& b, const Vector2DF& c)
{
    // Each value tells on which side of one edge the point lies. A triangle collapsed to a single
    // point gives three zeros for whatever p is passed, so vertexQuadHolds checks the quad's
    // bounding box first.
    const float s1 = (b.y - c.y) * (p.x - c.x) - (p.y - c.y) * (b.x - c.x);
    const float s2 = (a.y - b.y) * (p.x - b.x) - (p.y - b.y) * (a.x - b.x);
    const float s3 = (c.y - a.y) * (p.x - a.x) - (p.y - a.y) * (c.x - a.x);
    return (s1 <= 0.0f && s2 <= 0.0f && s3 <= 0.0f) || (s1 >= 0.0f && s2 >= 0.0f && s3 >= 0.0f);
}

float Cross(const Vector2DF& m, const Vector2DF& n)
{
    return m.x * n.y - m.y * n.x;
}

} // namespace

// Keeps the address of aspect, which must therefore outlive the grid. The reset has to come before
// the update because it sets the vertex count and the dirty flags that the update works from.
SWGridObject::SWGridObject(GRIDTEXCOORDPOLICY policy0, GRIDTEXCOORDPOLICY policy1, Vertices& vertices,
                           const Vector2DF& aspect)
    : Persistent("GEOMGRID"), core_(&aspect), vertices_(vertices), gridSize_(0, 0), policy0_(policy0),
      policy1_(policy1), aspect_(&aspect)
{
    ResetControlPoints();
    UpdateGrid(nullptr);
}

SWGridObject::~SWGridObject()
{
    core_.DestroyHelpers();
}

void SWGridObject::UpdateGrid(SWScreenWarpObject* warp)
{
    ghostPoints_.clear();
    modifier_.UpdateGrid(vertices_, gridSize_, core_, policy0_, warp);
}

// Evaluates the warp at a single grid parameter, taken from the vertex's u and v. Only x and y are
// written back; z stays as it was.
void SWGridObject::UpdatePoint(GPU::VERTEX_3P2T& vertex, SWScreenWarpObject*)
{
    Vector3DF position(vertex.x, vertex.y, vertex.z);
    modifier_.UpdatePoint(vertices_, gridSize_, core_, Vector2DF(vertex.u, vertex.v), position);
    vertex.x = position.x;
    vertex.y = position.y;
}

// Derives the vertex layout from the control points. Rows are taken to be equally long, since only
// the first is measured. New vertices hold no computed positions until UpdateGrid runs.
void SWGridObject::ResizeGrid()
{
    const int m = static_cast<int>(core_.rows.size());
    const int n = m > 0 ? static_cast<int>(core_.rows[0].points.size()) : 0;
    core_.size = Vector2DI(n, m);
    const int s = SubdivisionFor(std::max(n, m));
    core_.ivs = s;
    // Each gap between points adds s vertices, so control point j sits at vertex column j * (s +
    // 1). Three columns by two rows give s = 10, W = 3 + 2 * 10 = 23 and H = 2 + 10 = 12.
    const int W = n > 0 ? n + (n - 1) * s : 0;
    const int H = m > 0 ? m + (m - 1) * s : 0;
    const size_t count = static_cast<size_t>(W) * static_cast<size_t>(H);
    if (W != gridSize_.x || H != gridSize_.y || vertices_.size() != count)
    {
        gridSize_ = Vector2DI(W, H);
        vertices_.resize(count);
    }
    // Runs even if the vertex count is unchanged. The corner values equal the grid parameters of
    // the corners, so u2 and v2 hold the parameter itself, which the hit tests read back.
    if (policy1_ == GRIDTEXCOORDPOLICY_GRID_PARAMETER)
        modifier_.UpdateTexcoordsBasedOnRectangle(1, vertices_, gridSize_, core_, Vector2DF(0, 1),
                                                  Vector2DF(1, 1), Vector2DF(0, 0), Vector2DF(1, 0));
}

// A curved segment is drawn as s + 1 straight pieces, a straight one as a single line. A 2 by 2
// grid with s = 10 gives 4 lines if all segments are straight and 44 if all are curved. It reads
// core_.ivs, so ResizeGrid has to run first.
void SWGridObject::RecalcSegmentSeperateLineCount()
{
    const int s = core_.ivs;
    int count = 0;
    for (const auto* lines : {&core_.hLines, &core_.vLines})
        for (const auto& line : *lines)
            for (const auto& seg : line.segments)
                count += seg.type == ECONTROLPOINTTYPE_CURVED ? s + 1 : 1;
    lineCount_ = count;
}

// Marks the whole grid for recomputation. Only row segments get splineDirty; column segments just
// have their bounds marked.
void SWGridObject::InvalidateAll()
{
    for (auto& line : core_.hLines)
        for (auto& seg : line.segments)
            seg.boundsDirty = seg.splineDirty = 1;
    for (auto& line : core_.vLines)
        for (auto& seg : line.segments)
            seg.boundsDirty = 1;
    for (auto& row : core_.cells)
        for (auto& cell : row.cells)
            cell.dirty = 1;
}

// Marks only what a moved control point can influence, which makes dragging one point cheaper than
// InvalidateAll. The index is (row, column), and an index outside the grid is ignored.
void SWGridObject::InvalidateControlPoint(const Vector2DI& index)
{
    const int i = index.x, j = index.y;
    // (-1, -1) is what the lookup methods here store when they find no point.
    if (i == -1 || j == -1)
        return;
    const int m = static_cast<int>(core_.rows.size());
    const int n = m > 0 ? static_cast<int>(core_.rows[0].points.size()) : 0;
    if (i < 0 || j < 0 || i >= m || j >= n)
        return;
    // The bicubic patch of a cell reads up to two points on each side.
    auto cellsAround = [](int k, int points)
    {
        std::vector<int> cells;
        if (k - 2 >= 0)
            cells.push_back(k - 2);
        if (k > 0)
            cells.push_back(k - 1);
        if (k < points - 1)
            cells.push_back(k);
        if (k + 1 < points - 1)
            cells.push_back(k + 1);
        return cells;
    };
    // With 5 points on an axis, point 2 touches cells 0, 1, 2 and 3, while point 0 touches cells 0
    // and 1 and point 4 touches cells 2 and 3.
    const std::vector<int> cellRows = cellsAround(i, m), cellColumns = cellsAround(j, n);
    for (int r : cellRows)
        for (int c : cellColumns)
            if (r < static_cast<int>(core_.cells.size()) &&
                c < static_cast<int>(core_.cells[static_cast<size_t>(r)].cells.size()))
                core_.cells[static_cast<size_t>(r)].cells[static_cast<size_t>(c)].dirty = 1;
    // The point lies on one row line and one column line. Along each of them it shapes the same
    // span of segments as of cells, because a segment's curve also reads the point beyond either
    // end.
    if (i < static_cast<int>(core_.hLines.size()))
    {
        auto& segs = core_.hLines[static_cast<size_t>(i)].segments;
        for (int c : cellColumns)
            if (c < static_cast<int>(segs.size()))
                segs[static_cast<size_t>(c)].boundsDirty = segs[static_cast<size_t>(c)].splineDirty = 1;
    }
    if (j < static_cast<int>(core_.vLines.size()))
    {
        auto& segs = core_.vLines[static_cast<size_t>(j)].segments;
        for (int r : cellRows)
            if (r < static_cast<int>(segs.size()))
                segs[static_cast<size_t>(r)].boundsDirty = 1;
    }
}

// Goes back to the controller's default grid. ResizeGrid must precede the line count, which
// depends on the subdivision it stores.
void SWGridObject::ResetControlPoints()
{
    DeSelectAllControlPoints();
    core_.DestroyHelpers();
    controller_.ResetControlPoints(core_);
    ResizeGrid();
    RecalcSegmentSeperateLineCount();
    InvalidateAll();
}

// Takes the corners from entries 0, 2, 4 and 6 of the outline, running around the quad from (0, 0)
// over (0, 1) and (1, 1) to (1, 0). The entries in between are ignored, and an outline with fewer
// than seven entries leaves the default positions.
void SWGridObject::ResetControlPoints(std::vector<Vector3DF>& outline)
{
    ResetControlPoints();
    if (outline.size() >= 7)
    {
        auto set = [this](int r, int c, const Vector3DF& p)
        { core_.rows[static_cast<size_t>(r)].points[static_cast<size_t>(c)].position = Vector2DF(p.x, p.y); };
        set(0, 0, outline[0]);
        set(0, 1, outline[2]);
        set(1, 1, outline[4]);
        set(1, 0, outline[6]);
    }
    ResizeGrid();
    RecalcSegmentSeperateLineCount();
    InvalidateAll();
}

// The controller receives this object as well as the core, and the caches are not released
// beforehand as they are in the devolve methods.
void SWGridObject::EvolveHorizontalControlPoints()
{
    controller_.EvolveHorizontalControlPoints(*this, core_);
    ResizeGrid();
    RecalcSegmentSeperateLineCount();
    InvalidateAll();
}

void SWGridObject::EvolveVerticalControlPoints()
{
    controller_.EvolveVerticalControlPoints(*this, core_);
    ResizeGrid();
    RecalcSegmentSeperateLineCount();
    InvalidateAll();
}

void SWGridObject::DevolveHorizontalControlPoints()
{
    core_.DestroyHelpers();
    controller_.DevolveHorizontalControlPoints(core_);
    // A change-free devolve leaves the caches released; the evaluation needs them back.
    core_.InitHelpers();
    ResizeGrid();
    RecalcSegmentSeperateLineCount();
    InvalidateAll();
}

// Follows the same order as the horizontal version: release the caches, edit, rebuild the caches,
// then refresh sizes, line count and dirty flags.
void SWGridObject::DevolveVerticalControlPoints()
{
    core_.DestroyHelpers();
    controller_.DevolveVerticalControlPoints(core_);
    core_.InitHelpers();
    ResizeGrid();
    RecalcSegmentSeperateLineCount();
    InvalidateAll();
}

// Uses the release, edit and rebuild order of the devolve methods, since removing points changes
// the layout that the caches belong to.
void SWGridObject::DeleteMarkedControlPoints()
{
    core_.DestroyHelpers();
    controller_.DeleteMarkedControlPoints(core_);
    core_.InitHelpers();
    ResizeGrid();
    RecalcSegmentSeperateLineCount();
    InvalidateAll();
}

// Takes a grid parameter, such as the one ResolveVertexPosToTexcoordPos delivers, and returns the
// index reported by the controller. The grid may have gained points, so the vertex layout is
// derived again before returning.
Vector2DI SWGridObject::AddControlPoint(const Vector2DF& gridParameter)
{
    const Vector2DI result = controller_.AddControlPoint(*this, core_, gridParameter);
    ResizeGrid();
    RecalcSegmentSeperateLineCount();
    InvalidateAll();
    return result;
}

void SWGridObject::SetCoreData(SWGridObjectCoreData& data)
{
    controller_.SetCoreData(core_, data);
    ResizeGrid();
    InvalidateAll();
    RecalcSegmentSeperateLineCount();
}

// Points and segments each store a type, and both are set here so they agree; the hit tests and
// the line count look at the segments. The number of points stays the same, so no ResizeGrid is
// needed, but the line count changes with the type.
void SWGridObject::SetTypeToAllControlPoints(const ECONTROLPOINTTYPE& type)
{
    for (auto& row : core_.rows)
        for (auto& p : row.points)
            p.type = type;
    for (auto* lines : {&core_.hLines, &core_.vLines})
        for (auto& line : *lines)
            for (auto& seg : line.segments)
                seg.type = type;
    RecalcSegmentSeperateLineCount();
    InvalidateAll();
}

// Shifts the stored bounds along with the points, so bounds tests already fit the new place. The
// vertices still hold the old positions, which is why everything is marked dirty as well.
void SWGridObject::Move(const Vector2DF& d)
{
    for (auto& row : core_.rows)
        for (auto& p : row.points)
            p.position = Vector2DF(p.position.x + d.x, p.position.y + d.y);
    for (auto* lines : {&core_.hLines, &core_.vLines})
        for (auto& line : *lines)
            for (auto& seg : line.segments)
                seg.boundsCentre = Vector2DF(seg.boundsCentre.x + d.x, seg.boundsCentre.y + d.y);
    for (auto& row : core_.cells)
        for (auto& cell : row.cells)
        {
            cell.boundsMin = Vector2DF(cell.boundsMin.x + d.x, cell.boundsMin.y + d.y);
            cell.boundsMax = Vector2DF(cell.boundsMax.x + d.x, cell.boundsMax.y + d.y);
        }
    InvalidateAll();
}

// Maps the grid from one rectangle to another by scaling about the minimum corner. From centre 0
// and half width 1 to centre 1 and half width 2, the scale is 2 and x = 0 becomes (0 + 1) * 2 - 1
// = 1.
void SWGridObject::Resize(const GPU::Rectangle& from, const GPU::Rectangle& to)
{
    // A source without width has no usable ratio, so the scale falls back to 1 and the points are
    // only shifted. The same holds for the height.
    const float sx =
        std::fabs(2.0f * from.halfWidth) <= 0.00001f ? 1.0f : (2.0f * to.halfWidth) / (2.0f * from.halfWidth);
    const float sy = std::fabs(2.0f * from.halfHeight) <= 0.00001f
                         ? 1.0f
                         : (2.0f * to.halfHeight) / (2.0f * from.halfHeight);
    const Vector2DF fromMin(from.x - from.halfWidth, from.y - from.halfHeight);
    const Vector2DF toMin(to.x - to.halfWidth, to.y - to.halfHeight);
    auto map = [&](const Vector2DF& p)
    { return Vector2DF((p.x - fromMin.x) * sx + toMin.x, (p.y - fromMin.y) * sy + toMin.y); };
    for (auto& row : core_.rows)
        for (auto& p : row.points)
            p.position = map(p.position);
    for (auto* lines : {&core_.hLines, &core_.vLines})
        for (auto& line : *lines)
            for (auto& seg : line.segments)
            {
                // Segment bounds are kept as centre and half extent, so they are turned into two
                // corners, mapped and converted back. If the scale is negative, the corners swap
                // and the half extent becomes negative.
                const Vector2DF a = map(
                    Vector2DF(seg.boundsCentre.x - seg.boundsHalf.x, seg.boundsCentre.y - seg.boundsHalf.y));
                const Vector2DF b = map(
                    Vector2DF(seg.boundsCentre.x + seg.boundsHalf.x, seg.boundsCentre.y + seg.boundsHalf.y));
                seg.boundsCentre = Vector2DF((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
                seg.boundsHalf = Vector2DF((b.x - a.x) * 0.5f, (b.y - a.y) * 0.5f);
            }
    for (auto& row : core_.cells)
        for (auto& cell : row.cells)
        {
            cell.boundsMin = map(cell.boundsMin);
            cell.boundsMax = map(cell.boundsMax);
        }
    InvalidateAll();
}

void SWGridObject::Rotate(const Vector2DF& centre, const float& angle)
{
    core_.Rotate(centre, angle);
    InvalidateAll();
}

// Scales along the axes of a box rotated by angle: each point is turned back by the angle, scaled,
// turned forward again and placed relative to the new centre. The stored bounds are not moved
// here, so hit tests need an UpdateGrid first.
void SWGridObject::Resize(const float& angle, const Vector2DF& oldCentre, const Vector2DF& newCentre,
                          const Vector2DF& scale)
{
    const Vector2DF a = *aspect_;
    const float co = std::cos(angle), si = std::sin(angle);
    // A scale near zero would collapse the points onto a line from which no later scale could
    // spread them again, so it is replaced by 1.
    const float kx = std::fabs(scale.x) <= 0.00001f ? 1.0f : scale.x;
    const float ky = std::fabs(scale.y) <= 0.00001f ? 1.0f : scale.y;
    for (auto& row : core_.rows)
        for (auto& p : row.points)
        {
            const float dx = p.position.x - oldCentre.x, dy = p.position.y - oldCentre.y;
            // a.y brings y offsets to the units of x before the rotation, and a.x converts them
            // back. With a scale of 1 the points return to their old offsets only if a.x * a.y is
            // 1.
            const float x1 = (co * dx + si * dy * a.y) * kx;
            const float y1 = (co * dy * a.y - si * dx) * a.x * ky;
            const float x2 = co * x1 - si * a.y * y1;
            const float y2 = (co * y1 * a.y + si * x1) * a.x;
            p.position = Vector2DF(newCentre.x + x2, newCentre.y + y2);
        }
    InvalidateAll();
}

void SWGridObject::SelectAllControlPoints()
{
    for (auto& row : core_.rows)
        for (auto& p : row.points)
            p.selected = 1;
}

void SWGridObject::DeSelectAllControlPoints()
{
    for (auto& row : core_.rows)
        for (auto& p : row.points)
            p.selected = 0;
}

bool SWGridObject::AreThereAnyControlPointsSelected() const
{
    for (const auto& row : core_.rows)
        for (const auto& p : row.points)
            if (p.selected)
                return true;
    return false;
}

// Searches row by row and stops at the first hit. Without a selection the index becomes (-1, -1)
// and point is left untouched, so callers should initialise it.
void SWGridObject::GetFirstSelectedControlPoint(Vector2DI& index, SWControlPoint*& point)
{
    for (size_t i = 0; i < core_.rows.size(); ++i)
        for (size_t j = 0; j < core_.rows[i].points.size(); ++j)
            if (core_.rows[i].points[j].selected)
            {
                index = Vector2DI(static_cast<int>(i), static_cast<int>(j));
                point = &core_.rows[i].points[j];
                return;
            }
    index = Vector2DI(-1, -1);
}

SWControlPoint* SWGridObject::selectAt(int row, int column)
{
    SWControlPoint* p = core_.GetControlPointPointer(row, column);
    if (p)
        p->selected = 1;
    return p;
}

// Moves the selection by one step from the first selected point and reduces a multiple selection
// to a single point. The old index has to be read before the selection is cleared.
SWControlPoint* SWGridObject::navigate(int dRow, int dColumn, bool wrapToNextRow)
{
    Vector2DI index;
    SWControlPoint* point = nullptr;
    GetFirstSelectedControlPoint(index, point);
    DeSelectAllControlPoints();
    const int m = static_cast<int>(core_.rows.size());
    const int n = core_.size.x;
    // With nothing selected, each direction starts at the first column of the last row.
    if (index.x < 0)
        return selectAt(m - 1, 0);
    int i = index.x, j = index.y;
    // Walks the points in reading order. In a 3 by 3 grid, (0, 2) is followed by (1, 0), and (2,
    // 2) by (0, 0).
    if (wrapToNextRow)
    {
        ++j;
        if (j >= n)
        {
            j = 0;
            ++i;
            if (i >= m)
                i = 0;
        }
    }
    else
    {
        // Steps wrap within the same row or column, so moving left from (1, 0) in a grid of three
        // columns reaches (1, 2).
        i += dRow;
        j += dColumn;
        if (j < 0)
            j = n - 1;
        else if (j >= n)
            j = 0;
        if (i < 0)
            i = m - 1;
        else if (i >= m)
            i = 0;
    }
    return selectAt(i, j);
}

SWControlPoint* SWGridObject::SelectNextControlPointLeft()
{
    return navigate(0, -1, false);
}

SWControlPoint* SWGridObject::SelectNextControlPointRight()
{
    return navigate(0, 1, false);
}

SWControlPoint* SWGridObject::SelectNextControlPointUp()
{
    // Up means the next higher row index and down the next lower one.
    return navigate(1, 0, false);
}

SWControlPoint* SWGridObject::SelectNextControlPointDown()
{
    return navigate(-1, 0, false);
}

SWControlPoint* SWGridObject::SelectNextControlPoint()
{
    return navigate(0, 0, true);
}

void SWGridObject::UpdateTexcoordsBasedOnQuad(const Vector2DF& a, const Vector2DF& b, const Vector2DF& c,
                                              const Vector2DF& d)
{
    modifier_.UpdateTexcoordsBasedOnRectangle(0, vertices_, gridSize_, core_, a, b, c, d);
}

// Takes the first texture coordinates from the partner grid by the most exact way its layout
// allows: vertex by vertex if both vertex grids match, from its control points if only those match
// in number, and otherwise from a plain quad.
void SWGridObject::UpdateTexcoordsBasedOnGrid(SWGridObject& partner)
{
    if (gridSize_.x == partner.gridSize_.x && gridSize_.y == partner.gridSize_.y &&
        vertices_.size() == partner.vertices_.size())
    {
        modifier_.UpdateTexcoordsBasedOnGrid(vertices_, gridSize_, core_, partner.vertices_);
        return;
    }
    if (core_.rows.size() == partner.core_.rows.size() && !core_.rows.empty() &&
        core_.rows[0].points.size() == partner.core_.rows[0].points.size())
    {
        modifier_.UpdateTexcoordsBasedOnGrid(vertices_, gridSize_, core_, partner.core_);
        return;
    }
    // Partner positions are canvas coordinates and have to be converted to texture space before
    // they can serve as texture coordinates.
    auto corner = [&partner](int r, int c)
    { return SamplingMapping(partner.core_.GetControlPoint(r, c).position); };
    UpdateTexcoordsBasedOnQuad(corner(0, 0), corner(0, 1), corner(1, 0), corner(1, 1));
}

// Returns the first point in row order that lies within the box, which need not be the nearest
// one. Without a hit the index is (-1, -1) and *point is not written; point itself may be null.
bool SWGridObject::IsControlPointInRadius(const Vector2DF& position, const Vector2DF& radius,
                                          Vector2DI& index, SWControlPoint** point)
{
    for (size_t i = 0; i < core_.rows.size(); ++i)
        for (size_t j = 0; j < core_.rows[i].points.size(); ++j)
            if (Within(core_.rows[i].points[j].position, position, radius))
            {
                index = Vector2DI(static_cast<int>(i), static_cast<int>(j));
                if (point)
                    *point = &core_.rows[i].points[j];
                return true;
            }
    index = Vector2DI(-1, -1);
    return false;
}

// Looks up a vertex by row and column. It returns null outside the grid and also if the array is
// shorter than gridSize_ implies, so neighbours can be requested without a check beforehand.
const GPU::VERTEX_3P4C2T2T* SWGridObject::vertexAt(int vy, int vx) const
{
    if (vy < 0 || vx < 0 || vx >= gridSize_.x || vy >= gridSize_.y)
        return nullptr;
    const size_t idx = static_cast<size_t>(vy) * static_cast<size_t>(gridSize_.x) + static_cast<size_t>(vx);
    return idx < vertices_.size() ? &vertices_[idx] : nullptr;
}

// Cell (i, j) lies between row lines i and i + 1 and column lines j and j + 1. Row lines are
// indexed by row and then segment j, column lines by column and then segment i. The caller must
// pass an existing cell.
bool SWGridObject::cellHasCurvedEdge(int i, int j) const
{
    auto curved = [](const SWControlSegment& s) { return s.type == ECONTROLPOINTTYPE_CURVED; };
    return curved(core_.hLines[static_cast<size_t>(i)].segments[static_cast<size_t>(j)]) ||
           curved(core_.hLines[static_cast<size_t>(i + 1)].segments[static_cast<size_t>(j)]) ||
           curved(core_.vLines[static_cast<size_t>(j)].segments[static_cast<size_t>(i)]) ||
           curved(core_.vLines[static_cast<size_t>(j + 1)].segments[static_cast<size_t>(i)]);
}

// Tests the point against the vertex quads of one cell, which follow its curved outline where the
// four control points alone would not.
bool SWGridObject::quadContains(int i, int j, const Vector2DF& p) const
{
    const int cellsPerRow = core_.size.x - 1, cellRows = core_.size.y - 1;
    if (cellsPerRow <= 0 || cellRows <= 0)
        return false;
    // This is the number of vertex quads per cell, s + 1. With 3 columns and 23 vertices, 22 / 2 =
    // 11, so cell column 1 covers quads 11 to 21.
    const int qx = (gridSize_.x - 1) / cellsPerRow, qy = (gridSize_.y - 1) / cellRows;
    for (int x = j * qx; x < j * qx + qx; ++x)
        for (int y = i * qy; y < i * qy + qy; ++y)
        {
            const GPU::VERTEX_3P4C2T2T* q[4];
            if (vertexQuadHolds(y, x, p, q))
                return true;
        }
    return false;
}

// Fills q with the corners (y, x), (y, x + 1), (y + 1, x) and (y + 1, x + 1), then tells whether
// the point is inside. On false, entries of q may be null.
bool SWGridObject::vertexQuadHolds(int y, int x, const Vector2DF& p, const GPU::VERTEX_3P4C2T2T* q[4]) const
{
    q[0] = vertexAt(y, x);
    q[1] = vertexAt(y, x + 1);
    q[2] = vertexAt(y + 1, x);
    q[3] = vertexAt(y + 1, x + 1);
    if (!q[0] || !q[1] || !q[2] || !q[3])
        return false;
    const float minX = std::min({q[0]->x, q[1]->x, q[2]->x, q[3]->x}),
                maxX = std::max({q[0]->x, q[1]->x, q[2]->x, q[3]->x});
    const float minY = std::min({q[0]->y, q[1]->y, q[2]->y, q[3]->y}),
                maxY = std::max({q[0]->y, q[1]->y, q[2]->y, q[3]->y});
    if (p.x < minX || p.x > maxX || p.y < minY || p.y > maxY)
        return false;
    const Vector2DF a(q[0]->x, q[0]->y), b(q[1]->x, q[1]->y), c(q[2]->x, q[2]->y), d(q[3]->x, q[3]->y);
    // The quad is split along the diagonal from a to d, which both triangles share.
    return InTriangleInclusive(p, a, c, d) || InTriangleInclusive(p, a, d, b);
}

// Rejects cells by their bounds first, then tests straight cells with two triangles of control
// points and curved ones with their vertex quads. A miss moves on to the next cell, as the bounds
// of neighbouring cells can overlap.
bool SWGridObject::IsInPolygon(const Vector2DF& position)
{
    if (!core_.IsConsistent() || core_.cells.empty())
        return false;
    for (size_t i = 0; i < core_.cells.size(); ++i)
        for (size_t j = 0; j < core_.cells[i].cells.size(); ++j)
        {
            const SWControlCell& cell = core_.cells[i].cells[j];
            if (position.x < cell.boundsMin.x || position.x > cell.boundsMax.x ||
                position.y < cell.boundsMin.y || position.y > cell.boundsMax.y)
                continue;
            const int ii = static_cast<int>(i), jj = static_cast<int>(j);
            if (cellHasCurvedEdge(ii, jj))
            {
                if (quadContains(ii, jj, position))
                    return true;
                continue;
            }
            const Vector2DF p00 = core_.GetControlPoint(ii, jj).position,
                            p01 = core_.GetControlPoint(ii, jj + 1).position;
            const Vector2DF p10 = core_.GetControlPoint(ii + 1, jj).position,
                            p11 = core_.GetControlPoint(ii + 1, jj + 1).position;
            if (GPU::LittleTools::IsPointInTriangle2D(position, p00, p01, p10) ||
                GPU::LittleTools::IsPointInTriangle2D(position, p01, p11, p10))
                return true;
        }
    return false;
}

// Snaps to the border of the grid. Control points take precedence: the first one in range is
// returned even if an edge is closer. Only without such a point is the nearest border segment
// chosen. On false, distance and snapped are left unchanged.
bool SWGridObject::SnapToOuterEdge(Vector3DF& position, const Vector2DF& radius, const float& yScale,
                                   float& distance, Vector3DF& snapped) const
{
    if (!core_.IsConsistent() || core_.cells.empty())
        return false;
    const Vector2DF p(position.x, position.y);
    const int m = core_.size.y, n = core_.size.x;
    auto tryPoint = [&](int r, int c)
    {
        const Vector2DF q = core_.GetControlPoint(r, c).position;
        if (!Within(q, p, radius))
            return false;
        snapped.x = q.x;
        snapped.y = q.y;
        const float dx = std::fabs(q.x - p.x), dy = std::fabs(q.y - p.y) * yScale;
        distance = std::sqrt(dx * dx + dy * dy);
        return true;
    };
    for (int j = 0; j < n; ++j)
        if (tryPoint(0, j) || tryPoint(m - 1, j))
            return true;
    // Starts at 1 because the loop above has already tested the corners in row 0.
    for (int i = 1; i < m; ++i)
        if (tryPoint(i, 0) || tryPoint(i, n - 1))
            return true;

    float best = 9999.0f;
    Vector3DF bestPoint;
    bool found = false;
    // Direction 0 runs along a row line and 1 along a column line. On equal distances the segment
    // considered first is kept.
    auto consider = [&](int direction, int column, int row, const SWControlSegment& seg, const Vector2DF& a,
                        const Vector2DF& b)
    {
        if (!InSegmentBounds(seg, p, radius))
            return;
        float d = 0.0f;
        Vector3DF candidate;
        if (seg.type == ECONTROLPOINTTYPE_CURVED)
        {
            if (!snapToCurvedSegment(p, direction, column, row, yScale, radius, nullptr, &candidate, &d))
                return;
        }
        else
        {
            float t = 0.0f;
            d = GPU::LittleTools::DistanceFromPointToLineSegment(p, a, b, yScale, &t);
            // Distances are compared with radius.x alone, because yScale has already weighted the
            // y part. The negated form also drops a NaN distance.
            if (!(d <= radius.x))
                return;
            candidate = Vector3DF(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, 0.0f);
        }
        if (d < best)
        {
            best = d;
            bestPoint = candidate;
            found = true;
        }
    };
    for (int j = 0; j < n - 1; ++j)
    {
        consider(0, j, 0, core_.hLines[0].segments[static_cast<size_t>(j)],
                 core_.GetControlPoint(0, j).position, core_.GetControlPoint(0, j + 1).position);
        consider(0, j, m - 1, core_.hLines[static_cast<size_t>(m - 1)].segments[static_cast<size_t>(j)],
                 core_.GetControlPoint(m - 1, j).position, core_.GetControlPoint(m - 1, j + 1).position);
    }
    for (int i = 0; i < m - 1; ++i)
    {
        consider(1, 0, i, core_.vLines[0].segments[static_cast<size_t>(i)],
                 core_.GetControlPoint(i, 0).position, core_.GetControlPoint(i + 1, 0).position);
        consider(1, n - 1, i, core_.vLines[static_cast<size_t>(n - 1)].segments[static_cast<size_t>(i)],
                 core_.GetControlPoint(i, n - 1).position, core_.GetControlPoint(i + 1, n - 1).position);
    }
    if (!found)
        return false;
    distance = best;
    snapped = bestPoint;
    return true;
}

// Finds the nearest place on a curved segment by treating it as the chain of s + 1 vertex edges
// that approximates it. The output pointers may be null, and they are written only if an edge lies
// within the radius.
bool SWGridObject::snapToCurvedSegment(const Vector2DF& position, int direction, int column, int row,
                                       const float& yScale, const Vector2DF& radius, Vector2DF* texcoord,
                                       Vector3DF* snapped, float* distance) const
{
    const int s = core_.ivs, W = gridSize_.x;
    // Index of the vertex at the segment's first control point. With s = 10 and W = 23, row 1 and
    // column 1 give (23 + 1) * 11 = 264, which is vertex row 11, vertex column 11.
    const long k0 = (static_cast<long>(row) * W + column) * (s + 1);
    float best = 9999.0f;
    bool found = false;
    for (int k = 0; k <= s; ++k)
    {
        // Along a row line neighbouring vertices are one entry apart, along a column line a whole
        // vertex row of W entries.
        const long ia = direction == 0 ? k0 + k : k0 + static_cast<long>(k) * W;
        const long ib = direction == 0 ? k0 + k + 1 : k0 + static_cast<long>(k + 1) * W;
        if (ia < 0 || ib < 0 || static_cast<size_t>(ia) >= vertices_.size() ||
            static_cast<size_t>(ib) >= vertices_.size())
            continue;
        const GPU::VERTEX_3P4C2T2T& va = vertices_[static_cast<size_t>(ia)];
        const GPU::VERTEX_3P4C2T2T& vb = vertices_[static_cast<size_t>(ib)];
        if (position.x < std::min(va.x, vb.x) - radius.x || position.x > std::max(va.x, vb.x) + radius.x ||
            position.y < std::min(va.y, vb.y) - radius.y || position.y > std::max(va.y, vb.y) + radius.y)
            continue;
        float t = 0.0f;
        const float d = GPU::LittleTools::DistanceFromPointToLineSegment(position, Vector2DF(va.x, va.y),
                                                                         Vector2DF(vb.x, vb.y), yScale, &t);
        if (d < best && d <= radius.x)
        {
            best = d;
            found = true;
            // The grid parameter, so that results can be added as control points.
            if (texcoord)
                *texcoord = Vector2DF(va.u2 + (vb.u2 - va.u2) * t, va.v2 + (vb.v2 - va.v2) * t);
            if (snapped)
                *snapped =
                    Vector3DF(va.x + (vb.x - va.x) * t, va.y + (vb.y - va.y) * t, va.z + (vb.z - va.z) * t);
        }
    }
    if (found && distance)
        *distance = best;
    return found;
}

// Converts a canvas position to grid parameters. A folded grid can cover the position more than
// once, so results are collected in a vector, to which this method appends without clearing it.
// Snapping needs a radius; without snapping it may be null.
void SWGridObject::ResolveVertexPosToTexcoordPos(const Vector2DF& position,
                                                 std::vector<SSWGRIDTEXCORESOLVE>& results, bool snap,
                                                 Vector2DF* radius)
{
    if (!core_.IsConsistent() || core_.cells.empty() || (snap && !radius))
        return;
    // Weights y so that the radius has the same reach on both axes. A radius of (0.02, 0.04) gives
    // 0.5, and a y offset of 0.04 then counts as 0.02.
    const float yScale = radius && radius->y != 0.0f ? radius->x / radius->y : 1.0f;
    const int cellsPerRow = core_.size.x - 1, cellRows = core_.size.y - 1;
    const int qx = (gridSize_.x - 1) / cellsPerRow, qy = (gridSize_.y - 1) / cellRows;
    auto append = [&results](const Vector2DF& t, bool row, bool column)
    {
        SSWGRIDTEXCORESOLVE r;
        r.texcoord = t;
        r.onRowLine = row ? 1 : 0;
        r.onColumnLine = column ? 1 : 0;
        results.push_back(r);
    };

    for (int i = 0; i < cellRows; ++i)
        for (int j = 0; j < cellsPerRow; ++j)
        {
            const SWControlCell& cell = core_.cells[static_cast<size_t>(i)].cells[static_cast<size_t>(j)];
            if (position.x < cell.boundsMin.x || position.x > cell.boundsMax.x ||
                position.y < cell.boundsMin.y || position.y > cell.boundsMax.y)
                continue;
            if (snap)
            {
                const SWControlPoint c00 = core_.GetControlPoint(i, j), c10 = core_.GetControlPoint(i + 1, j);
                const SWControlPoint c01 = core_.GetControlPoint(i, j + 1),
                                     c11 = core_.GetControlPoint(i + 1, j + 1);
                bool corner = false;
                // A corner takes precedence over the cell's edges and interior and is reported as
                // lying on both a row line and a column line. The search then goes on with the
                // other cells, so a corner shared by several can be appended more than once.
                for (const SWControlPoint* c : {&c00, &c10, &c01, &c11})
                    if (Within(c->position, position, *radius))
                    {
                        append(c->uv, true, true);
                        corner = true;
                        break;
                    }
                if (corner)
                    continue;
                struct Edge
                {
                    const SWControlSegment* seg;
                    int direction, column, row;
                    const SWControlPoint *a, *b;
                    bool rowLine;
                };
                const Edge edges[4] = {
                    {&core_.hLines[static_cast<size_t>(i)].segments[static_cast<size_t>(j)], 0, j, i, &c00,
                     &c01, true},
                    {&core_.vLines[static_cast<size_t>(j)].segments[static_cast<size_t>(i)], 1, j, i, &c00,
                     &c10, false},
                    {&core_.hLines[static_cast<size_t>(i + 1)].segments[static_cast<size_t>(j)], 0, j, i + 1,
                     &c10, &c11, true},
                    {&core_.vLines[static_cast<size_t>(j + 1)].segments[static_cast<size_t>(i)], 1, j + 1, i,
                     &c01, &c11, false},
                };
                // The first edge in range wins, not the nearest. Such a hit ends the whole search,
                // though results from earlier cells stay in the vector.
                for (const Edge& e : edges)
                {
                    if (!InSegmentBounds(*e.seg, position, *radius))
                        continue;
                    if (e.seg->type == ECONTROLPOINTTYPE_CURVED)
                    {
                        Vector2DF t;
                        if (snapToCurvedSegment(position, e.direction, e.column, e.row, yScale, *radius, &t,
                                                nullptr, nullptr))
                        {
                            append(t, e.rowLine, !e.rowLine);
                            return;
                        }
                        continue;
                    }
                    // Coincident ends give no parameter along the edge.
                    if (e.a->position.x == e.b->position.x && e.a->position.y == e.b->position.y)
                        continue;
                    float t = 0.0f;
                    const float d = GPU::LittleTools::DistanceFromPointToLineSegment(
                        position, e.a->position, e.b->position, yScale, &t);
                    if (d <= radius->x)
                    {
                        // The ends' uv are blended with the same fraction as their positions: at t
                        // = 0.25 between u = 0 and u = 0.5 the result is u = 0.125.
                        append(Vector2DF(e.a->uv.x + (e.b->uv.x - e.a->uv.x) * t,
                                         e.a->uv.y + (e.b->uv.y - e.a->uv.y) * t),
                               e.rowLine, !e.rowLine);
                        return;
                    }
                }
            }
            for (int x = j * qx; x < j * qx + qx; ++x)
                for (int y = i * qy; y < i * qy + qy; ++y)
                {
                    const GPU::VERTEX_3P4C2T2T* q[4];
                    if (!vertexQuadHolds(y, x, position, q))
                        continue;
                    Vector2DF out;
                    // The corners go in as origin (y + 1, x), then (y, x), (y, x + 1) and (y + 1,
                    // x + 1), the order the interpolation expects.
                    if (inverserBiLinearInterpolation(out, position, q[2], q[0], q[1], q[3]))
                        append(out, false, false);
                }
        }
}

// Solves p = a + u * (d - a) + v * (b - a) + u * v * (a - d + c - b) for u and v. Eliminating u
// leaves a quadratic in v. For the unit square with p = (0.25, 0.5), g is zero, k0 = -0.5 and k1 =
// 1, so v = 0.5 and u = 0.25.
bool SWGridObject::inverserBiLinearInterpolation(Vector2DF& out, const Vector2DF& p,
                                                 const GPU::VERTEX_3P4C2T2T* a, const GPU::VERTEX_3P4C2T2T* b,
                                                 const GPU::VERTEX_3P4C2T2T* c, const GPU::VERTEX_3P4C2T2T* d)
{
    const Vector2DF A(a->x, a->y), B(b->x, b->y), C(c->x, c->y), D(d->x, d->y);
    const Vector2DF e(D.x - A.x, D.y - A.y), f(B.x - A.x, B.y - A.y);
    const Vector2DF g(A.x - D.x + C.x - B.x, A.y - D.y + C.y - B.y);
    const Vector2DF h(p.x - A.x, p.y - A.y);
    const float k2 = Cross(g, f), k1 = Cross(h, g) + Cross(e, f), k0 = Cross(h, e);
    float v;
    // k2 vanishes for a parallelogram, among others. The quadratic formula would then divide by
    // zero, so the remaining linear equation is solved instead.
    if (std::fabs(k2) >= 0.00001f)
    {
        // A negative value under the root yields NaN. It passes the two range checks below,
        // because comparisons with NaN are false, and is rejected by the final check for the same
        // reason.
        const float root = std::sqrt(k1 * k1 - 4.0f * k0 * k2);
        v = (root - k1) / (2.0f * k2);
        if (v < 0.0f || v > 1.0f)
        {
            v = (-k1 - root) / (2.0f * k2);
            if (v < 0.0f || v > 1.0f)
                return false;
        }
    }
    else
    {
        v = -k0 / k1;
    }
    // Divide by the larger component so that quads whose u edge runs vertically resolve too.
    const float dx = e.x + g.x * v, dy = e.y + g.y * v;
    const float u = std::fabs(dx) >= std::fabs(dy) ? (h.x - f.x * v) / dx : (h.y - f.y * v) / dy;
    // The small tolerance keeps points on a border shared by two quads from being lost to
    // rounding.
    const float lo = -0.000001f, hi = 1.000001f;
    if (lo <= u && u <= hi && lo <= v && v <= hi)
    {
        // Two opposite corners are enough, since u2 changes only along the vertex columns and v2
        // only along the rows when they hold the grid parameter.
        out = Vector2DF(a->u2 + u * (c->u2 - a->u2), a->v2 + v * (c->v2 - a->v2));
        return true;
    }
    // Here out receives the raw u and v, not a grid parameter, so callers must not use it as a
    // result after false.
    out = Vector2DF(u, v);
    return false;
}

void SWGridObject::saveContent(XMLElement* element) const
{
    element->SetAttribute("tepol0", static_cast<int>(policy0_));
    element->SetAttribute("tepol1", static_cast<int>(policy1_));
    core_.Save(element);
}

// Reads the policies and the core, then derives everything else again instead of loading it. A
// false return can leave the policies already replaced and the layout not yet refreshed. After
// success the vertex positions still need an UpdateGrid.
bool SWGridObject::restoreContent(const XMLElement* element)
{
    int p0 = 0, p1 = 0;
    if (!restoreAttribute(element, "tepol0", p0, false) || !restoreAttribute(element, "tepol1", p1, false))
        return false;
    // The policies have to be set before ResizeGrid, which consults policy1_ to decide whether to
    // write the second texture coordinates.
    policy0_ = static_cast<GRIDTEXCOORDPOLICY>(p0);
    policy1_ = static_cast<GRIDTEXCOORDPOLICY>(p1);
    if (!element->FirstChildElement())
    {
        TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"empty node");
        return false;
    }
    for (const XMLElement* c = element->FirstChildElement("GRIDCORE"); c;
         c = c->NextSiblingElement("GRIDCORE"))
        if (!core_.Restore(c))
            return false;
    // Comes before the line count, which walks the segments and reads their types.
    controller_.AdaptControlSegements(core_);
    ResizeGrid();
    InvalidateAll();
    RecalcSegmentSeperateLineCount();
    ghostPoints_.clear();
    return true;
}

} // namespace TQ
