/*
 * Keeps the output editor's group, layout and overlay meshes in step with the model and with
 * messages. SyncWithModel loads the whole state, while DispatchMessage applies single changes. The
 * rubber band and selection box are turned into line and sprite meshes whose thickness and handle
 * size come from the cached pixel size, so the layout has to be done before they are built. The
 * last selection box is stored so that a new layout can rebuild it.
 */
#include "GraphData/GraphOutputEditorData.h"

#include "GraphData/EditorMeshes.h"
#include "GraphData/GraphData.h"
#include "GraphData/GraphOutputGroupData.h"
#include "ThreadMessage/Messages/ThreadMessages.h"

#include <cmath>

namespace TQ
{

GraphOutputEditorData::GraphOutputEditorData(const GraphDataInitParams& params, GraphData& graphData,
                                             TQOutputEditor& editor,
                                             const boost::intrusive_ptr<TQ::GPU::DisplaySettingsOutput>& view)
    : GraphEditorData(params, graphData, editor.GetId(), view, ETHM_CATEGORY_OUTPUTEDITOR), editor_(&editor),
      rubberBand_(EditorMeshes::ZeroBand()), selectionBox_(EditorMeshes::ZeroBand())
{
}

void GraphOutputEditorData::Destroy()
{
    GraphEditorData::Destroy();
    EditorMeshes::Drop(bandOutline_);
    EditorMeshes::Drop(bandGroupOutline_);
    EditorMeshes::Drop(bandFill_);
    EditorMeshes::Drop(selectionLines_);
    EditorMeshes::Drop(selectionHandles_);
    editor_ = nullptr;
}

void GraphOutputEditorData::SyncWithModel()
{
    if (!editor_)
        return;
    followEditor(editor_->GetCurrentOutputGroup(), editor_->GetEditorSpace());
    // The layout comes before the band and the box because it refreshes the pixel size that both
    // use.
    recalcEditorArea();
    setRubberBand(editor_->GetRubberBand());
    setSelectionAABB(editor_->GetSelectionBox());
}

void GraphOutputEditorData::recalcEditorArea()
{
    if (!view_)
        return;
    layOutView();
    // Line widths, stick and handles are measured in view pixels, so the box is rebuilt for the
    // new pixel size. The argument is the member itself, which makes the assignment in
    // setSelectionAABB a harmless self-assignment.
    setSelectionAABB(selectionBox_);
}

void GraphOutputEditorData::DispatchMessage(ThreadMessage* message)
{
    if (!message)
        return;
    if (message->category == ETHM_CATEGORY_OUTPUTEDITOR && message->type == 0)
    {
        setCurrentOutputGroup(static_cast<ThreadMessage_OutputEditor_General*>(message)->groupId);
        // The picture size must reach the convertor before the layout reads the visible rectangle
        // from it.
        pictureIsGroup();
        recalcEditorArea();
        if (group_)
            group_->OutputEditorResize();
        return;
    }
    // With false, only a new zoom sets the resized flag; a changed scale does not.
    if (message->category == ETHM_CATEGORY_GENERAL)
        dispatchGeneral(message, false);
}

void GraphOutputEditorData::setRubberBand(const SRubberBand& band)
{
    rubberBand_ = band;
    // An inactive band is stored but its meshes stay as they were, so the stored active flag tells
    // whether they are current.
    if (!band.active)
        return;
    const ::GPU::Vector4DF colour =
        band.style == 0 ? ::GPU::Vector4DF(91.0f / 255.0f, 119.0f / 255.0f, 147.0f / 255.0f, 0.2f)
                        : ::GPU::Vector4DF(234.0f / 255.0f, 234.0f / 255.0f, 234.0f / 255.0f, 0.2f);
    // The outlines use the full colour; the fill keeps the alpha of 0.2.
    const ::GPU::Vector4DF opaque(colour.x, colour.y, colour.z, 1.0f);
    const ::GPU::Vector2DF& P = pixelSize_;
    if (!EditorMeshes::BandOutline(initParams.renderer, bandOutline_, band, opaque,
                                   ::GPU::Vector3DF(P.x / 4.0f, P.y / 4.0f, P.x / 4.0f)))
        return;
    // Drawn over the group's own picture: sized in the group's pixels.
    const ::GPU::Vector2DF G = group_ ? group_->GetTexelSize() : ::GPU::Vector2DF(0.0f, 0.0f);
    if (!EditorMeshes::BandOutline(initParams.renderer, bandGroupOutline_, band, opaque,
                                   ::GPU::Vector3DF(G.x / 2.0f, G.y / 2.0f, G.x / 2.0f)))
        return;
    EditorMeshes::BandFill(initParams.renderer, bandFill_, band, colour);
}

void GraphOutputEditorData::setSelectionAABB(const SRubberBand& box)
{
    selectionBox_ = box;
    if (!box.active)
        return;
    // Five lines: four edges and the stick.
    if (!EditorMeshes::ReadyLines(initParams.renderer, selectionLines_, 5))
        return;
    const ::GPU::Vector2DF& P = pixelSize_;
    // Turned as seen on the screen: y is measured in x's units while turning.
    const float k = P.x != 0.0f ? P.y / P.x : 1.0f;
    const float ca = std::cos(box.angle), sa = std::sin(box.angle);
    const ::GPU::Vector2DF& m = box.centre;
    const ::GPU::Vector2DF& h = box.halfSize;
    const ::GPU::Vector2DF& v = box.pivot;
    auto turn = [&](float x, float y)
    {
        const float dx = x - v.x, dy = (y - v.y) / k;
        return ::GPU::Vector3DF(v.x + dx * ca - dy * sa, v.y + (dy * ca + dx * sa) * k, 0.0f);
    };
    const ::GPU::Vector3DF Q[4] = {turn(m.x - h.x, m.y - h.y), turn(m.x + h.x, m.y - h.y),
                                   turn(m.x + h.x, m.y + h.y), turn(m.x - h.x, m.y + h.y)};
    auto mid = [](const ::GPU::Vector3DF& a, const ::GPU::Vector3DF& b)
    { return ::GPU::Vector3DF((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f); };
    ::GPU::Vector3DF stickFrom(0.0f, 0.0f, 0.0f), stickTo(0.0f, 0.0f, 0.0f);
    if (group_)
    {
        // The stick starts at the middle of the edge at m.y + h.y and stands at a right angle to
        // it, 15 view pixels long. For a box that is not turned, e.y is 0 and e.x negative, so the
        // end lies at M.y + 15 * P.y.
        const ::GPU::Vector3DF M = mid(Q[2], Q[3]);
        const ::GPU::Vector3DF e(Q[3].x - Q[2].x, Q[3].y - Q[2].y, Q[3].z - Q[2].z);
        const ::GPU::Vector2DF& size = group_->GetSize();
        const float g = size.y != 0.0f ? size.x / size.y : 1.0f;
        const float length = std::sqrt(e.z * e.z + (g * e.x) * (g * e.x) + e.y * e.y);
        // An edge without length gives n = 0, which puts the stick's end on its start instead of
        // dividing by zero.
        const float n = length > 0.0f ? 1.0f / length : 0.0f;
        stickFrom = M;
        stickTo =
            ::GPU::Vector3DF(M.x + P.x * 15.0f * e.y * n, M.y - P.y * 15.0f * g * e.x * n, M.z + e.z * n);
    }
    selectionLines_->colour = ::GPU::Vector4DF(40.0f / 255.0f, 128.0f / 255.0f, 215.0f / 255.0f, 0.7f);
    selectionLines_->halfWidth = ::GPU::Vector3DF(P.x / 2.0f, P.y / 2.0f, P.x / 2.0f);
    selectionLines_->BeginLineDrawing();
    for (int i = 0; i < 4; ++i)
        selectionLines_->AddLine(Q[i], Q[(i + 1) % 4]);
    selectionLines_->AddLine(stickFrom, stickTo);
    selectionLines_->EndLineDrawing();
    if (!EditorMeshes::ReadySprites(initParams.renderer, selectionHandles_, 9, true))
        return;
    struct Handle
    {
        ::GPU::Vector3DF point;
        int number, icon;
    };
    // Numbers run round the box, corners even and edge middles odd, with 8 for the stick's end.
    // They are compared with activeHandle, so they must not follow the array order.
    const Handle handles[9] = {{Q[0], 0, 0},
                               {Q[1], 2, 0},
                               {Q[2], 4, 0},
                               {Q[3], 6, 0},
                               {mid(Q[1], Q[2]), 3, 2},
                               {mid(Q[2], Q[3]), 5, 2},
                               {mid(Q[3], Q[0]), 7, 2},
                               {mid(Q[1], Q[0]), 1, 2},
                               {stickTo, 8, 4}};
    const ::GPU::Vector2DF half(8.0f * P.x, 8.0f * P.y);
    for (unsigned i = 0; i < 9; ++i)
    {
        const Handle& s = handles[i];
        // Icons come in pairs, the second for the active handle: with activeHandle 3 the middle of
        // Q[1] and Q[2] gets icon 3, the other edge middles icon 2.
        const int icon = s.icon + (box.activeHandle == s.number ? 1 : 0);
        EditorMeshes::SetIconSprite(*selectionHandles_, i, s.point, half, GraphData::kGuiIcons[icon]);
    }
    selectionHandles_->UpdateSpriteData();
}

} // namespace TQ
