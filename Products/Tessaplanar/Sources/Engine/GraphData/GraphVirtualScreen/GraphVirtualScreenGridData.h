#pragma once

#include "Model/VirtualScreen/Geometry/GeometryGrid/SWGridObjectCoreData.h"
#include "Model/VirtualScreen/TQVirtualScreen.h"

#include "EngineGPU.h"
#include "GraphData/GraphDataObject.h"
#include "VivAvev/Meshes/Meshes.h"

#include <memory>
#include <vector>

namespace TQ
{

class GraphVirtualScreenData;
class ThreadMessage;

// The warp grid of a grid screen as the engine keeps it: a copy of the control points, the ghost
// points, the line count, vertex-grid size and oriented box, and the decorations built from them —
// segment lines, control-point and ghost-point boxes, the oriented box with its nine boxes — for the
// editor and, for an output side while editing on the full-screen outputs, for those outputs. Does
// its work only for grid screens; runs in the engine's frame on the main thread.
class GraphVirtualScreenGridData
{
public:
    // One line of the segment lines: a border segment (or the centre cross) or an inner one.
    struct SegmentLine
    {
        ::GPU::Vector3DF a, b;
        bool border;
    };

    GraphVirtualScreenGridData(const GraphDataInitParams& params, EGRAPHVIRTSCREENTYPE side)
        : initParams_(params), side_(side)
    {
    }
    ~GraphVirtualScreenGridData();
    bool Init(GraphVirtualScreenData& owner);
    void SyncVirtualScreen();
    void DispatchMessage(ThreadMessage* message);
    // Every decoration again, sized by the owner's editor pixel size (and the full-screen one).
    void RegenerateEditorObjects();
    // The segments of the copy through the vertex grid V (W columns) with pixel size P: rows then
    // columns; on the full-screen outputs border segments move 2.5 pixels inward and get a white
    // line half a pixel outside them (in `inner`); the centre cross last when asked for.
    void BuildSegmentLines(const std::vector<::GPU::VERTEX_3P4C2T2T>& V, const ::GPU::Vector2DF& P,
                           bool fullScreen, bool centreCross, std::vector<SegmentLine>& segments,
                           std::vector<std::pair<::GPU::Vector3DF, ::GPU::Vector3DF>>& inner) const;
    void Destroy();

    const SWGridObjectCoreData* GetCoreData() const { return core_.get(); }
    int32_t GetLineCount() const { return lineCount_; }
    const ::GPU::Vector2DI& GetVertexGridSize() const { return vertexGridSize_; }
    const std::vector<::GPU::VERTEX_3P2T>& GetGhostPoints() const { return ghostPoints_; }
    const ::GPU::Vector2DF& GetBoxCentre() const { return boxCentre_; }

    // What the renderers draw. The box lines end with the orientation tick.
    VivAvev::MeshLineSimple* GetSegmentLines() const { return segments_.get(); }
    VivAvev::MeshLineSimple* GetFullScreenSegmentLines() const { return fullScreenSegments_.get(); }
    VivAvev::MeshLineSimple* GetFullScreenInnerLines() const { return fullScreenInner_.get(); }
    VivAvev::MeshLineSimple* GetBoxLines() const { return boxLines_.get(); }
    VivAvev::MeshSprites* GetBoxSprites() const { return boxSprites_.get(); }
    VivAvev::MeshSprites* GetControlPointSprites() const { return controlPoints_.get(); }
    VivAvev::MeshSprites* GetFullScreenControlPointSprites() const { return fullScreenControlPoints_.get(); }
    VivAvev::MeshSprites* GetGhostPointSprites() const { return ghosts_.get(); }
    VivAvev::MeshSprites* GetFullScreenGhostPointSprites() const { return fullScreenGhosts_.get(); }

private:
    void updateControlPoints();
    void updateGhostControlPoints();
    void updateControlPoints(const ::GPU::Vector2DF& P, std::unique_ptr<VivAvev::MeshSprites>& mesh);
    void updateGhostControlPoints(const ::GPU::Vector2DF& P, std::unique_ptr<VivAvev::MeshSprites>& mesh);
    void updateAABBCornerBoxes();
    void updateBoxLines();
    void updateSegmentLines(const ::GPU::Vector2DF& P, std::unique_ptr<VivAvev::MeshLineSimple>& segments,
                            std::unique_ptr<VivAvev::MeshLineSimple>* inner, bool fullScreen);
    void dropGhostMeshes();
    // An output side while editing on the full-screen outputs is on.
    bool fullScreenHere() const;

    GraphDataInitParams initParams_;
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
    std::unique_ptr<VivAvev::MeshSprites> controlPoints_, fullScreenControlPoints_, ghosts_,
        fullScreenGhosts_;
    std::unique_ptr<VivAvev::MeshLineSimple> segments_, fullScreenSegments_, fullScreenInner_, boxLines_;
    std::unique_ptr<VivAvev::MeshSprites> boxSprites_;
};

} // namespace TQ
