#pragma once

#include "Model/VirtualScreen/Geometry/TQGeometry.h"

#include "GPU/Common/Rectangle.h"
#include "GPU/Common/Vector2DF.h"

#include <cstdint>
#include <memory>
#include <string>

namespace TQ
{

class TQOutputGroup;
class VSManagementNotifier;
class VirtScreenGridNotifier;

enum EGRAPHVIRTSCREENTYPE : int32_t
{
    EGRAPHVIRTSCREENTYPE_SAMPLING = 0,
    EGRAPHVIRTSCREENTYPE_OUTPUT = 1,
};

struct TQVirtualScreenCommonParameters
{
    bool useHighQualityRendering = false;
};

// One side of a virtual-screen pair: its shape (a geometry of one of four kinds over the screen's
// vertex array), name, visibility and lock, bounding box and selected corner box. Reference counted
// (plain counts, main thread); the two sides of a pair hold each other until Destroy breaks the cycle.
class TQVirtualScreen : public Persistent
{
public:
    static constexpr uint32_t kMaxNameBytes = 127;

    TQVirtualScreen(TQOutputGroup& group, uint32_t id, EGRAPHVIRTSCREENTYPE side, EVIRTSCREENTGEOMTYPE kind,
                    const GPU::Vector2DF& aspect, VSManagementNotifier& notifier,
                    VirtScreenGridNotifier& gridNotifier);
    ~TQVirtualScreen() override;

    virtual int AddRef() { return ++refCount_; }
    int Release();
    virtual void Create() = 0;
    virtual void Destroy();
    virtual void Remove(bool removed) = 0;
    virtual void SetName(const std::string& name, bool notify) = 0;
    virtual void ModifyOutputGroup(TQOutputGroup& group);
    virtual void SetVisible(bool visible, bool notify) = 0;
    virtual void SetLocked(bool locked, bool notify) = 0;
    virtual void Reconstruct(bool notify) = 0;
    virtual void Move(const GPU::Vector2DF& delta, bool notify) = 0;
    virtual void Resize(const GPU::Rectangle& box, bool notify) = 0;
    virtual void AspectRatioHasChanged(const GPU::Vector2DF& aspect, bool notify);
    bool ChangeGeometryModifier(EVIRTSCREENTGEOMTYPE kind, bool notify);
    virtual TQVirtualScreenCommonParameters* GetCommonParameters() = 0;
    virtual void StartResize() {}

    void RecalcAABB();
    void reconstructVirtualScreen();

    bool IsInAABB(const GPU::Vector2DF& point) const;
    bool IsInAABB(const GPU::Vector2DF& point, const GPU::Vector2DF& margin) const;
    // True when the screen's box lies inside the rectangle (widened by the margin).
    bool IsAABBContainedIn(const GPU::Rectangle& r) const;
    bool IsAABBContainedIn(const GPU::Rectangle& r, const GPU::Vector2DF& margin) const;
    bool IsInVSPolygon(const GPU::Vector2DF& point) const;
    bool SnapToOuterEdge(const GPU::Vector3DF& point, const GPU::Vector2DF& radius, float maxDistance,
                         float& distance, GPU::Vector3DF& snapped) const;
    void GetCenter(GPU::Vector2DF& centre) const;

    void SetSelectedCornerBox(int index, bool notify);
    void SelectNextCornerBox(bool notify);
    void SelectNextCornerBoxUp(bool notify);
    void SelectNextCornerBoxDown(bool notify);
    void SelectNextCornerBoxLeft(bool notify);
    void SelectNextCornerBoxRight(bool notify);
    void sendSelectedCornerBoxUpdate();

    void SetUseHighQualityRendering(bool on);
    bool GetUseHighQualityRendering();

    const TQGeometry::Vertices& GetVertices() const { return vertices_; }
    const std::string& GetName() const { return name_; }
    int32_t GetNameRevision() const { return nameRevision_; }
    uint32_t GetId() const { return id_; }
    uint32_t GetGroupId() const { return groupId_; }
    EGRAPHVIRTSCREENTYPE GetSide() const { return side_; }
    EVIRTSCREENTGEOMTYPE GetKind() const { return kind_; }
    TQGeometry* GetGeometry() const { return geometry_.get(); }
    bool IsVisible() const { return visible_; }
    bool IsLocked() const { return locked_; }
    bool IsRemoved() const { return removed_; }
    int GetSelectedCornerBox() const { return selectedCornerBox_; }
    const GPU::Rectangle& GetAABB() const { return aabb_; }
    const GPU::Vector2DF& GetAspect() const { return aspect_; }
    TQOutputGroup* GetGroup() const { return group_; }
    int GetRefCount() const { return refCount_; }

    // The stored text of a geometry kind; a plain rectangle is "Rectangle".
    static const char* GeometryKindName(EVIRTSCREENTGEOMTYPE kind);

protected:
    // Stores the name cut to whole characters; false when nothing changed.
    bool storeName(const std::string& name);
    void notify(int32_t kind, uint32_t outputId, uint32_t samplingId);
    void saveCommon(tinyxml2::XMLElement* element) const;
    // Name, lock, visibility and geometry of a stored side.
    bool restoreCommon(const tinyxml2::XMLElement* element);
    void moveSelection(const int (&table)[10], const int (&triangle)[4], bool keepOther, bool notify);

    TQGeometry::Vertices vertices_;
    std::string name_;
    int32_t nameRevision_ = 1;
    uint32_t id_;
    uint32_t groupId_;
    EGRAPHVIRTSCREENTYPE side_;
    EVIRTSCREENTGEOMTYPE kind_;
    std::unique_ptr<TQGeometry> geometry_;
    bool visible_ = true;
    bool locked_ = false;
    bool removed_ = false;
    int selectedCornerBox_ = -1;
    GPU::Rectangle aabb_{1.0f, 1.0f, 1.0f, 1.0f};
    VSManagementNotifier* notifier_;
    VirtScreenGridNotifier* gridNotifier_;
    TQOutputGroup* group_;
    GPU::Vector2DF aspect_;
    int refCount_ = 1;
    // Whether the screen still holds its id: a destroyed screen has left the document, even while the
    // engine still holds a reference to it.
    bool holdsId_ = true;
};

} // namespace TQ
