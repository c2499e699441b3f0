// SPDX-License-Identifier: MIT
// The program's entry point.

#include "ui/vurma1.h"

#include <cstring>

namespace {
// Compares whole strings with case, so "-V" or "--vers" matches neither spelling.
bool Is(const char* argument, const char* shortName, const char* longName)
{
    return std::strcmp(argument, shortName) == 0 || std::strcmp(argument, longName) == 0;
}

// -h, --help, -v and --version answer without a display; every other argument is ignored.
bool Answered(int argc, char** argv)
{
    // Starts at 1 to skip the program name. The first option recognised wins: "-x -h -v" passes
    // over "-x", prints the help text and never reaches "-v".
    for (int i = 1; i < argc; ++i) {
        if (Is(argv[i], "-v", "--version")) {
            PrintText("Перекатень " PEREKATEN_VERSION, "Перекатень");
            return true;
        }
        if (Is(argv[i], "-h", "--help")) {
            PrintText("Перекатень " PEREKATEN_VERSION "\n"
                      "A puzzle: sort the coloured balls of two intersecting rings by turning the rings.\n"
                      "Usage: perekaten [-h | --help | -v | --version]\n"
                      "It takes no other options; any other argument is ignored.\n"
                      "Best times are kept in the file vurma.rek in the current folder.",
                      "Перекатень");
            return true;
        }
    }
    return false;
}
} // namespace

int main(int argc, char** argv)
{
    // Has to come before the TApplication below, which is what would need the display.
    if (Answered(argc, argv))
        return 0;
    TApplication application(argc, argv);
    // The TApplication is built outside the try block, so it still exists when the handler reports
    // the error; an exception from its own constructor is not caught here.
    try {
        Application->Initialize();
        Application->SetTitle("Перекатень");
        Application->CreateForm(Form1);
        Application->CreateForm(Form2);
        Application->Run();
    } catch (const Exception& error) {
        Application->ShowException(error);
    }
    return 0;
}
