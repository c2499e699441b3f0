// SPDX-License-Identifier: MIT
// The page's timers against its monotonic clock, which the test holds where it wants it: the
// browser may wake the page long after a period has come, and every period still counts.

#include "forms/forms.h"
#include "forms/peer.h"

#include <doctest.h>
#include <emscripten.h>

#include <string>

namespace {

// performance.now() as the test sets it, until the clock is let go.
EM_JS(void, SetPageClock, (double ms), {
    performance.realNow = performance.realNow || performance.now;
    performance.now = () => ms;
});
EM_JS(void, FreePageClock, (), { performance.now = performance.realNow; });

// A clock the test moves, from 1000 ms, and what the timers' calls saw.
struct HeldClock {
    HeldClock() { Set(0); }
    ~HeldClock() { FreePageClock(); }
    void Set(double ms) { SetPageClock(1000 + ms); }
    // The clock at ms, and the timers due called as the message loop calls them.
    void Wake(double ms)
    {
        Set(ms);
        Application->ProcessMessages();
    }
    std::string calls;
};

} // namespace

TEST_CASE_FIXTURE(HeldClock, "a page woken late calls a timer once for each period it missed, and keeps its phase")
{
    TTimer timer(nullptr);
    timer.SetInterval(100);
    timer.OnTimer = [this](TObject*) { calls += 'a'; };
    Wake(99);
    CHECK(calls.empty());
    Wake(550); // 5.5 periods
    CHECK(calls == "aaaaa");
    Wake(599);
    CHECK(calls == "aaaaa");
    Wake(600);
    CHECK(calls == "aaaaaa");
    // Switched off and on, it starts a new period.
    timer.SetEnabled(false);
    timer.SetEnabled(true);
    Wake(699);
    CHECK(calls == "aaaaaa");
    Wake(700);
    CHECK(calls == "aaaaaaa");
}

TEST_CASE_FIXTURE(HeldClock, "the periods missed come in the order they came, and end with the timer")
{
    TTimer a(nullptr), b(nullptr);
    a.SetInterval(100);
    b.SetInterval(250);
    a.OnTimer = [this](TObject*) { calls += 'a'; };
    b.OnTimer = [&](TObject*) {
        calls += 'b';
        if (calls.size() > 5)
            a.SetEnabled(false); // as the game's end stops its clock
    };
    Wake(1000);
    // a at 100, 200, 300, 400, 500, ...; b at 250, 500, 750, 1000; a none after b's second.
    CHECK(calls == "aabaaab" "bb");
}
