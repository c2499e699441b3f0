// SPDX-License-Identifier: MIT
#pragma once
// What the layer's components hold of the platform: here pointers to Qt's objects (declared,
// not included, so the game never sees Qt) and POSIX file descriptors.

class QAction;
class QApplication;
class QTimer;
class QWidget;

namespace forms::native {
using Control = QWidget*;
using Menu = QWidget*; // a menu bar, or a menu an item opens
using MenuItem = QAction*;
using Timer = QTimer*;
using Application = QApplication*;
using File = int;
constexpr File NoFile = -1;
}
