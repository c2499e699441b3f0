// SPDX-License-Identifier: MIT
#pragma once
// What a test does as a player would, and what it reads back of what the screen shows,
// the same on every backend. Linked only into test programs (the forms_testing library),
// never into the game.

#include "forms/forms.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace forms::testing {

// ---- Acting ----
void Click(TControl* control); // a left click in the middle of a control; a disabled one ignores it
// A left click at a point of the window's client area, taken by whatever stands there.
void ClickAt(TForm* form, int x, int y);
void Choose(TMenuItem* item);  // a command chosen from its menu
// A key pressed and released on a window, or on a control that has the focus: a key code,
// with scAlt added for Alt (scAlt | VK_F4).
void PressKey(TControl* target, uint16_t key);
constexpr uint16_t KeyTab = 0x09; // Tab, which moves the focus on
// Typed as a keyboard would, one character after another (UTF-8, Cyrillic included).
void Type(TEdit* edit, const String& text);
void Paste(TEdit* edit, const String& text); // put on the clipboard and pasted with Ctrl+V
// A close request as the window manager sends it: the title bar's close button, say.
void RequestClose(TForm* form);

// Runs the message loop as the program does, with first called from inside it. Returns the
// code the program ended it with, or -1 when it had not ended after limitMs of real time.
int RunMessageLoop(const std::function<void()>& first, int limitMs);
// Lets messages run until condition holds, for at most limitMs of real time; whether it held.
bool WaitFor(const std::function<bool()>& condition, int limitMs = 5000);

// Whether the program runs under Wine, which differs from Windows in places a test shows.
bool UnderWine();

// ---- Reading what the screen shows ----
struct Bounds {
    int left, top, width, height;
    bool operator==(const Bounds&) const = default;
};
Bounds ShownBounds(const TControl* control); // the native control's place in its window's client area
bool Showing(const TControl* control);       // on the screen: shown itself, and its window too
bool ShowsWithWindow(const TControl* control); // shown itself: on the screen whenever its window is
bool PlacedOn(const TControl* control, const TForm* form); // standing in the window's client area
bool ShownEnabled(const TControl* control);  // the native control takes input, not greyed
bool Focused(const TControl* control);       // the control its window gives the keyboard to
// What the native control shows as its text: a box's text, a label's, a button's caption, a
// window's title.
String ShownText(const TControl* control);
// Where two controls overlap, whether the screen shows upper.
bool DrawnAbove(const TControl* upper, const TControl* lower);
// The running native timer's identity, 0 while it is stopped. Starting the timer anew gives
// it a new one, so an unchanged value means the period went on undisturbed.
uintptr_t RunningTimer(const TTimer* timer);

struct FontLook {
    int pixels; // the characters' height
    bool bold;
    bool operator==(const FontLook&) const = default;
};
FontLook ShownFont(const TControl* control); // the font the control's text is drawn in
// The text of a label as drawn within its width, wrapped at word boundaries where it wraps:
// the height it takes, and the height of one line of it.
int TextHeight(const TLabel* label);
int LineHeight(const TLabel* label);

// Colours as 0xRRGGBB.
uint32_t Rgb(TColor colour); // how this system shows a colour; a system colour as it has it now
uint32_t ShownTextColour(const TControl* control); // the colour its text is drawn in
uint32_t ShownBackground(const TForm* form); // the client area's colour where no control stands
// What the screen shows where a control stands, row after row, as 0xRRGGBB, once the program
// has drawn what it was due to draw (nothing is drawn anew to read it); its window must be shown.
struct Pixels {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;
    bool operator==(const Pixels&) const = default;
};
Pixels ShownPixels(const TControl* control);

// ---- Windows ----
Bounds WindowPlace(const TForm* form);              // the window's frame on the screen
void PlaceWindow(TForm* form, const Bounds& frame); // moved and resized as the user drags it
void Maximise(TForm* form, bool maximised); // as by its title bar's button, and back
bool Resizable(const TForm* form);                  // the user may drag its frame larger or smaller
bool HasIcon(const TForm* form);                    // an icon of its own, for its title bar and the taskbar
struct TitleBar {
    bool caption, systemMenu, closeButton, minimiseButton, maximiseButton;
};
TitleBar ShownTitleBar(const TForm* form);
// The menu bar's place relative to the top-left corner of the window's client area.
Bounds MenuBarPlace(const TForm* form);
std::vector<String> ShownMenuBar(const TForm* form); // the menu bar's items
// The items of the menu bar's menu at index, as shown: the text, and after a tab the shortcut
// ("Выход\tAlt+F4").
std::vector<String> ShownMenu(const TForm* form, int index);

// Counts the times a window goes from the screen, while the counter lives.
class HideCounter {
public:
    explicit HideCounter(const TForm* form);
    ~HideCounter();
    HideCounter(const HideCounter&) = delete;
    HideCounter& operator=(const HideCounter&) = delete;
    int Hides() const;

    struct Watch; // the backend's
private:
    std::unique_ptr<Watch> watch_;
};

// ---- Another copy of the test program ----
// This test program started again in the current folder with the given arguments, and task
// in its environment (CopyTask there). Its standard input and output are pipes to this one.
class Copy {
public:
    Copy(const std::vector<String>& arguments, const String& task);
    ~Copy(); // ends the copy if it still runs
    Copy(const Copy&) = delete;
    Copy& operator=(const Copy&) = delete;
    // Its exit code once it has ended; -1 if it crashed, or ran past limitMs and was ended.
    int Wait(int limitMs = 60000);
    void Send(char c);
    bool Receive(char& c); // false once its output has ended

    struct Process; // the backend's
private:
    std::unique_ptr<Process> process_;
};
String CopyTask(); // in a copy, the task it was started with; empty in the first program
// In a copy, the next byte the program that started it sent (Copy::Send), waited for; -1 once
// there is none. Meanwhile the program does nothing else, but other copies go on.
int HearStarter();
// Ends this process at once, as a crash would: nothing more runs in it, and what it has not
// yet handed to the system never reaches a file.
[[noreturn]] void Crash();

// ---- Pictures ----
// Saves what the screen shows of a shown window as a BMP file, the frame included where the
// platform draws one; whether it could.
bool SaveShown(const TForm* form, const String& fileName);

}
