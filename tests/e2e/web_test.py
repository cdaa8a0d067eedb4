#!/usr/bin/env python3
"""End-to-end check of the browser build in a real browser: the site built by scripts/build-web, served by
scripts/serve-web on 127.0.0.1, played in headless Chromium with a phone's screen and touch, driven through
its DevTools protocol.

The server sends the precompressed twins with the right headers, and listens on IPv6 too. The splash's bar
moves at once; the menu draws (its pixels are the game's); sideways the page asks to rotate the phone; the
first tap starts the sound and asks for persistent storage; a tap on PLAY starts the first stage, the
browser's back gesture returns to the menu, and back twice in a row stays on the page; a mouse click on PLAY
starts the stage again, taps drop objects until the stage is complete, and after a reload with no network
(the service worker serves the game) the stored progress is still there; a damaged store is moved aside and
the game starts afresh. A full device is shown to the player until a save lands. Two tabs: the second waits
behind a notice, and the game handed back and forth, played, closed and reloaded loses no progress. A new
build deployed with files dated in the past reaches the player within two launches, whole. The first visit
on a slow phone link (1.6 Mbit/s, 150 ms) is measured: bytes on the wire, when the bar moves, the first frame.
Screenshots of each step and the page's console are kept in $ISLE_ARTIFACTS; the figures are printed and
kept in web-figures.json there.

Exits 77 (skipped, with the reason) when the web tool chain or the browser is not installed.
"""

import base64
import functools
import gzip
import hashlib
import http.server
import json
import os
import re
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SITE = os.path.join(ROOT, "build", "web")
SKIP = 77
# A phone held upright (CSS pixels) and its pixel density.
WIDTH, HEIGHT, DENSITY = 390, 844, 2
DATA = "/libsdl/Islestack/Islestack"
SERVE_WEB = os.path.join(ROOT, "scripts", "serve-web")
# The slow phone link of the first-visit figure: 1.6 Mbit/s down, 0.75 up, 150 ms each way.
SLOW = {"offline": False, "latency": 150, "downloadThroughput": 1.6e6 / 8, "uploadThroughput": 0.75e6 / 8}
FIRST_VISIT_FILES = ("index.html", "islestack.js", "islestack.wasm", "islestack.data")


class Failure(Exception):
    pass


def log(text):
    print("web-e2e: " + text, flush=True)


# --- PNG pixels -----------------------------------------------------------------------------------------
def decode_png(data):
    """(width, height, rows of (r, g, b) tuples) of an 8-bit RGB or RGBA PNG, as the browser writes them."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise Failure("a screenshot is not a PNG")
    pos, idat, width, height, kind = 8, b"", 0, 0, 0
    while pos < len(data):
        n, tag = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if tag == b"IHDR":
            width, height, depth, kind, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or kind not in (2, 6) or interlace:
                raise Failure(f"a screenshot has a PNG layout this test does not read ({depth}, {kind})")
        elif tag == b"IDAT":
            idat += body
    channels = 4 if kind == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind_of_filter = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind_of_filter == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind_of_filter == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind_of_filter == 3:
                line[i] = (line[i] + ((left + up) >> 1)) & 0xFF
            elif kind_of_filter == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def colours(image):
    """Distinct colours, with the low bits dropped so that dithering and smoothing do not count."""
    return len({(r >> 3, g >> 3, b >> 3) for row in image[2] for (r, g, b) in row})


def find_play_button(image):
    """The centre of PLAY, the big orange button, in CSS pixels: where the menu's orange pixels gather
    below the island (the first area's badge is orange too, far above it)."""
    width, height, rows = image
    points = [(x, y) for y, row in enumerate(rows) if y > height // 2 for x, (r, g, b) in enumerate(row)
              if r > 220 and 120 < g < 190 and b < 90]
    if len(points) < 20:
        raise Failure("no PLAY button on the menu")
    cx = sum(p[0] for p in points) / len(points)
    cy = sum(p[1] for p in points) / len(points)
    return cx * WIDTH / width, cy * HEIGHT / height


def changed_fraction(a, b):
    """The share of pixels that differ clearly between two images of one size."""
    changed = total = 0
    for row_a, row_b in zip(a[2], b[2]):
        for p, q in zip(row_a, row_b):
            total += 1
            changed += max(abs(p[i] - q[i]) for i in range(3)) > 24
    return changed / max(total, 1)


# --- the parts ------------------------------------------------------------------------------------------
class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm",
                      ".webmanifest": "application/manifest+json", ".js": "text/javascript"}

    def log_message(self, *args):
        pass


def serve(site):
    handler = functools.partial(QuietHandler, directory=site)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def start_serve_web(site, log_path, host=None):
    """scripts/serve-web on a free port; returns (process, the lines it printed first, port)."""
    env = {**os.environ, "ISLE_WEB_SITE": site}
    if host:
        env["ISLE_WEB_HOST"] = host
    out = open(log_path, "w")
    process = subprocess.Popen([sys.executable, SERVE_WEB, "0"], env=env, stdout=out, stderr=subprocess.STDOUT)
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        with open(log_path) as f:
            text = f.read()
        match = re.search(r"^serve-web: http://\S+:(\d+)/ \(Ctrl-C", text, re.M)
        if match:
            time.sleep(0.3)  # the network lines come right after
            with open(log_path) as f:
                lines = [line for line in f.read().splitlines() if line.startswith("serve-web:")]
            return process, lines, int(match.group(1))
        if process.poll() is not None:
            raise Failure(f"scripts/serve-web exited with status {process.returncode}: {text}")
        time.sleep(0.1)
    process.kill()
    raise Failure("scripts/serve-web printed no address within 20 s")


def stop(process):
    process.terminate()
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        process.kill()


def game_urls(site):
    """The addresses the page asks for the game's files by (they name their content)."""
    with open(os.path.join(site, "index.html")) as f:
        page = f.read()
    urls = {}
    for name in ("islestack.js", "islestack.wasm", "islestack.data"):
        match = re.search(re.escape(name) + r"\?v=[0-9a-f]{16}", page)
        if not match:
            raise Failure(f"index.html does not ask for {name} by a versioned address")
        urls[name] = match.group(0)
    return urls


def check_serving(site, work, figures):
    """serve-web sends each large file as its brotli or gzip twin when the browser takes it, with the
    original's type, Vary and the cache rule of its kind; and it listens on IPv6 as well as IPv4."""
    process, _, port = start_serve_web(site, os.path.join(work, "serve-web.log"))
    try:
        urls = game_urls(site)
        cases = [("index.html", "index.html", "text/html", "no-cache")] + [
            (urls[name], name, kind, "immutable") for name, kind in
            (("islestack.wasm", "application/wasm"), ("islestack.js", "text/javascript"),
             ("islestack.data", "application/octet-stream"))]
        for path, name, kind, cache in cases:
            with open(os.path.join(site, name), "rb") as f:
                original = f.read()
            for accept, encoding, suffix in (("gzip, deflate, br", "br", ".br"), ("gzip", "gzip", ".gz"),
                                             ("identity", None, "")):
                request = urllib.request.Request(f"http://127.0.0.1:{port}/{path}",
                                                 headers={"Accept-Encoding": accept})
                with urllib.request.urlopen(request, timeout=10) as answer:
                    body, headers = answer.read(), answer.headers
                if headers.get("Content-Encoding") != encoding:
                    raise Failure(f"{path} for '{accept}' came as {headers.get('Content-Encoding')}, not {encoding}")
                if not (headers.get("Content-Type") or "").startswith(kind):
                    raise Failure(f"{path} came as {headers.get('Content-Type')}, not {kind}")
                if cache not in (headers.get("Cache-Control") or ""):
                    raise Failure(f"{path} came with Cache-Control '{headers.get('Cache-Control')}', not {cache}")
                if encoding:
                    with open(os.path.join(site, name + suffix), "rb") as f:
                        twin = f.read()
                    if body != twin or "Accept-Encoding" not in (headers.get("Vary") or ""):
                        raise Failure(f"{path} for '{accept}' was not its {suffix} twin with Vary")
                    if encoding == "gzip" and gzip.decompress(body) != original:
                        raise Failure(f"{name}.gz is not {name}")
                elif body != original:
                    raise Failure(f"{path} with no encoding was not the file itself")
            figures.setdefault("brotli_bytes", {})[name] = os.path.getsize(os.path.join(site, name + ".br"))
    finally:
        stop(process)
    log("serve-web sends the .br and .gz twins with their encoding, type, Vary and cache rule")

    # Every address printed is one a browser can open (an IPv6 one in brackets), and IPv6 is listened on.
    process, lines, port = start_serve_web(site, os.path.join(work, "serve-web-all.log"), host="0.0.0.0")
    try:
        for line in lines:
            address = re.search(r"http://\S+", line).group(0)
            if not re.fullmatch(r"http://(\[[0-9a-fA-F:.%a-z0-9]+\]|[0-9.]+|[A-Za-z0-9.-]+):\d+/", address):
                raise Failure(f"serve-web printed an address a browser cannot open: {address}")
        reached = []
        for family, host in ((socket.AF_INET, "127.0.0.1"), (socket.AF_INET6, "::1")):
            try:
                with socket.socket(family, socket.SOCK_STREAM) as s:
                    s.settimeout(5)
                    s.connect((host, port))
                    s.sendall(b"GET /index.html HTTP/1.0\r\n\r\n")
                    reached.append(s.recv(12).startswith(b"HTTP/1.0 200"))
            except OSError as error:
                if family == socket.AF_INET6 and not socket.has_ipv6:
                    continue
                raise Failure(f"serve-web on 0.0.0.0 is not reachable on {host}: {error}")
        if not all(reached):
            raise Failure("serve-web on 0.0.0.0 did not answer on both IPv4 and IPv6")
    finally:
        stop(process)
    log(f"serve-web on 0.0.0.0 answers on IPv4 and IPv6 and prints {len(lines)} openable addresses")


def start_browser(chromium, profile, log_file, pinned_to=None):
    """Headless Chromium with SwiftShader's WebGL 2 and a DevTools port; `pinned_to` (taskset's list of
    cores) keeps it and every process it starts on those cores."""
    flags = [
        "--headless", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--no-first-run",
        "--no-default-browser-check", "--disable-background-networking", "--disable-component-update",
        "--disable-sync", "--disable-extensions", "--mute-audio",
        f"--user-data-dir={profile}", "--remote-debugging-port=0", "--remote-debugging-address=127.0.0.1",
        f"--window-size={WIDTH},{HEIGHT}", "about:blank",
    ]
    # The browser's sandbox cannot run as root; anyone else keeps it.
    if os.geteuid() == 0:
        flags.insert(0, "--no-sandbox")
    command = (["taskset", "-c", pinned_to] if pinned_to else []) + [chromium]
    browser = subprocess.Popen(command + flags, stdout=log_file, stderr=subprocess.STDOUT)
    port_file = os.path.join(profile, "DevToolsActivePort")
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        if browser.poll() is not None:
            raise Failure(f"the browser exited at once with status {browser.returncode}")
        if os.path.exists(port_file):
            with open(port_file) as f:
                first = f.readline().strip()
            if first:
                return browser, int(first)
        time.sleep(0.1)
    raise Failure("the browser did not open its DevTools port within 60 s")


class Game:
    """The page with the game, seen through the DevTools protocol."""

    def __init__(self, page, url, artifacts, density=DENSITY):
        self.page, self.url, self.artifacts, self.density = page, url, artifacts, density
        self.earlier = []
        page.send("Runtime.enable")
        page.send("Page.enable")
        page.send("Emulation.setDeviceMetricsOverride", width=WIDTH, height=HEIGHT, deviceScaleFactor=density,
                  mobile=True, screenOrientation={"type": "portraitPrimary", "angle": 0})
        page.send("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)

    def wait_for(self, expression, seconds, what):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            try:
                value = self.page.evaluate(expression)
            except RuntimeError as error:
                # Asked while the page is between two documents (just after a reload): ask the next one.
                if "navigated" not in str(error) and "context" not in str(error):
                    raise
                value = None
            if value:
                return value
            self.page.pump(0.25)
        raise Failure(f"{what} within {seconds} s")

    def load(self, reload=False):
        # Each load's console is checked on its own; the artifact keeps them all.
        self.earlier += ["--- " + line for line in self.page.console_lines()] + ["=== next load"]
        self.page.events.clear()
        # A mark on the old document, so that only the new one's first frame counts.
        self.page.evaluate("window.isleOldDocument = true")
        if reload:
            self.page.send("Page.reload", ignoreCache=False)
        else:
            self.page.send("Page.navigate", url=self.url)
        self.wait_for("!window.isleOldDocument && typeof Module === 'object' && Module.isleFirstFrameAt !== undefined",
                      180, "the game did not draw its first frame")

    def shot(self, name):
        """Saves a screenshot as an artifact and returns its pixels, at a quarter of the CSS size (enough
        to tell screens apart, and quick to read)."""
        data = self.page.send("Page.captureScreenshot", format="png")["data"]
        png = base64.b64decode(data)
        with open(os.path.join(self.artifacts, name + ".png"), "wb") as f:
            f.write(png)
        small = self.page.send("Page.captureScreenshot", format="png", clip={
            "x": 0, "y": 0, "width": WIDTH, "height": HEIGHT, "scale": 0.25 / self.density})["data"]
        return decode_png(base64.b64decode(small))

    def tap(self, x, y):
        point = [{"x": x, "y": y, "radiusX": 4, "radiusY": 4, "force": 1, "id": 0}]
        self.page.send("Input.dispatchTouchEvent", type="touchStart", touchPoints=point)
        self.page.pump(0.08)
        self.page.send("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def click(self, x, y):
        for kind in ("mousePressed", "mouseReleased"):
            self.page.send("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", clickCount=1)
            self.page.pump(0.08)

    def file(self, name):
        """A file of the game's data folder, or None."""
        return self.page.evaluate(
            f"(() => {{ try {{ return new TextDecoder().decode(FS.readFile('{DATA}/{name}')); }}"
            f" catch (e) {{ return null; }} }})()")

    def console(self):
        return self.page.console_lines()

    def tap_element(self, selector):
        """A tap on the middle of a page element (the page's own controls, over the game)."""
        box = self.page.evaluate(f"(() => {{ const r = document.querySelector('{selector}').getBoundingClientRect();"
                                 f" return [r.x + r.width / 2, r.y + r.height / 2]; }})()")
        self.tap(*box)

    def shown(self, selector):
        return self.page.evaluate(f"(() => {{ const e = document.querySelector('{selector}');"
                                  f" return !!e && getComputedStyle(e).display !== 'none'; }})()")

    def orient(self, landscape):
        width, height = (HEIGHT, WIDTH) if landscape else (WIDTH, HEIGHT)
        self.page.send("Emulation.setDeviceMetricsOverride", width=width, height=height,
                       deviceScaleFactor=self.density, mobile=True,
                       screenOrientation={"type": "landscapePrimary" if landscape else "portraitPrimary",
                                          "angle": 90 if landscape else 0})

    def play_stage(self):
        """From the menu: PLAY, then drops until a stage is complete and stored. Returns the taps."""
        menu = self.shot("stage-menu")
        before = (self.file("analytics.jsonl") or "").count('"Complete Level"')
        self.tap(*find_play_button(menu))
        self.page.pump(2.0)
        for taps in range(1, 31):
            synced = self.page.evaluate("Module.isleSyncedAt || 0")
            self.tap(WIDTH / 2, HEIGHT / 2)
            self.page.pump(3.0)
            if (self.file("analytics.jsonl") or "").count('"Complete Level"') > before:
                self.wait_for(f"(Module.isleSyncedAt || 0) > {synced}", 15, "the stage was not stored")
                # Past the stage's end, to the menu again.
                self.page.evaluate("history.back()")
                self.page.pump(2.0)
                return taps
        raise Failure("30 taps did not complete a stage")

    def progress(self):
        """The last "Setting progress to A / S" the game logged, as "A / S"."""
        lines = [line for line in self.console() if line.startswith("Setting progress to ")]
        return lines[-1][len("Setting progress to "):] if lines else None


# The one warning left to the browser's sound: SDL's Web Audio output is a ScriptProcessorNode.
KNOWN_BROWSER_WARNINGS = ("The ScriptProcessorNode is deprecated",)


def browser_warnings(events):
    """The warnings and errors the browser itself logged (WebGL, autoplay, deprecations), and the page's
    console warnings and errors, but the known one."""
    found = []
    for e in events:
        if e["method"] == "Log.entryAdded" and e["params"]["entry"]["level"] in ("warning", "error"):
            found.append(e["params"]["entry"]["text"])
        elif e["method"] == "Runtime.consoleAPICalled" and e["params"]["type"] in ("warning", "error"):
            found.append(" ".join(str(a.get("value", a.get("description", ""))) for a in e["params"]["args"]))
    return [text for text in found if not any(known in text for known in KNOWN_BROWSER_WARNINGS)]


def site_size(site):
    sizes = {name: os.path.getsize(os.path.join(site, name)) for name in sorted(os.listdir(site))}
    compressed = {}
    for name in ("islestack.wasm", "islestack.js", "islestack.data"):
        with open(os.path.join(site, name), "rb") as f:
            compressed[name] = len(zlib.compress(f.read(), 6))
    return sizes, compressed


def device_full(game):
    """IndexedDB refusing a save for want of room is shown as a full device until a save succeeds. (The
    browser's own quota override leaves this browser's quota as it is, so IndexedDB is made to refuse
    each write with the browser's QuotaExceededError, as it does when the device is full.)"""
    game.page.evaluate("window.isleRealPut = IDBObjectStore.prototype.put;"
                       "IDBObjectStore.prototype.put = function () {"
                       " throw new DOMException('The quota has been exceeded.', 'QuotaExceededError'); }; true")
    try:
        synced = game.page.evaluate("Module.isleSyncedAt || 0")
        game.page.evaluate(f"FS.writeFile('{DATA}/big.bin', new Uint8Array(200000)); Module.isleSyncFiles(); true")
        game.wait_for(f"(Module.isleSyncedAt || 0) > {synced}", 10, "the save to a full device did not finish")
        text = game.page.evaluate("document.getElementById('notice').innerText")
        if not game.shown("#notice") or text != "Progress could not be saved: the device is full":
            raise Failure(f"a save to a full device was not shown to the player ({text!r})")
        game.shot("6-device-full")
    finally:
        game.page.evaluate("IDBObjectStore.prototype.put = window.isleRealPut; true")
    synced = game.page.evaluate("Module.isleSyncedAt || 0")
    game.page.evaluate(f"FS.unlink('{DATA}/big.bin'); Module.isleSyncFiles(); true")
    game.wait_for(f"(Module.isleSyncedAt || 0) > {synced}", 10, "the save after room was made did not finish")
    if game.shown("#notice"):
        raise Failure("the full-device notice stayed after a save succeeded")
    log("a save refused for want of room is shown as a full device until a save lands")


def wire_bytes(events):
    """Bytes on the wire of the page's finished downloads, from the Network events."""
    return sum(e["params"].get("encodedDataLength", 0) for e in events if e["method"] == "Network.loadingFinished")


def slow_first_visit(chromium, work, url, artifacts, figures):
    """The first visit of a phone on a slow link, in a browser of its own (nothing cached): the bytes on
    the wire, when the splash's bar first moves, and when the first frame is drawn."""
    browser_log = open(os.path.join(artifacts, "browser-slow.log"), "w")
    browser, port = start_browser(chromium, os.path.join(work, "profile-slow"), browser_log)
    try:
        page = cdp.open_page(port)
        game = Game(page, url, artifacts)
        page.send("Network.enable")
        page.send("Network.emulateNetworkConditions", **SLOW)
        started = time.monotonic()
        page.send("Page.navigate", url=url)
        game.wait_for("typeof Module === 'object' && Module.isleProgressShare > 0", 30, "the bar did not move")
        page.pump(max(0.0, 2.5 - (time.monotonic() - started)))
        early = page.evaluate("Module.isleProgressShare")
        game.shot("0-splash")
        page.pump(1.0)
        later = page.evaluate("Module.isleProgressShare")
        if not later > early:
            raise Failure(f"the splash's bar stood still on the slow link ({early:.2f}, then {later:.2f})")
        game.wait_for("Module.isleFirstFrameAt !== undefined", 120, "the game did not draw on the slow link")
        figures["slow_link"] = {
            "progress_moved_ms": round(page.evaluate("Module.isleProgressAt")),
            "page_arrived_ms": round(page.evaluate("Module.islePageArrivedAt")),
            "first_frame_ms": round(page.evaluate("Module.isleFirstFrameAt")),
            "wire_bytes": wire_bytes(page.events),
            "encodings": sorted({next((v for k, v in e["params"]["response"]["headers"].items()
                                       if k.lower() == "content-encoding"), "none")
                                 for e in page.events if e["method"] == "Network.responseReceived"
                                 and "islestack." in e["params"]["response"]["url"]})}
        log(f"slow link first visit: {figures['slow_link']}")
        if figures["slow_link"]["encodings"] != ["br"]:
            raise Failure(f"the game's files did not come brotli-compressed: {figures['slow_link']['encodings']}")
        page.close()
    finally:
        browser.terminate()
        try:
            browser.wait(10)
        except subprocess.TimeoutExpired:
            browser.kill()
        browser_log.close()


def fake_build(site, into, build, days_ago):
    """A copy of the site as another build would be: its page and script carry the build's name, the page
    and the worker ask for the changed script by its new address, the worker has its own build id; every
    file is dated `days_ago` days back, as a host's copy may be (the browser then keeps them as fresh)."""
    shutil.copytree(site, into, ignore=shutil.ignore_patterns("*.br", "*.gz"))
    old = game_urls(into)["islestack.js"]
    with open(os.path.join(into, "islestack.js"), "a") as f:
        f.write(f"\nwindow.isleScriptBuild = '{build}';\n")
    with open(os.path.join(into, "islestack.js"), "rb") as f:
        new = "islestack.js?v=" + hashlib.sha256(f.read()).hexdigest()[:16]
    for name, extra in (("index.html", f"<script>window.islePageBuild = '{build}';</script>\n</body>"),
                        ("service-worker.js", None)):
        with open(os.path.join(into, name)) as f:
            text = f.read().replace(old, new)
        if extra:
            text = text.replace("</body>", extra)
        else:
            text = re.sub(r"const BUILD_ID = '([0-9a-f]+)'", lambda m: f"const BUILD_ID = '{m.group(1)}{build}'", text)
        with open(os.path.join(into, name), "w") as f:
            f.write(text)
    stamp = time.time() - days_ago * 86400
    for name in os.listdir(into):
        os.utime(os.path.join(into, name), (stamp, stamp))


def update_arrives(game, work, figures):
    """Build A is visited; build B is deployed with files dated further back than A's, on a host that sends
    no cache headers; B's page and script together must run within two launches, and the running game
    is never switched under the player."""
    a, b = os.path.join(work, "build-a"), os.path.join(work, "build-b")
    fake_build(SITE, a, "A", 300)
    fake_build(SITE, b, "B", 400)
    deployed = {"site": a}
    handler = lambda *args, **kwargs: QuietHandler(*args, directory=deployed["site"], **kwargs)  # noqa: E731
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = f"http://127.0.0.1:{server.server_address[1]}/index.html"
    try:
        game.url = url
        game.page.send("Page.bringToFront")
        game.load()
        game.wait_for("navigator.serviceWorker.controller !== null", 30, "the worker did not take build A's page")
        game.load()
        builds = game.page.evaluate("[window.islePageBuild, window.isleScriptBuild]")
        if builds != ["A", "A"]:
            raise Failure(f"build A ran as {builds}")
        # The deploy comes once this launch's worker is settled (its last check of the host is done).
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline and not game.page.evaluate(
                "navigator.serviceWorker.getRegistration().then(r => !!r && !r.installing && !r.waiting"
                " && r.active.scriptURL.endsWith('A'))", await_promise=True):
            game.page.pump(0.5)
        game.page.pump(2.0)
        deployed["site"] = b
        seen = []
        for launch in range(1, 4):
            game.load()
            game.page.evaluate("window.isleSameDocument = true")
            builds = game.page.evaluate("[window.islePageBuild, window.isleScriptBuild]")
            seen.append("".join(builds))
            if builds[0] != builds[1]:
                raise Failure(f"launch {launch} after the deploy mixed two builds: page {builds[0]}, script {builds[1]}")
            if builds == ["B", "B"]:
                break
            # The new worker stores build B meanwhile; the running game stays as it is. A player's next launch
            # comes long after; the test waits until B's worker has stored everything and taken over (its store
            # exists from the first file it asks for, so seeing the store alone raced the install).
            deadline = time.monotonic() + 60
            while time.monotonic() < deadline and not game.page.evaluate(
                    "navigator.serviceWorker.getRegistration().then(r => !!r && !r.installing && !r.waiting"
                    " && !!r.active && r.active.state === 'activated' && r.active.scriptURL.endsWith('B'))",
                    await_promise=True):
                game.page.pump(0.5)
            game.page.pump(1.0)
            if not game.page.evaluate("window.isleSameDocument === true"):
                raise Failure("the new build replaced the running game under the player")
        figures["update_launches"] = len(seen)
        log(f"after the deploy the launches ran builds {seen}")
        if seen[-1] != "BB" or len(seen) > 2:
            raise Failure(f"build B did not arrive within two launches: {seen}")
    finally:
        server.shutdown()
        server.server_close()


def two_tabs(chromium_port, url, artifacts, figures, without_locks=False):
    """One origin, two tabs: the second waits behind the notice and writes nothing; the game handed over,
    played, handed back, closed and reloaded in turn keeps every stage either tab completed. Also in a
    browser without Web Locks, where the tabs agree over a BroadcastChannel."""
    # (A tab in the background draws nothing: the one being played is brought to the front each time.)
    def open_tab():
        tab = Game(cdp.open_page(chromium_port), url, artifacts)
        if without_locks:
            tab.page.send("Page.addScriptToEvaluateOnNewDocument", source="delete Navigator.prototype.locks;")
        return tab
    first = open_tab()
    first.page.send("Page.bringToFront")
    second = None
    try:
        first.load()
        first.page.pump(2.0)
        if first.progress() != "0 / 0":
            raise Failure(f"the first tab did not start as a new player ({first.progress()})")
        second = open_tab()
        first.page.send("Page.bringToFront")
        second.page.send("Page.navigate", url=url)
        second.wait_for("typeof Module === 'object' && Module.isleWaiting === true", 60,
                        "the second tab did not wait behind the other")
        second.page.pump(1.0)
        if without_locks and first.page.evaluate("'locks' in navigator"):
            raise Failure("the tab still had Web Locks")
        second.shot("tabs-1-second-tab" + ("-channel" if without_locks else ""))
        if not second.shown("#other-tab") or "Islestack is open in another tab" not in second.page.evaluate(
                "document.getElementById('other-tab').innerText"):
            raise Failure("the second tab did not say the game is open in another tab")
        if second.page.evaluate("Module.isleFirstFrameAt !== undefined"):
            raise Failure("the second tab started a game of its own")

        # The first tab plays a stage; the second takes over and sees it.
        first.page.send("Page.bringToFront")
        first.play_stage()
        second.page.send("Page.bringToFront")
        second.tap_element("#play-here")
        second.wait_for("Module.isleFirstFrameAt !== undefined", 60, "the second tab did not start after PLAY HERE")
        second.page.pump(2.0)
        if second.progress() != "0 / 1":
            raise Failure(f"the second tab did not find the first tab's stage ({second.progress()})")
        if not first.page.evaluate("Module.isleHandedOver === true") or not first.shown("#other-tab"):
            raise Failure("the first tab did not stop and say the game is open in another tab")
        # Taps on the tab that gave the game away reach nothing.
        first.page.send("Page.bringToFront")
        for _ in range(3):
            first.tap(WIDTH / 2, HEIGHT * 0.77)
            first.page.pump(0.5)

        second.page.send("Page.bringToFront")
        second.play_stage()
        # Back to the first tab: it starts again from the store, with both stages.
        first.page.send("Page.bringToFront")
        first.page.evaluate("window.isleOldDocument = true")
        first.tap_element("#play-here")
        first.wait_for("!window.isleOldDocument && typeof Module === 'object' && Module.isleFirstFrameAt !== undefined",
                       60, "the first tab did not start again after PLAY HERE")
        first.page.pump(2.0)
        if first.progress() != "0 / 2":
            raise Failure(f"the first tab lost the second tab's stage ({first.progress()})")
        if not second.shown("#other-tab"):
            raise Failure("the second tab did not stop when the first took the game back")
        # The second tab closes; the first, reloaded, still has both stages.
        second.page.send("Page.close")
        first.load(reload=True)
        first.page.pump(2.0)
        if first.progress() != "0 / 2":
            raise Failure(f"after the other tab closed and a reload the progress was {first.progress()}")
        figures["two_tabs" + ("_channel" if without_locks else "")] = \
            "play, hand over, play, hand back, close, reload: 0 / 2 kept"
        log(f"two tabs{' (no Web Locks)' if without_locks else ''}: the second waited; handed over and back,"
            " closed and reloaded, both stages were kept")
    finally:
        with open(os.path.join(artifacts, "console-tabs" + ("-channel" if without_locks else "") + ".log"), "w") as f:
            f.write("\n".join(["--- first"] + first.earlier + first.console() + ["--- second"] +
                               (second.earlier + second.console() if second else [])) + "\n")
        first.page.close()


def run(artifacts, work):
    sizes, compressed = site_size(SITE)
    figures = {"bytes": sizes, "gzip_bytes": compressed,
               "download_bytes": sum(sizes[n] for n in FIRST_VISIT_FILES)}
    check_serving(SITE, work, figures)
    figures["brotli_first_visit_bytes"] = sum(os.path.getsize(os.path.join(SITE, n + ".br")) for n in FIRST_VISIT_FILES)
    chromium = shutil.which("chromium")
    serving, _, serving_port = start_serve_web(SITE, os.path.join(work, "serve-web-main.log"))
    slow_first_visit(chromium, work, f"http://127.0.0.1:{serving_port}/index.html", artifacts, figures)
    if figures["slow_link"]["wire_bytes"] > 1.3e6:
        raise Failure(f"the first visit took {figures['slow_link']['wire_bytes']} bytes on the wire")

    server = serve(SITE)
    url = f"http://127.0.0.1:{server.server_address[1]}/index.html"
    browser_log = open(os.path.join(artifacts, "browser.log"), "w")
    browser, port = start_browser(chromium, os.path.join(work, "profile"), browser_log)
    game = None
    try:
        game = Game(cdp.open_page(port), f"http://127.0.0.1:{serving_port}/index.html", artifacts)
        # 1. The menu draws; the bar moved at once.
        game.page.send("Network.enable")
        game.page.send("Log.enable")
        game.load()
        figures["first_frame_ms"] = round(game.page.evaluate("Module.isleFirstFrameAt"))
        figures["game_started_ms"] = round(game.page.evaluate("Module.isleStartedAt"))
        figures["progress_moved_ms"] = round(game.page.evaluate("Module.isleProgressAt"))
        figures["page_arrived_ms"] = round(game.page.evaluate("Module.islePageArrivedAt"))
        figures["local_wire_bytes"] = wire_bytes(game.page.events)
        game.page.pump(3.0)
        if game.shown("#splash") or game.shown("#rotate"):
            raise Failure("the splash or the rotate hint still covers the menu")
        warnings = browser_warnings(game.page.events)
        if warnings:
            raise Failure(f"the load wrote warnings on the console: {warnings[:3]}")
        menu = game.shot("1-menu")
        n = colours(menu)
        log(f"menu drawn {figures['first_frame_ms']} ms after the page was opened; {n} colours")
        if n < 40:
            raise Failure(f"the menu has only {n} colours")
        if not any("Setting progress to 0 / 0" in line for line in game.console()):
            raise Failure("the game did not say it showed the menu of a new player")
        # SwiftShader behind the browser's generic renderer name is still a software rasteriser, which pays
        # for every sample: the edge filter and the smaller shadow map, not the GPU's multisampling.
        quality = [line for line in game.console() if line.startswith("Quality 1 smooths edges with")]
        if not quality or "edge filter" not in quality[0] or "SwiftShader" not in quality[0]:
            raise Failure(f"SwiftShader was not taken for a software rasteriser: {quality}")
        webgl = game.page.evaluate(
            "(() => { const c = document.createElement('canvas').getContext('webgl2');"
            " return c ? c.getParameter(c.VERSION) + ' / ' + c.getParameter(c.RENDERER) : null; })()")
        figures["webgl"] = webgl
        figures["menu_frames"] = game.page.evaluate("Module.isleFrameFigures(5)", await_promise=True)
        log(f"menu frames: {figures['menu_frames']}")

        # A phone turned sideways is asked to turn back; upright again, the game shows.
        game.orient(landscape=True)
        game.page.pump(1.0)
        game.shot("1-landscape")
        if not game.shown("#rotate"):
            raise Failure("sideways the page did not ask to rotate the phone")
        game.orient(landscape=False)
        game.page.pump(1.0)
        if game.shown("#rotate"):
            raise Failure("upright the rotate hint stayed")
        log("sideways the page asks to rotate the phone; upright the game shows")

        sound = game.page.evaluate("Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : null")
        if sound == "running":
            raise Failure("the sound was running before the player touched the page")

        # 2. A tap on PLAY starts the first stage; the tap also starts the sound.
        x, y = find_play_button(menu)
        log(f"PLAY is at ({x:.0f}, {y:.0f}); the sound is {sound} before the first tap")
        game.tap(x, y)
        game.page.pump(2.0)
        play = game.shot("2-play")
        change = changed_fraction(menu, play)
        log(f"the tap on PLAY changed {change:.0%} of the screen")
        if change < 0.05:
            raise Failure(f"the tap on PLAY changed only {change:.1%} of the screen")
        sound = game.page.evaluate("Module.SDL2.audioContext.state")
        if sound != "running":
            raise Failure(f"the first tap did not start the sound (it is {sound})")
        warnings = browser_warnings(game.page.events)
        if warnings:
            raise Failure(f"the first tap and the sound wrote warnings on the console: {warnings[:3]}")
        # The first tap asked for the store to be kept; granted or not, the game plays on.
        figures["storage_persisted"] = game.wait_for("Module.islePersisted !== undefined && [Module.islePersisted]",
                                                     10, "the first tap did not ask for persistent storage")[0]

        # The browser's back gesture is the game's back key: it leaves the stage for the menu.
        game.page.evaluate("history.back()")
        game.page.pump(2.0)
        back = game.shot("2-back")
        if sum("Setting progress to 0 / 0" in line for line in game.console()) < 2:
            raise Failure("the browser's back gesture did not return to the menu")
        like_menu, like_play = changed_fraction(menu, back), changed_fraction(play, back)
        log(f"after back the screen differs from the menu in {like_menu:.0%}, from play in {like_play:.0%}")
        if like_menu >= like_play:
            raise Failure("after the back gesture the screen looks like play, not like the menu")
        # A mouse works as well as a finger: a click on PLAY starts the stage again.
        # Back twice in a row (a dialog's back, then the screen's) stays on the page, in the game.
        game.page.evaluate("window.isleSameDocument = true")
        menus = sum("Setting progress to" in line for line in game.console())
        game.tap(*find_play_button(back))
        game.page.pump(1.5)
        for _ in range(3):
            game.page.evaluate("history.back()")
            game.page.pump(0.6)
        game.page.pump(1.5)
        if not game.page.evaluate("window.isleSameDocument === true && typeof Module === 'object'"):
            raise Failure("back pressed again left the game")
        if sum("Setting progress to" in line for line in game.console()) <= menus:
            raise Failure("back pressed again did not reach the game as its back key")
        back = game.shot("2-back-again")
        log("back pressed three times in a row stays in the game")
        game.click(*find_play_button(back))
        game.page.pump(2.0)
        if changed_fraction(back, game.shot("2-clicked")) < 0.05:
            raise Failure("a mouse click on PLAY did not start the stage")
        figures["play_frames"] = game.page.evaluate("Module.isleFrameFigures(5)", await_promise=True)
        log(f"play frames: {figures['play_frames']}")

        # 3. Taps drop objects: the sweeping object is dropped at the moment of each tap, and a few good drops
        # complete the stage (a drop that misses is offered again).
        taps = 0
        completed = False
        while taps < 30 and not completed:
            before = game.shot("3-before-drop") if taps == 0 else None
            game.tap(WIDTH / 2, HEIGHT / 2)
            taps += 1
            game.page.pump(0.6)
            if taps == 1:
                after = game.shot("3-dropping")
                log(f"the first drop changed {changed_fraction(before, after):.0%} of the screen")
            game.page.pump(2.4)
            completed = '"Complete Level"' in (game.file("analytics.jsonl") or "")
        if not completed:
            raise Failure(f"{taps} taps did not complete the first stage")
        game.page.pump(2.0)
        game.shot("4-stage-complete")
        figures["taps_to_complete"] = taps
        figures["wasm_memory_bytes"] = game.page.evaluate("Module.HEAP8.length")
        log(f"the first stage was complete after {taps} taps")
        # The commit reaches the browser's storage.
        game.wait_for("Module.isleSyncedAt !== undefined", 10, "the progress was not copied to storage")
        game.page.pump(1.0)

        # 4. After a reload the stored progress is still there: the menu shows the second stage. The reload
        # is made with no network at all, so the page, the game and its assets come from the service worker.
        game.wait_for("navigator.serviceWorker.controller !== null",
                      30, "the service worker did not take the page")
        cached = game.page.evaluate("caches.keys().then(k => Promise.all(k.map(n => caches.open(n)"
                                    ".then(c => c.keys())))).then(l => l.flat().map(r => r.url))",
                                    await_promise=True)
        if not any("islestack.wasm?v=" in url for url in cached or []):
            raise Failure(f"the service worker did not store the game for offline play: {cached}")
        # The browser finds nothing missing for adding the game to a home screen.
        errors = game.page.send("Page.getInstallabilityErrors").get("installabilityErrors", [])
        if errors:
            raise Failure(f"the browser would not install the game: {errors}")
        game.page.send("Network.enable")
        game.page.send("Network.emulateNetworkConditions", offline=True, latency=0, downloadThroughput=-1,
                       uploadThroughput=-1)
        stop(serving)
        game.load(reload=True)
        game.page.pump(3.0)
        game.shot("5-reloaded")
        lines = game.console()
        if not any("Setting progress to 0 / 1" in line for line in lines):
            raise Failure("after the reload the menu did not show the stored progress (0 / 1): " +
                          " | ".join(line for line in lines if "progress" in line))
        if '"Complete Level"' not in (game.file("analytics.jsonl") or ""):
            raise Failure("after the reload the analytics file had lost its events")
        log("after the reload with no network the game runs and the menu shows the stored progress")
        figures["reload_first_frame_ms"] = round(game.page.evaluate("Module.isleFirstFrameAt"))

        # 5. A damaged store in the browser's storage is handled as on a disk: moved aside, and the game
        # starts from defaults.
        synced = game.page.evaluate("Module.isleSyncedAt || 0")
        game.page.evaluate(f"FS.writeFile('{DATA}/prefs.sqlite', 'this is no preference store'); "
                           "Module.isleSyncFiles(); true")
        game.wait_for(f"(Module.isleSyncedAt || 0) > {synced}", 10, "the damaged store was not stored")
        game.load(reload=True)
        game.page.pump(3.0)
        damaged = game.shot("6-damaged-store")
        lines = game.console()
        if not any("was damaged and moved to" in line for line in lines):
            raise Failure("the damaged store was not reported: " + " | ".join(lines[-5:]))
        if not any("Setting progress to 0 / 0" in line for line in lines) or colours(damaged) < 40:
            raise Failure("after the damaged store the game did not start afresh at the menu")
        log("a damaged store was moved aside and the game started afresh")
        game.page.send("Network.emulateNetworkConditions", offline=False, latency=0, downloadThroughput=-1,
                       uploadThroughput=-1)

        # 6. A full device: the player is told until a save lands.
        device_full(game)

        # 7. Two tabs on one origin (a fresh one: this server's).
        two_tabs(port, url, artifacts, figures)

        # The same where the browser has no Web Locks, on an origin of its own.
        channel_server = serve(SITE)
        try:
            two_tabs(port, f"http://127.0.0.1:{channel_server.server_address[1]}/index.html", artifacts, figures,
                     without_locks=True)
        finally:
            channel_server.shutdown()
            channel_server.server_close()

        # 8. A new build reaches a returning player.
        update_arrives(game, work, figures)
    finally:
        if game is not None:
            with open(os.path.join(artifacts, "console.log"), "w") as f:
                f.write("\n".join(game.earlier + game.console()) + "\n")
            game.page.close()
        with open(os.path.join(artifacts, "web-figures.json"), "w") as f:
            json.dump(figures, f, indent=2)
        browser.terminate()
        try:
            browser.wait(10)
        except subprocess.TimeoutExpired:
            browser.kill()
        browser_log.close()
        server.shutdown()
        server.server_close()
        if serving.poll() is None:
            stop(serving)
    log("figures: " + json.dumps(figures))


def main():
    artifacts = os.environ.get("ISLE_ARTIFACTS") or os.path.join(ROOT, "build", "web-e2e-artifacts")
    os.makedirs(artifacts, exist_ok=True)
    for name in os.listdir(artifacts):  # only this run's pictures
        if name.endswith(".png"):
            os.remove(os.path.join(artifacts, name))
    missing = [tool for tool in ("emcc", "chromium") if shutil.which(tool) is None]
    if missing:
        print(f"SKIPPED: the browser test needs {' and '.join(missing)} (install them with scripts/setup-web)",
              flush=True)
        return SKIP
    # The site is built (or brought up to date) first, so the test always plays the current code.
    build = subprocess.run([os.path.join(ROOT, "scripts", "build-web")], stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, text=True)
    with open(os.path.join(artifacts, "build-web.log"), "w") as f:
        f.write(build.stdout)
    if build.returncode != 0:
        print(build.stdout[-4000:])
        log("scripts/build-web failed")
        return 1
    work = tempfile.mkdtemp(prefix="islestack-web-e2e-")
    try:
        run(artifacts, work)
    except (Failure, TimeoutError, ConnectionError, RuntimeError) as error:
        log(f"FAILED: {error}; screenshots and the console are in {artifacts}")
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    log(f"passed; screenshots in {artifacts}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
