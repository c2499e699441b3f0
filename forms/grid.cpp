// SPDX-License-Identifier: MIT
// The grid's rows, columns and cells; the backend draws them from these (forms/peer.h).
#include "forms/grid.h"

#include "forms/peer.h"

#include <optional>

// Keeps a grid's row heights, column widths and cell texts, and reports changes to the backend.
// The row and column counts are the lengths of the height and width lists, and the table of texts
// is resized along with them; ForEachCell indexes all three unchecked, so they must stay in step.
// Setters that change something end in a redraw, and a changed text is also announced by itself.
TStringGrid::TStringGrid(TComponent* AOwner) : TControl(AOwner, forms::peer::Kind::Grid)
{
    SetRowCount(5);
    SetColCount(5);
    SetWidth(320);
    SetHeight(120);
}

void TStringGrid::Changed() { Invalidate(); }

void TStringGrid::CellChanged(int col, int row)
{
    Changed();
    if (widget_)
        forms::peer::CellChanged(widget_, col, row);
}

void TStringGrid::SetRowCount(int value)
{
    rowHeights_.resize(size_t(value), defaultRowHeight_);
    // Rows that stay keep their texts; new ones get an empty text per present column, none at all
    // while the constructor has yet to set the columns.
    cells_.resize(size_t(value), std::vector<String>(colWidths_.size()));
    Changed();
}

void TStringGrid::SetColCount(int value)
{
    colWidths_.resize(size_t(value), defaultColWidth_);
    for (auto& row : cells_)
        row.resize(size_t(value));
    Changed();
}

void TStringGrid::SetFixedRows(int value) { fixedRows_ = value; Changed(); }
void TStringGrid::SetFixedCols(int value) { fixedCols_ = value; Changed(); }

String TStringGrid::Cells(int col, int row) const { return cells_.at(size_t(row)).at(size_t(col)); }

void TStringGrid::SetCells(int col, int row, const String& value)
{
    String& cell = cells_.at(size_t(row)).at(size_t(col));
    if (cell == value)
        return; // nothing to draw or to announce
    cell = value;
    CellChanged(col, row);
}

void TStringGrid::SetDefaultRowHeight(int value)
{
    // Rows added later take this height too; heights set row by row are overwritten.
    defaultRowHeight_ = value;
    std::fill(rowHeights_.begin(), rowHeights_.end(), value);
    Changed();
}

void TStringGrid::SetRowHeights(int row, int value)
{
    rowHeights_.at(size_t(row)) = value;
    Changed();
}

void TStringGrid::SetColWidths(int col, int value)
{
    colWidths_.at(size_t(col)) = value;
    Changed();
}

void TStringGrid::SetOptions(TGridOptions value) { options_ = value; Changed(); }
void TStringGrid::SetCtl3D(bool value) { ctl3D_ = value; Changed(); }

void TStringGrid::ForEachCell(const std::function<void(const Cell&)>& draw) const
{
    int y = Border();
    for (int row = 0; row < RowCount(); ++row) {
        const int h = rowHeights_[size_t(row)];
        int x = Border();
        for (int col = 0; col < ColCount(); ++col) {
            const int w = colWidths_[size_t(col)];
            const bool fixed = row < fixedRows_ || col < fixedCols_;
            const bool vertLine = fixed ? options_ & goFixedVertLine : options_ & goVertLine;
            const bool horzLine = fixed ? options_ & goFixedHorzLine : options_ & goHorzLine;
            draw({col, row, x, y, w, h, fixed, vertLine, horzLine, cells_[size_t(row)][size_t(col)]});
            // The extra pixel is the line's: with the raised border and columns 64 wide, cells
            // start at x = 2, 67, 132.
            x += w + 1;
        }
        y += h + 1;
    }
}

// Searches ForEachCell's walk so the place matches what is drawn. A cell outside the grid makes
// value() throw, and the text is a reference into cells_, good only until the grid is resized.
TStringGrid::Cell TStringGrid::CellAt(int col, int row) const
{
    std::optional<Cell> found;
    ForEachCell([&](const Cell& c) {
        if (c.col == col && c.row == row)
            found.emplace(c);
    });
    return found.value();
}
