/*
 * Fits a grid of equal cells into a window and maps between cell indices, counted row by row, and
 * pixels. Compute stores the sizes and origin that the other methods read, so it comes first.
 */
#include "UIBase/BankViews/MatrixLayout.h"

bool MatrixLayout::Compute(int columnCount, int rowCount, int width, int height)
{
    if (columnCount <= 0 || rowCount <= 0 || width <= 0 || height <= 0)
        return false;
    columns = columnCount;
    rows = rowCount;
    viewWidth = width;
    viewHeight = height;
    // 4 x 4 cells in 800 x 600 give w = 185 and h = 124; 4:3 cuts w to 165, the strip makes h 135,
    // and the origin becomes (42, 2).
    int w = (width - 2 * cellSpacing_) / columns - kPitchMargin;
    int h = (height - 2 * cellSpacing_) / rows - kPitchMargin - kStripHeight;
    // With these minimums a small window can't hold the whole grid, which then runs past the right
    // or lower edge.
    if (w < 40)
        w = 40;
    if (h < 32)
        h = 32;
    // The picture keeps 4:3: the longer side gives way.
    if (w > (4 * h) / 3)
        w = (4 * h) / 3;
    else if (h > (3 * w) / 4)
        h = (3 * w) / 4;
    h += kStripHeight;
    if (w <= 0)
        w = 1;
    if (h <= 0)
        h = 1;
    cellWidth = w;
    cellHeight = h;
    originX = static_cast<int>((width - columns * (w + kPitchMargin)) * 0.5);
    originY = static_cast<int>((height - rows * (h + kPitchMargin)) * 0.5);
    if (originX <= 1)
        originX = 2;
    if (originY <= 1)
        originY = 2;
    return true;
}

int MatrixLayout::HitTest(const wxPoint& point) const
{
    if (columns <= 0 || rows <= 0)
        return -1;
    // Leaving out the leading gap keeps both quotients below columns and rows, so the index needs
    // no further check.
    const wxRect grid(originX + cellSpacing_, originY + cellSpacing_, columns * Pitch(true) - cellSpacing_,
                      rows * Pitch(false) - cellSpacing_);
    if (!grid.Contains(point))
        return -1;
    const int column = (point.x - originX - cellSpacing_) / Pitch(true);
    const int row = (point.y - originY - cellSpacing_) / Pitch(false);
    return row * columns + column;
}

wxPoint MatrixLayout::PitchOrigin(int column, int row) const
{
    return wxPoint(originX + column * Pitch(true), originY + row * Pitch(false));
}

wxPoint MatrixLayout::CellOrigin(int index) const
{
    if (index < 0 || columns <= 0 || index >= columns * rows)
        return wxPoint(0, 0);
    const wxPoint pitch = PitchOrigin(index % columns, index / columns);
    const int inset = cellSpacing_ + cellDecoBankOffset_;
    return wxPoint(pitch.x + inset, pitch.y + inset);
}
