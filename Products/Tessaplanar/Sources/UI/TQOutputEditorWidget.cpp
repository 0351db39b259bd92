/*
 * Passes the view's input to a TQOutputEditorController, which does all the work. Init binds the
 * editor and registers the widget, and Destroy, also run by the destructor, undoes the
 * registration. In between, each mouse, wheel, key, enter and leave event goes straight to the
 * controller, and without one it is dropped. Tab is taken out earlier, in event(), because it
 * needs its own path and its held state is kept here.
 */
#include "UI/TQOutputEditorWidget.h"

#include "Model/TQOutputEditor.h"
#include "Model/TQOutputManager.h"
#include "UI/TQOutputEditorController.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QWheelEvent>

TQOutputEditorWidget::TQOutputEditorWidget(QWidget* parent, Qt::WindowFlags flags)
    : TQEditorViewWidget(parent, flags)
{
    backgroundColour = Qt::black;
    // Without tracking, Qt sends move events only while a button is down, and the controller would
    // get no plain hover movement.
    setMouseTracking(true);
    setAcceptDrops(true);
    setFocusPolicy(Qt::ClickFocus);
    for (Qt::GestureType g :
         {Qt::TapGesture, Qt::PinchGesture, Qt::PanGesture, Qt::SwipeGesture, Qt::TapAndHoldGesture})
        grabGesture(g);
    setAttribute(Qt::WA_AcceptTouchEvents);
}

TQOutputEditorWidget::~TQOutputEditorWidget()
{
    Destroy();
}

bool TQOutputEditorWidget::Init(TQOutputEditorController* controller)
{
    controller_ = controller;
    // A null controller, or one without an output manager, binds a null editor. Init still returns
    // true in that case.
    BindEditor(controller && controller->GetOutputManager()
                   ? controller->GetOutputManager()->GetOutputEditor()
                   : nullptr);
    if (controller_)
        controller_->RegisterWidget(*this);
    return true;
}

// Can be called repeatedly: the pointer is cleared after unregistering, so a later call, such as
// the destructor's, does nothing.
void TQOutputEditorWidget::Destroy()
{
    if (controller_)
        controller_->UnRegisterWidget();
    controller_ = nullptr;
}

bool TQOutputEditorWidget::event(QEvent* e)
{
    // Tab is the editor's key (it steps through the handles), never the focus chain's.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Tab)
    {
        // Set before the controller sees the press and cleared only after it has seen the release,
        // so IsTabHeld() is true inside both handlers.
        tabHeld_ = true;
        if (controller_)
            controller_->KeyPressTab(static_cast<QKeyEvent*>(e));
        return true;
    }
    if (e->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Tab)
    {
        if (controller_)
            controller_->KeyReleaseTab(static_cast<QKeyEvent*>(e));
        tabHeld_ = false;
        return true;
    }
    return QWidget::event(e);
}

void TQOutputEditorWidget::mousePressEvent(QMouseEvent* e)
{
    if (controller_)
        controller_->MousePress(e);
}

void TQOutputEditorWidget::mouseReleaseEvent(QMouseEvent* e)
{
    if (controller_)
        controller_->MouseRelease(e);
}

void TQOutputEditorWidget::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (controller_)
        controller_->MouseDoubleClick(e);
}

void TQOutputEditorWidget::mouseMoveEvent(QMouseEvent* e)
{
    if (controller_)
        controller_->MouseMove(e);
}

void TQOutputEditorWidget::wheelEvent(QWheelEvent* e)
{
    if (controller_)
        controller_->WheelEvent(e);
}

void TQOutputEditorWidget::keyPressEvent(QKeyEvent* e)
{
    if (controller_)
        controller_->KeyPress(e);
}

void TQOutputEditorWidget::keyReleaseEvent(QKeyEvent* e)
{
    if (controller_)
        controller_->KeyRelease(e);
}

void TQOutputEditorWidget::enterEvent(QEvent* e)
{
    if (controller_)
        controller_->EnterEvent(e);
}

void TQOutputEditorWidget::leaveEvent(QEvent* e)
{
    if (controller_)
        controller_->LeaveEvent(e);
}

void TQOutputEditorWidget::resizeEvent(QResizeEvent* e)
{
    TQEditorViewWidget::resizeEvent(e);
    // The size is clamped to at least 1 on each side, so a view collapsed to 0 x 300 is reported
    // as 1 x 300.
    if (controller_)
        controller_->ResizeEditor(unsigned(std::max(1, width())), unsigned(std::max(1, height())));
}

// The controller opens its menus itself when the button is released.
void TQOutputEditorWidget::contextMenuEvent(QContextMenuEvent* e)
{
    // Accepting the event keeps Qt from offering it to the parent widget.
    e->accept();
}

void TQOutputEditorWidget::dragEnterEvent(QDragEnterEvent* e)
{
    e->acceptProposedAction();
}

void TQOutputEditorWidget::dropEvent(QDropEvent*) {}
