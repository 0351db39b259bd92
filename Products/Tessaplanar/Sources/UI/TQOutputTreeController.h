#pragma once

#include "LibBase/Framework/Notifications/T_CallbackObserver.h"

#include <QObject>
#include <QList>
#include <QPoint>

#include <list>

class QAction;
class QTreeWidgetItem;
class TQMainWindow;
class TQOutputTree;
class TQSelectionController;
namespace TQ
{
class TQOutputGroup;
class TQOutputManager;
} // namespace TQ

// Between the output tree and the rest of the program: keeps the tree's selection and the
// selection controller in step both ways, turns renames, row buttons and drops into commands (or
// direct model calls for visibility, lock and enabling), and builds the tree's context menu.
class TQOutputTreeController : public QObject, public TQ::T_CallbackObserver<TQOutputTreeController>
{
public:
    TQOutputTreeController() = default;
    ~TQOutputTreeController() override;

    int Init(TQMainWindow* window, TQOutputTree* tree, TQ::TQOutputManager* manager,
             TQSelectionController* selection);
    void DoConnect();

    void ItemSelectionChanged();
    void ItemDataChanged(QTreeWidgetItem* widgetItem, int col);

    void GroupEnableStateChanged(unsigned int groupId, bool enable);
    void VsVisibleStateChanged(unsigned int groupId, unsigned int surfaceId, bool pressed);
    void VsLockStateChanged(unsigned int groupId, unsigned int surfaceId, bool pressed);
    void VsCloseChanged(unsigned int groupId, unsigned int surfaceId);
    void GroupCloseChanged(unsigned int groupId, bool state);
    void AddSurfaceClicked(unsigned int groupId, bool isTriangle);
    bool ItemDroppedInGroup(int kind, unsigned int source, unsigned int dragged, unsigned int target);
    void MergeOutputGroups(const std::list<unsigned int>& groups, unsigned int target);
    void UnmergeOutputGroups(unsigned int groupId);
    void EjectOutput(unsigned int groupId, unsigned int outputId);
    void MoveVirtualScreenOrder(unsigned int groupId, unsigned int surfaceId, int from, int to);
    void MoveVirtualScreenGroup(unsigned int sourceGroup, std::list<unsigned int> ids,
                                unsigned int destinationGroup, int sourcePosition, int destinationPosition);
    void UpdateShowAllOutputItems();
    unsigned int GetOutputCount(unsigned int groupId) const;
    TQ::TQOutputGroup* GetOutputGroup(unsigned int groupId) const;

    // Builds the menu for the current selection; empty when none applies. `ContextMenuCalled` runs it.
    QList<QAction*> ContextMenuActions() const;
    void ContextMenuCalled(QPoint position);

    void ExternalItemSelectionChanged(TQ::Observable&, TQ::ObservableData* data);

private:
    TQ::TQOutputManager* outputManager = nullptr;
    TQOutputTree* tree = nullptr;
    TQSelectionController* selectionController = nullptr;
    TQMainWindow* mainWindow = nullptr;
    bool updating = false;
};
