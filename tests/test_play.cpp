// SPDX-License-Identifier: MIT
// The deal, the clock and the turning of the rings.

#include "board/play.h"
#include "fixture.h"

#include <QAction>
#include <QElapsedTimer>
#include <QTimer>

#include <ctime>

namespace {
double CpuMs()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}
} // namespace

class PlayTest : public QObject {
    Q_OBJECT

    std::unique_ptr<GameWindows> game;
    uint32_t ticks = 0;
    std::function<void()> onTick; // runs inside a move's wait, like a message dispatched there

    static TControl* L(int k) { return Slots(LeftSlots + k); }
    static TControl* R(int k) { return Slots(RightSlots + k); }

    // The ball fields of the 38 slot objects, and the position of every ball.
    static std::vector<int> Board()
    {
        std::vector<int> v;
        for (int e = LeftSlots; e < RightSlots + 20; ++e)
            v.push_back(Slots(e)->Tag());
        for (int b = 0; b < 38; ++b) {
            v.push_back(Balls(b)->Left());
            v.push_back(Balls(b)->Top());
        }
        return v;
    }

    // Every ball stands on exactly one slot and exactly on its position.
    static void VerifyBallsOnSlots()
    {
        std::vector<int> seen(38, 0);
        for (int e = LeftSlots; e < RightSlots + 20; ++e) {
            if (e == LeftSlots + 19 || e == RightSlots + 19)
                continue;
            const int b = Slots(e)->Tag();
            QVERIFY(b >= 0 && b < 38);
            ++seen[size_t(b)];
            QCOMPARE(Balls(b)->Left(), Slots(e)->Left());
            QCOMPARE(Balls(b)->Top(), Slots(e)->Top());
        }
        QCOMPARE(std::count(seen.begin(), seen.end(), 1), 38);
    }

    static void EnableButtons()
    {
        for (TBitBtn* b : {Form1->BitBtn1, Form1->BitBtn2, Form1->BitBtn3, Form1->BitBtn4})
            b->SetEnabled(true);
    }

    static void Click(TBitBtn* button) { QTest::mouseClick(button->Handle(), Qt::LeftButton); }

private slots:
    void init()
    {
        game = std::make_unique<GameWindows>();
        ticks = 0;
        onTick = nullptr;
        // Each look at the clock moves it on 5 ms, so a move's three waits pass at once.
        seams::SetTickSource([this] {
            if (auto f = std::exchange(onTick, nullptr))
                f();
            return ticks += 5;
        });
    }
    void cleanup() { game.reset(); }

    void generatorFromTimeZero()
    {
        SeedRandom();
        QList<int> values;
        for (int i = 0; i < 5; ++i)
            values << NextRandom();
        QCOMPARE(values, QList<int>({346, 13854878, 1621890440, 816282396, 1778554774}));
    }

    void randomBelowZeroDrawsNothing()
    {
        SeedRandom();
        QCOMPARE(RandomBelow(0), 0);
        QCOMPARE(NextRandom(), 346);
        QCOMPARE(RandomBelow(38), 13854878 % 38);
    }

    void firstDealFromTimeZero()
    {
        SeedRandom();
        for (int i = 0; i < 78; ++i)
            NextRandom();
        const int after78 = NextRandom();

        SeedRandom();
        Form1->N3->Action()->trigger();
        QCOMPARE(NextRandom(), after78); // the deal took exactly 78 draws
        const std::vector<int> left = {4, 2, 14, 26, 0, 18, 24, 27, 30, 1, 33, 8, 5, 17, 11, 16, 15, 23, 31};
        const std::vector<int> right = {28, 36, 12, 37, 7, 19, 35, 29, 32, 9, 34, 21, 3, 22, 20, 25, 6, 13, 10};
        for (int k = 0; k < 19; ++k) {
            QCOMPARE(L(k)->Tag(), left[size_t(k)]);
            QCOMPARE(R(k)->Tag(), right[size_t(k)]);
        }
        VerifyBallsOnSlots();
        QVERIFY(game->boxes.empty());
    }

    void newGameStartsTheClock()
    {
        Form1->Timer1->SetTag(55);
        Form1->Show();
        QVERIFY(QTest::qWaitForWindowActive(Form1->Handle()));
        QTest::keyClick(Form1->Handle(), Qt::Key_F2);
        QCOMPARE(Form1->Image1->Tag(), 1);
        QCOMPARE(Form1->Timer1->Tag(), 0);
        QVERIFY(Form1->Timer1->Enabled());
        QVERIFY(Form1->Timer1->Handle()->isActive());
        for (TBitBtn* b : {Form1->BitBtn1, Form1->BitBtn2, Form1->BitBtn3, Form1->BitBtn4})
            QVERIFY(b->Enabled() && b->Handle()->isEnabled());
        Form1->Timer1Timer(nullptr);
        Form1->Timer1Timer(nullptr);
        QCOMPARE(Form1->Timer1->Tag(), 2);
    }

    void clockStopsAtItsLargestCount()
    {
        Form1->N3Click(nullptr);
        Form1->Timer1->SetTag(INT32_MAX - 1);
        Form1->Timer1Timer(nullptr);
        QCOMPARE(Form1->Timer1->Tag(), INT32_MAX);
        Form1->Timer1Timer(nullptr);
        QCOMPARE(Form1->Timer1->Tag(), INT32_MAX);
    }

    void newGameDuringAGameAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << IDYES;
        QTest::newRow("no") << IDNO;
        QTest::newRow("box closed") << IDCANCEL;
    }
    void newGameDuringAGameAsks()
    {
        QFETCH(int, answer);
        Form1->N3Click(nullptr);
        Form1->Timer1->SetTag(42);
        const std::vector<int> dealt = Board();
        game->answer = [&](const String&) {
            Form1->Timer1Timer(nullptr); // the clock counts on while the box is open
            return answer;
        };
        Form1->N3->Action()->trigger();
        QCOMPARE(game->boxes.size(), size_t(1));
        QCOMPARE(game->boxes[0].text, String("Вы уверены, что хотите начать новую игру ?"));
        QCOMPARE(game->boxes[0].caption, String("Текущая игра не закончена !"));
        QCOMPARE(game->boxes[0].flags, MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL);
        QCOMPARE(Form1->Image1->Tag(), 1);
        QVERIFY(Form1->Timer1->Enabled());
        if (answer == IDYES) {
            QCOMPARE(Form1->Timer1->Tag(), 0);
            QVERIFY(Board() != dealt);
            VerifyBallsOnSlots();
        } else {
            QCOMPARE(Form1->Timer1->Tag(), 43);
            QCOMPARE(Board(), dealt);
        }
    }

    void newGameKeepsTheClockPeriod()
    {
        Form1->N3Click(nullptr);
        // A timer started anew would get a new id.
        const int running = Form1->Timer1->Handle()->timerId();
        game->answer = [](const String&) { return IDYES; };
        Form1->N3Click(nullptr);
        QVERIFY(running > 0);
        QCOMPARE(Form1->Timer1->Handle()->timerId(), running);
        QVERIFY(Form1->Timer1->Handle()->isActive());
    }

    void clockwiseMoveFromSolved()
    {
        EnableButtons();
        const std::vector<int> before = Board();
        Click(Form1->BitBtn3);
        QCOMPARE(L(0)->Tag(), 33);
        for (int k = 1; k < 20; ++k)
            QCOMPARE(L(k)->Tag(), k - 1);
        QCOMPARE(R(19)->Tag(), 13);
        QCOMPARE(R(14)->Tag(), 18);
        for (int b = 19; b < 38; ++b)
            if (b != 33) {
                QCOMPARE(Balls(b)->Left(), before[size_t(40 + 2 * b)]);
                QCOMPARE(Balls(b)->Top(), before[size_t(40 + 2 * b + 1)]);
            }
        VerifyBallsOnSlots();
        QVERIFY(!Form1->Proverka());
    }

    void movesUndo_data()
    {
        QTest::addColumn<int>("ring");
        QTest::newRow("left") << 0;
        QTest::newRow("right") << 1;
    }
    void movesUndo()
    {
        QFETCH(int, ring);
        Form1->N3Click(nullptr);
        TBitBtn* cw = ring ? Form1->BitBtn2 : Form1->BitBtn3;
        TBitBtn* ccw = ring ? Form1->BitBtn1 : Form1->BitBtn4;
        const std::vector<int> dealt = Board();
        Click(cw);
        QVERIFY(Board() != dealt);
        Click(ccw);
        QCOMPARE(Board(), dealt);
        for (int i = 0; i < 20; ++i)
            Click(ccw);
        QCOMPARE(Board(), dealt);
        for (int i = 0; i < 20; ++i)
            Click(cw);
        QCOMPARE(Board(), dealt);
    }

    // The ball of a slot passes the path points between its slot and the next one.
    void cursorPaths_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("slot");
        QTest::addColumn<QList<int>>("points");
        QTest::newRow("left anticlockwise, slot 0") << 4 << 0 << QList<int>({59, 58, 57});
        QTest::newRow("left clockwise, slot 19") << 3 << 19 << QList<int>({58, 59, 0});
        QTest::newRow("right anticlockwise, slot 0") << 1 << 0 << QList<int>({119, 118, 117});
        QTest::newRow("right clockwise, slot 19") << 2 << 19 << QList<int>({118, 119, 60});
    }
    void cursorPaths()
    {
        QFETCH(int, button);
        QFETCH(int, slot);
        QFETCH(QList<int>, points);
        EnableButtons();
        TBitBtn* buttons[] = {nullptr, Form1->BitBtn1, Form1->BitBtn2, Form1->BitBtn3, Form1->BitBtn4};
        TImage* ball = Balls(Slots((button <= 2 ? RightSlots : LeftSlots) + slot)->Tag());
        QList<QPoint> seen;
        seams::SetTickSource([&] {
            const QPoint p(ball->Left(), ball->Top());
            if (seen.isEmpty() || seen.last() != p)
                seen << p;
            return ticks += 5;
        });
        Click(buttons[button]);
        QList<QPoint> expected;
        for (int n : points)
            expected << QPoint(PathPoints[n].x, PathPoints[n].y);
        QCOMPARE(seen, expected);
    }

    void quickSecondClickNestsAndTurnsTwice()
    {
        Form1->N3Click(nullptr);
        std::vector<int> ring;
        for (int k = 0; k < 20; ++k)
            ring.push_back(R(k)->Tag());
        int deepest = 0;
        onTick = [&] { Click(Form1->BitBtn2); };
        seams::SetTickSource([&] {
            deepest = std::max(deepest, MoveDepth());
            if (auto f = std::exchange(onTick, nullptr))
                f();
            return ticks += 5;
        });
        Click(Form1->BitBtn2);
        QCOMPARE(deepest, 2);
        QCOMPARE(MoveDepth(), 0);
        for (int k = 0; k < 20; ++k)
            QCOMPARE(R(k)->Tag(), ring[size_t((k + 18) % 20)]);
        VerifyBallsOnSlots();
    }

    void tickDuringAMoveIsCounted()
    {
        // The real clock ticks quickly; the wait's own time stands still until it has ticked thrice.
        Form1->N3Click(nullptr);
        Form1->Timer1->SetInterval(1);
        uint32_t now = 0;
        seams::SetTickSource([&] { return Form1->Timer1->Tag() >= 3 ? now += 100 : now; });
        Click(Form1->BitBtn3);
        // Nothing but the move's waits handled messages since the deal.
        QVERIFY(Form1->Timer1->Tag() >= 3);
    }

    void pauseAcrossTheWrap()
    {
        uint32_t now = 0xFFFFFFD0u;
        int looks = 0;
        seams::SetTickSource([&] {
            ++looks;
            return now += 3;
        });
        const uint32_t start = now + 3;
        Pause(100);
        QCOMPARE(now - start, 102u); // the first look at or past 100 ms ends the wait
        QCOMPARE(looks, 35);
    }

    // With the real tick count the wait sleeps between messages: a turn takes its 300 ms,
    // and only a small part of that on the processor (spinning, it took all of it).
    void turnSleepsWhileItWaits()
    {
        seams::SetTickSource(nullptr);
        Form1->N3Click(nullptr);
        QElapsedTimer wall;
        wall.start();
        const double cpu = CpuMs();
        Click(Form1->BitBtn3);
        const double used = CpuMs() - cpu;
        QVERIFY(wall.elapsed() >= 300);
        QVERIFY2(used < 150, qPrintable(QString("%1 ms of CPU").arg(used)));
    }

    // An injected tick count needs no real time to pass: the wait never sleeps on it.
    void injectedTicksDoNotSleep()
    {
        uint32_t now = 0;
        seams::SetTickSource([&] { return now += 1000; });
        QElapsedTimer wall;
        wall.start();
        Pause(100000); // 100 s on the injected count
        QCOMPARE(now, 101000u);
        QVERIFY(wall.elapsed() < 10000);
    }

    void dealInsideAMove()
    {
        Form1->N3Click(nullptr);
        game->answer = [](const String&) { return IDYES; };
        std::vector<int> dealt;
        onTick = [&] {
            Form1->N3->Action()->trigger();
            for (int k = 0; k < 20; ++k)
                dealt.push_back(L(k)->Tag());
        };
        Click(Form1->BitBtn3);
        QCOMPARE(game->boxes.size(), size_t(1));
        QCOMPARE(dealt.size(), size_t(20));
        for (int k = 0; k < 20; ++k)
            QCOMPARE(L(k)->Tag(), dealt[size_t((k + 19) % 20)]);
        VerifyBallsOnSlots();
    }

    void solvingMoveEndsTheGame()
    {
        Form1->N3Click(nullptr);
        // The solved board turned one step back: one clockwise turn of the left ring solves it.
        const int tags[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 33, 0};
        for (int b = 19; b < 38; ++b)
            if (b != 33)
                R(b - 19)->SetTag(b);
        for (int k = 0; k < 20; ++k)
            L(k)->SetTag(tags[k]);
        Form1->Timer1->SetTag(17);
        Click(Form1->BitBtn4);
        QVERIFY(Form1->Image1->Tag() == 1 && Form1->BitBtn4->Enabled()); // not solved: the game goes on
        Click(Form1->BitBtn3);
        Click(Form1->BitBtn3);
        QVERIFY(Form1->Proverka());
        QCOMPARE(Form1->Image1->Tag(), 0);
        QVERIFY(!Form1->Timer1->Enabled());
        QCOMPARE(Form1->Timer1->Tag(), 17);
        for (TBitBtn* b : {Form1->BitBtn1, Form1->BitBtn2, Form1->BitBtn3, Form1->BitBtn4})
            QVERIFY(!b->Enabled());
        // Disabled buttons after the win do nothing.
        Click(Form1->BitBtn3);
        QVERIFY(Form1->Proverka());
    }

    void floodOfClicksStopsAtTheNestingBound()
    {
        Form1->N3Click(nullptr);
        int deepest = 0, clicks = 0;
        seams::SetTickSource([&] {
            deepest = std::max(deepest, MoveDepth());
            if (clicks < 2 * MaxMoveDepth) {
                ++clicks;
                Click(Form1->BitBtn1);
            }
            return ticks += 5;
        });
        Click(Form1->BitBtn1);
        QCOMPARE(deepest, MaxMoveDepth);
        QCOMPARE(MoveDepth(), 0);
        VerifyBallsOnSlots();
    }

    // Closing the window during a move ends the program once the move has finished.
    void closingDuringAMove()
    {
        Form1->N3Click(nullptr);
        std::vector<int> ring;
        for (int k = 0; k < 20; ++k)
            ring.push_back(L(k)->Tag());
        bool closedInside = false;
        onTick = [&] {
            Form1->N5->Action()->trigger();
            closedInside = MoveDepth() == 1 && Application->Terminated();
        };
        QTimer::singleShot(0, [] { Click(Form1->BitBtn3); });
        Watchdog watchdog(5000);
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(closedInside);
        QCOMPARE(MoveDepth(), 0);
        for (int k = 0; k < 20; ++k)
            QCOMPARE(L(k)->Tag(), ring[size_t((k + 19) % 20)]);
        VerifyBallsOnSlots();
    }
};

GAME_TEST_MAIN(PlayTest)
#include "test_play.moc"
