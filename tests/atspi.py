# SPDX-License-Identifier: MIT
"""Reads the running game as a screen reader does, over the AT-SPI bus: the ring buttons'
names and descriptions, the board's description, the focus as Tab moves it, and the
description again after F2 deals and after Space turns a ring. Then a game one turn from
solved (atspi_game) is won with Space: the name prompt and the records table are announced by
their titles, the name box is named by its label, and the table reads as a table of cells
under its headers. Then the program again in that folder: each panel screen is announced by
its title as it appears, or as it is retitled in place, and the table's cells follow the
records file. Prints what it heard and fails on anything missing or wrong.
Usage: atspi.py path/to/perekaten path/to/atspi_game"""

import os
import struct
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

RINGS = [
    ("Левое кольцо по часовой стрелке", "Повернуть левое кольцо на одну позицию по часовой стрелке"),
    ("Левое кольцо против часовой стрелки", "Повернуть левое кольцо на одну позицию против часовой стрелки"),
    ("Правое кольцо по часовой стрелке", "Повернуть правое кольцо на одну позицию по часовой стрелке"),
    ("Правое кольцо против часовой стрелки", "Повернуть правое кольцо на одну позицию против часовой стрелки"),
]
SOLVED = "На своих местах: зелёных 9 из 9, красных 10 из 10, жёлтых 9 из 9, синих 10 из 10"
failures = []
heard = []  # descriptions announced through change events


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


def pump(seconds, until=lambda: False):
    end = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while time.monotonic() < end and not until():
        while context.iteration(False):
            pass
        time.sleep(0.05)
    return until()


def walk(node, found):
    found.append(node)
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            walk(child, found)
    return found


def find_app():
    # The application node bears the program's file name; its main window, the title.
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is None:
            continue
        for k in range(app.get_child_count()):
            window = app.get_child_at_index(k)
            if window is not None and window.get_name() == "Перекатень":
                return app
    return None


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True, timeout=10)


def start(program, folder):
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    return subprocess.Popen([program], env=env, cwd=folder)


def board_and_buttons(program):
    game = start(program, tempfile.mkdtemp())
    try:
        pump(20, lambda: find_app() is not None)
        app = find_app()
        check(app is not None, "the application with the window Перекатень on the bus")
        if app is None:
            return
        print(f"application: {app.get_name()!r}, windows:",
              [app.get_child_at_index(k).get_name() for k in range(app.get_child_count())])
        pump(10, lambda: len([n for n in walk(app, []) if n.get_role() == Atspi.Role.PUSH_BUTTON]) >= 4)
        nodes = walk(app, [])
        buttons = {n.get_name(): n for n in nodes if n.get_role() == Atspi.Role.PUSH_BUTTON}
        for name, description in RINGS:
            button = buttons.get(name)
            said = button.get_description() if button else None
            print(f"button: {name!r} — {said!r}")
            check(said == description, f"button {name}")
        boards = [n for n in nodes if n.get_name() == "Игровое поле"]
        check(len(boards) == 1, "one board")
        if not boards:
            return
        board = boards[0]
        print(f"board ({board.get_role_name()}): {board.get_description()!r}")
        check(board.get_description() == SOLVED, "the board before a deal")

        def on_change(event):
            if event.source == board:
                heard.append(board.get_description())

        listener = Atspi.EventListener.new(on_change)
        listener.register("object:property-change:accessible-description")

        window = subprocess.run(["xdotool", "search", "--sync", "--name", "^Перекатень$"], capture_output=True,
                                text=True, check=True, timeout=20).stdout.split()[0]
        xdotool("windowfocus", "--sync", window)
        xdotool("key", "F2")
        check(pump(10, lambda: board.get_description() != SOLVED), "the board after F2")
        dealt = board.get_description()
        print(f"board after F2: {dealt!r}")

        focus = []
        for _ in range(5):
            xdotool("key", "Tab")
            pump(2, lambda: any(b.get_state_set().contains(Atspi.StateType.FOCUSED) for b in buttons.values()))
            pump(0.3)
            focused = [name for name, b in buttons.items() if b.get_state_set().contains(Atspi.StateType.FOCUSED)]
            focus.append(focused[0] if len(focused) == 1 else focused)
        print("focus through Tab:", focus)
        check(focus == [RINGS[0][0], RINGS[1][0], RINGS[2][0], RINGS[3][0], RINGS[0][0]], "the Tab order")

        xdotool("key", "space")  # the left ring, clockwise
        pump(5, lambda: board.get_description() != dealt)
        print(f"board after Space: {board.get_description()!r}")
        pump(1)
        print("heard through change events:", heard)
        check(dealt in heard, "the deal announced")
        listener.deregister("object:property-change:accessible-description")
    finally:
        game.terminate()
        game.wait(10)


TABLE_TITLE = "Таблица рекордов"
HEADERS = ["Место", "Имя", "Время"]


class Announcements:
    """The windows' activations and the names that change, as a screen reader hears them."""

    KINDS = ("window:activate", "object:property-change:accessible-name")

    def __init__(self):
        self.heard = []  # (event type, the source's role, the title or the new name)
        self.listener = Atspi.EventListener.new(self.on_event)
        for kind in self.KINDS:
            self.listener.register(kind)

    def on_event(self, event):
        said = event.any_data if isinstance(event.any_data, str) else event.source.get_name()
        self.heard.append((event.type, event.source.get_role(), said))

    def activated(self, title):
        return ("window:activate", Atspi.Role.FRAME, title) in self.heard

    def renamed(self, role, name):
        return ("object:property-change:accessible-name", role, name) in self.heard

    def close(self):
        for kind in self.KINDS:
            self.listener.deregister(kind)


def focus_main_window():
    window = subprocess.run(["xdotool", "search", "--sync", "--name", "^Перекатень$"], capture_output=True,
                            text=True, check=True, timeout=20).stdout.split()[0]
    xdotool("windowfocus", "--sync", window)


def active_frame(app):
    for k in range(app.get_child_count()):
        window = app.get_child_at_index(k)
        if window is not None and window.get_state_set().contains(Atspi.StateType.ACTIVE):
            return window
    return None


def focused(app):
    found = [n for n in walk(app, []) if n.get_state_set().contains(Atspi.StateType.FOCUSED)]
    return found[0] if len(found) == 1 else None


def records_table(app):
    tables = [n for n in walk(app, []) if n.get_role() == Atspi.Role.TABLE
              and n.get_state_set().contains(Atspi.StateType.SHOWING)]
    return tables[0] if len(tables) == 1 else None


def read_rows(table, rows):
    return [[table.get_accessible_at(row, col).get_name() for col in range(3)] for row in range(rows)]


def check_table(table, first_rows):
    """The table's shape, its headers and its first rows; each cell knows its place."""
    rows, cols = table.get_n_rows(), table.get_n_columns()
    headers = [table.get_column_header(col) for col in range(cols)]
    print(f"table: {rows} rows, {cols} columns, headers",
          [(h.get_role_name(), h.get_name()) if h else None for h in headers])
    check((rows, cols) == (10, 3), "ten rows of three columns")
    check([h.get_name() if h else None for h in headers] == HEADERS, "the column headers")
    check(all(h and h.get_role() == Atspi.Role.TABLE_COLUMN_HEADER for h in headers), "the headers' role")
    check([table.get_column_description(col) for col in range(cols)] == HEADERS, "the columns' descriptions")
    shown = read_rows(table, len(first_rows))
    print("rows:", shown)
    check(shown == first_rows, "the first rows")
    box = table.get_extents(Atspi.CoordType.SCREEN)
    for row in range(rows):
        for col in range(cols):
            cell = table.get_accessible_at(row, col)
            index = cell.get_index_in_parent()
            place = (table.get_row_at_index(index), table.get_column_at_index(index))
            check(cell.get_role() == Atspi.Role.TABLE_CELL and place == (row, col), f"cell {row}, {col} in its place")
            e = cell.get_extents(Atspi.CoordType.SCREEN)
            check(box.x <= e.x and e.x + e.width <= box.x + box.width and box.y <= e.y
                  and e.y + e.height <= box.y + box.height and e.width > 0 and e.height > 0,
                  f"cell {row}, {col} within the table")


def won_game(program, folder):
    """Wins atspi_game's game with Space on the focused ring button, names the winner from the
    keyboard and reads the table that follows."""
    game = start(program, folder)
    announcements = Announcements()
    try:
        check(pump(20, lambda: find_app() is not None), "atspi_game on the bus")
        app = find_app()
        if app is None:
            return
        focus_main_window()
        pump(10, lambda: focused(app) is not None)
        button = focused(app)
        print("focus at start:", button.get_name() if button else None)
        check(button is not None and button.get_name() == RINGS[0][0], "the focus on the left ring's clockwise button")
        xdotool("key", "space")
        check(pump(10, lambda: announcements.activated("Браво!")), "the name prompt announced")
        pump(5, lambda: focused(app) is not None and focused(app).get_role() == Atspi.Role.TEXT)
        box = focused(app)
        print(f"prompt's focus: {box.get_role_name() if box else None} {box.get_name() if box else None!r}")
        check(box is not None and box.get_role() == Atspi.Role.TEXT and box.get_name() == "Введите своё имя",
              "the name box focused and named by its label")

        xdotool("type", "Ivan")
        xdotool("key", "Tab")
        xdotool("key", "Return")
        check(pump(10, lambda: announcements.activated(TABLE_TITLE)), "the table announced after the prompt")
        frame = active_frame(app)
        check(frame is not None and frame.get_name() == TABLE_TITLE, "the active window titled as the table")
        pump(5, lambda: records_table(app) is not None)
        table = records_table(app)
        check(table is not None, "the records table on the panel")
        if table is not None:
            check_table(table, [["  1", "Ivan", " 1 мин. 15 с."], ["", "", ""]])
    finally:
        announcements.close()
        game.terminate()
        game.wait(10)


def record(name, seconds):
    # One entry of the records file: the name's length, 21 bytes of Windows-1251, 2 spare, the time.
    data = name.encode("cp1251")
    return bytes([len(data)]) + data.ljust(21, b"\0") + b"\0\0" + struct.pack("<i", seconds)


def panel_screens(program, folder):
    """Each of the panel's screens announced as it appears, from F1 and from the menu's items;
    the note retitles an open panel in place; the table's cells follow the records file."""
    game = start(program, folder)
    announcements = Announcements()
    try:
        check(pump(20, lambda: find_app() is not None), "the program on the bus")
        app = find_app()
        if app is None:
            return
        focus_main_window()
        items = {n.get_name(): n for n in walk(app, []) if n.get_role() == Atspi.Role.MENU_ITEM}

        xdotool("key", "F1")
        check(pump(10, lambda: announcements.activated("Помощь")), "help announced")
        items["Tolvirex"].do_action(0)  # laid out on the open panel
        check(pump(10, lambda: announcements.renamed(Atspi.Role.FRAME, "Tolvirex")), "the note's new title heard")
        for item, title in (("О программе", "О программе"), ("Рекорды", TABLE_TITLE)):
            items[item].do_action(0)
            check(pump(10, lambda: announcements.activated(title)), f"{title} announced")
            frame = active_frame(app)
            check(frame is not None and frame.get_name() == title, f"the active window titled {title}")
        print("heard of the windows:", [said for kind, role, said in announcements.heard
                                        if kind == "window:activate" or role == Atspi.Role.FRAME])

        table = records_table(app)
        check(table is not None, "the records table in the program")
        if table is None:
            return
        check_table(table, [["  1", "Ivan", " 1 мин. 15 с."]])
        # Another table in the file, the table shown again: a cell a screen reader has read
        # tells it of its new text.
        cell = table.get_accessible_at(0, 1)
        with open(os.path.join(folder, "vurma.rek"), "wb") as file:
            file.write(record("Oleg", 50) + record("Ivan", 75))
        items["Рекорды"].do_action(0)
        check(pump(10, lambda: announcements.renamed(Atspi.Role.TABLE_CELL, "Oleg")), "the changed cell heard")
        print("rows after the file changed:", read_rows(table, 2))
        check(cell.get_name() == "Oleg", "the cell read before reads anew")
        check(read_rows(table, 2) == [["  1", "Oleg", "  50 с."], ["  2", "Ivan", " 1 мин. 15 с."]], "the new table")
    finally:
        announcements.close()
        game.terminate()
        game.wait(10)


if __name__ == "__main__":
    board_and_buttons(sys.argv[1])
    played = tempfile.mkdtemp()
    won_game(sys.argv[2], played)
    panel_screens(sys.argv[1], played)
    sys.exit(1 if failures else 0)
