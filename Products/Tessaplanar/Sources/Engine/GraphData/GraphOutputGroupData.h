#pragma once

#include "Model/TQOutputGroup.h"

#include "GraphData/GraphDataObject.h"
#include "VivAvev/Meshes/Meshes.h"

#include <map>
#include <memory>
#include <vector>

namespace TQ
{

class GraphData;
class GraphOutputData;
class GraphVirtualScreenData;
class TQSelectionController;
class TQSourceController;
class ThreadMessage;

// The render data of one output group: its render target (the group's canvas at its resolution),
// the render data of its virtual screens in z-order, its test screen and its selection flash.
// Follows the model through SyncWithModel and queued messages (engine frame, main thread).
class GraphOutputGroupData : public GraphDataObject
{
public:
    GraphOutputGroupData(const GraphDataInitParams& params, GraphData& graphData, TQOutputGroup& group,
                         TQSelectionController* selection);
    ~GraphOutputGroupData() override { GraphOutputGroupData::Destroy(); }
    void Destroy() override;

    void SyncWithModel();
    void SyncGroupDimensionsWithModel();
    void SyncGroupTestPattern();
    void DispatchMessage(ThreadMessage* message);
    void DispatchVirtualScreenMessage(ThreadMessage* message);
    void ProcessFrame(const double& time, const double& elapsed);
    void AddOutput(GraphOutputData& output);
    void RemoveOutput(GraphOutputData& output);
    GraphVirtualScreenData* getVirtualScreenOutput(uint32_t id) const;
    GraphVirtualScreenData* getVirtualScreenSampling(uint32_t id) const;
    GraphVirtualScreenData* addVirtualScreenOutput(TQVirtualScreen& screen);
    GraphVirtualScreenData* addVirtualScreenSampling(TQVirtualScreen& screen);
    void deleteVirtualScreenOutput(uint32_t id);
    void deleteVirtualScreenSampling(uint32_t id);
    void syncVirtualScreenOutputsZOrder(bool reset);
    void RenderZoneRegenerated();
    void SamplingEditorResize();
    void OutputEditorResize();
    void OutputGroupSelected();
    // The group's size as a label ("1920 x 1080 ") for the editors, made again only for a new size;
    // its two sprites follow the editors' pixel sizes.
    void generateGroupResolutionTexture();
    TQ::GPU::Texture2D* GetOutputGroupTestScreenTexture() const;
    ::GPU::Matrix4x4 OutputTransformation(unsigned int outputId) const;

    uint32_t GetId() const { return groupId_; }
    TQOutputGroup* GetGroup() const { return group_; }
    TQ::GPU::RenderTarget2D* GetRenderTarget() const { return renderTarget_; }
    const std::map<uint32_t, GraphOutputData*>& GetOutputs() const { return outputs_; }
    const std::vector<GraphVirtualScreenData*>& GetZOrder() const { return zOrder_; }
    const std::map<uint32_t, GraphVirtualScreenData*>& GetSamplings() const { return samplings_; }
    const std::map<uint32_t, GraphVirtualScreenData*>& GetOutputScreens() const { return outputScreens_; }
    VivAvev::MeshSprites* GetBorderSprites() const { return borderSprites_.get(); }
    float GetFlashValue() const { return flashValue_; }
    int32_t GetTestPatternMode() const { return testPatternMode_; }
    const ::GPU::Vector2DF& GetSize() const { return size_; }
    const ::GPU::Vector2DF& GetTexelSize() const { return texelSize_; }
    TQ::GPU::Texture2D* GetResolutionLabelTexture() const { return labelTexture_; }
    // The label at the top-right corner of the output editor's canvas; the sampling editor's sprite
    // ends at x 0 and is drawn moved by one canvas half.
    VivAvev::MeshSprites* GetOutputEditorLabelSprite() const { return outputLabel_.get(); }
    VivAvev::MeshSprites* GetSamplingEditorLabelSprite() const { return samplingLabel_.get(); }

    uint8_t present = 1; // the mirror's resynchronisation mark

private:
    void regenGroupSelectionBorder();
    // One label sprite from (x, 1) back by the label's size in the editor's pixels.
    void regenLabelSprite(std::unique_ptr<VivAvev::MeshSprites>& sprite, float x,
                          const ::GPU::Vector2DF& pixel);
    void syncVirtualScreens();

    uint32_t groupId_;
    std::map<uint32_t, GraphOutputData*> outputs_;    // one reference each
    TQ::GPU::RenderTarget2D* renderTarget_ = nullptr; // one reference held
    std::unique_ptr<VivAvev::MeshSprites> borderSprites_;
    float flashValue_ = 0.0f;
    std::map<uint32_t, GraphVirtualScreenData*> outputScreens_; // one reference each
    std::vector<GraphVirtualScreenData*> zOrder_;               // one reference each, or null
    std::map<uint32_t, GraphVirtualScreenData*> samplings_;     // one reference each
    int32_t testPatternMode_ = 0;
    int32_t testPatternRevision_ = -1;
    TQSourceController* testScreenController_ = nullptr; // one reference held
    TQOutputGroup* group_;                               // one reference held
    TQSelectionController* selection_;
    GraphData* graphData_; // one reference held
    ::GPU::Vector2DF texelSize_{0.0f, 0.0f};
    ::GPU::Vector2DF size_{1.0f, 1.0f};
    ::GPU::Vector2DF labelSize_{0.0f, 0.0f};
    TQ::GPU::Texture2D* labelTexture_ = nullptr; // one reference held
    std::unique_ptr<VivAvev::MeshSprites> outputLabel_;
    std::unique_ptr<VivAvev::MeshSprites> samplingLabel_;
};

} // namespace TQ
