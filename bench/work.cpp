// SPDX-License-Identifier: MIT
// Times the game's own work in a shown main window: a full repaint, one ring turn, and a
// flood of clicks on the ring buttons.
//   work [REPAINTS] [FLOOD-SECONDS]      (1000 repaints and 30 s by default; 0 s: no flood)
// A turn waits 3 x 100 ms between its frames, handling the window's messages and sleeping
// while none come. It is timed with the real tick count, and once more with a tick count
// that steps 50 ms a reading, which leaves one message round per frame: the turn's own work
// with its repaints, without the wait. The flood clicks the four buttons in turn, 20 times a
// second (each click a move nested inside the running ones, up to their bound), and times it
// until the last move has finished.

#include "board/board.h"
#include "board/play.h"
#include "ui/vurma1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QMenuBar>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

namespace {
double CpuMs()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Counts the paints of one widget, so that a timed repaint is seen to draw.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// CPU and wall milliseconds of left-ring turns: median and range.
void TimeTurns(const char* label, int turns, PaintCounter& board)
{
    board.paints = 0;
    std::vector<double> cpu, wall;
    for (int i = 0; i < turns; ++i) {
        QElapsedTimer timer;
        timer.start();
        const double before = CpuMs();
        Form1->BitBtn3Click(Form1->BitBtn3);
        cpu.push_back(CpuMs() - before);
        wall.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("turn, %s: cpu %.2f ms (%.2f-%.2f), wall %.1f ms (%.1f-%.1f) (median (range) of %d; the board drawn "
                "%d times)\n",
                label, Median(cpu), *std::min_element(cpu.begin(), cpu.end()), *std::max_element(cpu.begin(), cpu.end()),
                Median(wall), *std::min_element(wall.begin(), wall.end()), *std::max_element(wall.begin(), wall.end()),
                turns, board.paints);
}

// Every ball on exactly one slot object, exactly on its position.
bool BallsOnSlots()
{
    std::vector<int> seen(BallCount, 0);
    for (int e = LeftSlots; e < RightSlots + RingSlots; ++e) {
        if (e == LeftSlots + 19 || e == RightSlots + 19)
            continue; // the shared slots, seen as R14 and L14
        const int b = Slots(e)->Tag();
        if (b < 0 || b >= BallCount || Balls(b)->Left() != Slots(e)->Left() || Balls(b)->Top() != Slots(e)->Top())
            return false;
        ++seen[size_t(b)];
    }
    return std::count(seen.begin(), seen.end(), 1) == BallCount;
}

void TimeFlood(int seconds)
{
    const int total = 20 * seconds;
    TBitBtn* buttons[] = {Form1->BitBtn1, Form1->BitBtn2, Form1->BitBtn3, Form1->BitBtn4};
    int clicks = 0, deepest = 0;
    QEventLoop loop;
    // Each click schedules the next one before it runs, on a timer of its own: a running
    // timer is not fired again inside its own handler, but a click lands inside a move.
    std::function<void()> click = [&] {
        const int button = clicks++ % 4;
        if (clicks < total)
            QTimer::singleShot(50, Qt::PreciseTimer, click);
        buttons[button]->Click(); // returns once its move, and every move nested in it, has finished
        if (clicks == total && MoveDepth() == 0)
            loop.quit();
    };
    QTimer depth; // samples how deep the moves are nested
    QObject::connect(&depth, &QTimer::timeout, [&] { deepest = std::max(deepest, MoveDepth()); });
    depth.start(10);
    QElapsedTimer timer;
    timer.start();
    const double before = CpuMs();
    QTimer::singleShot(0, click);
    loop.exec();
    const double cpu = CpuMs() - before;
    const double wall = timer.nsecsElapsed() / 1e6;
    std::printf("flood of %d clicks in %d s: cpu %.0f ms over %.1f s of wall time (%.1f %% of a core), moves nested "
                "%d deep at most; balls on their slots: %s\n",
                total, seconds, cpu, wall / 1e3, 100 * cpu / wall, deepest, BallsOnSlots() ? "yes" : "NO");
}

// Median milliseconds of a full repaint of the main window.
void TimeRepaints(const char* label, int repaints, PaintCounter& board, const std::function<void()>& repaint)
{
    board.paints = 0;
    std::vector<double> ms;
    for (int i = 0; i < repaints; ++i) {
        QElapsedTimer timer;
        timer.start();
        repaint();
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("%s: %.3f ms (median of %d, range %.3f-%.3f; the board drawn %d times)\n", label, Median(ms), repaints,
                *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()), board.paints);
}
} // namespace

int main(int argc, char** argv)
{
    TApplication application(argc, argv);
    Application->Initialize();
    Application->SetTitle("Перекатень");
    Application->CreateForm(Form1);
    Application->CreateForm(Form2);
    QWidget* window = Form1->Handle();
    Form1->Show();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500)
        QApplication::processEvents();

    PaintCounter board;
    Form1->Image1->Handle()->installEventFilter(&board);
    const int repaints = argc > 1 ? std::atoi(argv[1]) : 1000;
    // A widget's repaint() leaves out its opaque children: the window's are the menu bar and
    // the client area, which hold everything drawn.
    TimeRepaints("repaint on screen", repaints, board, [] {
        Form1->MainMenu1->Handle()->repaint();
        Form1->ClientHandle()->repaint();
    });
    TimeRepaints("grab into a picture", repaints, board, [window] { window->grab(); });

    Form1->N3Click(Form1->N3); // deal
    TimeTurns("real ticks", 50, board);
    uint32_t tick = 0;
    seams::SetTickSource([&tick] { return tick += 50; });
    TimeTurns("stepped ticks", 101, board);
    seams::SetTickSource(nullptr);
    const int floodSeconds = argc > 2 ? std::atoi(argv[2]) : 30;
    if (floodSeconds > 0)
        TimeFlood(floodSeconds);
    return 0;
}
