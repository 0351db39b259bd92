#pragma once

#include "UI/TQEditorViewWidget.h"

class TQOutputEditorController;

// The output editor's view: the current group's canvas with its surfaces, drawn by the engine into
// the native view. It draws and decides nothing itself: it forwards the input events to its
// controller, tells it its size and keeps whether Tab is held (Tab never moves the focus away).
class TQOutputEditorWidget : public TQEditorViewWidget
{
public:
    explicit TQOutputEditorWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~TQOutputEditorWidget() override;

    bool Init(TQOutputEditorController* controller);
    void SetController(TQOutputEditorController* controller) { controller_ = controller; }
    TQOutputEditorController* GetController() const { return controller_; }
    void Destroy();
    bool IsTabHeld() const { return tabHeld_; }

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    TQOutputEditorController* controller_ = nullptr;
    bool tabHeld_ = false;
};
