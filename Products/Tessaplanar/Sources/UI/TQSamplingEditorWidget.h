#pragma once

#include "UI/TQEditorViewWidget.h"

class TQSamplingEditorController;

// The sampling editor's view: the native window into which the engine draws the source picture
// with the surfaces' sampling shapes. It decides nothing: it hands its input events, its size and
// what is dropped on it to its controller.
class TQSamplingEditorWidget : public TQEditorViewWidget
{
public:
    explicit TQSamplingEditorWidget(QWidget* parent = nullptr);
    ~TQSamplingEditorWidget() override;

    bool Init(TQSamplingEditorController& controller);
    bool Init(TQSamplingEditorController* controller) { return controller && Init(*controller); }
    void SetController(TQSamplingEditorController* controller) { controller_ = controller; }
    TQSamplingEditorController* GetController() const { return controller_; }
    void Destroy();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    TQSamplingEditorController* controller_ = nullptr;
};
