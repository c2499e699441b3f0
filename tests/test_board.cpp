// SPDX-License-Identifier: MIT
// The board's geometry, the solved arrangement and the win check.

#include "game.h"

#include <doctest.h>

#include <set>

namespace {
// Holds the board's tables and controls against fixed numbers: where the slots and path points of
// the two rings lie, which slots the rings share, and which ball stands where once the game is
// solved. A slot's tag is the number of the ball on it, so the later cases rearrange the board by
// writing tags and then ask Proverka for its verdict. They rely on the GameWindows fixture
// starting out solved.
TControl* L(int k) { return Slots(LeftSlots + k); }
TControl* R(int k) { return Slots(RightSlots + k); }
int BallOn(TControl* slot) { return slot->Tag(); }
} // namespace

TEST_CASE_FIXTURE(GameWindows, "slot positions")
{
    // Both rings run clockwise on the screen, the left from the bottom and the right from the top.
    // Their crossings therefore fall on indexes 14 and 19 of either ring: (238, 132) is left 14
    // and right 19, (237, 317) is left 19 and right 14.
    const int left[20][2] = {{206, 341}, {167, 354}, {126, 354}, {87, 341}, {54, 317}, {30, 284}, {17, 245},
                             {17, 204},  {30, 165},  {54, 132},  {87, 108}, {126, 95}, {167, 95}, {206, 108},
                             {238, 132}, {263, 165}, {276, 204}, {276, 245}, {263, 284}, {237, 317}};
    const int right[20][2] = {{269, 108}, {308, 95},  {349, 95},  {388, 108}, {421, 132}, {445, 165}, {458, 204},
                              {458, 245}, {445, 284}, {421, 317}, {388, 341}, {349, 354}, {308, 354}, {269, 341},
                              {237, 317}, {212, 284}, {199, 245}, {199, 204}, {212, 165}, {238, 132}};
    for (int k = 0; k < 20; ++k) {
        INFO("L", k);
        CHECK(L(k)->Left() == left[k][0]);
        CHECK(L(k)->Top() == left[k][1]);
    }
    for (int k = 0; k < 20; ++k) {
        INFO("R", k);
        CHECK(R(k)->Left() == right[k][0]);
        CHECK(R(k)->Top() == right[k][1]);
    }
}

TEST_CASE_FIXTURE(GameWindows, "path points")
{
    struct Case {
        const char* name;
        int entry, x, y;
    };
    // The right ring's 60 points follow the left's in one table, so "right 42" is entry 60 + 42 =
    // 102.
    const Case cases[] = {
        {"left 0", 0, 206, 341},    {"left 1 truncated", 1, 193, 347}, {"left 42", 42, 239, 132},
        {"left 49", 49, 277, 218},  {"left 50 wraps", 50, 277, 231},   {"left 57", 57, 239, 317},
        {"right 0", 60, 269, 108},  {"right 19", 79, 459, 218},        {"right 20", 80, 459, 231},
        {"right 42", 102, 236, 317}, {"right 57", 117, 236, 132},
    };
    for (const Case& c : cases) {
        INFO(String(c.name));
        CHECK(PathPoints[c.entry].x == c.x);
        CHECK(PathPoints[c.entry].y == c.y);
    }
}

TEST_CASE_FIXTURE(GameWindows, "path ranges")
{
    // The minimums start above the expected coordinates and the maximums at 0, so that real points
    // replace them.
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
    // The right ring is the left one moved 182 to the right: 16 + 182 = 198 and 277 + 182 = 459.
    CHECK(minLeftX == 16);
    CHECK(maxLeftX == 277);
    CHECK(minRightX == 198);
    CHECK(maxRightX == 459);
    CHECK(minY == 94);
    CHECK(maxY == 355);
}

// Point 3k stands where slot k does, except on the two shared slots.
TEST_CASE_FIXTURE(GameWindows, "the path meets the slots")
{
    std::vector<String> mismatches;
    for (int ring : {0, 1})
        for (int k = 0; k < 20; ++k) {
            // Sixty points for twenty slots make three steps from one slot to the next: R14 is
            // held against entry 60 + 42 = 102.
            const TPoint p = PathPoints[ring * 60 + 3 * k];
            const TControl* slot = Slots((ring ? RightSlots : LeftSlots) + k);
            if (p.x != slot->Left() || p.y != slot->Top())
                mismatches.push_back((ring ? "R" : "L") + std::to_string(k));
        }
    // A shared slot has one position but a path point in either ring: the slot at x 238 has left
    // point 42 at 239 and right point 57 at 236. The exact list also fails if another slot drifts
    // from its point.
    CHECK(mismatches == std::vector<String>{"L14", "L19", "R14", "R19"});
}

TEST_CASE_FIXTURE(GameWindows, "the shared slots are one object")
{
    CHECK(L(19) == R(14));
    CHECK(R(19) == L(14));
    std::set<TControl*> distinct;
    // Forty entries with two objects entered twice leave 40 - 2 = 38.
    for (int entry = LeftSlots; entry < RightSlots + 20; ++entry)
        distinct.insert(Slots(entry));
    CHECK(distinct.size() == size_t(38));
    L(19)->SetTag(5);
    CHECK(R(14)->Tag() == 5);
    R(19)->SetTag(7);
    CHECK(L(14)->Tag() == 7);
}

TEST_CASE_FIXTURE(GameWindows, "the solved arrangement")
{
    const int codes[4] = {Green, Red, Yellow, Blue};
    for (int b = 0; b < 38; ++b) {
        INFO("ball ", b);
        // The two entries numbered 19 are left out because they are shared slots, already filled
        // as left 14 (ball 14) and right 14 (ball 33).
        TControl* slot = b < 19 ? L(b) : R(b - 19);
        CHECK(BallOn(slot) == b);
        CHECK(Balls(b)->Left() == slot->Left());
        CHECK(Balls(b)->Top() == slot->Top());
        // The colours have 9, 10, 9 and 10 balls: 0 to 8, 9 to 18, 19 to 27 and 28 to 37.
        CHECK(Balls(b)->HelpContext() == codes[b < 9 ? 0 : b < 19 ? 1 : b < 28 ? 2 : 3]);
        CHECK(Balls(b)->Width() == 34);
        // The second pair of parentheses makes one bool of the condition, since doctest does not
        // take apart an expression with &&.
        CHECK((Balls(b)->Transparent() && Balls(b)->Stretch()));
        CHECK(Balls(b)->Parent() == Form1);
        CHECK(Balls(b)->Owner() == Form1);
    }
    CHECK(Balls(0) == Form1->Image6);
    CHECK(Balls(9) == Form1->Image3);
    CHECK(Balls(19) == Form1->Image5);
    CHECK(Balls(28) == Form1->Image4);
    CHECK(BallOn(L(14)) == 14);
    CHECK(BallOn(R(14)) == 33);
}

TEST_CASE_FIXTURE(GameWindows, "the win check: solved, and with balls of one colour exchanged")
{
    CHECK(Form1->Proverka());
    // Two reds exchanged, and a red exchanged onto the shared top slot: still solved.
    for (auto [a, b] : {std::pair{L(9), L(18)}, std::pair{L(14), L(10)}, std::pair{R(14), R(18)}}) {
        // The exchanges pile up, as no tag is put back. That does no harm while both balls of a
        // pair have the same colour.
        const int ball = a->Tag();
        a->SetTag(b->Tag());
        b->SetTag(ball);
        CHECK(Form1->Proverka());
    }
}

TEST_CASE_FIXTURE(GameWindows, "the win check fails on any wrong slot")
{
    // doctest runs the test afresh for one subcase at a time and tells subcases in a loop apart by
    // name, so the names here must differ.
    std::vector<std::pair<String, int>> entries;
    for (int k = 0; k < 19; ++k) {
        entries.push_back({"L" + std::to_string(k), LeftSlots + k});
        entries.push_back({"R" + std::to_string(k), RightSlots + k});
    }
    entries.push_back({"L19 (shared bottom)", LeftSlots + 19});
    entries.push_back({"R19 (shared top)", RightSlots + 19});
    for (const auto& [name, entry] : entries)
        SUBCASE(name.c_str())
        {
            TControl* slot = Slots(entry);
            const int own = slot->Tag();
            // Exchange with a ball of another colour, wherever that ball stands.
            for (int other = 0; other < 38; ++other) {
                // Exchanging equal colours leaves the board solved. A green ball is thus tried
                // against 38 - 9 = 29 others.
                if (Balls(other)->HelpContext() == Balls(own)->HelpContext())
                    continue;
                INFO("exchanged with ball ", other);
                TControl* otherSlot = nullptr;
                for (int e = LeftSlots; e < RightSlots + 20; ++e)
                    if (Slots(e)->Tag() == other)
                        otherSlot = Slots(e);
                REQUIRE(otherSlot);
                slot->SetTag(other);
                otherSlot->SetTag(own);
                std::vector<int> before;
                for (int e = LeftSlots; e < RightSlots + 20; ++e)
                    before.push_back(Slots(e)->Tag());
                CHECK(!Form1->Proverka());
                // The second call shows that a failed check gives the same answer again, and the
                // comparison below that it moves no ball.
                CHECK(!Form1->Proverka());
                std::vector<int> after;
                for (int e = LeftSlots; e < RightSlots + 20; ++e)
                    after.push_back(Slots(e)->Tag());
                CHECK(after == before);
                // Both tags go back so that the next exchange starts from the solved board, which
                // the check after the loop confirms.
                slot->SetTag(own);
                otherSlot->SetTag(other);
            }
            CHECK(Form1->Proverka());
        }
}
