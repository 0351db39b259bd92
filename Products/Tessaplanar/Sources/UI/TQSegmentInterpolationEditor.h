#pragma once

#include <QWidget>

// Picks the curve type of the selected warp-grid segments; its drawing comes with the inspectors.
class TQSegmentInterpolationEditor : public QWidget
{
public:
    explicit TQSegmentInterpolationEditor(QWidget* parent = nullptr) : QWidget(parent) {}
};
