// SPDX-License-Identifier: MIT
#include "forms/grid.h"

#include "forms/qt/qt.h"

#include <QPainter>
#include <QWidget>

// Draws the cells and only the grid lines the options ask for; the grid never scrolls.
class GridWidget : public QWidget {
public:
    explicit GridWidget(TStringGrid* grid) : grid_(grid) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        const TStringGrid& g = *grid_;
        QPainter painter(this);
        const QPalette pal = palette();
        painter.fillRect(rect(), pal.color(QPalette::Base));
        // The flat look has a one-pixel border; the raised one a sunken two-pixel edge.
        const int border = g.ctl3D_ ? 2 : 1;
        painter.setPen(pal.color(QPalette::WindowText));
        painter.drawRect(0, 0, width() - 1, height() - 1);
        const QColor lineColor = pal.color(QPalette::Mid);

        int y = border;
        for (int row = 0; row < g.RowCount(); ++row) {
            const int h = g.rowHeights_[size_t(row)];
            int x = border;
            for (int col = 0; col < g.ColCount(); ++col) {
                const int w = g.colWidths_[size_t(col)];
                const bool fixed = row < g.fixedRows_ || col < g.fixedCols_;
                const TGridOptions options = g.options_;
                const bool vertLine = fixed ? options & goFixedVertLine : options & goVertLine;
                const bool horzLine = fixed ? options & goFixedHorzLine : options & goHorzLine;
                const QRect cell(x, y, w, h);
                if (fixed)
                    painter.fillRect(cell, pal.color(QPalette::Button));
                painter.setPen(pal.color(QPalette::Text));
                painter.drawText(cell.adjusted(2, 2, -2, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                                 forms::Text(g.cells_[size_t(row)][size_t(col)]));
                painter.setPen(lineColor);
                if (vertLine)
                    painter.drawLine(x + w, y, x + w, y + h);
                if (horzLine)
                    painter.drawLine(x, y + h, x + w, y + h);
                x += w + 1;
            }
            y += h + 1;
        }
    }

private:
    TStringGrid* grid_;
};

TStringGrid::TStringGrid(TComponent* AOwner) : TControl(AOwner, new GridWidget(this))
{
    SetRowCount(5);
    SetColCount(5);
    SetWidth(320);
    SetHeight(120);
}

void TStringGrid::SetRowCount(int value)
{
    rowHeights_.resize(size_t(value), defaultRowHeight_);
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
    cells_.at(size_t(row)).at(size_t(col)) = value;
    Changed();
}

void TStringGrid::SetDefaultRowHeight(int value)
{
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

void TStringGrid::Changed()
{
    if (widget_)
        widget_->update();
}
