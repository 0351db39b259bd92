/*
 * Evaluates a warp grid whose segments may be straight or Catmull-Rom curves, and writes the
 * result into a vertex mesh. UpdateGrid fills the dirty cells and then refreshes the segment
 * boxes, while UpdatePoint computes a single parameter point by the same steps. For a curved cell,
 * four row lines are prepared, evaluated at one place across the cell, and joined by a column
 * spline. That spline lives in scratch members shared by the calls, so prepareColumn has to run
 * before evalColumn for each new column, and one object can't serve two evaluations at a time. The
 * remaining methods derive texture coordinates from a rectangle or a partner grid.
 */
#include "Model/VirtualScreen/Geometry/GeometryGrid/GridModifiers/SWGridModifier_Curve.h"

#include "Model/VirtualScreen/Geometry/GeometryGrid/SWGridObjectCoreData.h"

#include <algorithm>

using GPU::Vector2DF;

namespace TQ
{
using Tools = SWGridBaseModifier_CatmullRomSplineTools;

namespace
{

Vector2DF Lerp(const Vector2DF& a, const Vector2DF& b, float t)
{
    return Vector2DF(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
}

// P, HSeg and VSeg index without checks; the public methods that reach them test Evaluable first.
const SWControlPoint& P(const SWGridObjectCoreData& d, int i, int j)
{
    return d.rows[static_cast<size_t>(i)].points[static_cast<size_t>(j)];
}

SWControlSegment& HSeg(SWGridObjectCoreData& d, int row, int j)
{
    return d.hLines[static_cast<size_t>(row)].segments[static_cast<size_t>(j)];
}

SWControlSegment& VSeg(SWGridObjectCoreData& d, int column, int i)
{
    return d.vLines[static_cast<size_t>(column)].segments[static_cast<size_t>(i)];
}

bool IsCurved(const SWControlSegment& s)
{
    return s.type == ECONTROLPOINTTYPE_CURVED;
}

// The grid is evaluated only when its containers agree with each other.
bool Evaluable(const SWGridObjectCoreData& d)
{
    const size_t m = d.rows.size();
    if (m < 2 || d.rows[0].points.size() < 2)
        return false;
    const size_t n = d.rows[0].points.size();
    if (d.hLines.size() != m || d.vLines.size() != n || d.cells.size() != m - 1)
        return false;
    for (size_t i = 0; i < m; ++i)
        if (d.rows[i].points.size() != n || d.hLines[i].segments.size() != n - 1)
            return false;
    for (size_t j = 0; j < n; ++j)
        if (d.vLines[j].segments.size() != m - 1)
            return false;
    for (const auto& c : d.cells)
        if (c.cells.size() != n - 1)
            return false;
    return true;
}

// The box must already hold a real point, as UpdateGrid sees to by starting it at the cell's first
// corner.
void Widen(SWControlCell& cell, const Vector2DF& p)
{
    cell.boundsMin.x = std::min(cell.boundsMin.x, p.x);
    cell.boundsMin.y = std::min(cell.boundsMin.y, p.y);
    cell.boundsMax.x = std::max(cell.boundsMax.x, p.x);
    cell.boundsMax.y = std::max(cell.boundsMax.y, p.y);
}

// Turns canvas coordinates from -1 to 1 with y up into texture coordinates from 0 to 1 with v
// down: (-1, 1) becomes (0, 0) and (1, -1) becomes (1, 1).
Vector2DF SamplingMapping(float x, float y)
{
    return Vector2DF(0.5f * x + 0.5f, 0.5f - 0.5f * y);
}

// Walks the vertices of every cell of an evaluable grid, W vertices a row. cellVisit(i, j) is asked
// once per cell for what to do with each of its vertices: visit(fx, fy, vertex), with fx and fy the
// vertex's place across and down the cell (0 to 1).
template <class CellVisit>
void ForEachCellVertex(const SWGridObjectCoreData& d, int W, SWGridModifier_Curve::Vertices& vertices,
                       CellVisit cellVisit)
{
    const int m = static_cast<int>(d.rows.size());
    const int n = static_cast<int>(d.rows[0].points.size());
    const int s = d.ivs;
    const float step = 1.0f / static_cast<float>(s + 1);
    for (int i = 0; i < m - 1; ++i)
    {
        for (int j = 0; j < n - 1; ++j)
        {
            auto visit = cellVisit(i, j);
            float fy = 0.0f;
            for (int k = 0; k <= s + 1; ++k, fy += step)
            {
                float fx = 0.0f;
                for (int l = 0; l <= s + 1; ++l, fx += step)
                {
                    // A cell is s + 1 vertex steps wide and high: with ivs = 3, step is 0.25 and
                    // cell (0, 1) starts at vertex column 4. Neighbouring cells share their border
                    // vertices, so those are visited more than once and the last visit counts.
                    const size_t idx = static_cast<size_t>(i * (s + 1) + k) * static_cast<size_t>(W) +
                                       static_cast<size_t>(j * (s + 1) + l);
                    if (idx < vertices.size())
                        visit(fx, fy, vertices[idx]);
                }
            }
        }
    }
}

} // namespace

// One grid line's stretch across a cell. cache points into the segment's own spline and is set
// just for curved lines; it must not outlive a change to the segments.
struct SWGridModifier_Curve::RowLine
{
    bool curved = false;
    SWSplineCache* cache = nullptr;
    Vector2DF start, end;
};

// Sets up the stretch of a row between columns j and j + 1, building the segment's spline when it
// is absent or stale. The curve depends on the points j - 1 to j + 2, so after a move of point c
// the segments c - 2 to c + 1 of that row need splineDirty set, or the old curve is used again.
void SWGridModifier_Curve::prepareRowLine(SWGridObjectCoreData& d, int row, int j, bool curved, RowLine& out)
{
    const int n = static_cast<int>(d.rows[static_cast<size_t>(row)].points.size());
    out.start = P(d, row, j).position;
    out.end = P(d, row, std::min(j + 1, n - 1)).position;
    out.curved = false;
    out.cache = nullptr;
    // Coincident control points give a chord without direction: the segment is drawn straight.
    if (!curved || Tools::IsDegenerateChord(out.start, out.end))
        return;
    SWControlSegment& seg = HSeg(d, row, j);
    if (!seg.spline || seg.splineDirty)
    {
        seg.InitHelper();
        // At the ends of the row j - 1 or j + 2 falls outside it, and P doesn't check, so the
        // indexes are clamped first.
        Vector2DF p0 = P(d, row, Tools::getClampedIndex(j - 1, n)).position;
        Vector2DF p1 = P(d, row, j).position;
        Vector2DF p2 = P(d, row, Tools::getClampedIndex(j + 1, n)).position;
        Vector2DF p3 = P(d, row, Tools::getClampedIndex(j + 2, n)).position;
        tools_.CreateCatmullRomSplineVector(seg.spline->coefficients, &p0, &p1, &p2, &p3);
        tools_.CreateCatmullRomeSplineConstantStepArray(p1, p2, seg.spline->coefficients, seg.spline->table);
        seg.splineDirty = 0;
    }
    out.curved = true;
    out.cache = seg.spline.get();
}

void SWGridModifier_Curve::prepareRowLines(SWGridObjectCoreData& d, int i, int j, bool topCurved,
                                           bool bottomCurved, RowLine lines[4])
{
    const int m = static_cast<int>(d.rows.size());
    prepareRowLine(d, std::max(i - 1, 0), j, topCurved, lines[0]);
    prepareRowLine(d, i, j, topCurved, lines[1]);
    prepareRowLine(d, i + 1, j, bottomCurved, lines[2]);
    prepareRowLine(d, std::min(i + 2, m - 1), j, bottomCurved, lines[3]);
}

// On a curved line k first goes through the constant-step table, which gives the parameter for the
// spline; a straight line uses k directly.
Vector2DF SWGridModifier_Curve::evalRowLine(RowLine& line, float k)
{
    if (!line.curved)
        return Lerp(line.start, line.end, k);
    Vector2DF out;
    tools_.GetCatmullRomSplinePoint(&out, line.cache->coefficients,
                                    tools_.GetCatmullRomConstantStepValue(line.cache->table, k));
    return out;
}

// Prepares the curve from r[1] to r[2], with r[0] and r[3] as outer control points. If the two
// ends coincide, the coefficients and table keep their old contents, so evalColumn must look at
// scratchStraight_ before it uses them.
void SWGridModifier_Curve::prepareColumn(Vector2DF r[4])
{
    scratchStraight_ = Tools::IsDegenerateChord(r[1], r[2]);
    if (scratchStraight_)
        return;
    tools_.CreateCatmullRomSplineVector(scratchCoefficients_, &r[0], &r[1], &r[2], &r[3]);
    tools_.CreateCatmullRomeSplineConstantStepArray(r[1], r[2], scratchCoefficients_, scratchTable_);
}

void SWGridModifier_Curve::prepareColumnAt(RowLine lines[4], float k, bool leftCurved, bool rightCurved,
                                           Vector2DF r[4])
{
    for (int l = 0; l < 4; ++l)
        r[l] = evalRowLine(lines[l], k);
    // q blends between the two sides' types by pulling the outer points onto the ends of the
    // column. With both sides curved q is 0 and the outer points stay; with both straight q is 1,
    // the four points lie on one chord and the column is straight. With just the left side curved
    // q equals k, so a column at k = 0.25 is pulled in by a quarter.
    const float q = (rightCurved ? 0.0f : k) + (leftCurved ? 0.0f : 1.0f - k);
    r[0] = Lerp(r[0], r[1], q);
    r[3] = Lerp(r[3], r[2], q);
    prepareColumn(r);
}

// Takes the curve from the scratch members, so r has to be the array last given to prepareColumn;
// it is read here in the straight case.
Vector2DF SWGridModifier_Curve::evalColumn(Vector2DF r[4], float f, bool)
{
    if (scratchStraight_)
        return Lerp(r[1], r[2], f);
    Vector2DF out;
    tools_.GetCatmullRomSplinePoint(&out, scratchCoefficients_,
                                    tools_.GetCatmullRomConstantStepValue(scratchTable_, f));
    return out;
}

// Recomputes the vertices of the dirty cells and leaves other cells as they are. A curved cell
// depends on control points from row i - 1 to i + 2 and column j - 1 to j + 2, so a move of one of
// these must set its dirty flag. When the containers disagree or the mesh is too small, the method
// returns early and the flags stay set.
void SWGridModifier_Curve::UpdateGrid(Vertices& vertices, GPU::Vector2DI& size, SWGridObjectCoreData& d,
                                      const GRIDTEXCOORDPOLICY& policy0, SWScreenWarpObject*)
{
    if (!Evaluable(d))
        return;
    const int m = static_cast<int>(d.rows.size());
    const int n = static_cast<int>(d.rows[0].points.size());
    const int W = size.x, H = size.y;
    if (W < n || H < m || vertices.size() < static_cast<size_t>(W) * static_cast<size_t>(H))
        return;
    // Vertex steps per cell: a mesh 13 vertices wide with 4 columns gives 4, so the cells start at
    // vertex columns 0, 4 and 8 and the last ends at 12. As W >= n and H >= m were checked,
    // neither quotient is 0 and the divisions below are valid.
    const int qx = (W - 1) / (n - 1);
    const int qy = (H - 1) / (m - 1);
    const bool texFromPosition = policy0 == GRIDTEXCOORDPOLICY_FROM_POSITION;

    auto write = [&](int vy, int vx, const Vector2DF& p)
    {
        GPU::VERTEX_3P4C2T2T& v =
            vertices[static_cast<size_t>(vy) * static_cast<size_t>(W) + static_cast<size_t>(vx)];
        v.x = p.x;
        v.y = p.y;
        // Under this policy the picture stays fixed on the canvas, as the texture coordinates
        // follow the position; otherwise u and v keep what was written before.
        if (texFromPosition)
        {
            const Vector2DF t = SamplingMapping(p.x, p.y);
            v.u = t.x;
            v.v = t.y;
        }
    };

    for (int i = 0; i < m - 1; ++i)
    {
        for (int j = 0; j < n - 1; ++j)
        {
            SWControlCell& cell = d.cells[static_cast<size_t>(i)].cells[static_cast<size_t>(j)];
            if (!cell.dirty)
                continue;
            const SWControlPoint& p00 = P(d, i, j);
            const SWControlPoint& p01 = P(d, i, j + 1);
            const SWControlPoint& p10 = P(d, i + 1, j);
            const SWControlPoint& p11 = P(d, i + 1, j + 1);
            cell.paramOrigin = p00.uv;
            // The y extent is negative in a regular grid, since v falls from row to row: the reset
            // grid has origin (0, 1) and extent (1, -1).
            cell.paramExtent = Vector2DF(p11.uv.x - p00.uv.x, p11.uv.y - p00.uv.y);
            cell.boundsMin = cell.boundsMax = p00.position;

            const bool topCurved = IsCurved(HSeg(d, i, j));
            const bool bottomCurved = IsCurved(HSeg(d, i + 1, j));
            const bool leftCurved = IsCurved(VSeg(d, j, i));
            const bool rightCurved = IsCurved(VSeg(d, j + 1, i));

            if (!topCurved && !bottomCurved && !leftCurved && !rightCurved)
            {
                // With four straight sides the cell is bilinear: a and b move along its top and
                // bottom edges in qx equal steps, and each column is interpolated between them.
                // Such a surface stays within the hull of its corners, so the corners are enough
                // for the bounds.
                Vector2DF a = p00.position, b = p10.position;
                const Vector2DF da((p01.position.x - p00.position.x) / qx,
                                   (p01.position.y - p00.position.y) / qx);
                const Vector2DF db((p11.position.x - p10.position.x) / qx,
                                   (p11.position.y - p10.position.y) / qx);
                for (int x = j * qx; x <= j * qx + qx; ++x)
                {
                    for (int k = 0; k <= qy; ++k)
                        write(i * qy + k, x, Lerp(a, b, static_cast<float>(k) / static_cast<float>(qy)));
                    a = Vector2DF(a.x + da.x, a.y + da.y);
                    b = Vector2DF(b.x + db.x, b.y + db.y);
                }
                Widen(cell, p01.position);
                Widen(cell, p11.position);
                Widen(cell, p10.position);
            }
            else
            {
                // Curves can bulge beyond the corners, so here the bounds are widened by each
                // computed vertex. The row lines are prepared once per cell, the column spline
                // once per vertex column.
                RowLine lines[4];
                prepareRowLines(d, i, j, topCurved, bottomCurved, lines);
                for (int x = j * qx; x <= j * qx + qx; ++x)
                {
                    const float K = static_cast<float>(x - j * qx) / static_cast<float>(qx);
                    Vector2DF r[4];
                    prepareColumnAt(lines, K, leftCurved, rightCurved, r);
                    for (int k = 0; k <= qy; ++k)
                    {
                        const Vector2DF p =
                            evalColumn(r, static_cast<float>(k) / static_cast<float>(qy), true);
                        write(i * qy + k, x, p);
                        Widen(cell, p);
                    }
                }
            }
            cell.dirty = 0;
        }
    }
    // Comes last because the segment boxes are read back from the vertices just written.
    UpdateSegmentAABBs(vertices, size, d);
}

// Finds the cell around g, then evaluates it as UpdateGrid would, without needing the mesh to be
// current. It sets x and y and leaves z alone; a grid that can't be evaluated leaves position
// unchanged. Spline caches of d may be built on the way.
void SWGridModifier_Curve::UpdatePoint(Vertices&, GPU::Vector2DI&, SWGridObjectCoreData& d,
                                       const Vector2DF& g, GPU::Vector3DF& position)
{
    if (!Evaluable(d))
        return;
    const int m = static_cast<int>(d.rows.size());
    const int n = static_cast<int>(d.rows[0].points.size());
    // The last cell is the fallback when no interval contains g. The fractions below may then lie
    // outside 0 to 1.
    int i = m - 2;
    for (int r = 0; r <= m - 2; ++r)
    {
        if (P(d, r + 1, 0).uv.y <= g.y && g.y <= P(d, r, 0).uv.y)
        {
            i = r;
            break;
        }
    }
    int j = n - 2;
    for (int c = 0; c <= n - 2; ++c)
    {
        if (P(d, 0, c).uv.x <= g.x && g.x <= P(d, 0, c + 1).uv.x)
        {
            j = c;
            break;
        }
    }
    const SWControlPoint& p00 = P(d, i, j);
    const SWControlPoint& p01 = P(d, i, j + 1);
    const SWControlPoint& p10 = P(d, i + 1, j);
    const SWControlPoint& p11 = P(d, i + 1, j + 1);
    const float du = p11.uv.x - p00.uv.x, dv = p11.uv.y - p00.uv.y;
    // A cell without extent in the parameter space places the point at its first corner.
    const float K = du != 0.0f ? (g.x - p00.uv.x) / du : 0.0f;
    // Both differences are negative in a regular grid, so the fraction comes out positive: from v
    // = 1 down to 0.5, g.y = 0.75 gives -0.25 / -0.5 = 0.5.
    const float L = dv != 0.0f ? (g.y - p00.uv.y) / dv : 0.0f;

    const bool topCurved = IsCurved(HSeg(d, i, j));
    const bool bottomCurved = IsCurved(HSeg(d, i + 1, j));
    const bool leftCurved = IsCurved(VSeg(d, j, i));
    const bool rightCurved = IsCurved(VSeg(d, j + 1, i));
    Vector2DF out;
    if (!topCurved && !bottomCurved && !leftCurved && !rightCurved)
    {
        const Vector2DF top = Lerp(p00.position, p01.position, K);
        const Vector2DF bottom = Lerp(p10.position, p11.position, K);
        out = Lerp(top, bottom, L);
    }
    else
    {
        RowLine lines[4];
        prepareRowLines(d, i, j, topCurved, bottomCurved, lines);
        Vector2DF r[4];
        prepareColumnAt(lines, K, leftCurved, rightCurved, r);
        out = evalColumn(r, L, true);
    }
    position.x = out.x;
    position.y = out.y;
}

// Refreshes the boxes of segments flagged boundsDirty from the mesh. Vertex places are worked out
// from ivs, so the mesh must have ivs + 1 steps per cell, and its positions must be up to date
// before the call.
void SWGridModifier_Curve::UpdateSegmentAABBs(Vertices& vertices, GPU::Vector2DI& size,
                                              SWGridObjectCoreData& d)
{
    if (!Evaluable(d))
        return;
    const int W = size.x, H = size.y;
    const int s = d.ivs;
    const size_t total = static_cast<size_t>(std::max(0, W)) * static_cast<size_t>(std::max(0, H));
    auto box = [&](SWControlSegment& seg, int vy, int vx, int step)
    {
        Vector2DF mn(0, 0), mx(0, 0);
        bool first = true;
        // A segment covers ivs + 2 vertices with both ends counted. step is 1 along a row and W
        // down a column; with ivs = 3, segment 2 of hLine 1 starts at vertex row 4, column 8.
        for (int k = 0; k < s + 2; ++k)
        {
            const size_t idx = static_cast<size_t>(vy) * static_cast<size_t>(W) + static_cast<size_t>(vx) +
                               static_cast<size_t>(k) * static_cast<size_t>(step);
            if (idx >= total || idx >= vertices.size())
                break;
            const GPU::VERTEX_3P4C2T2T& v = vertices[idx];
            if (first)
            {
                mn = mx = Vector2DF(v.x, v.y);
                first = false;
            }
            mn = Vector2DF(std::min(mn.x, v.x), std::min(mn.y, v.y));
            mx = Vector2DF(std::max(mx.x, v.x), std::max(mx.y, v.y));
        }
        // Stored as centre and half extent: x from -0.5 to 0.25 gives centre -0.125 and half
        // extent 0.375.
        seg.boundsCentre = Vector2DF((mn.x + mx.x) * 0.5f, (mn.y + mx.y) * 0.5f);
        seg.boundsHalf = Vector2DF((mx.x - mn.x) * 0.5f, (mx.y - mn.y) * 0.5f);
        seg.boundsDirty = 0;
    };
    for (size_t i = 0; i < d.hLines.size(); ++i)
    {
        auto& segs = d.hLines[i].segments;
        for (size_t j = 0; j < segs.size(); ++j)
            if (segs[j].boundsDirty)
                box(segs[j], static_cast<int>(i) * (s + 1), static_cast<int>(j) * (s + 1), 1);
    }
    for (size_t j = 0; j < d.vLines.size(); ++j)
    {
        auto& segs = d.vLines[j].segments;
        for (size_t i = 0; i < segs.size(); ++i)
            if (segs[i].boundsDirty)
                box(segs[i], static_cast<int>(i) * (s + 1), static_cast<int>(j) * (s + 1), W);
    }
}

// Spreads a quadrilateral of texture coordinates over the whole grid, by the control points' uv
// and not their positions, so warping the grid doesn't shift them. a and b are the corners at v =
// 1, c and dd those at v = 0. which = 0 writes the first coordinate set, another value the second.
void SWGridModifier_Curve::UpdateTexcoordsBasedOnRectangle(const int& which, Vertices& vertices,
                                                           GPU::Vector2DI& size, SWGridObjectCoreData& d,
                                                           const Vector2DF& a, const Vector2DF& b,
                                                           const Vector2DF& c, const Vector2DF& dd)
{
    if (!Evaluable(d))
        return;
    ForEachCellVertex(d, size.x, vertices,
                      [&](int i, int j)
                      {
                          const SWControlPoint& p00 = P(d, i, j);
                          const SWControlPoint& p11 = P(d, i + 1, j + 1);
                          // v is flipped so that gy grows with the row: in a cell from v = 0.5 to
                          // 0, g0.y and ext.y are both 0.5, and fy = 0.5 gives gy = 0.75.
                          const Vector2DF g0(p00.uv.x, 1.0f - p00.uv.y);
                          const Vector2DF ext(p11.uv.x - g0.x, (1.0f - p11.uv.y) - g0.y);
                          // g0 and ext are captured by value because they are locals of the outer
                          // lambda, which has returned by the time this one is called.
                          return [&, g0, ext](float fx, float fy, GPU::VERTEX_3P4C2T2T& v)
                          {
                              const float gx = g0.x + fx * ext.x, gy = g0.y + fy * ext.y;
                              const Vector2DF top = Lerp(a, b, gx);
                              const Vector2DF bottom = Lerp(c, dd, gx);
                              const Vector2DF val = Lerp(top, bottom, gy);
                              if (which == 0)
                              {
                                  v.u = val.x;
                                  v.v = val.y;
                              }
                              else
                              {
                                  v.u2 = val.x;
                                  v.v2 = val.y;
                              }
                          };
                      });
}

// Takes the texture coordinates from the partner's control points, cell by cell, so both grids
// need the same number of rows and columns. Inside a cell the four corners are blended bilinearly,
// and curved segments of the partner have no effect.
void SWGridModifier_Curve::UpdateTexcoordsBasedOnGrid(Vertices& vertices, GPU::Vector2DI& size,
                                                      SWGridObjectCoreData& d, SWGridObjectCoreData& partner)
{
    if (!Evaluable(d) || !Evaluable(partner) || partner.rows.size() != d.rows.size() ||
        partner.rows[0].points.size() != d.rows[0].points.size())
        return;
    ForEachCellVertex(d, size.x, vertices,
                      [&](int i, int j)
                      {
                          auto corner = [&](int r, int c) {
                              return SamplingMapping(P(partner, r, c).position.x,
                                                     P(partner, r, c).position.y);
                          };
                          const Vector2DF a = corner(i, j), b = corner(i, j + 1), c = corner(i + 1, j),
                                          e = corner(i + 1, j + 1);
                          return [a, b, c, e](float fx, float fy, GPU::VERTEX_3P4C2T2T& v)
                          {
                              const Vector2DF val = Lerp(Lerp(a, b, fx), Lerp(c, e, fx), fy);
                              v.u = val.x;
                              v.v = val.y;
                          };
                      });
}

// Pairs the vertices by index and so follows the partner's curves too. That requires both meshes
// to have the same layout and the partner's positions to be computed beforehand; vertices beyond
// the shorter mesh keep their coordinates.
void SWGridModifier_Curve::UpdateTexcoordsBasedOnGrid(Vertices& vertices, GPU::Vector2DI&,
                                                      SWGridObjectCoreData&, const Vertices& partnerVertices)
{
    const size_t count = std::min(vertices.size(), partnerVertices.size());
    for (size_t k = 0; k < count; ++k)
    {
        const Vector2DF t = SamplingMapping(partnerVertices[k].x, partnerVertices[k].y);
        vertices[k].u = t.x;
        vertices[k].v = t.y;
    }
}

} // namespace TQ
