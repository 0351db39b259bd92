#pragma once

#include <wx/gdicmn.h>

// The geometry of a matrix bank view without a window: the cell size that fits columns x rows
// cells into a window at 4:3, the grid origin, and which cell a point hits. A cell's pitch box is
// the cell plus 14 pixels: a 2-pixel gap, a 6-pixel decoration edge on each side.
struct MatrixLayout
{
    static constexpr int cellSpacing_ = 2;
    static constexpr int cellDecoBankOffset_ = 6;
    // From one cell to the next: the decoration's two edges and the gap after it.
    static constexpr int kPitchMargin = 2 * cellDecoBankOffset_ + cellSpacing_;
    static constexpr int kStripHeight = 11;

    int columns = 0;
    int rows = 0;
    int viewWidth = 0;
    int viewHeight = 0;
    int originX = 0;
    int originY = 0;
    int cellWidth = 0;
    int cellHeight = 0; // the 4:3 picture and the strip below it

    // False, leaving the layout as it was, without columns, rows or area.
    bool Compute(int columns, int rows, int width, int height);
    int Pitch(bool horizontal) const { return (horizontal ? cellWidth : cellHeight) + kPitchMargin; }
    // -1 outside the grid; the 2-pixel gap after a decoration belongs to its cell.
    int HitTest(const wxPoint& point) const;
    // The top-left corner of the cell's picture; (0, 0) for an index that is no cell.
    wxPoint CellOrigin(int index) const;
    wxRect CellRect(int index) const { return wxRect(CellOrigin(index), wxSize(cellWidth, cellHeight)); }
    // The pitch box of the cell at a column and row.
    wxPoint PitchOrigin(int column, int row) const;
};
