// SPDX-License-Identifier: MIT
#pragma once
// What a test does as a player would, and what it reads back of what the screen shows,
// the same on every backend. Linked only into test programs (the forms_testing library),
// never into the game.

#include "forms/forms.h"

#include <cstdint>
#include <functional>

namespace forms::testing {

// ---- Acting ----
void Click(TControl* control); // a left click in the middle of a control; a disabled one ignores it
void Choose(TMenuItem* item);  // a command chosen from its menu
// A key pressed and released on a window, or on a control that has the focus: a key code,
// with scAlt added for Alt (scAlt | VK_F4).
void PressKey(TControl* target, uint16_t key);
// Typed as a keyboard would, one character after another (UTF-8, Cyrillic included).
void Type(TEdit* edit, const String& text);
void Paste(TEdit* edit, const String& text); // put on the clipboard and pasted with Ctrl+V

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
bool ShownEnabled(const TControl* control);  // the native control takes input, not greyed
bool Focused(const TControl* control);       // the control its window gives the keyboard to
String ShownText(const TEdit* edit);         // what the box shows, read from the native box
// The running native timer's identity, 0 while it is stopped. Starting the timer anew gives
// it a new one, so an unchanged value means the period went on undisturbed.
uintptr_t RunningTimer(const TTimer* timer);

// ---- Pictures ----
// Saves what the screen shows of a shown window as a BMP file, the frame included where the
// platform draws one; whether it could.
bool SaveShown(const TForm* form, const String& fileName);

}
