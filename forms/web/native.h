// SPDX-License-Identifier: MIT
#pragma once
// What the layer's components hold of the platform: here the backend's own records of the
// page's elements and timers (declared, not defined, so the game never sees the page), and
// numbers of the files it keeps in the browser's storage.

#include <cstdint>

namespace forms::web {
struct Element; // a window, its client area, a native control, a menu (web.h)
struct Command; // a menu's command
}

namespace forms::native {
using Control = web::Element*;
using Menu = web::Element*; // a menu bar, or a menu an item opens
using MenuItem = web::Command*;
using Timer = uintptr_t;    // the page's timer id, 0 while stopped
using Application = void*;  // unused: the page is the application
using File = int;
constexpr File NoFile = -1;
}
