#pragma once

#include "Framework/T_Singleton.h"
#include "Graph/Base/Graph.h"
#include "Graph/RUDPreviewElements.h"

// The source previewer's render graph, run by the engine thread right after the main graph: the
// previewed visual (source element), the second visual of a transition or a cell's background
// (second-source element), the effect, a cell's colour and mask, and the blender whose output the
// preview window shows. Each frame it takes the UI's record under the previewer lock only to copy
// it; while the previewer is stopped it costs nothing, and leaving play or pause returns its
// controllers and processors once. Engine thread; the UI's record is set before the engine starts.
class RUDPreviewGraph : public Graph, public T_Singleton<RUDPreviewGraph>
{
public:
    RUDPreviewGraph();
    ~RUDPreviewGraph() override;

    // The previewer's record (null: the graph stays idle).
    void SetPreviewerData(PreviewerData* ui) { context_.ui = ui; }
    // The state of this frame (0 nothing loaded, 1 stopped, 2 playing, 3 paused).
    int ProcessFrame();
    RUDSharedBitmapPin* GetOutput() const { return blender_->GetPinOut(); }
    // Whether the last frame ran the elements (the output is then worth showing).
    bool IsActive() const { return active_; }
    // Whether the previewed visual has an alpha channel.
    bool HasAlpha() const;

    PreviewerData& GetData() { return context_.data; }
    RUDPreviewSourceElement* GetSourceElement() const { return source_; }
    RUDPreviewExtraSourceForTransitionElement* GetSecondSourceElement() const { return second_; }
    RUDPreviewEffectElement* GetEffectElement() const { return effect_; }
    RUDPreviewMaskingElement* GetMaskingElement() const { return masking_; }
    RUDPreviewBlenderElement* GetBlenderElement() const { return blender_; }

private:
    RUDPreviewContext context_;
    RUDPreviewSourceElement* source_;
    RUDPreviewExtraSourceForTransitionElement* second_;
    RUDPreviewEffectElement* effect_;
    RUDPreviewMaskingElement* masking_;
    RUDPreviewBlenderElement* blender_;
    bool active_ = false;
    int state_ = 0;
    int previousState_ = 0;
};
