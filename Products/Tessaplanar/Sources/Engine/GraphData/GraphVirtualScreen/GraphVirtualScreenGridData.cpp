/*
 * Copies a warp grid's control points, ghost points and enclosing box from the model and turns
 * them into the lines and sprites drawn over a grid screen while it is edited. SyncVirtualScreen
 * takes the copy and the update methods build from it, reading only the curved spans from the
 * owner's grid mesh, so a sync has to come before a rebuild. Sizes are set in pixels and scaled by
 * the owner's pixel size, so a change of view scale needs RegenerateEditorObjects again. While the
 * owner edits on the full-screen outputs, the control points, ghosts and segment lines get a
 * second set of meshes in that output's pixel size.
 */
#include "Model/VirtualScreen/Geometry/GeometryGrid/SWGridObject.h"
#include "Model/VirtualScreen/Geometry/TQGeometryGrid.h"

#include "GraphData/GraphVirtualScreen/GraphVirtualScreenGridData.h"

#include "GraphData/EditorMeshes.h"
#include "GraphData/GraphData.h"
#include "GraphData/GraphVirtualScreen/GraphVirtualScreenData.h"
#include "ThreadMessage/Messages/ThreadMessages.h"
#include "GPU/Renderer/GPUObject.h"

#include <algorithm>

namespace TQ
{

namespace
{
using EditorMeshes::Along;
using EditorMeshes::Mid;
using ::GPU::Vector2DF;
using ::GPU::Vector3DF;

const ::GPU::Vector4DF kInnerSegmentColour(185.0f / 255.0f, 45.0f / 255.0f, 1.0f, 0.5f);
const ::GPU::Vector4DF kBorderSegmentColour(1.0f, 0.0f, 0.0f, 0.8f);
const ::GPU::Vector4DF kWhite(1.0f, 1.0f, 1.0f, 1.0f);
const ::GPU::Vector4DF kBoxLineColour(89.0f / 255.0f, 96.0f / 255.0f, 103.0f / 255.0f, 0.5f);
// Icons of the GUI texture: the small box (selected one after it) and the ghost point.
constexpr int kSmallBoxIcon = 2, kGhostIcon = 8;

// An index past the end gives the origin instead of reading outside the vector, so an empty vertex
// copy draws curved spans as points at the origin.
Vector3DF at(const std::vector<::GPU::VERTEX_3P4C2T2T>& V, size_t k)
{
    return k < V.size() ? Vector3DF(V[k].x, V[k].y, 0.0f) : Vector3DF(0, 0, 0);
}
} // namespace

GraphVirtualScreenGridData::~GraphVirtualScreenGridData()
{
    Destroy();
}

// Keeps the owner's address without a reference, so the owner has to outlive its use here. The
// screen does get a reference, and a repeated call first gives back the one held before.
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

bool GraphVirtualScreenGridData::fullScreenHere() const
{
    return owner_ && owner_->EditsOnFullScreen();
}

// Leaves the previous copies untouched when the screen is missing, is not a grid or has no grid
// object. Nothing is rebuilt here: meshes change only when an update method runs afterwards.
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
    boxCentre_ = geometry->GetBoxCentre();
    boxHalfSize_ = geometry->GetBoxHalfSize();
}

// Messages of another type, or arriving before Init has set the owner and screen, are ignored.
void GraphVirtualScreenGridData::DispatchMessage(ThreadMessage* message)
{
    auto* m = dynamic_cast<ThreadMessage_VirtualScreen_Grid*>(message);
    if (!m || !screen_ || !owner_)
        return;
    // Kind 0 takes a full copy but rebuilds only the control point sprites; the segment and box
    // lines stay as they were until RegenerateEditorObjects.
    if (m->kind == 0)
    {
        SyncVirtualScreen();
        updateControlPoints();
    }
    else if (m->kind == 1)
    {
        // Kind 1 refreshes the ghost points alone, leaving the control points and the rest of the
        // copy as last synchronised.
        auto* geometry = dynamic_cast<TQGeometryGrid*>(screen_->GetGeometry());
        if (SWGridObject* grid = geometry ? geometry->GetGridObject() : nullptr)
            ghostPoints_ = grid->GetGhostPoints();
        updateGhostControlPoints();
    }
}

void GraphVirtualScreenGridData::RegenerateEditorObjects()
{
    if (!owner_)
        return;
    updateBoxLines();
    updateAABBCornerBoxes();
    updateControlPoints();
    const Vector2DF Pe = owner_->EditorPixelSize();
    // The editor set passes no inner mesh, so it gets plain segment lines; the full-screen set
    // below adds the white inner line.
    updateSegmentLines(Pe, segments_, nullptr, false);
    if (fullScreenHere())
        updateSegmentLines(owner_->FullScreenPixelSize(), fullScreenSegments_, &fullScreenInner_, true);
    updateGhostControlPoints();
}

void GraphVirtualScreenGridData::updateBoxLines()
{
    // The capacity of five is four box edges plus the orientation tick.
    if (boxPoints_.size() < 8 || !EditorMeshes::ReadyLines(initParams_.renderer, boxLines_, 5))
        return;
    const Vector2DF Pe = owner_->EditorPixelSize();
    EditorMeshes::BeginLines(*boxLines_, Pe, 2.0f, kBoxLineColour);
    // Even entries of boxPoints_ are the corners, so the step is two and the modulo closes the
    // outline: 0-2, 2-4, 4-6, then 6-0.
    for (size_t i = 0; i < 8; i += 2)
        boxLines_->AddLine(boxPoints_[i], boxPoints_[(i + 2) % 8]);
    boxLines_->AddLine(Mid(boxPoints_[4], boxPoints_[6]),
                       EditorMeshes::TickEnd(boxPoints_[6], boxPoints_[4], owner_->GroupAspect(), Pe, 20.0f));
    boxLines_->EndLineDrawing();
}

void GraphVirtualScreenGridData::updateAABBCornerBoxes()
{
    // Nine sprites: four corners, four edge middles and the handle on the tick.
    if (boxPoints_.size() < 8 || !EditorMeshes::ReadySprites(initParams_.renderer, boxSprites_, 9, true))
        return;
    const Vector2DF Pe = owner_->EditorPixelSize();
    const Vector2DF large(16.0f * Pe.x, 16.0f * Pe.y), handle(8.0f * Pe.x, 8.0f * Pe.y);
    const auto& P = boxPoints_;
    const Vector3DF points[8] = {
        P[0], P[2], P[4], P[6], Mid(P[0], P[2]), Mid(P[2], P[4]), Mid(P[4], P[6]), Mid(P[6], P[0])};
    // The points list the corners first and the middles after them, while the icons are numbered
    // around the box. This table joins the two: entry 4, the middle of corners 0 and 2, takes icon
    // 1.
    const int numbers[8] = {0, 2, 4, 6, 1, 3, 5, 7};
    for (unsigned i = 0; i < 8; ++i)
        EditorMeshes::SetIconSprite(*boxSprites_, i, points[i], large, owner_->icon(0, numbers[i]));
    // The arguments must stay the same as in updateBoxLines, or the handle no longer sits on the
    // end of the drawn tick.
    const Vector3DF tick = EditorMeshes::TickEnd(P[6], P[4], owner_->GroupAspect(), Pe, 20.0f);
    EditorMeshes::SetIconSprite(*boxSprites_, 8, tick, handle, owner_->icon(4, 8));
    boxSprites_->UpdateSpriteData();
}

void GraphVirtualScreenGridData::updateControlPoints()
{
    if (!owner_)
        return;
    updateControlPoints(owner_->EditorPixelSize(), controlPoints_);
    if (fullScreenHere())
        updateControlPoints(owner_->FullScreenPixelSize(), fullScreenControlPoints_);
}

void GraphVirtualScreenGridData::updateControlPoints(const Vector2DF& P,
                                                     std::unique_ptr<VivAvev::MeshSprites>& mesh)
{
    int R = 0, Q = 0;
    core_->GetControlPointArraySize(R, Q);
    // A grid without rows or columns drops its mesh, so sprites from an earlier grid do not stay
    // on view.
    if (R < 1 || Q < 1)
    {
        EditorMeshes::Drop(mesh);
        return;
    }
    if (!EditorMeshes::ReadySprites(initParams_.renderer, mesh, unsigned(R * Q), true))
        return;
    // Half sizes in canvas units: with a pixel size of 0.002 this is 0.016, a box 16 pixels wide
    // at any view scale.
    const Vector2DF half(8.0f * P.x, 8.0f * P.y);
    unsigned k = 0;
    for (int i = 0; i < R; ++i)
        for (int j = 0; j < Q; ++j)
        {
            const SWControlPoint p = core_->GetControlPoint(i, j);
            const int icon = p.selected ? kSmallBoxIcon + 1 : kSmallBoxIcon;
            EditorMeshes::SetIconSprite(*mesh, k++, Vector3DF(p.position.x, p.position.y, 0.0f), half,
                                        GraphData::kGuiIcons[icon]);
        }
    mesh->UpdateSpriteData();
}

void GraphVirtualScreenGridData::dropGhostMeshes()
{
    EditorMeshes::Drop(ghosts_);
    EditorMeshes::Drop(fullScreenGhosts_);
}

void GraphVirtualScreenGridData::updateGhostControlPoints()
{
    // An empty list drops both ghost meshes, which is how ghosts vanish once the model no longer
    // has any.
    if (ghostPoints_.empty() || !owner_)
    {
        dropGhostMeshes();
        return;
    }
    updateGhostControlPoints(owner_->EditorPixelSize(), ghosts_);
    if (fullScreenHere())
        updateGhostControlPoints(owner_->FullScreenPixelSize(), fullScreenGhosts_);
}

void GraphVirtualScreenGridData::updateGhostControlPoints(const Vector2DF& P,
                                                          std::unique_ptr<VivAvev::MeshSprites>& mesh)
{
    if (!EditorMeshes::ReadySprites(initParams_.renderer, mesh, unsigned(ghostPoints_.size()), true))
        return;
    const Vector2DF half(8.0f * P.x, 8.0f * P.y);
    for (size_t i = 0; i < ghostPoints_.size(); ++i)
    {
        const ::GPU::VERTEX_3P2T& g = ghostPoints_[i];
        EditorMeshes::SetIconSprite(*mesh, unsigned(i), Vector3DF(g.x, g.y, g.z), half,
                                    GraphData::kGuiIcons[kGhostIcon]);
    }
    mesh->UpdateSpriteData();
}

// Uses owner_ unchecked, so the caller must have tested it, as RegenerateEditorObjects does.
void GraphVirtualScreenGridData::updateSegmentLines(const Vector2DF& P,
                                                    std::unique_ptr<VivAvev::MeshLineSimple>& segments,
                                                    std::unique_ptr<VivAvev::MeshLineSimple>* inner,
                                                    bool fullScreen)
{
    VivAvev::MeshGrid* mesh = owner_->GetGridMesh();
    if (!mesh || lineCount_ < 0)
        return;
    const ::GPU::VERTEX_3P4C2T2T* data = mesh->GetVertexData();
    // The count comes from the last synchronised grid size, not from the mesh, so the mesh must
    // hold at least that many vertices. Null data gives an empty copy.
    const size_t count = size_t(vertexGridSize_.x) * size_t(vertexGridSize_.y);
    const std::vector<::GPU::VERTEX_3P4C2T2T> V(data, data ? data + count : data);
    std::vector<SegmentLine> lines;
    std::vector<std::pair<Vector3DF, Vector3DF>> innerLines;
    const bool cross = owner_->IsSelected() || side_ == EGRAPHVIRTSCREENTYPE_OUTPUT;
    BuildSegmentLines(V, P, fullScreen, cross, lines, innerLines);
    // The two extra lines are the strokes of the centre cross, which the grid's line count leaves
    // out.
    if (!EditorMeshes::ReadyLines(initParams_.renderer, segments, unsigned(lineCount_) + 2))
        return;
    EditorMeshes::BeginLines(*segments, P, fullScreen ? 5.0f : 1.0f, kBorderSegmentColour);
    for (const SegmentLine& l : lines)
    {
        const ::GPU::Vector4DF& c = l.border ? kBorderSegmentColour : kInnerSegmentColour;
        segments->AddLine(l.a, c, l.b, c);
    }
    segments->EndLineDrawing();
    if (!inner || !EditorMeshes::ReadyLines(initParams_.renderer, *inner, unsigned(std::max(lineCount_, 1))))
        return;
    EditorMeshes::BeginLines(**inner, P, 1.0f, kWhite);
    for (const auto& l : innerLines)
        (*inner)->AddLine(l.first, l.second);
    (*inner)->EndLineDrawing();
}

// Fills the lists only and touches no mesh. A straight span becomes one line between its control
// points; a curved span becomes one line per vertex step, so with ivs at 3 it takes four.
void GraphVirtualScreenGridData::BuildSegmentLines(const std::vector<::GPU::VERTEX_3P4C2T2T>& V,
                                                   const Vector2DF& P, bool fullScreen, bool centreCross,
                                                   std::vector<SegmentLine>& segments,
                                                   std::vector<std::pair<Vector3DF, Vector3DF>>& inner) const
{
    int R = 0, Q = 0;
    core_->GetControlPointArraySize(R, Q);
    const int W = vertexGridSize_.x;
    // Vertex steps from one control point to the next: ivs vertices lie between them.
    const int S = core_->ivs + 1;
    // Offsets in pixels along the edge normal. The 5 pixel full-screen line centred at 2.5 covers
    // 0 to 5 on the inner side, and the 1 pixel white line at -0.5 covers -1 to 0, so the two meet
    // exactly on the grid's edge.
    const float o = fullScreen ? 2.5f : 0.0f, oi = fullScreen ? -0.5f : 0.0f;
    if (R < 1 || Q < 1 || W < 1)
        return;
    // Inner segments stay on the grid line itself; border segments are shifted, and on full screen
    // each also yields its white companion line.
    auto segment = [&](const Vector3DF& a, const Vector3DF& b, bool isBorder, bool negate)
    {
        if (!isBorder)
        {
            segments.push_back({a, b, false});
            return;
        }
        Vector3DF t;
        Vector3DF n = GraphVirtualScreenData::getPerp(a, b, P, t);
        if (negate)
            n = Vector3DF(-n.x, -n.y, 0.0f);
        segments.push_back({Along(a, n, o), Along(b, n, o), true});
        if (fullScreen)
            inner.emplace_back(Along(a, n, oi), Along(b, n, oi));
    };
    // A line or segment index outside the stored lists counts as straight, so the span is still
    // drawn from its control points.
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
            // Vertex index of control point (i, j) in the row-by-row vertex array. With S = 4, W =
            // 9 and i = j = 1 it is 4 * (9 + 1) = 40, which is row 4, column 4; a curved row span
            // then runs over vertices 40 to 44.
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
                // Column lines are stored by column first, hence j before i. The walk goes up one
                // vertex row at a time: from 40 with W = 9 it visits 49, 58, 67 and 76, the
                // control point above. The last column's normal is negated so that it points
                // inward like the first column's.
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
        const float X = (fullScreen ? 8.0f : 4.0f) * P.x, Y = (fullScreen ? 8.0f : 4.0f) * P.y;
        const Vector3DF K(boxCentre_.x, boxCentre_.y, 0.0f);
        // Marked as border to get the border colour, but added directly so that the strokes are
        // not shifted off the centre.
        segments.push_back({Vector3DF(K.x - X, K.y, 0), Vector3DF(K.x + X, K.y, 0), true});
        segments.push_back({Vector3DF(K.x, K.y - Y, 0), Vector3DF(K.x, K.y + Y, 0), true});
    }
}

// Gives back the screen reference taken in Init as well as the meshes; the destructor runs it too.
void GraphVirtualScreenGridData::Destroy()
{
    dropGhostMeshes();
    EditorMeshes::Drop(controlPoints_);
    EditorMeshes::Drop(fullScreenControlPoints_);
    EditorMeshes::Drop(segments_);
    EditorMeshes::Drop(fullScreenSegments_);
    EditorMeshes::Drop(fullScreenInner_);
    EditorMeshes::Drop(boxLines_);
    EditorMeshes::Drop(boxSprites_);
    ghostPoints_.clear();
    TQ::GPU::ReleaseReference(screen_);
}

} // namespace TQ
