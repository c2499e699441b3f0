// SPDX-License-Identifier: MIT
// A new game: the deal and the game clock.

#include "board/board.h"
#include "board/play.h"
#include "ui/vurma1.h"

#include <cstdint>

namespace {
// Fills slots 0..18 of a ring with balls not dealt yet; slot 19 of each ring is a shared
// slot that the other ring deals as its slot 14.
void DealRing(int firstEntry, bool (&used)[BallCount])
{
    for (int k = 0; k < RingSlots - 1; ++k) {
        int b;
        do
            b = RandomBelow(BallCount);
        while (used[b]);
        used[b] = true;
        TControl* slot = Slots(firstEntry + k);
        Balls(b)->SetLeft(slot->Left());
        Balls(b)->SetTop(slot->Top());
        slot->SetTag(b);
    }
}
} // namespace

void TForm1::N3Click(TObject*)
{
    if (Image1->Tag() == 1
        && MessageBoxA(nullptr, "Вы уверены, что хотите начать новую игру ?", "Текущая игра не закончена !",
                       MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL)
            != IDYES)
        return;
    bool used[BallCount] = {};
    DealRing(LeftSlots, used);
    DealRing(RightSlots, used);
    DescribeBoard(*this);
    Timer1->SetTag(0);
    Timer1->SetEnabled(true); // a running clock keeps its period
    BitBtn1->SetEnabled(true);
    BitBtn2->SetEnabled(true);
    BitBtn3->SetEnabled(true);
    BitBtn4->SetEnabled(true);
    Image1->SetTag(1);
}

void TForm1::Timer1Timer(TObject*)
{
    // After 68 years the count stays at its largest value instead of turning negative.
    if (Timer1->Tag() < INT32_MAX)
        Timer1->SetTag(Timer1->Tag() + 1);
}
