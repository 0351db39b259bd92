#pragma once

#include "Model/VirtualScreen/TQVirtualScreenOutput.h"
#include "Model/VirtualScreen/TQVirtualScreenSampling.h"

#include "GraphData/GraphDataObject.h"
#include "VivAvev/Meshes/Meshes.h"
#include "GraphData/GraphVirtualScreen/GraphVirtualScreenGridData.h"

#include <memory>

namespace TQ
{

class GraphData;
class GraphOutputGroupData;
class ThreadMessage;
class TQSourceController;

// The engine's image of one side of one virtual screen: its mesh, its state flags, the picture a
// sampling side takes its image from and the mask of an output side. Reads the model only when it
// is synchronised (engine frame, main thread).
class GraphVirtualScreenData : public GraphDataObject
{
public:
    GraphVirtualScreenData(const GraphDataInitParams& params, GraphData& graphData,
                           GraphOutputGroupData& group, TQVirtualScreen& screen);
    ~GraphVirtualScreenData() override { GraphVirtualScreenData::Destroy(); }
    void Destroy() override;

    void SyncVirtualScreen();
    void SyncVirtualScreenMask();
    void SyncVirtualScreenRenderZone();
    void RegenerateEditorObjects() {}
    void ReCreate();
    void GeometryDestroy();
    void DispatchMessage(ThreadMessage* message);
    void ProcessFrame(const double& time, const double& elapsed);

    void SetPartner(GraphVirtualScreenData* partner) { partner_ = partner; }
    GraphVirtualScreenData* GetPartner() const { return partner_; }
    // Without an added reference; the held one goes when the next texture comes or at Destroy.
    void SetSamplingTexture(TQ::GPU::Texture2D* texture);
    TQ::GPU::Texture2D* GetSamplingTexture() const { return samplingTexture_; }
    TQ::GPU::Texture2D* GetMaskTexture() const;
    // Selecting an unselected screen starts its flash when the full-screen selection option is on.
    void SetSelected(bool selected);
    void SetSoleSelection(bool sole) { soleSelection_ = sole; }
    void SetRemoved(bool removed) { removed_ = removed; }

    uint32_t GetId() const { return id_; }
    uint32_t GetGroupId() const { return groupId_; }
    EGRAPHVIRTSCREENTYPE GetSide() const { return side_; }
    EVIRTSCREENTGEOMTYPE GetKind() const { return kind_; }
    TQVirtualScreen* GetScreen() const { return screen_; }
    bool IsSelected() const { return selected_; }
    bool IsSoleSelection() const { return soleSelection_; }
    bool IsRemoved() const { return removed_; }
    bool IsVisible() const { return visible_; }
    bool IsLocked() const { return locked_; }
    float GetFlashLevel() const { return flashLevel_; }
    bool HasMask() const { return maskEnabled_ && GetMaskTexture() != nullptr; }
    bool IsMaskInverted() const { return maskInverted_; }
    int32_t GetMaskMode() const { return maskMode_; }
    const STQVirtualScreenSamplingRenderZoneInfo& GetRenderZoneInfo() const { return renderZone_; }
    VivAvev::MeshGrid* GetGridMesh() const { return gridMesh_.get(); }
    VivAvev::MeshTriangles* GetTriangleMesh() const { return triangleMesh_.get(); }
    GraphVirtualScreenGridData* GetGridData() const { return gridData_.get(); }
    ::GPU::Vector2DI GetGridMeshSize() const { return gridMeshSize_; }

private:
    GraphData* graphData_;        // not referenced: the mirror outlives its data objects
    GraphOutputGroupData* group_; // not referenced: the group destroys its screens first
    TQVirtualScreen* screen_;     // one reference held
    GraphVirtualScreenData* partner_ = nullptr;
    uint32_t id_;
    uint32_t groupId_;
    EGRAPHVIRTSCREENTYPE side_;
    EVIRTSCREENTGEOMTYPE kind_;
    bool selected_ = false, soleSelection_ = false, removed_ = false, visible_ = true, locked_ = false;
    float flashLevel_ = 0.0f;
    bool maskEnabled_ = false, maskInverted_ = false;
    int32_t maskMode_ = 0;
    int32_t maskRevision_ = -1;
    int32_t renderZoneRevision_ = -1;
    TQSourceController* maskController_ = nullptr;  // one reference held
    TQ::GPU::Texture2D* samplingTexture_ = nullptr; // one reference held
    STQVirtualScreenSamplingRenderZoneInfo renderZone_;
    std::unique_ptr<VivAvev::MeshGrid> gridMesh_;
    ::GPU::Vector2DI gridMeshSize_{0, 0};
    std::unique_ptr<VivAvev::MeshTriangles> triangleMesh_;
    std::unique_ptr<GraphVirtualScreenGridData> gridData_;
};

} // namespace TQ
