// SPDX-License-Identifier: MIT
// Draws the game's pictures: board, pattern, balls, rotation glyphs, the two
// metafiles and the window and menu icons.  Usage: artwork <outdir>
#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QRadialGradient>
#include <QtMath>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

namespace {

// Chosen so that the four balls differ clearly in lightness, also for
// red-green colour-blind players: yellow lightest, then green, red, blue.
// The green leans to blue, so that it stays apart from the red in hue too for them.
const QColor kGreen(60, 180, 110);
const QColor kRed(205, 38, 32);
const QColor kYellow(255, 236, 45);
const QColor kBlue(16, 28, 104);

const QColor kGround(198, 224, 244);   // board background
const QColor kRing(44, 92, 188);       // board rings
const QColor kKey(255, 0, 255);        // made see-through by the game
const QColor kButtonFace(224, 224, 224);

// Ring geometry of the board picture.
const QPointF kLeftCentre(156.5, 166.5);
const double kRingSpacing = 182;
const double kRadius = 131;
const double kBallSize = 34;

QColor mix(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t,
                            a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t);
}

// Slot k of the left ring sits at (297 - 18k) degrees, of the right ring at
// (117 - 18k); angles grow anticlockwise on screen.
QPointF slot(QPointF centre, double radius, int startDegrees, int k)
{
    const double a = qDegreesToRadians(double(((startDegrees - 18 * k) % 360 + 360) % 360));
    return centre + QPointF(radius * std::cos(a), -radius * std::sin(a));
}

// A shaded ball of the given diameter centred on `centre`: light top-left, darker rim.
void paintBall(QPainter& p, QPointF centre, double diameter, const QColor& colour)
{
    const double r = diameter / 2;
    QRadialGradient g(centre, r, centre + QPointF(-0.35 * r, -0.4 * r));
    g.setColorAt(0.0, mix(colour, Qt::white, 0.6));
    g.setColorAt(0.3, mix(colour, Qt::white, 0.12));
    g.setColorAt(0.75, colour);
    g.setColorAt(1.0, mix(colour, Qt::black, 0.4));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(centre, r, r);
}

// A ring drawn as a shaded tube: darker edges, lighter middle.
void paintRing(QPainter& p, QPointF centre, double radius, double band, const QColor& colour)
{
    const double outer = radius + band / 2;
    const double inner = (radius - band / 2) / outer;
    QRadialGradient g(centre, outer);
    g.setColorAt(inner, mix(colour, Qt::black, 0.35));
    g.setColorAt((inner + 1) / 2, mix(colour, Qt::white, 0.3));
    g.setColorAt(1.0, mix(colour, Qt::black, 0.35));
    QPainterPath path;
    path.addEllipse(centre, outer, outer);
    path.addEllipse(centre, radius - band / 2, radius - band / 2);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(path);
}

// Each raster picture is drawn at a scale: 1 for the picture itself, 2 for its twin that the
// game shows on a display with twice the pixels (name@2x.ext).
QImage board(int scale)
{
    QImage img(497 * scale, 329 * scale, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    const QRect box(0, 0, 497, 329);
    QLinearGradient ground(0, 0, 0, box.height());
    ground.setColorAt(0, mix(kGround, Qt::white, 0.25));
    ground.setColorAt(1, mix(kGround, Qt::black, 0.04));
    p.fillRect(box, ground);
    p.setPen(QPen(mix(kGround, Qt::black, 0.2), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0.5, 0.5, box.width() - 1, box.height() - 1));
    paintRing(p, kLeftCentre, kRadius, 7, kRing);
    paintRing(p, kLeftCentre + QPointF(kRingSpacing, 0), kRadius, 7, kRing);
    p.end();
    return img;
}

// The solved position, shrunk into a 112 x 70 picture.
QImage pattern(int scale)
{
    QImage img(112 * scale, 70 * scale, QImage::Format_RGB32);
    img.fill(kGround);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    const double shrink = 0.225;
    const QPointF left(56 - shrink * kRingSpacing / 2, 35), right(56 + shrink * kRingSpacing / 2, 35);
    const double radius = shrink * kRadius;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kRing, 1.6));
    p.drawEllipse(left, radius, radius);
    p.drawEllipse(right, radius, radius);
    for (int k = 0; k < 19; ++k) {
        paintBall(p, slot(left, radius, 297, k), shrink * kBallSize, k < 9 ? kGreen : kRed);
        paintBall(p, slot(right, radius, 117, k), shrink * kBallSize, k < 9 ? kYellow : kBlue);
    }
    p.end();
    return img;
}

// Maps each pixel to the nearest palette entry (premultiplied RGBA distance).
QImage toIndexed(const QImage& argb, const QList<QRgb>& palette)
{
    QImage out(argb.size(), QImage::Format_Indexed8);
    out.setColorTable(palette);
    std::memset(out.bits(), 0, size_t(out.sizeInBytes()));   // the BMP writer copies row padding out too
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb c = argb.pixel(x, y);
            int best = 0;
            long bestDistance = -1;
            for (int i = 0; i < palette.size(); ++i) {
                const QRgb e = palette[i];
                auto pre = [](QRgb v, int (*ch)(QRgb)) { return ch(v) * qAlpha(v) / 255; };
                const long dr = pre(c, qRed) - pre(e, qRed), dg = pre(c, qGreen) - pre(e, qGreen),
                           db = pre(c, qBlue) - pre(e, qBlue), da = qAlpha(c) - qAlpha(e);
                const long d = dr * dr + dg * dg + db * db + da * da;
                if (bestDistance < 0 || d < bestDistance) {
                    bestDistance = d;
                    best = i;
                }
            }
            out.setPixel(x, y, best);
        }
    return out;
}

// Replaces see-through pixels by the key colour and blends the others over
// `under`, so anti-aliased edges fade towards what the game draws beneath.
QImage flatten(const QImage& argb, const QColor& under)
{
    QImage out(argb.size(), QImage::Format_RGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb c = argb.pixel(x, y);
            const double a = qAlpha(c) / 255.0;
            out.setPixelColor(x, y, a < 0.12 ? kKey : mix(under, QColor(c).toRgb(), a));
        }
    return out;
}

// At most 255 distinct colours plus the key: coarsen colour precision until they fit.
QList<QRgb> paletteOf(const QImage& rgb)
{
    for (int shift = 0;; ++shift) {
        std::map<QRgb, int> seen;
        const int half = shift ? 1 << (shift - 1) : 0;
        auto coarse = [&](int v) { return qMin(255, ((v + half) >> shift) << shift); };
        for (int y = 0; y < rgb.height(); ++y)
            for (int x = 0; x < rgb.width(); ++x) {
                const QRgb c = rgb.pixel(x, y);
                if (c != kKey.rgb())
                    seen[qRgb(coarse(qRed(c)), coarse(qGreen(c)), coarse(qBlue(c)))] = 0;
            }
        if (seen.size() <= 255) {
            QList<QRgb> palette{kKey.rgb()};
            for (const auto& [c, unused] : seen)
                palette.append(c);
            return palette;
        }
    }
}

QImage ball(const QColor& colour, int scale)
{
    QImage img(34 * scale, 34 * scale, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        paintBall(p, QPointF(17, 17), 33.6, colour);
    }
    const QImage flat = flatten(img, kGround);
    return toIndexed(flat, paletteOf(flat));
}

// An open black circle with its gap at the top and an arrowhead that points
// clockwise; the anticlockwise glyph is its mirror image.
QImage glyphClockwise(int scale)
{
    QImage img(32 * scale, 32 * scale, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        const QPointF c(16, 17);
        const double r = 10.5;
        const double gapStart = 125, gapEnd = 55;   // degrees, anticlockwise from 3 o'clock
        p.setPen(QPen(Qt::black, 2.6, Qt::SolidLine, Qt::FlatCap));
        p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), int(gapStart * 16), int((360 - (gapStart - gapEnd)) * 16));
        // The arc ends at gapStart; moving clockwise there heads along (sin a, cos a).
        const double a = qDegreesToRadians(gapStart);
        const QPointF end = c + QPointF(r * std::cos(a), -r * std::sin(a));
        const QPointF ahead(std::sin(a), std::cos(a)), side(std::cos(a), -std::sin(a));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawPolygon(QPolygonF{end + 6.5 * ahead, end + 5 * side - 1 * ahead, end - 5 * side - 1 * ahead});
    }
    QList<QRgb> palette{kKey.rgb()};
    for (int i = 0; i < 12; ++i)
        palette.append(mix(Qt::black, kButtonFace, i / 12.0).rgb());
    return toIndexed(flatten(img, kButtonFace), palette);
}

// Two interlocking rings coloured as in the solved position, on a transparent ground, drawn
// on a 32 x 32 grid: each ring as arcs, angles in degrees anticlockwise from three o'clock.
struct IconArc {
    bool right;
    int from, span;
    QColor colour;
};
const double kIconRadius = 8.2, kIconBand = 3.5;
const IconArc kIconArcs[] = {
    {true, 333, 144, kYellow},
    {true, 117, 216, kBlue},
    {false, 153, 144, kGreen},
    {false, 297, 216, kRed},
    {true, 205, 40, kBlue}, // the right ring passes over the left one at the bottom
};
QPointF iconCentre(bool right)
{
    const double offset = kIconRadius * kRingSpacing / kRadius / 2;
    return QPointF(right ? 16 + offset : 16 - offset, 16);
}

QImage icon(int size)
{
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    const double r = kIconRadius;
    for (const IconArc& a : kIconArcs) {
        const QPointF c = iconCentre(a.right);
        p.setPen(QPen(a.colour, kIconBand, Qt::SolidLine, Qt::FlatCap));
        p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), a.from * 16, a.span * 16);
    }
    p.end();
    return img;
}

// The icon for a system that cuts app icons to a shape of its own (a circle, a rounded square):
// on the page's colour to the edges, the rings within the middle three-fifths, which every
// such shape keeps.
QImage maskableIcon(int size)
{
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(QColor(0, 128, 128));
    QPainter p(&img);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const int inner = size * 3 / 5;
    p.drawImage(QRect((size - inner) / 2, (size - inner) / 2, inner, inner), icon(inner));
    p.end();
    return img;
}

// The same arcs as SVG paths, for the scalable icon.
QByteArray iconSvg()
{
    const double r = kIconRadius;
    auto at = [&](QPointF c, int degrees) {
        const double a = qDegreesToRadians(double(degrees));
        return QString::asprintf("%.3f %.3f", c.x() + r * std::cos(a), c.y() - r * std::sin(a));
    };
    QString svg = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" viewBox=\"0 0 32 32\">\n");
    for (const IconArc& a : kIconArcs) {
        const QPointF c = iconCentre(a.right);
        // Anticlockwise on screen is SVG's negative sweep.
        svg += QString::asprintf("  <path d=\"M %s A %.3f %.3f 0 %d 0 %s\" fill=\"none\" stroke=\"%s\" stroke-width=\"%.3f\"/>\n",
                                 qPrintable(at(c, a.from)), r, r, a.span > 180 ? 1 : 0,
                                 qPrintable(at(c, a.from + a.span)), qPrintable(a.colour.name()), kIconBand);
    }
    svg += QStringLiteral("</svg>\n");
    return svg.toUtf8();
}

QImage iconIndexed()
{
    QList<QRgb> palette{qRgba(0, 0, 0, 0)};
    for (const QColor& c : {kGreen, kRed, kYellow, kBlue})
        for (int alpha : {255, 150, 70})
            palette.append(qRgba(c.red(), c.green(), c.blue(), alpha));
    return toIndexed(icon(32), palette);
}

// A writer for placeable Windows metafiles with pens, brushes, polygons and polylines.
class MetafileWriter {
public:
    void setWindow(int x, int y, int width, int height)
    {
        record(0x020B, {uint16_t(y), uint16_t(x)});
        record(0x020C, {uint16_t(height), uint16_t(width)});
    }
    void setFillMode(bool winding) { record(0x0106, {uint16_t(winding ? 2 : 1)}); }

    // Brushes are made once per colour and selected when needed.
    void brush(const QColor& c)
    {
        const QRgb key = c.rgb();
        auto it = brushes_.find(key);
        if (it == brushes_.end()) {
            const uint32_t ref = colorRef(c);
            it = brushes_.emplace(key, create(0x02FC, {0, uint16_t(ref), uint16_t(ref >> 16), 0})).first;
        }
        select(it->second);
    }
    // A solid pen of the given width, or no pen when width < 0.
    void pen(const QColor& c, int width)
    {
        const uint32_t ref = colorRef(c);
        const int index = create(0x02FA, {uint16_t(width < 0 ? 5 : 0), uint16_t(qMax(width, 0)), 0,
                                          uint16_t(ref), uint16_t(ref >> 16)});
        select(index);
        if (pen_ >= 0)
            remove(pen_);
        pen_ = index;
    }
    void polygon(const QPolygon& points) { poly(0x0324, points); }
    void polyline(const QPolygon& points) { poly(0x0325, points); }

    QByteArray finish(QRect box, int unitsPerInch)
    {
        for (const auto& [c, index] : brushes_)
            remove(index);
        if (pen_ >= 0)
            remove(pen_);
        record(0, {});

        std::vector<uint16_t> out;
        auto put32 = [&](uint32_t v) { out.insert(out.end(), {uint16_t(v), uint16_t(v >> 16)}); };
        put32(0x9AC6CDD7);
        out.push_back(0);
        for (int v : {box.left(), box.top(), box.left() + box.width(), box.top() + box.height()})
            out.push_back(uint16_t(int16_t(v)));
        out.push_back(uint16_t(unitsPerInch));
        put32(0);
        uint16_t sum = 0;
        for (uint16_t w : out)
            sum ^= w;
        out.push_back(sum);
        out.insert(out.end(), {1, 9, 0x0300});
        put32(uint32_t(9 + words_.size()));
        out.push_back(uint16_t(slots_.size()));
        put32(maxRecord_);
        out.push_back(0);
        out.insert(out.end(), words_.begin(), words_.end());

        QByteArray bytes;
        for (uint16_t w : out)
            bytes.append(char(w & 0xFF)).append(char(w >> 8));
        return bytes;
    }

private:
    static uint32_t colorRef(const QColor& c) { return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16; }

    void record(uint16_t function, const std::vector<uint16_t>& params)
    {
        const uint32_t size = uint32_t(3 + params.size());
        maxRecord_ = std::max(maxRecord_, size);
        words_.insert(words_.end(), {uint16_t(size), uint16_t(size >> 16), function});
        words_.insert(words_.end(), params.begin(), params.end());
    }
    // New objects take the lowest free slot of the object table.
    int create(uint16_t function, const std::vector<uint16_t>& params)
    {
        record(function, params);
        for (size_t i = 0; i < slots_.size(); ++i)
            if (!slots_[i]) {
                slots_[i] = true;
                return int(i);
            }
        slots_.push_back(true);
        return int(slots_.size() - 1);
    }
    void select(int index) { record(0x012D, {uint16_t(index)}); }
    void remove(int index)
    {
        record(0x01F0, {uint16_t(index)});
        slots_[size_t(index)] = false;
    }
    void poly(uint16_t function, const QPolygon& points)
    {
        std::vector<uint16_t> params{uint16_t(points.size())};
        for (const QPoint& pt : points)
            params.insert(params.end(), {uint16_t(int16_t(pt.x())), uint16_t(int16_t(pt.y()))});
        record(function, params);
    }

    std::vector<uint16_t> words_;
    std::vector<bool> slots_;
    std::map<QRgb, int> brushes_;
    int pen_ = -1;
    uint32_t maxRecord_ = 3;
};

QPolygon regular(QPointF c, double r, int corners)
{
    QPolygon poly;
    for (int i = 0; i < corners; ++i) {
        const double a = 2 * M_PI * i / corners;
        poly << QPoint(qRound(c.x() + r * std::cos(a)), qRound(c.y() - r * std::sin(a)));
    }
    return poly;
}

// A rectangle with cut corners, as a polygon.
QPolygon chamfered(QRect r, int cut)
{
    const int x0 = r.left(), y0 = r.top(), x1 = r.left() + r.width(), y1 = r.top() + r.height();
    return QPolygon({QPoint(x0 + cut, y0), QPoint(x1 - cut, y0), QPoint(x1, y0 + cut), QPoint(x1, y1 - cut),
                     QPoint(x1 - cut, y1), QPoint(x0 + cut, y1), QPoint(x0, y1 - cut), QPoint(x0, y0 + cut)});
}

// One outline with a hole: under the alternate fill rule the inner contour stays empty.
QPolygon withHole(const QPolygon& outer, const QPolygon& inner)
{
    QPolygon poly = outer;
    poly << outer.first() << inner << inner.first();
    return poly;
}

// Letters of the maker's name on a 1000-unit-high grid; each is a list of polygons.
struct Letter {
    int width;
    std::vector<QPolygon> parts;
};

std::vector<Letter> makerName()
{
    const int h = 1000, s = 170, c = 170;
    auto pts = [](std::initializer_list<QPoint> l) { return QPolygon(QList<QPoint>(l)); };
    std::vector<Letter> letters;
    {   // T
        const int w = 600;
        letters.push_back({w, {pts({{0, 0}, {w, 0}, {w, s}, {(w + s) / 2, s}, {(w + s) / 2, h},
                                    {(w - s) / 2, h}, {(w - s) / 2, s}, {0, s}})}});
    }
    {   // O
        const int w = 640;
        letters.push_back({w, {withHole(chamfered(QRect(0, 0, w, h), c),
                                        chamfered(QRect(s, s, w - 2 * s, h - 2 * s), c / 2))}});
    }
    {   // L
        const int w = 500;
        letters.push_back({w, {pts({{0, 0}, {s, 0}, {s, h - s}, {w, h - s}, {w, h}, {0, h}})}});
    }
    {   // V
        const int w = 640, t = 195;
        letters.push_back({w, {pts({{0, 0}, {t, 0}, {w / 2, h - 290}, {w - t, 0}, {w, 0},
                                    {w / 2 + 105, h}, {w / 2 - 105, h}})}});
    }
    letters.push_back({s, {pts({{0, 0}, {s, 0}, {s, h}, {0, h}})}});   // I
    {   // R
        const int w = 600, m = 560;
        const QPolygon outer = pts({{0, 0}, {w - c, 0}, {w, c}, {w, m - c}, {w - c, m}, {s, m}, {s, h}, {0, h}});
        const QPolygon hole = pts({{s, s}, {w - s - c / 2, s}, {w - s, s + c / 2}, {w - s, m - s - c / 2},
                                   {w - s - c / 2, m - s}, {s, m - s}});
        letters.push_back({w, {withHole(outer, hole), pts({{230, m - s / 2}, {230 + 200, m - s / 2}, {w, h}, {w - 200, h}})}});
    }
    {   // E
        const int w = 520, mid = h / 2;
        letters.push_back({w, {pts({{0, 0}, {w, 0}, {w, s}, {s, s}, {s, mid - s / 2}, {w - 70, mid - s / 2},
                                    {w - 70, mid + s / 2}, {s, mid + s / 2}, {s, h - s}, {w, h - s}, {w, h}, {0, h}})}});
    }
    {   // X
        const int w = 640, t = 200;
        letters.push_back({w, {pts({{0, 0}, {t, 0}, {w, h}, {w - t, h}}), pts({{w - t, 0}, {w, 0}, {t, h}, {0, h}})}});
    }
    return letters;
}

QByteArray logo()
{
    const QRect box(0, 0, 7128, 2160);
    MetafileWriter mf;
    mf.setWindow(0, 0, box.width(), box.height());
    mf.setFillMode(false);
    mf.pen(Qt::black, -1);

    mf.brush(QColor(22, 40, 100));
    mf.polygon(chamfered(box.adjusted(0, 0, -1, -1), 260));
    mf.brush(QColor(236, 196, 60));
    mf.polygon(withHole(chamfered(box.adjusted(90, 90, -91, -91), 200), chamfered(box.adjusted(130, 130, -131, -131), 185)));

    // The name, slanted, with a drop shadow, scaled to 1150 units high.
    const std::vector<Letter> letters = makerName();
    const int gap = 130;
    int total = -gap;
    for (const Letter& l : letters)
        total += l.width + gap;
    const double scale = 1.15, slant = 0.16;
    const int height = qRound(1000 * scale);
    const int left = (box.width() - qRound(total * scale) - qRound(height * slant)) / 2, top = 380;
    auto place = [&](const QPolygon& poly, int x, int dx, int dy) {
        QPolygon out;
        for (const QPoint& p : poly)
            out << QPoint(left + dx + qRound((x + p.x()) * scale + (1000 - p.y()) * scale * slant),
                          top + dy + qRound(p.y() * scale));
        return out;
    };
    for (const auto& [colour, offset] : {std::pair{QColor(8, 16, 48), 45}, std::pair{QColor(Qt::white), 0}}) {
        mf.brush(colour);
        int x = 0;
        for (const Letter& l : letters) {
            for (const QPolygon& part : l.parts)
                mf.polygon(place(part, x, offset, offset));
            x += l.width + gap;
        }
    }

    // Underline in the four ball colours.
    const int y = top + height + 150, segment = (box.width() - 2 * left) / 4;
    const QColor colours[] = {kGreen, kRed, kYellow, kBlue};
    mf.brush(Qt::white);   // a light edge, so the blue part stands out from the backdrop
    mf.polygon(QPolygon({QPoint(left + 10, y - 30), QPoint(box.width() - left + 30, y - 30),
                         QPoint(box.width() - left - 10, y + 140), QPoint(left - 30, y + 140)}));
    for (int i = 0; i < 4; ++i) {
        mf.brush(colours[i]);
        const int x = left + i * segment;
        mf.polygon(QPolygon({QPoint(x + 40, y), QPoint(x + segment, y), QPoint(x + segment - 40, y + 110), QPoint(x, y + 110)}));
    }
    return mf.finish(box, 1440);
}

QByteArray programPicture()
{
    const QRect box(0, 0, 1267, 907);
    MetafileWriter mf;
    mf.setWindow(0, 0, box.width(), box.height());
    mf.setFillMode(false);

    mf.pen(QColor(60, 90, 150), 14);
    mf.brush(QColor(214, 232, 248));
    mf.polygon(chamfered(box.adjusted(20, 20, -21, -21), 110));

    const double scale = 2.25, radius = scale * kRadius;
    const QPointF left(box.width() / 2.0 - scale * kRingSpacing / 2, box.height() / 2.0);
    const QPointF right = left + QPointF(scale * kRingSpacing, 0);
    mf.pen(kRing, 34);
    for (QPointF c : {left, right}) {
        QPolygon ring = regular(c, radius, 72);
        ring << ring.first();
        mf.polyline(ring);
    }

    // A few balls of each colour on their rings.
    mf.pen(QColor(20, 20, 40), 8);
    for (int k = 0; k < 19; k += 2) {
        mf.brush(k < 9 ? kGreen : kRed);
        mf.polygon(regular(slot(left, radius, 297, k), 34, 16));
        mf.brush(k < 9 ? kYellow : kBlue);
        mf.polygon(regular(slot(right, radius, 117, k), 34, 16));
    }
    return mf.finish(box, 1440);
}

bool write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A Windows icon file whose images are PNGs (read by Windows Vista and later).
bool writeIconFile(const QString& path, std::initializer_list<int> sizes)
{
    auto le16 = [](QByteArray& out, int v) { out.append(char(v & 0xFF)).append(char(v >> 8 & 0xFF)); };
    auto le32 = [&](QByteArray& out, int v) { le16(out, v & 0xFFFF); le16(out, v >> 16); };
    QByteArray head, images;
    le16(head, 0);                 // reserved
    le16(head, 1);                 // an icon
    le16(head, int(sizes.size())); // its images
    int offset = 6 + 16 * int(sizes.size());
    for (int size : sizes) {
        QByteArray png;
        QBuffer buffer(&png);
        if (!buffer.open(QIODevice::WriteOnly) || !icon(size).save(&buffer, "PNG"))
            return false;
        head.append(char(size % 256)).append(char(size % 256)); // width and height; 0 is 256
        le16(head, 0);                                          // no palette, reserved
        le16(head, 1);                                          // planes
        le16(head, 32);                                         // bits per pixel
        le32(head, int(png.size()));
        le32(head, offset);
        offset += int(png.size());
        images += png;
    }
    return write(path, head + images);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <outdir>\n", argv[0]);
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.exists() && !QDir().mkpath(dir.path())) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    auto path = [&](const QString& name) { return dir.filePath(name); };

    bool ok = true;
    for (int scale : {1, 2}) {
        const QString twin = scale == 1 ? QString() : QStringLiteral("@%1x").arg(scale);
        auto raster = [&](const QString& name, const char* ext) { return path(name + twin + "." + ext); };
        ok = ok && board(scale).save(raster("board", "jpg"), "JPG", 92)
             && pattern(scale).save(raster("pattern", "jpg"), "JPG", 95)
             && ball(kGreen, scale).save(raster("ball_green", "bmp"), "BMP")
             && ball(kRed, scale).save(raster("ball_red", "bmp"), "BMP")
             && ball(kYellow, scale).save(raster("ball_yellow", "bmp"), "BMP")
             && ball(kBlue, scale).save(raster("ball_blue", "bmp"), "BMP")
             && glyphClockwise(scale).save(raster("glyph_cw", "bmp"), "BMP")
             && glyphClockwise(scale).mirrored(true, false).save(raster("glyph_ccw", "bmp"), "BMP");
    }
    ok = ok && write(path("logo.wmf"), logo())
           && write(path("program.wmf"), programPicture())
           && iconIndexed().save(path("perekaten.png"), "PNG")
           && write(path("perekaten.svg"), iconSvg())
           && writeIconFile(path("perekaten.ico"), {16, 24, 32, 48, 64, 256});
    // The menu icon in the icon theme's sizes, and in the web page's app icon sizes.
    for (int size : {16, 24, 32, 48, 64, 128, 192, 256, 512})
        ok = ok && icon(size).save(path(QStringLiteral("perekaten-%1.png").arg(size)), "PNG");
    ok = ok && maskableIcon(512).save(path("perekaten-maskable-512.png"), "PNG");
    if (!ok) {
        std::fprintf(stderr, "could not write the pictures to %s\n", argv[1]);
        return 1;
    }
    return 0;
}
