// SPDX-License-Identifier: MIT
// Draws a metafile's shapes with GDI.

#include "forms/win32/win32.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace forms {

// Maps each shape's points from the metafile's bounds onto the target rectangle and draws them in
// list order, so later shapes cover earlier ones. Width and height scale separately, so the
// picture stretches to fill the target. The caller's clip, pen, brush and fill mode come back at
// the end.
void DrawMetafile(HDC dc, const Metafile& metafile, const RECT& target)
{
    const Metafile::Rect bounds = metafile.bounds();
    if (metafile.isEmpty() || IsRectEmpty(&target) || bounds.width <= 0 || bounds.height <= 0)
        return;
    const double sx = double(target.right - target.left) / bounds.width;
    const double sy = double(target.bottom - target.top) / bounds.height;
    const auto map = [&](const Metafile::Point& p) {
        return POINT{LONG(std::lround(target.left + (p.x - bounds.left) * sx)),
                     LONG(std::lround(target.top + (p.y - bounds.top) * sy))};
    };
    const int saved = SaveDC(dc);
    // A wide pen along the bounds would otherwise spill half its width outside the target.
    IntersectClipRect(dc, target.left, target.top, target.right, target.bottom);
    std::vector<POINT> points;
    for (const Metafile::Shape& s : metafile.shapes()) {
        HPEN pen = nullptr;
        if (s.hasPen && s.penWidth > 0) {
            // Scaled with the picture, round at its ends and corners; never thinner than a pixel.
            const LOGBRUSH brush{BS_SOLID, s.penColour, 0};
            // Pens take the mean of both scales: width 3 with sx 2 and sy 1 gives 4.5, rounded to
            // 5.
            const DWORD width = DWORD(std::max(1L, std::lround(s.penWidth * (sx + sy) / 2)));
            pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND, width, &brush, 0, nullptr);
        } else if (s.hasPen) {
            pen = CreatePen(PS_SOLID, 0, s.penColour); // one pixel wide at any scale
        }
        HBRUSH brush = s.hasBrush ? CreateSolidBrush(s.brushColour) : nullptr;
        // Without the stock null objects, a shape lacking an outline or fill would be drawn with
        // whatever was selected before.
        SelectObject(dc, pen ? HGDIOBJ(pen) : GetStockObject(NULL_PEN));
        SelectObject(dc, brush ? HGDIOBJ(brush) : GetStockObject(NULL_BRUSH));
        SetPolyFillMode(dc, s.winding ? WINDING : ALTERNATE);
        points.clear();
        std::transform(s.points.begin(), s.points.end(), std::back_inserter(points), map);
        if (s.closed)
            Polygon(dc, points.data(), int(points.size()));
        else
            Polyline(dc, points.data(), int(points.size()));
        // GDI does not delete a pen or brush still selected into a context, so both are swapped
        // out first.
        SelectObject(dc, GetStockObject(NULL_PEN));
        SelectObject(dc, GetStockObject(NULL_BRUSH));
        if (pen)
            DeleteObject(pen);
        if (brush)
            DeleteObject(brush);
    }
    RestoreDC(dc, saved);
}

} // namespace forms
