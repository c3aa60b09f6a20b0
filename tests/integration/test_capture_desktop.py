"""A picture holds the desktop and nothing of the app, and the overlay shows that desktop,
with a compositing manager and without one: the real app over a drawn desktop whose every
pixel is known."""

import base64
import os
import subprocess
import sys
import time
import unittest

import xlib

from desktop import Desktop, ScreenReader, decode_picture
from harness import AppTestCase, child_processes, wait_until

ARTIFACTS = os.path.join(os.environ.get("LUMACREST_ARTIFACTS", os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "../../test-artifacts")), "screenshots")
DRAGS_UNDER_LOAD = 30
# How long the overlay stays hidden before its page gives back its frame buffers, with room for
# a busy machine.
FRAMES_GIVEN_BACK_WITHIN = 50

LISTEN_MAIN = """
    window.__results = [];
    await window.__LUMACREST__.listen("capture-result", (payload) => window.__results.push(payload.url));
    return true;"""
# The overlay's own elements on screen, as [left, top, width, height] in device pixels.
OVERLAY_PARTS = """
    const box = (e) => { if (!e) return null; const r = e.getBoundingClientRect();
      return [r.left, r.top, r.width, r.height].map((v) => v * devicePixelRatio); };
    const root = document.querySelector("[data-testid=capture-root]");
    return { hint: box(root.firstElementChild), cancel: box(root.querySelector("button")),
             selection: box(document.querySelector("[data-testid=selection-rect]")),
             label: box(document.querySelector("[data-testid=size-label]")) };"""
BUTTON_CENTRE = """
    const r = document.querySelector(%s).getBoundingClientRect();
    return [Math.round((r.left + r.width / 2) * devicePixelRatio), Math.round((r.top + r.height / 2) * devicePixelRatio)];"""


class DesktopScene(AppTestCase):
    compositor = True

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.manager = None
        if cls.compositor:
            cls.manager = subprocess.Popen(["xcompmgr"], env=dict(os.environ, **cls.display.env()),
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        cls.screen = ScreenReader(cls.display.display)
        if cls.compositor:
            wait_until(cls.compositor_running, what="the compositing manager")
        cls.desktop = Desktop(cls.display.display)
        wait_until(lambda: cls.desktop.mismatches(cls.screen.area(0, 0, 64, 64))[0] == 0, what="the desktop drawn")

    @classmethod
    def compositor_running(cls):
        """A compositing manager owns the screen's manager selection once it has started."""
        library = xlib.library()
        x = xlib.open_display(cls.display.display, "to find the compositing manager")
        try:
            return library.XGetSelectionOwner(x, library.XInternAtom(x, b"_NET_WM_CM_S0", 0)) != 0
        finally:
            library.XCloseDisplay(x)

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()
        cls.screen.close()
        if cls.manager:
            cls.manager.terminate()
            cls.manager.wait(5)
        super().tearDownClass()

    def setUp(self):
        self.app = self.start_app()
        self.app.eval("main", LISTEN_MAIN)

    # --- helpers ---

    def results(self):
        return self.app.eval("main", "return window.__results.length")

    def result(self, index):
        url = self.app.eval("main", f"return window.__results[{index}]")
        return base64.b64decode(url.split(",", 1)[1])

    def wait_result(self, count):
        wait_until(lambda: self.results() >= count, timeout=30, what=f"capture-result {count}")
        return decode_picture(self.result(count - 1))

    def assert_desktop(self, png, picture, left, top, name):
        count, first = self.desktop.mismatches(picture, left, top)
        if count:
            os.makedirs(ARTIFACTS, exist_ok=True)
            with open(os.path.join(ARTIFACTS, name), "wb") as out:
                out.write(png)
        self.assertEqual((count, first), (0, []), f"pixels of {name} that are not the desktop")

    def hint_on_screen(self):
        """The overlay's hint is drawn: its row at the top centre darker than the desktop there."""
        centre = self.desktop.width // 2
        got = self.screen.area(centre - 100, 32, 200, 1)["rows"][0]
        want = self.desktop.rows[32][(centre - 100) * 3:(centre + 100) * 3]
        dark = sum(1 for x in range(200) if sum(got[x * 3:x * 3 + 3]) < 0.6 * sum(want[x * 3:x * 3 + 3]))
        return dark >= 20

    def open_overlay(self, window="main"):
        self.assertEqual(self.app.invoke(window, "start_capture"), {"ok": True, "value": None})
        wait_until(self.hint_on_screen, what="the overlay's hint on screen")

    def screen_sized_shared_buffers(self):
        """The buffers as big as the screen that the app and its web processes share (WebKit hands
        each frame of a page over in one), as (process, size in bytes)."""
        screen_bytes = self.desktop.width * self.desktop.height * 4
        found = []
        for pid in [self.app.process.pid, *child_processes(self.app, "WebKitWebProces")]:
            try:
                with open(f"/proc/{pid}/maps") as maps:
                    for line in maps:
                        if "memfd:WebKitSharedMemory" not in line:
                            continue
                        start, end = (int(part, 16) for part in line.split()[0].split("-"))
                        if end - start >= screen_bytes:
                            found.append((pid, end - start))
            except OSError:
                pass
        return found

    def shared_segments(self):
        """The app's SysV shared memory segments, as (address range, size in bytes)."""
        found = []
        with open(f"/proc/{self.app.process.pid}/maps") as maps:
            for line in maps:
                if "/SYSV" in line:
                    start, end = (int(part, 16) for part in line.split()[0].split("-"))
                    found.append((line.split()[0], end - start))
        return found

    def screen_picture_bytes(self):
        """A picture of the whole screen, in whole pages: the size of a segment that holds one."""
        page = os.sysconf("SC_PAGE_SIZE")
        return -(-self.desktop.width * self.desktop.height * 4 // page) * page

    def screen_sized_grab_segments(self):
        """The segments exactly as big as a picture of the whole screen: the one the app's screen
        grabber reads pictures into (cairo's own pools are bigger)."""
        return [where for where, size in self.shared_segments() if size == self.screen_picture_bytes()]

    def segments_bigger_than_the_screen(self):
        """The segments bigger than a picture of the whole screen: the pools the toolkit uploads
        frames through, made for the overlay's frames."""
        return [where for where, size in self.shared_segments() if size > self.screen_picture_bytes()]

    def drag(self, start, end, release=True):
        run = self.display.run
        run("xdotool", "mousemove", str(start[0]), str(start[1]), "mousedown", "1")
        middle = ((start[0] + end[0]) // 2, (start[1] + end[1]) // 2)
        run("xdotool", "mousemove", str(middle[0]), str(middle[1]), "mousemove", str(end[0]), str(end[1]))
        want = [min(start[0], end[0]), min(start[1], end[1]), abs(end[0] - start[0]), abs(end[1] - start[1])]
        wait_until(lambda: (self.app.eval("capture", OVERLAY_PARTS)["selection"] or [])[:4] == want,
                   what="the page's selection")
        if release:
            run("xdotool", "mouseup", "1")


class PictureIsTheDesktop(DesktopScene):
    def test_a_drag_from_corner_to_corner_over_the_hint_and_cancel_gives_the_desktop(self):
        self.open_overlay()
        self.drag((4, 3), (self.desktop.width - 5, self.desktop.height - 4))
        picture = self.wait_result(1)
        self.assertEqual((picture["width"], picture["height"]), (self.desktop.width - 9, self.desktop.height - 7))
        self.assert_desktop(self.result(0), picture, 4, 3, f"{type(self).__name__}-corner-drag.png")

    def test_the_bubbles_screen_button_pressed_as_a_user_does_gives_the_desktop(self):
        app = self.app
        self.assertEqual(app.invoke("main", "hide_to_background"), {"ok": True, "value": None})
        bubble = wait_until(lambda: (lambda w: w if w["visible"] else None)(app.windows()["floating"]),
                            what="the bubble shown")
        run = self.display.run
        # On the camera: the pill opens under the pointer.
        camera = app.eval("floating", BUTTON_CENTRE % '"[data-testid=bubble]"')
        run("xdotool", "mousemove", str(bubble["x"] + camera[0]), str(bubble["y"] + camera[1]))
        screen_button = '"button[title=\'Capture full screen\']"'
        wait_until(lambda: app.eval("floating", "return getComputedStyle(document.querySelector(%s)"
                                                ".parentElement).opacity === '1'" % screen_button),
                   what="the pill open")
        # Then on the Screen button, and a click.
        button = app.eval("floating", BUTTON_CENTRE % screen_button)
        run("xdotool", "mousemove", str(bubble["x"] + button[0]), str(bubble["y"] + button[1]))
        run("xdotool", "click", "1")
        picture = self.wait_result(1)
        self.assertEqual((picture["width"], picture["height"]), (self.desktop.width, self.desktop.height))
        self.assert_desktop(self.result(0), picture, 0, 0, f"{type(self).__name__}-bubble-screen.png")

    def assert_no_grab_memory_for_a_while(self):
        """A started app that only shows its main window: the grabber's memory is not made behind its back."""
        deadline = time.monotonic() + 4
        while time.monotonic() < deadline:
            self.assertEqual(self.screen_sized_grab_segments(), [], "a screen-sized segment before any capture")
            time.sleep(0.2)

    def test_the_app_holds_no_screen_grab_memory_until_the_first_overlay_opens(self):
        self.assert_no_grab_memory_for_a_while()
        # The overlay readies it while the user aims, and the first picture is the desktop.
        self.open_overlay()
        wait_until(self.screen_sized_grab_segments, what="the grabber readied while the overlay shows")
        self.drag((20, 30), (self.desktop.width // 2, self.desktop.height // 2))
        picture = self.wait_result(1)
        self.assert_desktop(self.result(0), picture, 20, 30, f"{type(self).__name__}-first-capture.png")

    def test_the_bubble_readies_the_grabber_as_it_shows(self):
        # Its screen button captures at once, with no overlay to give the grabber time.
        self.assert_no_grab_memory_for_a_while()
        self.assertEqual(self.app.invoke("main", "hide_to_background"), {"ok": True, "value": None})
        wait_until(lambda: self.app.windows()["floating"]["visible"], what="the bubble shown")
        wait_until(self.screen_sized_grab_segments, what="the grabber readied with the bubble up")

    def test_drags_beside_cpu_load_never_hold_the_app(self):
        app = self.app
        hogs = [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(3)]
        for hog in hogs:
            self.addCleanup(hog.wait)
            self.addCleanup(hog.kill)
        bad = []
        for attempt in range(DRAGS_UNDER_LOAD):
            # Every other time from the background: the bubble is on screen when it starts.
            if attempt % 2:
                self.assertEqual(app.invoke("main", "hide_to_background")["ok"], True)
                wait_until(lambda: app.windows()["floating"]["visible"], what="the bubble shown")
                self.open_overlay("floating")
            else:
                self.open_overlay("main")
            self.drag((2, 2), (self.desktop.width - 3, self.desktop.height - 3))
            picture = self.wait_result(attempt + 1)
            if self.desktop.mismatches(picture, 2, 2)[0]:
                bad.append(attempt)
                self.assert_desktop(self.result(attempt), picture, 2, 2,
                                    f"{type(self).__name__}-under-load-{attempt}.png")
            wait_until(lambda: app.windows()["main"]["visible"], what="main back")
        self.assertEqual(bad, [])


    def test_a_while_after_a_capture_the_overlay_holds_no_frame_and_shows_the_desktop_again(self):
        app = self.app
        self.open_overlay()
        self.assertTrue(self.screen_sized_shared_buffers(), "the overlay's frames while it shows")
        hint = [int(v) for v in app.eval("capture", OVERLAY_PARTS)["hint"]]
        hint_pixels = self.screen.area(*hint)["rows"]
        self.drag((10, 10), (400, 300))
        self.wait_result(1)
        wait_until(lambda: app.windows()["main"]["visible"], what="main back")
        self.assertTrue(self.screen_sized_grab_segments(), "the grabber's segment, kept for the next capture")
        wait_until(lambda: not self.screen_sized_shared_buffers(), timeout=FRAMES_GIVEN_BACK_WITHIN,
                   what="the hidden overlay's frame buffers given back")
        # With them, the grabber's segment and the upload pools made for the overlay's frames.
        wait_until(lambda: not self.screen_sized_grab_segments() and not self.segments_bigger_than_the_screen(),
                   timeout=10, what="the grabber's segment and the big upload pools given back")
        # Drawn anew at the screen's size: its hint as it was, the desktop everywhere else.
        self.open_overlay()
        wait_until(lambda: self.screen.area(*hint)["rows"] == hint_pixels, timeout=3, what="the hint drawn whole")
        self.drag((300, 250), (900, 700), release=False)
        self.addCleanup(lambda: self.display.run("xdotool", "mouseup", "1"))
        wait_until(lambda: self.screen.area(300, 400, 1, 1)["rows"][0] != self.desktop.rows[400][900:903],
                   what="the selection on screen")
        self.assert_desktop_outside_the_overlays_parts("overlay-again")
        self.display.run("xdotool", "mouseup", "1")
        picture = self.wait_result(2)
        self.assert_desktop(self.result(1), picture, 300, 250, f"{type(self).__name__}-after-a-while.png")

    def pixels_outside_the_overlays_parts(self):
        """Where the screen differs from the desktop away from the hint, the Cancel button,
        the selection and its label (each with a pixel of its edge's smoothing around it)."""
        parts = self.app.eval("capture", OVERLAY_PARTS)
        self.assertTrue(all(parts.values()), parts)
        screen = self.screen.area(0, 0, self.desktop.width, self.desktop.height)
        boxes = [(int(l) - 1, int(t) - 1, int(l + w) + 2, int(t + h) + 2) for l, t, w, h in parts.values()]
        wrong = []
        for y in range(self.desktop.height):
            got, want = screen["rows"][y], self.desktop.rows[y]
            if got == want:
                continue
            for x in range(self.desktop.width):
                if got[x * 3:x * 3 + 3] != want[x * 3:x * 3 + 3] and \
                        not any(l <= x < r and t <= y < b for l, t, r, b in boxes):
                    wrong.append((x, y))
        return wrong

    def assert_desktop_outside_the_overlays_parts(self, name):
        # The last frame may be a moment behind the page: the screen is read until it is right.
        wrong = [None]

        def right():
            wrong[:] = self.pixels_outside_the_overlays_parts()
            return not wrong

        try:
            wait_until(right, timeout=3, what="the screen outside the overlay's parts")
        except AssertionError:
            self.display.screenshot(os.path.join(ARTIFACTS, f"{type(self).__name__}-{name}.png"))
        self.assertEqual(wrong[:5], [], f"{len(wrong)} pixels outside the overlay's parts are not the desktop")

    def test_the_overlay_shows_the_desktop_outside_its_own_parts_as_the_selection_moves(self):
        self.open_overlay()
        # Out past where it ends, then back: the frames drawn on the way leave nothing behind.
        self.drag((300, 250), (1300, 950), release=False)
        self.addCleanup(lambda: self.display.run("xdotool", "mouseup", "1"))
        self.display.run("xdotool", "mousemove", "1100", "800", "mousemove", "900", "700")
        wait_until(lambda: (self.app.eval("capture", OVERLAY_PARTS)["selection"] or [])[:4] == [300, 250, 600, 450],
                   what="the page's selection")
        # The page's selection is on screen (its border), so the frame read is a drawn one.
        wait_until(lambda: self.screen.area(300, 400, 1, 1)["rows"][0] != self.desktop.rows[400][900:903],
                   what="the selection on screen")
        self.assert_desktop_outside_the_overlays_parts("overlay")


class PictureIsTheDesktopWithoutCompositor(PictureIsTheDesktop):
    compositor = False


del DesktopScene

if __name__ == "__main__":
    unittest.main()
