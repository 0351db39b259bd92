#pragma once

#include "Model/TQSamplingEditor.h"

#include "GraphData/GraphEditorData.h"

namespace TQ
{

// The engine's copy of the geometric-correction editor: it follows the output editor's group and
// its own editor space. No view draws it.
class GraphGeomCorrectionEditorData : public GraphEditorData
{
public:
    GraphGeomCorrectionEditorData(const GraphDataInitParams& params, GraphData& graphData,
                                  TQGeometricCorrectionEditor& editor,
                                  const boost::intrusive_ptr<TQ::GPU::DisplaySettingsOutput>& view);
    ~GraphGeomCorrectionEditorData() override { GraphGeomCorrectionEditorData::Destroy(); }
    void Destroy() override;
    void DispatchMessage(ThreadMessage* message) override;
    void SyncWithModel();
    // Nothing to draw into: no render targets.
    void RegenMultiSampledData() override {}

private:
    TQGeometricCorrectionEditor* editor_; // not owned; read only by SyncWithModel
};

} // namespace TQ
