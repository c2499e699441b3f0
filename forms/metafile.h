// SPDX-License-Identifier: MIT
#pragma once
// A placeable Windows metafile, reduced to what our pictures use: pens, brushes, polygons and
// polylines. The reader is the same on every platform; each backend draws the shapes.

#include <cstdint>
#include <string_view>
#include <vector>

namespace forms {
class Metafile {
public:
    struct Point { double x, y; };
    struct Rect {
        int left = 0, top = 0, width = 0, height = 0;
        bool operator==(const Rect&) const = default;
    };
    struct Size {
        int width = 0, height = 0;
        bool operator==(const Size&) const = default;
    };
    // One polygon or polyline with the pen, brush and fill rule in force when it was recorded.
    // Points and pen width are in bounding-box units; colours are 0x00BBGGRR.
    struct Shape {
        std::vector<Point> points;
        bool closed = false;
        bool hasPen = false;
        uint32_t penColour = 0;
        double penWidth = 0;      // 0 draws one pixel wide at any scale
        bool hasBrush = false;
        uint32_t brushColour = 0;
        bool winding = false;     // fill rule: winding, else alternate
    };

    // Parses the bytes; anything damaged, truncated or inconsistent gives an empty metafile.
    static Metafile fromBytes(std::string_view bytes);
    bool isEmpty() const { return unitsPerInch_ == 0; }
    Rect bounds() const { return bounds_; }       // the header's bounding box in metafile units
    int unitsPerInch() const { return unitsPerInch_; }
    Size sizeAt96Dpi() const { return size96_; }  // bounds in pixels at 96 pixels per inch (rounded)
    const std::vector<Shape>& shapes() const { return shapes_; }

private:
    Rect bounds_;
    int unitsPerInch_ = 0;        // 0 marks an empty metafile
    Size size96_;
    std::vector<Shape> shapes_;
};
}
