#!/usr/bin/env python3
"""End-to-end check of the browser build in a real browser: the site built by scripts/build-web, served on
127.0.0.1, played in headless Chromium with a phone's screen and touch, driven through its DevTools protocol.

The menu draws (its pixels are the game's), the first tap starts the sound, a tap on PLAY starts the first
stage, the browser's back gesture returns to the menu, a mouse click on PLAY starts the stage again, taps
drop objects until the stage is complete, and after a reload with no network (the service worker serves
the game) the stored progress is still there; a damaged store is moved aside and the game starts afresh. Screenshots of each step and
the page's console are kept in $ISLE_ARTIFACTS; the figures (download size, time to first frame, frame time)
are printed and kept in web-figures.json there.

Exits 77 (skipped, with the reason) when the web tool chain or the browser is not installed.
"""

import base64
import functools
import http.server
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SITE = os.path.join(ROOT, "build", "web")
SKIP = 77
# A phone held upright (CSS pixels) and its pixel density.
WIDTH, HEIGHT, DENSITY = 390, 844, 2
DATA = "/libsdl/Islestack/Islestack"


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


def start_browser(chromium, profile, log_file):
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
    browser = subprocess.Popen([chromium] + flags, stdout=log_file, stderr=subprocess.STDOUT)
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

    def __init__(self, page, url, artifacts):
        self.page, self.url, self.artifacts = page, url, artifacts
        self.earlier = []
        page.send("Runtime.enable")
        page.send("Page.enable")
        page.send("Emulation.setDeviceMetricsOverride", width=WIDTH, height=HEIGHT, deviceScaleFactor=DENSITY,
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
        if reload:
            # A mark on the old document, so that only the new one's first frame counts.
            self.page.evaluate("window.isleOldDocument = true")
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
            "x": 0, "y": 0, "width": WIDTH, "height": HEIGHT, "scale": 0.25 / DENSITY})["data"]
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


def site_size(site):
    sizes = {name: os.path.getsize(os.path.join(site, name)) for name in sorted(os.listdir(site))}
    compressed = {}
    for name in ("islestack.wasm", "islestack.js", "islestack.data"):
        with open(os.path.join(site, name), "rb") as f:
            compressed[name] = len(zlib.compress(f.read(), 6))
    return sizes, compressed


def run(artifacts, work):
    sizes, compressed = site_size(SITE)
    server = serve(SITE)
    url = f"http://127.0.0.1:{server.server_address[1]}/index.html"
    browser_log = open(os.path.join(artifacts, "browser.log"), "w")
    browser, port = start_browser(shutil.which("chromium"), os.path.join(work, "profile"), browser_log)
    figures = {"bytes": sizes, "gzip_bytes": compressed,
               "download_bytes": sum(sizes[n] for n in ("index.html", "islestack.js", "islestack.wasm",
                                                        "islestack.data"))}
    game = None
    try:
        game = Game(cdp.open_page(port), url, artifacts)
        # 1. The menu draws.
        game.load()
        figures["first_frame_ms"] = round(game.page.evaluate("Module.isleFirstFrameAt"))
        figures["game_started_ms"] = round(game.page.evaluate("Module.isleStartedAt"))
        game.page.pump(3.0)
        menu = game.shot("1-menu")
        n = colours(menu)
        log(f"menu drawn {figures['first_frame_ms']} ms after the page was opened; {n} colours")
        if n < 40:
            raise Failure(f"the menu has only {n} colours")
        if not any("Setting progress to 0 / 0" in line for line in game.console()):
            raise Failure("the game did not say it showed the menu of a new player")
        webgl = game.page.evaluate(
            "(() => { const c = document.createElement('canvas').getContext('webgl2');"
            " return c ? c.getParameter(c.VERSION) + ' / ' + c.getParameter(c.RENDERER) : null; })()")
        figures["webgl"] = webgl
        figures["menu_frames"] = game.page.evaluate("Module.isleFrameFigures(5)", await_promise=True)
        log(f"menu frames: {figures['menu_frames']}")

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
        if not any(url.endswith("islestack.wasm") for url in cached or []):
            raise Failure(f"the service worker did not store the game for offline play: {cached}")
        # The browser finds nothing missing for adding the game to a home screen.
        errors = game.page.send("Page.getInstallabilityErrors").get("installabilityErrors", [])
        if errors:
            raise Failure(f"the browser would not install the game: {errors}")
        game.page.send("Network.enable")
        game.page.send("Network.emulateNetworkConditions", offline=True, latency=0, downloadThroughput=-1,
                       uploadThroughput=-1)
        server.shutdown()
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
        server.server_close()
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
