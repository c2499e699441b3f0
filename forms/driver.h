// SPDX-License-Identifier: MIT
#pragma once
// The test drivers' own part (forms/qt/testing.cpp, forms/win32/testing.cpp): what they read
// of the native controls. forms/testing.cpp answers for the graphic controls, which have none,
// from what the layer draws, and asks these for the rest.

#include "forms/testing.h"

namespace forms::testing {
// The control as a graphic control, or null when it has a native control.
const TGraphicControl* Graphic(const TControl* control);
}

namespace forms::testing::native {
Bounds ShownBounds(const TControl* control);
bool Showing(const TControl* control);
bool ShowsWithWindow(const TControl* control);
bool PlacedOn(const TControl* control, const TForm* form);
String ShownText(const TControl* control);
bool StackedAbove(const TControl* upper, const TControl* lower); // two native controls of one window
}
