// SPDX-License-Identifier: MIT
#pragma once
// Times in words, as the records table and the winning message show them.

#include "forms/system.h"

#include <cstdint>

// "1 ч. 1 мин. 1 с."; a zero hour or minute part leaves its blank behind.
String FormatRecordTime(int32_t seconds);

// "Вы уложились за 2 часа 22 минуты 11 секунд"; zero parts are left out, their blanks kept.
String TimePhrase(int32_t seconds);
