// SPDX-License-Identifier: MIT
// The board's geometry, the solved arrangement and the win check.

#include "fixture.h"

#include <set>

class BoardTest : public QObject {
    Q_OBJECT

    std::unique_ptr<GameWindows> game;

    static TControl* L(int k) { return Slots(LeftSlots + k); }
    static TControl* R(int k) { return Slots(RightSlots + k); }
    static int BallOn(TControl* slot) { return slot->Tag(); }

private slots:
    void init() { game = std::make_unique<GameWindows>(); }
    void cleanup() { game.reset(); }

    void slotPositions_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        const int left[20][2] = {{206, 341}, {167, 354}, {126, 354}, {87, 341}, {54, 317}, {30, 284}, {17, 245},
                                 {17, 204},  {30, 165},  {54, 132},  {87, 108}, {126, 95}, {167, 95}, {206, 108},
                                 {238, 132}, {263, 165}, {276, 204}, {276, 245}, {263, 284}, {237, 317}};
        const int right[20][2] = {{269, 108}, {308, 95},  {349, 95},  {388, 108}, {421, 132}, {445, 165}, {458, 204},
                                  {458, 245}, {445, 284}, {421, 317}, {388, 341}, {349, 354}, {308, 354}, {269, 341},
                                  {237, 317}, {212, 284}, {199, 245}, {199, 204}, {212, 165}, {238, 132}};
        for (int k = 0; k < 20; ++k) {
            QTest::addRow("L%d", k) << LeftSlots + k << left[k][0] << left[k][1];
            QTest::addRow("R%d", k) << RightSlots + k << right[k][0] << right[k][1];
        }
    }
    void slotPositions()
    {
        QFETCH(int, entry);
        QFETCH(int, x);
        QFETCH(int, y);
        QCOMPARE(Slots(entry)->Left(), x);
        QCOMPARE(Slots(entry)->Top(), y);
    }

    void pathPoints_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::newRow("left 0") << 0 << 206 << 341;
        QTest::newRow("left 1 truncated") << 1 << 193 << 347;
        QTest::newRow("left 42") << 42 << 239 << 132;
        QTest::newRow("left 49") << 49 << 277 << 218;
        QTest::newRow("left 50 wraps") << 50 << 277 << 231;
        QTest::newRow("left 57") << 57 << 239 << 317;
        QTest::newRow("right 0") << 60 << 269 << 108;
        QTest::newRow("right 19") << 79 << 459 << 218;
        QTest::newRow("right 20") << 80 << 459 << 231;
        QTest::newRow("right 42") << 102 << 236 << 317;
        QTest::newRow("right 57") << 117 << 236 << 132;
    }
    void pathPoints()
    {
        QFETCH(int, entry);
        QFETCH(int, x);
        QFETCH(int, y);
        QCOMPARE(PathPoints[entry].x, x);
        QCOMPARE(PathPoints[entry].y, y);
    }

    void pathRanges()
    {
        int minLeftX = 999, maxLeftX = 0, minRightX = 999, maxRightX = 0, minY = 999, maxY = 0;
        for (int n = 0; n < 60; ++n) {
            minLeftX = std::min(minLeftX, PathPoints[n].x);
            maxLeftX = std::max(maxLeftX, PathPoints[n].x);
            minRightX = std::min(minRightX, PathPoints[60 + n].x);
            maxRightX = std::max(maxRightX, PathPoints[60 + n].x);
            for (int ring : {0, 60}) {
                minY = std::min(minY, PathPoints[ring + n].y);
                maxY = std::max(maxY, PathPoints[ring + n].y);
            }
        }
        QCOMPARE(minLeftX, 16);
        QCOMPARE(maxLeftX, 277);
        QCOMPARE(minRightX, 198);
        QCOMPARE(maxRightX, 459);
        QCOMPARE(minY, 94);
        QCOMPARE(maxY, 355);
    }

    // Point 3k stands where slot k does, except on the two shared slots.
    void pathMeetsSlots()
    {
        QStringList mismatches;
        for (int ring : {0, 1})
            for (int k = 0; k < 20; ++k) {
                const TPoint p = PathPoints[ring * 60 + 3 * k];
                const TControl* slot = Slots((ring ? RightSlots : LeftSlots) + k);
                if (p.x != slot->Left() || p.y != slot->Top())
                    mismatches << QString("%1%2").arg(ring ? 'R' : 'L').arg(k);
            }
        QCOMPARE(mismatches, QStringList({"L14", "L19", "R14", "R19"}));
    }

    void sharedSlotsAreOneObject()
    {
        QCOMPARE(L(19), R(14));
        QCOMPARE(R(19), L(14));
        std::set<TControl*> distinct;
        for (int entry = LeftSlots; entry < RightSlots + 20; ++entry)
            distinct.insert(Slots(entry));
        QCOMPARE(distinct.size(), size_t(38));
        L(19)->SetTag(5);
        QCOMPARE(R(14)->Tag(), 5);
        R(19)->SetTag(7);
        QCOMPARE(L(14)->Tag(), 7);
    }

    void solvedArrangement()
    {
        const int codes[4] = {Green, Red, Yellow, Blue};
        for (int b = 0; b < 38; ++b) {
            TControl* slot = b < 19 ? L(b) : R(b - 19);
            QCOMPARE(BallOn(slot), b);
            QCOMPARE(Balls(b)->Left(), slot->Left());
            QCOMPARE(Balls(b)->Top(), slot->Top());
            QCOMPARE(Balls(b)->HelpContext(), codes[b < 9 ? 0 : b < 19 ? 1 : b < 28 ? 2 : 3]);
            QCOMPARE(Balls(b)->Width(), 34);
            QVERIFY(Balls(b)->Transparent() && Balls(b)->Stretch());
            QCOMPARE(Balls(b)->Parent(), Form1);
            QCOMPARE(Balls(b)->Owner(), Form1);
        }
        QCOMPARE(Balls(0), Form1->Image6);
        QCOMPARE(Balls(9), Form1->Image3);
        QCOMPARE(Balls(19), Form1->Image5);
        QCOMPARE(Balls(28), Form1->Image4);
        QCOMPARE(BallOn(L(14)), 14);
        QCOMPARE(BallOn(R(14)), 33);
    }

    void winCheckSolvedAndSwaps()
    {
        QVERIFY(Form1->Proverka());
        // Two reds exchanged, and a red exchanged onto the shared top slot: still solved.
        for (auto [a, b] : {std::pair{L(9), L(18)}, std::pair{L(14), L(10)}, std::pair{R(14), R(18)}}) {
            const int ball = a->Tag();
            a->SetTag(b->Tag());
            b->SetTag(ball);
            QVERIFY(Form1->Proverka());
        }
    }

    void winCheckFailsOnAnyWrongSlot_data()
    {
        QTest::addColumn<int>("entry");
        for (int k = 0; k < 19; ++k) {
            QTest::addRow("L%d", k) << LeftSlots + k;
            QTest::addRow("R%d", k) << RightSlots + k;
        }
        QTest::newRow("L19 (shared bottom)") << LeftSlots + 19;
        QTest::newRow("R19 (shared top)") << RightSlots + 19;
    }
    void winCheckFailsOnAnyWrongSlot()
    {
        QFETCH(int, entry);
        TControl* slot = Slots(entry);
        const int own = slot->Tag();
        // Exchange with a ball of another colour, wherever that ball stands.
        for (int other = 0; other < 38; ++other) {
            if (Balls(other)->HelpContext() == Balls(own)->HelpContext())
                continue;
            TControl* otherSlot = nullptr;
            for (int e = LeftSlots; e < RightSlots + 20; ++e)
                if (Slots(e)->Tag() == other)
                    otherSlot = Slots(e);
            slot->SetTag(other);
            otherSlot->SetTag(own);
            std::vector<int> before;
            for (int e = LeftSlots; e < RightSlots + 20; ++e)
                before.push_back(Slots(e)->Tag());
            QVERIFY(!Form1->Proverka());
            QVERIFY(!Form1->Proverka());
            std::vector<int> after;
            for (int e = LeftSlots; e < RightSlots + 20; ++e)
                after.push_back(Slots(e)->Tag());
            QCOMPARE(after, before);
            slot->SetTag(own);
            otherSlot->SetTag(other);
        }
        QVERIFY(Form1->Proverka());
    }
};

GAME_TEST_MAIN(BoardTest)
#include "test_board.moc"
