// SPDX-License-Identifier: MIT
// Message boxes, the tick count and composed text, from the page.
#include "forms/codepage.h"
#include "forms/peer.h"
#include "forms/web/web.h"

namespace {
EM_JS(void, OpenMessageBox, (const char* text, const char* caption, const char* icon, bool yesNo), {
    const buttons = yesNo ? [["Да", 6], ["Нет", 7]] : [["OK", 1]];
    page.messageBox(UTF8ToString(text), UTF8ToString(caption), UTF8ToString(icon), buttons);
});
EM_JS(uint32_t, PageClock, (), { return Math.floor(performance.now()) % 4294967296; });
EM_JS(char*, ComposedText, (const char* text), {
    const composed = UTF8ToString(text).normalize("NFC");
    const size = lengthBytesUTF8(composed) + 1;
    const copy = _malloc(size);
    stringToUTF8(composed, copy, size);
    return copy;
});
} // namespace

// The box stands above every window and takes every key and click of the page until a button
// is pressed; the loop goes on under it, so timers and drawing go on.
int forms::peer::ShowMessageBox(const String& text, const String& caption, unsigned flags)
{
    const char* icon = (flags & 0x00F0) == MB_ICONSTOP ? "stop" : (flags & 0x00F0) == MB_ICONQUESTION ? "question" : "";
    OpenMessageBox(text.c_str(), caption.c_str(), icon, (flags & 0x000F) == MB_YESNO);
    const int answer = web::WaitForAnswer();
    return answer ? answer : (flags & 0x000F) == MB_YESNO ? IDNO : IDOK;
}

// A page has no console its player reads: the text goes in a box.
bool forms::peer::WriteToConsole(const String&) { return false; }

// The page's monotonic clock, which no change of the computer's time moves.
uint32_t forms::peer::TickCount() { return PageClock(); }

std::u32string forms::peer::Composed(const std::u32string& text)
{
    return FromUtf8(web::TakeString(ComposedText(ToUtf8(text).c_str())));
}
