// SPDX-License-Identifier: MIT
#pragma once
// Conversions between the layer's types and Qt's, for the layer's own sources.

#include "forms/grid.h"
#include "forms/metafile.h"

#include <QAccessible>
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QPalette>
#include <QString>

#include <future>

class QPainter;
class QRectF;

// The part of a client area being drawn, by a painter on the window's client widget.
struct forms::peer::Canvas {
    QPainter& painter;
    QRect area;
};

namespace forms {
QString Text(const String& text);
QPalette ClassicPalette(); // the fixed light palette the windows are drawn with
QColor ToQColor(TColor color);
QFont ToQFont(const TFont& font);
QIcon PictureIcon(const TPicture& picture); // see-through, with its twin for scaled displays
// Starts decoding the program's icon in every size (forms.cpp); the windows' icons wait for it.
const std::shared_future<QList<QImage>>& DecodeProgramIcons();
// Drawn from the picture's twin with twice the pixels on a display with more pixels to the point.
void DrawPicture(QPainter& painter, const TPicture& picture, const QRect& target, bool transparent);
void DrawMetafile(QPainter& painter, const Metafile& metafile, const QRectF& target); // mapped onto target
QWidget* NewGrid(TControl& grid); // the widget of a grid being made (grid.cpp)
void SetTitle(QWidget* form, const String& title); // a window's title, announced (forms.cpp)
// An element a screen reader reads as a part of a widget, with no object and no children of
// its own: a grid's cell, a window's graphic control.
class SimpleAccessible : public QAccessibleInterface {
public:
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}
};
// A client area's interface for a screen reader: its widgets, then its graphic controls (accessible.cpp).
QAccessibleInterface* NewClientAccessible(QWidget* client, QAccessible::Role role, const TForm& form);
}
