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

void TStringGrid::Changed()
{
    if (widget_)
        widget_->update();
}
