// SPDX-License-Identifier: MIT
// The native controls as windows: buttons and boxes the system's own in front of a window
// procedure of ours, the grid's window (grid.cpp); and the timers.
#include "forms/codepage.h"
#include "forms/peer.h"
#include "forms/win32/win32.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>
#include <utility>
#include <vector>


namespace {

const wchar_t ControlProperty[] = L"Forms.Control";

// The window's own setting: on a hidden form IsWindowVisible says no even when it is set.
bool Shown(HWND window) { return GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE; }

void Redraw(HWND window) { InvalidateRect(window, nullptr, TRUE); }

} // namespace

// ---- Colours and fonts ----

namespace forms {

COLORREF ColorRef(TColor color)
{
    if (uint32_t(color) >> 24 == 0x80)
        return GetSysColor(int(color & 0xFF));
    return COLORREF(color & 0xFFFFFF);
}

// The scale the window's top-level window was last laid out at (forms.cpp), which is the
// system's for it by then; a control out of every window has the system's.
int DpiOf(HWND window)
{
    if (const auto laidOut = int(reinterpret_cast<intptr_t>(GetPropW(GetAncestor(window, GA_ROOT), DpiProperty))))
        return laidOut;
    const UINT dpi = GetDpiForWindow(window);
    return dpi ? int(dpi) : 96;
}

HFONT FontHandle(const TFont& font, int dpi)
{
    static std::map<std::tuple<String, int, unsigned, int>, HFONT> fonts;
    HFONT& handle = fonts[{font.Name(), font.Size(), font.Style(), dpi}];
    if (!handle) {
        LOGFONTW f{};
        f.lfHeight = -int(std::lround(font.Size() * dpi / 72.0)); // the character's height in pixels
        f.lfWeight = font.Style() & fsBold ? FW_BOLD : FW_NORMAL;
        f.lfItalic = font.Style() & fsItalic ? TRUE : FALSE;
        f.lfUnderline = font.Style() & fsUnderline ? TRUE : FALSE;
        f.lfStrikeOut = font.Style() & fsStrikeOut ? TRUE : FALSE;
        // Cyrillic: a face without it (the Western "MS Sans Serif") is passed over for its
        // Cyrillic variant.
        f.lfCharSet = font.Name() == "Symbol" ? SYMBOL_CHARSET : RUSSIAN_CHARSET;
        wcsncpy(f.lfFaceName, Wide(font.Name()).c_str(), LF_FACESIZE - 1);
        handle = CreateFontIndirectW(&f);
    }
    return handle;
}

TControl* ControlOf(HWND window)
{
    return window ? static_cast<TControl*>(GetPropW(window, ControlProperty)) : nullptr;
}

void SetControl(HWND window, TControl& control) { SetPropW(window, ControlProperty, &control); }

} // namespace forms

// ---- Control windows ----

namespace {

LRESULT CALLBACK GridProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    try {
        switch (message) {
        case WM_GETOBJECT:
            if (const LRESULT object = forms::AccessibleObject(window, wParam, lParam))
                return object;
            break;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
            forms::PaintBuffered(window, [window](HDC dc, const RECT&) {
                if (auto* grid = dynamic_cast<TStringGrid*>(forms::ControlOf(window))) {
                    const RECT client{0, 0, grid->Width(), grid->Height()};
                    GridWidget::Paint(*grid, dc, client);
                }
            });
            return 0;
        }
    } catch (...) {
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

WNDPROC buttonBase = nullptr;
WNDPROC editBase = nullptr;

// The system's push button, drawn by its window (forms::DrawButton). Return presses it too,
// once however long it is held, and a quick second click is a click like the first.
LRESULT CALLBACK ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    try {
        switch (message) {
        case WM_GETOBJECT:
            if (const LRESULT object = forms::AccessibleObject(window, wParam, lParam))
                return object;
            break;
        case WM_LBUTTONDBLCLK:
            return CallWindowProcW(buttonBase, window, WM_LBUTTONDOWN, wParam, lParam);
        case WM_KEYDOWN:
            if (wParam == VK_RETURN && !(lParam & 0x40000000) && GetKeyState(VK_CONTROL) >= 0
                && GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_MENU) >= 0) {
                SendMessageW(window, BM_CLICK, 0, 0);
                return 0;
            }
            break;
        }
    } catch (...) {
    }
    return CallWindowProcW(buttonBase, window, message, wParam, lParam);
}

// The name box holds only what the program can store as it is shown: the text composed
// (NFC), of that the characters AnsiPrintable allows, and no more of them than the box's
// limit. Typed or pasted, the rest is refused; too long, what was just put in before the
// cursor loses its end. Every character kept is one UTF-16 unit, so the limit the box keeps
// (EM_SETLIMITTEXT) counts composed characters.
std::wstring Kept(const std::wstring& text)
{
    std::u32string kept = forms::peer::Composed(forms::FromUtf8(forms::Narrow(text.c_str(), int(text.size()))));
    std::erase_if(kept, [](char32_t c) { return !AnsiPrintable(c); });
    return forms::Wide(forms::ToUtf8(kept));
}

void Insert(HWND edit, const std::wstring& inserted)
{
    const int length = GetWindowTextLengthW(edit);
    std::wstring text(size_t(length) + 1, L'\0');
    GetWindowTextW(edit, text.data(), length + 1);
    text.resize(size_t(length));
    DWORD start = 0, end = 0;
    SendMessageW(edit, EM_GETSEL, WPARAM(&start), LPARAM(&end));
    start = std::min<DWORD>(start, DWORD(length));
    end = std::clamp<DWORD>(end, start, DWORD(length));

    const std::wstring before = text.substr(0, start) + inserted;
    std::wstring kept = Kept(before + text.substr(end));
    size_t pos = std::min(Kept(before).size(), kept.size());
    const size_t limit = size_t(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0));
    if (kept.size() > limit) {
        const size_t excess = kept.size() - limit, from = pos > excess ? pos - excess : 0;
        kept.erase(from, excess);
        pos = from;
    }
    if (kept != text) {
        SendMessageW(edit, EM_SETSEL, 0, -1);
        SendMessageW(edit, EM_REPLACESEL, TRUE, LPARAM(kept.c_str())); // undoable, as typing is
    }
    SendMessageW(edit, EM_SETSEL, pos, pos);
}

std::wstring ClipboardText(HWND owner)
{
    std::wstring text;
    if (!OpenClipboard(owner))
        return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            text.assign(chars, wcsnlen(chars, GlobalSize(data) / sizeof(wchar_t)));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    try {
        switch (message) {
        case WM_GETOBJECT:
            if (const LRESULT object = forms::AccessibleObject(window, wParam, lParam))
                return object;
            break;
        case WM_CHAR:
            if (wParam == '\r' || wParam == '\n' || wParam == '\t' || wParam == 0x1B)
                return 0; // the box has nothing to do with these: no beep
            if (wParam >= 0x20) { // not an editing key (Backspace, Ctrl+C, ...); Ctrl+Backspace's 0x7F is dropped
                Insert(window, std::wstring(1, wchar_t(wParam)));
                return 0;
            }
            break;
        case WM_PASTE:
            Insert(window, ClipboardText(window));
            return 0;
        }
    } catch (...) {
        return 0; // the text stays as it was
    }
    return CallWindowProcW(editBase, window, message, wParam, lParam);
}

// A system control with our window procedure in front of its own. It keeps its class, so
// screen readers know it for what it is.
HWND Subclassed(HWND window, WNDPROC proc, WNDPROC& baseProc)
{
    baseProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc)));
    return window;
}

void RegisterClasses()
{
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
        wc.lpfnWndProc = GridProc;
        wc.lpszClassName = forms::GridClass;
        RegisterClassExW(&wc);
        return true;
    }();
    (void)registered;
}

} // namespace

namespace forms {

const wchar_t* const GridClass = L"FormsGrid";

HWND ParkingWindow()
{
    // Message-only: no window of the screen's to make, and cheaper to move a control out of.
    static HWND parking = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                          GetModuleHandleW(nullptr), nullptr);
    return parking;
}

HWND NewControlWindow(const wchar_t* className, DWORD style, DWORD exStyle)
{
    RegisterClasses();
    static LONG_PTR made = 0x10000; // ids of their own
    HWND window = CreateWindowExW(exStyle, className, L"", WS_CHILD | WS_CLIPSIBLINGS | style, 0, 0, 0, 0,
                                  ParkingWindow(), reinterpret_cast<HMENU>(++made), GetModuleHandleW(nullptr), nullptr);
    if (!window)
        throw Exception("Cannot create a window");
    return window;
}

void ControlCommand(HWND control, unsigned code)
{
    auto* button = dynamic_cast<TButton*>(ControlOf(control));
    if (button && code == BN_CLICKED && Application)
        Application->Dispatch([button] { button->Click(); });
}


HBRUSH EditColours(HWND edit, HDC dc)
{
    if (TControl* control = ControlOf(edit))
        SetTextColor(dc, ColorRef(control->Font()->Color()));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    return GetSysColorBrush(COLOR_WINDOW);
}

} // namespace forms

namespace {
std::map<UINT_PTR, TTimer*>& Timers()
{
    static std::map<UINT_PTR, TTimer*> timers;
    return timers;
}

void CALLBACK TimerFired(HWND, UINT, UINT_PTR id, DWORD)
{
    try {
        const auto found = Timers().find(id);
        if (found == Timers().end() || !Application)
            return;
        TTimer* timer = found->second;
        Application->Dispatch([timer] {
            if (timer->OnTimer)
                timer->OnTimer(timer);
        });
    } catch (...) {
    }
}
} // namespace


// ---- Controls ----

namespace forms::peer {

HWND NewControl(TControl& control, Kind kind)
{
    HWND window = nullptr;
    switch (kind) {
    case Kind::Button:
        window = Subclassed(NewControlWindow(L"BUTTON", BS_OWNERDRAW | WS_TABSTOP), ButtonProc, buttonBase);
        break;
    case Kind::Edit:
        window = Subclassed(NewControlWindow(L"EDIT", ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE), EditProc, editBase);
        break;
    case Kind::Grid: window = NewControlWindow(GridClass, 0); break;
    }
    SetControl(window, control);
    SendMessageW(window, WM_SETFONT, WPARAM(FontHandle(*control.Font(), DpiOf(window))), FALSE);
    return window;
}

void DestroyControl(HWND control)
{
    RemovePropW(control, ControlProperty);
    if (IsWindowVisible(control))
        Redraw(control);
    DestroyWindow(control);
}

// Out of every window, it waits on the parking window.
void SetParent(HWND control, HWND window)
{
    if (IsWindowVisible(control))
        Redraw(control);
    ShowWindow(control, SW_HIDE);
    ::SetParent(control, window ? window : ParkingWindow());
    SetWindowPos(control, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
    if (TControl* owner = ControlOf(control)) // its font at its new window's scale
        SendMessageW(control, WM_SETFONT, WPARAM(FontHandle(*owner->Font(), DpiOf(control))), FALSE);
}

void SetBounds(HWND control, int left, int top, int width, int height)
{
    const int dpi = DpiOf(control);
    SetWindowPos(control, nullptr, Scaled(left, dpi), Scaled(top, dpi), Scaled(width, dpi), Scaled(height, dpi),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void SetVisible(HWND control, bool visible)
{
    if (Shown(control) == visible)
        return;
    if (!visible && GetFocus() == control)
        ::SetFocus(GetParent(control)); // the keys go on to the window, not to a hidden control
    ShowWindow(control, visible ? SW_SHOWNA : SW_HIDE);
}

void SetEnabled(HWND control, bool enabled)
{
    if (!enabled && GetFocus() == control)
        ::SetFocus(GetParent(control));
    EnableWindow(control, enabled);
}

void SetFont(HWND control, const TFont& font)
{
    SendMessageW(control, WM_SETFONT, WPARAM(FontHandle(font, DpiOf(control))), FALSE);
    Redraw(control);
}

void Invalidate(HWND control) { Redraw(control); }

void SetText(HWND control, const String& text) { SetWindowTextW(control, Wide(text).c_str()); }

String BoxText(HWND edit)
{
    const int length = GetWindowTextLengthW(edit);
    std::wstring text(size_t(length) + 1, L'\0');
    const int copied = GetWindowTextW(edit, text.data(), length + 1);
    return Narrow(text.c_str(), copied);
}

// Tab reads the controls' order when it is pressed (application.cpp).
void SetTabOrder(const std::vector<HWND>&) {}

void SetFocus(HWND control)
{
    SetForegroundWindow(GetAncestor(control, GA_ROOT));
    ::SetFocus(control);
}

// A screen reader asks the control's window anew (AccessibleObject).
void SetAccessibleText(HWND control, bool name, const String&)
{
    NotifyWinEvent(name ? EVENT_OBJECT_NAMECHANGE : EVENT_OBJECT_DESCRIPTIONCHANGE, control, OBJID_CLIENT, CHILDID_SELF);
}

// ---- Buttons and boxes ----

void SetGlyph(HWND button, const TPicture&) { Redraw(button); }

void SetMaxLength(HWND edit, int length)
{
    SendMessageW(edit, EM_SETLIMITTEXT, WPARAM(length), 0); // 0: the system's largest
}

// As high as its font needs, with its sunken edge.
int AutoHeight(HWND edit)
{
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, FontHandle(*ControlOf(edit)->Font()));
    TEXTMETRICW metrics;
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return metrics.tmHeight + 8; // in the layer's pixels: the font at 96 to the inch
}

// ---- Timers ----

uintptr_t StartTimer(TTimer& timer, uint32_t interval)
{
    const UINT_PTR id = SetTimer(nullptr, 0, interval, TimerFired);
    if (id)
        Timers()[id] = &timer;
    return id;
}

void StopTimer(uintptr_t timer)
{
    KillTimer(nullptr, timer);
    Timers().erase(timer);
}

} // namespace forms::peer
