// SPDX-License-Identifier: MIT
// The grid as a table of the page's elements, each cell placed as the layer lays it out; a
// screen reader reads it as a table, its fixed rows' cells the column headers.
#include "forms/peer.h"
#include "forms/web/web.h"

namespace {
EM_JS(void, SetPageCells, (int id, const char* cells), {
    page.setCells(id, UTF8ToString(cells).split(String.fromCharCode(30)).filter(c => c).map(c => {
        const f = c.split(String.fromCharCode(31));
        return f.slice(0, 8).map(Number).concat([f[8]]);
    }));
});
}

class GridWidget {
public:
    // Each cell as "x y width height fixed vertLine horzLine header text", row after row.
    static String Cells(const TStringGrid& grid)
    {
        String cells;
        grid.ForEachCell([&](const TStringGrid::Cell& c) {
            for (int n : {c.x, c.y, c.width, c.height, int(c.fixed), int(c.vertLine), int(c.horzLine),
                          int(c.row < grid.FixedRows())})
                cells += std::to_string(n) + '\x1f';
            cells += c.text + '\x1e';
        });
        return cells;
    }
};

// The cells are shown anew as they are now.
void forms::peer::CellChanged(web::Element* grid, int, int)
{
    SetPageCells(grid->id, GridWidget::Cells(*static_cast<const TStringGrid*>(grid->control)).c_str());
}
