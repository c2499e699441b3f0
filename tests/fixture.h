#pragma once
// Starts the program's two windows the way the entry point does, with the clock, the tick
// count and the message boxes replaced, and records every box that is shown.

#include "board/board.h"
#include "ui/vurma1.h"

#include <QtTest>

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

    std::vector<ShownBox> boxes;
    std::function<int(const String& text)> answer; // the button a person would press
};

// The test program's main: the application object as the program makes it, then the tests.
#define GAME_TEST_MAIN(TestClass)                                 \
    int main(int argc, char** argv)                               \
    {                                                             \
        TApplication application(argc, argv);                     \
        application.Initialize();                                 \
        application.SetTitle("Перекатень");                       \
        TestClass test;                                           \
        return QTest::qExec(&test, argc, argv);                   \
    }
