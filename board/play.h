// SPDX-License-Identifier: MIT
#pragma once
// Playing: the random generator behind the deal, the wait between animation frames,
// and the turn of a ring.

#include <cstdint>

class TForm1;

void SeedRandom();               // from the calendar time, once at start
int32_t NextRandom();            // 0..2147483647
int32_t RandomBelow(int32_t n);  // 0..n-1; 0 without drawing when n is 0

// Waits ms milliseconds, handling window messages all the while: the window repaints,
// the clock ticks, and commands run nested inside the wait. It sleeps while none come.
void Pause(uint32_t ms);

enum Ring { LeftRing, RightRing };
enum Direction { Clockwise, Anticlockwise };

// Moves nested inside each other's waits, at most; a click beyond is ignored.
constexpr int MaxMoveDepth = 200;
int MoveDepth();

void TurnRing(TForm1& form, Ring ring, Direction direction);
