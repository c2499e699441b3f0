// SPDX-License-Identifier: MIT
#pragma once
// The board: two rings of 20 slots each, sharing two slots, and 38 balls in four colours.

#include "forms/controls.h"

class TForm1;

struct TPoint {
    int32_t x;
    int32_t y;
};

constexpr int RingSlots = 20;
constexpr int RingPathPoints = 60;
constexpr int BallCount = 38;

// One table of references for the balls and the 40 slot names: entries 0..37 are the balls,
// 38..57 are L0..L19 and 58..77 are R0..R19. L19 and R19 are the slot objects of R14 and L14.
constexpr int LeftSlots = 38;
constexpr int RightSlots = 58;
extern TControl* SlotsAndBalls[78];

inline TImage* Balls(int index) { return static_cast<TImage*>(SlotsAndBalls[index]); }
inline TControl* Slots(int entry) { return SlotsAndBalls[entry]; }

// 60 animation points per ring: left point n is entry n, right point n entry 60 + n.
// Point 3k of a ring is where slot k of that ring stands (but for the shared slots).
extern TPoint PathPoints[120];

// Colour codes, held in a ball's HelpContext.
constexpr int32_t Red = 3;
constexpr int32_t Blue = 4;
constexpr int32_t Yellow = 5;
constexpr int32_t Green = 6;

TPoint RingPoint(int centreX, int angle);
void BuildBoardGeometry(TForm1& form);
void CreateBalls(TForm1& form);

// How many balls of each colour stand in their run of the solved pattern, as a screen
// reader says it; DescribeBoard gives it to the board picture.
String BoardDescription();
void DescribeBoard(TForm1& form);
