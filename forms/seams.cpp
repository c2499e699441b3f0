// SPDX-License-Identifier: MIT
// The services a test may replace: with no replacement, each asks the backend's own
// (forms/peer.h).

#include "forms/peer.h"

#include <ctime>

namespace {
// Message boxes, ticks and calendar time each look first for a replacement held here and, where it
// is empty, ask the backend or the C library. The choice is made anew at every call, so a
// replacement set or removed takes effect from the next one.
seams::MessageBoxHandler messageBoxHandler;
std::function<uint32_t()> tickSource;
std::function<uint32_t()> calendarTimeSource;
} // namespace

int MessageBoxA(HWND, const String& text, const String& caption, unsigned flags)
{
    if (messageBoxHandler)
        return messageBoxHandler(text, caption, flags);
    return forms::peer::ShowMessageBox(text, caption, flags);
}

void PrintText(const String& text, const String& caption)
{
    // The fallback goes through MessageBoxA, so a replaced message box handler receives this text
    // too.
    if (!forms::peer::WriteToConsole(text))
        MessageBoxA(nullptr, text, caption, MB_OK);
}

uint32_t GetTickCount()
{
    if (tickSource)
        return tickSource();
    return forms::peer::TickCount();
}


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
bool TickCountReplaced() { return bool(tickSource); }
}
