// SPDX-License-Identifier: MIT
// The main window on a display scaled by 2 (CTest sets QT_SCALE_FACTOR=2): the board
// picture and the balls grow together, so every ball still sits on its drawn ring.

#include "fixture.h"

#include <QImage>
#include <QWidget>

#include <cmath>

namespace {
constexpr double Scale = 2;
constexpr double RingRadius = 131;
// Where the board picture's rings are centred, in the client area's continuous coordinates.
const QPointF RingCentres[2] = {{164.5, 242.5}, {346.5, 242.5}};

QImage GrabClient() { return Form1->ClientHandle()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// The centre of the pixels that differ between two grabs, within a box.
QPointF CentreOfChange(const QImage& a, const QImage& b, const QRect& box)
{
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                sx += x + 0.5;
                sy += y + 0.5;
                ++n;
            }
    return n ? QPointF(sx / n, sy / n) : QPointF(-1000, -1000);
}

QImage Twin(const char* name) { return QImage(QStringLiteral(":/assets/") + name).convertToFormat(QImage::Format_RGB32); }

// How many of a picture's pixels differ from the screen's where the picture lies at `at`; a
// bitmap's key colour, its bottom-left pixel's, is see-through and not compared.
int Mismatches(const QImage& screen, QPoint at, const QImage& picture, bool keyed)
{
    const QRgb key = picture.pixel(0, picture.height() - 1);
    int n = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            n += !(keyed && picture.pixel(x, y) == key) && screen.pixel(at + QPoint(x, y)) != picture.pixel(x, y);
    return n;
}

double Lightness(QRgb c) { return 0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c); }
} // namespace

class ScaleTest : public QObject {
    Q_OBJECT

    std::unique_ptr<GameWindows> game;

private slots:
    void init()
    {
        game = std::make_unique<GameWindows>();
        Form1->Show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1->Handle()));
        QCOMPARE(Form1->Handle()->devicePixelRatio(), Scale);
    }
    void cleanup() { game.reset(); }

    // Each ball, found as the pixels that change when it is hidden, is drawn where its
    // position says, and that point lies on the drawn ring.
    void ballsSitOnTheirRings()
    {
        const QImage all = GrabClient();
        QCOMPARE(all.size(), QSize(513, 460) * Scale);
        for (int b = 0; b < BallCount; ++b) {
            TImage* ball = Balls(b);
            const QPointF expected = Scale * QPointF(ball->Left() + 17, ball->Top() + 17);
            ball->Hide();
            const QImage without = GrabClient();
            ball->Show();
            const QRect box = QRectF(expected - QPointF(25, 25) * Scale, QSizeF(50, 50) * Scale).toRect();
            const QPointF found = CentreOfChange(all, without, box);
            const QString where = QStringLiteral("ball %1 at %2,%3: found %4,%5")
                                      .arg(b).arg(expected.x()).arg(expected.y()).arg(found.x()).arg(found.y());
            QVERIFY2(QLineF(found, expected).length() <= 1, qPrintable(where));
            // Balls 0..18 stand on the left ring, 19..37 on the right one. Positions are the
            // circle's points cut to whole pixels, up to 1.5 pixels off in x and in y, so up to
            // 2.2 pixels off the circle: well inside the ring, which is 7 pixels wide.
            const double off = QLineF(Scale * RingCentres[b < 19 ? 0 : 1], found).length() - Scale * RingRadius;
            QVERIFY2(std::abs(off) <= Scale * 2.2, qPrintable(where + QStringLiteral(", %1 off the ring").arg(off)));
        }
    }

    // Between the balls, the drawn rings run at the scaled radius around the scaled centres.
    void ringsAreWhereTheBallsTurn()
    {
        for (int b = 0; b < BallCount; ++b)
            Balls(b)->Hide();
        const QImage board = GrabClient();
        for (int ring = 0; ring < 2; ++ring)
            for (int k = 0; k < 20; ++k) {
                // Midway between two slots, so no ball would cover the ring there.
                const double angle = qDegreesToRadians((ring ? 108.0 : 288.0) - 18 * k);
                const QPointF centre = Scale * RingCentres[ring];
                const QPointF out(std::cos(angle), -std::sin(angle));
                auto lightness = [&](double r) {
                    const QPointF p = centre + r * out;
                    return Lightness(board.pixel(int(std::floor(p.x())), int(std::floor(p.y()))));
                };
                // Across the ring, the weighted middle of what is darker than the ground.
                const double from = Scale * (RingRadius - 8), to = Scale * (RingRadius + 8);
                double ground = 0;
                for (double r = from; r <= to; r += 0.25)
                    ground = std::max(ground, lightness(r));
                double sum = 0, weight = 0;
                for (double r = from; r <= to; r += 0.25) {
                    sum += (ground - lightness(r)) * r;
                    weight += ground - lightness(r);
                }
                QVERIFY2(weight > 0 && std::abs(sum / weight - Scale * RingRadius) <= 1,
                         qPrintable(QStringLiteral("ring %1 at %2 degrees: radius %3")
                                        .arg(ring).arg(qRadiansToDegrees(angle)).arg(sum / weight)));
            }
    }

    // Every raster picture is drawn from its twin with twice the pixels, one pixel for one: the
    // board and the pattern exactly, a ball and a glyph wherever they are not see-through.
    // Drawn from the pictures themselves, enlarged, not one of these would match.
    void picturesAreDrawnFromTheirTwins()
    {
        Form1->BitBtn3->SetEnabled(true);
        const QImage all = GrabClient();
        const QPoint ball0 = (Scale * QPointF(Balls(0)->Left(), Balls(0)->Top())).toPoint();
        int ball = 34 * 34 * 4;
        for (const char* colour : {"red", "blue", "yellow", "green"})
            ball = std::min(ball, Mismatches(all, ball0, Twin(qPrintable(QStringLiteral("ball_%1@2x.bmp").arg(colour))), true));
        QCOMPARE(ball, 0);
        QCOMPARE(Mismatches(all, QPoint(24, 20), Twin("pattern@2x.jpg"), false), 0);

        for (int b = 0; b < BallCount; ++b)
            Balls(b)->Hide();
        // Below the pattern's frame, which covers the board's top rows.
        const QImage board = Twin("board@2x.jpg");
        const int covered = 2 * (82 - 76);
        QCOMPARE(Mismatches(GrabClient(), QPoint(16, 152 + covered), board.copy(0, covered, board.width(), board.height() - covered), false), 0);

        // The style centres the glyph on its button.
        const QImage button = Form1->BitBtn3->Handle()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage glyph = Twin("glyph_cw@2x.bmp");
        int best = glyph.width() * glyph.height();
        for (int y = 0; y + glyph.height() <= button.height(); ++y)
            for (int x = 0; x + glyph.width() <= button.width(); ++x)
                best = std::min(best, Mismatches(button, QPoint(x, y), glyph, true));
        QCOMPARE(best, 0);
    }
};

GAME_TEST_MAIN(ScaleTest)
#include "test_scale.moc"
