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
        painter.setPen(pal.color(QPalette::WindowText));
        painter.drawRect(0, 0, width() - 1, height() - 1);
        const QColor lineColor = pal.color(QPalette::Mid);
        g.ForEachCell([&](const TStringGrid::Cell& c) {
            const QRect cell(c.x, c.y, c.width, c.height);
            if (c.fixed)
                painter.fillRect(cell, pal.color(QPalette::Button));
            painter.setPen(pal.color(QPalette::Text));
            painter.drawText(cell.adjusted(2, 2, -2, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                             forms::Text(c.text));
            painter.setPen(lineColor);
            if (c.vertLine)
                painter.drawLine(c.x + c.width, c.y, c.x + c.width, c.y + c.height);
            if (c.horzLine)
                painter.drawLine(c.x, c.y + c.height, c.x + c.width, c.y + c.height);
        });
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
