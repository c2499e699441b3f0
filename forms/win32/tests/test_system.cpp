// SPDX-License-Identifier: MIT
// The Win32 backend's system services: the seams for time, ticks and message boxes, the real
// message box as it is shown, and the text conversions.

#include "forms/win32/win32.h" // first: before doctest, which includes windows.h itself
#include "forms/codepage.h"
#include "forms/peer.h"

#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include <doctest.h>

#include <algorithm>
#include <vector>

namespace {

// Unix time from the system's own clock, to check CalendarTime against.
uint32_t SystemSeconds()
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const uint64_t hundredsOfNanoseconds = uint64_t(now.dwHighDateTime) << 32 | now.dwLowDateTime;
    return uint32_t(hundredsOfNanoseconds / 10000000 - 11644473600); // 1601 to 1970
}

} // namespace

TEST_CASE("the tick count is the system's, unless a test gives its own")
{
    seams::SetTickSource([] { return 0xFFFFFFF0u; });
    CHECK(GetTickCount() == 0xFFFFFFF0u);
    CHECK(seams::TickCountReplaced());
    seams::SetTickSource(nullptr);
    CHECK_FALSE(seams::TickCountReplaced());
    const uint32_t before = uint32_t(GetTickCount64());
    const uint32_t ticks = GetTickCount();
    const uint32_t after = uint32_t(GetTickCount64());
    CHECK(uint32_t(ticks - before) <= uint32_t(after - before)); // between the two, wrapping at 2^32
}

TEST_CASE("calendar time is the system's, unless a test gives its own")
{
    seams::SetCalendarTimeSource([] { return 1234567890u; });
    CHECK(CalendarTime() == 1234567890u);
    seams::SetCalendarTimeSource(nullptr);
    const uint32_t before = SystemSeconds();
    const uint32_t now = CalendarTime();
    const uint32_t after = SystemSeconds();
    CHECK(before <= now);
    CHECK(now <= after);
}

TEST_CASE("a test's message-box handler gets the box's text and answers for it")
{
    String seen;
    seams::SetMessageBoxHandler([&](const String& text, const String& caption, unsigned flags) {
        seen = caption + "|" + text + "|" + std::to_string(flags);
        return IDNO;
    });
    // Strings, not literals: those would pick windows.h's own MessageBoxA.
    CHECK(MessageBoxA(nullptr, String("Начать заново?"), String("Перекатень"), MB_YESNO | MB_ICONQUESTION) == IDNO);
    CHECK(seen == "Перекатень|Начать заново?|" + std::to_string(MB_YESNO | MB_ICONQUESTION));
    seams::SetMessageBoxHandler(nullptr);
}

namespace {

// What a timer saw of the real message box while it was open, and how it then closed it.
struct BoxVisit {
    enum Press { Return, No } press = Return;
    HWND programWindow = nullptr; // which the box must disable while it is open
    bool found = false;
    String caption;
    String text;
    std::vector<std::pair<LONG, String>> placedButtons; // their left edges and texts
    std::vector<String> buttons;                        // left to right
    String defaultButton;
    bool icon = false;
    bool programWindowEnabled = true;
};
BoxVisit* visit;

BOOL CALLBACK FindBox(HWND window, LPARAM found)
{
    wchar_t className[8] = {};
    if (IsWindowVisible(window) && GetClassNameW(window, className, 8) && std::wstring(className) == L"#32770") {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

String TextOf(HWND window)
{
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return forms::Narrow(text);
}

// The box's text, its icon and its buttons, each a control of its own.
BOOL CALLBACK LookAtControl(HWND control, LPARAM)
{
    wchar_t className[8] = {};
    if (!IsWindowVisible(control) || !GetClassNameW(control, className, 8))
        return TRUE;
    const LONG style = GetWindowLongW(control, GWL_STYLE);
    RECT r;
    if (_wcsicmp(className, L"Button") == 0 && GetWindowRect(control, &r)) {
        visit->placedButtons.push_back({r.left, TextOf(control)});
        if ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) // drawn as the default, and pressed by Return
            visit->defaultButton = TextOf(control);
    } else if (_wcsicmp(className, L"Static") == 0 && (style & SS_TYPEMASK) == SS_ICON) {
        visit->icon = visit->icon || SendMessageW(control, STM_GETICON, 0, 0) != 0;
    } else if (_wcsicmp(className, L"Static") == 0) {
        visit->text += TextOf(control);
    }
    return TRUE;
}

// Looks at the box once it is open, then presses Return or "Нет" in it.
void CALLBACK LookAtBox(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND box = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindBox, LPARAM(&box));
    if (!box)
        return; // not open yet: the next tick looks again
    KillTimer(nullptr, timer);
    visit->found = true;
    visit->caption = TextOf(box);
    EnumChildWindows(box, LookAtControl, 0);
    std::sort(visit->placedButtons.begin(), visit->placedButtons.end());
    for (const auto& [left, text] : visit->placedButtons)
        visit->buttons.push_back(text);
    visit->programWindowEnabled = IsWindowEnabled(visit->programWindow);

    if (visit->press == BoxVisit::Return)
        PostMessageW(GetFocus(), WM_KEYDOWN, VK_RETURN, 0);
    else
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), LPARAM(GetDlgItem(box, IDNO)));
}

} // namespace

TEST_CASE("the real message box: Russian buttons whatever the system's language, \"Да\" first and the default")
{
    struct Row {
        const char* name;
        unsigned flags;
        BoxVisit::Press press;
        std::vector<String> buttons;
        bool icon;
        int answer;
    };
    const Row rows[] = {
        {"yes or no, Return", MB_YESNO | MB_ICONQUESTION, BoxVisit::Return, {"Да", "Нет"}, true, IDYES},
        {"yes or no, no icon, \"Нет\" pressed", MB_YESNO, BoxVisit::No, {"Да", "Нет"}, false, IDNO},
        {"OK, Return", MB_OK | MB_ICONSTOP, BoxVisit::Return, {"OK"}, true, IDOK},
    };
    for (const Row& row : rows) {
        INFO(String(row.name));
        BoxVisit seen;
        seen.press = row.press;
        visit = &seen;
        // A window of the program, as the game's main window is.
        seen.programWindow = CreateWindowExW(0, L"STATIC", L"Окно", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                                             nullptr, nullptr, nullptr, nullptr);
        REQUIRE(seen.programWindow);
        const UINT_PTR timer = SetTimer(nullptr, 0, 10, LookAtBox);
        REQUIRE(timer);
        const int answer = MessageBoxA(nullptr, String("Ваше имя не поместится."), String("Перекатень"), row.flags);
        KillTimer(nullptr, timer);
        CHECK(answer == row.answer);
        REQUIRE(seen.found);
        CHECK(seen.caption == "Перекатень");
        CHECK(seen.text == "Ваше имя не поместится.");
        CHECK(seen.buttons == row.buttons);
        CHECK(seen.defaultButton == row.buttons.front());
        CHECK(seen.icon == row.icon);
        CHECK_FALSE(seen.programWindowEnabled); // task-modal
        CHECK(IsWindowEnabled(seen.programWindow));
        DestroyWindow(seen.programWindow);
    }
    visit = nullptr;
}

// --help and --version: a program of the GUI subsystem has no console of its own.
TEST_CASE("a printed text goes to the output the program was started with, or else to a box")
{
    struct Box {
        String text, caption;
        unsigned flags;
    };
    std::vector<Box> boxes;
    seams::SetMessageBoxHandler([&](const String& text, const String& caption, unsigned flags) {
        boxes.push_back({text, caption, flags});
        return IDOK;
    });
    HANDLE saved = GetStdHandle(STD_OUTPUT_HANDLE);
    SUBCASE("output to a pipe, as a command prompt redirects it, in UTF-8 with Windows line ends")
    {
        HANDLE read = nullptr, write = nullptr;
        REQUIRE(CreatePipe(&read, &write, nullptr, 0));
        SetStdHandle(STD_OUTPUT_HANDLE, write);
        PrintText("Перекатень 1.0\nвторая строка", "Перекатень");
        CloseHandle(write);
        char bytes[256];
        DWORD n = 0;
        CHECK(ReadFile(read, bytes, sizeof bytes, &n, nullptr));
        CloseHandle(read);
        CHECK(std::string(bytes, n) == "Перекатень 1.0\r\nвторая строка\r\n");
        CHECK(boxes.empty());
    }
    SUBCASE("no output and no console to attach: a box")
    {
        SetStdHandle(STD_OUTPUT_HANDLE, nullptr);
        FreeConsole();
        REQUIRE_FALSE(AttachConsole(ATTACH_PARENT_PROCESS)); // started from no console, as under Wine from a shell
        PrintText("Перекатень 1.0", "Перекатень");
        REQUIRE(boxes.size() == size_t(1));
        CHECK(boxes[0].text == "Перекатень 1.0");
        CHECK(boxes[0].caption == "Перекатень");
        CHECK(boxes[0].flags == MB_OK);
    }
    SetStdHandle(STD_OUTPUT_HANDLE, saved);
    seams::SetMessageBoxHandler(nullptr);
}

TEST_CASE("UTF-8 and UTF-16")
{
    CHECK(forms::Wide("Ёжик 🦔") == L"Ёжик \U0001F994");
    CHECK(forms::Narrow(L"Ёжик \U0001F994") == "Ёжик 🦔");
    CHECK(forms::Narrow(L"Ёжик", 2) == "Ёж");
    CHECK(forms::Wide("") == L"");
    CHECK(forms::Narrow(L"") == "");
    CHECK(forms::Wide("a\xFF" "b") == L"a\uFFFDb"); // malformed
    const wchar_t loneSurrogate[] = {L'a', wchar_t(0xD800), L'b', 0};
    CHECK(forms::Narrow(loneSurrogate) == "a\uFFFDb");
}

TEST_CASE("composition by the system's tables")
{
    CHECK(forms::peer::Composed(U"Е\u0308жик") == U"Ёжик");
    CHECK(forms::peer::Composed(U"и\u0306") == U"й");
    CHECK(forms::peer::Composed(U"\u212B") == U"\u00C5"); // a singleton: ANGSTROM SIGN is A with a ring
    CHECK(forms::peer::Composed(U"") == U"");
    CHECK(forms::peer::Composed(U"уже так") == U"уже так");
    // Through the code page: the combining mark joins its letter in the one byte of "Ё".
    CHECK(AnsiFromUtf8("Е\u0308жик") == "\xA8\xE6\xE8\xEA");
}
