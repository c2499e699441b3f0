// SPDX-License-Identifier: MIT
// The metafile reader, and the pictures in assets/ that the game loads.
#include "forms/metafile.h"
#include "forms/qt/qt.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <initializer_list>

using forms::Metafile;

namespace {

QByteArray readAsset(const QString& name)
{
    // Opened without the Text flag, so the bytes arrive untranslated; line-end conversion would
    // spoil binary pictures.
    QFile f(QStringLiteral(ASSETS_DIR "/") + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(f.fileName()));
    return f.readAll();
}

// The length is passed explicitly because metafile bytes contain zeros, and a plain C string would
// end at the first one.
Metafile Parse(const QByteArray& bytes) { return Metafile::fromBytes(std::string_view(bytes.constData(), size_t(bytes.size()))); }
QRect Bounds(const Metafile& mf) { return QRect(mf.bounds().left, mf.bounds().top, mf.bounds().width, mf.bounds().height); }
QSize Size96(const Metafile& mf) { return QSize(mf.sizeAt96Dpi().width, mf.sizeAt96Dpi().height); }

// --- building small metafiles by hand ---------------------------------------

void put16(QByteArray& b, int v) { b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); }
// Low word first, and put16 puts the low byte first, so the whole value is little-endian:
// 0x9AC6CDD7 is written as D7 CD C6 9A.
void put32(QByteArray& b, uint32_t v) { put16(b, int(v & 0xFFFF)); put16(b, int(v >> 16)); }
// Without the uchar casts a byte of 0x80 or more could be sign-extended where char is signed,
// setting the upper bits of the result.
uint16_t get16(const QByteArray& b, int at) { return uint16_t(uchar(b[at]) | uchar(b[at + 1]) << 8); }
void set16(QByteArray& b, int at, int v) { b[at] = char(v & 0xFF); b[at + 1] = char((v >> 8) & 0xFF); }

// A record whose size field is `words`, or its true size when words < 0.
QByteArray record(int function, std::initializer_list<int> params, long words = -1)
{
    QByteArray r;
    // Sizes count 16-bit words and include the record's own header, two words of size and one of
    // function. select(1) has one parameter, so it declares 3 + 1 = 4 words, 8 bytes. A false
    // `words` changes this field alone; the parameters are still written in full.
    put32(r, uint32_t(words < 0 ? long(3 + params.size()) : words));
    put16(r, function);
    for (int p : params)
        put16(r, p);
    return r;
}
// Builds polylines too, as both records have the same layout: a point count, then x, y pairs.
// Passing `count` makes the count lie while the record size stays true, so a reader has to compare
// the two.
QByteArray polygon(int function, std::initializer_list<int> xy, int count = -1)
{
    QByteArray r;
    put32(r, uint32_t(4 + xy.size()));
    put16(r, function);
    put16(r, count < 0 ? int(xy.size() / 2) : count);
    for (int v : xy)
        put16(r, v);
    return r;
}
// The colour takes two words, red and green in the first and blue in the second: kGreen, (0, 160,
// 0), becomes 0xA000 and 0.
QByteArray brush(QRgb c) { return record(0x02FC, {0, qRed(c) | qGreen(c) << 8, qBlue(c), 0}); }
QByteArray pen(int style, int width, QRgb c) { return record(0x02FA, {style, width, 0, qRed(c) | qGreen(c) << 8, qBlue(c)}); }
// Objects are named by their slot in the table, not by anything stored in the creating record. A
// new object takes the lowest free slot, so the order of brush(), pen() and remove() calls decides
// what an index means.
QByteArray select(int i) { return record(0x012D, {i}); }
QByteArray remove(int i) { return record(0x01F0, {i}); }
QByteArray fillMode(int m) { return record(0x0106, {m}); }
// Both records store the vertical value before the horizontal one. The two come back joined in one
// array, so they count as a single entry in a list of records.
QByteArray window(int x, int y, int w, int h) { return record(0x020B, {y, x}) + record(0x020C, {h, w}); }
QByteArray eof() { return record(0, {}); }

// XORs the ten words before offset 20 and stores the result there. It has to run after the last
// change to those words, or the header is refused for its checksum and not for the field under
// test.
void fixChecksum(QByteArray& b)
{
    uint16_t sum = 0;
    for (int i = 0; i < 20; i += 2)
        sum ^= get16(b, i);
    set16(b, 20, sum);
}

// Both headers around the records; the largest record is taken from the declared sizes.
QByteArray metafile(const QList<QByteArray>& records, int objects, QRect box = QRect(100, 200, 200, 200), int inch = 1440)
{
    QByteArray body;
    uint32_t largest = 3;
    for (const QByteArray& r : records) {
        body += r;
        // A record with a false size raises the declared maximum as well, so a size of 0x7FFFFFFF
        // is not refused merely for exceeding it. The starting 3 is the size of an end record.
        largest = qMax(largest, uint32_t(get16(r, 0)) | uint32_t(get16(r, 2)) << 16);
    }
    QByteArray b;
    put32(b, 0x9AC6CDD7);
    put16(b, 0);
    // Adds width and height because QRect::right() and bottom() are one less than the edge: the
    // default box has to give 300 and 400, not 299 and 399.
    for (int v : {box.left(), box.top(), box.left() + box.width(), box.top() + box.height(), inch})
        put16(b, v);
    put32(b, 0);
    put16(b, 0);
    fixChecksum(b);
    for (int v : {1, 9, 0x0300})
        put16(b, v);
    // Counted in words from the standard header on, without the 22 bytes before it. The sample's
    // records take 152 bytes, so it declares 9 + 76 = 85.
    put32(b, uint32_t(9 + body.size() / 2));
    put16(b, objects);
    put32(b, largest);
    put16(b, 0);
    return b + body;
}

const QRgb kRed = qRgb(255, 0, 0), kBlue = qRgb(0, 0, 255), kGreen = qRgb(0, 160, 0), kWhite = qRgb(255, 255, 255);

// The window is 10 x 10 logical units: a red left half with no outline, then a
// blue line one unit wide across at y = 8.
QList<QByteArray> sampleRecords()
{
    // Slots: 0 is the red brush, 1 the pen without a line, 2 the blue pen, hence three objects.
    // The tests replace entries by position: 0 window, 1 brush, 5 fill mode, 6 polygon, 8
    // selection of the blue pen, 9 polyline. Inserting or reordering entries here changes what
    // those tests damage.
    return {window(0, 0, 10, 10), brush(kRed), pen(5, 0, 0), select(0), select(1), fillMode(1),
            polygon(0x0324, {0, 0, 5, 0, 5, 10, 0, 10}), pen(0, 1, kBlue), select(2),
            polygon(0x0325, {0, 8, 10, 8}), remove(0), eof()};
}
QByteArray sample() { return metafile(sampleRecords(), 3); }

// The list is taken by value, so the caller's records stay intact for the next row.
QList<QByteArray> replaced(QList<QByteArray> records, int index, const QByteArray& r)
{
    records[index] = r;
    return records;
}

// Drawn into a 140 x 140 white image with the picture mapped onto (20, 20, 100, 100).
const QRect kTarget(20, 20, 100, 100);
QImage render(const Metafile& mf, QRectF target = kTarget, QSize size = QSize(140, 140))
{
    // With a 10 x 10 window one unit is 10 pixels on the default target, and pixel (45, 50) is
    // unit (2.5, 3). The 20 pixels around the target are there to catch drawing that spills over.
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    forms::DrawMetafile(p, mf, target);
    return img;
}

// Counts pixels that are no longer white. A default QRect() contains no point, so passing one
// checks the entire image.
int changedOutside(const QImage& img, const QRect& target)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += !target.contains(x, y) && img.pixel(x, y) != kWhite;
    return n;
}

// --- colour vision ------------------------------------------------------------

double toLinear(double c)
{
    c /= 255;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double toEncoded(double v)
{
    // The simulation matrices have negative entries and entries above 1, so a result can leave
    // 0..1. Pure blue under kProtanopia gives 1.052 in the blue row, which is clamped to 1 and
    // encoded as 255.
    v = qBound(0.0, v, 1.0);
    return 255 * (v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055);
}

struct Rgb {
    double r, g, b;
};

// Machado, Oliveira & Fernandes (2009) at full severity, applied to linear RGB.
Rgb simulate(Rgb c, const double m[3][3])
{
    // The matrices apply to light intensities, so the encoded values are made linear first and
    // encoded again afterwards, ready for grey().
    const double l[3] = {toLinear(c.r), toLinear(c.g), toLinear(c.b)};
    double out[3];
    for (int i = 0; i < 3; ++i)
        out[i] = toEncoded(m[i][0] * l[0] + m[i][1] * l[1] + m[i][2] * l[2]);
    return {out[0], out[1], out[2]};
}
const double kProtanopia[3][3] = {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}};
const double kDeuteranopia[3][3] = {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}};

// What a grey-scale screenshot shows: Rec. 601 luma of the encoded values, 0..255.
double grey(Rgb c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }

// The ball's mean colour over its opaque pixels (all but the bottom-left key colour).
Rgb meanBallColour(const QImage& img)
{
    // The key is read from the picture itself, so the balls need not share one background colour.
    // Counting the background would pull the four means towards it and hide differences between
    // the balls.
    const QRgb key = img.pixel(0, img.height() - 1);
    Rgb sum{0, 0, 0};
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (const QRgb c = img.pixel(x, y); c != key) {
                sum = {sum.r + qRed(c), sum.g + qGreen(c), sum.b + qBlue(c)};
                ++n;
            }
    return {sum.r / n, sum.g / n, sum.b / n};
}

const char* const kBallNames[] = {"green", "red", "yellow", "blue"};

// Every pair of the four colours must differ by at least 25 of 255 in grey (about a tenth of
// the range), as seen normally and by protanopes and deuteranopes. Returns the first pair
// that does not, or nothing.
QString lightnessClash(const Rgb (&mean)[4])
{
    // For example, pure red has grey 76.2 and (0, 160, 0) has 93.9. They are only 17.7 apart, so
    // that pair would be reported although the hues differ plainly.
    const double kMinGreyStep = 25;
    struct Vision {
        const char* name;
        const double (*matrix)[3];
    };
    // A null matrix means normal sight and leaves the means as they are. Starting j at i + 1 gives
    // six pairs for each kind of sight, 18 comparisons when nothing clashes.
    for (const Vision v : {Vision{"normal", nullptr}, Vision{"deuteranopia", kDeuteranopia}, Vision{"protanopia", kProtanopia}})
        for (int i = 0; i < 4; ++i)
            for (int j = i + 1; j < 4; ++j) {
                const double a = grey(v.matrix ? simulate(mean[i], v.matrix) : mean[i]);
                const double b = grey(v.matrix ? simulate(mean[j], v.matrix) : mean[j]);
                if (qAbs(a - b) < kMinGreyStep)
                    return QStringLiteral("%1: %2 %3 vs %4 %5").arg(QLatin1String(v.name), QLatin1String(kBallNames[i]))
                        .arg(a, 0, 'f', 1).arg(QLatin1String(kBallNames[j])).arg(b, 0, 'f', 1);
            }
    return {};
}

} // namespace

// Covers the reader with metafiles built above, both sound and damaged, then the asset files
// themselves: their sizes, formats, shapes and colours. The data functions supply rows to the test
// of the same name, which runs once per row.
class TestMetafile : public QObject {
    Q_OBJECT

private slots:
    void samplePlacesShapesThroughTheWindow()
    {
        // The box of 200 units lies away from the origin while the window is 10 x 10 at 0, 0, so
        // the shapes land correctly only if the window record, not the box, sets the coordinates.
        const Metafile mf = Parse(sample());
        QVERIFY(!mf.isEmpty());
        QCOMPARE(Bounds(mf), QRect(100, 200, 200, 200));
        QCOMPARE(mf.unitsPerInch(), 1440);
        QCOMPARE(Size96(mf), QSize(13, 13));   // 200 / 1440 inch at 96 dpi
        const QImage img = render(mf);
        QCOMPARE(img.pixel(45, 50), kRed);     // left half
        QCOMPARE(img.pixel(95, 50), kWhite);   // right half is left alone
        QCOMPARE(img.pixel(95, 100), kBlue);   // the line, 10 px wide around y = 100
        QCOMPARE(img.pixel(45, 100), kBlue);   // drawn after the polygon, so on top
        QCOMPARE(img.pixel(95, 89), kWhite);
        QCOMPARE(changedOutside(img, kTarget), 0);
    }

    void rendering_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QRgb>("expected");

        // A square with a square hole, as one outline with both contours in the same direction.
        const QByteArray ring = polygon(0x0324, {0, 0, 10, 0, 10, 10, 0, 10, 0, 0, 3, 3, 7, 3, 7, 7, 3, 7, 3, 3});
        // Shared by the three rows below. The outline has no line of its own, so the sampled
        // pixels show the fill alone.
        const QList<QByteArray> start{window(0, 0, 10, 10), brush(kRed), pen(5, 0, 0), select(0), select(1)};
        // Pixel (70, 70) is unit (5, 5), inside both contours. Two crossings make an even count,
        // so alternate filling leaves it white; as both contours run the same way, their winding
        // adds up to 2 and the next row expects it filled.
        QTest::newRow("alternate leaves the hole") << metafile(start + QList{fillMode(1), ring, eof()}, 2) << QPoint(70, 70) << kWhite;
        QTest::newRow("winding fills the hole") << metafile(start + QList{fillMode(2), ring, eof()}, 2) << QPoint(70, 70) << kRed;
        // Pixel (30, 70) is unit (1, 5), between the contours. It guards against passing the first
        // row by drawing nothing at all.
        QTest::newRow("alternate still fills the band") << metafile(start + QList{fillMode(1), ring, eof()}, 2) << QPoint(30, 70) << kRed;

        // A font takes slot 0, so the brush is object 1.
        const QByteArray font = record(0x02FB, {12, 0, 0, 0, 400, 0, 0, 0, 0});
        // There is no window record here, so the header's box has to serve: pixel (110, 30) is x =
        // 100 + 90 * 2 = 280, y = 200 + 10 * 2 = 220, inside the triangle. If the font were
        // ignored without taking a slot, select(1) would miss the brush.
        QTest::newRow("font takes a slot") << metafile({font, brush(kGreen), select(1), polygon(0x0324, {100, 200, 300, 200, 300, 400}), eof()}, 2)
                                           << QPoint(110, 30) << kGreen;
        // The table has room for one object, so the green brush fits only if removing the red one
        // frees slot 0.
        QTest::newRow("freed slot is reused") << metafile({brush(kRed), remove(0), brush(kGreen), select(0), polygon(0x0324, {100, 200, 300, 200, 300, 400}), eof()}, 1)
                                              << QPoint(110, 30) << kGreen;
        // With the origin at -5 the polygon's x of 0..5 falls in the right half, pixels 70 to 120.
        // Were the origin ignored, (95, 50) would stay white.
        QTest::newRow("window origin shifts shapes") << metafile({window(-5, 0, 10, 10), brush(kRed), select(0), pen(5, 0, 0), select(1),
                                                                  polygon(0x0324, {0, 0, 5, 0, 5, 10, 0, 10}), eof()}, 2)
                                                     << QPoint(95, 50) << kRed;
        // Takes the place of the fill mode record. The rectangle after it fills the same under
        // either mode, so red shows that reading went on past the unknown record.
        QTest::newRow("unknown record skipped") << metafile(replaced(sampleRecords(), 5, record(0x0418, {1, 2, 3, 4})), 3)
                                                << QPoint(45, 50) << kRed;
        // The record still carries red, so a reader that ignored the style would paint the left
        // half.
        QTest::newRow("hollow brush fills nothing") << metafile(replaced(sampleRecords(), 1, record(0x02FC, {1, 0xFF, 0, 0})), 3)
                                                    << QPoint(45, 50) << kWhite;
    }
    void rendering()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QPoint, at);
        QFETCH(QRgb, expected);
        const Metafile mf = Parse(bytes);
        QVERIFY(!mf.isEmpty());
        const QImage img = render(mf);
        QCOMPARE(QColor(img.pixel(at)), QColor(expected));
        QCOMPARE(changedOutside(img, kTarget), 0);
    }

    void damaged_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = sample();
        const QList<QByteArray> recs = sampleRecords();
        // Overwrites one 16-bit header field of a good file. The checksum is repaired by default,
        // so that the changed field itself has to be the reason for refusal. Offsets below 22 are
        // in the placeable header, the rest in the standard one.
        auto header = [&](int at, int value, bool keepChecksum = true) {
            QByteArray b = good;
            set16(b, at, value);
            if (keepChecksum)
                fixChecksum(b);
            return b;
        };

        QTest::newRow("empty") << QByteArray();
        QTest::newRow("placeable header only") << good.left(22);
        QTest::newRow("cut in standard header") << good.left(31);
        // 22 + 18 bytes of headers, then just the size field of the first record.
        QTest::newRow("cut in first record") << good.left(22 + 18 + 4);
        QTest::newRow("cut in the middle") << good.left(good.size() / 2 + 1);
        QTest::newRow("cut before EOF") << good.chopped(6);
        QTest::newRow("bad key") << header(0, 0xCDD6);
        QTest::newRow("bad checksum") << header(20, get16(good, 20) ^ 1, false);
        QTest::newRow("inverted box") << header(10, 50);          // right < left
        QTest::newRow("empty box") << header(12, 200);           // bottom == top
        QTest::newRow("zero units per inch") << header(14, 0);
        // At one unit per inch, 30000 units would be 2,880,000 pixels wide at 96 dpi.
        QTest::newRow("absurd size") << metafile(recs, 3, QRect(0, 0, 30000, 100), 1);
        QTest::newRow("header size not 9") << header(24, 8);
        QTest::newRow("file size past the data") << header(28, get16(good, 28) + 1);
        // The polygon is the sample's largest record with 12 words; a declared maximum of 3
        // contradicts it.
        QTest::newRow("record larger than declared largest") << header(34, 3);
        // The polygon is spelled out through record(), point count first, because polygon() cannot
        // falsify the size. A size of 0 would keep a reader on the same record for ever, and 2 is
        // less than the three-word record header.
        QTest::newRow("record size 0") << metafile(replaced(recs, 6, record(0x0324, {4, 0, 0, 5, 0, 5, 10, 0, 10}, 0)), 3);
        QTest::newRow("record size 2") << metafile(replaced(recs, 6, record(0x0324, {4, 0, 0, 5, 0, 5, 10, 0, 10}, 2)), 3);
        // Doubled into bytes, this size no longer fits a signed 32-bit integer, so a bounds check
        // done in that type could wrap and let it through.
        QTest::newRow("record past the end") << metafile(replaced(recs, 6, record(0x0324, {4, 0, 0, 5, 0, 5, 10, 0, 10}, 0x7FFFFFFF)), 3);
        QTest::newRow("point count beyond record") << metafile(replaced(recs, 6, polygon(0x0324, {0, 0, 5, 0, 5, 10, 0, 10}, 5)), 3);
        // Five points need ten values and the record has nine, so a check that rounds the half
        // point up would accept it.
        QTest::newRow("point count overhangs by half a point") << metafile(replaced(recs, 6, polygon(0x0324, {0, 0, 5, 0, 5, 10, 0, 10, 0}, 5)), 3);
        QTest::newRow("polyline count beyond record") << metafile(replaced(recs, 9, polygon(0x0325, {0, 8, 10, 8}, 3)), 3);
        // Entries 0 to 6 create objects 0 and 1. Slot 2 is inside the table of three but still
        // empty, unlike the next row, where 3 is beyond the last slot.
        QTest::newRow("select of a never-created object") << metafile(recs.mid(0, 7) + QList{select(2), eof()}, 3);
        QTest::newRow("select out of range") << metafile(replaced(recs, 8, select(3)), 3);
        QTest::newRow("delete of a never-created object") << metafile(recs.mid(0, 7) + QList{remove(2), eof()}, 3);
        // The sample creates three objects; the third, the blue pen, finds a table of two full.
        QTest::newRow("more objects than the table holds") << metafile(recs, 2);
        QTest::newRow("zero window extent") << metafile(replaced(recs, 0, record(0x020C, {0, 10})), 3);
        QTest::newRow("unknown fill mode") << metafile(replaced(recs, 5, fillMode(3)), 3);
        // Unlike the row cut before EOF, the header is built for the shorter list, so the declared
        // size agrees with the data and the missing end record is the sole defect.
        QTest::newRow("no EOF") << metafile(recs.mid(0, recs.size() - 1), 3);

        // The fixed seed gives the same garbage on each run, so a failing row can be repeated.
        QRandomGenerator rng(20240607);
        for (int size : {40, 64, 300, 5000}) {
            QByteArray junk(size, Qt::Uninitialized);
            for (char& c : junk)
                c = char(rng.bounded(256));
            QTest::addRow("garbage, %d bytes", size) << junk;
            // 40 bytes are exactly both headers. They promise 152 bytes of records, so the two
            // short rows also end too early, while 300 and 5000 bytes take the reader into the
            // garbage itself.
            QTest::addRow("valid headers, then %d bytes of garbage", size) << good.left(40) + junk;
        }
    }
    void damaged()
    {
        QFETCH(QByteArray, bytes);
        const Metafile mf = Parse(bytes);
        QVERIFY(mf.isEmpty());
        QVERIFY(Size96(mf).isEmpty());
        // Drawing an empty metafile has to be harmless, and the empty rectangle makes a changed
        // pixel count wherever it is.
        QCOMPARE(changedOutside(render(mf), QRect()), 0);
    }

    void everyTruncationIsEmpty()
    {
        const QByteArray good = sample();
        // Stops one byte short of the full length, as the complete sample is valid.
        for (int n = 0; n < good.size(); ++n)
            QVERIFY2(Parse(good.left(n)).isEmpty(), qPrintable(QString::number(n)));
    }

    // Single damaged bytes may still give a valid picture, but never one that spills out.
    void damagedBytesNeverDrawOutside()
    {
        const QByteArray good = sample();
        int rejected = 0;
        for (int i = 0; i < good.size(); ++i)
            for (int flip : {0x01, 0x80, 0xFF}) {
                // The checksum is not repaired, so a change in the first 22 bytes no longer
                // matches it or the key. Later bytes have no such cover: a flipped high byte can
                // throw a coordinate far off the window, and clipping has to hold it in.
                QByteArray b = good;
                b[i] = char(b[i] ^ flip);
                const Metafile mf = Parse(b);
                rejected += mf.isEmpty();
                QCOMPARE(changedOutside(render(mf), kTarget), 0);
            }
        // Shows that the damage reached the reader's checks at least once.
        QVERIFY(rejected > 0);
    }

    void assetMetafiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<double>("inchesWide");
        QTest::addColumn<double>("inchesHigh");
        QTest::addColumn<double>("scale");
        QTest::newRow("logo") << "logo.wmf" << 4.95 << 1.50 << 1.0;
        QTest::newRow("logo, small") << "logo.wmf" << 4.95 << 1.50 << 0.3;
        QTest::newRow("program") << "program.wmf" << 0.88 << 0.63 << 1.0;
        QTest::newRow("program, large") << "program.wmf" << 0.88 << 0.63 << 4.0;
    }
    void assetMetafiles()
    {
        QFETCH(QString, file);
        QFETCH(double, inchesWide);
        QFETCH(double, inchesHigh);
        QFETCH(double, scale);
        const Metafile mf = Parse(readAsset(file));
        QVERIFY(!mf.isEmpty());
        QVERIFY(qAbs(double(Bounds(mf).width()) / mf.unitsPerInch() - inchesWide) < 0.01);
        QVERIFY(qAbs(double(Bounds(mf).height()) / mf.unitsPerInch() - inchesHigh) < 0.01);
        // For example, program.wmf is 0.88 x 0.63 inches: 84.48 x 60.48 pixels, rounded to 84 x
        // 60, and 336 x 240 at scale 4.
        QCOMPARE(Size96(mf), QSize(qRound(inchesWide * 96), qRound(inchesHigh * 96)));

        const QSize size = (QSizeF(Size96(mf)) * scale).toSize();
        const QRect target(QPoint(12, 7), size);
        // Leaves 12 and 18 pixels free at left and right, 7 and 13 above and below, so spilling
        // shows on all four sides.
        const QImage img = render(mf, target, size + QSize(30, 20));
        int inside = 0;
        for (int y = target.top(); y <= target.bottom(); ++y)
            for (int x = target.left(); x <= target.right(); ++x)
                inside += img.pixel(x, y) != kWhite;
        // More than half of the target must be coloured, which a blank or badly scaled picture
        // would fail.
        QVERIFY2(inside > size.width() * size.height() / 2, qPrintable(QString::number(inside)));
        QCOMPARE(changedOutside(img, target), 0);
    }

    void bitmapFormats_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("bitsPerPixel");   // 0 for JPEG
        for (const char* name : kBallNames)
            QTest::addRow("ball %s", name) << QStringLiteral("ball_%1.bmp").arg(QLatin1String(name)) << 34 << 34 << 8;
        QTest::newRow("clockwise glyph") << "glyph_cw.bmp" << 32 << 32 << 4;
        QTest::newRow("anticlockwise glyph") << "glyph_ccw.bmp" << 32 << 32 << 4;
        QTest::newRow("board") << "board.jpg" << 497 << 329 << 0;
        QTest::newRow("pattern") << "pattern.jpg" << 112 << 70 << 0;
    }
    void bitmapFormats()
    {
        QFETCH(QString, file);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, bitsPerPixel);
        const QByteArray bytes = readAsset(file);
        // 54 bytes are a bitmap's file header and basic info header together, so the get16() reads
        // below stay inside the data.
        QVERIFY(bytes.size() > 54);
        if (bitsPerPixel) {
            QVERIFY(bytes.startsWith("BM"));
            QCOMPARE(int(get16(bytes, 18)), width);
            // A bitmap stored top-down has a negative height, so the sign is dropped.
            QCOMPARE(std::abs(int16_t(get16(bytes, 22))), height);
            // Read from the file because QImage has no 4-bit format and would report a different
            // depth.
            QCOMPARE(int(get16(bytes, 28)), bitsPerPixel);
        } else {
            QVERIFY(bytes.startsWith("\xFF\xD8"));
        }
        const QImage img = QImage::fromData(bytes);
        QCOMPARE(img.size(), QSize(width, height));
    }

    // The bottom-left pixel is the see-through colour; it must not occur inside the ball.
    void ballsAreRoundOnAKeyColour_data()
    {
        QTest::addColumn<QString>("name");
        for (const char* name : kBallNames)
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void ballsAreRoundOnAKeyColour()
    {
        QFETCH(QString, name);
        const QImage img(QStringLiteral(ASSETS_DIR "/ball_%1.bmp").arg(name));
        // Row 33 is the last of 34, so this is the bottom-left pixel.
        const QRgb key = img.pixel(0, 33);
        int opaque = 0;
        for (int y = 0; y < 34; ++y)
            for (int x = 0; x < 34; ++x) {
                // Distance from the pixel's centre to the picture's centre. Between 15.5 and 17.5
                // either colour is allowed, which leaves room for a jagged edge.
                const double d = std::hypot(x + 0.5 - 17, y + 0.5 - 17);
                if (d < 15.5)
                    QVERIFY2(img.pixel(x, y) != key, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                if (d > 17.5)
                    QCOMPARE(img.pixel(x, y), key);
                opaque += img.pixel(x, y) != key;
            }
        // At least 810 of 1156 pixels. The inner disc alone covers about 755, so part of the edge
        // band has to be ball too.
        QVERIFY(opaque > 34 * 34 * 7 / 10);
    }

    void ballColoursReadAsNamedAndDifferInLightness()
    {
        Rgb mean[4];
        for (int i = 0; i < 4; ++i)
            mean[i] = meanBallColour(QImage(QStringLiteral(ASSETS_DIR "/ball_%1.bmp").arg(QLatin1String(kBallNames[i]))));
        const Rgb &green = mean[0], &red = mean[1], &yellow = mean[2], &blue = mean[3];
        QVERIFY(green.g > 1.5 * green.r && green.g > 1.5 * green.b);
        QVERIFY(red.r > 2 * red.g && red.r > 2 * red.b);
        // Yellow needs red and green both well above blue; the last condition keeps it from
        // sliding into green.
        QVERIFY(yellow.r > 1.5 * yellow.b && yellow.g > 1.5 * yellow.b && yellow.r > 0.8 * yellow.g);
        QVERIFY(blue.b > 2 * blue.r && blue.b > 2 * blue.g);

        const QString clash = lightnessClash(mean);
        QVERIFY2(clash.isEmpty(), qPrintable(clash));
    }

    // Each slot of the solved-position picture shows the ball colour that belongs there.
    void patternShowsTheSolvedPosition()
    {
        Rgb ball[4];
        for (int i = 0; i < 4; ++i)
            ball[i] = meanBallColour(QImage(QStringLiteral(ASSETS_DIR "/ball_%1.bmp").arg(QLatin1String(kBallNames[i]))));
        const QImage img(QStringLiteral(ASSETS_DIR "/pattern.jpg"));
        // The full-size rings (centres 182 apart, radius 131) shrunk by 0.225 about the picture's middle.
        const double scale = 0.225, radius = scale * 131;
        Rgb shown[4] = {}; // the mean of each colour's slots, 9 or 10 of them
        // Angles run anticlockwise from the right, so subtracting 18 degrees per slot goes
        // clockwise, and y is subtracted because image rows grow downwards. L0 at 297 degrees
        // falls on pixel (48, 61). Steps of 18 degrees make 20 places, but 19 are visited: the
        // last one, at 315 degrees on the left and 135 on the right, lies within a pixel of the
        // other ring's slot 14.
        for (int ring = 0; ring < 2; ++ring)
            for (int k = 0; k < 19; ++k) {
                const double cx = 56 + (ring ? 1 : -1) * scale * 91;
                const double a = qDegreesToRadians(double((ring ? 117 : 297) - 18 * k));
                const QPoint at(int(std::floor(cx + radius * std::cos(a))), int(std::floor(35 - radius * std::sin(a))));
                // The mean of a 3 x 3 patch, so that one pixel altered by JPEG compression does
                // not decide the slot's colour.
                Rgb c{0, 0, 0};
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const QRgb p = img.pixel(at + QPoint(dx, dy));
                        c = {c.r + qRed(p) / 9.0, c.g + qGreen(p) / 9.0, c.b + qBlue(p) / 9.0};
                    }
                int nearest = 0;
                double best = 1e9;
                for (int i = 0; i < 4; ++i) {
                    const double d = std::hypot(c.r - ball[i].r, c.g - ball[i].g, c.b - ball[i].b);
                    if (d < best) {
                        best = d;
                        nearest = i;
                    }
                }
                // Indices follow kBallNames: L0 to L8 are green, L9 to L18 red, R0 to R8 yellow
                // and R9 to R18 blue.
                const int expected = ring == 0 ? (k < 9 ? 0 : 1) : (k < 9 ? 2 : 3);
                QVERIFY2(nearest == expected, qPrintable(QStringLiteral("%1%2 looks %3").arg(ring ? 'R' : 'L').arg(k).arg(QLatin1String(kBallNames[nearest]))));
                // Dividing by the group's size before adding makes `shown` a finished mean when
                // the loops end.
                const double n = k < 9 ? 9 : 10;
                shown[expected] = {shown[expected].r + c.r / n, shown[expected].g + c.g / n, shown[expected].b + c.b / n};
            }
        // The small balls are told apart by lightness as well as the big ones.
        const QString clash = lightnessClash(shown);
        QVERIFY2(clash.isEmpty(), qPrintable(clash));
    }

    void glyphsAreMirrorImagesPointingTheirWay()
    {
        const QImage cw(QStringLiteral(ASSETS_DIR "/glyph_cw.bmp"));
        const QImage ccw(QStringLiteral(ASSETS_DIR "/glyph_ccw.bmp"));
        // Both are converted to RGB32 so that colours are compared and not palette indices, which
        // may be ordered differently in the two files. The mirror check also lets the rest of the
        // test look at the clockwise glyph alone.
        QCOMPARE(ccw.convertToFormat(QImage::Format_RGB32), cw.mirrored(true, false).convertToFormat(QImage::Format_RGB32));
        const QRgb key = cw.pixel(0, 31);
        // Ink is recognised as pure black below, so a black key would count the background as ink.
        QVERIFY(key != qRgb(0, 0, 0));
        // Clockwise, the arrowhead sits at the left end of the gap at the top: more ink top-left.
        int left = 0, right = 0, black = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const bool ink = cw.pixel(x, y) == qRgb(0, 0, 0);
                black += ink;
                // Only the top 11 rows are compared, split at the middle column; the rest of the
                // arc would blur the difference the arrowhead makes.
                if (y < 11)
                    (x < 16 ? left : right) += ink;
            }
        QVERIFY(black > 60);
        QVERIFY2(left > right + 10, qPrintable(QStringLiteral("%1 vs %2").arg(left).arg(right)));
        QCOMPARE(cw.pixel(16, 16), key);   // open in the middle
    }

    void icons()
    {
        const QImage small(QStringLiteral(ASSETS_DIR "/perekaten.png"));
        QCOMPARE(small.size(), QSize(32, 32));
        QCOMPARE(small.format(), QImage::Format_Indexed8);
        QVERIFY(small.colorCount() <= 16);
        QCOMPARE(qAlpha(small.pixel(0, 0)), 0);
        int opaque = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                opaque += qAlpha(small.pixel(x, y)) == 255;
        // Between 151 and 511 of 1024 pixels: enough to be visible, yet with at least half the
        // square not fully opaque.
        QVERIFY2(opaque > 150 && opaque < 32 * 32 / 2, qPrintable(QString::number(opaque)));

        const QImage large(QStringLiteral(ASSETS_DIR "/perekaten-256.png"));
        QCOMPARE(large.size(), QSize(256, 256));
        QVERIFY(large.hasAlphaChannel());
        QCOMPARE(qAlpha(large.pixel(0, 0)), 0);
    }
};

QTEST_MAIN(TestMetafile)
#include "test_metafile.moc"
