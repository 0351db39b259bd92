#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

// The 64 x 64 thumbnail of a surface's mask or a group's test pattern; reports left and right clicks.
class TQMaskThumbnailWidget : public QWidget
{
    Q_OBJECT
public:
    explicit TQMaskThumbnailWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // A copy of the picture is shown; null shows the empty grey square.
    void SetThumbNail(const QImage* picture);
    bool HasImage() const { return hasImage; }
    const QImage& GetImage() const { return image; }

signals:
    void clicked();
    void rightclicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool hasImage = false;
    QImage image;
    QColor emptyColour{100, 100, 100};
};
