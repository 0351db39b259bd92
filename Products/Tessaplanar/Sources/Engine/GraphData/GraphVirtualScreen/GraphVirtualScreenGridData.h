#pragma once

#include "Model/VirtualScreen/Geometry/GeometryGrid/SWGridObjectCoreData.h"
#include "Model/VirtualScreen/TQVirtualScreen.h"

#include "EngineGPU.h"
#include "VivAvev/Meshes/Meshes.h"

#include <memory>
#include <vector>

namespace TQ
{

class GraphVirtualScreenData;
class ThreadMessage;

// The warp grid of a grid screen as the engine keeps it: a copy of the control points, the line
// count and vertex-grid size, and the segment lines built from the screen's grid mesh. Does its work
// only for grid screens.
class GraphVirtualScreenGridData
{
public:
    explicit GraphVirtualScreenGridData(EGRAPHVIRTSCREENTYPE side) : side_(side) {}
    ~GraphVirtualScreenGridData();
    bool Init(GraphVirtualScreenData& owner);
    void SyncVirtualScreen();
    void DispatchMessage(ThreadMessage* message);
    // The segments of the copy through the vertex grid V (W columns) with pixel size P: rows then
    // columns, border segments moved by `offset` along their inward normal, the centre cross last
    // when asked for. Appends to `lines` as pairs of points.
    void BuildSegmentLines(const std::vector<::GPU::VERTEX_3P4C2T2T>& V, const ::GPU::Vector2DF& P,
                           bool borderOffset, bool centreCross,
                           std::vector<std::pair<::GPU::Vector3DF, ::GPU::Vector3DF>>& border,
                           std::vector<std::pair<::GPU::Vector3DF, ::GPU::Vector3DF>>& inner) const;
    void Destroy();

    const SWGridObjectCoreData* GetCoreData() const { return core_.get(); }
    int32_t GetLineCount() const { return lineCount_; }
    const ::GPU::Vector2DI& GetVertexGridSize() const { return vertexGridSize_; }
    const std::vector<::GPU::VERTEX_3P2T>& GetGhostPoints() const { return ghostPoints_; }
    const ::GPU::Vector2DF& GetBoxCentre() const { return boxCentre_; }

private:
    GraphVirtualScreenData* owner_ = nullptr;
    TQVirtualScreen* screen_ = nullptr; // one reference held
    std::unique_ptr<SWGridObjectCoreData> core_ = std::make_unique<SWGridObjectCoreData>();
    int32_t lineCount_ = 0;
    ::GPU::Vector2DI vertexGridSize_{0, 0};
    std::vector<::GPU::VERTEX_3P2T> ghostPoints_;
    std::vector<::GPU::Vector3DF> boxPoints_;
    ::GPU::Vector2DF boxCentre_{1.0f, 1.0f};
    ::GPU::Vector2DF boxHalfSize_{1.0f, 1.0f};
    EGRAPHVIRTSCREENTYPE side_;
};

} // namespace TQ
