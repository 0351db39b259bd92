/*
 * Turns messages and model state into what an editor needs for drawing. dispatchGeneral changes
 * the view size, the bands or the editor space and then calls the virtual recalcEditorArea, where
 * a derived class can lay itself out through layOutView. That step puts the view size into the
 * convertor, takes the projection and pixel size out of it, and then matches the multisampled
 * targets. Geometry sized in view pixels therefore has to be built after recalcProjection. Zoom
 * changes gather in the resized flag until TakeResized fetches it.
 */
#include "Model/TQOutputGroup.h"

#include "GraphData/GraphEditorData.h"

#include "GraphData/GraphData.h"
#include "GraphData/GraphOutputGroupData.h"
#include "LibBase/System/Debug/TQLog.h"
#include "ThreadMessage/Messages/ThreadMessages.h"
#include "ThreadMessage/ThreadMessageQueue.h"

#include <cmath>

namespace TQ
{

GraphEditorData::GraphEditorData(const GraphDataInitParams& params, GraphData& graphData, uint32_t editorId,
                                 const boost::intrusive_ptr<TQ::GPU::DisplaySettingsOutput>& view,
                                 unsigned category)
    : GraphDataObject(params), graphData_(&graphData), view_(view), editorId_(editorId), category_(category)
{
}

// Can run twice, from the last Release and again from a derived destructor, so each step has to
// cope with members that are already empty.
void GraphEditorData::Destroy()
{
    view_.reset();
    group_.reset();
    graphData_.reset();
    DropMultiSampledData();
}

void GraphEditorData::RegisterToMessageQueue(ThreadMessageQueue& queue)
{
    queue.AddMessageDispatcher(category_, *this);
}

void GraphEditorData::UnregisterToMessageQueue(ThreadMessageQueue& queue)
{
    queue.RemoveMessageDispatcher(*this);
}

void GraphEditorData::ProcessFrame(const double&, const double& elapsed)
{
    // The projection and pixel size are cached, so they are recomputed only in frames where
    // Trigger returns true.
    if (convertor_.Trigger(elapsed))
        recalcProjection();
}

bool GraphEditorData::TakeResized()
{
    // Reading clears the flag: several changes between two calls are reported once, and only to
    // the first caller.
    const bool was = resized_;
    resized_ = false;
    return was;
}

void GraphEditorData::DropMultiSampledData()
{
    TQ::GPU::ReleaseReference(msTarget_);
    TQ::GPU::ReleaseReference(resolveTarget_);
}

void GraphEditorData::RegenMultiSampledData()
{
    if (!graphData_ || !graphData_->multiSampled || !initParams.renderer)
    {
        DropMultiSampledData();
        return;
    }
    // A missing view or a size that is not positive gives 1 x 1, so the texture description has no
    // zero side.
    const int w = view_ && view_->width > 0 ? view_->width : 1;
    const int h = view_ && view_->height > 0 ? view_->height : 1;
    TQ::GPU::ReleaseReference(msTarget_);
    TQ::GPU::ZEL_GPU_DESC_TEXTURE d;
    d.Width = uint32_t(w);
    d.Height = uint32_t(h);
    d.Format = TQ::GPU::ZEL_GPU_FORMAT_RGBA8;
    d.MultiSampled = 1;
    if (initParams.renderer->CreateRenderTarget(d, &msTarget_) < 0 || !msTarget_)
    {
        msTarget_ = nullptr;
        TQLog::UserLog(__FILE_NAME__, __LINE__, targetFailure_, w, h);
        // Drops the resolve target of the previous size as well, so the two targets exist together
        // or not at all.
        DropMultiSampledData();
        return;
    }
    TQ::GPU::ReleaseReference(resolveTarget_);
    d.MultiSampled = 0;
    if (initParams.renderer->CreateRenderTarget(d, &resolveTarget_) < 0 || !resolveTarget_)
    {
        resolveTarget_ = nullptr;
        TQLog::UserLog(__FILE_NAME__, __LINE__, targetFailure_, w, h);
        DropMultiSampledData();
    }
}

void GraphEditorData::recalcProjection()
{
    // Row vectors: the translation sits in the fourth row.
    const ::GPU::Vector4DF& v = convertor_.GetVisibleRect(); // left, bottom, right, top
    const float l = v.x, b = v.y, r = v.z, t = v.w;
    projection_.LoadIdentity();
    // Maps the visible rectangle to -1..1 on both axes. With l = 0 and r = 200 the scale is 0.01
    // and the offset -1, so x = 200 lands on 1. The rectangle must have a width and a height, or
    // these lines divide by zero.
    projection_.m[0] = 2.0f / (r - l);
    projection_.m[5] = 2.0f / (t - b);
    projection_.m[10] = 1.0f;
    projection_.m[12] = -(l + r) / (r - l);
    projection_.m[13] = -(b + t) / (t - b);
    projection_.m[14] = -0.0f;
    projection_.m[15] = 1.0f;
    pixelSize_ = convertor_.GetIdentityPerEditorPixel();
}

// Needs a view: callers check view_ first.
void GraphEditorData::layOutView()
{
    convertor_.SetEditorSpaceDimensions(::GPU::Vector2DF(float(view_->width), float(view_->height)));
    recalcProjection();
    if (graphData_ && graphData_->multiSampled)
    {
        // Targets that already have the view's size are kept, because this also runs for
        // editor-space messages that leave the size alone.
        const bool fits = msTarget_ && int(msTarget_->GetDescriptor().Width) == view_->width &&
                          int(msTarget_->GetDescriptor().Height) == view_->height;
        if (!fits)
            RegenMultiSampledData();
    }
    else
        DropMultiSampledData();
}

void GraphEditorData::resizeView(ThreadMessage* message)
{
    auto* m = static_cast<ThreadMessage_General_OutputUpdate*>(message);
    if (!view_ || !m->output)
        return;
    view_->width = m->output->width;
    view_->height = m->output->height;
    // One zero side resets both: 0 x 600 becomes 1 x 1.
    if (view_->width == 0 || view_->height == 0)
        view_->width = view_->height = 1;
}

bool GraphEditorData::takeEditorSpace(ThreadMessage* message, bool withScale)
{
    const TQEditorSpaceSettings& next = static_cast<ThreadMessage_General_EditorSpace*>(message)->settings;
    // The comparison must come before SetEditorSpaceSettings replaces the settings it compares
    // with.
    const TQEditorSpaceSettings& now = convertor_.GetSettings();
    // Unordered comparisons count as changes (NaN never equals).
    bool changed = !(next.zoom == now.zoom);
    if (withScale)
        changed = changed || !(next.scale.x == now.scale.x) || !(next.scale.y == now.scale.y);
    convertor_.SetEditorSpaceSettings(next, graphData_ && graphData_->animations);
    return changed;
}

void GraphEditorData::dispatchGeneral(ThreadMessage* message, bool withScale)
{
    switch (message->type)
    {
    case ETHM_GENERAL_OUTPUTUPDATE:
        resizeView(message);
        recalcEditorArea();
        break;
    case ETHM_GENERAL_RUBBERBAND:
        setRubberBand(static_cast<ThreadMessage_General_RubberBand*>(message)->rubberBand);
        break;
    case ETHM_GENERAL_SELECTIONBOX:
        setSelectionAABB(static_cast<ThreadMessage_General_RubberBand*>(message)->rubberBand);
        break;
    case ETHM_GENERAL_EDITORSPACE:
        if (takeEditorSpace(message, withScale))
            resized_ = true;
        // Runs even when the zoom is the same, since the editor space has been set again either
        // way.
        recalcEditorArea();
        break;
    default:
        break;
    }
}

void GraphEditorData::setCurrentOutputGroup(const unsigned int& id)
{
    if (group_ && group_->GetId() == id)
    {
        group_->OutputGroupSelected();
        return;
    }
    // The old group goes before the lookup, so kNoId and an unknown id both end with no current
    // group.
    group_.reset();
    if (id == kNoId || !graphData_)
        return;
    auto it = graphData_->GetGroups().find(id);
    if (it == graphData_->GetGroups().end())
        return;
    group_.reset(it->second);
    group_->OutputGroupSelected();
}

void GraphEditorData::followEditor(const TQOutputGroup* group, const TQEditorSpaceSettings& space)
{
    // The group has to be set first, as pictureIsGroup reads its size; without a group the
    // convertor keeps its previous picture size.
    setCurrentOutputGroup(group ? group->GetId() : kNoId);
    convertor_.SetEditorSpaceSettings(space, false);
    pictureIsGroup();
}

void GraphEditorData::pictureIsGroup()
{
    if (group_)
        convertor_.SetPixelSpaceDimensions(group_->GetSize());
}

} // namespace TQ
