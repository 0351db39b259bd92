#pragma once

#include "Model/VirtualScreen/TQVirtualScreenOutput.h"
#include "Model/VirtualScreen/TQVirtualScreenSampling.h"

#include "GraphData/GraphData.h"
#include "GraphData/GraphDataObject.h"
#include "VivAvev/Meshes/Meshes.h"
#include "GraphData/GraphVirtualScreen/GraphVirtualScreenGridData.h"

#include <memory>
#include <string>

namespace TQ
{

class GraphData;
class GraphOutputGroupData;
class ThreadMessage;
class TQSourceController;

// The engine's image of one side of one virtual screen: its mesh, its state flags, the picture a
// sampling side takes its image from, the mask of an output side and the decorations the editor
// views draw (outline, border, control boxes, name label). Reads the model only when it is
// synchronised (engine frame, main thread).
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
    // The editor decorations again, sized by the pixel size of the side's editor view.
    void RegenerateEditorObjects();
    void generateVSNameTexture();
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
    // The mesh the group's output draws a warp grid with: the triangles of only the rows and
    // columns its bends need at its size on the output (no vertex moved by more than a quarter
    // pixel) inside the grid's own outline, or the grid mesh itself when about as many are
    // needed. Made again when the vertices or the output's size change; the editors and the
    // document keep every vertex.
    VivAvev::MeshWithVertices* GetOutputDrawMesh();
    // How the output side's meshes read a picture on the group's output, the picture counting
    // `texelsPerUnit` texels per unit of texture coordinate; kept until the vertices, the group's
    // size or that scale change.
    const VivAvev::TextureFootprint& GetOutputFootprint(const ::GPU::Vector2DF& texelsPerUnit);
    const ::GPU::Rectangle& GetBoundingBox() const { return aabb_; }
    int32_t GetSelectedCornerBox() const { return selectedCornerBox_; }
    const std::string& GetName() const { return name_; }
    // The outline ends with the orientation tick: a renderer leaves it out by drawing one line fewer.
    VivAvev::MeshLineSimple* GetSelectionOutline() const { return editor_.outline.get(); }
    VivAvev::MeshLineSimple* GetBorder() const { return editor_.border.get(); }
    VivAvev::MeshSprites* GetCornerBoxes() const { return editor_.boxes.get(); }
    VivAvev::MeshSprites* GetEditorLabelSprite() const { return editor_.label.get(); }
    bool LabelFitsInEditor() const { return editor_.labelFits; }
    // The larger variants that an output side draws on the full-screen outputs while editing there;
    // built only while that option is on.
    VivAvev::MeshLineSimple* GetFullScreenSelectionOutline() const { return fullScreen_.outline.get(); }
    VivAvev::MeshLineSimple* GetFullScreenInnerLine() const { return fullScreen_.inner.get(); }
    VivAvev::MeshLineSimple* GetFullScreenBorder() const { return fullScreen_.border.get(); }
    VivAvev::MeshSprites* GetFullScreenCornerBoxes() const { return fullScreen_.boxes.get(); }
    VivAvev::MeshSprites* GetFullScreenLabelSprite() const { return fullScreen_.label.get(); }
    bool LabelFitsFullScreen() const { return fullScreen_.labelFits; }
    // The side's editor pixel size: one view pixel of its editor in canvas units.
    ::GPU::Vector2DF EditorPixelSize() const;
    // One pixel of the group's full-screen output in canvas units: twice the inverse resolution.
    ::GPU::Vector2DF FullScreenPixelSize() const;
    // An output side while editing on the full-screen outputs is on.
    bool EditsOnFullScreen() const;
    // The group's width over its height.
    float GroupAspect() const;
    const GraphData::GuiIcon& icon(int normal, int box) const;
    TQ::GPU::Texture2D* GetHighlightedNameTexture() const { return nameHighlighted_; }
    TQ::GPU::Texture2D* GetPlainNameTexture() const { return namePlain_; }

    // The edge normal of a -> b and (in `along`) its direction, each one pixel of `P` long.
    static ::GPU::Vector3DF getPerp(const ::GPU::Vector3DF& a, const ::GPU::Vector3DF& b,
                                    const ::GPU::Vector2DF& P, ::GPU::Vector3DF& along);

private:
    // One set of decorations: the editor's (no inner line) or the full-screen output's.
    struct Decorations
    {
        std::unique_ptr<VivAvev::MeshLineSimple> outline, inner, border;
        std::unique_ptr<VivAvev::MeshSprites> boxes, label;
        bool labelFits = false;
        void Drop();
    };
    // The outline of `edgeCount` edges (pairs of indices into V) with the centre cross and the
    // orientation tick on tickA - tickB when `tick`; the full-screen set is wider, moved inward and
    // has an inner line. Capacities: outline, inner line, border.
    void generateBorderLines(const ::GPU::Vector3DF* V, const int (*edges)[2], int edgeCount,
                             const ::GPU::Vector3DF& K, const ::GPU::Vector2DF& P, const ::GPU::Vector2DF& Pt,
                             bool fullScreen, bool tick, int tickA, int tickB, float tickLength,
                             const unsigned (&capacity)[3]);
    void generateRectangleBorderLines(const ::GPU::Vector3DF* V, const ::GPU::Vector3DF& K,
                                      const ::GPU::Vector2DF& P, const ::GPU::Vector2DF& Pt, bool fullScreen);
    void generateRectangleControlBoxes(const ::GPU::Vector3DF* V, const ::GPU::Vector2DF& P,
                                       const ::GPU::Vector2DF& Pt,
                                       std::unique_ptr<VivAvev::MeshSprites>& boxes);
    void generateTriangleBorderLines(const ::GPU::Vector3DF* V, const ::GPU::Vector3DF& K,
                                     const ::GPU::Vector2DF& P, const ::GPU::Vector2DF& Pt, bool fullScreen);
    void generateTriangleControlBoxes(const ::GPU::Vector3DF* V, const ::GPU::Vector2DF& P,
                                      const ::GPU::Vector2DF& Pt,
                                      std::unique_ptr<VivAvev::MeshSprites>& boxes);
    // The name label centred below K, its half size the texture's size in pixels of `half`.
    void generateLabel(const ::GPU::Vector3DF& K, const ::GPU::Vector2DF& half, float below,
                       Decorations& set);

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
    std::unique_ptr<VivAvev::MeshTriangles> outputMesh_; // null while the grid mesh is drawn itself
    ::GPU::Vector2DF outputMeshPixels_{0.0f, 0.0f};      // the output size it was made for; 0: made again
    VivAvev::TextureFootprint footprint_;
    ::GPU::Vector2DF footprintPixels_{0.0f, 0.0f}, footprintTexels_{0.0f, 0.0f}; // 0: measured again
    std::unique_ptr<VivAvev::MeshTriangles> triangleMesh_;
    std::unique_ptr<GraphVirtualScreenGridData> gridData_;
    ::GPU::Rectangle aabb_{1.0f, 1.0f, 1.0f, 1.0f};
    int32_t selectedCornerBox_ = -1;
    std::string name_;
    int32_t nameRevision_ = -1;
    TQ::GPU::Texture2D* nameHighlighted_ = nullptr; // one reference held
    TQ::GPU::Texture2D* namePlain_ = nullptr;       // one reference held
    Decorations editor_, fullScreen_;
};

} // namespace TQ
