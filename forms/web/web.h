// SPDX-License-Identifier: MIT
#pragma once
// The layer's contract over the page, for the web backend's own sources. The page's side is
// page.js: it keeps the elements by number, draws what it is told, and turns the browser's
// input into events in one queue, which the message loop (application.cpp) takes one by one.

#include "forms/forms.h"
#include "forms/grid.h"
#include "forms/metafile.h"
#include "forms/peer.h"

#include <emscripten.h>

#include <string>

namespace forms::web {

// What the page posts to the message loop; each event is its kind and a number (page.js).
enum Event {
    Click = 1,   // a button pressed: its element
    Chosen = 2,  // a menu command chosen, or its shortcut pressed: the command
    Closing = 3, // a window's close button: the window
    Typed = 5,   // a box's text changed by the user: the box
    Repaint = 6, // everything drawn anew (the screen's scale changed)
    Answer = 7,  // a message box's button: its ID
    Quitting = 8, // the program asked to end (peer::Quit)
};

struct Element {
    enum Type { Form, Client, Button, Edit, Grid, MenuBar, Menu } type;
    int id;                     // the page's number for it
    TControl* control = nullptr; // the control or the window it shows
    Element* client = nullptr;  // a window's client area; a client area's window
    // A client area: the part to draw anew (width 0: none).
    peer::Rect dirty{0, 0, 0, 0};
    std::string parts; // what a screen reader was last told of its graphic controls
    int maxLength = 0; // a box's limit, in composed characters
};

struct Command {
    int id;
    TMenuItem& item;
};

// The backend's records, found by the page's numbers (application.cpp).
Element* NewElement(Element::Type type, int id, TControl* control);
void DeleteElement(Element* element);
Element* ElementOf(int id); // null when it is gone
void RegisterCommand(Command* command);
void UnregisterCommand(Command* command);
Command* CommandOf(int id);
// The timers called, each once for every period of it that has come: whether there were any;
// and the milliseconds until the next one's comes (controls.cpp).
bool CallDueTimers();
uint32_t UntilNextTimer();
int WaitForAnswer(); // runs the loop until a message box's button is pressed: its ID
// The box's text as the user changed it, kept as far as the box may hold it (controls.cpp).
void KeepTyped(Element& box);
// A client area's part drawn anew at the next chance (drawing.cpp).
void PaintPending();
void ForgetPending(Element* client); // a client area going
// What a screen reader reads of a client area's graphic controls, told to the page when it
// changed (accessible.cpp).
void UpdateParts(Element& client);
String TakeString(char* text); // a string the page made for us, freed
void DrawMetafile(const Metafile& metafile, const peer::Rect& target); // mapped onto target, clipped to it
int ImageOf(const TPicture& picture); // the page's number for a picture's raster; 0: none (pictures.cpp)
String FontCss(const TFont& font); // the CSS font of a layer's font
String ColorCss(TColor color);
} // namespace forms::web

// The part of a client area being drawn, on its canvas in the page.
struct forms::peer::Canvas {
    int client; // the page's number for the client area
    Rect area;
};
