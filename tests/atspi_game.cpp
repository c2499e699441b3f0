// SPDX-License-Identifier: MIT
// The program's windows with a game one clockwise turn of the left ring from solved and 75
// seconds on the clock, for tests/atspi.py to win over the accessibility bus and to hear the
// name prompt and the records table that follow: the program itself deals games that no test
// solves in reasonable time. It keeps its records in the folder it is started in.

#include "program.h"

int main(int argc, char** argv)
{
    TApplication application(argc, argv);
    application.Initialize();
    application.SetTitle("Перекатень");
    GameWindows game;
    OneMoveFromSolved(75);
    Form1->Timer1->SetEnabled(false); // the time the prompt states stays 75 seconds
    Application->Run();
    return 0;
}
