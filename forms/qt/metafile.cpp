// SPDX-License-Identifier: MIT
// Draws a metafile's shapes with QPainter.

#include "forms/qt/qt.h"

#include <QPainter>
#include <QPen>

namespace forms {

// Maps the metafile's bounds onto target and draws its shapes in list order, so later ones cover
// earlier ones, all within one saved painter state.
void DrawMetafile(QPainter& painter, const Metafile& metafile, const QRectF& target)
{
    if (metafile.isEmpty() || target.isEmpty())
        return;
    const Metafile::Rect bounds = metafile.bounds();
    // Red is the low byte: 0xFF8000 gives red 0, green 128, blue 255.
    auto colour = [](uint32_t c) { return QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF)); };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before the transform, as target is in the caller's coordinates.
    painter.setClipRect(target, Qt::IntersectClip);
    // Points pass through these steps in reverse: with bounds left 10 and width 50, target left
    // 100 and width 200, x 35 becomes 25, then 100, then 200.
    painter.translate(target.topLeft());
    painter.scale(target.width() / bounds.width, target.height() / bounds.height);
    painter.translate(-bounds.left, -bounds.top);
    for (const Metafile::Shape& s : metafile.shapes()) {
        if (s.hasPen)
            painter.setPen(QPen(colour(s.penColour), s.penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        else
            painter.setPen(Qt::NoPen);
        painter.setBrush(s.hasBrush ? QBrush(colour(s.brushColour)) : QBrush());
        QPolygonF points;
        for (const Metafile::Point& p : s.points)
            points.append(QPointF(p.x, p.y));
        if (s.closed)
            painter.drawPolygon(points, s.winding ? Qt::WindingFill : Qt::OddEvenFill);
        else
            painter.drawPolyline(points);
    }
    painter.restore();
}

} // namespace forms
