#include "Model/VirtualScreen/Geometry/GeometryGrid/SWGridObject.h"
#include "Model/VirtualScreen/Geometry/TQGeometryGrid.h"

#include "GraphData/GraphVirtualScreen/GraphVirtualScreenData.h"
#include "ThreadMessage/Messages/ThreadMessages.h"

#include <cmath>

namespace TQ
{

namespace
{
using ::GPU::Vector2DF;
using ::GPU::Vector3DF;

// The edge normal of a -> b: the unit vector d of a - b turned a quarter, scaled to one pixel by P.
// With the turns the callers apply, border lines of a grid whose row 0 is at the bottom move inward.
Vector3DF perp(const Vector3DF& a, const Vector3DF& b, const Vector2DF& P)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    const float len = std::sqrt(dx * dx + dy * dy);
    if (len <= 0.0f)
        return Vector3DF(0, 0, 0);
    return Vector3DF(-dy / len * P.x, dx / len * P.y, 0.0f);
}
Vector3DF at(const std::vector<::GPU::VERTEX_3P4C2T2T>& V, size_t k)
{
    return k < V.size() ? Vector3DF(V[k].x, V[k].y, 0.0f) : Vector3DF(0, 0, 0);
}
Vector3DF add(const Vector3DF& a, const Vector3DF& n, float s)
{
    return Vector3DF(a.x + n.x * s, a.y + n.y * s, 0.0f);
}
} // namespace

GraphVirtualScreenGridData::~GraphVirtualScreenGridData()
{
    Destroy();
}

bool GraphVirtualScreenGridData::Init(GraphVirtualScreenData& owner)
{
    owner_ = &owner;
    if (screen_)
        screen_->Release();
    screen_ = owner.GetScreen();
    if (screen_)
        screen_->AddRef();
    return true;
}

void GraphVirtualScreenGridData::SyncVirtualScreen()
{
    if (!screen_ || screen_->GetKind() != EVIRTSCREENTGEOMTYPE_GRID)
        return;
    auto* geometry = dynamic_cast<TQGeometryGrid*>(screen_->GetGeometry());
    SWGridObject* grid = geometry ? geometry->GetGridObject() : nullptr;
    if (!grid)
        return;
    core_->SyncEssentialDataWith(grid->GetCoreData());
    ghostPoints_ = grid->GetGhostPoints();
    lineCount_ = grid->GetLineCount();
    vertexGridSize_ = grid->GetVertexGridSize();
    boxPoints_ = geometry->GetCornerBoxes();
    if (boxPoints_.size() >= 8)
    {
        // The oriented box's centre: the mean of its four corners.
        boxCentre_.x = (boxPoints_[0].x + boxPoints_[2].x + boxPoints_[4].x + boxPoints_[6].x) * 0.25f;
        boxCentre_.y = (boxPoints_[0].y + boxPoints_[2].y + boxPoints_[4].y + boxPoints_[6].y) * 0.25f;
    }
}

void GraphVirtualScreenGridData::DispatchMessage(ThreadMessage* message)
{
    auto* m = dynamic_cast<ThreadMessage_VirtualScreen_Grid*>(message);
    if (!m || !screen_)
        return;
    if (m->kind == 0)
        SyncVirtualScreen();
    else if (m->kind == 1)
    {
        auto* geometry = dynamic_cast<TQGeometryGrid*>(screen_->GetGeometry());
        if (SWGridObject* grid = geometry ? geometry->GetGridObject() : nullptr)
            ghostPoints_ = grid->GetGhostPoints();
    }
}

void GraphVirtualScreenGridData::BuildSegmentLines(const std::vector<::GPU::VERTEX_3P4C2T2T>& V,
                                                   const Vector2DF& P, bool borderOffset, bool centreCross,
                                                   std::vector<std::pair<Vector3DF, Vector3DF>>& border,
                                                   std::vector<std::pair<Vector3DF, Vector3DF>>& inner) const
{
    int R = 0, Q = 0;
    core_->GetControlPointArraySize(R, Q);
    const int W = vertexGridSize_.x;
    const int S = core_->ivs + 1;
    const float o = borderOffset ? 2.5f : 0.0f, oi = borderOffset ? -0.5f : 0.0f;
    if (R < 1 || Q < 1 || W < 1)
        return;
    auto segment = [&](const Vector3DF& a, const Vector3DF& b, bool isBorder, bool negate)
    {
        if (!isBorder)
        {
            inner.emplace_back(a, b);
            return;
        }
        Vector3DF n = perp(a, b, P);
        if (negate)
            n = Vector3DF(-n.x, -n.y, 0.0f);
        border.emplace_back(add(a, n, o), add(b, n, o));
        if (borderOffset)
            inner.emplace_back(add(a, n, oi), add(b, n, oi));
    };
    auto typeOf = [&](const std::vector<SWControlSegments>& lines, int line, int index)
    {
        if (line < 0 || size_t(line) >= lines.size() || index < 0 ||
            size_t(index) >= lines[size_t(line)].segments.size())
            return int32_t(ECONTROLPOINTTYPE_STRAIGHT);
        return lines[size_t(line)].segments[size_t(index)].type;
    };
    // Rows: row 0 at the bottom, its normal turned inward.
    for (int i = 0; i < R; ++i)
        for (int j = 0; j + 1 < Q; ++j)
        {
            const bool isBorder = i == 0 || i == R - 1;
            const size_t k0 = size_t(S) * (size_t(W) * size_t(i) + size_t(j));
            if (typeOf(core_->hLines, i, j) == ECONTROLPOINTTYPE_CURVED)
                for (size_t k = k0; k < k0 + size_t(S); ++k)
                    segment(at(V, k), at(V, k + 1), isBorder, i == 0);
            else
            {
                const SWControlPoint a = core_->GetControlPoint(i, j), b = core_->GetControlPoint(i, j + 1);
                segment(Vector3DF(a.position.x, a.position.y, 0), Vector3DF(b.position.x, b.position.y, 0),
                        isBorder, i == 0);
            }
        }
    if (R > 1)
        for (int i = 0; i + 1 < R; ++i)
            for (int j = 0; j < Q; ++j)
            {
                const bool isBorder = j == 0 || j == Q - 1;
                const size_t k0 = size_t(S) * (size_t(W) * size_t(i) + size_t(j));
                if (typeOf(core_->vLines, j, i) == ECONTROLPOINTTYPE_CURVED)
                    for (size_t s = 0; s < size_t(S); ++s)
                        segment(at(V, k0 + s * size_t(W)), at(V, k0 + (s + 1) * size_t(W)), isBorder,
                                j == Q - 1);
                else
                {
                    const SWControlPoint a = core_->GetControlPoint(i, j),
                                         b = core_->GetControlPoint(i + 1, j);
                    segment(Vector3DF(a.position.x, a.position.y, 0),
                            Vector3DF(b.position.x, b.position.y, 0), isBorder, j == Q - 1);
                }
            }
    if (centreCross)
    {
        const float X = (borderOffset ? 8.0f : 4.0f) * P.x, Y = (borderOffset ? 8.0f : 4.0f) * P.y;
        const Vector3DF K(boxCentre_.x, boxCentre_.y, 0.0f);
        border.emplace_back(Vector3DF(K.x - X, K.y, 0), Vector3DF(K.x + X, K.y, 0));
        border.emplace_back(Vector3DF(K.x, K.y - Y, 0), Vector3DF(K.x, K.y + Y, 0));
    }
}

void GraphVirtualScreenGridData::Destroy()
{
    ghostPoints_.clear();
    if (screen_)
    {
        screen_->Release();
        screen_ = nullptr;
    }
}

} // namespace TQ
