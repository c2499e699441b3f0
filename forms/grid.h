// SPDX-License-Identifier: MIT
#pragma once
// A grid of text cells with fixed header rows and columns. It never scrolls. A screen reader
// reads it as a table of its cells: those of the fixed rows are the column headers, those of
// the fixed columns the row headers.

#include "forms/controls.h"

constexpr unsigned goFixedVertLine = 0x0001;
constexpr unsigned goFixedHorzLine = 0x0002;
constexpr unsigned goVertLine = 0x0004;
constexpr unsigned goHorzLine = 0x0008;
constexpr unsigned goRangeSelect = 0x0010;
constexpr unsigned goRowSizing = 0x0020;
constexpr unsigned goColSizing = 0x0040;
constexpr unsigned goEditing = 0x0080;
constexpr unsigned goTabs = 0x0100;
constexpr unsigned goRowSelect = 0x0200;
using TGridOptions = unsigned;

class TStringGrid : public TControl {
public:
    explicit TStringGrid(TComponent* AOwner);

    int RowCount() const { return int(rowHeights_.size()); }
    void SetRowCount(int value);
    int ColCount() const { return int(colWidths_.size()); }
    void SetColCount(int value);
    int FixedRows() const { return fixedRows_; }
    void SetFixedRows(int value);
    int FixedCols() const { return fixedCols_; }
    void SetFixedCols(int value);

    String Cells(int col, int row) const;
    void SetCells(int col, int row, const String& value);

    int DefaultRowHeight() const { return defaultRowHeight_; }
    void SetDefaultRowHeight(int value); // every row takes the new height
    int RowHeights(int row) const { return rowHeights_.at(size_t(row)); }
    void SetRowHeights(int row, int value);
    int ColWidths(int col) const { return colWidths_.at(size_t(col)); }
    void SetColWidths(int col, int value);

    TGridOptions Options() const { return options_; }
    void SetOptions(TGridOptions value);
    bool Ctl3D() const { return ctl3D_; }
    void SetCtl3D(bool value);

private:
    friend class GridWidget;
    // A cell as drawn: its place, inside the border, and which of its lines show. Each line
    // takes the pixel after the cell, both ends included.
    struct Cell {
        int col, row;
        int x, y, width, height;
        bool fixed, vertLine, horzLine;
        const String& text;
    };
    int Border() const { return ctl3D_ ? 2 : 1; } // flat: one pixel; raised: a sunken two-pixel edge
    void ForEachCell(const std::function<void(const Cell&)>& draw) const;
    Cell CellAt(int col, int row) const; // one inside the grid
    void Changed();
    void CellChanged(int col, int row); // drawn anew, and a screen reader told of its text
    std::vector<int> rowHeights_;
    std::vector<int> colWidths_;
    std::vector<std::vector<String>> cells_; // [row][col]
    int fixedRows_ = 1, fixedCols_ = 1;
    int defaultRowHeight_ = 24, defaultColWidth_ = 64;
    TGridOptions options_ = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect;
    bool ctl3D_ = true;
};
