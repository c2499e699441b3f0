# SPDX-License-Identifier: MIT
"""Reads the running game as a screen reader does, over the AT-SPI bus: the ring buttons'
names and descriptions, the board's description, the focus as Tab moves it, and the
description again after F2 deals and after Space turns a ring. Prints what it heard and
fails on anything missing or wrong."""

import os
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


def main(program):
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    game = subprocess.Popen([program], env=env, cwd=tempfile.mkdtemp())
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


if __name__ == "__main__":
    main(sys.argv[1])
    sys.exit(1 if failures else 0)
