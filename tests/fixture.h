// SPDX-License-Identifier: MIT
#pragma once
// What the Qt Test programs share: the program's windows (program.h), typing into the name
// box, and the test program's main.

#include "program.h"

#include <QtTest>

// Types into the name box as a keyboard would, one character at a time, Cyrillic included.
inline void TypeName(const QString& text)
{
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, NameEdit->Handle(), Qt::Key_unknown, QString(c), Qt::NoModifier);
}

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
