// SPDX-License-Identifier: MIT
#pragma once
// Starts the program's two windows the way the entry point does, with the clock, the tick
// count and the message boxes replaced, and records every box that is shown; and a game one
// move from solved. For every test program, whatever its framework.

#include "board/board.h"
#include "ui/vurma1.h"

#include <functional>
#include <vector>

struct ShownBox {
    String text, caption;
    unsigned flags;
};

class GameWindows {
public:
    explicit GameWindows(uint32_t calendarTime = 0)
    {
        seams::SetCalendarTimeSource([calendarTime] { return calendarTime; });
        seams::SetMessageBoxHandler([this](const String& text, const String& caption, unsigned flags) {
            boxes.push_back({text, caption, flags});
            return answer ? answer(text) : IDOK;
        });
        Application->CreateForm(Form1);
        Application->CreateForm(Form2);
        Form1->Handle(); // its window, made as showing it makes it; the panel's waits to be shown
    }
    ~GameWindows()
    {
        delete Form2;
        delete Form1;
        Form1 = nullptr;
        Form2 = nullptr;
        seams::SetCalendarTimeSource(nullptr);
        seams::SetMessageBoxHandler(nullptr);
        seams::SetTickSource(nullptr);
    }
    GameWindows(const GameWindows&) = delete;
    GameWindows& operator=(const GameWindows&) = delete;

    std::vector<ShownBox> boxes;
    std::function<int(const String& text)> answer; // the button a person would press
};

// A dealt game that one clockwise turn of the left ring solves, balls on their slots and the
// clock at the given seconds.
inline void OneMoveFromSolved(int seconds)
{
    Form1->N3Click(nullptr);
    const int left[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 33, 0};
    for (int k = 0; k < 20; ++k)
        Slots(LeftSlots + k)->SetTag(left[k]);
    for (int b = 19; b < 38; ++b)
        if (b != 33)
            Slots(RightSlots + b - 19)->SetTag(b);
    for (int e = LeftSlots; e < RightSlots + RingSlots; ++e) {
        Balls(Slots(e)->Tag())->SetLeft(Slots(e)->Left());
        Balls(Slots(e)->Tag())->SetTop(Slots(e)->Top());
    }
    Form1->Timer1->SetTag(seconds);
}
