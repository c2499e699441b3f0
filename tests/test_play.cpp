// SPDX-License-Identifier: MIT
// The deal, the clock and the turning of the rings.

#include "board/play.h"
#include "game.h"

#include <doctest.h>

#include <chrono>
#include <ctime>
#include <utility>

namespace {
double CpuMs()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

long long WallMsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

TControl* L(int k) { return Slots(LeftSlots + k); }
TControl* R(int k) { return Slots(RightSlots + k); }

// The ball fields of the 38 slot objects, and the position of every ball.
std::vector<int> Board()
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
void CheckBallsOnSlots()
{
    std::vector<int> seen(38, 0);
    for (int e = LeftSlots; e < RightSlots + 20; ++e) {
        if (e == LeftSlots + 19 || e == RightSlots + 19)
            continue;
        const int b = Slots(e)->Tag();
        REQUIRE((b >= 0 && b < 38));
        ++seen[size_t(b)];
        CHECK(Balls(b)->Left() == Slots(e)->Left());
        CHECK(Balls(b)->Top() == Slots(e)->Top());
    }
    CHECK(std::count(seen.begin(), seen.end(), 1) == 38);
}

void EnableButtons()
{
    for (TBitBtn* b : {Form1->BitBtn1, Form1->BitBtn2, Form1->BitBtn3, Form1->BitBtn4})
        b->SetEnabled(true);
}

void Click(TBitBtn* button) { driver::Click(button); }

// The windows, with a tick count that each look moves on 5 ms, so a move's three waits pass at once.
struct Play : GameWindows {
    Play()
    {
        seams::SetTickSource([this] {
            if (auto f = std::exchange(onTick, nullptr))
                f();
            return ticks += 5;
        });
    }
    uint32_t ticks = 0;
    std::function<void()> onTick; // runs inside a move's wait, like a message dispatched there
};
} // namespace

TEST_CASE_FIXTURE(Play, "the generator from time zero")
{
    SeedRandom();
    std::vector<int> values;
    for (int i = 0; i < 5; ++i)
        values.push_back(NextRandom());
    CHECK(values == std::vector<int>{346, 13854878, 1621890440, 816282396, 1778554774});
}

TEST_CASE_FIXTURE(Play, "a random number below zero draws nothing")
{
    SeedRandom();
    CHECK(RandomBelow(0) == 0);
    CHECK(NextRandom() == 346);
    CHECK(RandomBelow(38) == 13854878 % 38);
}

TEST_CASE_FIXTURE(Play, "the first deal from time zero")
{
    SeedRandom();
    for (int i = 0; i < 78; ++i)
        NextRandom();
    const int after78 = NextRandom();

    SeedRandom();
    driver::Choose(Form1->N3);
    CHECK(NextRandom() == after78); // the deal took exactly 78 draws
    const std::vector<int> left = {4, 2, 14, 26, 0, 18, 24, 27, 30, 1, 33, 8, 5, 17, 11, 16, 15, 23, 31};
    const std::vector<int> right = {28, 36, 12, 37, 7, 19, 35, 29, 32, 9, 34, 21, 3, 22, 20, 25, 6, 13, 10};
    for (int k = 0; k < 19; ++k) {
        INFO("slot ", k);
        CHECK(L(k)->Tag() == left[size_t(k)]);
        CHECK(R(k)->Tag() == right[size_t(k)]);
    }
    CheckBallsOnSlots();
    CHECK(boxes.empty());
}

TEST_CASE_FIXTURE(Play, "a new game starts the clock")
{
    Form1->Timer1->SetTag(55);
    Form1->Show();
    REQUIRE(driver::WaitFor([] { return Form1->Active(); }));
    driver::PressKey(Form1, VK_F2);
    CHECK(Form1->Image1->Tag() == 1);
    CHECK(Form1->Timer1->Tag() == 0);
    CHECK(Form1->Timer1->Enabled());
    CHECK(driver::RunningTimer(Form1->Timer1) != 0);
    for (TBitBtn* b : {Form1->BitBtn1, Form1->BitBtn2, Form1->BitBtn3, Form1->BitBtn4})
        CHECK((b->Enabled() && driver::ShownEnabled(b)));
    Form1->Timer1Timer(nullptr);
    Form1->Timer1Timer(nullptr);
    CHECK(Form1->Timer1->Tag() == 2);
}

TEST_CASE_FIXTURE(Play, "the clock stops at its largest count")
{
    Form1->N3Click(nullptr);
    Form1->Timer1->SetTag(INT32_MAX - 1);
    Form1->Timer1Timer(nullptr);
    CHECK(Form1->Timer1->Tag() == INT32_MAX);
    Form1->Timer1Timer(nullptr);
    CHECK(Form1->Timer1->Tag() == INT32_MAX);
}

TEST_CASE_FIXTURE(Play, "a new game during a game asks")
{
    const std::pair<const char*, int> answers[] = {{"yes", IDYES}, {"no", IDNO}, {"box closed", IDCANCEL}};
    for (const auto& [name, answerGiven] : answers)
        SUBCASE(name)
        {
            const int given = answerGiven;
            Form1->N3Click(nullptr);
            Form1->Timer1->SetTag(42);
            const std::vector<int> dealt = Board();
            answer = [given](const String&) {
                Form1->Timer1Timer(nullptr); // the clock counts on while the box is open
                return given;
            };
            driver::Choose(Form1->N3);
            REQUIRE(boxes.size() == size_t(1));
            CHECK(boxes[0].text == "Вы уверены, что хотите начать новую игру ?");
            CHECK(boxes[0].caption == "Текущая игра не закончена !");
            CHECK(boxes[0].flags == (MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL));
            CHECK(Form1->Image1->Tag() == 1);
            CHECK(Form1->Timer1->Enabled());
            if (given == IDYES) {
                CHECK(Form1->Timer1->Tag() == 0);
                CHECK(Board() != dealt);
                CheckBallsOnSlots();
            } else {
                CHECK(Form1->Timer1->Tag() == 43);
                CHECK(Board() == dealt);
            }
        }
}

TEST_CASE_FIXTURE(Play, "a new game keeps the clock's period")
{
    Form1->N3Click(nullptr);
    // A timer started anew would be another.
    const uintptr_t running = driver::RunningTimer(Form1->Timer1);
    answer = [](const String&) { return IDYES; };
    Form1->N3Click(nullptr);
    CHECK(running != 0);
    CHECK(driver::RunningTimer(Form1->Timer1) == running);
}

TEST_CASE_FIXTURE(Play, "a clockwise move from solved")
{
    EnableButtons();
    const std::vector<int> before = Board();
    Click(Form1->BitBtn3);
    CHECK(L(0)->Tag() == 33);
    for (int k = 1; k < 20; ++k)
        CHECK(L(k)->Tag() == k - 1);
    CHECK(R(19)->Tag() == 13);
    CHECK(R(14)->Tag() == 18);
    for (int b = 19; b < 38; ++b)
        if (b != 33) {
            CHECK(Balls(b)->Left() == before[size_t(40 + 2 * b)]);
            CHECK(Balls(b)->Top() == before[size_t(40 + 2 * b + 1)]);
        }
    CheckBallsOnSlots();
    CHECK(!Form1->Proverka());
}

TEST_CASE_FIXTURE(Play, "moves undo")
{
    for (int ring : {0, 1})
        SUBCASE(ring ? "right" : "left")
        {
            Form1->N3Click(nullptr);
            TBitBtn* cw = ring ? Form1->BitBtn2 : Form1->BitBtn3;
            TBitBtn* ccw = ring ? Form1->BitBtn1 : Form1->BitBtn4;
            const std::vector<int> dealt = Board();
            Click(cw);
            CHECK(Board() != dealt);
            Click(ccw);
            CHECK(Board() == dealt);
            for (int i = 0; i < 20; ++i)
                Click(ccw);
            CHECK(Board() == dealt);
            for (int i = 0; i < 20; ++i)
                Click(cw);
            CHECK(Board() == dealt);
        }
}

// The ball of a slot passes the path points between its slot and the next one.
TEST_CASE_FIXTURE(Play, "cursor paths")
{
    struct Case {
        const char* name;
        int button, slot;
        std::vector<int> points;
    };
    const Case cases[] = {
        {"left anticlockwise, slot 0", 4, 0, {59, 58, 57}},
        {"left clockwise, slot 19", 3, 19, {58, 59, 0}},
        {"right anticlockwise, slot 0", 1, 0, {119, 118, 117}},
        {"right clockwise, slot 19", 2, 19, {118, 119, 60}},
    };
    for (const Case& c : cases)
        SUBCASE(c.name)
        {
            EnableButtons();
            TBitBtn* buttons[] = {nullptr, Form1->BitBtn1, Form1->BitBtn2, Form1->BitBtn3, Form1->BitBtn4};
            TImage* ball = Balls(Slots((c.button <= 2 ? RightSlots : LeftSlots) + c.slot)->Tag());
            std::vector<int> seen; // x and y of each new place
            seams::SetTickSource([&] {
                const int n = int(seen.size());
                if (n == 0 || seen[size_t(n - 2)] != ball->Left() || seen[size_t(n - 1)] != ball->Top())
                    seen.insert(seen.end(), {ball->Left(), ball->Top()});
                return ticks += 5;
            });
            Click(buttons[c.button]);
            std::vector<int> expected;
            for (int n : c.points)
                expected.insert(expected.end(), {PathPoints[n].x, PathPoints[n].y});
            CHECK(seen == expected);
        }
}

TEST_CASE_FIXTURE(Play, "a quick second click nests and turns twice")
{
    Form1->N3Click(nullptr);
    std::vector<int> ring;
    for (int k = 0; k < 20; ++k)
        ring.push_back(R(k)->Tag());
    int deepest = 0;
    onTick = [] { Click(Form1->BitBtn2); };
    seams::SetTickSource([&] {
        deepest = std::max(deepest, MoveDepth());
        if (auto f = std::exchange(onTick, nullptr))
            f();
        return ticks += 5;
    });
    Click(Form1->BitBtn2);
    CHECK(deepest == 2);
    CHECK(MoveDepth() == 0);
    for (int k = 0; k < 20; ++k)
        CHECK(R(k)->Tag() == ring[size_t((k + 18) % 20)]);
    CheckBallsOnSlots();
}

TEST_CASE_FIXTURE(Play, "a tick during a move is counted")
{
    // The real clock ticks quickly; the wait's own time stands still until it has ticked thrice.
    Form1->N3Click(nullptr);
    Form1->Timer1->SetInterval(1);
    uint32_t now = 0;
    seams::SetTickSource([&] { return Form1->Timer1->Tag() >= 3 ? now += 100 : now; });
    Click(Form1->BitBtn3);
    // Nothing but the move's waits handled messages since the deal.
    CHECK(Form1->Timer1->Tag() >= 3);
}

TEST_CASE_FIXTURE(Play, "a pause across the wrap")
{
    uint32_t now = 0xFFFFFFD0u;
    int looks = 0;
    seams::SetTickSource([&] {
        ++looks;
        return now += 3;
    });
    const uint32_t start = now + 3;
    Pause(100);
    CHECK(now - start == 102u); // the first look at or past 100 ms ends the wait
    CHECK(looks == 35);
}

// With the real tick count the wait sleeps between messages: a turn takes its 300 ms, and
// only a small part of that on the processor (spinning, it took all of it).
TEST_CASE_FIXTURE(Play, "a turn sleeps while it waits")
{
    seams::SetTickSource(nullptr);
    Form1->N3Click(nullptr);
    const auto wall = std::chrono::steady_clock::now();
    const double cpu = CpuMs();
    Click(Form1->BitBtn3);
    const double used = CpuMs() - cpu;
    CHECK(WallMsSince(wall) >= 300);
    INFO(used, " ms of CPU");
    CHECK(used < 150);
}

// An injected tick count needs no real time to pass: the wait never sleeps on it.
TEST_CASE_FIXTURE(Play, "injected ticks do not sleep")
{
    uint32_t now = 0;
    seams::SetTickSource([&] { return now += 1000; });
    const auto wall = std::chrono::steady_clock::now();
    Pause(100000); // 100 s on the injected count
    CHECK(now == 101000u);
    CHECK(WallMsSince(wall) < 10000);
}

TEST_CASE_FIXTURE(Play, "a deal inside a move")
{
    Form1->N3Click(nullptr);
    answer = [](const String&) { return IDYES; };
    std::vector<int> dealt;
    onTick = [&] {
        driver::Choose(Form1->N3);
        for (int k = 0; k < 20; ++k)
            dealt.push_back(L(k)->Tag());
    };
    Click(Form1->BitBtn3);
    CHECK(boxes.size() == size_t(1));
    REQUIRE(dealt.size() == size_t(20));
    for (int k = 0; k < 20; ++k)
        CHECK(L(k)->Tag() == dealt[size_t((k + 19) % 20)]);
    CheckBallsOnSlots();
}

TEST_CASE_FIXTURE(Play, "the solving move ends the game")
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
    CHECK((Form1->Image1->Tag() == 1 && Form1->BitBtn4->Enabled())); // not solved: the game goes on
    Click(Form1->BitBtn3);
    Click(Form1->BitBtn3);
    CHECK(Form1->Proverka());
    CHECK(Form1->Image1->Tag() == 0);
    CHECK(!Form1->Timer1->Enabled());
    CHECK(Form1->Timer1->Tag() == 17);
    for (TBitBtn* b : {Form1->BitBtn1, Form1->BitBtn2, Form1->BitBtn3, Form1->BitBtn4})
        CHECK(!b->Enabled());
    // Disabled buttons after the win do nothing.
    Click(Form1->BitBtn3);
    CHECK(Form1->Proverka());
}

TEST_CASE_FIXTURE(Play, "a flood of clicks stops at the nesting bound")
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
    // Wine drops a window message nested deeper than some 64 window procedures, so there the
    // flood stops short of the bound.
    if (driver::UnderWine())
        CHECK((deepest > 1 && deepest < MaxMoveDepth));
    else
        CHECK(deepest == MaxMoveDepth);
    CHECK(MoveDepth() == 0);
    CheckBallsOnSlots();
}

// Closing the window during a move ends the program once the move has finished.
TEST_CASE_FIXTURE(Play, "closing during a move")
{
    Form1->N3Click(nullptr);
    std::vector<int> ring;
    for (int k = 0; k < 20; ++k)
        ring.push_back(L(k)->Tag());
    bool closedInside = false;
    onTick = [&] {
        driver::Choose(Form1->N5);
        closedInside = MoveDepth() == 1 && Application->Terminated();
    };
    CHECK(driver::RunMessageLoop([] { Click(Form1->BitBtn3); }, 5000) == 0);
    CHECK(closedInside);
    CHECK(MoveDepth() == 0);
    for (int k = 0; k < 20; ++k)
        CHECK(L(k)->Tag() == ring[size_t((k + 19) % 20)]);
    CheckBallsOnSlots();
}
