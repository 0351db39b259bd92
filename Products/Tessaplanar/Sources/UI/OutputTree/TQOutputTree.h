#pragma once

#include "LibBase/Framework/Notifications/T_CallbackObserver.h"

#include <QTreeWidget>

class TQOutputTreeController;
namespace TQ
{
class TQOutputManager;
}

// The tree of output groups, their displays and their surfaces. Its rows, delegate and drag and
// drop come with the output tree; until then it offers the calls the window makes.
class TQOutputTree : public QTreeWidget, public TQ::T_CallbackObserver<TQOutputTree>
{
public:
    explicit TQOutputTree(QWidget* parent = nullptr) : QTreeWidget(parent) {}

    void Init(TQ::TQOutputManager* manager, TQOutputTreeController* controller)
    {
        manager_ = manager;
        controller_ = controller;
    }
    void ExpandAllItems() { expandAll(); }
    void CollapseAllItems() { collapseAll(); }
    void ShowAllOutputItems(bool show) { showAllOutputs_ = show; }
    // Selects the row of the item with this id; false when there is none.
    bool SelectItem(unsigned int id);
    bool SelectVirtualScreen(unsigned int id) { return SelectItem(id); }
    // The id of the row above the item's, 0 when none.
    unsigned int GetItemAbove(unsigned int id) const;

    // Rows keep their item's id under this role.
    static constexpr int kIdRole = Qt::UserRole + 1;

private:
    QTreeWidgetItem* find(unsigned int id) const;

    TQ::TQOutputManager* manager_ = nullptr;
    TQOutputTreeController* controller_ = nullptr;
    bool showAllOutputs_ = false;
};
