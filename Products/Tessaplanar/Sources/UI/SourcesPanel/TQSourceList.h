#pragma once

#include <QListWidget>

// The list of input sources in the browser, filled by the sources panel's controller.
class TQSourceList : public QListWidget
{
public:
    explicit TQSourceList(QWidget* parent = nullptr) : QListWidget(parent) {}
    QListWidgetItem* GetItemFromModelIndex(const QModelIndex& index) const { return itemFromIndex(index); }
};
