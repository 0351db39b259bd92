/*
 * Keeps the engine's copy of one output or sampling screen and turns it into meshes, editor
 * decorations, name labels, mask and render-zone data. SyncVirtualScreen is the main path: it
 * copies the model's state, refreshes the mesh for the screen's kind, then name, mask and render
 * zone where their revisions changed, and last the decorations, which read the mesh and the name
 * texture. GetOutputDrawMesh and GetOutputFootprint derive their results from that mesh on demand
 * and cache them by output size. A sync zeroes those cached sizes to force new results.
 */
#include "Model/VirtualScreen/Geometry/GeometryGrid/SWGridObject.h"
#include "Model/VirtualScreen/Geometry/TQGeometryGrid.h"
#include "Model/VisualSources/TQSource.h"

#include "GraphData/GraphVirtualScreen/GraphVirtualScreenData.h"

#include "GraphData/EditorMeshes.h"
#include "GraphData/GraphData.h"
#include "GraphData/GraphImageSourceController.h"
#include "GraphData/GraphOutputEditorData.h"
#include "GraphData/GraphSamplingEditorData.h"
#include "GraphData/GraphOutputGroupData.h"
#include "LibBase/System/Debug/TQLog.h"
#include "ThreadMessage/Messages/ThreadMessages.h"
#include "VivAvev/Meshes/Meshes.h"
#include "GPU/Renderer/GPUObject.h"

#include <cmath>

namespace TQ
{

namespace
{
const ::GPU::Vector4DF kOutlineColour(1.0f, 0.0f, 0.0f, 0.8f);
const ::GPU::Vector4DF kBorderColour(180.0f / 255.0f, 181.0f / 255.0f, 181.0f / 255.0f, 0.4f);
const ::GPU::Vector4DF kFullScreenBorderColour(181.0f / 255.0f, 181.0f / 255.0f, 181.0f / 255.0f, 0.4f);
const ::GPU::Vector4DF kInnerLineColour(1.0f, 1.0f, 1.0f, 1.0f);

::GPU::Vector3DF at(const ::GPU::VERTEX_3P4C2T2T& v)
{
    // Decorations are flat, so the vertex's depth is dropped.
    return ::GPU::Vector3DF(v.x, v.y, 0.0f);
}
} // namespace

using EditorMeshes::Mid;

void GraphVirtualScreenData::Decorations::Drop()
{
    EditorMeshes::Drop(outline);
    EditorMeshes::Drop(inner);
    EditorMeshes::Drop(border);
    EditorMeshes::Drop(boxes);
    EditorMeshes::Drop(label);
    labelFits = false;
}

GraphVirtualScreenData::GraphVirtualScreenData(const GraphDataInitParams& params, GraphData& graphData,
                                               GraphOutputGroupData& group, TQVirtualScreen& screen)
    : GraphDataObject(params), graphData_(&graphData), group_(&group), screen_(&screen), id_(screen.GetId()),
      groupId_(screen.GetGroupId()), side_(screen.GetSide()), kind_(screen.GetKind())
{
    // This reference keeps the model's screen alive for as long as screen_ points to it; Destroy
    // gives it back. No mesh exists until the first SyncVirtualScreen.
    screen.AddRef();
    gridData_ = std::make_unique<GraphVirtualScreenGridData>(initParams, side_);
    gridData_->Init(*this);
}

// Drops everything that can be rebuilt from screen_. The mask controller, the sampling texture and
// the reference to the model stay, so ReCreate can follow with a sync.
void GraphVirtualScreenData::GeometryDestroy()
{
    if (gridMesh_)
        gridMesh_->Destroy();
    gridMesh_.reset();
    gridMeshSize_ = ::GPU::Vector2DI(0, 0);
    outputMesh_.reset();
    outputMeshPixels_ = ::GPU::Vector2DF(0.0f, 0.0f);
    footprintPixels_ = ::GPU::Vector2DF(0.0f, 0.0f);
    if (triangleMesh_)
        triangleMesh_->Destroy();
    triangleMesh_.reset();
    if (gridData_)
        gridData_->Destroy();
    gridData_.reset();
    editor_.Drop();
    fullScreen_.Drop();
    TQ::GPU::ReleaseReference(nameHighlighted_);
    TQ::GPU::ReleaseReference(namePlain_);
    // The revisions are reset so that the next sync fetches name, mask and render zone again, even
    // though the model has not changed.
    nameRevision_ = -1;
    maskRevision_ = -1;
    renderZoneRevision_ = -1;
}

void GraphVirtualScreenData::ReCreate()
{
    GeometryDestroy();
    // gridData_ has to exist before the sync, because the grid branch skips it when it is null.
    gridData_ = std::make_unique<GraphVirtualScreenGridData>(initParams, side_);
    gridData_->Init(*this);
    SyncVirtualScreen();
}

void GraphVirtualScreenData::SyncVirtualScreen()
{
    if (!screen_)
        return;
    kind_ = screen_->GetKind();
    aabb_ = screen_->GetAABB();
    selectedCornerBox_ = screen_->GetSelectedCornerBox();
    visible_ = screen_->IsVisible();
    locked_ = screen_->IsLocked();
    removed_ = screen_->IsRemoved();
    std::vector<::GPU::VERTEX_3P4C2T2T> vertices = screen_->GetVertices();
    const auto& renderer = initParams.renderer;
    outputMeshPixels_ = ::GPU::Vector2DF(0.0f, 0.0f); // the output's copy follows the new vertices
    // Zero matches no real output size, so the next GetOutputFootprint call measures the new
    // vertices.
    footprintPixels_ = ::GPU::Vector2DF(0.0f, 0.0f);
    switch (kind_)
    {
    case EVIRTSCREENTGEOMTYPE_RECTANGLE:
    case EVIRTSCREENTGEOMTYPE_ROTRECTANGLE:
    {
        // A rectangle is drawn as the smallest grid, 2 x 2 vertices with one cell. A mesh of that
        // size is kept and only gets new vertices; one left over from a larger grid is replaced.
        const ::GPU::Vector2DI size(2, 2);
        if (gridMesh_ && (gridMeshSize_.x != size.x || gridMeshSize_.y != size.y))
        {
            gridMesh_->Destroy();
            gridMesh_.reset();
        }
        if (!gridMesh_ && renderer)
        {
            gridMesh_ = std::make_unique<VivAvev::MeshGrid>();
            // A negative result means failure. The empty pointer makes the next sync try again,
            // and the code that reads the mesh tests for it.
            if (gridMesh_->Create(renderer, size, true) < 0)
                gridMesh_.reset();
            else
                gridMeshSize_ = size;
        }
        if (triangleMesh_)
        {
            triangleMesh_->Destroy();
            triangleMesh_.reset();
        }
        if (gridMesh_ && vertices.size() >= 4)
            gridMesh_->UpdateVertexBuffer(vertices);
        break;
    }
    case EVIRTSCREENTGEOMTYPE_TRIANGLE:
        // A leftover grid must go, because GetOutputDrawMesh and GetOutputFootprint look at
        // gridMesh_ first and would go on using the old shape.
        if (gridMesh_)
        {
            gridMesh_->Destroy();
            gridMesh_.reset();
            gridMeshSize_ = ::GPU::Vector2DI(0, 0);
        }
        if (!triangleMesh_ && renderer)
        {
            triangleMesh_ = std::make_unique<VivAvev::MeshTriangles>();
            if (triangleMesh_->Create(renderer, 1, true) < 0)
                triangleMesh_.reset();
        }
        if (triangleMesh_ && vertices.size() >= 3)
            triangleMesh_->UpdateVertexBuffer(vertices);
        break;
    case EVIRTSCREENTGEOMTYPE_GRID:
    {
        auto* geometry = dynamic_cast<TQGeometryGrid*>(screen_->GetGeometry());
        SWGridObject* grid = geometry ? geometry->GetGridObject() : nullptr;
        if (!grid)
            break; // keeps its previous mesh
        const ::GPU::Vector2DI size = grid->GetVertexGridSize();
        if (gridMesh_ && (gridMeshSize_.x != size.x || gridMeshSize_.y != size.y))
        {
            gridMesh_->Destroy();
            gridMesh_.reset();
            gridMeshSize_ = ::GPU::Vector2DI(0, 0);
        }
        if (triangleMesh_)
        {
            triangleMesh_->Destroy();
            triangleMesh_.reset();
        }
        // A cell needs two vertices each way, so smaller sizes get no mesh.
        if (!gridMesh_ && renderer && size.x >= 2 && size.y >= 2)
        {
            gridMesh_ = std::make_unique<VivAvev::MeshGrid>();
            if (gridMesh_->Create(renderer, size, true) < 0)
                gridMesh_.reset();
            else
                gridMeshSize_ = size;
        }
        // The upload waits for a full set of vertices: a 5 x 4 grid needs 20. The factors are
        // widened before multiplying so that the product cannot overflow an int.
        if (gridMesh_ && vertices.size() >= size_t(size.x) * size_t(size.y))
            gridMesh_->UpdateVertexBuffer(vertices);
        if (gridData_)
            gridData_->SyncVirtualScreen();
        break;
    }
    default:
        break;
    }
    // Drawing text into textures is left out while the name's revision stands still. After
    // GeometryDestroy the stored -1 brings it back.
    if (nameRevision_ != screen_->GetNameRevision())
    {
        nameRevision_ = screen_->GetNameRevision();
        name_ = screen_->GetName();
        generateVSNameTexture();
    }
    SyncVirtualScreenMask();
    SyncVirtualScreenRenderZone();
    // Comes last, because the borders read the vertices uploaded above and the label takes its
    // size from the name texture.
    RegenerateEditorObjects();
}

void GraphVirtualScreenData::generateVSNameTexture()
{
    if (!graphData_)
        return;
    const QString text = QString::fromUtf8(name_.c_str(), int(name_.size()));
    const wchar_t* failure = L"GraphVirtualScreenData: Failed to create texture!";
    // Both textures use the same text and font, since generateLabel sizes its sprite from the
    // highlighted one alone.
    TQ::GPU::ReleaseReference(nameHighlighted_);
    nameHighlighted_ = graphData_->MakeLabelTexture(text, graphData_->labelFont, QColor(40, 128, 215, 170),
                                                    QColor(40, 128, 215, 220), failure);
    TQ::GPU::ReleaseReference(namePlain_);
    namePlain_ = graphData_->MakeLabelTexture(text, graphData_->labelFont, QColor(181, 181, 181, 102),
                                              QColor(181, 181, 181, 90), failure);
}

::GPU::Vector2DF GraphVirtualScreenData::EditorPixelSize() const
{
    if (!graphData_)
        return ::GPU::Vector2DF(0.0f, 0.0f);
    // Each side is measured in the editor that shows it. Without that editor the result is zero,
    // and offsets and label size shrink to nothing until the decorations are rebuilt.
    if (side_ == EGRAPHVIRTSCREENTYPE_OUTPUT)
    {
        if (const GraphOutputEditorData* e = graphData_->GetOutputEditorData())
            return e->GetEditorPixelSize();
    }
    else if (const GraphSamplingEditorData* e = graphData_->GetSamplingEditorData())
        return e->GetEditorPixelSize();
    return ::GPU::Vector2DF(0.0f, 0.0f);
}

// Returns the mesh to draw for the output: a thinned copy of a grid where that pays off, otherwise
// the full grid mesh, which may be null. The pointer stays owned here and can become invalid with
// the next sync or a changed output size.
VivAvev::MeshWithVertices* GraphVirtualScreenData::GetOutputDrawMesh()
{
    const ::GPU::Vector2DF pixels = group_ ? group_->GetSize() : ::GPU::Vector2DF(0.0f, 0.0f);
    const ::GPU::VERTEX_3P4C2T2T* v = gridMesh_ ? gridMesh_->GetVertexData() : nullptr;
    // Only grids with a known output size are thinned. The option can switch it off only when
    // graphData_ is present.
    if (!v || kind_ != EVIRTSCREENTGEOMTYPE_GRID || pixels.x <= 0.0f || pixels.y <= 0.0f ||
        (graphData_ && !graphData_->thinOutputMeshes))
        return gridMesh_.get();
    if (pixels.x == outputMeshPixels_.x && pixels.y == outputMeshPixels_.y)
        return outputMesh_ ? static_cast<VivAvev::MeshWithVertices*>(outputMesh_.get()) : gridMesh_.get();
    // Remembered before the attempt, so that a thinning that fails or is not worth it is not
    // repeated on every call. The cached answer is then the full grid.
    outputMeshPixels_ = pixels;
    outputMesh_.reset();
    const ::GPU::Vector2DI size = gridMeshSize_;
    // Canvas units span 2; texture coordinates count at the pixels the surface covers, so that a
    // coordinate off by a quarter of that is a quarter pixel of shifted picture.
    const ::GPU::Vector2DF ppu(pixels.x / 2.0f, pixels.y / 2.0f);
    float x0 = v[0].x, x1 = x0, y0 = v[0].y, y1 = y0;
    for (int k = 1; k < size.x * size.y; ++k)
    {
        x0 = std::min(x0, v[k].x), x1 = std::max(x1, v[k].x);
        y0 = std::min(y0, v[k].y), y1 = std::max(y1, v[k].y);
    }
    // The longer side of the surface in output pixels. On a 1920 x 1080 output, a surface one
    // canvas unit wide and high covers 960 x 540 pixels, so the extent is 960 and serves both
    // texture axes.
    const float extent = std::max((x1 - x0) * ppu.x, (y1 - y0) * ppu.y);
    constexpr float kTolerancePixels = 0.25f;
    const VivAvev::GridLines lines =
        VivAvev::ThinGridLines(v, size, ppu, ::GPU::Vector2DF(extent, extent), kTolerancePixels);
    std::vector<::GPU::VERTEX_3P4C2T2T> triangles = VivAvev::ThinGridTriangles(v, size, lines);
    // Drawn whole where thinning leaves about as many triangles.
    const size_t full = 2 * size_t(size.x - 1) * size_t(size.y - 1);
    // The copy is used only if it has at most three quarters of the full count. Of 24 triangles,
    // 18 pass (72 > 72 is false) and 19 do not (76 > 72).
    if (triangles.empty() || triangles.size() / 3 * 4 > full * 3)
        return gridMesh_.get();
    // Built in a local pointer, so outputMesh_ is set only after both creation and upload have
    // worked.
    auto mesh = std::make_unique<VivAvev::MeshTriangles>();
    if (mesh->Create(initParams.renderer, int(triangles.size() / 3), false) < 0 ||
        mesh->UpdateVertexBuffer(triangles) < 0)
        return gridMesh_.get();
    outputMesh_ = std::move(mesh);
    return outputMesh_.get();
}

const VivAvev::TextureFootprint&
GraphVirtualScreenData::GetOutputFootprint(const ::GPU::Vector2DF& texelsPerUnit)
{
    const ::GPU::Vector2DF pixels = group_ ? group_->GetSize() : ::GPU::Vector2DF(0.0f, 0.0f);
    // The result depends on the output size and the texel density, so both form the key. The
    // returned reference is to a member that a later call with another key overwrites.
    if (pixels.x == footprintPixels_.x && pixels.y == footprintPixels_.y &&
        texelsPerUnit.x == footprintTexels_.x && texelsPerUnit.y == footprintTexels_.y)
        return footprint_;
    footprintPixels_ = pixels, footprintTexels_ = texelsPerUnit;
    // Canvas units span 2 across the group's output.
    const ::GPU::Vector2DF ppu(pixels.x / 2.0f, pixels.y / 2.0f);
    // The full grid is measured, not the thinned copy. For triangles a negative count is raised to
    // 0, as it would turn into a huge number when converted to size_t. Without any mesh the
    // footprint is a default one.
    if (VivAvev::VERTEX_3P4C2T2T* v = gridMesh_ ? gridMesh_->GetVertexData() : nullptr)
        footprint_ = VivAvev::MeasureGridFootprint(v, gridMeshSize_, ppu, texelsPerUnit);
    else if (VivAvev::VERTEX_3P4C2T2T* t = triangleMesh_ ? triangleMesh_->GetVertexData() : nullptr)
        footprint_ = VivAvev::MeasureTextureFootprint(
            t, nullptr, size_t(std::max(0, triangleMesh_->triangleCount)), ppu, texelsPerUnit);
    else
        footprint_ = VivAvev::TextureFootprint();
    return footprint_;
}

::GPU::Vector2DF GraphVirtualScreenData::FullScreenPixelSize() const
{
    const ::GPU::Vector2DF g = group_ ? group_->GetTexelSize() : ::GPU::Vector2DF(0.0f, 0.0f);
    // The canvas spans 2 units across the output, so one pixel is two texel sizes: with a texel
    // size of 1/1920 that is about 0.00104 units.
    return ::GPU::Vector2DF(2.0f * g.x, 2.0f * g.y);
}

bool GraphVirtualScreenData::EditsOnFullScreen() const
{
    // Decides whether the second set of decorations, fullScreen_, is built beside editor_.
    // Sampling screens never have one.
    return side_ == EGRAPHVIRTSCREENTYPE_OUTPUT && graphData_ && graphData_->fullScreenEditing;
}

float GraphVirtualScreenData::GroupAspect() const
{
    const ::GPU::Vector2DF size = group_ ? group_->GetSize() : ::GPU::Vector2DF(1.0f, 1.0f);
    // An output without height counts as square, which avoids a division by zero.
    return size.y > 0.0f ? size.x / size.y : 1.0f;
}

// Icons lie in pairs, the normal one followed by its selected form. icon(0, 4) gives entry 0, or
// entry 1 while box 4 is the selected one.
const GraphData::GuiIcon& GraphVirtualScreenData::icon(int normal, int box) const
{
    return GraphData::kGuiIcons[box == selectedCornerBox_ ? normal + 1 : normal];
}

::GPU::Vector3DF GraphVirtualScreenData::getPerp(const ::GPU::Vector3DF& a, const ::GPU::Vector3DF& b,
                                                 const ::GPU::Vector2DF& P, ::GPU::Vector3DF& along)
{
    // The direction runs from b back to a and is normalised before scaling, so along and the
    // returned perpendicular are each one pixel long when the edge follows an axis. For a at (0,
    // 0) and b at (1, 0), along is (-P.x, 0) and the perpendicular (0, -P.y).
    const ::GPU::Vector3DF d = EditorMeshes::Unit(::GPU::Vector3DF(a.x - b.x, a.y - b.y, a.z - b.z));
    along = ::GPU::Vector3DF(d.x * P.x, d.y * P.y, d.z);
    return ::GPU::Vector3DF(-d.y * P.x, d.x * P.y, d.z);
}

void GraphVirtualScreenData::RegenerateEditorObjects()
{
    // Pe is an editor pixel and Pf a pixel of the full-screen output, both in canvas units. The
    // same shapes are built once for each, so lines and handles keep their size on either display.
    const ::GPU::Vector2DF Pe = EditorPixelSize();
    const bool fullScreen = EditsOnFullScreen();
    const ::GPU::Vector2DF Pf = FullScreenPixelSize();
    ::GPU::Vector3DF K(0.0f, 0.0f, 0.0f);
    switch (kind_)
    {
    case EVIRTSCREENTGEOMTYPE_RECTANGLE:
    case EVIRTSCREENTGEOMTYPE_ROTRECTANGLE:
        if (const ::GPU::VERTEX_3P4C2T2T* v = gridMesh_ ? gridMesh_->GetVertexData() : nullptr)
        {
            // K is the anchor for the centre cross and the name label: the middle of the bounding
            // box here, the mean of the three corners for a triangle.
            K = ::GPU::Vector3DF(aabb_.x, aabb_.y, 0.0f);
            const ::GPU::Vector3DF V[4] = {at(v[0]), at(v[1]), at(v[2]), at(v[3])};
            generateRectangleBorderLines(V, K, Pe, Pe, false);
            generateRectangleControlBoxes(V, Pe, Pe, editor_.boxes);
            if (fullScreen)
            {
                // Line widths and handles use output pixels, but the tick is still measured with
                // Pe, so that its end lies at the same place in both sets.
                generateRectangleBorderLines(V, K, Pf, Pe, true);
                generateRectangleControlBoxes(V, Pf, Pe, fullScreen_.boxes);
            }
        }
        break;
    case EVIRTSCREENTGEOMTYPE_TRIANGLE:
        if (const ::GPU::VERTEX_3P4C2T2T* v = triangleMesh_ ? triangleMesh_->GetVertexData() : nullptr)
        {
            const ::GPU::Vector3DF V[3] = {at(v[0]), at(v[1]), at(v[2])};
            K = ::GPU::Vector3DF((V[0].x + V[1].x + V[2].x) / 3.0f, (V[0].y + V[1].y + V[2].y) / 3.0f, 0.0f);
            generateTriangleBorderLines(V, K, Pe, Pe, false);
            generateTriangleControlBoxes(V, Pe, Pe, editor_.boxes);
            if (fullScreen)
            {
                generateTriangleBorderLines(V, K, Pf, Pe, true);
                generateTriangleControlBoxes(V, Pf, Pe, fullScreen_.boxes);
            }
        }
        break;
    case EVIRTSCREENTGEOMTYPE_GRID:
        K = ::GPU::Vector3DF(aabb_.x, aabb_.y, 0.0f);
        // Grids have their own decorations, and gridData_ builds them; only the label below is
        // shared with the other kinds.
        if (gridData_)
            gridData_->RegenerateEditorObjects();
        break;
    default:
        break;
    }
    // generateLabel reads this texture's size without testing the pointer.
    if (!nameHighlighted_)
        return;
    generateLabel(K, ::GPU::Vector2DF(0.5f * Pe.x, 0.5f * Pe.y), 13.0f * Pe.y, editor_);
    if (fullScreen)
    {
        // A texel size is half an output pixel in canvas units, so it can be passed directly as
        // the half extent per texel.
        const ::GPU::Vector2DF g = group_ ? group_->GetTexelSize() : ::GPU::Vector2DF(0.0f, 0.0f);
        generateLabel(K, g, 13.0f * g.y, fullScreen_);
    }
}

void GraphVirtualScreenData::generateLabel(const ::GPU::Vector3DF& K, const ::GPU::Vector2DF& half,
                                           float below, Decorations& set)
{
    const auto& d = nameHighlighted_->GetDescriptor();
    // half is half the size of one texel, so this gives the label's half extents: 100 texels at
    // 0.001 make 0.1.
    const ::GPU::Vector2DF h(float(d.Width) * half.x, float(d.Height) * half.y);
    if (!EditorMeshes::ReadySprites(initParams.renderer, set.label, 1, false))
        return;
    const ::GPU::Vector4DF white(1.0f, 1.0f, 1.0f, 1.0f);
    const float cx = K.x, cy = K.y - below;
    set.label->SetSprite(0, EditorMeshes::Corner(cx + h.x, cy + h.y, 0.0f, white, 1.0f, 0.0f),
                         EditorMeshes::Corner(cx - h.x, cy - h.y, 0.0f, white, 0.0f, 1.0f));
    set.label->UpdateSpriteData();
    // The label fits when 1.25 times its width is less than the width of the screen's box. With
    // h.x at 0.1 the box needs a half width above 0.125.
    set.labelFits = h.x * 2.5f < 2.0f * aabb_.halfWidth;
}

// Shared by rectangles and triangles. Each entry of edges holds two indices into V, and capacity
// gives the line counts for outline, inner line and border, in that order. The counts must cover
// the edges and any tick and cross added to that mesh.
void GraphVirtualScreenData::generateBorderLines(const ::GPU::Vector3DF* V, const int (*edges)[2],
                                                 int edgeCount, const ::GPU::Vector3DF& K,
                                                 const ::GPU::Vector2DF& P, const ::GPU::Vector2DF& Pt,
                                                 bool fullScreen, bool tick, int tickA, int tickB,
                                                 float tickLength, const unsigned (&capacity)[3])
{
    Decorations& set = fullScreen ? fullScreen_ : editor_;
    // On the full-screen outputs the outline is 5 pixels wide and lies inside the edge, ending 5
    // pixels short; the white inner line runs half a pixel outside it, a pixel longer.
    const float width = fullScreen ? 5.0f : 2.0f, o = fullScreen ? 2.5f : 0.0f, e = fullScreen ? 5.0f : 0.0f;
    const float oi = fullScreen ? 0.5f : 0.0f, ei = fullScreen ? -1.0f : 0.0f;
    const float cross = fullScreen ? 8.0f : 4.0f;
    const bool output = side_ == EGRAPHVIRTSCREENTYPE_OUTPUT;
    // Opened before the outline because one loop fills both meshes. If the outline is not ready,
    // the inner mesh is still closed below, only without lines.
    const bool inner = fullScreen && EditorMeshes::ReadyLines(initParams.renderer, set.inner, capacity[1]);
    if (inner)
        EditorMeshes::BeginLines(*set.inner, P, 1.0f, kInnerLineColour);
    if (EditorMeshes::ReadyLines(initParams.renderer, set.outline, capacity[0]))
    {
        EditorMeshes::BeginLines(*set.outline, P, width, kOutlineColour);
        for (int i = 0; i < edgeCount; ++i)
        {
            const ::GPU::Vector3DF &a = V[edges[i][0]], &b = V[edges[i][1]];
            ::GPU::Vector3DF t;
            const ::GPU::Vector3DF n = getPerp(a, b, P, t);
            // n shifts the whole line sideways. t points from b back towards a, so a positive e
            // shortens the line at b and the negative ei of the inner line lengthens it.
            set.outline->AddLine(EditorMeshes::Along(a, n, o),
                                 EditorMeshes::Along(EditorMeshes::Along(b, n, o), t, e));
            if (inner)
                set.inner->AddLine(EditorMeshes::Along(a, n, -oi),
                                   EditorMeshes::Along(EditorMeshes::Along(b, n, -oi), t, ei));
        }
        if (tick)
        {
            EditorMeshes::AddCross(*set.outline, K, cross * P.x, cross * P.y);
            // The tick ends where the control-box methods place its handle. The two vertices and
            // the length passed here must therefore match theirs: 2, 3 and 20 for rectangles, 1, 2
            // and 15 for triangles.
            set.outline->AddLine(Mid(V[tickA], V[tickB]),
                                 EditorMeshes::TickEnd(V[tickA], V[tickB], GroupAspect(), Pt, tickLength));
        }
        set.outline->EndLineDrawing();
    }
    if (inner)
        set.inner->EndLineDrawing();
    if (EditorMeshes::ReadyLines(initParams.renderer, set.border, capacity[2]))
    {
        EditorMeshes::BeginLines(*set.border, P, 2.0f, fullScreen ? kFullScreenBorderColour : kBorderColour);
        // The border follows the true edges without the offset, so it marks the exact shape even
        // on the full screen.
        for (int i = 0; i < edgeCount; ++i)
            set.border->AddLine(V[edges[i][0]], V[edges[i][1]]);
        // Only output screens carry a cross in their border; sampling screens show one only as
        // part of the outline.
        if (output)
            EditorMeshes::AddCross(*set.border, K, cross * P.x, cross * P.y);
        set.border->EndLineDrawing();
    }
}

void GraphVirtualScreenData::generateRectangleBorderLines(const ::GPU::Vector3DF* V,
                                                          const ::GPU::Vector3DF& K,
                                                          const ::GPU::Vector2DF& P,
                                                          const ::GPU::Vector2DF& Pt, bool fullScreen)
{
    // Vertices are stored row by row, so 0-1-2-3 would cross the shape. This list walks round it
    // in one direction, which keeps the sideways offset from getPerp on the same side for every
    // edge.
    static const int edges[4][2] = {{0, 2}, {2, 3}, {3, 1}, {1, 0}};
    // A sampling rectangle shows its tick only while selected, which is why SetSelected rebuilds
    // the decorations on that side.
    const bool tick = selected_ || side_ == EGRAPHVIRTSCREENTYPE_OUTPUT;
    // The outline needs 7 lines: four edges, two for the cross and one for the tick. The border
    // needs 6, as it has no tick.
    generateBorderLines(V, edges, 4, K, P, Pt, fullScreen, tick, 2, 3, 20.0f, {7, 7, 6});
}

void GraphVirtualScreenData::generateRectangleControlBoxes(const ::GPU::Vector3DF* V,
                                                           const ::GPU::Vector2DF& P,
                                                           const ::GPU::Vector2DF& Pt,
                                                           std::unique_ptr<VivAvev::MeshSprites>& boxes)
{
    // Eight handles round the shape and the one at the end of the tick.
    if (!EditorMeshes::ReadySprites(initParams.renderer, boxes, 9, true))
        return;
    const ::GPU::Vector2DF large(16.0f * P.x, 16.0f * P.y), handle(8.0f * P.x, 8.0f * P.y);
    struct Box
    {
        ::GPU::Vector3DF point;
        int number;
    };
    // The numbers run round the rectangle, even at the corners and odd at the edge middles: V[0]
    // is 0, the middle of V[0] and V[1] is 1, V[1] is 2. They are compared with selectedCornerBox_
    // and differ from the sprite index, so changing a pair would highlight the wrong handle.
    const Box corners[8] = {{V[0], 0},
                            {V[1], 2},
                            {V[2], 6},
                            {V[3], 4},
                            {Mid(V[0], V[2]), 7},
                            {Mid(V[2], V[3]), 5},
                            {Mid(V[3], V[1]), 3},
                            {Mid(V[1], V[0]), 1}};
    for (unsigned i = 0; i < 8; ++i)
        EditorMeshes::SetIconSprite(*boxes, i, corners[i].point, large, icon(0, corners[i].number));
    // Same arguments as for the tick line, so the handle sits on its end.
    const ::GPU::Vector3DF tick = EditorMeshes::TickEnd(V[2], V[3], GroupAspect(), Pt, 20.0f);
    EditorMeshes::SetIconSprite(*boxes, 8, tick, handle, icon(4, 8));
    boxes->UpdateSpriteData();
}

void GraphVirtualScreenData::generateTriangleBorderLines(const ::GPU::Vector3DF* V, const ::GPU::Vector3DF& K,
                                                         const ::GPU::Vector2DF& P,
                                                         const ::GPU::Vector2DF& Pt, bool fullScreen)
{
    static const int edges[3][2] = {{0, 1}, {1, 2}, {2, 0}};
    // A triangle has its tick whether selected or not. Its outline holds three edges, a cross and
    // the tick, 6 lines in all, and its border 5.
    generateBorderLines(V, edges, 3, K, P, Pt, fullScreen, true, 1, 2, 15.0f, {6, 3, 5});
}

void GraphVirtualScreenData::generateTriangleControlBoxes(const ::GPU::Vector3DF* V,
                                                          const ::GPU::Vector2DF& P,
                                                          const ::GPU::Vector2DF& Pt,
                                                          std::unique_ptr<VivAvev::MeshSprites>& boxes)
{
    if (!EditorMeshes::ReadySprites(initParams.renderer, boxes, 4, true))
        return;
    const ::GPU::Vector2DF small(8.0f * P.x, 8.0f * P.y);
    // Box numbers do not follow the vertex order: V[1] is box 2 and V[2] is box 1. The tick's
    // handle is box 3.
    const int numbers[3] = {0, 2, 1};
    for (unsigned i = 0; i < 3; ++i)
        EditorMeshes::SetIconSprite(*boxes, i, V[i], small, icon(2, numbers[i]));
    const ::GPU::Vector3DF tick = EditorMeshes::TickEnd(V[1], V[2], GroupAspect(), Pt, 15.0f);
    EditorMeshes::SetIconSprite(*boxes, 3, tick, small, icon(4, 3));
    boxes->UpdateSpriteData();
}

void GraphVirtualScreenData::SyncVirtualScreenMask()
{
    // The cast leaves sampling screens out, as only output screens have a mask.
    auto* output = dynamic_cast<TQVirtualScreenOutput*>(screen_);
    if (!output)
        return;
    maskEnabled_ = output->IsMaskEnabled();
    maskInverted_ = output->IsMaskInverted();
    maskMode_ = output->GetMaskMode();
    // The flags above are copied at every sync, but the controller is replaced only when the
    // mask's revision has moved.
    if (maskRevision_ == output->GetMaskRevision())
        return;
    // Recorded before the controller is created, so a mask that fails to load is tried and logged
    // once per revision, not at every sync. A mask without a source simply leaves no controller.
    maskRevision_ = output->GetMaskRevision();
    TQ::GPU::ReleaseReference(maskController_);
    if (TQSource* source = output->GetMaskSource())
    {
        SSourceControllerParams params{initParams.renderer, initParams.miniRenderer};
        maskController_ = GraphImageSourceController::Create(*source, params);
        if (!maskController_)
            TQLog::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                           L"Source: Failed to create sourcecontroller from source! (Mask)");
    }
}

void GraphVirtualScreenData::SyncVirtualScreenRenderZone()
{
    auto* sampling = dynamic_cast<TQVirtualScreenSampling*>(screen_);
    // The counterpart for sampling screens: the zone is copied only when its revision differs, and
    // output screens drop out at the cast.
    if (!sampling || renderZoneRevision_ == sampling->GetRenderZoneRevision())
        return;
    renderZoneRevision_ = sampling->GetRenderZoneRevision();
    renderZone_ = sampling->GetRenderZoneInfo();
}

TQ::GPU::Texture2D* GraphVirtualScreenData::GetMaskTexture() const
{
    return SourceControllerTexture(maskController_);
}

void GraphVirtualScreenData::SetSamplingTexture(TQ::GPU::Texture2D* texture)
{
    // ProcessFrame of the source data calls this every frame, mostly with the texture already
    // held, and then no reference is touched. Otherwise the new texture gains a reference before
    // the old one loses its own. Null just lets go.
    if (texture == samplingTexture_)
        return;
    if (texture)
        texture->AddRef();
    if (samplingTexture_)
        samplingTexture_->Release();
    samplingTexture_ = texture;
}

void GraphVirtualScreenData::SetSelected(bool selected)
{
    // Only the change from unselected to selected starts the flash, so selecting a screen again
    // does not restart it. The test must come before selected_ is overwritten.
    if (selected && !selected_ && graphData_ && graphData_->fullScreenSelection)
        flashLevel_ = 1.0f;
    const bool changed = selected != selected_;
    selected_ = selected;
    if (!selected)
        soleSelection_ = false;
    // The sampling editor shows the selection at once; the output side waits for its next sync.
    if (changed && side_ == EGRAPHVIRTSCREENTYPE_SAMPLING)
        RegenerateEditorObjects();
}

void GraphVirtualScreenData::DispatchMessage(ThreadMessage* message)
{
    // Only grids react to messages; for the other kinds they are dropped here.
    if (gridData_ && kind_ == EVIRTSCREENTGEOMTYPE_GRID)
        gridData_->DispatchMessage(message);
}

void GraphVirtualScreenData::ProcessFrame(const double&, const double& elapsed)
{
    if (flashLevel_ != 0.0f)
    {
        // A flash starts at 1.0 and has faded after about 0.83 units of elapsed. The clamp to zero
        // ends it; a negative level would pass the test above and go on falling.
        flashLevel_ -= static_cast<float>(elapsed) * 1.2f;
        if (flashLevel_ < 0.0f)
            flashLevel_ = 0.0f;
    }
}

void GraphVirtualScreenData::Destroy()
{
    // After the rebuildable parts come the things GeometryDestroy leaves alone: mask controller,
    // sampling texture and the reference the constructor took on the model's screen. partner_ is
    // only cleared, as no reference is given back for it.
    GeometryDestroy();
    TQ::GPU::ReleaseReference(maskController_);
    SetSamplingTexture(nullptr);
    partner_ = nullptr;
    TQ::GPU::ReleaseReference(screen_);
}

} // namespace TQ
