// SPDX-License-Identifier: MIT
// The message loop: the system's, with the keys a window of ours takes before its controls.
#include "forms/peer.h"
#include "forms/win32/win32.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace {

// ---- Keyboard ----

// What a key pressed now is as a stored shortcut: the key code, Shift, Ctrl and Alt.
uint16_t ShortCutOf(const MSG& message)
{
    uint16_t code = uint16_t(message.wParam & 0xFF);
    if (GetKeyState(VK_SHIFT) < 0)
        code |= 0x2000;
    if (GetKeyState(VK_CONTROL) < 0)
        code |= 0x4000;
    if (message.lParam & (1 << 29)) // Alt held
        code |= scAlt;
    return code;
}

TMenuItem* FindShortCut(HMENU menu, uint16_t code)
{
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        if (HMENU sub = GetSubMenu(menu, i)) {
            if (TMenuItem* item = FindShortCut(sub, code))
                return item;
            continue;
        }
        TMenuItem* item = forms::CommandItem(GetMenuItemID(menu, i));
        if (item && item->ShortCut() == code
            && !(GetMenuState(menu, UINT(i), MF_BYPOSITION) & (MF_DISABLED | MF_GRAYED)))
            return item;
    }
    return nullptr;
}

bool CanFocus(HWND window)
{
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    return (style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED) && forms::ControlOf(window);
}

// Tab and Shift+Tab: the next control of the window in tab order, then in the order the
// controls were made (their window ids).
void FocusNext(HWND form, bool backwards)
{
    std::vector<HWND> chain;
    for (HWND child = GetWindow(form, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (CanFocus(child))
            chain.push_back(child);
    if (chain.empty())
        return;
    const auto key = [](HWND window) {
        const int order = forms::ControlOf(window)->TabOrder();
        return std::pair(order >= 0 ? order : INT_MAX, GetWindowLongPtrW(window, GWLP_ID));
    };
    std::sort(chain.begin(), chain.end(), [&](HWND a, HWND b) { return key(a) < key(b); });
    const auto at = std::find(chain.begin(), chain.end(), GetFocus());
    size_t next;
    if (at == chain.end())
        next = backwards ? chain.size() - 1 : 0;
    else
        next = (size_t(at - chain.begin()) + (backwards ? chain.size() - 1 : 1)) % chain.size();
    ::SetFocus(chain[next]);
    wchar_t name[32];
    if (GetClassNameW(chain[next], name, 32) && _wcsicmp(name, L"Edit") == 0)
        SendMessageW(chain[next], EM_SETSEL, 0, -1); // as every box does when Tab reaches it
}

// The keys a window of ours takes before its controls: its menu's shortcuts, and Tab.
bool TakeKey(const MSG& message)
{
    if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN)
        return false;
    HWND root = GetAncestor(message.hwnd, GA_ROOT);
    if (!forms::IsForm(root))
        return false;
    if (HMENU bar = GetMenu(root)) {
        if (TMenuItem* item = FindShortCut(bar, ShortCutOf(message))) {
            Application->Dispatch([item] { item->Click(); });
            return true;
        }
    }
    if (message.message == WM_KEYDOWN && message.wParam == VK_TAB && GetKeyState(VK_CONTROL) >= 0) {
        FocusNext(root, GetKeyState(VK_SHIFT) < 0);
        return true;
    }
    return false;
}

void Deliver(const MSG& message)
{
    if (TakeKey(message))
        return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

} // namespace

namespace forms::peer {

// The process is the application: nothing to make.
void* NewApplication(int&, char**) { return nullptr; }
void DestroyApplication(void*) {}

// Window classes are registered when the first window of each is made.
void Initialize() {}

bool RunMessageLoop(const bool& terminated)
{
    MSG message;
    while (!terminated) {
        if (GetMessageW(&message, nullptr, 0, 0) <= 0)
            return false;
        Deliver(message);
    }
    return true;
}

bool ProcessMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT)
            return false;
        Deliver(message);
    }
    return true;
}

bool WaitForMessages(uint32_t ms)
{
    MsgWaitForMultipleObjectsEx(0, nullptr, ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    return ProcessMessages();
}

void Quit() { PostQuitMessage(0); }

} // namespace forms::peer
