#pragma once

#include "UI/ItemIDInfo.h"
#include "UI/TQUndoService.h"

#include "LibBase/System/FileSystem/Path.h"
#include "Model/VirtualScreen/Geometry/TQGeometry.h"
#include "Model/VirtualScreen/TQVirtualScreenOutput.h"

#include "GPU/Common/Rectangle.h"
#include "GPU/Common/Vector2DF.h"
#include "GPU/Common/Vector3DF.h"
#include "GPU/Common/VertexTypes.h"

#include <list>
#include <map>
#include <memory>
#include <vector>

class TQSelectionController;

namespace TQ
{
class SWGridObjectCoreData;
class TQMaskSourcePool;
class TQOutputGroup;
class TQOutputManager;
class TQVirtualScreen;
} // namespace TQ

// The undoable edits of a surface's geometry. Each is built when a gesture or an edit begins and
// holds both the state to apply (redo) and the state to restore (undo); running redo twice changes
// nothing more than running it once. The editors keep one as their pending command during a drag,
// call its redo on every move and push it when the gesture ends: the push's own redo then leaves the
// model as it is. Items are kept by id: a cached reference is used only until the first undo, after
// which every run looks the surface up again (so a surface deleted and brought back is found).
class VirtScreenCommand : public TQCommand
{
public:
    VirtScreenCommand(TQ::TQOutputManager& manager, TQSelectionController& selection);

protected:
    // The surface an item names: its cached reference when set, else its group's output side (kind
    // 2) or sampling side (kind 3) of that id; null when either is gone.
    TQ::TQVirtualScreen* lookUp(const ItemIDInfo& item, int kind) const;
    TQ::TQVirtualScreen* lookUp(const ItemIDInfo& item) const { return lookUp(item, item.itemType); }
    static void clearReferences(std::list<ItemIDInfo>& items);
    // The item of a surface's other side (its reference set); false when it has none.
    static bool partnerItem(TQ::TQVirtualScreen* vs, ItemIDInfo& partner);
    void recalcSelectionBoxes();

    // The document this command was made for (the push stamps the same one in outputManager).
    TQ::TQOutputManager& manager;
    TQSelectionController& selectionController;
};

// Moves surfaces. position is the whole displacement of the gesture, previousPosition the part
// already applied; redo applies the difference.
class VirtScreenMoveCommand : public VirtScreenCommand
{
public:
    VirtScreenMoveCommand(TQ::TQOutputManager& manager, TQSelectionController& selection, int kind);
    ~VirtScreenMoveCommand() override = default;
    void undo() override;
    void redo() override;
    int id() const override { return 65; }

    void SetVSPointerToNull() { clearReferences(items); }
    void move(const GPU::Vector2DF& displacement);

    GPU::Vector2DF position{0.0f, 0.0f};
    GPU::Vector2DF previousPosition{0.0f, 0.0f};
    int kind;
    std::list<ItemIDInfo> items;
};

// Maps surfaces from the selection's box before to its box after, each from its own box.
class VirtScreenResizeCommand : public VirtScreenCommand
{
public:
    VirtScreenResizeCommand(TQ::TQOutputManager& manager, TQSelectionController& selection, int kind);
    ~VirtScreenResizeCommand() override = default;
    void undo() override;
    void redo() override;
    int id() const override { return 66; }

    void SetVSPointerToNull() { clearReferences(items); }
    void resize(const GPU::Rectangle& from, const GPU::Rectangle& to, std::list<GPU::Rectangle>& boxes);
    void StartResize();

    GPU::Rectangle boxBefore{1.0f, 1.0f, 1.0f, 1.0f};
    GPU::Rectangle boxAfter{1.0f, 1.0f, 1.0f, 1.0f};
    std::list<ItemIDInfo> items;
    std::list<GPU::Rectangle> boxesBefore;
    std::list<GPU::Rectangle> boxesAfter;
    int kind;
};

// Sets the full width and height of rotated rectangles (their centres kept).
class VirtScreenSetWidthHeightCommand : public VirtScreenCommand
{
public:
    VirtScreenSetWidthHeightCommand(TQ::TQOutputManager& manager, TQSelectionController& selection, int kind);
    ~VirtScreenSetWidthHeightCommand() override = default;
    void undo() override;
    void redo() override;
    int id() const override { return 71; }

    void SetSize(const GPU::Vector2DF& oldSize, const GPU::Vector2DF& newSize);
    void Resize(const GPU::Vector2DF& size);

    GPU::Vector2DF newSize{0.0f, 0.0f};
    GPU::Vector2DF oldSize{0.0f, 0.0f};
    std::list<ItemIDInfo> items;
    int kind;
};

// Replaces the three corners of one triangle.
class VirtScreenTriangleModCommand : public VirtScreenCommand
{
public:
    VirtScreenTriangleModCommand(TQ::TQOutputManager& manager, TQSelectionController& selection);
    ~VirtScreenTriangleModCommand() override = default;
    void undo() override;
    void redo() override;
    int id() const override { return 67; }

    void SetVSPointerToNull() {}
    void modify(const GPU::Vector3DF* corners);

    GPU::Vector3DF oldCorners[3];
    GPU::Vector3DF newCorners[3];
    ItemIDInfo item;
};

// Replaces the box and angle of one rotated rectangle.
class VirtScreenRotRectangleModCommand : public VirtScreenCommand
{
public:
    VirtScreenRotRectangleModCommand(TQ::TQOutputManager& manager, TQSelectionController& selection);
    ~VirtScreenRotRectangleModCommand() override = default;
    void undo() override;
    void redo() override;
    int id() const override { return 68; }

    void SetVSPointerToNull() {}
    void modify(const GPU::Rectangle& box, const float& angle);

    float oldAngle = 0.0f;
    GPU::Rectangle oldBox{1.0f, 1.0f, 1.0f, 1.0f};
    float newAngle = 0.0f;
    GPU::Rectangle newBox{1.0f, 1.0f, 1.0f, 1.0f};
    ItemIDInfo item;
};

// Warp (rotated rectangle to grid) and unwarp (grid to rotated rectangle). What the surface was is
// saved at construction, so that undo gives back the exact grid or rectangle; a partner side of the
// same kind switches with it.
class VirtScreenModGeometryModifierCommand : public VirtScreenCommand
{
public:
    VirtScreenModGeometryModifierCommand(TQ::TQOutputManager& manager, TQSelectionController& selection,
                                         const ItemIDInfo& item, TQ::EVIRTSCREENTGEOMTYPE target,
                                         bool partner);
    ~VirtScreenModGeometryModifierCommand() override;
    void undo() override;
    void redo() override;
    int id() const override { return 70; }

    void transform(TQ::EVIRTSCREENTGEOMTYPE from, TQ::EVIRTSCREENTGEOMTYPE to);
    const VirtScreenModGeometryModifierCommand* GetPartnerCommand() const { return partner_.get(); }

private:
    TQ::EVIRTSCREENTGEOMTYPE kindBefore_ = TQ::EVIRTSCREENTGEOMTYPE_ROTRECTANGLE;
    TQ::EVIRTSCREENTGEOMTYPE target_;
    float savedAngle_ = 0.0f;
    GPU::Rectangle savedBox_{1.0f, 1.0f, 1.0f, 1.0f};
    std::vector<GPU::VERTEX_3P4C2T2T> savedVertices_;
    std::unique_ptr<TQ::SWGridObjectCoreData> savedGrid_;
    ItemIDInfo item_;
    std::unique_ptr<VirtScreenModGeometryModifierCommand> partner_;
};

// What a surface's mask was, for undo.
struct VirtScreenMaskSettings
{
    bool enabled = false;
    TQ::Path path;
    TQ::EVSMASKMODE mode = TQ::EVSMASKMODE_TRANSPARENT;
    bool inverted = false;
};

// Sets one or all of the masking options of output surfaces.
class VirtScreenMaskCommand : public VirtScreenCommand
{
public:
    enum Option
    {
        Option_All = 0,
        Option_Mode = 1,
        Option_Inversion = 2,
        Option_Image = 3,
        Option_Enabled = 4,
    };

    VirtScreenMaskCommand(TQ::TQOutputManager& manager, TQSelectionController& selection,
                          TQ::TQMaskSourcePool& pool);
    ~VirtScreenMaskCommand() override = default;
    void undo() override;
    void redo() override;
    int id() const override { return 72; }

    void SetVSPointerToNull() { clearReferences(items); }
    void storeCurrentMaskingOptions();
    void execute(bool restore);
    TQ::TQVirtualScreenOutput* GetVSOutput(const ItemIDInfo& item) const;

    VirtScreenMaskSettings settings;
    std::list<ItemIDInfo> items;
    int option = Option_All;
    std::list<VirtScreenMaskSettings> previous;

private:
    TQ::TQMaskSourcePool& pool_;
};

// Turns the selected surfaces about the mean of their centres (canvas proportions).
class VirtScreenRotateCommand : public VirtScreenCommand
{
public:
    VirtScreenRotateCommand(TQ::TQOutputManager& manager, TQSelectionController& selection,
                            const std::map<unsigned int, ItemIDInfo>& items, int kind);
    ~VirtScreenRotateCommand() override = default;
    void undo() override;
    void redo() override;
    int id() const override { return 331; }

    const GPU::Vector2DF& GetPivot() const { return pivot_; }

    float rotation = 0.0f;

private:
    // Puts a surface at a centre with an angle.
    void place(TQ::TQVirtualScreen& vs, const GPU::Vector2DF& centre, float angle);

    float boxAngle_ = 0.0f;
    std::map<unsigned int, ItemIDInfo> items_;
    // The surfaces found when built, with their centres and angles then.
    std::vector<unsigned int> ids_;
    std::vector<GPU::Vector2DF> centres_;
    std::vector<float> angles_;
    GPU::Vector2DF pivot_{0.0f, 0.0f};
    int kind_;
};

// One undo step for a geometry copied onto several surfaces (the sub-commands already applied).
class VirtScreenCopyCommands : public VirtScreenCommand
{
public:
    VirtScreenCopyCommands(TQ::TQOutputManager& manager, TQSelectionController& selection,
                           std::vector<VirtScreenCommand*> commands);
    ~VirtScreenCopyCommands() override;
    void undo() override;
    void redo() override;
    int id() const override { return 74; }

private:
    std::vector<VirtScreenCommand*> commands_;
};
