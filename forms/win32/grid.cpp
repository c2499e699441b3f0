// SPDX-License-Identifier: MIT
// The grid's window: its cells drawn with GDI.
#include "forms/peer.h"
#include "forms/win32/win32.h"

namespace {
// Lines are filled, one of the layer's pixels wide at any scale.
void Fill(HDC dc, int left, int top, int width, int height, COLORREF colour)
{
    const RECT r{left, top, left + width, top + height};
    SetBkColor(dc, colour);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}
} // namespace

// Draws the cells and only the grid lines the options ask for; the grid never scrolls.
void GridWidget::Paint(const TStringGrid& g, HDC dc, const RECT& client)
{
    Fill(dc, 0, 0, client.right, client.bottom, GetSysColor(COLOR_WINDOW));
    // The frame; the cells are drawn over its edges.
    const COLORREF frame = GetSysColor(COLOR_WINDOWTEXT);
    Fill(dc, 0, 0, client.right, 1, frame);
    Fill(dc, 0, client.bottom - 1, client.right, 1, frame);
    Fill(dc, 0, 0, 1, client.bottom, frame);
    Fill(dc, client.right - 1, 0, 1, client.bottom, frame);
    HGDIOBJ oldFont = SelectObject(dc, forms::FontHandle(*g.Font()));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, forms::ColorRef(g.Font()->Color()));
    const COLORREF line = GetSysColor(COLOR_BTNSHADOW);
    g.ForEachCell([&](const TStringGrid::Cell& c) {
        if (c.fixed)
            Fill(dc, c.x, c.y, c.width, c.height, GetSysColor(COLOR_BTNFACE));
        RECT text{c.x + 2, c.y + 2, c.x + c.width - 2, c.y + c.height};
        const std::wstring wide = forms::Wide(c.text);
        SetBkMode(dc, TRANSPARENT);
        DrawTextW(dc, wide.data(), int(wide.size()), &text, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
        if (c.vertLine)
            Fill(dc, c.x + c.width, c.y, 1, c.height + 1, line);
        if (c.horzLine)
            Fill(dc, c.x, c.y + c.height, c.width + 1, 1, line);
    });
    SelectObject(dc, oldFont);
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
