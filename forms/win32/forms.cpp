// SPDX-License-Identifier: MIT
#include "forms/forms.h"
#include "forms/services.h"

#include "forms/win32/win32.h"

#include <algorithm>
#include <climits>
#include <map>
#include <vector>

TApplication* Application = nullptr;

namespace {

const wchar_t FormClass[] = L"FormsWindow";
const wchar_t FocusProperty[] = L"Forms.Focus"; // the control that had the focus when the window was left

// Fixed size with caption, system menu and minimise box; or a sizeable frame and a caption
// bar without any buttons on it.
DWORD StyleOf(TBorderStyle style)
{
    if (style == bsSizeable)
        return WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME | WS_CLIPCHILDREN;
    return WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
}

TForm* FormOf(HWND window)
{
    wchar_t name[32];
    if (!window || !GetClassNameW(window, name, 32) || wcscmp(name, FormClass) != 0)
        return nullptr;
    return static_cast<TForm*>(forms::ControlOf(window));
}

// ---- Menu commands ----

std::map<UINT, TMenuItem*>& Commands()
{
    static std::map<UINT, TMenuItem*> commands;
    return commands;
}

// A free command id; a menu's WM_COMMAND carries 16 bits of it.
UINT NewCommand(TMenuItem* item)
{
    static UINT last = 99;
    do
        last = last >= 0x7FFF ? 100 : last + 1;
    while (Commands().count(last));
    Commands()[last] = item;
    return last;
}

void Click(TMenuItem* item)
{
    if (Application)
        Application->Dispatch([item] { item->Click(); });
}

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
        const auto found = Commands().find(GetMenuItemID(menu, i));
        if (found != Commands().end() && found->second->ShortCut() == code
            && !(GetMenuState(menu, UINT(i), MF_BYPOSITION) & (MF_DISABLED | MF_GRAYED)))
            return found->second;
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
    if (!FormOf(root))
        return false;
    if (HMENU bar = GetMenu(root)) {
        if (TMenuItem* item = FindShortCut(bar, ShortCutOf(message))) {
            Click(item);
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

// ---- TForm ----

class FormWidget {
public:
    static HWND Create(TBorderStyle style)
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
        HWND window = CreateWindowExW(0, FormClass, L"", StyleOf(style), 0, 0, 0, 0, nullptr, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
        if (!window)
            throw Exception("Cannot create a window");
        return window;
    }

    // The outer size that gives the client area this size, with the menu bar if there is one.
    static void SetClientSize(TForm& form, int width, int height)
    {
        HWND window = form.widget_;
        RECT r{0, 0, width, height};
        AdjustWindowRectEx(&r, DWORD(GetWindowLongW(window, GWL_STYLE)), GetMenu(window) != nullptr,
                           DWORD(GetWindowLongW(window, GWL_EXSTYLE)));
        const int outerWidth = r.right - r.left, outerHeight = r.bottom - r.top;
        SetWindowPos(window, nullptr, 0, 0, outerWidth, outerHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // A menu bar wrapped onto a second line takes more: made up for by what came out.
        RECT client;
        GetClientRect(window, &client);
        if (client.right != width || client.bottom != height)
            SetWindowPos(window, nullptr, 0, 0, outerWidth + width - client.right, outerHeight + height - client.bottom,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    static void Paint(TForm& form)
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(form.widget_, &ps);
        SetBkColor(dc, forms::ColorRef(form.color_));
        ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &ps.rcPaint, nullptr, 0, nullptr);
        EndPaint(form.widget_, &ps);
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

    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        try {
            if (message == WM_NCDESTROY) { // the control is gone by now: what it gave the window goes too
                RemovePropW(window, FocusProperty);
                for (WPARAM size : {ICON_BIG, ICON_SMALL})
                    if (auto icon = reinterpret_cast<HICON>(SendMessageW(window, WM_SETICON, size, 0)))
                        DestroyIcon(icon);
            }
            TForm* form = FormOf(window);
            if (!form)
                return DefWindowProcW(window, message, wParam, lParam);
            switch (message) {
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
                } else if (const auto found = Commands().find(LOWORD(wParam)); found != Commands().end()) {
                    Click(found->second);
                }
                return 0;
            case WM_DRAWITEM:
                forms::DrawButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
                return TRUE;
            case WM_CTLCOLOREDIT:
                return LRESULT(forms::EditColours(reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam)));
            }
        } catch (...) {
            // Nothing may cross the system's frames; the handlers' own errors were shown.
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
};

TForm::TForm(TComponent* AOwner, TBorderStyle borderStyle)
    : TControl(AOwner, FormWidget::Create(borderStyle)), borderStyle_(borderStyle), client_(widget_)
{
    TControl::SetVisible(false); // a window shows when asked to
}

TForm::~TForm()
{
    // The menu belongs to its TMainMenu, not to the window.
    ::SetMenu(widget_, nullptr);
    // Owned controls go first, while the window they stand in still exists.
    DestroyComponents();
    // Controls of other owners placed here outlive the window: they go back to waiting.
    while (HWND child = GetWindow(widget_, GW_CHILD)) {
        ShowWindow(child, SW_HIDE);
        ::SetParent(child, forms::ParkingWindow());
    }
    if (Application && Application->mainForm_ == this)
        Application->mainForm_ = nullptr;
}

void TForm::SetCaption(const String& value)
{
    caption_ = value;
    SetWindowTextW(widget_, forms::Wide(value).c_str());
}

int TForm::ClientWidth() const
{
    RECT r;
    GetClientRect(client_, &r);
    return r.right;
}

int TForm::ClientHeight() const
{
    RECT r;
    GetClientRect(client_, &r);
    return r.bottom;
}

void TForm::SetClientWidth(int value) { FormWidget::SetClientSize(*this, value, ClientHeight()); }
void TForm::SetClientHeight(int value) { FormWidget::SetClientSize(*this, ClientWidth(), value); }

void TForm::SetColor(TColor value)
{
    color_ = value;
    RedrawWindow(widget_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void TForm::SetIcon(const TPicture* picture)
{
    const std::pair<WPARAM, int> sizes[] = {{ICON_BIG, GetSystemMetrics(SM_CXICON)}, {ICON_SMALL, GetSystemMetrics(SM_CXSMICON)}};
    for (const auto& [which, size] : sizes) {
        HICON icon = picture ? forms::PictureIcon(*picture, size, size) : nullptr;
        if (auto old = reinterpret_cast<HICON>(SendMessageW(widget_, WM_SETICON, which, LPARAM(icon))))
            DestroyIcon(old);
    }
}

void TForm::SetMenu(TMainMenu* menu)
{
    // The client area keeps its size; the window grows by the menu bar.
    const int width = ClientWidth(), height = ClientHeight();
    ::SetMenu(widget_, menu ? menu->Handle() : nullptr);
    FormWidget::SetClientSize(*this, width, height);
}

void TForm::SetVisible(bool value)
{
    TControl::SetVisible(value);
    if (value) {
        ShowWindow(widget_, SW_SHOW);
        SetWindowPos(widget_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    } else {
        ShowWindow(widget_, SW_HIDE);
    }
}

void TForm::SetLeft(int value)
{
    TControl::SetLeft(value);
    SetWindowPos(widget_, nullptr, Left(), Top(), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::SetTop(int value)
{
    TControl::SetTop(value);
    SetWindowPos(widget_, nullptr, Left(), Top(), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The window active, with the keyboard's focus on itself rather than on one of its controls.
void TForm::SetFocus()
{
    SetForegroundWindow(widget_);
    ::SetFocus(widget_);
}

bool TForm::Active() const { return GetActiveWindow() == widget_; }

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

void SetItemText(HMENU menu, int position, const std::wstring& text)
{
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STRING;
    info.dwTypeData = const_cast<wchar_t*>(text.c_str());
    SetMenuItemInfoW(menu, UINT(position), TRUE, &info);
}
} // namespace

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), action_(NewCommand(this)) {}

TMenuItem::~TMenuItem()
{
    Commands().erase(UINT(action_));
    if (menu_ && !parentItem_) // a menu placed in another is destroyed with it
        DestroyMenu(menu_);
}

void TMenuItem::SetCaption(const String& value)
{
    caption_ = value;
    SetShortCut(shortCut_);
}

void TMenuItem::SetShortCut(uint16_t value)
{
    shortCut_ = value;
    if (!parentItem_)
        return;
    const auto& siblings = parentItem_->items_;
    const int position = int(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
    SetItemText(parentItem_->bar_ ? parentItem_->bar_ : parentItem_->menu_, position, MenuText(caption_, shortCut_));
}

void TMenuItem::Add(TMenuItem* item)
{
    items_.push_back(item);
    item->parentItem_ = this;
    HMENU container = bar_;
    if (bar_) {
        if (!item->menu_)
            item->menu_ = CreatePopupMenu(); // the menu bar opens a menu for each of its items
    } else {
        if (!menu_) {
            // The item opens a menu from now on.
            menu_ = CreatePopupMenu();
            if (parentItem_) {
                MENUITEMINFOW info{};
                info.cbSize = sizeof(info);
                info.fMask = MIIM_SUBMENU;
                info.hSubMenu = menu_;
                const auto& siblings = parentItem_->items_;
                const auto position = UINT(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
                SetMenuItemInfoW(parentItem_->bar_ ? parentItem_->bar_ : parentItem_->menu_, position, TRUE, &info);
            }
        }
        container = menu_;
    }
    const std::wstring text = MenuText(item->caption_, item->shortCut_);
    if (item->menu_)
        AppendMenuW(container, MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(item->menu_), text.c_str());
    else
        AppendMenuW(container, MF_STRING, item->action_, text.c_str());
}

void TMenuItem::Click()
{
    if (OnClick)
        OnClick(this);
}

TMainMenu::TMainMenu(TComponent* AOwner) : TComponent(AOwner), root_(nullptr), bar_(CreateMenu())
{
    root_.bar_ = bar_;
}

TMainMenu::~TMainMenu()
{
    DestroyMenu(bar_); // with every menu in it
}

// ---- TApplication ----

TApplication::TApplication(int&, char**) : TComponent(nullptr) { Application = this; }

TApplication::TApplication() : TComponent(nullptr) { Application = this; }

TApplication::~TApplication()
{
    DestroyComponents();
    if (Application == this)
        Application = nullptr;
}

// Nothing to prepare: window classes are registered when the first window of each is made.
void TApplication::Initialize() {}

void TApplication::Run()
{
    if (!mainForm_ || terminated_)
        return;
    mainForm_->Show();
    MSG message;
    while (!terminated_) {
        if (GetMessageW(&message, nullptr, 0, 0) <= 0) {
            terminated_ = true;
            break;
        }
        Deliver(message);
    }
}

void TApplication::ProcessMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            terminated_ = true;
            return;
        }
        Deliver(message);
    }
}

void TApplication::HandleMessage(uint32_t ms)
{
    if (!forms::TickCountReplaced())
        MsgWaitForMultipleObjectsEx(0, nullptr, ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    ProcessMessages();
}

void TApplication::Terminate()
{
    terminated_ = true;
    PostQuitMessage(0);
}

void TApplication::ShowException(const std::exception& error)
{
    MessageBoxA(nullptr, error.what(), title_, MB_OK | MB_ICONSTOP);
}

void TApplication::Dispatch(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        ShowException(error);
    } catch (...) {
        ShowException(Exception("Unknown error"));
    }
}
