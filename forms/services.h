// SPDX-License-Identifier: MIT
#pragma once
// What each backend gives the layer's shared code (forms/seams.cpp), apart from the controls.

#include "forms/system.h"

namespace forms {
// The platform's own message box: the buttons and the icon of flags, task-modal; the answer.
int ShowMessageBox(const String& text, const String& caption, unsigned flags);
uint32_t SystemTickCount(); // milliseconds since some fixed moment, wrapping at 2^32
bool TickCountReplaced();   // by a test, through seams::SetTickSource
// A file step taken (seams::SetFileStepHook): ok, unless the test's hook turns it into a failure.
bool FileStep(const char* step, const String& name, bool ok);
}
