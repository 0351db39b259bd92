/*
 * A Qt widget covered by a native child window that follows its size and supplies the handle a
 * renderer draws to. Both widgets turn off Qt's own background handling, so Qt does not paint over
 * what the renderer has drawn.
 */
#include "VivAvev/DisplaySettingsOutputGenerator/QtRendererWidget.h"

#include <QMouseEvent>
#include <QPainter>

namespace VivAvev
{

namespace
{

void nativeAttributes(QWidget* w)
{
    w->setAutoFillBackground(false);
    w->setAttribute(Qt::WA_StaticContents, true);
    w->setAttribute(Qt::WA_OpaquePaintEvent, true);
    w->setAttribute(Qt::WA_NoSystemBackground, true);
    w->setAttribute(Qt::WA_PaintOnScreen, true);
    w->setAttribute(Qt::WA_MouseTracking, true);
}

} // namespace

ZelNativeViewContainer::ZelNativeViewContainer(QWidget* parent) : QWidget(parent)
{
    // Only this widget gets a native window; the second attribute keeps Qt from making its
    // ancestors native too.
    setAttribute(Qt::WA_NativeWindow, true);
    setAttribute(Qt::WA_DontCreateNativeAncestors, true);
    nativeAttributes(this);
}

void ZelNativeViewContainer::mousePressEvent(QMouseEvent* event)
{
    event->ignore();
}
void ZelNativeViewContainer::mouseReleaseEvent(QMouseEvent* event)
{
    event->ignore();
}
void ZelNativeViewContainer::mouseMoveEvent(QMouseEvent* event)
{
    event->ignore();
}
void ZelNativeViewContainer::dragEnterEvent(QDragEnterEvent* event)
{
    event->ignore();
}
void ZelNativeViewContainer::dropEvent(QDropEvent* event)
{
    event->ignore();
}

QtRendererWidget::QtRendererWidget(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    nativeAttributes(this);
    backgroundColour = QColor(0, 0, 0, 255);
    container_ = new ZelNativeViewContainer(this);
    container_->setGeometry(0, 0, width(), height());
}

QtRendererWidget::~QtRendererWidget()
{
    // Deleting a child removes it from its parent's list, so the QWidget destructor does not
    // delete it again.
    delete container_;
    container_ = nullptr;
}

unsigned long QtRendererWidget::GetNativeView() const
{
    // winId makes the native window if there is none yet, so even this const getter can create
    // one.
    return container_ ? static_cast<unsigned long>(container_->winId()) : 0;
}

void QtRendererWidget::paintEvent(QPaintEvent*)
{
    if (skipBackgroundPainting)
        return;
    QPainter painter(this);
    painter.setBrush(QBrush(backgroundColour));
    painter.drawRect(QRect(QPoint(-1, -1), QPoint(width() + 2, height() + 2)));
}

void QtRendererWidget::resizeEvent(QResizeEvent*)
{
    if (container_)
        container_->setGeometry(0, 0, width(), height());
}

} // namespace VivAvev
