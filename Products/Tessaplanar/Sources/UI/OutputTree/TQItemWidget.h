#pragma once

#include "LibBase/Framework/Notifications/T_CallbackObserver.h"

#include <QTreeWidgetItem>

#include <climits>
#include <string>

class TQOutputTree;
class TQOutputTreeController;

// What the output tree's rows keep as item data (column 0).
namespace OutputTreeRoles
{
enum : int
{
    KindRole = 1256, // 0 group, 1 virtual screen, 2 output
    NameRole = 1257,
    GpuNameRole = 1258,
    HiddenRole = 1260,
    LockedRole = 1261,
    ClosedRole = 1262,
    ConnectedRole = 1263,
};
enum : int
{
    Kind_Group = 0,
    Kind_VirtualScreen = 1,
    Kind_Output = 2,
};
} // namespace OutputTreeRoles

// One row of the output tree: the id of what it shows and the marks a drag draws on it. The rows
// have no display text; the delegate draws them from their item data.
class TQItemWidget : public QTreeWidgetItem
{
public:
    // A group row, made as a top-level item of the tree.
    explicit TQItemWidget(TQOutputTree* tree);
    // An output or surface row, inserted under its group's row afterwards.
    TQItemWidget();

    // Closed groups first, groups by name, surfaces by z index, then outputs above surfaces (the
    // tree sorts in descending order).
    bool operator<(const QTreeWidgetItem& other) const override;

    virtual void Init(TQOutputTreeController* c) { controller = c; }
    virtual void ShowOutput(bool) {}
    // The row's item type: 0 group, 1 output, 2 virtual screen.
    virtual int GetType() const = 0;
    // Stores the name (UTF-8) as the row's name and tool tip, unless it is the one already given.
    virtual void SetName(const std::string& name);

    const std::string& GetSavedName() const { return savedName; }
    std::string GetCurrentName() const;
    unsigned int GetId() const { return id; }
    int Kind() const;

    TQOutputTree* tree = nullptr;
    TQOutputTreeController* controller = nullptr;
    unsigned int id = 0;
    std::string savedName;
    bool updating = false;
    bool insertBelow = false;
    int zIndex = INT_MAX;
    bool showInsertionMark = false;
};

// The row of an output group. Follows the group's name, closed state and enabled state.
class GroupItemWidget : public TQItemWidget, public TQ::T_CallbackObserver<GroupItemWidget>
{
public:
    explicit GroupItemWidget(TQOutputTree* tree) : TQItemWidget(tree) {}
    void Init(unsigned int groupID, TQOutputTreeController* c);
    int GetType() const override { return 0; }

    void UpdateItemDescription(TQ::Observable&, TQ::ObservableData* data);
    void UpdateItemDisplayInfo(TQ::Observable&, TQ::ObservableData* data);

    TQOutputTreeController* groupController = nullptr;
    bool active = false;
    int outputCount = 0;
};

// The row of a display output of a group; hidden unless the tree shows outputs.
class SubItemOutputWidget : public TQItemWidget, public TQ::T_CallbackObserver<SubItemOutputWidget>
{
public:
    SubItemOutputWidget();
    void Init(unsigned int outputID, TQOutputTreeController* c);
    void ShowOutput(bool show) override { setHidden(!show); }
    int GetType() const override { return 1; }

    // Connection changes of the output; the group row follows whether all are connected.
    void UpdateOutputInfo(TQ::Observable&, TQ::ObservableData* data);
};

// The row of an output virtual screen.
class SubItemVirtualScreen : public TQItemWidget
{
public:
    void Init(unsigned int vsID, const std::string& name, TQOutputTreeController* c);
    int GetType() const override { return 2; }
};
