// SPDX-License-Identifier: MIT
#pragma once
// windows.h and the layer's contract together, for the Win32 backend's own sources. Some of
// the layer's names are macros or other declarations in windows.h: those are renamed while it
// is included and removed after, so the contract's own definitions (same values) hold.

#ifndef NOMINMAX
#define NOMINMAX 1 // as libstdc++ defines it, should one of its headers come first
#endif
#define WIN32_LEAN_AND_MEAN
#define GetTickCount WindowsGetTickCount // the layer's returns uint32_t, and can be replaced
#define MessageBoxA WindowsMessageBoxA   // so that a call with string literals finds the layer's
#include <windows.h>
#undef GetTickCount
#undef MessageBoxA
#undef DeleteFile
#undef DrawText
#undef MB_OK
#undef MB_YESNO
#undef MB_ICONSTOP
#undef MB_ICONQUESTION
#undef MB_TASKMODAL
#undef IDOK
#undef IDCANCEL
#undef IDYES
#undef IDNO
#undef VK_F1
#undef VK_F2
#undef VK_F4
#undef VK_RETURN

#include "forms/forms.h"
#include "forms/grid.h"

#include <functional>
#include <string>

namespace forms {
// A COM pointer released when it goes.
template <class T> struct Com {
    T* p = nullptr;
    Com() = default;
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    ~Com()
    {
        if (p)
            p->Release();
    }
    T* operator->() const { return p; }
};

std::wstring Wide(const String& text);               // UTF-8 to UTF-16
String Narrow(const wchar_t* text, int length = -1); // UTF-16 to UTF-8; -1: up to the NUL
std::wstring NtPath(const std::wstring& fullPath);   // the system's own name for it (filestream.cpp)
}

// Shared by the backend's own sources.
#include "forms/metafile.h"

// The part of a client area being drawn, in the layer's pixels, on the buffer's device context,
// which maps them onto the window's own (PaintBuffered).
struct forms::peer::Canvas {
    HDC dc;
    RECT area;
};

class GridWidget {
public:
    static void Paint(const TStringGrid& grid, HDC dc, const RECT& client);
    static RECT CellRect(const TStringGrid& grid, int col, int row); // what the window shows of a cell, in the layer's pixels
};

namespace forms {
// The layer's pixels are at 96 to the inch; a window's own are at its monitor's dots per inch.
int DpiOf(HWND window); // 96 at a scale of 100 %
// The property of a top-level window that holds the scale it was last laid out at.
inline constexpr wchar_t DpiProperty[] = L"Forms.Dpi";
inline int Scaled(int logical, int dpi) { return MulDiv(logical, dpi, 96); }
inline int Unscaled(int device, int dpi) { return MulDiv(device, 96, dpi); }

COLORREF ColorRef(TColor color);   // a system colour as the system has it now
// Kept for the whole run, one for each face, size, style and dots per inch.
HFONT FontHandle(const TFont& font, int dpi = 96);
// A hidden child window of the grid's class (GridClass) or of a system class (BUTTON, EDIT);
// it waits on ParkingWindow, hidden, until the control gets a parent.
HWND NewControlWindow(const wchar_t* className, DWORD style, DWORD exStyle = 0);
extern const wchar_t* const GridClass;
HWND ParkingWindow();
TControl* ControlOf(HWND window); // the layer's control of a window, or null
void SetControl(HWND window, TControl& control); // what ControlOf gives
bool IsForm(HWND window);    // a window of ours (forms.cpp)
TMenuItem* CommandItem(UINT id); // the item a menu command chooses, or null (forms.cpp)
void DrawPicture(HDC dc, const TPicture& picture, const RECT& target, bool transparent);
void DrawMetafile(HDC dc, const Metafile& metafile, const RECT& target); // mapped onto target, clipped to it
HICON PictureIcon(const TPicture& picture, int width, int height); // see-through; the caller destroys it
// Its dark opaque pixels black, the rest white, at width by height (from its twin when larger);
// the caller deletes it.
HBITMAP GlyphShape(const TPicture& glyph, int width, int height);
// What a window gets from its controls: a button's notification, an owner-drawn button to
// draw, an edit box's colours.
void ControlCommand(HWND control, unsigned code);
void DrawButton(const DRAWITEMSTRUCT& item); // (drawing.cpp)
HBRUSH EditColours(HWND edit, HDC dc);
// The device context draws in the layer's pixels onto a window's own, dpi to the inch, the
// window's point origin at its top-left corner.
void ScaleTo(HDC dc, int dpi, POINT origin);
// Until RestoreDC(dc, the value returned), dc draws in its device's own pixels: for what is
// made at the screen's scale, to be drawn one pixel for one.
int InDevicePixels(HDC dc);
// A WM_PAINT answered: paint draws the part to update off screen, which then goes on the screen;
// it draws in the layer's pixels (area too), which the buffer scales to the window's own.
void PaintBuffered(HWND window, const std::function<void(HDC dc, const RECT& area)>& paint);
// A control's answer to WM_GETOBJECT: what a screen reader reads of it, with the name and
// description it was given and, for the grid, its cells; 0 where the system's own will do.
LRESULT AccessibleObject(HWND window, WPARAM wParam, LPARAM lParam);
}
