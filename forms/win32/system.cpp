// SPDX-License-Identifier: MIT
// Message boxes, the tick count, and text between UTF-8 and UTF-16, composed, by the system.
#include "forms/win32/win32.h"

#include "forms/codepage.h"
#include "forms/peer.h"

namespace {
thread_local HHOOK boxHook; // while this thread's box is being opened

// Names the box's buttons in Russian (or "OK") on every Windows, whatever its own language:
// as the box is first shown, before anything is drawn. The box is the first dialog that
// this thread shows after the hook is set; the hook then goes at once.
LRESULT CALLBACK NameButtons(int code, WPARAM wParam, LPARAM lParam)
{
    const LRESULT next = CallNextHookEx(nullptr, code, wParam, lParam);
    const auto box = reinterpret_cast<HWND>(wParam);
    wchar_t className[8] = {};
    if (code == HCBT_ACTIVATE && GetClassNameW(box, className, 8) && std::wstring(className) == L"#32770") {
        const std::pair<int, const wchar_t*> names[] = {{IDYES, L"Да"}, {IDNO, L"Нет"}, {IDOK, L"OK"}};
        for (const auto& [id, name] : names)
            if (HWND button = GetDlgItem(box, id))
                SetWindowTextW(button, name);
        UnhookWindowsHookEx(boxHook);
        boxHook = nullptr;
    }
    return next;
}
} // namespace

int forms::peer::ShowMessageBox(const String& text, const String& caption, unsigned flags)
{
    boxHook = SetWindowsHookExW(WH_CBT, NameButtons, nullptr, GetCurrentThreadId());
    // No owner and task-modal: every window of the program is disabled while the box is open.
    // The first button, "Да", is the default.
    // A box without an owner gives the activation back to no window: the one that was active
    // gets it again, as a box owned by it would give it.
    HWND active = GetActiveWindow();
    const int answer = MessageBoxW(nullptr, forms::Wide(text).c_str(), forms::Wide(caption).c_str(),
                                   (flags & 0x00FF) | MB_TASKMODAL); // buttons and icon
    if (boxHook) // the box never showed
        UnhookWindowsHookEx(boxHook);
    boxHook = nullptr;
    if (active && IsWindow(active) && IsWindowVisible(active))
        SetActiveWindow(active);
    return answer;
}

// A program of the GUI subsystem gets no console of its own: its output redirected (to a file or
// a pipe) is written as UTF-8, or the console of the program that started it (a command
// prompt) is attached and written to.
bool forms::peer::WriteToConsole(const String& text)
{
    String line;
    for (const char c : text + "\n")
        line += c == '\n' ? String("\r\n") : String(1, c);
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    const DWORD type = out && out != INVALID_HANDLE_VALUE ? GetFileType(out) : FILE_TYPE_UNKNOWN;
    if (type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE) {
        DWORD written = 0;
        return ::WriteFile(out, line.data(), DWORD(line.size()), &written, nullptr) && written == line.size();
    }
    if (type != FILE_TYPE_CHAR && !AttachConsole(ATTACH_PARENT_PROCESS))
        return false;
    HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE)
        return false;
    const std::wstring wide = Wide(line);
    DWORD written = 0;
    const bool ok = WriteConsoleW(console, wide.data(), DWORD(wide.size()), &written, nullptr);
    CloseHandle(console);
    return ok;
}

uint32_t forms::peer::TickCount() { return uint32_t(GetTickCount64()); }

std::wstring forms::Wide(const String& text)
{
    if (text.empty())
        return {};
    // A malformed sequence becomes U+FFFD.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), length);
    return wide;
}

String forms::Narrow(const wchar_t* text, int length)
{
    if (length < 0)
        length = int(wcslen(text));
    if (length == 0)
        return {};
    // A lone surrogate becomes U+FFFD.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    String narrow(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, narrow.data(), size, nullptr, nullptr);
    return narrow;
}

std::u32string forms::peer::Composed(const std::u32string& text)
{
    const std::wstring wide = Wide(ToUtf8(text));
    if (wide.empty())
        return text;
    // The first answer is an estimate; a longer buffer is asked for while it falls short.
    int size = NormalizeString(NormalizationC, wide.data(), int(wide.size()), nullptr, 0);
    for (int attempt = 0; attempt < 10 && size > 0; ++attempt) {
        std::wstring composed(size_t(size), L'\0');
        const int length = NormalizeString(NormalizationC, wide.data(), int(wide.size()), composed.data(), size);
        if (length > 0)
            return FromUtf8(Narrow(composed.data(), length));
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER)
            break;
        size = -length;
    }
    return text; // the system could not compose it: left as it is
}
