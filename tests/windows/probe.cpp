// SPDX-License-Identifier: MIT
// Plays the shipped program from outside, as a user would, and says what it saw.
//   probe <perekaten.exe> <working folder>, both as Windows paths: starts the program there,
//     waits for its window, deals a game with F2, turns a ring with its button and leaves from
//     the menu. The clock is the caller's to set: the deal checked is the one from calendar
//     time 0.
//   probe --win: starts the installed game as its Start-menu shortcut does, deals, wins the
//     first game of calendar time 0, enters the name installed::Winner, closes the records
//     table and leaves from the menu; the records file in the working folder must then hold
//     that game.

#include "installed.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr DWORD WaitLimitMs = 20000;
constexpr DWORD TurnEndMs = 300; // more than a turn's last frame lasts, however busy the machine

// Where each slot's ball stands, its top-left corner in the window's client area. Slot 19
// of each ring is the other ring's slot 14.
constexpr POINT LeftRing[20] = {{206, 341}, {167, 354}, {126, 354}, {87, 341}, {54, 317}, {30, 284}, {17, 245},
                                {17, 204},  {30, 165},  {54, 132},  {87, 108}, {126, 95}, {167, 95}, {206, 108},
                                {238, 132}, {263, 165}, {276, 204}, {276, 245}, {263, 284}, {237, 317}};
constexpr POINT RightRing[20] = {{269, 108}, {308, 95},  {349, 95},  {388, 108}, {421, 132}, {445, 165}, {458, 204},
                                 {458, 245}, {445, 284}, {421, 317}, {388, 341}, {349, 354}, {308, 354}, {269, 341},
                                 {237, 317}, {212, 284}, {199, 245}, {199, 204}, {212, 165}, {238, 132}};

// The first deal from calendar time 0: the ball on slots 0..18 of each ring. Balls 0..8 are
// green, 9..18 red, 19..27 yellow and 28..37 blue.
constexpr int FirstDealLeft[19] = {4, 2, 14, 26, 0, 18, 24, 27, 30, 1, 33, 8, 5, 17, 11, 16, 15, 23, 31};
constexpr int FirstDealRight[19] = {28, 36, 12, 37, 7, 19, 35, 29, 32, 9, 34, 21, 3, 22, 20, 25, 6, 13, 10};

char ColourOfBall(int ball) { return ball < 9 ? 'G' : ball < 19 ? 'R' : ball < 28 ? 'Y' : 'B'; }

// The colour at the middle of each ball picture.
struct Reference {
    char name;
    int r, g, b;
};
constexpr Reference BallColours[] = {{'R', 210, 60, 54}, {'B', 40, 51, 119}, {'Y', 255, 238, 66}, {'G', 80, 188, 125}};

char ColourName(COLORREF c)
{
    for (const Reference& ref : BallColours) {
        const int dr = GetRValue(c) - ref.r, dg = GetGValue(c) - ref.g, db = GetBValue(c) - ref.b;
        if (dr * dr + dg * dg + db * db < 40 * 40)
            return ref.name;
    }
    return '?';
}

[[noreturn]] void Fail(const char* step, const std::string& what)
{
    std::printf("FAIL %s: %s\n", step, what.c_str());
    std::fflush(stdout);
    std::exit(1);
}

void Say(const std::string& what)
{
    std::printf("%s\n", what.c_str());
    std::fflush(stdout);
}

bool WaitUntil(const std::function<bool()>& done, DWORD pollMs = 50)
{
    for (const ULONGLONG start = GetTickCount64(); GetTickCount64() - start < WaitLimitMs; Sleep(pollMs))
        if (done())
            return true;
    return false;
}

std::wstring ClassOf(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

// The window's rectangle in its parent's client area.
RECT RectInParent(HWND window)
{
    RECT r;
    GetWindowRect(window, &r);
    MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

std::vector<HWND> Children(HWND parent, const wchar_t* className)
{
    std::vector<HWND> found;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (ClassOf(child) == className && IsWindowVisible(child))
            found.push_back(child);
    return found;
}

// The program's visible top-level window with the title: by default the game's own.
HWND FindGameWindow(DWORD process, const wchar_t* wanted = L"Перекатень")
{
    struct Search {
        DWORD process;
        const wchar_t* title;
        HWND found;
    } search{process, wanted, nullptr};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            wchar_t title[64] = {};
            GetWindowTextW(window, title, 64);
            if (owner == s->process && IsWindowVisible(window) && std::wstring(title) == s->title) {
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        LPARAM(&search));
    return search.found;
}

// What the window shows on the screen, read back from the display.
class Screenshot {
public:
    explicit Screenshot(HWND window)
    {
        GetClientRect(window, &client_);
        MapWindowPoints(window, HWND_DESKTOP, reinterpret_cast<POINT*>(&client_), 2);
        width_ = client_.right - client_.left;
        height_ = client_.bottom - client_.top;
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width_, -height_, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width_, height_, screen, client_.left, client_.top, SRCCOPY);
        GdiFlush();
        const auto* pixels = static_cast<const uint32_t*>(bits);
        pixels_.assign(pixels, pixels + size_t(width_) * size_t(height_));
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
    }

    // At a point of the client area.
    COLORREF At(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width_ || y >= height_)
            return 0;
        const uint32_t p = pixels_[size_t(y) * size_t(width_) + size_t(x)];
        return RGB(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF);
    }

private:
    RECT client_;
    int width_, height_;
    std::vector<uint32_t> pixels_;
};

// The board as the window shows it: the colour of the ball on each slot of each ring, read at
// the slot's middle ("GGR..."; '?' where none of the balls' colours shows), or what is wrong.
struct Board {
    std::string left, right;
    std::string problem; // empty when a ball stands on every slot and none between two
    bool operator==(const Board& other) const { return left == other.left && right == other.right; }
};

Board ReadBoard(HWND game)
{
    const Screenshot shot(game);
    Board board;
    for (const POINT* ring : {LeftRing, RightRing}) {
        std::string& colours = ring == LeftRing ? board.left : board.right;
        for (int k = 0; k < 20; ++k) {
            colours += ColourName(shot.At(ring[k].x + 17, ring[k].y + 17));
            if (colours.back() == '?' && board.problem.empty())
                board.problem = "no ball on the slot at " + std::to_string(ring[k].x) + "," + std::to_string(ring[k].y);
            // Halfway to the next slot, 20 pixels from either middle, lies no ball of radius 17
            // unless one is on its way; looked at 8 pixels aside, off the link drawn between them.
            const POINT next = ring[(k + 1) % 20];
            const double dx = next.x - ring[k].x, dy = next.y - ring[k].y, length = std::hypot(dx, dy);
            const int x = (ring[k].x + next.x) / 2 + 17 + int(std::lround(-dy / length * 8));
            const int y = (ring[k].y + next.y) / 2 + 17 + int(std::lround(dx / length * 8));
            const char between = ColourName(shot.At(x, y));
            if (between != '?' && board.problem.empty())
                board.problem = "a ball between the slots at " + std::to_string(ring[k].x) + "," + std::to_string(ring[k].y);
        }
    }
    return board;
}

// The colours on slots 0..18 of each ring, left ring first: "GGR.../BBY...".
std::string ShownColours(const Board& board) { return board.left.substr(0, 19) + "/" + board.right.substr(0, 19); }

// The board after a press of a ring's button, as the game turns it: clockwise, each ball of
// the ring one slot on. Slot 19 of each ring is the other ring's slot 14.
Board Turned(Board board, bool left, bool clockwise)
{
    std::string& ring = left ? board.left : board.right;
    if (clockwise)
        std::rotate(ring.rbegin(), ring.rbegin() + 1, ring.rend());
    else
        std::rotate(ring.begin(), ring.begin() + 1, ring.end());
    std::string& other = left ? board.right : board.left;
    other[14] = ring[19];
    other[19] = ring[14];
    return board;
}

std::string FirstDealColours()
{
    std::string colours;
    for (int ball : FirstDealLeft)
        colours += ColourOfBall(ball);
    colours += '/';
    for (int ball : FirstDealRight)
        colours += ColourOfBall(ball);
    return colours;
}

// The ring buttons, left to right.
std::vector<HWND> RingButtons(HWND game)
{
    std::vector<HWND> buttons = Children(game, L"Button");
    std::sort(buttons.begin(), buttons.end(), [](HWND a, HWND b) { return RectInParent(a).left < RectInParent(b).left; });
    return buttons;
}

// A key pressed and let go, as the keyboard sends it to the window with the focus.
void PressKey(HWND window, WPARAM key, bool system = false)
{
    const LPARAM scanCode = LPARAM(MapVirtualKeyW(UINT(key), MAPVK_VK_TO_VSC)) << 16;
    PostMessageW(window, system ? WM_SYSKEYDOWN : WM_KEYDOWN, key, 1 | scanCode);
    PostMessageW(window, system ? WM_SYSKEYUP : WM_KEYUP, key, 1 | scanCode | LPARAM(3) << 30);
}

// A menu of the process open on the screen.
HWND OpenMenu(DWORD process)
{
    for (HWND window = FindWindowExW(nullptr, nullptr, L"#32768", nullptr); window;
         window = FindWindowExW(nullptr, window, L"#32768", nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == process && IsWindowVisible(window))
            return window;
    }
    return nullptr;
}

// A button's click, as the mouse brings it.
void Click(HWND button)
{
    RECT r;
    GetClientRect(button, &r);
    const LPARAM middle = MAKELPARAM(r.right / 2, r.bottom / 2);
    PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, middle);
    PostMessageW(button, WM_LBUTTONUP, 0, middle);
}

// The child button of the window with the caption.
HWND ButtonCaptioned(HWND window, const std::wstring& caption)
{
    for (HWND button : Children(window, L"Button")) {
        wchar_t text[64] = {};
        GetWindowTextW(button, text, 64);
        if (caption == text)
            return button;
    }
    return nullptr;
}

struct Game {
    PROCESS_INFORMATION process{};
    HANDLE job = nullptr;
    HWND window = nullptr;
};

// The program started in the folder, with its window shown.
Game Start(const std::wstring& program, const std::wstring& folder)
{
    Game game;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    if (!CreateProcessW(program.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                        &game.process))
        Fail("start", "cannot start " + installed::Utf8(program) + ", error " + std::to_string(GetLastError()));
    // Whatever happens next, the program does not outlive the probe.
    game.job = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(game.job, JobObjectExtendedLimitInformation, &limits, sizeof(limits));
    AssignProcessToJobObject(game.job, game.process.hProcess);

    if (!WaitUntil([&] { return (game.window = FindGameWindow(game.process.dwProcessId)) != nullptr; }))
        Fail("window", "no visible window titled \"Перекатень\"");
    RECT frame;
    GetWindowRect(game.window, &frame);
    Say("window: \"Перекатень\" at " + std::to_string(frame.left) + "," + std::to_string(frame.top) + ", " +
        std::to_string(frame.right - frame.left) + " x " + std::to_string(frame.bottom - frame.top));
    return game;
}

// "Выход", the third item of the first menu, "Игра", ends the program with code 0. Chosen with
// the keys: F10 selects the menu bar, Down opens the first menu on its first item.
void LeaveByMenu(const Game& game)
{
    PressKey(game.window, VK_F10, true);
    PressKey(game.window, VK_DOWN);
    HWND menu = nullptr;
    if (!WaitUntil([&] { return (menu = OpenMenu(game.process.dwProcessId)) != nullptr; }))
        Fail("exit", "F10 and Down open no menu");
    RECT r;
    GetWindowRect(menu, &r);
    Say("menu open at " + std::to_string(r.left) + "," + std::to_string(r.top) + ", " +
        std::to_string(r.right - r.left) + " x " + std::to_string(r.bottom - r.top));
    PressKey(game.window, VK_DOWN);
    PressKey(game.window, VK_DOWN);
    PressKey(game.window, VK_RETURN);
    if (WaitForSingleObject(game.process.hProcess, WaitLimitMs) != WAIT_OBJECT_0)
        Fail("exit", "the program still runs");
    DWORD code = 1;
    GetExitCodeProcess(game.process.hProcess, &code);
    if (code != 0)
        Fail("exit", "the program ended with code " + std::to_string(code));
    Say("the program ended with code 0");
}

// F2 deals the first game of calendar time 0 on the board, solved before it.
Board DealFirstGame(HWND game)
{
    Board board;
    const std::string solved = "GGGGGGGGGRRRRRRRRRR/YYYYYYYYYBBBBBBBBBB";
    std::string shown;
    if (!WaitUntil([&] { return (board = ReadBoard(game)).problem.empty() && (shown = ShownColours(board)) == solved; }))
        Fail("deal", board.problem.empty() ? "before F2 shown " + shown + ", expected " + solved : board.problem);
    Say("before F2: " + shown + " (solved)");
    PressKey(game, VK_F2);
    const std::string expected = FirstDealColours();
    if (!WaitUntil([&] { return (board = ReadBoard(game)).problem.empty() && (shown = ShownColours(board)) == expected; }))
        Fail("deal", board.problem.empty() ? "shown " + shown + ", expected " + expected : board.problem);
    Say("after F2:  " + shown + " (the first deal)");
    return board;
}

// The program deals the first game of calendar time 0, turns a ring, and leaves.
int DealAndTurn(const std::wstring& program, const std::wstring& folder)
{
    const Game started = Start(program, folder);
    HWND game = started.window;

    // 2. F2 deals the first game.
    Board board = DealFirstGame(game);

    // 3. The third button turns the right ring clockwise: every ball on it one slot on, the
    // others where they were, and each ball shown in its colour at its place.
    const std::vector<HWND> buttons = RingButtons(game);
    if (buttons.size() != 4)
        Fail("ring", std::to_string(buttons.size()) + " ring buttons, not 4");
    HWND turn = buttons[2];
    if (!IsWindowEnabled(turn))
        Fail("ring", "the ring button is disabled after the deal");
    const Board expected = Turned(board, false, true);
    Click(turn);
    if (!WaitUntil([&] { return (board = ReadBoard(game)).problem.empty() && board == expected; }))
        Fail("ring", board.problem.empty() ? "the balls did not move one slot on the right ring: " + ShownColours(board)
                                           : board.problem);
    Say("after the right ring's clockwise button: " + ShownColours(board));

    // 4. The menu ends it.
    LeaveByMenu(started);
    return 0;
}

// Presses of the ring buttons that solve the first deal of calendar time 0, found once by a
// search away from the game: l and L turn the left ring clockwise and anticlockwise, r and R
// the right one.
constexpr char FirstDealSolution[] =
    "llllllllllRlrLLrrrrrrlRLrrrrrrrrrrLrlrrrrLRRRRRLrlrrrrllllllllRLRlrrllrLrlRRllrrlRLRRRlRLRRRRLRRRRRRlrLrrrrrlrrrrlllrlRLLLLrrr";

// The installed game started as its shortcut starts it, a game won, its record stored.
int WinInstalledGame()
{
    const installed::Shortcut shortcut = installed::ReadShortcut(installed::ShortcutFile());
    if (!shortcut.problem.empty())
        Fail("shortcut", shortcut.problem);
    Say("the shortcut starts " + installed::Utf8(shortcut.target) + " in " + installed::Utf8(shortcut.folder));
    const Game started = Start(shortcut.target, shortcut.folder);
    HWND game = started.window;
    Board board = DealFirstGame(game);

    // Each press once the one before is over: the board shows what it turned into, and the
    // turn has ended.
    const std::vector<HWND> buttons = RingButtons(game);
    if (buttons.size() != 4)
        Fail("ring", std::to_string(buttons.size()) + " ring buttons, not 4");
    const ULONGLONG playing = GetTickCount64();
    const std::string keys = "lLrR"; // the buttons, left to right
    for (size_t n = 0; FirstDealSolution[n]; ++n) {
        const size_t button = keys.find(FirstDealSolution[n]);
        const Board expected = Turned(board, button < 2, button % 2 == 0);
        Click(buttons[button]);
        if (!WaitUntil([&] { return (board = ReadBoard(game)).problem.empty() && board == expected; }, 10))
            Fail("ring", "press " + std::to_string(n + 1) + ": " +
                             (board.problem.empty() ? "shown " + ShownColours(board) + ", expected " + ShownColours(expected)
                                                    : board.problem));
        // A turn's last frame shows the balls on their new slots for 100 ms before the turn
        // is over; a click then would turn the ring inside it.
        Sleep(TurnEndMs);
    }
    Say("won after " + std::to_string(GetTickCount64() - playing) + " ms of play: " + ShownColours(board));

    // The name, typed into the prompt; then its OK, and the table's.
    HWND prompt = nullptr;
    if (!WaitUntil([&] { return (prompt = FindGameWindow(started.process.dwProcessId, L"Браво!")) != nullptr; }))
        Fail("name", "no window titled \"Браво!\"");
    HWND edit = nullptr;
    for (HWND child = GetWindow(prompt, GW_CHILD); child && !edit; child = GetWindow(child, GW_HWNDNEXT))
        if (_wcsicmp(ClassOf(child).c_str(), L"Edit") == 0 && IsWindowVisible(child))
            edit = child;
    if (!edit)
        Fail("name", "the prompt has no box for the name");
    for (wchar_t c : installed::Winner)
        PostMessageW(edit, WM_CHAR, WPARAM(c), 1);
    wchar_t text[64] = {};
    if (!WaitUntil([&] {
            // Another process's box tells its text only when asked: GetWindowText would read
            // the caption the system keeps, which typing does not change.
            SendMessageW(edit, WM_GETTEXT, 64, LPARAM(text));
            return installed::Winner == text;
        }))
        Fail("name", "the box shows \"" + installed::Utf8(text) + "\", not " + installed::Utf8(installed::Winner));
    Say("typed the name " + installed::Utf8(installed::Winner));
    HWND ok = ButtonCaptioned(prompt, L"OK");
    if (!ok)
        Fail("name", "the prompt has no OK");
    Click(ok);
    HWND table = nullptr;
    if (!WaitUntil([&] {
            return (table = FindGameWindow(started.process.dwProcessId, L"Таблица рекордов")) != nullptr;
        }))
        Fail("records", "no window titled \"Таблица рекордов\"");
    Say("the records table shows");
    if (!(ok = ButtonCaptioned(table, L"OK")))
        Fail("records", "the table has no OK");
    Click(ok);
    if (!WaitUntil([&] { return !IsWindowVisible(table); }))
        Fail("records", "the table stays open");

    LeaveByMenu(started);
    int32_t seconds = 0;
    const std::string problem = installed::RecordsProblem(shortcut.folder, &seconds);
    if (!problem.empty())
        Fail("records", problem);
    Say("the records file in " + installed::Utf8(shortcut.folder) + " holds " + installed::Utf8(installed::Winner) +
        ", " + std::to_string(seconds) + " s");
    return 0;
}

} // namespace

int main()
{
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::printf("the probe's calendar time: %lld\n", static_cast<long long>(std::time(nullptr)));
    if (argc == 2 && std::wstring(argv[1]) == L"--win")
        return WinInstalledGame();
    if (argc == 3)
        return DealAndTurn(argv[1], argv[2]);
    std::fprintf(stderr, "usage: probe <perekaten.exe> <working folder> | probe --win\n");
    return 2;
}
