#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs a test program of the page in headless Chromium, as CTest runs the others:
    run.py SITE PROGRAM.js [ARGUMENTS...]
SITE is the built site (build-web), served on the loopback address; the program's output comes
here, and its exit code is this script's. The page asks through the binding formsDriver for
what only the browser running it can give (forms/web/testing.cpp): the screen's pixels, and
another copy of the program, which is the same test program in a second tab of the same
browser, sharing its storage and its locks as two copies of a desktop program share a disk.
The copy's standard input is read from this server, its output goes to the tab that
started it."""

import base64
import functools
import http.server
import json
import os
import sys
import threading
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from chromium import Browser, Page  # noqa: E402


class Copy:
    """A copy's standard input, waiting to be read by its tab."""

    def __init__(self):
        self.input = []
        self.closed = False  # the starter's end of the pipe is gone
        self.ready = threading.Condition()

    def give(self, c):
        with self.ready:
            self.input.append(c)
            self.ready.notify_all()

    def close(self):
        with self.ready:
            self.closed = True
            self.ready.notify_all()

    def take(self):
        with self.ready:
            self.ready.wait_for(lambda: self.input or self.closed)
            return self.input.pop(0) if self.input else None


copies = {}  # a copy's number -> Copy

# The screen the pages are shown on (WEB_DEVICE): a desktop's by default, one with two device
# pixels to the page's pixel, or a phone's.
DEVICE = os.environ.get("WEB_DEVICE", "")
DEVICES = {
    "2x": {"width": 1280, "height": 1024, "deviceScaleFactor": 2, "mobile": False},
    "phone": {"width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True},
}


class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def do_GET(self):
        url = urllib.parse.urlparse(self.path)
        if url.path == "/stdin":  # a copy's next byte, or nothing at its end; waits for it
            copy = copies.get(urllib.parse.parse_qs(url.query)["copy"][0])
            c = copy.take() if copy else None
            body = b"" if c is None else str(c).encode()
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
        elif url.path == "/crash":  # never answered: the tab is closed meanwhile
            time.sleep(3600)
        else:
            super().do_GET()


def serve(site):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, directory=site))
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


class Run:
    def __init__(self, browser, base, program):
        self.browser, self.base, self.program = browser, base, program
        self.pages = {}  # session -> (Page, the copy's number or None, the starter's Page)
        self.printed = {}
        self.clients = {}  # a copy's session -> its identity among the holders of locks

    def open(self, arguments, copy=None, task="", folder="", starter=None):
        query = [("program", "/" + self.program)] + [("arg", a) for a in arguments]
        if copy is not None:
            query += [("copy", copy), ("task", task), ("folder", folder)]
        target = self.browser.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self.browser.send("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        page = Page(self.browser, target, session)
        page.send("Runtime.addBinding", {"name": "formsDriver"})
        if DEVICE in DEVICES:
            page.send("Emulation.setDeviceMetricsOverride", DEVICES[DEVICE])
        self.pages[session] = (page, copy, starter)
        self.printed[session] = 0
        page.send("Page.navigate", {"url": f"{self.base}/tests/web/test.html?{urllib.parse.urlencode(query)}"})
        return page

    def end_copy(self, session, code):
        """The copy's tab closed and its locks given back before its starter hears of its end."""
        page, copy, starter = self.pages.pop(session)
        copies[copy].close()
        self.browser.send("Target.closeTarget", {"targetId": page.target})
        client = self.clients.pop(session, None)
        if client:
            gone = f"navigator.locks.query().then(q => !q.held.some(l => l.clientId === {json.dumps(client)}))"
            if not starter.wait_for(gone, timeout=10):
                print(f"run.py: copy {copy} still holds locks after its tab was closed", flush=True)
        starter.send("Runtime.evaluate", {"expression": f"page.copyEnded({json.dumps(copy)}, {code})"})

    def console(self):
        """The first page's output printed; an uncaught exception of any page ends the run."""
        for session, (page, copy, _) in list(self.pages.items()):
            page._collect()
            for kind, text in page.console[self.printed[session]:]:
                # An exit thrown through the program's stack (ExitStatus) is how it ends.
                if kind == "exception" and "ExitStatus" not in text:
                    print(f"run.py: uncaught{' in copy ' + copy if copy else ''}: {text}", flush=True)
                    return False
                if kind != "exception":
                    print(text if copy is None else f"[copy {copy}] {text}", flush=True)
            self.printed[session] = len(page.console)
        return True

    def serve(self, limit):
        """The first page's exit code, once its program has ended."""
        deadline = time.monotonic() + limit
        while True:
            try:
                call = self.browser.wait_event("Runtime.bindingCalled", timeout=0.2)
            except TimeoutError:
                call = None
            if not self.console():
                return 1
            if not call:
                if time.monotonic() > deadline:
                    print(f"run.py: {self.program} did not end within {limit} s", flush=True)
                    return 1
                continue
            session = call["_session"]
            if session not in self.pages:
                continue  # a tab being closed
            page, copy, starter = self.pages[session]
            request = json.loads(call["payload"])
            what = request["what"]
            if what == "exit" and copy is None:
                if request.get("why"):
                    print(f"run.py: aborted: {request['why']}", flush=True)
                return request["code"]
            if what in ("exit", "crash"):  # a copy's end; a crash is reported as -1
                self.end_copy(session, request["code"] if what == "exit" else -1)
            elif what == "client":
                self.clients[session] = request["client"]
            elif what == "out":
                starter.send("Runtime.evaluate", {"expression": f"page.copyOutput({json.dumps(copy)}, {request['c']})"})
            elif what == "copy":
                copies[str(request["id"])] = Copy()
                self.open(request["args"], str(request["id"]), request["task"], request["folder"], page)
            elif what == "send":
                copies[str(request["id"])].give(request["c"])
            elif what == "kill":
                for s, (_, c, _) in list(self.pages.items()):
                    if c == str(request["id"]):
                        self.end_copy(s, -1)
            elif what == "save":  # a window's picture, as a PNG file
                clip = {"x": request["left"], "y": request["top"], "width": request["width"],
                        "height": request["height"], "scale": 1}
                png = page.send("Page.captureScreenshot", {"format": "png", "clip": clip})["data"]
                with open(os.path.splitext(request["file"])[0] + ".png", "wb") as out:
                    out.write(base64.b64decode(png))
                page.send("Runtime.evaluate", {"expression": f"page.saveWaiting[{request['id']}](true)"})
            elif what == "screenshot":
                clip = {"x": request["left"], "y": request["top"], "width": request["width"],
                        "height": request["height"], "scale": 1}
                png = page.send("Page.captureScreenshot", {"format": "png", "clip": clip})["data"]
                page.send("Runtime.evaluate", {"expression": f"page.shotWaiting[{request['id']}]({json.dumps(png)})"})


def run(site, program, arguments, limit=280):
    server = serve(site)
    with Browser(1280, 1024) as browser:
        test = Run(browser, f"http://127.0.0.1:{server.server_address[1]}", program)
        test.open(arguments)
        return test.serve(limit)


if __name__ == "__main__":
    limit = int(os.environ.get("WEB_TEST_LIMIT", "280"))  # seconds
    sys.exit(run(sys.argv[1], sys.argv[2], sys.argv[3:], limit))
