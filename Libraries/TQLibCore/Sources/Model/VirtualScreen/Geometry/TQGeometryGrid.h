#pragma once

#include "Model/VirtualScreen/Geometry/TQGeometry.h"
#include "Model/VirtualScreen/Geometry/GeometryGrid/SWGridObject.h"

#include <memory>
#include <vector>

namespace TQ
{

class VirtScreenGridNotifier;

// A side whose shape is a warp grid. Keeps an oriented box around the control points with eight
// corner boxes and a rotation handle, and tells the group's grid observers about changes.
class TQGeometryGrid : public TQGeometry
{
public:
    TQGeometryGrid(ItemType itemType, GRIDTEXCOORDPOLICY policy0, GRIDTEXCOORDPOLICY policy1,
                   Vertices& vertices, const unsigned int& groupId, const unsigned int& virtualScreenId,
                   const GPU::Vector2DF& aspect, VirtScreenGridNotifier& notifier);
    ~TQGeometryGrid() override;

    bool IsInVSPolygon(const GPU::Vector2DF& point) const override;
    bool SnapToOuterEdge(const GPU::Vector3DF& point, const GPU::Vector2DF& window, float yScale,
                         float& distance, GPU::Vector3DF& snapped) const override;
    void RecalcAABB(GPU::Rectangle& out) const override;
    void GetRotatedAABB(GPU::Rectangle& out, const GPU::Vector2DF& centre, float angle) const override;
    void Resize(const GPU::Rectangle& oldBox, const GPU::Rectangle& newBox) override;
    virtual void SendControlPointSelectionUpdate() = 0;

    // What moving the virtual screen to another group changes here.
    void RebindOutputGroup(unsigned int groupId, VirtScreenGridNotifier& notifier);
    void setNewRectangle(float angle, const GPU::Rectangle& box);
    // Takes a box and angle as they are, leaving the control points where they are (an undo that
    // puts a saved grid back gives it its saved box too).
    void SetOrientedBox(float angle, const GPU::Rectangle& box);
    void ConstructGridFromRotRectangle(const Vertices& vertices, GPU::Rectangle box, float angle);
    void CalcOBBCornerBoxes();
    void calcRotationHandlePos();
    void SendGhostControlPointUpdate();

    SWGridObject* GetGridObject() { return grid_.get(); }
    const SWGridObject* GetGridObject() const { return grid_.get(); }
    const std::vector<GPU::Vector3DF>& GetCornerBoxes() const { return cornerBoxes3_; }
    const GPU::Vector3DF& GetRotationHandleBase() const { return rotationHandleBase_; }
    const GPU::Vector3DF& GetRotationHandleOffset() const { return rotationHandleOffset_; }
    const GPU::Vector2DF& GetBoxCentre() const { return boxCentre_; }
    const GPU::Vector2DF& GetBoxHalfSize() const { return boxHalf_; }
    unsigned int GetGroupId() const { return groupId_; }
    unsigned int GetVirtualScreenId() const { return virtualScreenId_; }

protected:
    void saveContent(tinyxml2::XMLElement* element) const override;
    bool restoreContent(const tinyxml2::XMLElement* element) override;
    void notify(int kind);
    void moveGrid(const GPU::Vector2DF& d, bool textureCoordinates);
    void placeCornerBoxes();

    std::unique_ptr<SWGridObject> grid_;
    std::vector<GPU::Vector3DF> cornerBoxes3_;
    GPU::Vector3DF rotationHandleBase_;
    GPU::Vector3DF rotationHandleOffset_;
    unsigned int groupId_;
    unsigned int virtualScreenId_;
    VirtScreenGridNotifier* notifier_;
    GPU::Vector2DF boxCentre_{1.0f, 1.0f};
    GPU::Vector2DF boxHalf_{1.0f, 1.0f};
};

} // namespace TQ
