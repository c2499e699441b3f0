// SPDX-License-Identifier: MIT
#include "board/board.h"

#include "ui/vurma1.h"

#include <cmath>

TControl* SlotsAndBalls[78];
TPoint PathPoints[120];

namespace {
constexpr int LeftCentreX = 165;
constexpr int RightCentreX = 347;
constexpr int CentreY = 243;
constexpr int Radius = 131;
// A position is the top-left corner of a 34 x 34 ball; the rings were laid out with 18.
constexpr int Offset = 18;

void BuildPath(int first, int centreX, int startAngle)
{
    int angle = startAngle;
    for (int n = 0; n < RingPathPoints; ++n) {
        angle = (angle + 354) % 360;
        PathPoints[first + n] = RingPoint(centreX, angle);
    }
}

// Creates slots 0..18 of a ring; slot 14 is a shared one, nudged by its correction.
void BuildSlots(TForm1& form, int first, int centreX, int firstAngle, int correction14)
{
    for (int k = 0; k < RingSlots - 1; ++k) {
        const TPoint p = RingPoint(centreX, (firstAngle - 18 * k + 360) % 360);
        auto* slot = new TControl(&form);
        slot->SetParent(&form);
        slot->SetLeft(p.x);
        if (k == 14)
            slot->SetLeft(slot->Left() + correction14);
        slot->SetTop(p.y);
        SlotsAndBalls[first + k] = slot;
    }
}
} // namespace

TPoint RingPoint(int centreX, int angle)
{
    // The layout was computed with pi to eight decimals and truncation toward zero.
    const double t = angle * 3.14159265 / 180;
    return {int32_t(Radius * std::cos(t) + centreX - Offset), int32_t(CentreY - Radius * std::sin(t) - Offset)};
}

void BuildBoardGeometry(TForm1& form)
{
    BuildPath(0, LeftCentreX, 303);
    BuildPath(RingPathPoints, RightCentreX, 123);
    BuildSlots(form, LeftSlots, LeftCentreX, 297, -1);
    BuildSlots(form, RightSlots, RightCentreX, 117, +1);
    SlotsAndBalls[LeftSlots + 19] = SlotsAndBalls[RightSlots + 14];
    SlotsAndBalls[RightSlots + 19] = SlotsAndBalls[LeftSlots + 14];
}
