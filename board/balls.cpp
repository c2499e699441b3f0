// SPDX-License-Identifier: MIT
#include "board/board.h"

#include "ui/vurma1.h"

#include <utility>

namespace {
// Creates the balls in the solved pattern and later judges the board by the same pattern. A slot's
// Tag holds the index of the ball on it and a ball's HelpContext holds its colour, so each check
// goes from slot to ball to colour and ignores pixel positions. The slot entries of SlotsAndBalls
// must be filled before CreateBalls runs, since every ball takes its position from its slot.
struct ColourGroup {
    int first, count;
    int32_t code;
    TImage* prototype;
};

void PlaceOnSlot(TImage* ball, int index, TControl* slot)
{
    ball->SetLeft(slot->Left());
    ball->SetTop(slot->Top());
    slot->SetTag(index);
}

// Ball b stands on Lb for b = 0..18 and on R(b - 19) for b = 19..37.
TControl* SolvedSlot(int b) { return b < 19 ? Slots(LeftSlots + b) : Slots(RightSlots + b - 19); }

// Balls of one colour are interchangeable, as only the code is compared. With a red ball on entry
// 40, the green run over entries 38..46 counts 8 of 9.
int InRun(int firstEntry, int count, int32_t code)
{
    int n = 0;
    for (int k = 0; k < count; ++k)
        if (Balls(Slots(firstEntry + k)->Tag())->HelpContext() == code)
            ++n;
    return n;
}

bool RunHolds(int firstEntry, int count, int32_t code) { return InRun(firstEntry, count, code) == count; }
} // namespace

void CreateBalls(TForm1& form)
{
    // The groups cover 0..8, 9..18, 19..27 and 28..37 without a gap, so every ball entry of the
    // table gets filled.
    const ColourGroup groups[] = {
        {0, 9, Green, form.Image6},
        {9, 10, Red, form.Image3},
        {19, 9, Yellow, form.Image5},
        {28, 10, Blue, form.Image4},
    };
    for (const ColourGroup& group : groups) {
        // The prototype on the form is the group's first ball.
        TImage* first = group.prototype;
        SlotsAndBalls[group.first] = first;
        PlaceOnSlot(first, group.first, SolvedSlot(group.first));
        first->SetHelpContext(group.code);
        for (int b = group.first + 1; b < group.first + group.count; ++b) {
            auto* ball = new TImage(&form);
            ball->SetParent(&form);
            ball->SetStretch(true);
            ball->SetHeight(34);
            ball->SetWidth(34);
            ball->SetTransparent(true);
            ball->Picture()->Assign(first->Picture());
            SlotsAndBalls[b] = ball;
            PlaceOnSlot(ball, b, SolvedSlot(b));
            ball->SetHelpContext(group.code);
        }
    }
    DescribeBoard(form);
}

bool TForm1::Proverka()
{
    bool result = true;
    // Every run is checked in full; L19 and R19 are seen as R14 and L14.
    result = RunHolds(LeftSlots + 0, 9, Green) && result;
    result = RunHolds(LeftSlots + 9, 10, Red) && result;
    result = RunHolds(RightSlots + 0, 9, Yellow) && result;
    result = RunHolds(RightSlots + 9, 10, Blue) && result;
    return result;
}

String BoardDescription()
{
    // These runs must stay the same as those in Proverka, or the spoken counts would disagree with
    // the test for a finished game.
    const struct {
        const char* name;
        int firstEntry, count;
        int32_t code;
    } runs[] = {
        {"зелёных", LeftSlots + 0, 9, Green},
        {"красных", LeftSlots + 9, 10, Red},
        {"жёлтых", RightSlots + 0, 9, Yellow},
        {"синих", RightSlots + 9, 10, Blue},
    };
    String text = "На своих местах:";
    const char* separator = " ";
    for (const auto& run : runs) {
        // Gives a space before the first run and a comma before each later one.
        text += std::exchange(separator, ", ");
        text += String(run.name) + " " + std::to_string(InRun(run.firstEntry, run.count, run.code)) + " из " +
                std::to_string(run.count);
    }
    return text;
}

void DescribeBoard(TForm1& form) { form.Image1->SetAccessibleDescription(BoardDescription()); }
