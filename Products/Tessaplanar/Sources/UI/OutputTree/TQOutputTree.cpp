#include "UI/OutputTree/TQOutputTree.h"

#include <QTreeWidgetItemIterator>

QTreeWidgetItem* TQOutputTree::find(unsigned int id) const
{
    for (QTreeWidgetItemIterator it(const_cast<TQOutputTree*>(this)); *it; ++it)
        if ((*it)->data(0, kIdRole).toUInt() == id)
            return *it;
    return nullptr;
}

bool TQOutputTree::SelectItem(unsigned int id)
{
    QTreeWidgetItem* item = find(id);
    if (!item)
        return false;
    setCurrentItem(item);
    item->setSelected(true);
    return true;
}

unsigned int TQOutputTree::GetItemAbove(unsigned int id) const
{
    QTreeWidgetItem* item = find(id);
    QTreeWidgetItem* above = item ? itemAbove(item) : nullptr;
    return above ? above->data(0, kIdRole).toUInt() : 0;
}
