#pragma once

#include "Model/TQEditor.h"
#include "Model/TQSamplingEditor.h"

#include "GraphData/GraphEditorData.h"
#include "GraphData/GraphVirtualScreen/GraphVirtualScreenData.h"
#include "VivAvev/Meshes/Meshes.h"

#include <memory>

namespace TQ
{

// The engine's copy of the sampling editor: the current sampling screen (and the one before it,
// shown while the new one's picture is not yet at full size), the picture size the view lays out
// (the group's in crop mode, else the canvas's), the show-all flag, and a rubber band, selection box
// and resolution label kept up to date although the view does not draw them.
class GraphSamplingEditorData : public GraphEditorData
{
public:
    GraphSamplingEditorData(const GraphDataInitParams& params, GraphData& graphData, TQSamplingEditor& editor,
                            const boost::intrusive_ptr<TQ::GPU::DisplaySettingsOutput>& view);
    ~GraphSamplingEditorData() override { GraphSamplingEditorData::Destroy(); }
    void Destroy() override;
    void DispatchMessage(ThreadMessage* message) override;

    void SyncWithModel();
    void SyncSelectionWithModel();
    void setCurrentSamplingVirtualScreen(const unsigned int& group, const unsigned int& sampling,
                                         const unsigned int& output);
    void updateSamplingPixelDimensions();
    void recalcEditorArea() override;
    // The crop-mode option changed: the picture size and the layout follow.
    void SamplingEditorModeChange();
    void setRubberBand(const SRubberBand& band) override;
    void setSelectionAABB(const SRubberBand& box) override;
    void generateSamplingResolutionTexture();

    GraphVirtualScreenData* GetCurrentScreen() const { return current_.get(); }
    GraphVirtualScreenData* GetPreviousScreen() const { return previous_.get(); }
    bool IsShowingAll() const { return showAll_; }
    const ::GPU::Vector2DI& GetCanvasPixelSize() const { return canvasPixelSize_; }
    const ::GPU::Vector2DF& GetGroupPixelSize() const { return groupPixelSize_; }
    const SRubberBand& GetRubberBand() const { return rubberBand_; }
    const SRubberBand& GetSelectionBox() const { return selectionBox_; }
    TQ::GPU::Texture2D* GetResolutionLabelTexture() const { return labelTexture_; }
    VivAvev::MeshSprites* GetResolutionLabelSprite() const { return labelSprite_.get(); }

private:
    TQSamplingEditor* editor_; // not owned; read only by the synchronisations
    T_Held<GraphVirtualScreenData> current_;
    T_Held<GraphVirtualScreenData> previous_;
    SRubberBand rubberBand_;
    std::unique_ptr<VivAvev::MeshLineSimple> bandOutline_;
    std::unique_ptr<VivAvev::MeshSprites> bandFill_;
    SRubberBand selectionBox_;
    std::unique_ptr<VivAvev::MeshLineSimple> boxLines_;
    std::unique_ptr<VivAvev::MeshSprites> boxHandles_;
    TQ::GPU::Texture2D* labelTexture_ = nullptr; // one reference held
    std::unique_ptr<VivAvev::MeshSprites> labelSprite_;
    ::GPU::Vector2DI canvasPixelSize_{1, 1};
    ::GPU::Vector2DF groupPixelSize_{1.0f, 1.0f};
    bool showAll_ = false;
};

} // namespace TQ
