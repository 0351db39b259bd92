#pragma once

#include <QColor>
#include <QWidget>

namespace VivAvev
{

// The native child window the GPU renderer draws into. Mouse and drag events are left to the
// parent renderer widget, so editor subclasses receive them.
class ZelNativeViewContainer : public QWidget
{
public:
    explicit ZelNativeViewContainer(QWidget* parent);
    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    void paintEvent(QPaintEvent*) override {}
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

// Base of the editor views: a widget whose whole area is a native X11 child window the renderer
// draws into directly. Qt main thread only.
class QtRendererWidget : public QWidget
{
public:
    explicit QtRendererWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~QtRendererWidget() override;

    QPaintEngine* paintEngine() const override { return nullptr; }
    ZelNativeViewContainer* GetContainer() const { return container_; }
    // The X11 window of the view (made on first use); 0 without a container.
    unsigned long GetNativeView() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    QColor backgroundColour;
    bool skipBackgroundPainting = false;

private:
    ZelNativeViewContainer* container_ = nullptr;
};

} // namespace VivAvev
