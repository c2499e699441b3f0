#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Plays the real page from outside, as a player in a browser would:
    page.py SITE
SITE (build-web) is served on the loopback address and opened in headless Chromium with the
page's calendar clock stopped at 1970-01-01 00:00:00 UTC, set before any script of the page
runs. It checks the window, the first deal after F2 read from what the board shows, a ring
turn, what a screen reader reads of the ring buttons and the board, the records table
loaded from the bytes the Windows program wrote and saved back unchanged, the game played to
its end with the ring buttons (its monotonic clock sped up) and the win stored among those
records, the panel sized by dragging its corner and moved by its caption, a start with no
network once the site has been visited, the win still there, and the page on a screen with
twice the pixels. Prints each step; exits 0 when all hold."""

import json
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from chromium import Browser  # noqa: E402
from run import serve  # noqa: E402
import solve  # noqa: E402

# The top-left corner of each slot's ball in the client area; slot 19 of each ring is the
# other ring's slot 14. The balls are 32 pixels across.
LEFT_RING = [(206, 341), (167, 354), (126, 354), (87, 341), (54, 317), (30, 284), (17, 245), (17, 204), (30, 165),
             (54, 132), (87, 108), (126, 95), (167, 95), (206, 108), (238, 132), (263, 165), (276, 204), (276, 245),
             (263, 284), (237, 317)]
RIGHT_RING = [(269, 108), (308, 95), (349, 95), (388, 108), (421, 132), (445, 165), (458, 204), (458, 245),
              (445, 284), (421, 317), (388, 341), (349, 354), (308, 354), (269, 341), (237, 317), (212, 284),
              (199, 245), (199, 204), (212, 165), (238, 132)]
# The first deal from calendar time 0: the ball on slots 0..18 of each ring; balls 0..8 are
# green, 9..18 red, 19..27 yellow, 28..37 blue.
FIRST_DEAL_LEFT = [4, 2, 14, 26, 0, 18, 24, 27, 30, 1, 33, 8, 5, 17, 11, 16, 15, 23, 31]
FIRST_DEAL_RIGHT = [28, 36, 12, 37, 7, 19, 35, 29, 32, 9, 34, 21, 3, 22, 20, 25, 6, 13, 10]
COLOURS = {"R": (210, 60, 54), "B": (40, 51, 119), "Y": (255, 238, 66), "G": (80, 188, 125)}
# Three records as the Windows program wrote them.
WINDOWS_TABLE = (
    b"\x03\x42\x6f\x62\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x05\x00\x00\x00"
    b"\x0c\xa8\xeb\xea\xe0\x20\xc8\xe2\xe0\xed\xee\xe2\xe0\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x4b\x00\x00\x00"
    b"\x08\xab\xa8\xe6\xbb\x20\xb9\x20\x32\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x4d\x0e\x00\x00")
assert len(WINDOWS_TABLE) == 3 * 28
RING_BUTTONS = ["Левое кольцо по часовой стрелке", "Левое кольцо против часовой стрелки",
                "Правое кольцо по часовой стрелке", "Правое кольцо против часовой стрелки"]

RING_MOVES = dict(zip("LlRr", RING_BUTTONS))  # solve.py's moves
# The board's description once every ball is on its place.
SOLVED = "На своих местах: зелёных 9 из 9, красных 10 из 10, жёлтых 9 из 9, синих 10 из 10"
WINNER = "Ёж Проверкин"

# Before the page's own scripts: the calendar stands at 0; the monotonic clock runs on, as
# fast as setClockSpeed says, and timers with it; the pictures the browser decodes are counted.
BEFORE_PAGE = """
(() => {
  const Real = Date;
  class Frozen extends Real {
    constructor(...args) { if (args.length) super(...args); else super(0); }
    static now() { return 0; }
  }
  globalThis.Date = Frozen;
  const real = performance.now.bind(performance), later = setTimeout;
  let base = 0, from = 0, speed = 1;
  performance.now = () => base + (real() - from) * speed;
  globalThis.setTimeout = (work, ms, ...rest) => later(work, (ms || 0) / speed, ...rest);
  globalThis.setClockSpeed = times => { base = performance.now(); from = real(); speed = times; };
  const decode = createImageBitmap;
  globalThis.decodes = 0;
  globalThis.createImageBitmap = (...args) => { ++globalThis.decodes; return decode(...args); };
})();
"""


def colour(ball):
    return "G" if ball < 9 else "R" if ball < 19 else "Y" if ball < 28 else "B"


def first_deal():
    left = [colour(b) for b in FIRST_DEAL_LEFT] + [colour(FIRST_DEAL_RIGHT[14])]
    right = [colour(b) for b in FIRST_DEAL_RIGHT] + [colour(FIRST_DEAL_LEFT[14])]
    return "".join(left), "".join(right)


failures = []


def check(what, ok, detail=""):
    print(("ok   " if ok else "FAIL ") + what + (f": {detail}" if detail and not ok else ""), flush=True)
    if not ok:
        failures.append(what)


class Game:
    def __init__(self, page):
        self.page = page

    def js(self, expression, timeout=30):
        return self.page.evaluate(expression, timeout)

    # The colour shown at the middle of each slot's ball, left ring then right, as one string
    # of 20 and one of 20 letters ("?" for none of the four).
    BOARD = f"""(() => {{
        const canvas = document.querySelector('.frame .client > canvas');
        const c = canvas.getContext('2d'), ratio = canvas.width / parseInt(canvas.style.width);
        const colours = {json.dumps(COLOURS)};
        const name = rgb => Object.keys(colours).find(key =>
            colours[key].reduce((sum, value, i) => sum + (value - rgb[i]) ** 2, 0) < 40 ** 2) || "?";
        return {json.dumps([LEFT_RING, RIGHT_RING])}.map(ring => ring.map(([x, y]) =>
            name(c.getImageData(Math.round((x + 16) * ratio), Math.round((y + 16) * ratio), 1, 1).data)).join(""));
    }})()"""

    def board(self):
        return tuple(self.js(self.BOARD))

    def turn(self, move, expected):
        """One ring turned with its button; true once the board shows what is expected and the
        move has ended (another click before would be a move nested in its last wait)."""
        self.click(f".frame .client > .button[aria-label=\"{RING_MOVES[move]}\"]")
        return self.js(f"""(async () => {{
            const expected = {json.dumps(list(expected))}, until = performance.now() + 200000;
            const later = ms => new Promise(resolve => setTimeout(resolve, ms));
            while (JSON.stringify({self.BOARD}) !== JSON.stringify(expected))
                if (performance.now() > until) return false; else await later(5);
            await later(150); // the move's last wait, 100 ms, and its end
            return true;
        }})()""")

    def key(self, key, code):
        self.js(f"document.activeElement.dispatchEvent(new KeyboardEvent('keydown', "
                f"{{key: {json.dumps(key)}, code: {json.dumps(code)}, bubbles: true, cancelable: true}}))")

    def click(self, selector, index=0):
        self.click_on(f"document.querySelectorAll({json.dumps(selector)})[{index}]")

    def click_on(self, element):
        """A click of the mouse in the middle of the element the expression gives."""
        box = self.js(f"(() => {{ const r = ({element}).getBoundingClientRect();"
                      f" return [r.left + r.width / 2, r.top + r.height / 2]; }})()")
        for kind in ("mousePressed", "mouseReleased"):
            self.page.send("Input.dispatchMouseEvent", {"type": kind, "x": box[0], "y": box[1], "button": "left",
                                                        "clickCount": 1})

    def show_records(self):
        self.click(".frame .menubar .slot > .item", 0)
        self.click(".frame .menubar .slot .menu .item", 1)  # Рекорды

    def records(self):
        """The records table's rows below its heading, each as its cells' texts."""
        return self.js("Array.from(document.querySelectorAll('.grid .row')).slice(1)"
                       ".map(r => Array.from(r.querySelectorAll('.cell')).map(c => c.textContent.trim()))"
                       ".filter(r => r.length > 2 && r[1])")

    def wait(self, condition, seconds=10):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if condition():
                return True
            time.sleep(0.1)
        return False


def accessible(page):
    """The accessibility tree's nodes: role, name, description and the element's DOM node."""
    page.send("Accessibility.enable")
    nodes = page.send("Accessibility.getFullAXTree")["nodes"]
    found = []
    for node in nodes:
        def value(key):
            return (node.get(key) or {}).get("value", "")
        found.append((value("role"), value("name"), value("description"), node.get("backendDOMNodeId")))
    return found


def main(site):
    server = serve(site)
    base = f"http://127.0.0.1:{server.server_address[1]}"
    downloads = tempfile.mkdtemp(prefix="page-downloads-")
    with Browser(1024, 800) as browser:
        page = browser.new_page()
        page.send("Page.addScriptToEvaluateOnNewDocument", {"source": BEFORE_PAGE})
        browser.send("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
        page.navigate(base + "/index.html")
        game = Game(page)

        check("the window is shown", game.wait(lambda: game.js(
            "!!document.querySelector('.frame:not([hidden]) .client > canvas') && document.title === 'Перекатень'")))
        size = game.js("(() => { const c = document.querySelector('.frame .client'); return [c.offsetWidth, c.offsetHeight]; })()")
        check("its client area is 513 by 460", size == [513, 460], str(size))
        place = game.js("(() => { const f = document.querySelector('.frame'); return [f.offsetLeft, f.offsetTop]; })()")
        check("it stands at 280, 135", place == [280, 135], str(place))
        check("the calendar clock stands at 0", game.js("Date.now()") == 0)
        faces = game.js("Array.from(document.fonts).filter(face => face.family.replace(/\"/g, '') === 'Liberation Sans')"
                        ".map(face => face.weight + ' ' + face.status)")
        check("the windows' face, plain and bold, is loaded", sorted(faces) == [
            "bold loaded", "normal loaded"], str(faces))
        check("and the site's own copy of it loads, for a system with none like it", game.js(
            "Promise.all(['Regular', 'Bold'].map(face => new FontFace('Probe ' + face, 'url(LiberationSans-' + face + '.ttf)')"
            ".load())).then(faces => faces.every(face => face.status === 'loaded'), () => false)"))

        game.js("document.querySelector('.frame').focus()")
        game.key("F2", "F2")
        expected = first_deal()
        check("F2 deals the first deal of time 0", game.wait(lambda: game.board() == expected),
              f"shown {game.board()}, expected {expected}")

        before = game.board()
        game.click(".frame .client > .button", 0)  # the left ring, clockwise
        turned = before[0][-1] + before[0][:-1]
        check("a click turns the left ring one step clockwise", game.wait(lambda: game.board()[0] == turned),
              f"shown {game.board()[0]}, expected {turned}")

        tree = accessible(page)
        names = [name for role, name, _, _ in tree if role == "button" and name in RING_BUTTONS]
        check("a screen reader reads the four ring buttons' names", sorted(names) == sorted(RING_BUTTONS), str(names))
        described = [(description, node) for _, name, description, node in tree if name == "Игровое поле"]
        check("and the board's description", bool(described) and described[0][0].startswith("На своих местах: зелёных")
              and described[0][0] != SOLVED, str(described))

        table = os.path.join(downloads, "windows.rek")
        with open(table, "wb") as out:
            out.write(WINDOWS_TABLE)
        document = page.send("DOM.getDocument")["root"]["nodeId"]
        loader = page.send("DOM.querySelector", {"nodeId": document, "selector": "#load-records"})["nodeId"]
        page.send("DOM.setFileInputFiles", {"nodeId": loader, "files": [table]})
        check("a records file loads", game.wait(lambda: game.js(
            "document.getElementById('records-status').textContent") == "Рекорды загружены."))
        game.show_records()
        game.wait(lambda: game.records())
        shown = game.records()
        names = [row[1] for row in shown if len(row) > 2]
        times = [row[2] for row in shown if len(row) > 2]
        check("the records table shows the loaded names and times",
              names == ["Bob", "Ёлка Иванова", "«Ёж» № 2"] and times == ["5 с.", "1 мин. 15 с.", "1 ч. 1 мин. 1 с."],
              str(shown))

        game.click("#save-records")
        saved = os.path.join(downloads, "vurma.rek")
        check("the table saves back as the same bytes", game.wait(
            lambda: os.path.exists(saved) and open(saved, "rb").read() == WINDOWS_TABLE))

        # The game played to its end: the board as it stands solved, move by move.
        left, right = game.board()
        board = left[:19] + right[:19]
        moves = solve.solve(board) if (left[19], right[19]) == (right[14], left[14]) else None
        check("the board read from the page is solvable", moves is not None, f"{left} {right}")
        game.js("setClockSpeed(20)")
        for move in moves or []:
            board = solve.play(board, move)
            shown = (board[:19] + board[33], board[19:] + board[14])
            if not game.turn(move, shown):
                check(f"move {move} shows the board expected", False, f"shown {game.board()}, expected {shown}")
                break
        game.js("setClockSpeed(1)")
        check(f"{len(moves or [])} moves solve the game: the panel asks for a name", game.wait(lambda: game.js(
            "Array.from(document.querySelectorAll('.frame .title')).some(t => t.textContent === 'Браво!')")))
        solved = [(description, node) for _, name, description, node in accessible(page) if name == "Игровое поле"]
        check("the board's description follows the moves, on the element a screen reader was on",
              bool(described) and solved == [(SOLVED, described[0][1])], f"{solved}, first {described}")
        game.js("document.querySelector('.frame .client > .edit').focus()")
        page.send("Input.insertText", {"text": WINNER})
        game.click_on("Array.from(document.querySelectorAll('.frame .client > .button'))"
                      ".find(b => b.textContent.trim() === 'OK')")
        won = game.wait(lambda: WINNER in [row[1] for row in game.records()])
        os.remove(saved)
        game.click("#save-records")
        stored = game.wait(lambda: os.path.exists(saved) and len(open(saved, "rb").read()) == 4 * 28)
        records = open(saved, "rb").read() if stored else b""
        entries = [records[i:i + 28] for i in range(0, len(records), 28)]
        winner = WINNER.encode("cp1251")
        entry = [e for e in entries if e[:1 + len(winner)] == bytes([len(winner)]) + winner]
        check("the win is stored among the three records, in Windows-1251, in order of time",
              len(entry) == 1 and entry[0][1 + len(winner):24] == bytes(23 - len(winner))
              and [e for e in entries if e not in entry] == [WINDOWS_TABLE[i:i + 28] for i in range(0, 84, 28)]
              and entries == sorted(entries, key=lambda e: int.from_bytes(e[24:], "little")), records.hex())
        check("and shown in the records table", won and [row[1] for row in game.records()] == [
            e[1:1 + e[0]].decode("cp1251") for e in entries], str(game.records()))

        # The panel is sized by dragging its corner, and a screen chosen gives it its size back;
        # it moves by its caption.
        panel = "document.querySelector('.frame.sizeable')"
        size = f"(() => {{ const c = {panel}.querySelector('.client'); return [c.offsetWidth, c.offsetHeight]; }})()"
        shown = game.js(size)
        corner = game.js(f"(() => {{ const r = {panel}.getBoundingClientRect(); return [r.right - 2, r.bottom - 2]; }})()")

        def drag(start, dx, dy):
            for kind, x, y in (("mousePressed", 0, 0), ("mouseMoved", dx // 2, dy // 2), ("mouseMoved", dx, dy),
                               ("mouseReleased", dx, dy)):
                page.send("Input.dispatchMouseEvent", {"type": kind, "x": start[0] + x, "y": start[1] + y,
                                                       "button": "left", "buttons": 0 if kind == "mouseReleased" else 1,
                                                       "clickCount": 1})
        drag(corner, 40, 30)
        check("the panel's corner dragged 40 by 30 makes its client area that much larger",
              game.js(size) == [shown[0] + 40, shown[1] + 30], f"{shown} -> {game.js(size)}")
        game.show_records()
        check("and the records screen gives it its size back", game.wait(lambda: game.js(size) == shown),
              f"{game.js(size)}, expected {shown}")
        place = f"[{panel}.offsetLeft, {panel}.offsetTop]"
        before = game.js(place)
        caption = game.js(f"(() => {{ const r = {panel}.querySelector('.caption').getBoundingClientRect();"
                          f" return [r.left + r.width / 2, r.top + r.height / 2]; }})()")
        drag(caption, 30, 20)
        check("and dragged by its caption it moves with the pointer", game.js(place) == [before[0] + 30, before[1] + 20],
              f"{before} -> {game.js(place)}")

        # Every file kept: the page starts again with no network.
        check("the service worker keeps the site", game.wait(lambda: game.js(
            "navigator.serviceWorker.ready.then(r => !!r.active && !!navigator.serviceWorker.controller)"), 20))
        page.send("Network.enable")
        page.send("Network.emulateNetworkConditions", {"offline": True, "latency": 0, "downloadThroughput": -1,
                                                       "uploadThroughput": -1})
        page.navigate(base + "/index.html")
        check("with no network the page starts again", game.wait(lambda: game.js(
            "!!document.querySelector('.frame:not([hidden]) .client > canvas')")))
        game.show_records()
        check("and the win is still in the records", game.wait(
            lambda: WINNER in [row[1] for row in game.records()]), str(game.records()))

        # A screen with two pixels to the page's: the canvas takes twice the pixels, drawn from
        # the twins of the eight pictures that have one, decoded only now.
        decodes = game.js("decodes")
        page.send("Emulation.setDeviceMetricsOverride", {"width": 1024, "height": 800, "deviceScaleFactor": 2,
                                                         "mobile": False})
        canvas = "document.querySelector('.frame .client > canvas').width"
        page.send("Page.captureScreenshot")  # headless, a frame drawn for the change; a screen draws its own
        check("at twice the pixels the board is drawn anew from the pictures' twins, decoded then",
              game.wait(lambda: game.js(canvas) == 2 * 513 and game.js("decodes") == decodes + 8),
              f"canvas {game.js(canvas)} pixels wide, {game.js('decodes') - decodes} pictures decoded")
        glyphs = game.js("Array.from(document.querySelectorAll('.frame .client > .button[aria-label] .glyph')).map(g => g.width)")
        check("and the ring buttons' arrows too", glyphs == [64] * 4, str(glyphs))
        solved = (solve.SOLVED[:19] + solve.SOLVED[33], solve.SOLVED[19:] + solve.SOLVED[14])
        check("and shows the solved board", game.board() == solved, f"{game.board()}")

        errors = [text for kind, text in page.console if kind in ("error", "exception")]
        check("the page reported no error", not errors, str(errors))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
