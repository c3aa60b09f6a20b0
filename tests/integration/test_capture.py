"""The capture road on the real app: overlay, drag, region and full-screen capture, hand-over."""

import base64
import ctypes
import os
import subprocess
import sys
import tempfile
import unittest

import xlib
from harness import AppTestCase, wait_until
from pngread import decode_data_url, decode_png, pixel

DRAGS = 50  # in a row, each from a freshly opened overlay
ARTIFACTS = os.path.join(os.environ.get("LUMACREST_ARTIFACTS", os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "../../test-artifacts")), "screenshots")

LISTEN_MAIN = """
    window.__results = []; window.__cancelled = 0;
    await window.__LUMACREST__.listen("capture-result", (payload) =>
        window.__results.push({ keys: Object.keys(payload), background: payload.background, url: payload.url }));
    await window.__LUMACREST__.listen("capture-cancelled", () => { window.__cancelled++; });
    return true;"""
# Where the page draws the selection: left, top, width, height in CSS pixels (device pixels here).
SELECTION_BOX = """
    const rect = document.querySelector("[data-testid=selection-rect]");
    return rect && [rect.style.left, rect.style.top, rect.style.width, rect.style.height].map(parseFloat);"""
LISTEN_OVERLAY = """
    window.__opened = 0;
    await window.__LUMACREST__.listen("capture-overlay-open", () => { window.__opened++; });
    return true;"""


def pattern_colour(x, y):
    """The known picture shown under the overlay: every pixel tells where it is."""
    return ((x * 7) % 256, (y * 5) % 256, ((x // 16 + y // 16) * 40) % 256)


class RootPixels:
    """The screen as the X server shows it, and whether a compositing manager runs (Xlib via ctypes)."""

    def __init__(self, display_name):
        self._xlib = xlib.library()
        self._x = xlib.open_display(display_name, "to read the screen")

    def compositor_running(self):
        """A compositing manager owns the screen's manager selection once it has started."""
        xlib = self._xlib
        return xlib.XGetSelectionOwner(self._x, xlib.XInternAtom(self._x, b"_NET_WM_CM_S0", 0)) != 0

    def area(self, x, y, w, h):
        """The pixels on screen now in a small area (what a user sees there)."""
        xlib = self._xlib
        image = xlib.XGetImage(self._x, xlib.XDefaultRootWindow(self._x), x, y, w, h, 0xFFFFFFFF, 2)
        rows = []
        for row in range(h):
            line = bytearray()
            for col in range(w):
                value = xlib.XGetPixel(image, col, row)
                line += bytes(((value >> 16) & 255, (value >> 8) & 255, value & 255))
            rows.append(bytes(line))
        xlib.XFree(ctypes.c_void_p(ctypes.cast(image, ctypes.POINTER(ctypes.c_void_p))[2]))  # data
        xlib.XFree(ctypes.c_void_p(image))
        return {"width": w, "height": h, "channels": 3, "rows": rows}

    def pattern_origin(self):
        """Where the pattern's first pixel is on screen (the viewer may add a margin), once shown."""
        probe = self.area(110, 210, 8, 8)
        for dy in range(8):
            for dx in range(8):
                if all(pixel(probe, x, y)[:3] == pattern_colour(10 + x - dx, 10 + y - dy)
                       for y in range(8) for x in range(8)):
                    return 100 + dx, 200 + dy
        return None

    def close(self):
        if self._x:
            self._xlib.XCloseDisplay(self._x)
            self._x = None


class CaptureScene(AppTestCase):
    """The app over a known picture, with a compositing manager as on a desktop."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.screen = RootPixels(cls.display.display)
        # A compositing manager, as on a desktop: the transparent overlay shows what is under it.
        # The app looks for one when it starts, so it has to run first.
        cls.compositor = subprocess.Popen(["xcompmgr"], env=dict(os.environ, **cls.display.env()),
                                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(cls.screen.compositor_running, what="the compositing manager")
        cls.pattern_dir = tempfile.mkdtemp(prefix="lumacrest-pattern-")
        ppm = os.path.join(cls.pattern_dir, "pattern.ppm")
        width, height = 600, 400
        with open(ppm, "wb") as out:
            out.write(b"P6 %d %d 255\n" % (width, height))
            out.write(bytes(v for y in range(height) for x in range(width) for v in pattern_colour(x, y)))
        cls.pattern = subprocess.Popen(
            ["display", "-immutable", "-geometry", "+100+200", ppm],
            env=dict(os.environ, **cls.display.env()), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        cls.origin = wait_until(cls.screen.pattern_origin, what="the pattern on screen")

    @classmethod
    def tearDownClass(cls):
        for process in (cls.pattern, cls.compositor):
            process.terminate()
            process.wait(5)
        cls.screen.close()
        super().tearDownClass()

    def open_overlay(self, app, from_window="main"):
        self.assertEqual(app.invoke(from_window, "start_capture"), {"ok": True, "value": None})
        wait_until(lambda: app.windows()["capture"]["visible"], what="overlay shown")

    def overlay_on_screen(self):
        """The overlay's hint is drawn: its dark pill at the top of the screen, over the grey root."""
        strip = self.screen.area(760, 24, 400, 1)
        return sum(1 for x in range(strip["width"]) if max(pixel(strip, x, 0)[:3]) < 90) >= 20

    def wait_screen_shows_pattern(self, x, y, w, h):
        """Waits until the overlay is on screen and the area shows the pattern under it (the
        main window is gone from it and nothing else covers it)."""
        wait_until(self.overlay_on_screen, what="the overlay on screen")
        wait_until(lambda: self.shows_pattern(self.screen.area(x, y, w, h), x, y), what="the screen under the region")

    def setUp(self):
        self.app = self.start_app()
        self.app.eval("main", LISTEN_MAIN)
        self.app.eval("capture", LISTEN_OVERLAY)

    def results(self):
        return self.app.eval("main", "return window.__results")

    def screen_now(self, name):
        path = self.display.screenshot(os.path.join(ARTIFACTS, name))
        return decode_png(open(path, "rb").read())

    def assert_same_pixels(self, image, screen, left, top):
        mismatches = [(x, y) for y in range(image["height"]) for x in range(image["width"])
                      if pixel(image, x, y)[:3] != pixel(screen, left + x, top + y)[:3]]
        self.assertEqual(mismatches[:5], [], f"{len(mismatches)} pixels differ from the screen")

    def shows_pattern(self, image, left, top):
        ox, oy = self.origin
        return all(pixel(image, x, y)[:3] == pattern_colour(left + x - ox, top + y - oy)
                   for y in range(image["height"]) for x in range(image["width"]))


class CaptureRoad(CaptureScene):
    def test_the_picture_is_the_screen_under_the_region(self):
        app = self.app
        self.open_overlay(app)
        self.wait_screen_shows_pattern(150, 250, 200, 150)
        screen = self.screen_now("capture-overlay-up.png")
        self.assertEqual(app.invoke("capture", "capture_region", {"x": 150, "y": 250, "w": 200, "h": 150}),
                         {"ok": True, "value": None})
        result = wait_until(self.results, what="capture-result")[0]
        self.assertEqual(result["keys"], ["background", "url"])
        image = decode_data_url(result["url"])
        self.assertEqual((image["width"], image["height"], image["channels"]), (200, 150, 4))
        self.assertTrue(all(pixel(image, x, y)[3] == 255 for x in range(0, 200, 7) for y in range(0, 150, 7)))
        self.assert_same_pixels(image, screen, 150, 250)

    def test_a_drag_hands_the_dragged_area_to_the_main_page(self):
        app = self.app
        self.open_overlay(app)
        windows = app.windows()
        self.assertFalse(windows["main"]["visible"])
        self.assertFalse(windows["floating"]["visible"])
        self.assertEqual(app.eval("capture", "return window.__opened"), 1)
        self.wait_screen_shows_pattern(150, 250, 200, 150)
        screen = self.screen_now("capture-before-drag.png")
        # Drag from (150, 250) to (350, 400) on screen, as a user would: each move reaches the
        # page before the next one.
        run = self.display.run
        run("xdotool", "mousemove", "150", "250", "mousedown", "1")
        for x, y in ((200, 300), (300, 360), (350, 400)):
            run("xdotool", "mousemove", str(x), str(y))
            wait_until(lambda: app.eval("capture", SELECTION_BOX) == [150, 250, x - 150, y - 250],
                       what=f"the selection up to ({x}, {y})")
        wait_until(lambda: not self.shows_pattern(self.screen.area(150, 290, 4, 4), 150, 290),
                   what="the selection on screen")
        self.screen_now("capture-drag-in-progress.png")
        run("xdotool", "mouseup", "1")
        results = wait_until(self.results, timeout=20, what="capture-result")
        self.assertEqual(len(results), 1)
        self.assertFalse(results[0]["background"], "main was on screen when the overlay opened")
        image = decode_data_url(results[0]["url"])
        with open(os.path.join(ARTIFACTS, "capture-region.png"), "wb") as out:
            out.write(base64.b64decode(results[0]["url"].split(",", 1)[1]))
        self.assertEqual((image["width"], image["height"]), (200, 150))
        # The selection rectangle is gone from the screen before the picture is taken.
        self.assert_same_pixels(image, screen, 150, 250)
        windows = app.windows()
        self.assertTrue(windows["main"]["visible"])
        self.assertFalse(windows["capture"]["visible"])

    def test_region_rules(self):
        app = self.app
        self.open_overlay(app)
        small = app.invoke("capture", "capture_region", {"x": 100, "y": 100, "w": 9, "h": 500})
        self.assertEqual(small, {"ok": False, "error": "La región debe ser de al menos 10x10 píxeles"})
        outside = app.invoke("capture", "capture_region", {"x": 5000, "y": 5000, "w": 50, "h": 50})
        self.assertEqual(outside, {"ok": False, "error": "failed to capture area"})
        self.assertTrue(app.windows()["capture"]["visible"], "the overlay stays up after a failure")
        self.assertEqual(self.results(), [])
        # A second start while the overlay is up changes nothing.
        self.assertEqual(app.invoke("main", "start_capture"), {"ok": True, "value": None})
        self.assertEqual(app.eval("capture", "return window.__opened"), 1)
        clipped = app.invoke("capture", "capture_region", {"x": 1900, "y": 1060, "w": 100, "h": 100})
        self.assertEqual(clipped, {"ok": True, "value": None})
        result = wait_until(self.results, what="capture-result")[0]
        image = decode_data_url(result["url"])
        self.assertEqual((image["width"], image["height"]), (20, 20))

    def test_escape_cancels_and_restores_main(self):
        app = self.app
        self.open_overlay(app)
        # The key goes to whichever window has the keyboard.
        wait_until(lambda: app.eval("capture", "return document.hasFocus()"), what="the overlay focused")
        self.display.run("xdotool", "key", "Escape")
        wait_until(lambda: app.eval("main", "return window.__cancelled") == 1, what="capture-cancelled")
        windows = wait_until(lambda: (lambda w: w if w["main"]["visible"] else None)(app.windows()),
                             what="main back")
        self.assertFalse(windows["capture"]["visible"])
        self.assertEqual(self.results(), [])

    def test_background_follows_where_main_was(self):
        app = self.app
        self.assertEqual(app.invoke("main", "hide_to_background")["ok"], True)
        self.open_overlay(app, from_window="floating")
        self.assertEqual(app.invoke("capture", "capture_region", {"x": 0, "y": 0, "w": 50, "h": 50})["ok"], True)
        first = wait_until(self.results, what="first result")[0]
        self.assertTrue(first["background"], "main was hidden when the overlay opened")
        self.assertTrue(app.windows()["main"]["visible"], "the hand-over shows main")
        # The bubble's full-screen capture after a completed capture reports background.
        self.assertEqual(app.invoke("floating", "capture_fullscreen"), {"ok": True, "value": None})
        results = wait_until(lambda: (lambda r: r if len(r) == 2 else None)(self.results()), what="second result")
        self.assertTrue(results[1]["background"])
        image = decode_data_url(results[1]["url"])
        self.assertEqual((image["width"], image["height"]), (1920, 1080))



class SelectionNeverInPicture(CaptureScene):
    # A large screen makes every composited frame slow, as on a 4K desktop.
    screen_size = "3840x2160x24"

    def test_the_selection_is_never_in_the_picture_even_under_load(self):
        app = self.app
        # Busy processors slow down the page, the compositor and the X server alike: the
        # frame without the rectangle reaches the screen late.
        hogs = [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(3)]
        for hog in hogs:
            self.addCleanup(hog.wait)
            self.addCleanup(hog.kill)
        run = self.display.run
        left, top, right, bottom = 160, 260, 360, 410
        has_rect = "return !!document.querySelector('[data-testid=selection-rect]')"
        bad = []
        for attempt in range(DRAGS):
            self.open_overlay(app)
            # As a user would: drag once the overlay is drawn and the main window is gone.
            app.eval("capture", "await new Promise((r) => requestAnimationFrame(r)); return true")
            self.origin = wait_until(self.screen.pattern_origin, what="the pattern under the overlay")
            wait_until(lambda: self.shows_pattern(self.screen.area(left - 20, top - 20, 30, 30), left - 20, top - 20),
                       what="the screen under the region")
            run("xdotool", "mousemove", str(left), str(top), "mousedown", "1",
                "mousemove", str((left + right) // 2), str((top + bottom) // 2),
                "mousemove", str(right), str(bottom))
            wait_until(lambda: app.eval("capture", has_rect), what="the page's selection")
            # The border is on screen when the button goes up.
            wait_until(lambda: not self.shows_pattern(self.screen.area(left, top + 40, 4, 4), left, top + 40),
                       what="the selection on screen")
            run("xdotool", "mouseup", "1")
            results = wait_until(lambda: (lambda r: r if len(r) == attempt + 1 else None)(self.results()),
                                 timeout=30, what=f"capture-result {attempt + 1}")
            image = decode_data_url(results[-1]["url"])
            self.assertEqual((image["width"], image["height"]), (right - left, bottom - top))
            if not self.shows_pattern(image, left, top):
                bad.append(attempt)
                os.makedirs(ARTIFACTS, exist_ok=True)
                with open(os.path.join(ARTIFACTS, f"capture-with-selection-{attempt}.png"), "wb") as out:
                    out.write(base64.b64decode(results[-1]["url"].split(",", 1)[1]))
            wait_until(lambda: app.windows()["main"]["visible"], what="main back")
        self.assertEqual(bad, [], "drags whose picture holds something else than the screen under the region")


if __name__ == "__main__":
    unittest.main()
