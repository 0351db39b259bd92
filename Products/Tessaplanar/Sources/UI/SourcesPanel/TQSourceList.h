#pragma once

#include <QListWidget>

// The list of input sources in the browser. Its rows, thumbnails and drags come with the sources
// panel; until then it is the form's plain list.
class TQSourceList : public QListWidget
{
public:
    explicit TQSourceList(QWidget* parent = nullptr) : QListWidget(parent) {}
};
