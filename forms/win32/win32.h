// SPDX-License-Identifier: MIT
#pragma once
// windows.h and the layer's contract together, for the Win32 backend's own sources. Some of
// the layer's names are macros or other declarations in windows.h: those are renamed while it
// is included and removed after, so the contract's own definitions (same values) hold.

#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#define GetTickCount WindowsGetTickCount // the layer's returns uint32_t, and can be replaced
#include <windows.h>
#undef GetTickCount
#undef DeleteFile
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

#include "forms/forms.h"
#include "forms/grid.h"

#include <string>

namespace forms {
std::wstring Wide(const String& text);               // UTF-8 to UTF-16
String Narrow(const wchar_t* text, int length = -1); // UTF-16 to UTF-8; -1: up to the NUL
bool TickCountReplaced();                            // by a test, through seams::SetTickSource
}
