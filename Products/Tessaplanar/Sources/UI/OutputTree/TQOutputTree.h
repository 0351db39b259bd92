#pragma once

#include "LibBase/Framework/Notifications/T_CallbackObserver.h"

#include <QPoint>
#include <QTreeWidget>

#include <string>

class OutputTreeItemDelegate;
class TQItemWidget;
class TQOutputTreeController;
namespace TQ
{
class TQOutputManager;
}

// The tree of output groups with their display outputs and surfaces. It mirrors the document:
// rows come and go with the model's notifications, and the user's gestures (row buttons, renames,
// the context menu, drags) go to the controller, which pushes commands. Sorted in descending order:
// closed groups first, then groups by name; outputs above surfaces, the front-most surface first.
class TQOutputTree : public QTreeWidget, public TQ::T_CallbackObserver<TQOutputTree>
{
public:
    explicit TQOutputTree(QWidget* parent = nullptr);
    ~TQOutputTree() override;

    int Init(TQ::TQOutputManager* manager, TQOutputTreeController* controller);

    TQItemWidget* AddNewGroup(unsigned int groupID);
    void DeleteGroup(unsigned int groupID);
    TQItemWidget* AddNewOutput(unsigned int outputID, const std::string& name, TQItemWidget* groupRow);
    void AddNewVirtualScreen(unsigned int vsID, TQItemWidget* groupRow);
    void DeleteVirtualScreen(unsigned int vsID);
    // The first row of that id (under the group of parentID when it is not 0); logs when none.
    TQItemWidget* GetItemWidget(unsigned int id, unsigned int parentID = 0) const;
    TQItemWidget* GetItemFromModelIndex(const QModelIndex& index) const;
    QModelIndex IndexOfRow(QTreeWidgetItem* row) const { return indexFromItem(row); }
    int GetOutputCount(unsigned int groupID) const;
    void CloseOutputGroup(unsigned int groupID, bool closed);

    void SelectVirtualScreen(unsigned int id);
    void ClearSelection();
    void SelectFirstOutputGroup();
    void SelectTreeItemAbove(unsigned int id);
    unsigned int GetTreeItemAbove(unsigned int id) const;
    // Makes the row current and selected without the lookup's log when there is none.
    bool SelectItem(unsigned int id);

    void ShowAllOutputItems(bool show);
    void UpdateShowAllOutputItems();
    void ExpandAllItems() { expandAll(); }
    void CollapseAllItems() { collapseAll(); }

    // What the delegate's buttons do.
    void ActiveOutputClicked(bool pressed, const QModelIndex& index);
    void EyeClicked(bool pressed, const QModelIndex& index);
    void LockClicked(bool pressed, const QModelIndex& index);
    void CloseClicked(bool state, const QModelIndex& index, int itemType);
    void AddSurfaceIconGroupClicked(const QModelIndex& index, bool isTriangle);

    void GroupManagerChanged(TQ::Observable&, TQ::ObservableData* data);
    void VirtualScreenManagementChanged(TQ::Observable&, TQ::ObservableData* data);
    void OutputManagementChanged(TQ::Observable&, TQ::ObservableData* data);
    void SyncGroupGPUNamesWithModel();
    void SyncVirtualScreens();
    void SyncZOrderWithModel(unsigned int groupID);

    // Drag marks.
    bool HasLastItemUnderMouse() const;
    TQItemWidget* GetLastItemUnderMouse() const { return lastItemUnderMouse; }
    void SetLastItemUnderMouse(QPoint position, TQItemWidget* row);
    void ClearLastItemUnderMouse();
    void ClearAllInsertionLines();
    // Starts a drag of the selected rows (all of one kind).
    void PerformDrag();

    OutputTreeItemDelegate* GetItemDelegate() const { return itemDelegate; }
    TQOutputTreeController* GetController() const { return controller; }
    TQ::TQOutputManager* GetOutputManager() const { return outputManager; }
    bool IsShowingAllOutputs() const { return showAllOutputs; }

    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    TQItemWidget* rowAt(const QPoint& position) const;
    TQItemWidget* findRow(unsigned int id, unsigned int parentID) const;
    void fillGroup(TQItemWidget* groupRow);
    void refreshGroupRow(unsigned int groupID);

    QPoint dragStartPosition;
    OutputTreeItemDelegate* itemDelegate = nullptr;
    TQ::TQOutputManager* outputManager = nullptr;
    TQOutputTreeController* controller = nullptr;
    TQItemWidget* lastItemUnderMouse = nullptr;
    QPoint lastItemPosition{-1, -1};
    bool showAllOutputs = false;
};
