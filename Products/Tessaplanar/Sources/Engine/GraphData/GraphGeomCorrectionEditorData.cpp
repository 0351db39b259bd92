/*
 * Keeps this editor's group and convertor current, from the model in SyncWithModel and from the
 * output editor's group messages in DispatchMessage.
 */
#include "GraphData/GraphGeomCorrectionEditorData.h"

#include "GraphData/GraphOutputGroupData.h"
#include "ThreadMessage/Messages/ThreadMessages.h"

namespace TQ
{

GraphGeomCorrectionEditorData::GraphGeomCorrectionEditorData(
    const GraphDataInitParams& params, GraphData& graphData, TQGeometricCorrectionEditor& editor,
    const boost::intrusive_ptr<TQ::GPU::DisplaySettingsOutput>& view)
    : GraphEditorData(params, graphData, editor.GetId(), view, ETHM_CATEGORY_OUTPUTEDITOR), editor_(&editor)
{
}

void GraphGeomCorrectionEditorData::Destroy()
{
    GraphEditorData::Destroy();
    editor_ = nullptr;
}

void GraphGeomCorrectionEditorData::SyncWithModel()
{
    if (!editor_)
        return;
    followEditor(editor_->GetCurrentOutputGroup(), editor_->GetEditorSpace());
}

void GraphGeomCorrectionEditorData::DispatchMessage(ThreadMessage* message)
{
    // General messages are dropped here, so a new view size or editor space does not arrive by
    // this route.
    if (!message || message->category != ETHM_CATEGORY_OUTPUTEDITOR || message->type != 0)
        return;
    setCurrentOutputGroup(static_cast<ThreadMessage_OutputEditor_General*>(message)->groupId);
    // An unknown id leaves no group, hence no size to take over.
    if (!group_)
        return;
    pictureIsGroup();
    group_->OutputEditorResize();
}

} // namespace TQ
