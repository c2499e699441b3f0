// SPDX-License-Identifier: MIT
#pragma once
// Starts the program's two windows the way the entry point does, with the clock, the tick
// count and the message boxes replaced, and records every box that is shown. The same on
// every backend: the tests act through forms/testing.h.

#include "board/board.h"
#include "forms/testing.h"
#include "ui/vurma1.h"

#include <doctest.h>

#include <sstream>
#include <string>
#include <vector>

namespace driver = forms::testing;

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

// Types into the name box as a keyboard would, one character at a time, Cyrillic included.
inline void TypeName(const String& text) { driver::Type(NameEdit, text); }

// How a failed check shows a list or a place on the screen.
template <typename T>
struct doctest::StringMaker<std::vector<T>> {
    static doctest::String convert(const std::vector<T>& values)
    {
        std::ostringstream out;
        out << '{';
        for (size_t i = 0; i < values.size(); ++i)
            out << (i ? ", " : "") << doctest::toString(values[i]).c_str();
        out << '}';
        return out.str().c_str();
    }
};
template <>
struct doctest::StringMaker<forms::testing::FontLook> {
    static doctest::String convert(const forms::testing::FontLook& f)
    {
        return (std::to_string(f.pixels) + (f.bold ? " px bold" : " px")).c_str();
    }
};
template <>
struct doctest::StringMaker<forms::testing::Pixels> {
    static doctest::String convert(const forms::testing::Pixels& p)
    {
        return (std::to_string(p.width) + "x" + std::to_string(p.height) + " pixels").c_str();
    }
};
template <>
struct doctest::StringMaker<forms::testing::Bounds> {
    static doctest::String convert(const forms::testing::Bounds& b)
    {
        std::ostringstream out;
        out << '(' << b.left << ", " << b.top << ", " << b.width << 'x' << b.height << ')';
        return out.str().c_str();
    }
};
