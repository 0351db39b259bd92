/*
 * Keeps an engine-side copy of the sampling editor's state and rebuilds the meshes that depend on
 * the view's pixel size. State comes in either straight from the model through the two sync
 * methods or as thread messages. Size changes meet in updateSamplingPixelDimensions, which
 * compares the wanted picture size with the convertor's and calls recalcEditorArea only when they
 * differ. That method lays out the view first, because the selection box and the resolution label
 * are then built from the new pixelSize_.
 */
#include "Model/TQOutputGroup.h"

#include "GraphData/GraphSamplingEditorData.h"

#include "GraphData/EditorMeshes.h"
#include "GraphData/GraphData.h"
#include "GraphData/GraphOutputGroupData.h"
#include "GraphData/GraphVirtualScreen/GraphVirtualScreenData.h"
#include "ThreadMessage/Messages/ThreadMessages.h"

#include <algorithm>

namespace TQ
{

GraphSamplingEditorData::GraphSamplingEditorData(
    const GraphDataInitParams& params, GraphData& graphData, TQSamplingEditor& editor,
    const boost::intrusive_ptr<TQ::GPU::DisplaySettingsOutput>& view)
    : GraphEditorData(params, graphData, editor.GetId(), view, ETHM_CATEGORY_SAMPLINGEDITOR),
      editor_(&editor), rubberBand_(EditorMeshes::ZeroBand()), selectionBox_(EditorMeshes::ZeroBand())
{
    targetFailure_ = L"GraphSamplingEditorData: Failed to create rendertarget of size %d x %d";
}

// Runs again from the destructor after an explicit call, so every step has to cope with members
// that are already empty.
void GraphSamplingEditorData::Destroy()
{
    current_.reset();
    previous_.reset();
    GraphEditorData::Destroy();
    EditorMeshes::Drop(bandOutline_);
    EditorMeshes::Drop(bandFill_);
    EditorMeshes::Drop(boxLines_);
    EditorMeshes::Drop(boxHandles_);
    EditorMeshes::Drop(labelSprite_);
    TQ::GPU::ReleaseReference(labelTexture_);
    // From here on both sync methods return at once, so the model's editor is no longer read.
    editor_ = nullptr;
}

void GraphSamplingEditorData::SyncWithModel()
{
    if (!editor_)
        return;
    convertor_.SetEditorSpaceSettings(editor_->GetEditorSpace(), false);
    const ::GPU::Vector2DF canvas = editor_->GetPixelDimensions();
    // The conversion cuts off fractions: 1919.9 becomes 1919.
    canvasPixelSize_ = ::GPU::Vector2DI(int(canvas.x), int(canvas.y));
    setCurrentSamplingVirtualScreen(editor_->GetCurrentVirtualScreenSamplingGroupId(),
                                    editor_->GetCurrentVirtualScreenSamplingId(),
                                    editor_->GetCurrentVirtualScreenOutputId());
    // With no current screen the call above returns before its own size update, so a changed
    // canvas size would not reach the convertor without this one.
    updateSamplingPixelDimensions();
    // Laid out even when the picture keeps the size the convertor started with.
    recalcEditorArea();
    // The band and the box use pixelSize_ and so follow the layout. recalcEditorArea has just
    // rebuilt the box from the old selectionBox_; the model's box now replaces it.
    setRubberBand(editor_->GetRubberBand());
    setSelectionAABB(editor_->GetSelectionBox());
}

// The lighter sync: it takes over the current screen only and leaves the canvas size, rubber band
// and selection box as they were.
void GraphSamplingEditorData::SyncSelectionWithModel()
{
    if (!editor_)
        return;
    setCurrentSamplingVirtualScreen(editor_->GetCurrentVirtualScreenSamplingGroupId(),
                                    editor_->GetCurrentVirtualScreenSamplingId(),
                                    editor_->GetCurrentVirtualScreenOutputId());
    updateSamplingPixelDimensions();
}

void GraphSamplingEditorData::setCurrentSamplingVirtualScreen(const unsigned int& group,
                                                              const unsigned int& sampling,
                                                              const unsigned int&)
{
    // Saved before the lookup, so the former screen stays available even if the new ids turn out
    // to be unknown.
    previous_ = current_;
    if (group == kNoId || sampling == kNoId || !graphData_)
    {
        // Nothing is selected, so the former screen goes too. groupPixelSize_ keeps its last
        // value.
        group_.reset();
        current_.reset();
        previous_.reset();
        return;
    }
    group_.reset();
    const auto& groups = graphData_->GetGroups();
    if (auto it = groups.find(group); it != groups.end())
        group_.reset(it->second);
    current_.reset();
    if (group_)
    {
        current_.reset(group_->getVirtualScreenSampling(sampling));
        // A group that lacks the sampling screen is dropped as well, so after a lookup group_ and
        // current_ are either both set or both empty.
        if (!current_)
            group_.reset();
    }
    // The 1 x 1 fallback keeps the crop-mode picture size above zero when no group was found.
    groupPixelSize_ = group_ ? group_->GetSize() : ::GPU::Vector2DF(1.0f, 1.0f);
    updateSamplingPixelDimensions();
}

void GraphSamplingEditorData::updateSamplingPixelDimensions()
{
    const bool crop = graphData_ && graphData_->cropMode;
    // With a canvas of 1920 x 1080 and a group of 800 x 600, crop mode asks for 800 x 600 and the
    // normal mode for 1920 x 1080.
    const ::GPU::Vector2DF size =
        crop ? groupPixelSize_ : ::GPU::Vector2DF(float(canvasPixelSize_.x), float(canvasPixelSize_.y));
    const ::GPU::Vector2DF& now = convertor_.GetPixelDimensions();
    // The early return lets callers ask as often as they like without a new layout each time. The
    // exact comparison works because sizes are handed on, not recalculated.
    if (size.x == now.x && size.y == now.y)
        return;
    convertor_.SetPixelSpaceDimensions(size);
    recalcEditorArea();
}

void GraphSamplingEditorData::recalcEditorArea()
{
    if (!view_)
        return;
    // Taken by value, because the test below needs the size from before layOutView.
    const ::GPU::Vector2DF before = pixelSize_;
    layOutView();
    // Passing the stored box back in rebuilds its meshes at the new pixel size. The argument is
    // the member itself, so the assignment inside changes nothing.
    setSelectionAABB(selectionBox_);
    generateSamplingResolutionTexture();
    // The sampling screens' decorations and the groups' labels are sized in this view's pixels:
    // a new picture size (another group, crop mode switched) changes them as a zoom does.
    if (graphData_ && (before.x != pixelSize_.x || before.y != pixelSize_.y))
        for (const auto& [id, g] : graphData_->GetGroups())
            g->SamplingEditorResize();
}

void GraphSamplingEditorData::SamplingEditorModeChange()
{
    updateSamplingPixelDimensions();
    // Called regardless of the size, so the layout also follows when canvas and group happen to be
    // equally large. When they differ, it runs twice.
    recalcEditorArea();
}

void GraphSamplingEditorData::DispatchMessage(ThreadMessage* message)
{
    if (!message)
        return;
    // The category and then the type decide which struct the message is cast to. The casts are
    // unchecked, so a sender must pair them correctly.
    switch (message->category)
    {
    case ETHM_CATEGORY_CANVAS:
    {
        const ::GPU::Vector2DI& r = static_cast<ThreadMessage_Canvas_General*>(message)->groupResolution;
        // A message without a resolution (0 x 0) leaves the canvas size as it is.
        if (r.x > 0 && r.y > 0)
            canvasPixelSize_ = r;
        updateSamplingPixelDimensions();
        break;
    }
    case ETHM_CATEGORY_SAMPLINGEDITOR:
        if (message->type == 0)
        {
            auto* m = static_cast<ThreadMessage_SamplingEditor_General*>(message);
            setCurrentSamplingVirtualScreen(m->groupId, m->samplingId, m->outputId);
        }
        else if (message->type == 1)
            showAll_ = static_cast<ThreadMessage_SamplingEditor_ShowAllVS*>(message)->showAll;
        break;
    case ETHM_CATEGORY_GENERAL:
        dispatchGeneral(message, true);
        break;
    default:
        break;
    }
}

void GraphSamplingEditorData::setRubberBand(const SRubberBand& band)
{
    rubberBand_ = band;
    const ::GPU::Vector4DF fill(91.0f / 255.0f, 119.0f / 255.0f, 147.0f / 255.0f, 0.2f);
    const ::GPU::Vector2DF& P = pixelSize_;
    // pixelSize_ is one pixel in view units, so half of it on either side gives a line one pixel
    // wide. The outline uses the fill's colour at full opacity, and the fill is built only if the
    // outline was.
    if (EditorMeshes::BandOutline(initParams.renderer, bandOutline_, band,
                                  ::GPU::Vector4DF(fill.x, fill.y, fill.z, 1.0f),
                                  ::GPU::Vector3DF(P.x / 2.0f, P.y / 2.0f, P.x / 2.0f)))
        EditorMeshes::BandFill(initParams.renderer, bandFill_, band, fill);
}

void GraphSamplingEditorData::setSelectionAABB(const SRubberBand& box)
{
    // Stored even when inactive, so that a later recalcEditorArea sees the current state. The
    // meshes then keep their last content.
    selectionBox_ = box;
    if (!box.active)
        return;
    // The box around every selected screen of the mirror, when there is one.
    bool any = false;
    float l = 0, b = 0, r = 0, t = 0;
    if (graphData_)
        for (const auto& [gid, g] : graphData_->GetGroups())
            for (const auto& [sid, s] : g->GetOutputScreens())
            {
                if (!s || !s->IsSelected())
                    continue;
                const ::GPU::Rectangle& a = s->GetBoundingBox();
                const float l2 = a.x - a.halfWidth, r2 = a.x + a.halfWidth;
                const float b2 = a.y - a.halfHeight, t2 = a.y + a.halfHeight;
                // The first selected screen sets the limits outright; comparing it with the zero
                // start values would stretch the box to the origin. Screens centred at x 0.4 and
                // 0.7, both with half width 0.1, give l 0.3 and r 0.8, hence centre 0.55 and half
                // size 0.25.
                l = any ? std::min(l, l2) : l2;
                r = any ? std::max(r, r2) : r2;
                b = any ? std::min(b, b2) : b2;
                t = any ? std::max(t, t2) : t2;
                any = true;
            }
    if (any)
    {
        selectionBox_.centre = ::GPU::Vector2DF((l + r) * 0.5f, (b + t) * 0.5f);
        selectionBox_.halfSize = ::GPU::Vector2DF((r - l) * 0.5f, (t - b) * 0.5f);
    }
    const ::GPU::Vector2DF& P = pixelSize_;
    const ::GPU::Vector2DF& c = selectionBox_.centre;
    const ::GPU::Vector2DF& h = selectionBox_.halfSize;
    if (!EditorMeshes::ReadyLines(initParams.renderer, boxLines_, 4))
        return;
    boxLines_->colour = ::GPU::Vector4DF(40.0f / 255.0f, 128.0f / 255.0f, 215.0f / 255.0f, 0.7f);
    boxLines_->halfWidth = ::GPU::Vector3DF(P.x / 2.0f, P.y / 2.0f, P.x / 2.0f);
    boxLines_->BeginLineDrawing();
    EditorMeshes::AddRectangle(*boxLines_, c, h);
    boxLines_->EndLineDrawing();
    if (!EditorMeshes::ReadySprites(initParams.renderer, boxHandles_, 8, true))
        return;
    const GraphData::GuiIcon cornerIcon{{0.0f, 0.0f}, {0.5f, 0.5f}}, edgeIcon{{0.5f, 0.0f}, {1.0f, 0.5f}};
    const ::GPU::Vector2DF half(8.0f * P.x, 8.0f * P.y);
    // The four corners come first and the edge middles after them, because the loop below picks
    // the icon by i < 4.
    const ::GPU::Vector3DF points[8] = {{c.x - h.x, c.y - h.y, 0.0f}, {c.x + h.x, c.y - h.y, 0.0f},
                                        {c.x + h.x, c.y + h.y, 0.0f}, {c.x - h.x, c.y + h.y, 0.0f},
                                        {c.x, c.y - h.y, 0.0f},       {c.x + h.x, c.y, 0.0f},
                                        {c.x, c.y + h.y, 0.0f},       {c.x - h.x, c.y, 0.0f}};
    for (unsigned i = 0; i < 8; ++i)
        EditorMeshes::SetIconSprite(*boxHandles_, i, points[i], half, i < 4 ? cornerIcon : edgeIcon);
    boxHandles_->UpdateSpriteData();
}

void GraphSamplingEditorData::generateSamplingResolutionTexture()
{
    if (!graphData_)
        return;
    const QString text = QStringLiteral("%1 x %2 ").arg(canvasPixelSize_.x).arg(canvasPixelSize_.y);
    // The held reference is given back before the pointer is overwritten; otherwise the old
    // texture would leak.
    TQ::GPU::ReleaseReference(labelTexture_);
    labelTexture_ = graphData_->MakeLabelTexture(text, graphData_->smallFont, QColor(40, 128, 215, 70),
                                                 QColor(40, 128, 215, 120),
                                                 L"GraphSamplingEditorData: Failed to create texture!");
    if (!labelTexture_ || !EditorMeshes::ReadySprites(initParams.renderer, labelSprite_, 1, false))
        return;
    // Texels become view units, one texel per pixel: 120 texels at a pixel size of 0.002 give
    // 0.24. The label is anchored at (1, 1), so its left edge then lies at 0.76.
    const float w = float(labelTexture_->GetDescriptor().Width) * pixelSize_.x;
    const float h = float(labelTexture_->GetDescriptor().Height) * pixelSize_.y;
    const ::GPU::Vector4DF white(1.0f, 1.0f, 1.0f, 1.0f);
    labelSprite_->SetSprite(0, EditorMeshes::Corner(1.0f, 1.0f, 0.0f, white, 1.0f, 0.0f),
                            EditorMeshes::Corner(1.0f - w, 1.0f - h, 0.0f, white, 0.0f, 1.0f));
    labelSprite_->UpdateSpriteData();
}

} // namespace TQ
