// SPDX-License-Identifier: MIT
// doctest itself, compiled on its own: on Windows it includes windows.h, whose GetTickCount and
// MessageBoxA the layer declares in its own way.
#define DOCTEST_CONFIG_IMPLEMENT
#include <doctest.h>
