// SPDX-License-Identifier: MIT
#pragma once
// Everything a backend gives the layer, and nothing else. The layer's classes (system.h,
// controls.h, grid.h, forms.h) are written once over these, in forms/*.cpp; a backend
// (forms/qt/, forms/win32/) defines each of them, one concern to a file of the same name in
// every backend, and a program built with one missing fails to link, naming it.
//
// Images, bevels and labels have no native control: the layer draws them (TForm::PaintClient)
// through the drawing operations below. Beside these a backend keeps only two things: the
// drawing of its native controls from their properties (a button's face, the grid's cells),
// and the translation of its input into the layer's calls, each through Application->Dispatch:
// a click on a button (TButton::Click), a chosen command (TMenuItem::Click), a close request
// (TForm::Close), a timer's period (TTimer::OnTimer), a part of a window to draw
// (TForm::PaintClient).
// Handles are the backend's own types (native.h); a null handle is none.

#include "forms/forms.h"
#include "forms/grid.h"
#include "forms/metafile.h"

#include <memory>
#include <vector>

namespace forms::peer {
using native::Control;

struct Raster; // a decoded bitmap or JPEG, the backend's (pictures.cpp)

struct Size {
    int width, height;
};

struct Rect {
    int left, top, width, height;
};

} // namespace forms::peer

// A picture as loaded: a raster, or a metafile the layer reads itself.
struct TPicture::Data {
    std::shared_ptr<const forms::peer::Raster> raster;
    forms::Metafile metafile;
};

namespace forms::peer {

// ---- Controls (controls.cpp) ----
enum class Kind { Button, Edit, Grid };
// A native control of the kind for control: hidden, in no window, with control's font; it is
// drawn from control's properties and its input goes to control.
Control NewControl(TControl& control, Kind kind);
// Gone at once, and the window it stood on drawn anew where it was.
void DestroyControl(Control control);
// Placed in a window's client area (ClientHandle), hidden, or taken out of every window (null).
void SetParent(Control control, Control window);
// Its place in its window's client area; what it covered and covers now is drawn anew.
void SetBounds(Control control, int left, int top, int width, int height);
// Shown or hidden with its window; a control hidden with the focus gives it to its window.
void SetVisible(Control control, bool visible);
// Takes input, or is greyed and gives the focus up to its window.
void SetEnabled(Control control, bool enabled);
void SetFont(Control control, const TFont& font); // its text's face, size, style and colour
void Invalidate(Control control); // drawn anew from its control's properties
// What a button says, what a box holds, what a window's title says.
void SetText(Control control, const String& text);
String BoxText(Control edit); // what a box holds
// Tab goes from each control of one window to the next, in this order.
void SetTabOrder(const std::vector<Control>& chain);
// Its window made the active one, and the keys given to the control, or to the window itself.
void SetFocus(Control control);
// What a screen reader says of the control: its name, or its description; the change is
// announced.
void SetAccessibleText(Control control, bool name, const String& text);
// A graphic control's name (a label's: its text) or description changed, which a screen
// reader reads as a part of its window's client area (TForm::Graphics): the change is announced.
void GraphicTextChanged(Control client, const TGraphicControl& graphic, bool name);

// ---- Drawing (drawing.cpp) ----
// The part of a window's client area to draw anew, soon (TForm::PaintClient).
void InvalidateArea(Control client, const Rect& area);
// Drawing on the canvas a backend hands TForm::PaintClient, in the client area's coordinates.
// Text: in the Symbol font, the text's Windows-1251 bytes are that font's characters.
void Clip(Canvas& canvas, const Rect& area); // what follows is drawn only there, within the part being drawn
void FillRect(Canvas& canvas, const Rect& area, TColor color);
void DrawLine(Canvas& canvas, int x0, int y0, int x1, int y1, TColor color); // one pixel wide, both ends drawn
// Scaled onto target; with transparent, a bitmap's colour at its bottom-left pixel is not drawn.
void DrawPicture(Canvas& canvas, const TPicture& picture, const Rect& target, bool transparent);
// From the top-left corner of area, in the font and its colour, wrapped at word boundaries
// within area's width when wordWrap is set.
void DrawText(Canvas& canvas, const String& text, const TFont& font, const Rect& area, bool wordWrap);
// The size the text takes as DrawText draws it, within width when it wraps.
Size MeasureText(const String& text, const TFont& font, int width, bool wordWrap);

// ---- Buttons, boxes and grids (controls.cpp, grid.cpp) ----
void SetGlyph(Control button, const TPicture& glyph); // beside the caption; greyed with the button
void SetMaxLength(Control edit, int length); // composed characters the box takes; 0: no limit
int AutoHeight(Control edit); // the height a box needs for its font, with its edge
// A cell's new text: drawn, and announced to a screen reader that has read the cell.
void CellChanged(Control grid, int col, int row);

// ---- Windows (forms.cpp) ----
// A window for form, hidden; client is set to its client area, where the controls stand (below
// the menu bar, when there is one). A secondary window stays with the main one. It may be made
// with the caption, client size, place and menu bar the form has: they are set again after.
Control NewForm(TForm& form, TBorderStyle style, bool secondary, Control& client);
Size ClientSize(Control form);
void SetClientSize(Control form, int width, int height); // the frame grows round it
void MoveForm(Control form, int left, int top); // the frame's top-left corner on the screen
void SetColor(Control form, TColor color); // of the client area where no control stands
void SetIcon(Control form, const TPicture* icon); // for the title bar and the taskbar; null: none
void SetMenu(Control form, native::Menu bar); // the bar above the client area, and its shortcuts
// Shown on top and made active (kept with the main window when owner is given), or hidden.
void ShowForm(Control form, bool visible, Control owner);
bool Active(Control form); // the window the keys go to

// ---- Menus (forms.cpp) ----
native::Menu NewMenuBar();
native::Menu NewMenu(); // a menu an item opens
// A menu goes with the bar or the menu it was placed in, when the system does that.
void DestroyMenu(native::Menu menu, bool placed);
// A command that runs item's Click when chosen, from its menu or by its shortcut.
native::MenuItem NewCommand(TMenuItem& item);
void DestroyCommand(native::MenuItem command);
// An item at the end of menu: the command, or with opens the menu it opens; its caption as it
// is (no key is marked) and its shortcut after it.
void AppendItem(native::Menu menu, native::MenuItem command, native::Menu opens, const String& caption, uint16_t shortCut);
// The item at position of menu shows a new caption or shortcut, or now opens a menu.
void ChangeItem(native::Menu menu, int position, native::MenuItem command, native::Menu opens, const String& caption,
                uint16_t shortCut);

// ---- Timers (controls.cpp) ----
// A timer that calls timer's OnTimer every interval milliseconds, started anew: a new handle.
native::Timer StartTimer(TTimer& timer, uint32_t interval);
void StopTimer(native::Timer timer);

// ---- The message loop (application.cpp) ----
// The toolkit made ready, with the program's name only (no options of its own); null where
// there is nothing to make, or it was made already.
native::Application NewApplication(int& argc, char** argv);
void DestroyApplication(native::Application application);
void Initialize(); // the classic look, the fonts the windows were laid out for, Russian texts
// Each handles messages; false once the system asked the program to end (every loop ends).
bool RunMessageLoop(const bool& terminated); // until Quit, or terminated is set by a loop inside
bool ProcessMessages(); // what is pending, and returns
bool WaitForMessages(uint32_t ms); // what is pending; when nothing is, sleeps until something comes or ms pass
void Quit(); // every loop ends

// ---- System services (system.cpp) ----
// A box with the flags' buttons and icon that disables every window of the program while it is
// open (timers and repaints go on); the ID of the button pressed.
int ShowMessageBox(const String& text, const String& caption, unsigned flags);
// The text and a line end on the output the program was started with; false when it has none.
bool WriteToConsole(const String& text);
uint32_t TickCount(); // milliseconds since some fixed moment, wrapping at 2^32
std::u32string Composed(const std::u32string& text); // the text composed (NFC)

// ---- Pictures (pictures.cpp) ----
// The bytes of a picture embedded in the program; empty when there is none.
std::string EmbeddedBytes(const String& name);
// Raises "Invalid picture <name>" when the bytes are no picture.
std::shared_ptr<const Raster> Decode(const String& name, const std::string& bytes);
Size RasterSize(const Raster& raster);

// ---- Files (filestream.cpp) ----
// The regular file at the name opened, or with fmCreate made when missing (with fmExclusive
// a new name only, never one there nor a link); with fmShareExclusive no other exclusive open
// gets it, from this process or another, and it is the file still at the name. Another handle
// that holds the lock goes in lock. NoFile when it cannot; held tells whether only another
// open's lock (or sharing) was in the way. Never waits: not for a lock, nor on a file that is
// no regular file (a pipe, a device).
native::File OpenFile(const String& fileName, uint16_t mode, native::File& lock, bool& held);
void CloseFile(native::File file, native::File lock); // NoFile for none; the lock goes
bool RemoveName(const String& fileName);   // false when there was none, or it stays
bool IsRegularFile(const String& fileName); // there, and not a folder
int64_t SeekFile(native::File file, int64_t offset, int origin); // -1 when the place is invalid
int64_t FileSize(native::File file);                             // -1 when unknown
bool SetFileSize(native::File file, int64_t size); // the position stays
int32_t ReadFile(native::File file, void* buffer, int32_t count);        // all, or up to the end or an error
int32_t WriteFile(native::File file, const void* buffer, int32_t count); // all, or up to an error
bool FlushFile(native::File file); // what was written put on the disk itself
enum class Renamed { Done, Exists, Failed };
// The open file given the new name in one step, never over a file of that name.
Renamed RenameFile(native::File file, const String& fileName, const String& newName);
bool SyncFolder(const String& folder); // the names in it put on the disk
bool FileLinked(native::File file, const String& fileName); // more than one name, or opened through a link
String FolderOf(const String& fileName); // the folder a name is in, as SyncFolder takes it
} // namespace forms::peer
