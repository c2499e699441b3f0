#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Measures the page in headless Chromium, side by side with a bare page that shows the board
picture under a menu bar in a window of the same size:
    bench/web.py [RUNS]        (default 9; needs a built build-web/)
For each run, in a fresh profile: the time from navigation to the window drawn (and to the
program's main, once its module is fetched, compiled and made ready), the bytes
transferred on the first visit (as sent, compressed where the server compresses, and as
files) and on a second visit in the same profile, and the page's memory. Then, in the game:
the CPU time of one ring turn, and of three idle seconds with the clock running and without a
game. The site is served by a local server that compresses as a static host does (gzip)."""

import functools
import gzip
import http.server
import io
import os
import shutil
import statistics
import sys
import tempfile
import threading
import time

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(root, "tests", "web"))
from chromium import Browser  # noqa: E402

BARE = """<!doctype html>
<html lang="ru"><head><meta charset="utf-8"><title>Reference</title>
<style>
  body { margin: 0; background: #008080; font: 11px "Liberation Sans", Arial, sans-serif; }
  .frame { position: absolute; left: 280px; top: 135px; padding: 3px; background: #c0c0c0; border: 1px solid #000; }
  .caption { height: 18px; background: #000080; color: #fff; font-weight: bold; }
  .menubar { height: 20px; display: flex; gap: 12px; padding: 0 6px; align-items: center; }
  .client { position: relative; width: 513px; height: 460px; background: #81c3e3; }
  .client img { position: absolute; left: 8px; top: 76px; }
</style></head>
<body><div class="frame"><div class="caption">Reference</div>
<div class="menubar" role="menubar"><span role="menuitem">Игра</span><span role="menuitem">?</span></div>
<div class="client"><img src="board.jpg" width="497" height="329" alt=""></div></div></body></html>
"""

# Before the page's scripts: the moment the window is first drawn, in the page's clock.
WATCH = """
(() => {
  const drawn = () => {
    const canvas = document.querySelector('.frame:not([hidden]) .client > canvas');
    if (canvas && canvas.width) {
      const pixel = canvas.getContext('2d').getImageData(canvas.width / 2, canvas.height / 2, 1, 1).data;
      return pixel[3] > 0;
    }
    const image = document.querySelector('.client img');
    return !!image && image.complete && image.naturalWidth > 0;
  };
  const look = () => drawn() ? requestAnimationFrame(() => { window.drawnAt = performance.now(); }) : requestAnimationFrame(look);
  requestAnimationFrame(look);
  // The moment the program's main begins: the module fetched, compiled and made ready.
  let module;
  Object.defineProperty(window, "Module", {configurable: true, get: () => module, set: value => {
    module = value;
    if (!module.onRuntimeInitialized)
      module.onRuntimeInitialized = () => { window.mainAt = performance.now(); };
  }});
})();
"""


@functools.lru_cache(maxsize=None)
def compressed(path, stamp):
    with open(path, "rb") as f:
        return gzip.compress(f.read(), 9)


class Handler(http.server.SimpleHTTPRequestHandler):
    """Files as a static host serves them: compressed when the browser accepts it, each file
    compressed once (a host keeps the compressed copy), not on every request."""

    def log_message(self, *args):
        pass

    def send_head(self):
        path = self.translate_path(self.path.split("?")[0])
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        if not os.path.isfile(path) or "gzip" not in self.headers.get("Accept-Encoding", ""):
            return super().send_head()
        body = compressed(path, os.stat(path).st_mtime_ns)
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        return io.BytesIO(body)


Handler.extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map, **{".wasm": "application/wasm",
                                                                                       ".webmanifest": "application/manifest+json"})


def serve(folder):
    for name in os.listdir(folder):  # compressed before the first visit, as a host has them
        path = os.path.join(folder, name)
        if os.path.isfile(path):
            compressed(path, os.stat(path).st_mtime_ns)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return f"http://127.0.0.1:{server.server_address[1]}"


def visit(page, url):
    """Navigation to the window drawn, ms; bytes sent and bytes of files, from the network;
    navigation to the program's main, ms (none on the bare page)."""
    page.browser.events.clear()
    page.send("Network.enable")
    page.navigate(url)
    deadline = time.monotonic() + 30
    drawn = None
    while drawn is None and time.monotonic() < deadline:
        drawn = page.evaluate("window.drawnAt === undefined ? null : window.drawnAt")  # from the navigation's start
        time.sleep(0.02)
    main = page.evaluate("window.mainAt === undefined ? null : window.mainAt")
    time.sleep(1)  # what the page fetches after it is drawn (the service worker's copies)
    page.send("Runtime.evaluate", {"expression": "0"})
    sent = files = 0
    from_network = set()
    for method, params, session in page.browser.events:
        if session != page.session:
            continue
        if method == "Network.responseReceived" and not params["response"].get("fromServiceWorker") \
                and not params["response"].get("fromDiskCache"):
            from_network.add(params["requestId"])
        if method == "Network.loadingFinished" and params["requestId"] in from_network:
            sent += params["encodedDataLength"]
        if method == "Network.dataReceived" and params["requestId"] in from_network:
            files += params["dataLength"]
    return drawn, sent, files, main


def memory(page):
    metrics = {m["name"]: m["value"] for m in page.send("Performance.getMetrics")["metrics"]}
    wasm = page.evaluate("typeof HEAP8 === 'undefined' ? 0 : HEAP8.length")
    return metrics["JSHeapUsedSize"] / 1024, wasm / 1024


def cpu(page):
    metrics = {m["name"]: m["value"] for m in page.send("Performance.getMetrics")["metrics"]}
    return metrics["TaskDuration"] * 1000  # ms of the page's main thread


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else float("nan")


def main(runs):
    site = os.path.join(root, "build-web")
    bare = tempfile.mkdtemp(prefix="bare-page-")
    with open(os.path.join(bare, "index.html"), "w") as f:
        f.write(BARE)
    shutil.copy(os.path.join(root, "assets", "board.jpg"), bare)
    game_url, bare_url = serve(site) + "/index.html", serve(bare) + "/index.html"
    results = {"game": [], "bare": []}
    for _ in range(runs):
        for name, url in (("game", game_url), ("bare", bare_url)):
            with Browser(1024, 800) as browser:
                page = browser.new_page()
                page.send("Page.addScriptToEvaluateOnNewDocument", {"source": WATCH})
                page.send("Performance.enable")
                first = visit(page, url)
                heap, wasm = memory(page)
                second = visit(page, url)
                results[name].append((first, second, heap, wasm))
    print(f"{runs} runs each, median")
    print(f"{'':44} {'game':>12} {'bare page':>12}")
    rows = [("window drawn after navigation, ms", lambda r: r[0][0]),
            ("first visit, bytes sent (compressed)", lambda r: r[0][1]),
            ("first visit, bytes of files", lambda r: r[0][2]),
            ("second visit, bytes from the network", lambda r: r[1][1]),
            ("second visit, window drawn, ms", lambda r: r[1][0]),
            ("first visit, program's main begins, ms", lambda r: r[0][3]),
            ("second visit, program's main begins, ms", lambda r: r[1][3]),
            ("JavaScript heap used, KiB", lambda r: r[2]),
            ("WebAssembly memory, KiB", lambda r: r[3])]
    for label, value in rows:
        print(f"{label:44} {median([value(r) for r in results['game']]):12.1f} {median([value(r) for r in results['bare']]):12.1f}")
    game_drawn = median([r[0][0] for r in results["game"]])
    bare_drawn = median([r[0][0] for r in results["bare"]])
    print(f"window drawn, game/bare: {game_drawn / bare_drawn:.2f} (budget 1.5)")
    print("program's main begins / bare page drawn, each run's own: "
          + ", ".join(f"{g[0][3] / b[0][0]:.2f}" for g, b in zip(results["game"], results["bare"])))

    with Browser(1024, 800) as browser:
        page = browser.new_page()
        page.send("Performance.enable")
        page.send("Page.addScriptToEvaluateOnNewDocument", {"source": SLICES})
        page.navigate(game_url)
        page.wait_for("!!document.querySelector('.frame:not([hidden]) .client > canvas')")
        time.sleep(1)
        for game in (False, True):
            if game:
                page.evaluate("document.querySelector('.frame').focus(); document.querySelector('.frame')"
                              ".dispatchEvent(new KeyboardEvent('keydown', {key: 'F2', code: 'F2', bubbles: true}))")
                time.sleep(1.5)
            before = cpu(page), page.evaluate("programTime")
            idle = trace(page, lambda: time.sleep(3))
            print(f"idle, {'clock running' if game else 'no game'}, 3 s: {cpu(page) - before[0]:.1f} ms of the page's"
                  f" thread, {page.evaluate('programTime') - before[1]:.2f} ms of it the program's;"
                  f" {idle['tasks']} tasks, {idle['program']} of them the program's")
        button = page.evaluate("(() => { const r = document.querySelector('.frame .client > .button')"
                               ".getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; })()")
        turns, own = [], []
        for _ in range(20):
            before = cpu(page), page.evaluate("programTime")
            for kind in ("mousePressed", "mouseReleased"):
                page.send("Input.dispatchMouseEvent", {"type": kind, "x": button[0], "y": button[1], "button": "left",
                                                       "clickCount": 1})
            time.sleep(0.6)  # a turn's three frames, 100 ms apart, and what follows them
            turns.append(cpu(page) - before[0])
            own.append(page.evaluate("programTime") - before[1])
        print(f"one ring turn, clicked with the mouse (median of 20): {median(turns):.1f} ms of the page's thread"
              f" ({min(turns):.1f}-{max(turns):.1f}), {median(own):.2f} ms of it the program's"
              f" ({min(own):.2f}-{max(own):.2f}); a clock tick in some")


# Before the page's scripts: the time the program runs on the page's thread, from each return
# of its wait (page.sleep) to its next wait, its drawing calls included.
SLICES = """
(() => {
  let page, resumed = null;
  window.programTime = 0;
  Object.defineProperty(window, "page", {configurable: true, get: () => page, set: value => {
    page = value;
    const sleep = page.sleep;
    page.sleep = ms => {
      if (resumed !== null)
        window.programTime += performance.now() - resumed;
      resumed = null;
      return sleep(ms).then(() => { resumed = performance.now(); });
    };
  }});
})();
"""


def trace(page, action):
    """The tasks on the page's thread while the action ran: how many, and how many of them ran
    the page's script (a timer or an event of the program's)."""
    browser = page.browser
    browser.send("Tracing.start", {"traceConfig": {"includedCategories": ["toplevel", "devtools.timeline", "v8"]},
                                   "transferMode": "ReportEvents"}, page.session)
    action()
    browser.send("Tracing.end", None, page.session)
    events = [e for method, params, _ in browser.events if method == "Tracing.dataCollected" for e in params["value"]]
    browser.events[:] = [e for e in browser.events if e[0] != "Tracing.dataCollected"]
    while True:
        message = browser._read_message(60)
        if message.get("method") == "Tracing.dataCollected":
            events += message["params"]["value"]
        elif message.get("method") == "Tracing.tracingComplete":
            break
    main = {(e["pid"], e["tid"]) for e in events if e.get("name") == "thread_name"
            and e["args"]["name"] == "CrRendererMain"}
    spans = sorted((e for e in events if e.get("ph") == "X" and "dur" in e and (e["pid"], e["tid"]) in main),
                   key=lambda e: e["ts"])
    tasks = [e for e in spans if e["name"] == "ThreadControllerImpl::RunTask"]
    scripted = {id(task) for task in tasks for e in spans
                if e["name"] in ("v8.callFunction", "FunctionCall", "TimerFire")
                and task["ts"] <= e["ts"] < task["ts"] + task["dur"]}
    return {"tasks": len(tasks), "program": len(scripted)}


if __name__ == "__main__":
    main(int(sys.argv[1]) if len(sys.argv) > 1 else 9)
