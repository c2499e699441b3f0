// SPDX-License-Identifier: MIT
// Windows of a class of ours, and the system's menus.
#include "forms/peer.h"
#include "forms/win32/win32.h"

#include <algorithm>
#include <map>

namespace {

const wchar_t FormClass[] = L"FormsWindow";
const wchar_t FocusProperty[] = L"Forms.Focus"; // the control that had the focus when the window was left

// A fixed frame with caption, system menu, minimise and maximise boxes (maximised, the window
// fills the screen and its controls keep their places); or a sizeable frame and a caption bar
// without any buttons on it.
DWORD StyleOf(TBorderStyle style)
{
    if (style == bsSizeable)
        return WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME | WS_CLIPCHILDREN;
    return WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CLIPCHILDREN;
}

TForm* FormOf(HWND window) { return forms::IsForm(window) ? static_cast<TForm*>(forms::ControlOf(window)) : nullptr; }

// Menu commands by their ids.
std::map<UINT, TMenuItem*>& Commands()
{
    static std::map<UINT, TMenuItem*> commands;
    return commands;
}

} // namespace

namespace forms {
bool IsForm(HWND window)
{
    wchar_t name[32];
    return window && GetClassNameW(window, name, 32) && wcscmp(name, FormClass) == 0;
}

TMenuItem* CommandItem(UINT id)
{
    const auto found = Commands().find(id);
    return found == Commands().end() ? nullptr : found->second;
}
}

// ---- Windows ----

class FormWidget {
public:
    // Made to its size, at its place and with its menu bar, as the system makes a window best:
    // at once, at the system's scale (a monitor of another is set right after).
    static HWND Create(TForm& form, TBorderStyle style)
    {
        static const bool registered = [] {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof(wc);
            wc.lpfnWndProc = Proc;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.hIcon = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(1)); // the program's icon
            wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
            wc.lpszClassName = FormClass;
            RegisterClassExW(&wc);
            return true;
        }();
        (void)registered;
        const int dpi = int(GetDpiForSystem());
        HMENU bar = form.Menu() ? form.Menu()->Handle() : nullptr;
        RECT r{0, 0, forms::Scaled(form.ClientWidth(), dpi), forms::Scaled(form.ClientHeight(), dpi)};
        AdjustWindowRectExForDpi(&r, StyleOf(style), bar != nullptr, 0, UINT(dpi));
        HWND window = CreateWindowExW(0, FormClass, forms::Wide(form.Caption()).c_str(), StyleOf(style),
                                      forms::Scaled(form.Left(), dpi), forms::Scaled(form.Top(), dpi),
                                      r.right - r.left, r.bottom - r.top, nullptr, bar, GetModuleHandleW(nullptr), nullptr);
        if (!window)
            throw Exception("Cannot create a window");
        forms::SetControl(window, form);
        SetPropW(window, forms::DpiProperty, reinterpret_cast<HANDLE>(intptr_t(forms::DpiOf(window))));
        return window;
    }

    // The outer size that gives the client area this size in the window's own pixels, with the
    // menu bar if there is one.
    static void SetClientSize(HWND window, int width, int height)
    {
        RECT r{0, 0, width, height};
        AdjustWindowRectExForDpi(&r, DWORD(GetWindowLongW(window, GWL_STYLE)), GetMenu(window) != nullptr,
                                 DWORD(GetWindowLongW(window, GWL_EXSTYLE)), UINT(forms::DpiOf(window)));
        const int outerWidth = r.right - r.left, outerHeight = r.bottom - r.top;
        RECT now;
        GetWindowRect(window, &now);
        if (now.right - now.left == outerWidth && now.bottom - now.top == outerHeight && ClientIs(window, width, height))
            return; // made so
        SetWindowPos(window, nullptr, 0, 0, outerWidth, outerHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // A menu bar wrapped onto a second line takes more: made up for by what came out.
        RECT client;
        GetClientRect(window, &client);
        if (!ClientIs(window, width, height))
            SetWindowPos(window, nullptr, 0, 0, outerWidth + width - client.right, outerHeight + height - client.bottom,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    static bool ClientIs(HWND window, int width, int height)
    {
        RECT client;
        GetClientRect(window, &client);
        return client.right == width && client.bottom == height;
    }

    // The layer draws the client area: its colour and the graphic controls.
    static void Paint(const TForm& form)
    {
        forms::PaintBuffered(form.Handle(), [&form](HDC dc, const RECT& area) {
            forms::peer::Canvas canvas{dc, area};
            form.PaintClient(canvas, {area.left, area.top, area.right - area.left, area.bottom - area.top});
        });
    }

    // The focus comes back to the control that had it when the window is active again.
    static void Activated(HWND window, bool active)
    {
        if (!active) {
            HWND focus = GetFocus();
            SetPropW(window, FocusProperty, IsChild(window, focus) ? focus : nullptr);
            return;
        }
        auto* focus = static_cast<HWND>(GetPropW(window, FocusProperty));
        ::SetFocus(focus && IsChild(window, focus) && IsWindowVisible(focus) && IsWindowEnabled(focus) ? focus : window);
    }

    // Moved onto a monitor of another scale: the window takes the place the system offers, and
    // its controls their places and fonts at the new scale; the client area keeps its size in
    // the layer's pixels.
    static void DpiChanged(HWND window, int dpi, const RECT& offered)
    {
        const int before = int(reinterpret_cast<intptr_t>(GetPropW(window, forms::DpiProperty)));
        RECT client;
        GetClientRect(window, &client);
        SetPropW(window, forms::DpiProperty, reinterpret_cast<HANDLE>(intptr_t(dpi)));
        SetWindowPos(window, nullptr, offered.left, offered.top, offered.right - offered.left,
                     offered.bottom - offered.top, SWP_NOZORDER | SWP_NOACTIVATE);
        SetClientSize(window, forms::Scaled(forms::Unscaled(client.right, before), dpi),
                      forms::Scaled(forms::Unscaled(client.bottom, before), dpi));
        for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (TControl* control = forms::ControlOf(child)) {
                forms::peer::SetBounds(child, control->Left(), control->Top(), control->Width(), control->Height());
                SendMessageW(child, WM_SETFONT, WPARAM(forms::FontHandle(*control->Font(), dpi)), FALSE);
            }
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    }

    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        try {
            if (message == WM_NCDESTROY) { // the control is gone by now: what it gave the window goes too
                RemovePropW(window, FocusProperty);
                RemovePropW(window, forms::DpiProperty);
                for (WPARAM size : {ICON_BIG, ICON_SMALL})
                    if (auto icon = reinterpret_cast<HICON>(SendMessageW(window, WM_SETICON, size, 0)))
                        DestroyIcon(icon);
            }
            TForm* form = FormOf(window);
            if (!form)
                return DefWindowProcW(window, message, wParam, lParam);
            switch (message) {
            case WM_GETOBJECT:
                if (const LRESULT object = forms::AccessibleObject(window, wParam, lParam))
                    return object;
                break;
            case WM_CLOSE:
                if (Application)
                    Application->Dispatch([form] { form->Close(); }); // Close hides the window itself
                return 0;
            case WM_ERASEBKGND:
                return 1;
            case WM_PAINT:
                Paint(*form);
                return 0;
            case WM_ACTIVATE:
                if (!HIWORD(wParam)) { // not minimised
                    Activated(window, LOWORD(wParam) != WA_INACTIVE);
                    return 0;
                }
                break;
            case WM_COMMAND:
                if (lParam) {
                    forms::ControlCommand(reinterpret_cast<HWND>(lParam), HIWORD(wParam));
                } else if (TMenuItem* item = forms::CommandItem(LOWORD(wParam))) {
                    Application->Dispatch([item] { item->Click(); });
                }
                return 0;
            case WM_DRAWITEM:
                forms::DrawButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
                return TRUE;
            case WM_DPICHANGED:
                DpiChanged(window, HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
                return 0;
            case WM_CTLCOLOREDIT:
                return LRESULT(forms::EditColours(reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam)));
            }
        } catch (...) {
            // Nothing may cross the system's frames; the handlers' own errors were shown.
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
};

namespace forms::peer {

HWND NewForm(TForm& form, TBorderStyle style, bool, HWND& client)
{
    client = FormWidget::Create(form, style);
    return client;
}

Size ClientSize(HWND form)
{
    RECT r;
    GetClientRect(form, &r);
    const int dpi = DpiOf(form);
    return {Unscaled(r.right, dpi), Unscaled(r.bottom, dpi)};
}

void SetClientSize(HWND form, int width, int height)
{
    const int dpi = DpiOf(form);
    FormWidget::SetClientSize(form, Scaled(width, dpi), Scaled(height, dpi));
}

void MoveForm(HWND form, int left, int top)
{
    const int dpi = DpiOf(form);
    RECT now;
    GetWindowRect(form, &now);
    if (now.left != Scaled(left, dpi) || now.top != Scaled(top, dpi))
        SetWindowPos(form, nullptr, Scaled(left, dpi), Scaled(top, dpi), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SetColor(HWND form, TColor) { RedrawWindow(form, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN); }

void SetIcon(HWND form, const TPicture* picture)
{
    const UINT dpi = UINT(DpiOf(form));
    const std::pair<WPARAM, int> sizes[] = {{ICON_BIG, GetSystemMetricsForDpi(SM_CXICON, dpi)},
                                            {ICON_SMALL, GetSystemMetricsForDpi(SM_CXSMICON, dpi)}};
    for (const auto& [which, size] : sizes) {
        HICON icon = picture ? PictureIcon(*picture, size, size) : nullptr;
        if (auto old = reinterpret_cast<HICON>(SendMessageW(form, WM_SETICON, which, LPARAM(icon))))
            DestroyIcon(old);
    }
}

// The client area keeps its size; the window grows by the menu bar.
void SetMenu(HWND form, HMENU bar)
{
    if (GetMenu(form) == bar)
        return;
    RECT client;
    GetClientRect(form, &client);
    ::SetMenu(form, bar);
    FormWidget::SetClientSize(form, client.right, client.bottom);
}

void ShowForm(HWND form, bool visible, HWND)
{
    if (visible) {
        ShowWindow(form, SW_SHOW);
        SetWindowPos(form, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    } else {
        ShowWindow(form, SW_HIDE);
    }
}

bool Active(HWND form) { return GetActiveWindow() == form; }

} // namespace forms::peer

// ---- Menus ----

namespace {
// The text a menu shows for an item: its caption as it is (no '&' marks a key), and its
// shortcut after a tab.
std::wstring MenuText(const String& caption, uint16_t shortCut)
{
    std::wstring text;
    for (wchar_t c : forms::Wide(caption)) {
        text += c;
        if (c == L'&')
            text += L'&';
    }
    const int vk = shortCut & 0xFF;
    std::wstring key;
    if (vk >= VK_F1 && vk <= VK_F1 + 11)
        key = L"F" + std::to_wstring(vk - VK_F1 + 1);
    else if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        key = std::wstring(1, wchar_t(vk));
    if (!key.empty()) {
        text += L'\t';
        if (shortCut & 0x4000)
            text += L"Ctrl+";
        if (shortCut & 0x2000)
            text += L"Shift+";
        if (shortCut & scAlt)
            text += L"Alt+";
        text += key;
    }
    return text;
}

} // namespace

namespace forms::peer {

HMENU NewMenuBar() { return CreateMenu(); }

HMENU NewMenu() { return CreatePopupMenu(); }

// A menu placed in another is destroyed with it.
void DestroyMenu(HMENU menu, bool placed)
{
    if (!placed)
        ::DestroyMenu(menu);
}

// A free command id; a menu's WM_COMMAND carries 16 bits of it.
uintptr_t NewCommand(TMenuItem& item)
{
    static UINT last = 99;
    do
        last = last >= 0x7FFF ? 100 : last + 1;
    while (Commands().count(last));
    Commands()[last] = &item;
    return last;
}

void DestroyCommand(uintptr_t command) { Commands().erase(UINT(command)); }

void AppendItem(HMENU menu, uintptr_t command, HMENU opens, const String& caption, uint16_t shortCut)
{
    const std::wstring text = MenuText(caption, shortCut);
    if (opens)
        AppendMenuW(menu, MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(opens), text.c_str());
    else
        AppendMenuW(menu, MF_STRING, command, text.c_str());
}

void ChangeItem(HMENU menu, int position, uintptr_t, HMENU opens, const String& caption, uint16_t shortCut)
{
    const std::wstring text = MenuText(caption, shortCut);
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STRING | (opens ? MIIM_SUBMENU : 0);
    info.dwTypeData = const_cast<wchar_t*>(text.c_str());
    info.hSubMenu = opens;
    SetMenuItemInfoW(menu, UINT(position), TRUE, &info);
}

} // namespace forms::peer
