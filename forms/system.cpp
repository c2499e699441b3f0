// SPDX-License-Identifier: MIT
#include "forms/system.h"

#include "forms/qt.h"

#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>

#include <array>
#include <ctime>
#include <iconv.h>

namespace {
// Answers message boxes, ticks and calendar time from a replacement where one is set, else from Qt
// or the C library. It also converts text between UTF-8 and the ANSI code page: one table, built
// from iconv on first use, serves both directions, read by index from byte to character and
// searched from character to byte.
seams::MessageBoxHandler messageBoxHandler;
std::function<uint32_t()> tickSource;
std::function<uint32_t()> calendarTimeSource;

QMessageBox::Icon IconOf(unsigned flags)
{
    // The flags pack several choices: 0x2024 has 0x20 here, the question icon, and 4 in the low
    // digit, the Yes/No buttons.
    switch (flags & 0x00F0) {
    case MB_ICONSTOP: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    default: return QMessageBox::NoIcon;
    }
}
} // namespace

int MessageBoxA(HWND, const String& text, const String& caption, unsigned flags)
{
    if (messageBoxHandler)
        return messageBoxHandler(text, caption, flags);

    QMessageBox box(IconOf(flags), QString::fromStdString(caption), QString::fromStdString(text));
    // Qt would otherwise guess the format and could take text that looks like markup for rich
    // text.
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
        // With both buttons in one role Qt cannot tell which one Escape means; naming it makes
        // Escape or closing the box answer IDNO.
        box.setEscapeButton(no);
    } else {
        box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    }
    box.exec();
    // Without a Yes button the box had just OK, so the answer is IDOK however it was closed.
    if (!yes)
        return IDOK;
    return box.clickedButton() == yes ? IDYES : IDNO;
}

uint32_t GetTickCount()
{
    if (tickSource)
        return tickSource();
    // Starts at the first call that finds no replacement, so the count begins near 0; the cast
    // below wraps it at 2^32.
    static QElapsedTimer clock = [] { QElapsedTimer t; t.start(); return t; }();
    return uint32_t(clock.elapsed());
}

bool forms::TickCountReplaced() { return bool(tickSource); }

uint32_t CalendarTime()
{
    if (calendarTimeSource)
        return calendarTimeSource();
    return uint32_t(std::time(nullptr));
}

namespace seams {
void SetMessageBoxHandler(MessageBoxHandler handler) { messageBoxHandler = std::move(handler); }
void SetTickSource(std::function<uint32_t()> source) { tickSource = std::move(source); }
void SetCalendarTimeSource(std::function<uint32_t()> source) { calendarTimeSource = std::move(source); }
}

namespace {
// Unicode code point of every Windows-1251 byte, 0 where the code page defines none.
const std::array<char32_t, 256>& AnsiTable()
{
    static const std::array<char32_t, 256> table = [] {
        std::array<char32_t, 256> t{};
        iconv_t cd = iconv_open("UTF-32LE", "WINDOWS-1251");
        for (int b = 0; b < 256; ++b) {
            char in = char(b);
            unsigned char out[4] = {};
            char* inp = &in;
            char* outp = reinterpret_cast<char*>(out);
            size_t inLeft = 1, outLeft = 4;
            // Counts only if the byte became exactly one four-byte unit; otherwise the entry stays
            // 0, for undefined. Byte 0xC0 gives 10 04 00 00, low byte first, so U+0410.
            if (cd != iconv_t(-1) && iconv(cd, &inp, &inLeft, &outp, &outLeft) != size_t(-1) && outLeft == 0)
                t[size_t(b)] = char32_t(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
        }
        if (cd != iconv_t(-1))
            iconv_close(cd);
        return t;
    }();
    return table;
}

// The byte of a character in the code page, -1 where it has none.
int AnsiByte(char32_t c)
{
    const auto& table = AnsiTable();
    // A 0 in the table stands for both the NUL character and an undefined byte, so U+0000 may
    // match byte 0 alone.
    for (size_t b = 0; b < table.size(); ++b)
        if (table[b] == c && (c != 0 || b == 0))
            return int(b);
    return -1;
}

} // namespace

std::string AnsiFromUtf8(const String& text)
{
    const QString unicode = QString::fromStdString(text).normalized(QString::NormalizationForm_C);
    std::string bytes;
    // Goes by whole code points, so a character outside the basic plane gives one '?', not one for
    // each surrogate.
    for (char32_t c : unicode.toUcs4()) {
        const int byte = AnsiByte(c);
        bytes += byte < 0 ? '?' : char(byte);
    }
    return bytes;
}

bool AnsiPrintable(char32_t c)
{
    const int byte = AnsiByte(c);
    // A character with no byte comes as -1 and fails the first test.
    return byte >= 0x20 && byte != 0x7F && byte != 0xAD;
}

String Utf8FromAnsi(const std::string& bytes)
{
    std::u32string unicode;
    for (unsigned char b : bytes) {
        const char32_t c = AnsiTable()[b];
        // Byte 0 is a real character and stays U+0000; a 0 from any other byte marks it undefined.
        unicode += c == 0 && b != 0 ? U'\uFFFD' : c;
    }
    return QString::fromUcs4(unicode.data(), qsizetype(unicode.size())).toStdString();
}
