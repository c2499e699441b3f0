// SPDX-License-Identifier: MIT
#include "records/timetext.h"

// Splits a count of seconds into hours, minutes and seconds, abbreviated here and spelled out in
// TimePhrase with endings chosen by number; seconds always appear here, so 60 ends in "1 мин. 0
// с.".
String FormatRecordTime(int32_t seconds)
{
    const int32_t h = seconds / 3600;
    const int32_t m = (seconds - 3600 * h) / 60;
    const int32_t s = seconds % 60;
    return (h ? std::to_string(h) + " ч." : "") + " " + (m ? std::to_string(m) + " мин." : "") + " "
        + std::to_string(s) + " с.";
}

namespace {

const char* HourEnding(int32_t h)
{
    // For 25, (25 - 1) % 10 is 4, giving "ов"; for 21 it is 0, which falls through to no ending.
    if ((h >= 5 && h <= 20) || (h - 1) % 10 >= 4)
        return "ов";
    if (h % 10 >= 2 && h % 10 <= 4)
        return "а";
    return "";
}

// Minutes and seconds decline alike: "минуту", "минуты", "минут".
const char* UnitEnding(int32_t n)
{
    // The range test keeps 12 to 14 out, so 12 gives "минут" while 22 gives "минуты".
    if ((n <= 4 || n > 20) && n % 10 >= 2 && n % 10 <= 4)
        return "ы";
    if (n % 10 == 1 && n != 11)
        return "у";
    return "";
}

} // namespace

String TimePhrase(int32_t seconds)
{
    const int32_t h = seconds / 3600;
    const int32_t m = (seconds - 3600 * h) / 60;
    const int32_t s = seconds - 3600 * h - 60 * m;
    String text = "Вы уложились за ";
    if (h != 0)
        text += std::to_string(h) + " час" + HourEnding(h);
    text += " ";
    if (m != 0)
        text += std::to_string(m) + " минут" + UnitEnding(m);
    text += " ";
    if (s != 0)
        text += std::to_string(s) + " секунд" + UnitEnding(s);
    return text;
}
