#pragma once

#include <QIcon>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <list>

namespace TQ
{
struct SWControlPoint;
}
// Which part of a control point an element stands for (0 to 3 a segment slot, 4 all), as the grid
// commands name it (TQWarpGridCommands.h); declared here without its values, so that the form's
// header stays light.
enum GRID_ELEMENT_CTRP : int32_t;

// One clickable square of the segment interpolation editor.
struct SegmentInterpolationElement
{
    // Relative to the widget centre, corners inclusive.
    QRect rect;
    bool active = false;
    // 0 straight, 1 curved, 2 mixed (the selected points differ) or absent.
    int32_t interpolation = 0;
    GRID_ELEMENT_CTRP element = static_cast<GRID_ELEMENT_CTRP>(4);
};

// Shows, for the selected control points of a warp grid, whether the points and their four segments
// are straight or curved, and lets the user toggle each; the output inspector turns the signal into
// a grid command.
class TQSegmentInterpolationEditor : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kElementCount = 5;
    static constexpr int elementSize = 24;
    static constexpr int elementOffset = 20;
    static constexpr int axisLength = 40;

    explicit TQSegmentInterpolationEditor(QWidget* parent = nullptr);

    // Fills the elements from copies of the selected control points; true when anything changed
    // (the caller repaints then).
    bool UpdateSegmentData(std::list<TQ::SWControlPoint>* points);

    const SegmentInterpolationElement& GetElement(int i) const { return elements[i]; }
    bool HasIcon() const { return hasIcon_; }

signals:
    void segmentInterpolationChange(GRID_ELEMENT_CTRP element);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent*) override {}

private:
    QPoint centre() const { return QPoint(width() / 2, height() / 2); }

    SegmentInterpolationElement elements[kElementCount];
    QIcon icon;
    bool cleared = false;
    bool hasIcon_ = false;
};
