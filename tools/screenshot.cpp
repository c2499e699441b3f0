// SPDX-License-Identifier: MIT
// Draws the screenshot for software centres: the real main window, offscreen at display
// scale 2, just after a deal from a fixed seed.  Usage: screenshot <file.png>
#include "board/board.h"
#include "ui/vurma1.h"

#include <QPixmap>
#include <QWidget>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <file.png>\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", "2");
    TApplication application(argc, argv);
    Application->Initialize();
    // The deal's seed is the calendar time at start.
    seams::SetCalendarTimeSource([] { return uint32_t(1'780'000'000); });
    Application->CreateForm(Form1);
    Application->CreateForm(Form2);
    Form1->Show();
    Form1->N3Click(nullptr);
    Application->ProcessMessages();
    if (!Form1->Handle()->grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
