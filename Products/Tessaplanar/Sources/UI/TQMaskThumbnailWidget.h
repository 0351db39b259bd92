#pragma once

#include <QWidget>

// The 64 x 64 thumbnail of a surface's mask or a group's test pattern; its picture and click come
// with the inspectors.
class TQMaskThumbnailWidget : public QWidget
{
public:
    explicit TQMaskThumbnailWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags())
        : QWidget(parent, flags)
    {
    }
};
