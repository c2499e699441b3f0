// SPDX-License-Identifier: MIT
#pragma once
#include <QByteArray>
#include <QColor>
#include <QPolygon>
#include <QRect>
#include <vector>
class QPainter;
namespace forms {
// A placeable Windows metafile, reduced to what our pictures use: pens, brushes, polygons and polylines.
class Metafile {
public:
    // Parses the bytes; anything damaged, truncated or inconsistent gives an empty metafile.
    static Metafile fromBytes(const QByteArray& bytes);
    bool isEmpty() const;
    QRect bounds() const;            // the header's bounding box in metafile units
    int unitsPerInch() const;
    QSize sizeAt96Dpi() const;       // bounds in pixels at 96 pixels per inch (rounded)
    void draw(QPainter& painter, const QRectF& target) const; // maps bounds onto target; draws nothing when empty

private:
    // One polygon or polyline with the pen, brush and fill rule in force when it was recorded.
    // Points and pen width are in bounding-box units.
    struct Shape {
        QPolygonF points;
        bool closed = false;
        bool hasPen = false;
        QColor penColour;
        double penWidth = 0;      // 0 draws one pixel wide at any scale
        bool hasBrush = false;
        QColor brushColour;
        bool winding = false;     // fill rule: winding, else alternate
    };

    QRect bounds_;
    int unitsPerInch_ = 0;        // 0 marks an empty metafile
    QSize size96_;
    std::vector<Shape> shapes_;
};
}
