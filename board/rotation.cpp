// SPDX-License-Identifier: MIT
// Turning a ring one slot, with its three-frame animation.

#include "board/board.h"
#include "board/play.h"
#include "ui/vurma1.h"

namespace {
int depth = 0;

// Keeps the count of running moves right however a move ends.
struct MoveInProgress {
    MoveInProgress() { ++depth; }
    ~MoveInProgress() { --depth; }
};

void PlaceBall(int slotEntry, int ball)
{
    TControl* slot = Slots(slotEntry);
    slot->SetTag(ball);
    Balls(ball)->SetLeft(slot->Left());
    Balls(ball)->SetTop(slot->Top());
}
} // namespace

int MoveDepth() { return depth; }

void Pause(uint32_t ms)
{
    // Unsigned arithmetic: the tick counter's wrap-around neither shortens nor stretches the wait.
    // Between messages the wait sleeps, so a turn costs no more processor time than its frames.
    const uint32_t start = GetTickCount();
    for (uint32_t passed; (passed = GetTickCount() - start) < ms;)
        Application->HandleMessage(ms - passed);
}

void TurnRing(TForm1& form, Ring ring, Direction direction)
{
    // Every click during a wait nests a move inside it; a flood of them must not exhaust the stack.
    if (depth >= MaxMoveDepth)
        return;
    MoveInProgress move;

    const int slots = ring == LeftRing ? LeftSlots : RightSlots;
    const int path = ring == LeftRing ? 0 : RingPathPoints;
    int cursor[RingSlots];
    for (int k = 0; k < RingSlots; ++k)
        cursor[k] = 3 * k;

    for (int frame = 0; frame < 3; ++frame) {
        for (int k = 0; k < RingSlots; ++k) {
            int& c = cursor[k];
            c = direction == Clockwise ? (c + 1) % RingPathPoints : (c == 0 ? RingPathPoints - 1 : c - 1);
            // Read anew every frame: a move nested in the wait may have changed the ring.
            TImage* ball = Balls(Slots(slots + k)->Tag());
            ball->SetLeft(PathPoints[path + c].x);
            ball->SetTop(PathPoints[path + c].y);
        }
        Pause(100);
    }

    if (direction == Clockwise) {
        const int kept = Slots(slots + 19)->Tag();
        for (int i = 19; i >= 1; --i)
            PlaceBall(slots + i, Slots(slots + i - 1)->Tag());
        PlaceBall(slots, kept);
    } else {
        const int kept = Slots(slots)->Tag();
        for (int i = 0; i <= 18; ++i)
            PlaceBall(slots + i, Slots(slots + i + 1)->Tag());
        PlaceBall(slots + 19, kept);
    }
    DescribeBoard(form);

    if (form.Proverka())
        form.EndGame();
}

void TForm1::BitBtn1Click(TObject*) { TurnRing(*this, RightRing, Anticlockwise); }
void TForm1::BitBtn2Click(TObject*) { TurnRing(*this, RightRing, Clockwise); }
void TForm1::BitBtn3Click(TObject*) { TurnRing(*this, LeftRing, Clockwise); }
void TForm1::BitBtn4Click(TObject*) { TurnRing(*this, LeftRing, Anticlockwise); }
