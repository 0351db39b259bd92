#pragma once

#include "Model/TQEditor.h"
#include "Model/TQOutputEditor.h"

#include "GraphData/GraphEditorData.h"
#include "VivAvev/Meshes/Meshes.h"

#include <memory>

namespace TQ
{

// The engine's copy of the output editor: its current group, rubber band and selection box with
// the meshes the output editor view draws, laid out in the editor's identity space.
class GraphOutputEditorData : public GraphEditorData
{
public:
    GraphOutputEditorData(const GraphDataInitParams& params, GraphData& graphData, TQOutputEditor& editor,
                          const boost::intrusive_ptr<TQ::GPU::DisplaySettingsOutput>& view);
    ~GraphOutputEditorData() override { GraphOutputEditorData::Destroy(); }
    void Destroy() override;
    void DispatchMessage(ThreadMessage* message) override;

    void SyncWithModel();
    void recalcEditorArea() override;
    void setRubberBand(const SRubberBand& band) override;
    void setSelectionAABB(const SRubberBand& box) override;

    const SRubberBand& GetRubberBand() const { return rubberBand_; }
    VivAvev::MeshLineSimple* GetRubberBandOutline() const { return bandOutline_.get(); }
    // Drawn by the group over its own picture, sized in the group's pixels.
    VivAvev::MeshLineSimple* GetRubberBandGroupOutline() const { return bandGroupOutline_.get(); }
    VivAvev::MeshSprites* GetRubberBandFill() const { return bandFill_.get(); }
    const SRubberBand& GetSelectionBox() const { return selectionBox_; }
    // The box's four edges, then the stick of the rotation handle.
    VivAvev::MeshLineSimple* GetSelectionLines() const { return selectionLines_.get(); }
    VivAvev::MeshSprites* GetSelectionHandles() const { return selectionHandles_.get(); }

private:
    TQOutputEditor* editor_; // not owned; read only by SyncWithModel
    SRubberBand rubberBand_;
    std::unique_ptr<VivAvev::MeshLineSimple> bandOutline_;
    std::unique_ptr<VivAvev::MeshLineSimple> bandGroupOutline_;
    std::unique_ptr<VivAvev::MeshSprites> bandFill_;
    SRubberBand selectionBox_;
    std::unique_ptr<VivAvev::MeshLineSimple> selectionLines_;
    std::unique_ptr<VivAvev::MeshSprites> selectionHandles_;
};

} // namespace TQ
