/*
 * Paints a copied mask picture unscaled from the top left corner, or a filled square when there is
 * none, and turns left and right button releases into signals.
 */
#include "UI/TQMaskThumbnailWidget.h"

#include <QMouseEvent>
#include <QPainter>

TQMaskThumbnailWidget::TQMaskThumbnailWidget(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags)
{
}

void TQMaskThumbnailWidget::SetThumbNail(const QImage* picture)
{
    if (picture)
    {
        // Deep copy, so later changes to the caller's pixels don't reach the widget.
        image = picture->copy();
        hasImage = true;
    }
    else
        hasImage = false;
    update();
}

void TQMaskThumbnailWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (hasImage)
    {
        painter.drawImage(QPoint(0, 0), image);
        return;
    }
    painter.setBrush(emptyColour);
    // QRect includes both corner points, so 0 to 63 gives a size of 64 by 64.
    painter.drawRect(QRect(QPoint(0, 0), QPoint(63, 63)));
}

void TQMaskThumbnailWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
    else if (event->button() == Qt::RightButton)
        emit rightclicked();
}
