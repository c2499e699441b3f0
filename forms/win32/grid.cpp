// SPDX-License-Identifier: MIT
#include "forms/grid.h"

#include "forms/win32/win32.h"

// Draws the cells and only the grid lines the options ask for; the grid never scrolls.
void GridWidget::Paint(const TStringGrid& g, HDC dc, const RECT& client)
{
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &client, nullptr, 0, nullptr);
    // The flat look has a one-pixel border; the raised one a sunken two-pixel edge.
    const int border = g.ctl3D_ ? 2 : 1;
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(DC_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    HGDIOBJ oldFont = SelectObject(dc, forms::FontHandle(*g.Font()));
    SetDCPenColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    Rectangle(dc, 0, 0, client.right, client.bottom);
    SetDCPenColor(dc, GetSysColor(COLOR_BTNSHADOW));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, forms::ColorRef(g.Font()->Color()));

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
            if (fixed) {
                const RECT cell{x, y, x + w, y + h};
                FillRect(dc, &cell, GetSysColorBrush(COLOR_BTNFACE));
            }
            RECT text{x + 2, y + 2, x + w - 2, y + h};
            const std::wstring cell = forms::Wide(g.cells_[size_t(row)][size_t(col)]);
            DrawTextW(dc, cell.data(), int(cell.size()), &text, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
            // Each line takes the pixel after the cell, both ends included.
            if (vertLine) {
                MoveToEx(dc, x + w, y, nullptr);
                LineTo(dc, x + w, y + h + 1);
            }
            if (horzLine) {
                MoveToEx(dc, x, y + h, nullptr);
                LineTo(dc, x + w + 1, y + h);
            }
            x += w + 1;
        }
        y += h + 1;
    }
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
}

TStringGrid::TStringGrid(TComponent* AOwner) : TControl(AOwner, forms::NewControlWindow(forms::GridClass, 0))
{
    SetRowCount(5);
    SetColCount(5);
    SetWidth(320);
    SetHeight(120);
}

void TStringGrid::Changed()
{
    if (widget_)
        InvalidateRect(widget_, nullptr, FALSE);
}
