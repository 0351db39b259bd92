#pragma once

#include "UI/TQGeometryCommands.h"

#include "Model/VirtualScreen/Geometry/GeometryGrid/ControlPoints/SWControlPoints.h"
#include "Model/VirtualScreen/Geometry/GeometryGrid/SWGridObject.h"

#include <array>
#include <list>
#include <memory>
#include <vector>

namespace TQ
{
class SWGridObject;
class SWGridObjectCoreData;
class TQGeometryGrid;
} // namespace TQ

// The undoable edits of a warp-grid surface: structural changes of its control points, moves of
// control points and the fit of the grid to a new box. Structural changes keep the two sides of a
// pair in step through a partner command for the other side, run after the command's own step.

// Which segments of a control point a curve-type change touches: one slot, or all four. The slots
// are the point's segments towards the next row (0), the next column (1), the previous row (2) and
// the previous column (3).
enum GRID_ELEMENT_CTRP : int32_t
{
    GRID_ELEMENT_CTRP_SEG0 = 0,
    GRID_ELEMENT_CTRP_SEG1 = 1,
    GRID_ELEMENT_CTRP_SEG2 = 2,
    GRID_ELEMENT_CTRP_SEG3 = 3,
    GRID_ELEMENT_CTRP_ALL = 4,
};

// The segment of a control point in one of the four slots above (null when it has none there).
TQ::SWControlSegment* SegmentOfSlot(TQ::SWControlPoint& point, int slot);

// A change of a grid's structure. Undo puts back the whole grid as it was when the command was built.
class VirtScreenGridModCommand : public VirtScreenCommand
{
public:
    enum EVSGRIDCOMMAND : int32_t
    {
        EVSGRIDCOMMAND_NONE = 0,
        EVSGRIDCOMMAND_RESET = 1,
        EVSGRIDCOMMAND_ADD_COLUMN = 2,
        EVSGRIDCOMMAND_REMOVE_COLUMN = 3,
        EVSGRIDCOMMAND_ADD_ROW = 4,
        EVSGRIDCOMMAND_REMOVE_ROW = 5,
        EVSGRIDCOMMAND_SET_GRID = 6,
        EVSGRIDCOMMAND_ADD_ANYWHERE = 7,
        EVSGRIDCOMMAND_DELETE_POINTS = 8,
        EVSGRIDCOMMAND_SET_ALL_TYPES = 9,
        EVSGRIDCOMMAND_SET_POINT_TYPES = 10,
        EVSGRIDCOMMAND_COPY_GRID = 11,
    };
    // The segment type that leaves a segment as it is (operation 10).
    static constexpr int32_t kKeepSegmentType = 2;

    VirtScreenGridModCommand(TQ::TQOutputManager& manager, TQSelectionController& selection,
                             const ItemIDInfo& item, EVSGRIDCOMMAND operation, bool partner);
    ~VirtScreenGridModCommand() override;
    void undo() override;
    void redo() override;
    int id() const override { return 80; }

    void setControlPointIndexes(const std::list<ItemControlPointInfo>& points);
    void setCurveType(TQ::ECONTROLPOINTTYPE type);
    void setCurveSegType(TQ::ECONTROLPOINTTYPE type, int slot);
    void setGridElType(GRID_ELEMENT_CTRP selector);
    void setNewAnywhereControlPoints(const std::vector<TQ::SSWGRIDTEXCORESOLVE>& points);

    const VirtScreenGridModCommand* GetPartnerCommand() const { return partner_.get(); }
    EVSGRIDCOMMAND GetOperation() const { return operation_; }

    TQ::TQVirtualScreen* getVirtualScreen(ItemIDInfo& item) const;
    static TQ::TQGeometryGrid* getGridGeometry(TQ::TQVirtualScreen* vs);
    static TQ::SWGridObject* getGridObject(TQ::TQVirtualScreen* vs);

    // Set directly by their creators: the grid to install (operations 6 and 11) and the angles of
    // operation 11.
    std::unique_ptr<TQ::SWGridObjectCoreData> gridAfter;
    float angleBefore = 0.0f;
    float angleAfter = 0.0f;

private:
    std::unique_ptr<VirtScreenGridModCommand> partner_;
    EVSGRIDCOMMAND operation_;
    std::unique_ptr<TQ::SWGridObjectCoreData> gridBefore_;
    std::vector<TQ::SSWGRIDTEXCORESOLVE> newPoints_;
    GRID_ELEMENT_CTRP selector_ = GRID_ELEMENT_CTRP_ALL;
    TQ::ECONTROLPOINTTYPE curveType_ = TQ::ECONTROLPOINTTYPE_STRAIGHT;
    std::array<int32_t, 4> segmentTypes_{kKeepSegmentType, kKeepSegmentType, kKeepSegmentType,
                                         kKeepSegmentType};
    ItemIDInfo item_;
    std::list<ItemControlPointInfo> points_;
};

// Moves control points by a displacement: position is the whole displacement of the gesture,
// previousPosition the part already applied. With the link on, the other side's points move too.
class VirtScreenGridCtrpMoveCommand : public VirtScreenCommand
{
public:
    VirtScreenGridCtrpMoveCommand(TQ::TQOutputManager& manager, TQSelectionController& selection,
                                  const ItemIDInfo& item, bool partner);
    ~VirtScreenGridCtrpMoveCommand() override;
    void undo() override;
    void redo() override;
    int id() const override { return 81; }

    void setDiffPosition(const GPU::Vector2DF& position);
    void setDiffPrevPosition(const GPU::Vector2DF& position);
    void setControlPointList(const std::list<ItemControlPointInfo>& points);
    void move(const GPU::Vector2DF& displacement);

    const GPU::Vector2DF& GetPosition() const { return position_; }
    const GPU::Vector2DF& GetPreviousPosition() const { return previousPosition_; }
    const std::list<ItemControlPointInfo>& GetControlPoints() const { return points_; }
    const ItemIDInfo& GetItem() const { return item_; }
    TQ::TQVirtualScreen* getVirtualScreen() const { return lookUp(item_); }
    const VirtScreenGridCtrpMoveCommand* GetPartnerCommand() const { return partner_.get(); }

private:
    std::unique_ptr<VirtScreenGridCtrpMoveCommand> partner_;
    GPU::Vector2DF position_{0.0f, 0.0f};
    GPU::Vector2DF previousPosition_{0.0f, 0.0f};
    std::list<ItemControlPointInfo> points_;
    ItemIDInfo item_;
};

// One pointer event of a control-point drag by d from the press, through the command held in
// pending: the points are moved to d at each event; at the release pending is emptied and the
// command pushed when d is not zero (its previous offset then cleared, so that the undo stack's
// later redos move by the whole drag), else freed, the points back at the press.
void StepControlPointDrag(VirtScreenGridCtrpMoveCommand*& pending, bool release, const GPU::Vector2DF& d);

// Sets one coordinate of control points (the inspector's x and y boxes); undo gives every point its
// own previous position back.
class VirtScreenGridCtrpAbsoluteMoveCommand : public VirtScreenCommand
{
public:
    VirtScreenGridCtrpAbsoluteMoveCommand(TQ::TQOutputManager& manager, TQSelectionController& selection,
                                          const ItemIDInfo& item);
    ~VirtScreenGridCtrpAbsoluteMoveCommand() override = default;
    void undo() override;
    void redo() override;
    int id() const override { return 82; }

    void move(bool restore);

    int axis = 0; // 0 sets x, any other value y
    float value = 0.0f;
    std::list<ItemControlPointInfo> points;
    std::list<TQ::SWControlPoint> savedPoints;

private:
    ItemIDInfo item_;
};

// Fits a grid to a new box and angle.
class VirtScreenGridResizeCommand : public VirtScreenCommand
{
public:
    VirtScreenGridResizeCommand(TQ::TQOutputManager& manager, TQSelectionController& selection,
                                const ItemIDInfo& item);
    ~VirtScreenGridResizeCommand() override = default;
    void undo() override;
    void redo() override;
    int id() const override { return 85; }

    GPU::Vector2DF anchor{0.0f, 0.0f};
    GPU::Rectangle boxAfter{1.0f, 1.0f, 1.0f, 1.0f};
    float angleAfter = 0.0f;
    GPU::Rectangle boxBefore{1.0f, 1.0f, 1.0f, 1.0f};
    float angleBefore = 0.0f;

private:
    void apply(float angle, const GPU::Rectangle& box);

    ItemIDInfo item_;
};
