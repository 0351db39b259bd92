/*
 * Registers the widget's native window with an editor as its view and keeps the view's size in
 * step with the widget. Sizes are given in device pixels.
 */
#include "UI/TQEditorViewWidget.h"

#include "Model/TQDisplays.h"
#include "Model/TQEditor.h"

#include <QResizeEvent>

#include <algorithm>
#include <string>

void TQEditorViewWidget::BindEditor(TQ::TQEditor* editor)
{
    // The editor is remembered even without a native window; resizeEvent then waits until the
    // editor has a view.
    editor_ = editor;
    const unsigned long window = GetNativeView();
    if (!editor_ || !window)
        return;
    auto view = std::make_shared<TQ::TQDisplaySettingsOutput>();
    view->uniqueIdentifier = std::to_string(window);
    view->identifierKind = TQ::TQDisplaySettingsOutput::IdentifierKind_View;
    view->usage = TQ::TQDisplaySettingsOutput::Usage_View;
    view->enabled = true;
    const qreal scale = devicePixelRatioF();
    // Logical size times the screen's scale, at least 1: a width of 800 at scale 1.5 gives 1200.
    view->width = std::max(1, int(width() * scale));
    view->height = std::max(1, int(height() * scale));
    editor_->RegisterView(view);
}

void TQEditorViewWidget::resizeEvent(QResizeEvent* event)
{
    VivAvev::QtRendererWidget::resizeEvent(event);
    if (!editor_ || !editor_->GetView())
        return;
    const qreal scale = devicePixelRatioF();
    editor_->ResizeView(unsigned(std::max(1, int(event->size().width() * scale))),
                        unsigned(std::max(1, int(event->size().height() * scale))));
}
