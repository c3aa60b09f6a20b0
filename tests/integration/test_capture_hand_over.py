"""The picture handed over whole, pixel for pixel, to every page that listens: full
screen and region captures on 1080p and 4K screens, and a 7680x4320 screen whose data
URL is over 30 MB."""

import base64
import os
import shutil
import subprocess
import tempfile
import unittest

from harness import AppTestCase, wait_until

ARTIFACTS = os.path.join(os.environ.get("LUMACREST_ARTIFACTS", os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "../../test-artifacts")), "screenshots")
LABELS = ("main", "capture", "floating")

# Every window keeps what it received: the keys, the flag, the URL's length and digest
# (main also keeps the URL itself, read back in slices).
LISTEN = """
    window.__results = [];
    await window.__LUMACREST__.listen("capture-result", async (payload) => {
        const digest = await crypto.subtle.digest("SHA-256", new TextEncoder().encode(payload.url));
        window.__results.push({
            keys: Object.keys(payload), background: payload.background, length: payload.url.length,
            digest: Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, "0")).join("")});
        if (window.__LUMACREST__.label === "main") window.__url = payload.url;
    });
    return true;"""
SLICE = 8 << 20


def noise_ppm(path, width, height, mask):
    """Screen-sized noise: `mask` keeps the bits that vary, so the picture's size is known
    roughly in advance and no two areas look alike."""
    table = bytes(b & mask for b in range(256))
    with open(path, "wb") as out:
        out.write(b"P6 %d %d 255\n" % (width, height))
        out.write(os.urandom(width * height * 3).translate(table))


class HandOver:
    """Mixed into a test case per screen size."""

    mask = 0x3F
    min_url_length = 0

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.work = tempfile.mkdtemp(prefix="lumacrest-handover-")
        width, height = (int(v) for v in cls.screen_size.split("x")[:2])
        cls.width, cls.height = width, height
        cls.noise = os.path.join(cls.work, "noise.ppm")
        noise_ppm(cls.noise, width, height, cls.mask)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)
        super().tearDownClass()

    def setUp(self):
        self.app = self.start_app()
        for label in LABELS:
            self.app.eval(label, LISTEN)
        self.show_noise()

    def show_noise(self):
        """The noise in a window over the whole screen, above the app's windows (a new one
        each time: a capture brings the main window to the top)."""
        viewer = subprocess.Popen(
            ["display", "-immutable", "-geometry", "+0+0", "-borderwidth", "0", self.noise],
            env=dict(os.environ, **self.display.env()), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (viewer.terminate(), viewer.wait(10)))
        corners = [(0, 0), (self.width - 32, 0), (0, self.height - 32),
                   (self.width - 32, self.height - 32), (self.width // 2, self.height // 2)]
        wait_until(lambda: all(self.screen_rgb(x, y, 32, 32) == self.noise_rgb(x, y, 32, 32)
                               for x, y in corners), timeout=60, interval=0.2, what="the noise on screen")

    def results(self, label):
        return self.app.eval(label, "return window.__results")

    def noise_rgb(self, left, top, width, height):
        if not hasattr(type(self), "noise_pixels"):
            with open(self.noise, "rb") as source:
                type(self).noise_pixels = source.read()[len(b"P6 %d %d 255\n" % (self.width, self.height)):]
        stride = self.width * 3
        return b"".join(self.noise_pixels[(top + row) * stride + left * 3:(top + row) * stride + (left + width) * 3]
                        for row in range(height))

    def screen_rgb(self, left, top, width, height):
        path = os.path.join(self.work, "screen.png")
        self.display.run("import", "-window", "root", "-crop", f"{width}x{height}+{left}+{top}", path)
        return self.rgb(path)

    def rgb(self, path):
        return subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True,
                              capture_output=True).stdout

    def handed_over(self, command, args, box, artifact, nth=1):
        """Checks the `nth` picture this app has handed over (earlier ones came before)."""
        app = self.app
        expected = self.noise_rgb(*box)
        self.assertEqual(app.invoke("main", command, args, timeout=120), {"ok": True, "value": None})
        got = {label: wait_until(lambda label=label: (lambda r: r if len(r) >= nth else None)(
                                     self.results(label)), timeout=120,
                                 what=f"capture-result in {label}")
               for label in LABELS}
        first = got["main"][nth - 1]
        for label in LABELS:
            self.assertEqual(len(got[label]), nth, label)
            self.assertEqual(got[label][nth - 1], first, f"{label} got another payload than main")
        self.assertEqual(first["keys"], ["background", "url"])
        self.assertGreaterEqual(first["length"], self.min_url_length)
        url = "".join(app.eval("main", f"return window.__url.slice({start}, {start + SLICE})", timeout=60)
                      for start in range(0, first["length"], SLICE))
        self.assertEqual(len(url), first["length"])
        prefix, body = url.split(",", 1)
        self.assertEqual(prefix, "data:image/png;base64")
        png = base64.b64decode(body, validate=True)
        # The file and nothing after it (a decoder would skip trailing bytes).
        self.assertTrue(png.endswith(b"IEND\xaeB`\x82"), "bytes after the picture's end")
        path = os.path.join(ARTIFACTS, artifact)
        os.makedirs(ARTIFACTS, exist_ok=True)
        with open(path, "wb") as out:
            out.write(png)
        picture = self.rgb(path)
        self.assertEqual(len(picture), box[2] * box[3] * 3)
        if picture != expected:
            differ = sum(1 for i in range(0, len(picture), 3) if picture[i:i + 3] != expected[i:i + 3])
            self.fail(f"{differ} of {box[2] * box[3]} pixels differ from the screen")
        return first

    def test_full_screen_reaches_every_page_pixel_for_pixel(self):
        self.handed_over("capture_fullscreen", {}, (0, 0, self.width, self.height),
                         f"hand-over-{self.width}x{self.height}.png")


class HandOver1080p(HandOver, AppTestCase):
    screen_size = "1920x1080x24"

    def test_a_region_reaches_every_page_pixel_for_pixel(self):
        self.handed_over("capture_region", {"x": 1500, "y": 700, "w": 400, "h": 300},
                         (1500, 700, 400, 300), "hand-over-region-1080p.png")

    def test_pictures_in_a_row_each_arrive_whole(self):
        # Pages keep their memory for pictures from one to the next: a smaller one after a
        # bigger one, and a bigger one again, each arrive as they are, nothing of the last.
        self.handed_over("capture_fullscreen", {}, (0, 0, self.width, self.height),
                         "hand-over-row-1.png", nth=1)
        self.show_noise()
        self.handed_over("capture_region", {"x": 40, "y": 30, "w": 640, "h": 480},
                         (40, 30, 640, 480), "hand-over-row-2.png", nth=2)
        self.show_noise()
        self.handed_over("capture_fullscreen", {}, (0, 0, self.width, self.height),
                         "hand-over-row-3.png", nth=3)


class HandOver4K(HandOver, AppTestCase):
    screen_size = "3840x2160x24"

    def test_a_region_reaches_every_page_pixel_for_pixel(self):
        self.handed_over("capture_region", {"x": 2000, "y": 1000, "w": 1800, "h": 1100},
                         (2000, 1000, 1800, 1100), "hand-over-region-4k.png")


class HandOver8K(HandOver, AppTestCase):
    screen_size = "7680x4320x24"
    # Two varying bits per channel: a PNG of about 25 MB, its data URL over 30 MB.
    mask = 0x03
    min_url_length = 30_000_000


if __name__ == "__main__":
    unittest.main()
