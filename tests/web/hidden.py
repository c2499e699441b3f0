#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The game's clock while its page is in a background tab:
    hidden.py SITE [SECONDS]
The real page (as page.py plays it, its calendar clock at 0) deals a game and plays it to one
move from its end with its monotonic clock sped up; then another tab comes in front of it for
SECONDS (62) of real time, with its own clock at the real speed, while the browser keeps it
hidden and runs its timers at most once a second. Shown again, the last move ends the game.
The time stored with the name is the time the page's clock counted from the deal to the end,
to within a second. Prints each step and the times; exits 0 when all hold."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from chromium import Browser  # noqa: E402
from page import BEFORE_PAGE, Game, check, failures, first_deal  # noqa: E402
from run import serve  # noqa: E402
import solve  # noqa: E402

WINNER = "Фоновый"

# Counts the page's wake-ups from a chain of 10 ms timeouts: a hundred a second in front, at
# most one a second in a throttled background tab.
PROBE = "globalThis.wakes = 0; (function probe() { ++globalThis.wakes; setTimeout(probe, 10); })();"

# The page's clock when the panel asks for the name, the moment the game ends.
WATCH_END = """globalThis.ended = null;
new MutationObserver(() => {
    if (ended === null && Array.from(document.querySelectorAll('.frame .title')).some(t => t.textContent === 'Браво!'))
        ended = performance.now();
}).observe(document.body, {subtree: true, childList: true, characterData: true, attributes: true});"""

# The time of the records file's first entry, read from the page's storage.
STORED_TIME = """storage.load('/vurma.rek').then(b => b && b.length >= 28
    ? new DataView(b.buffer, b.byteOffset).getInt32(24, true) : null)"""


def main(site, hidden):
    server = serve(site)
    base = f"http://127.0.0.1:{server.server_address[1]}"
    with Browser(1024, 800) as browser:
        page = browser.new_page()
        page.send("Page.addScriptToEvaluateOnNewDocument", {"source": BEFORE_PAGE})
        page.navigate(base + "/index.html")
        game = Game(page)
        check("the window is shown", game.wait(lambda: game.js(
            "!!document.querySelector('.frame:not([hidden]) .client > canvas')")))

        game.js("document.querySelector('.frame').focus()")
        game.key("F2", "F2")
        dealt = game.js("performance.now()")
        expected = first_deal()
        check("F2 deals the first deal of time 0", game.wait(lambda: game.board() == expected), str(game.board()))
        left, right = expected
        board = left[:19] + right[:19]
        moves = solve.solve(board)
        game.js("setClockSpeed(20)")
        for move in moves[:-1]:
            board = solve.play(board, move)
            if not game.turn(move, (board[:19] + board[33], board[19:] + board[14])):
                check(f"move {move} shows the board expected", False, str(game.board()))
                return 1
        game.js("setClockSpeed(1)")

        game.js(PROBE)
        front = browser.new_page()
        front.navigate("about:blank")
        started = time.monotonic()
        check("with another tab in front the game's page is hidden",
              game.js("document.visibilityState") == "hidden" and front.evaluate("document.visibilityState") == "visible")
        wakes = game.js("wakes")
        time.sleep(hidden)
        rate = (game.js("wakes") - wakes) / (time.monotonic() - started)
        check("and the browser throttles its timers to at most one wake-up a second", rate <= 1.2, f"{rate:.1f} a second")
        browser.send("Target.closeTarget", {"targetId": front.target})
        check("the tab in front closed, the game's page is shown again",
              page.wait_for("document.visibilityState === 'visible'", 10))
        hidden = time.monotonic() - started

        game.js(WATCH_END)
        board = solve.play(board, moves[-1])
        check("the last move solves the game", game.turn(moves[-1], (board[:19] + board[33], board[19:] + board[14])))
        check("the panel asks for a name", game.wait(lambda: game.js("ended !== null")))
        counted = (game.js("ended") - dealt) / 1000
        game.js("document.querySelector('.frame .client > .edit').focus()")
        page.send("Input.insertText", {"text": WINNER})
        game.click_on("Array.from(document.querySelectorAll('.frame .client > .button'))"
                      ".find(b => b.textContent.trim() === 'OK')")
        game.wait(lambda: game.js(STORED_TIME) is not None)
        stored = game.js(STORED_TIME)
        print(f"hidden {hidden:.1f} s of real time; the page's clock from the deal to the end {counted:.1f} s;"
              f" stored {stored} s", flush=True)
        check("the stored time is the page's clock's to within a second",
              stored is not None and abs(stored - counted) <= 1, f"stored {stored} s, counted {counted:.1f} s")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], float(sys.argv[2]) if len(sys.argv) > 2 else 62))
