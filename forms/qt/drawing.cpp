// SPDX-License-Identifier: MIT
// How the windows are drawn with QPainter: the drawing operations the layer draws the graphic
// controls with.
#include "forms/codepage.h"
#include "forms/peer.h"
#include "forms/qt/qt.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

namespace {

QRect ToQRect(const forms::peer::Rect& r) { return {r.left, r.top, r.width, r.height}; }

// Linux has no Symbol font: its encoding is mapped to Unicode, drawn in a font that has
// those characters (ToQFont).
QString Shown(const String& text, const TFont& font)
{
    return forms::Text(font.Name() == "Symbol" ? forms::SymbolText(text) : text);
}

int Flags(bool wordWrap) { return Qt::AlignLeft | Qt::AlignTop | (wordWrap ? Qt::TextWordWrap : 0); }

} // namespace

namespace forms::peer {

void InvalidateArea(QWidget* client, const Rect& area) { client->update(ToQRect(area)); }

void Clip(Canvas& canvas, const Rect& area) { canvas.painter.setClipRect(canvas.area.intersected(ToQRect(area))); }

void FillRect(Canvas& canvas, const Rect& area, TColor color) { canvas.painter.fillRect(ToQRect(area), ToQColor(color)); }

void DrawLine(Canvas& canvas, int x0, int y0, int x1, int y1, TColor color)
{
    canvas.painter.setPen(QPen(ToQColor(color), 0)); // aliased and one pixel wide: both ends drawn
    canvas.painter.drawLine(x0, y0, x1, y1);
}

// The picture's smoothing goes with it, not on to what is drawn next.
void DrawPicture(Canvas& canvas, const TPicture& picture, const Rect& target, bool transparent)
{
    canvas.painter.save();
    forms::DrawPicture(canvas.painter, picture, ToQRect(target), transparent);
    canvas.painter.restore();
}

void DrawText(Canvas& canvas, const String& text, const TFont& font, const Rect& area, bool wordWrap)
{
    canvas.painter.setFont(ToQFont(font));
    canvas.painter.setPen(ToQColor(font.Color()));
    canvas.painter.drawText(ToQRect(area), Flags(wordWrap), Shown(text, font));
}

Size MeasureText(const String& text, const TFont& font, int width, bool wordWrap)
{
    const QRect r = QFontMetrics(ToQFont(font)).boundingRect(QRect(0, 0, wordWrap ? width : 0, 0), Flags(wordWrap),
                                                             Shown(text, font));
    return {r.width(), r.height()};
}

} // namespace forms::peer
