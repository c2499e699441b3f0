// SPDX-License-Identifier: MIT
// Message boxes, the tick count and composed text, from the page.
#include "forms/codepage.h"
#include "forms/peer.h"
#include "forms/web/web.h"

#include <cstdlib>

namespace {
EM_JS(void, OpenMessageBox, (const char* text, const char* caption, const char* icon, bool yesNo), {
    const buttons = yesNo ? [["Да", 6], ["Нет", 7]] : [["OK", 1]];
    page.messageBox(UTF8ToString(text), UTF8ToString(caption), UTF8ToString(icon), buttons);
});
EM_JS(uint32_t, PageClock, (), { return Math.floor(performance.now()) % 4294967296; });
// The text composed, its bytes (a NUL among them too) into a buffer made for them: their count.
EM_JS(int, ComposedText, (const char* text, int size, char** composed), {
    const bytes = new TextEncoder().encode(new TextDecoder().decode(HEAPU8.subarray(text, text + size)).normalize("NFC"));
    const copy = _malloc(bytes.length + 1);
    HEAPU8.set(bytes, copy);
    HEAP32[composed >> 2] = copy;
    return bytes.length;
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
    const String utf8 = ToUtf8(text);
    char* composed = nullptr;
    const int size = ComposedText(utf8.data(), int(utf8.size()), &composed);
    const std::u32string result = FromUtf8(String(composed, size_t(size)));
    std::free(composed);
    return result;
}
