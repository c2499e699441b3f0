// SPDX-License-Identifier: MIT
// The test driver on Win32: the messages the system's input would bring, posted to the
// controls and handled by the program's own message loop, and the windows read back through
// the Win32 API.

#include "forms/testing.h"

#include "forms/win32/win32.h"

namespace forms::testing {

namespace {
// What the system's input queue would have brought is handled by the layer's own loop, which
// takes the menu shortcuts and Tab before the controls.
void Deliver() { Application->ProcessMessages(); }

void PostKey(HWND window, UINT down, UINT up, WPARAM key, LPARAM flags)
{
    const LPARAM scan = LPARAM(MapVirtualKeyW(UINT(key), MAPVK_VK_TO_VSC)) << 16;
    PostMessageW(window, down, key, 1 | scan | flags);
    PostMessageW(window, up, key, 1 | scan | flags | 0xC0000000); // released: previous state and transition
}

// The input state of the thread, with Ctrl held or not, as the keyboard would have left it.
void HoldControl(bool held)
{
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_CONTROL] = keys[VK_LCONTROL] = held ? 0x80 : 0;
    SetKeyboardState(keys);
}

// A disabled control, or one in a disabled window, ignores input. A hidden one takes it, as
// on every backend: the tests play windows that were never shown.
bool TakesInput(HWND window) { return IsWindowEnabled(window) && IsWindowEnabled(GetAncestor(window, GA_ROOT)); }

HWND WindowWithMenuItem(UINT id)
{
    struct Search {
        UINT id;
        HWND found;
    } search{id, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) {
            auto* s = reinterpret_cast<Search*>(data);
            HMENU menu = GetMenu(window);
            if (menu && GetMenuState(menu, s->id, MF_BYCOMMAND) != UINT(-1)) {
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        LPARAM(&search));
    return search.found;
}
} // namespace

void Click(TControl* control)
{
    HWND window = control->Handle();
    if (!TakesInput(window))
        return;
    RECT r;
    GetClientRect(window, &r);
    const LPARAM middle = MAKELPARAM(r.right / 2, r.bottom / 2);
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, middle);
    PostMessageW(window, WM_LBUTTONUP, 0, middle);
    Deliver();
}

// As the menu does when an item is chosen: its command to the window that has the menu.
void Choose(TMenuItem* item)
{
    const UINT id = UINT(item->Action());
    HWND window = WindowWithMenuItem(id);
    if (!window || !TakesInput(window))
        return;
    if (GetMenuState(GetMenu(window), id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED))
        return;
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    Deliver();
}

void PressKey(TControl* target, uint16_t key)
{
    const WPARAM code = key & 0xFF;
    if (key & scAlt)
        PostKey(target->Handle(), WM_SYSKEYDOWN, WM_SYSKEYUP, code, 1 << 29); // context code: Alt held
    else
        PostKey(target->Handle(), WM_KEYDOWN, WM_KEYUP, code, 0);
    Deliver();
}

// One WM_CHAR for each UTF-16 unit, as the keyboard brings them: a character outside the
// basic plane comes as its two halves.
void Type(TEdit* edit, const String& text)
{
    for (wchar_t c : Wide(text)) {
        PostMessageW(edit->Handle(), WM_CHAR, WPARAM(c), 1);
        Deliver();
    }
}

void Paste(TEdit* edit, const String& text)
{
    const std::wstring wide = Wide(text);
    HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(wchar_t));
    if (!data || !OpenClipboard(edit->Handle()))
        throw Exception("Paste: the clipboard is not available");
    memcpy(GlobalLock(data), wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(data);
    EmptyClipboard();
    if (!SetClipboardData(CF_UNICODETEXT, data))
        GlobalFree(data);
    CloseClipboard();
    // Ctrl+V: the key goes to the box with Ctrl held, and its character (0x16) pastes.
    HoldControl(true);
    PostKey(edit->Handle(), WM_KEYDOWN, WM_KEYUP, 'V', 0);
    Deliver();
    HoldControl(false);
}

int RunMessageLoop(const std::function<void()>& first, int limitMs)
{
    static std::function<void()> pending;
    pending = first;
    SetTimer(nullptr, 0, 0, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        std::function<void()> run = std::move(pending);
        run();
    });
    // The program's loop: it ends when the program terminates the application.
    const ULONGLONG end = GetTickCount64() + ULONGLONG(limitMs);
    while (!Application->Terminated()) {
        if (GetTickCount64() >= end)
            return -1;
        MsgWaitForMultipleObjectsEx(0, nullptr, 10, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        Application->ProcessMessages();
    }
    return 0;
}

bool WaitFor(const std::function<bool()>& condition, int limitMs)
{
    const ULONGLONG end = GetTickCount64() + ULONGLONG(limitMs);
    while (!condition()) {
        if (GetTickCount64() >= end)
            return false;
        MsgWaitForMultipleObjectsEx(0, nullptr, 10, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        Application->ProcessMessages();
    }
    return true;
}

bool UnderWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

Bounds ShownBounds(const TControl* control)
{
    HWND window = control->Handle();
    RECT r;
    GetWindowRect(window, &r);
    MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

bool Showing(const TControl* control) { return IsWindowVisible(control->Handle()); }

bool ShownEnabled(const TControl* control) { return IsWindowEnabled(control->Handle()); }

bool Focused(const TControl* control) { return GetFocus() == control->Handle(); }

String ShownText(const TEdit* edit)
{
    HWND window = edit->Handle();
    std::wstring text(size_t(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(size_t(GetWindowTextW(window, text.data(), int(text.size()))));
    return Narrow(text.c_str(), int(text.size()));
}

uintptr_t RunningTimer(const TTimer* timer) { return timer->Handle(); }

}
