// SPDX-License-Identifier: MIT
// The grid's window: its cells drawn with GDI.
#include "forms/peer.h"
#include "forms/win32/win32.h"

// Draws the cells and only the grid lines the options ask for; the grid never scrolls.
void GridWidget::Paint(const TStringGrid& g, HDC dc, const RECT& client)
{
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &client, nullptr, 0, nullptr);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(DC_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    HGDIOBJ oldFont = SelectObject(dc, forms::FontHandle(*g.Font()));
    SetDCPenColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    Rectangle(dc, 0, 0, client.right, client.bottom);
    SetDCPenColor(dc, GetSysColor(COLOR_BTNSHADOW));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, forms::ColorRef(g.Font()->Color()));
    g.ForEachCell([&](const TStringGrid::Cell& c) {
        if (c.fixed) {
            const RECT cell{c.x, c.y, c.x + c.width, c.y + c.height};
            FillRect(dc, &cell, GetSysColorBrush(COLOR_BTNFACE));
        }
        RECT text{c.x + 2, c.y + 2, c.x + c.width - 2, c.y + c.height};
        const std::wstring wide = forms::Wide(c.text);
        DrawTextW(dc, wide.data(), int(wide.size()), &text, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
        if (c.vertLine) {
            MoveToEx(dc, c.x + c.width, c.y, nullptr);
            LineTo(dc, c.x + c.width, c.y + c.height + 1);
        }
        if (c.horzLine) {
            MoveToEx(dc, c.x, c.y + c.height, nullptr);
            LineTo(dc, c.x + c.width + 1, c.y + c.height);
        }
    });
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
}

RECT GridWidget::CellRect(const TStringGrid& grid, int col, int row)
{
    const TStringGrid::Cell c = grid.CellAt(col, row);
    const RECT cell{c.x, c.y, c.x + c.width, c.y + c.height};
    const RECT client{0, 0, grid.Width(), grid.Height()};
    RECT shown{};
    IntersectRect(&shown, &cell, &client); // a column wider than the grid has room for is cut off
    return shown;
}

// A screen reader hears of the cell's new name; the cells are numbered from 1 row by row.
void forms::peer::CellChanged(HWND grid, int col, int row)
{
    const auto* control = static_cast<const TStringGrid*>(ControlOf(grid));
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, grid, OBJID_CLIENT, row * control->ColCount() + col + 1);
}
