// SPDX-License-Identifier: MIT
// Saves each of the program's screens as a BMP file, to set what one backend shows beside
// the other: the main window before a game and after the first deal, the name prompt with a
// name typed, the records table, help, the project note and the about screen.
//   screens <folder>      (tests/screens.sh runs it on Linux and under Wine)

#define DOCTEST_CONFIG_DISABLE // the tests' helpers, without the test framework
#include "game.h"

#include <cstdio>
#include <cstdlib>

namespace {
bool Save(const char* folder, const char* name, const TForm* form)
{
    const String file = String(folder) + "/" + name + ".bmp";
    if (driver::SaveShown(form, file))
        return true;
    std::fprintf(stderr, "could not save %s\n", file.c_str());
    return false;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const char* folder = argv[1];
    bool saved = true;
    {
        TApplication application(argc, argv);
        application.Initialize();
        application.SetTitle("Перекатень");
        seams::SetCalendarTimeSource([] { return uint32_t(0); }); // the first deal
        seams::SetMessageBoxHandler([](const String&, const String&, unsigned) { return IDOK; });
        Application->CreateForm(Form1);
        Application->CreateForm(Form2);
        Form1->Show();
        saved &= Save(folder, "start", Form1); // before a game: the ring buttons greyed

        driver::Choose(Form1->N3);
        saved &= Save(folder, "main", Form1);

        OneMoveFromSolved(75);
        driver::Click(Form1->BitBtn3);
        TypeName("Ёлка Иванова");
        saved &= Save(folder, "prompt", Form2);
        driver::Click(PanelButton);
        saved &= Save(folder, "records", Form2);

        const std::pair<const char*, TMenuItem*> screens[] = {
            {"help", Form1->N6}, {"note", Form1->Tolvirex1}, {"about", Form1->N7}};
        for (const auto& [name, item] : screens) {
            driver::Choose(item);
            saved &= Save(folder, name, Form2);
        }
    }
    // Ended through exit, as the test programs are (tests/main.cpp).
    std::exit(saved ? 0 : 1);
}
