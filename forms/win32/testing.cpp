// SPDX-License-Identifier: MIT
// The test driver on Win32: the messages the system's input would bring, given to the
// controls (keys posted for the program's own message loop to take, a click's press and
// release sent together), and the windows read back through the Win32 API.

#include "forms/driver.h"

#include "forms/win32/win32.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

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

String TextOf(HWND window)
{
    std::wstring text(size_t(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(size_t(GetWindowTextW(window, text.data(), int(text.size()))));
    return Narrow(text.c_str(), int(text.size()));
}

HWND Root(const TControl* control)
{
    if (Graphic(control))
        return control->Parent() ? control->Parent()->Handle() : nullptr;
    return GetAncestor(control->Handle(), GA_ROOT);
}

// A window's rectangle in the client area of its top-level window.
RECT RectInRoot(HWND window)
{
    RECT r;
    GetWindowRect(window, &r);
    MapWindowPoints(HWND_DESKTOP, GetAncestor(window, GA_ROOT), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Where the control stands in its top-level window's client area, in the window's pixels.
RECT RectInRoot(const TControl* control)
{
    if (Graphic(control)) {
        const int dpi = DpiOf(Root(control));
        return {Scaled(control->Left(), dpi), Scaled(control->Top(), dpi), Scaled(control->Left() + control->Width(), dpi),
                Scaled(control->Top() + control->Height(), dpi)};
    }
    return RectInRoot(control->Handle());
}

// What the top-level window's surface holds in that part of its client area once the program
// has drawn what it was due to draw: nothing is drawn anew for the reading.
Pixels Capture(HWND root, const RECT& area)
{
    Deliver();
    RedrawWindow(root, nullptr, nullptr, RDW_ALLCHILDREN | RDW_UPDATENOW); // what is due, and only that
    // Wine draws a window's surface onto the X window it shows; the surface is read.
    GdiFlush();
    Pixels pixels{int(area.right - area.left), int(area.bottom - area.top), {}};
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), pixels.width, -pixels.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap)
        return {};
    HDC source = GetDC(root);
    HDC memory = CreateCompatibleDC(source);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, pixels.width, pixels.height, source, area.left, area.top, SRCCOPY);
    GdiFlush();
    const auto* p = static_cast<const uint32_t*>(bits);
    for (size_t i = 0; i < size_t(pixels.width) * size_t(pixels.height); ++i)
        pixels.rgb.push_back(p[i] & 0xFFFFFF);
    SelectObject(memory, old);
    DeleteDC(memory);
    ReleaseDC(root, source);
    DeleteObject(bitmap);
    return pixels;
}

// The colour most of the pixels have, of those that count.
uint32_t MostCommon(const Pixels& pixels, const std::function<bool(int x, int y)>& counts)
{
    std::map<uint32_t, int> seen;
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            if (counts(x, y))
                ++seen[pixels.rgb[size_t(y) * size_t(pixels.width) + size_t(x)]];
    const auto most = std::max_element(seen.begin(), seen.end(), [](auto& a, auto& b) { return a.second < b.second; });
    return most == seen.end() ? 0 : most->first;
}

HFONT FontOf(const TControl* control)
{
    // Boxes and buttons keep the font they were given; the layer draws labels with the font
    // of the control each time.
    if (control->Handle())
        if (auto font = reinterpret_cast<HFONT>(SendMessageW(control->Handle(), WM_GETFONT, 0, 0)))
            return font;
    return FontHandle(*control->Font());
}

// The windows the counters watch, and the times each went from the screen.
std::map<HWND, int>& HideCounts()
{
    static std::map<HWND, int> hides;
    return hides;
}

LRESULT CALLBACK WatchHides(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && message->message == WM_WINDOWPOSCHANGED
        && (reinterpret_cast<const WINDOWPOS*>(message->lParam)->flags & SWP_HIDEWINDOW)) {
        const auto found = HideCounts().find(message->hwnd);
        if (found != HideCounts().end())
            ++found->second;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The environment variable that carries a copy's task.
const wchar_t TaskVariable[] = L"FORMS_TESTING_TASK";
// The exit status Crash leaves, an error status as an unhandled exception leaves one.
constexpr UINT CrashStatus = 0xC0000001;

// An argument of a command line, kept whole with its spaces. None of the test programs'
// arguments holds a quotation mark.
std::wstring Quoted(const std::wstring& argument) { return L"\"" + argument + L"\""; }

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

namespace {
// The press and the release one right after the other, with nothing between them: not even
// another program taking the activation (Wine lets any program do so at any time), which
// makes a button let go of its press.
void ClickWindow(HWND window, POINT p)
{
    if (!TakesInput(window))
        return;
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    Deliver();
}
} // namespace

void Click(TControl* control)
{
    RECT r;
    GetClientRect(control->Handle(), &r);
    ClickWindow(control->Handle(), {r.right / 2, r.bottom / 2});
}

// To the window the system finds there, as it finds the one under the mouse.
void ClickAt(TForm* form, int x, int y)
{
    HWND client = form->ClientHandle();
    POINT p{x, y};
    HWND target = ChildWindowFromPointEx(client, p, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED | CWP_SKIPTRANSPARENT);
    if (!target)
        return;
    MapWindowPoints(client, target, &p, 1);
    ClickWindow(target, p);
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

void RequestClose(TForm* form)
{
    PostMessageW(form->Handle(), WM_CLOSE, 0, 0);
    Deliver();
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

bool ShownEnabled(const TControl* control) { return IsWindowEnabled(control->Handle()); }

bool Focused(const TControl* control) { return GetFocus() == control->Handle(); }

namespace native {

// In the layer's pixels.
Bounds ShownBounds(const TControl* control)
{
    HWND window = control->Handle();
    RECT r;
    GetWindowRect(window, &r);
    MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
    const int dpi = DpiOf(window);
    return {Unscaled(r.left, dpi), Unscaled(r.top, dpi), Unscaled(r.right - r.left, dpi), Unscaled(r.bottom - r.top, dpi)};
}

bool Showing(const TControl* control) { return IsWindowVisible(control->Handle()); }

bool ShowsWithWindow(const TControl* control) { return GetWindowLongW(control->Handle(), GWL_STYLE) & WS_VISIBLE; }

bool PlacedOn(const TControl* control, const TForm* form)
{
    HWND client = form->ClientHandle(); // first: asking for it makes the window
    return GetParent(control->Handle()) == client;
}

String ShownText(const TControl* control) { return TextOf(control->Handle()); }

// The controls' windows stand in the windows' order.
bool StackedAbove(const TControl* upper, const TControl* lower)
{
    HWND up = upper->Handle(), down = lower->Handle();
    if (GetParent(up) != GetParent(down))
        return false;
    for (HWND below = GetWindow(up, GW_HWNDNEXT); below; below = GetWindow(below, GW_HWNDNEXT))
        if (below == down)
            return true;
    return false;
}

} // namespace native

// In the layer's pixels: a native control's font is made at its window's scale.
FontLook ShownFont(const TControl* control)
{
    LOGFONTW font{};
    GetObjectW(FontOf(control), sizeof font, &font);
    const int dpi = control->Handle() ? DpiOf(control->Handle()) : 96;
    return {Unscaled(std::abs(int(font.lfHeight)), dpi), font.lfWeight >= FW_BOLD};
}

// As the layer draws a label's text: within the window's width, wrapping at word boundaries
// where the label wraps.
int TextHeight(const TLabel* label)
{
    RECT r{0, 0, label->Width(), 0};
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, FontOf(label));
    const std::wstring text = Wide(label->DisplayedText());
    DrawTextW(dc, text.data(), int(text.size()), &r,
              DT_CALCRECT | DT_LEFT | DT_TOP | DT_NOPREFIX | DT_EXPANDTABS | (label->WordWrap() ? DT_WORDBREAK : 0));
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return r.bottom;
}

int LineHeight(const TLabel* label)
{
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, FontOf(label));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return metrics.tmHeight; // a line's height as DrawText sets lines
}

uint32_t Rgb(TColor colour)
{
    const COLORREF c = ColorRef(colour);
    return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
}

// The window draws its text in no colour it keeps: read from the pixels, it is the one
// farthest from the ground, the colour most of them show. Antialiased edges lie between the
// two. A box's or a button's edge is not counted.
uint32_t ShownTextColour(const TControl* control)
{
    const Pixels pixels = ShownPixels(control);
    const int edge = Graphic(control) ? 0 : 2;
    const auto inside = [&](int x, int y) {
        return x >= edge && y >= edge && x < pixels.width - edge && y < pixels.height - edge;
    };
    const uint32_t ground = MostCommon(pixels, inside);
    const auto distance = [ground](uint32_t c) {
        int d = 0;
        for (int shift : {0, 8, 16}) {
            const int delta = int(c >> shift & 0xFF) - int(ground >> shift & 0xFF);
            d += delta * delta;
        }
        return d;
    };
    uint32_t ink = ground;
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x) {
            const uint32_t c = pixels.rgb[size_t(y) * size_t(pixels.width) + size_t(x)];
            if (inside(x, y) && distance(c) > distance(ink))
                ink = c;
        }
    return ink;
}

uint32_t ShownBackground(const TForm* form)
{
    const Pixels pixels = ShownPixels(form);
    std::vector<RECT> covered;
    for (HWND child = GetWindow(form->ClientHandle(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (IsWindowVisible(child))
            covered.push_back(RectInRoot(child));
    return MostCommon(pixels, [&](int x, int y) {
        const POINT p{x, y};
        return std::none_of(covered.begin(), covered.end(), [&](const RECT& r) { return PtInRect(&r, p); });
    });
}

Pixels ShownPixels(const TControl* control)
{
    HWND root = Root(control);
    RECT area;
    if (control->Handle() == root)
        GetClientRect(root, &area);
    else
        area = RectInRoot(control);
    return Capture(root, area);
}

Bounds WindowPlace(const TForm* form)
{
    RECT r;
    GetWindowRect(form->Handle(), &r);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

void PlaceWindow(TForm* form, const Bounds& frame)
{
    SetWindowPos(form->Handle(), nullptr, frame.left, frame.top, frame.width, frame.height, SWP_NOZORDER | SWP_NOACTIVATE);
    Deliver();
}

void Maximise(TForm* form, bool maximised)
{
    SendMessageW(form->Handle(), WM_SYSCOMMAND, maximised ? SC_MAXIMIZE : SC_RESTORE, 0);
    Application->ProcessMessages();
}

bool Resizable(const TForm* form) { return GetWindowLongW(form->Handle(), GWL_STYLE) & WS_THICKFRAME; }

bool HasIcon(const TForm* form)
{
    return SendMessageW(form->Handle(), WM_GETICON, ICON_BIG, 0) || SendMessageW(form->Handle(), WM_GETICON, ICON_SMALL, 0);
}

// The close button comes with the system menu.
TitleBar ShownTitleBar(const TForm* form)
{
    const LONG style = GetWindowLongW(form->Handle(), GWL_STYLE);
    return {(style & WS_CAPTION) == WS_CAPTION, bool(style & WS_SYSMENU), bool(style & WS_SYSMENU),
            bool(style & WS_MINIMIZEBOX), bool(style & WS_MAXIMIZEBOX)};
}

Bounds MenuBarPlace(const TForm* form)
{
    MENUBARINFO info{};
    info.cbSize = sizeof info;
    if (!GetMenuBarInfo(form->Handle(), OBJID_MENU, 0, &info))
        return {};
    POINT client{0, 0};
    ClientToScreen(form->Handle(), &client);
    const RECT& r = info.rcBar;
    return {r.left - client.x, r.top - client.y, r.right - r.left, r.bottom - r.top};
}

namespace {
std::vector<String> Items(HMENU menu)
{
    std::vector<String> items;
    for (int i = 0; menu && i < GetMenuItemCount(menu); ++i) {
        wchar_t text[256];
        const int length = GetMenuStringW(menu, UINT(i), text, 256, MF_BYPOSITION);
        items.push_back(Narrow(text, length));
    }
    return items;
}
} // namespace

std::vector<String> ShownMenuBar(const TForm* form) { return Items(GetMenu(form->Handle())); }

std::vector<String> ShownMenu(const TForm* form, int index)
{
    HMENU bar = GetMenu(form->Handle());
    return bar && index >= 0 ? Items(GetSubMenu(bar, index)) : std::vector<String>();
}

struct HideCounter::Watch {
    HWND window;
    HHOOK hook;
};

HideCounter::HideCounter(const TForm* form)
    : watch_(std::make_unique<Watch>(Watch{form->Handle(), SetWindowsHookExW(WH_CALLWNDPROC, WatchHides, nullptr, GetCurrentThreadId())}))
{
    HideCounts()[watch_->window] = 0;
}

HideCounter::~HideCounter()
{
    UnhookWindowsHookEx(watch_->hook);
    HideCounts().erase(watch_->window);
}

int HideCounter::Hides() const { return HideCounts().at(watch_->window); }

struct Copy::Process {
    HANDLE process = nullptr;
    HANDLE input = nullptr;  // the copy's standard input
    HANDLE output = nullptr; // the copy's standard output
};

Copy::Copy(const std::vector<String>& arguments, const String& task) : process_(std::make_unique<Process>())
{
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    HANDLE childInput, childOutput;
    if (!CreatePipe(&childInput, &process_->input, &inherited, 0))
        return;
    if (!CreatePipe(&process_->output, &childOutput, &inherited, 0)) {
        CloseHandle(childInput);
        return;
    }
    // Only the copy's ends go to the copy.
    SetHandleInformation(process_->input, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(process_->output, HANDLE_FLAG_INHERIT, 0);
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = Quoted(self);
    for (const String& argument : arguments)
        command += L" " + Quoted(Wide(argument));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childInput;
    startup.hStdOutput = childOutput;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION child{};
    // The copy takes this process's environment, with its task.
    SetEnvironmentVariableW(TaskVariable, Wide(task).c_str());
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child)) {
        CloseHandle(child.hThread);
        process_->process = child.hProcess;
    }
    SetEnvironmentVariableW(TaskVariable, nullptr);
    CloseHandle(childInput);
    CloseHandle(childOutput);
}

Copy::~Copy()
{
    if (process_->process) {
        TerminateProcess(process_->process, 1);
        Wait();
    }
    for (HANDLE pipe : {process_->input, process_->output})
        if (pipe)
            CloseHandle(pipe);
}

int Copy::Wait(int limitMs)
{
    HANDLE process = std::exchange(process_->process, nullptr);
    if (!process)
        return -1;
    DWORD code = 0;
    const bool ended = WaitForSingleObject(process, DWORD(limitMs)) == WAIT_OBJECT_0;
    if (!ended) {
        TerminateProcess(process, 1);
        WaitForSingleObject(process, INFINITE);
    }
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    return ended && code < 0xC0000000 ? int(code) : -1;
}

void Copy::Send(char c)
{
    DWORD n;
    WriteFile(process_->input, &c, 1, &n, nullptr);
}

bool Copy::Receive(char& c)
{
    DWORD n = 0;
    return ReadFile(process_->output, &c, 1, &n, nullptr) && n == 1;
}

String CopyTask()
{
    wchar_t task[1024];
    const DWORD length = GetEnvironmentVariableW(TaskVariable, task, 1024);
    return length > 0 && length < 1024 ? Narrow(task, int(length)) : String();
}

int HearStarter() { return std::getchar(); }

void Crash()
{
    TerminateProcess(GetCurrentProcess(), CrashStatus);
    ExitProcess(CrashStatus); // not reached: the process has ended
}

uintptr_t RunningTimer(const TTimer* timer) { return timer->Handle(); }

}
