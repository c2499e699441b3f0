// SPDX-License-Identifier: MIT
#pragma once
// What the layer's components hold of the platform: here Win32 handles (declared, not
// included, so the game never sees windows.h).

#include <cstdint>

struct HWND__;
struct HMENU__;

namespace forms::native {
using Control = HWND__*;
using Menu = HMENU__*;         // a menu bar, or a menu an item opens
using MenuItem = uintptr_t;   // the item's command id
using Timer = uintptr_t;      // SetTimer's id, 0 while stopped
using Application = void*;    // unused: the process is the application
using File = void*;           // a HANDLE
inline File const NoFile = reinterpret_cast<File>(intptr_t(-1)); // INVALID_HANDLE_VALUE
}
