#pragma once

#include "Model/TQCoordinateConvertor.h"

#include "Model/TQEditor.h"

#include "GPU/Common/Matrix4x4.h"
#include "GraphData/GraphData.h"
#include "GraphData/GraphDataObject.h"
#include "GraphData/GraphOutputGroupData.h"
#include "ThreadMessage/ThreadMessage.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace TQ
{

class TQOutputGroup;

class ThreadMessageQueue;

// What the engine data of the three editors share: the engine's copy of the editor's view, the
// editor's coordinate convertor with the projection of its visible part of identity space, the size
// of one view pixel in identity units, the current group and the multisampled drawing targets.
// Engine frame, main thread.
class GraphEditorData : public GraphDataObject, public ThreadMessageDispatcher
{
public:
    GraphEditorData(const GraphDataInitParams& params, GraphData& graphData, uint32_t editorId,
                    const boost::intrusive_ptr<TQ::GPU::DisplaySettingsOutput>& view, unsigned category);
    void Destroy() override;

    void RegisterToMessageQueue(ThreadMessageQueue& queue);
    void UnregisterToMessageQueue(ThreadMessageQueue& queue);
    // One step of an animated editor-space change; the projection follows it.
    void ProcessFrame(const double& time, const double& elapsed);
    // Multisampled target and resolve target of the view's size while the mirror's option is on,
    // none otherwise.
    virtual void RegenMultiSampledData();
    // Whether an editor-space message changed the zoom (or the sampling editor's scale) since the
    // last call.
    bool TakeResized();
    // The targets go after a failed resolve; the view is then drawn straight into its swap chain.
    void DropMultiSampledData();
    // The layout of the view, its rubber band and its selection box; nothing for an editor without
    // a view of its own.
    virtual void recalcEditorArea() {}
    virtual void setRubberBand(const SRubberBand&) {}
    virtual void setSelectionAABB(const SRubberBand&) {}

    uint32_t GetEditorId() const { return editorId_; }
    TQ::GPU::DisplaySettingsOutput* GetView() const { return view_.get(); }
    GraphOutputGroupData* GetGroupData() const { return group_.get(); }
    GraphData* GetGraphData() const { return graphData_.get(); }
    const ::GPU::Matrix4x4& GetProjection() const { return projection_; }
    const ::GPU::Vector2DF& GetEditorPixelSize() const { return pixelSize_; }
    const TQCoordinateConvertor& GetConvertor() const { return convertor_; }
    TQ::GPU::RenderTarget2D* GetMultiSampledTarget() const { return msTarget_; }
    TQ::GPU::RenderTarget2D* GetResolveTarget() const { return resolveTarget_; }

protected:
    // The projection of the convertor's visible rectangle onto the view, and the pixel size.
    void recalcProjection();
    // The view's size into the convertor, the projection, the targets following the option.
    void layOutView();
    // The size of the message's display-settings output becomes the view's (0 taken as 1).
    void resizeView(ThreadMessage* outputUpdate);
    // The editor space of the message; true when it changes the zoom (or, with `withScale`, the
    // scale).
    bool takeEditorSpace(ThreadMessage* editorSpace, bool withScale);
    // The general messages the mirror hands this editor: its view's size, rubber band, selection
    // box and editor space (with `withScale` a new scale sets the resized flag as a zoom does).
    void dispatchGeneral(ThreadMessage* message, bool withScale);
    // The output editor's and the geometric-correction editor's current group.
    void setCurrentOutputGroup(const unsigned int& id);
    // The group's size in pixels becomes the convertor's picture size.
    void pictureIsGroup();
    // The model editor's group becomes current and its editor space the convertor's (not
    // animated); the picture is the group.
    void followEditor(const TQOutputGroup* group, const TQEditorSpaceSettings& space);

    T_Held<GraphData> graphData_;
    T_Held<GraphOutputGroupData> group_;
    boost::intrusive_ptr<TQ::GPU::DisplaySettingsOutput> view_;
    uint32_t editorId_;
    unsigned category_;
    TQCoordinateConvertor convertor_;
    ::GPU::Matrix4x4 projection_;
    ::GPU::Vector2DF pixelSize_{0.0f, 0.0f};
    TQ::GPU::RenderTarget2D* msTarget_ = nullptr;      // one reference held
    TQ::GPU::RenderTarget2D* resolveTarget_ = nullptr; // one reference held
    bool resized_ = false;
    const wchar_t* targetFailure_ = L"GraphOutputEditorData: Failed to create rendertarget of size %d x %d";
};

} // namespace TQ
