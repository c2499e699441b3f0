// Times the game's own work in a shown main window: a full repaint, and one ring turn.
//   work [REPAINTS]
// A turn waits 3 x 100 ms between its frames by polling the window's messages, so its CPU
// time is about its wall time; it is measured once with the real tick count, and once with
// a tick count that steps 50 ms a reading, which leaves one message round per frame: the
// turn's own work with its repaints, without the wait.

#include "board/play.h"
#include "ui/vurma1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMenuBar>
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

// Median CPU and wall milliseconds of a left-ring turn.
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
    std::printf("turn, %s: cpu %.2f ms, wall %.1f ms (median of %d; the board drawn %d times)\n", label, Median(cpu),
                Median(wall), turns, board.paints);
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
    TimeTurns("real ticks", 11, board);
    uint32_t tick = 0;
    seams::SetTickSource([&tick] { return tick += 50; });
    TimeTurns("stepped ticks", 101, board);
    seams::SetTickSource(nullptr);
    return 0;
}
