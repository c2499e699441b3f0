// SPDX-License-Identifier: MIT
// Message boxes, the tick count and composed text, from Qt.
#include "forms/peer.h"

#include "forms/qt/qt.h"

#include <QElapsedTimer>
#include <cstdio>
#include <QMessageBox>
#include <QPushButton>

namespace {
QMessageBox::Icon IconOf(unsigned flags)
{
    switch (flags & 0x00F0) {
    case MB_ICONSTOP: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    default: return QMessageBox::NoIcon;
    }
}
} // namespace

int forms::peer::ShowMessageBox(const String& text, const String& caption, unsigned flags)
{
    QMessageBox box(IconOf(flags), QString::fromStdString(caption), QString::fromStdString(text));
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    QAbstractButton* yes = nullptr;
    QAbstractButton* no = nullptr;
    if ((flags & 0x000F) == MB_YESNO) {
        // One role for both, so that "Да" stands first on every desktop; roles would let
        // the desktop's own order put "Нет" first.
        yes = box.addButton(QStringLiteral("Да"), QMessageBox::ActionRole);
        no = box.addButton(QStringLiteral("Нет"), QMessageBox::ActionRole);
        box.setDefaultButton(static_cast<QPushButton*>(yes));
        box.setEscapeButton(no);
    } else {
        box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    }
    box.exec();
    if (!yes)
        return IDOK;
    return box.clickedButton() == yes ? IDYES : IDNO;
}

bool forms::peer::WriteToConsole(const String& text)
{
    std::fputs((text + "\n").c_str(), stdout);
    return true;
}

uint32_t forms::peer::TickCount()
{
    static QElapsedTimer clock = [] { QElapsedTimer t; t.start(); return t; }();
    return uint32_t(clock.elapsed());
}

std::u32string forms::peer::Composed(const std::u32string& text)
{
    return QString::fromUcs4(text.data(), qsizetype(text.size())).normalized(QString::NormalizationForm_C).toStdU32String();
}
