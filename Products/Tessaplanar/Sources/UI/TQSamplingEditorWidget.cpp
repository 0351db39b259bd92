/*
 * Forwards input, resize and drop events to the attached controller. Init links the two in both
 * directions and Destroy undoes the link. Outside that span controller_ is null and the handlers
 * that need it do nothing.
 */
#include "UI/TQSamplingEditorWidget.h"

#include "UI/OutputTree/TQDrag.h"
#include "UI/TQSamplingEditorController.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QResizeEvent>
#include <QUrl>

#include <algorithm>

TQSamplingEditorWidget::TQSamplingEditorWidget(QWidget* parent)
    : TQEditorViewWidget(parent, Qt::WindowFlags())
{
    backgroundColour = QColor(51, 58, 67, 255);
    // With tracking on, move events arrive even when no button is held.
    setMouseTracking(true);
    setAcceptDrops(true);
    // Key events need keyboard focus, which a click gives this widget.
    setFocusPolicy(Qt::ClickFocus);
}

TQSamplingEditorWidget::~TQSamplingEditorWidget()
{
    Destroy();
}

bool TQSamplingEditorWidget::Init(TQSamplingEditorController& controller)
{
    controller_ = &controller;
    controller.RegisterWidget(*this);
    return true;
}

void TQSamplingEditorWidget::Destroy()
{
    // A second call finds the pointer null, so Destroy followed by the destructor unregisters
    // once.
    if (controller_)
        controller_->UnRegisterWidget();
    controller_ = nullptr;
}

void TQSamplingEditorWidget::mousePressEvent(QMouseEvent* event)
{
    if (controller_)
        controller_->MousePress(event);
}

void TQSamplingEditorWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (controller_)
        controller_->MouseRelease(event);
}

void TQSamplingEditorWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (controller_)
        controller_->MouseDoubleClick(event);
}

void TQSamplingEditorWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (controller_)
        controller_->MouseMove(event);
}

void TQSamplingEditorWidget::wheelEvent(QWheelEvent* event)
{
    if (controller_)
        controller_->WheelEvent(event);
}

void TQSamplingEditorWidget::keyPressEvent(QKeyEvent* event)
{
    if (controller_)
        controller_->KeyPress(event);
}

void TQSamplingEditorWidget::keyReleaseEvent(QKeyEvent* event)
{
    if (controller_)
        controller_->KeyRelease(event);
}

void TQSamplingEditorWidget::resizeEvent(QResizeEvent* event)
{
    // The native view follows the widget; the controller tells the editor and its coordinate spaces.
    VivAvev::QtRendererWidget::resizeEvent(event);
    if (controller_)
    {
        // Qt sizes are device-independent, so they are scaled to physical pixels: a width of 801
        // at ratio 1.5 gives 1201. A collapsed widget still reports 1 by 1.
        const qreal scale = devicePixelRatioF();
        controller_->ResizeEditor(unsigned(std::max(1, int(width() * scale))),
                                  unsigned(std::max(1, int(height() * scale))));
    }
}

void TQSamplingEditorWidget::dragEnterEvent(QDragEnterEvent* event)
{
    // Accepts every drag without looking at its data; the decision falls in dropEvent.
    event->accept();
}

void TQSamplingEditorWidget::dropEvent(QDropEvent* event)
{
    // Refused from the start, so each early return leaves the drop refused and only a success
    // accepts it.
    event->ignore();
    const QMimeData* data = event->mimeData();
    if (!controller_ || !data)
        return;
    if (data->hasUrls())
    {
        // Only the first file counts; a URL that is no local file gives an empty path and is refused.
        const QList<QUrl> urls = data->urls();
        if (!urls.isEmpty() && controller_->FileDropped(urls.front().toLocalFile()))
            event->acceptProposedAction();
        // A drop that carries URLs is never tried as tree items, even if its file was refused.
        return;
    }
    std::vector<int> types, parents, items;
    std::vector<bool> copies;
    // Only the first type and the first item of a dragged selection are passed on.
    if (TQDrag::ReadMimeStruct(*data, types, parents, items, copies) && !types.empty() && !items.empty() &&
        controller_->ItemDropped(types.front(), items.front(), -1))
        event->acceptProposedAction();
}
