// SPDX-License-Identifier: MIT
#include "board/play.h"

#include "forms/system.h"

namespace {
uint64_t state;
}

void SeedRandom()
{
    // A 32-bit linear congruential step on the calendar time; the high half starts at 0.
    state = uint32_t(CalendarTime() * 22695477u + 1u);
}

int32_t NextRandom()
{
    constexpr uint64_t Multiplier = 346ull << 32 | 20021u;
    state = state * Multiplier + 1;
    return int32_t(state >> 32 & 0x7FFFFFFF);
}

int32_t RandomBelow(int32_t n)
{
    if (n == 0)
        return 0;
    return NextRandom() % n;
}
