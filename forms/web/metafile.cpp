// SPDX-License-Identifier: MIT
// Draws a metafile's shapes on the canvas being drawn.
#include "forms/web/web.h"

namespace {

EM_JS(void, DrawShapes, (const double* numbers, int count, int left, int top, int width, int height), {
    page.drawShapes(HEAPF64.subarray(numbers >> 3, (numbers >> 3) + count), left, top, width, height);
});

} // namespace

namespace forms::web {

// Each shape goes to the page as numbers: its flags (1 closed, 2 pen, 4 brush, 8 winding), pen
// colour and width, brush colour, its count of points and the points; the bounds first.
void DrawMetafile(const Metafile& metafile, const peer::Rect& target)
{
    if (metafile.isEmpty() || target.width <= 0 || target.height <= 0)
        return;
    const Metafile::Rect bounds = metafile.bounds();
    std::vector<double> numbers = {double(bounds.left), double(bounds.top), double(bounds.width), double(bounds.height)};
    for (const Metafile::Shape& s : metafile.shapes()) {
        numbers.push_back((s.closed ? 1 : 0) | (s.hasPen ? 2 : 0) | (s.hasBrush ? 4 : 0) | (s.winding ? 8 : 0));
        numbers.push_back(s.penColour);
        numbers.push_back(s.penWidth);
        numbers.push_back(s.brushColour);
        numbers.push_back(double(s.points.size()));
        for (const Metafile::Point& p : s.points) {
            numbers.push_back(p.x);
            numbers.push_back(p.y);
        }
    }
    DrawShapes(numbers.data(), int(numbers.size()), target.left, target.top, target.width, target.height);
}

} // namespace forms::web
