"""The editor on the real app: captures, the two questions, paste, drop, copy, export, history,
restart. One app start is shared by the cases of a class where they can follow each other."""

import base64
import os
import shutil
import subprocess
import tempfile
import time
import unittest

from editor_support import (PREVIEW_SURFACE, EditorPage, XClient, drag_onto_main_area, js, open_as_returning_user,
                            open_editor, temp_dir, write_png)
from harness import ARTIFACTS, AppTestCase, wait_until
from pngread import decode_png, pixel

SHOTS = os.path.join(ARTIFACTS, "screenshots")
PREVIEW = PREVIEW_SURFACE


def rgba_pixels(image):
    c = image["channels"]
    for row in image["rows"]:
        for x in range(image["width"]):
            px = row[x * c:(x + 1) * c]
            yield tuple(px) if c == 4 else (*px, 255)


def picture_difference(a, b):
    """The largest difference of two decoded PNGs of one size, in premultiplied channels: the
    clipboard's round trip premultiplies, so the colour of faint pixels is kept only coarsely."""
    if (a["width"], a["height"]) != (b["width"], b["height"]):
        return 256
    worst = 0
    for p, q in zip(rgba_pixels(a), rgba_pixels(b)):
        pre = [u * p[3] / 255 - v * q[3] / 255 for u, v in zip(p[:3], q[:3])]
        worst = max(worst, abs(p[3] - q[3]), *(abs(d) for d in pre))
    return worst


def ink_of(image, darker_than=600):
    """The (x, y) of every pixel of an RGB(A) picture whose channels sum to less than `darker_than`."""
    c = image["channels"]
    return {(x, y) for y, row in enumerate(image["rows"]) for x in range(image["width"])
            if sum(row[x * c:x * c + 3]) < darker_than}


def is_a_plus(ink):
    """Whether the ink is a plus: its middle row and column inked end to end, its corners bare (a
    missing-glyph box has ink in its corners and gaps in its middle row)."""
    if not ink:
        return False
    xs, ys = [x for x, _ in ink], [y for _, y in ink]
    left, right, top, bottom = min(xs), max(xs), min(ys), max(ys)
    mid_x, mid_y = (left + right) // 2, (top + bottom) // 2
    row = all((x, mid_y) in ink or (x, mid_y + 1) in ink for x in range(left, right + 1))
    column = all((mid_x, y) in ink or (mid_x + 1, y) in ink for y in range(top, bottom + 1))
    corners = {(left, top), (right, top), (left, bottom), (right, bottom)} & ink
    return right - left >= 4 and bottom - top >= 4 and row and column and not corners


def data_url_bytes(url):
    return base64.b64decode(url.split(",", 1)[1])


class EditorOnTheRealApp(AppTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # A compositing manager, as on a desktop: screenshots then show the windows' current frames.
        cls.compositor = subprocess.Popen(["xcompmgr"], env=dict(os.environ, **cls.display.env()),
                                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.makedirs(SHOTS, exist_ok=True)
        cls.files = temp_dir("lumacrest-editor-files-")
        cls.pasted = write_png(os.path.join(cls.files, "pasted.png"), 64, 48, lambda x, y: (x * 4, y * 5, 200))
        cls.dropped_path = os.path.join(cls.files, "dropped.png")
        cls.dropped = write_png(cls.dropped_path, 50, 70, lambda x, y: (250, x * 5, y * 3))
        cls.client = XClient(cls.display, cls.dropped_path)

    @classmethod
    def tearDownClass(cls):
        cls.client.stop()
        cls.compositor.terminate()
        cls.compositor.wait(5)
        shutil.rmtree(cls.files, ignore_errors=True)
        super().tearDownClass()

    def start_editor(self, **kwargs):
        app = self.start_app(**kwargs)
        return app, open_editor(app)

    colours = iter(f"#{n:02x}{(n * 37) % 256:02x}{(n * 91) % 256:02x}" for n in range(10, 250))

    def vary_screen(self):
        """Changes what a screen capture sees, so that no two captures are equal."""
        self.client.fill(next(self.colours))

    regions = 0

    def capture(self, app, background=False):
        """A capture of the whole screen: through the overlay opened from the main window (which
        was on screen), or from the bubble while the app is in the background."""
        self.vary_screen()
        if background:
            self.assertEqual(app.invoke("floating", "capture_fullscreen"), {"ok": True, "value": None})
            return
        self.assertEqual(app.invoke("main", "start_capture"), {"ok": True, "value": None})
        wait_until(lambda: app.windows()["capture"]["visible"], what="the overlay")
        # A region of its own size each time, so that no two pictures are equal.
        self.regions += 1
        region = {"x": 0, "y": 0, "w": 1920 - self.regions, "h": 1080}
        self.assertEqual(app.invoke("capture", "capture_region", region), {"ok": True, "value": None})

    def take_capture(self, app, page):
        before = page.preview_image()
        self.capture(app)
        wait_until(lambda: (lambda s: s and s != before)(page.preview_image()), what="the capture in the preview")
        return page.preview_image()

    def shot(self, page, name):
        """A screenshot once the page has drawn two more frames (a window just shown may
        still show its last frame from before it was hidden)."""
        page.eval("await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))); return true;")
        self.display.screenshot(os.path.join(SHOTS, name))

    def real_click(self, app, page, selector, button="1"):
        """A click through the X server, as the user's pointer would make it."""
        rect = page.eval(f"const r = document.querySelector({selector!r}).getBoundingClientRect();"
                         " return [r.left + r.width / 2, r.top + r.height / 2];")
        main = app.windows()["main"]
        self.display.run("xdotool", "mousemove", str(int(main["x"] + rect[0])), str(int(main["y"] + rect[1])),
                         "click", button)

    def screen_area(self, app, page, selector, inset=4):
        """The pixels of the element on the screen, less `inset` pixels at each edge (its border)."""
        x, y, w, h = page.eval(f"const r = document.querySelector({selector!r}).getBoundingClientRect();"
                               " return [r.left, r.top, r.width, r.height].map(Math.round);")
        main = app.windows()["main"]
        crop = f"{w - 2 * inset}x{h - 2 * inset}+{main['x'] + x + inset}+{main['y'] + y + inset}"
        # Once the entrances are over and two more frames drawn, the screen shows the element at rest.
        wait_until(lambda: page.eval("return document.getAnimations().every((a) => a.playState !== 'running' ||"
                                     " a.effect.getComputedTiming().iterations === Infinity);"), what="animations done")
        page.eval("await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))); return true;")
        png = subprocess.run(["import", "-window", "root", "-crop", crop, "+repage", "-depth", "8", "PNG24:-"],
                             env=dict(os.environ, **self.display.env()), capture_output=True, check=True).stdout
        return decode_png(png)

    def focus_main(self, app):
        xid = app.windows()["main"]["xid"]
        self.display.run("xdotool", "windowfocus", "--sync", str(xid), check=False)

    def test_a_capture_is_first_shown_from_the_hosts_copy_of_its_pixels(self):
        app, page = self.start_editor()
        # A busy screen under the region: noise in a window of its own.
        noise = os.path.join(self.files, "noise.ppm")
        with open(noise, "wb") as out:
            out.write(b"P6 1920 1080 255\n" + os.urandom(1920 * 1080 * 3))
        viewer = subprocess.Popen(["display", "-immutable", "-geometry", "+0+0", "-borderwidth", "0", noise],
                                  env=dict(os.environ, **self.display.env()), stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (viewer.terminate(), viewer.wait(10)))
        wait_until(lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "noise"],
                                          env=dict(os.environ, **self.display.env()),
                                          capture_output=True).returncode == 0, what="the noise on screen")
        time.sleep(0.5)  # and drawn
        page.eval("""window.__copies = [];
            await window.__LUMACREST__.listen("capture-display-copy", (p) => window.__copies.push({
                width: p.width, height: p.height, pictureWidth: p.pictureWidth, pictureHeight: p.pictureHeight,
                pixels: Array.from(p.pixels)}));
            return true;""")
        self.assertEqual(app.invoke("main", "start_capture"), {"ok": True, "value": None})
        wait_until(lambda: app.windows()["capture"]["visible"], what="the overlay")
        # Wider than the main window (1350 px): the copy is the picture scaled down.
        region = {"x": 0, "y": 0, "w": 1600, "h": 300}
        self.assertEqual(app.invoke("capture", "capture_region", region), {"ok": True, "value": None})
        wait_until(lambda: page.preview_image(), what="the capture in the preview")
        copy = wait_until(lambda: page.eval("return window.__copies[0] ?? null"), what="the copy")
        self.assertEqual((copy["width"], copy["height"], copy["pictureWidth"], copy["pictureHeight"]),
                         (1350, 253, 1600, 300))
        # The preview shows that copy: the surface holds it in the top rows of a square as wide as
        # the copy, and shows those rows in the picture's shape.
        shown = page.eval(f"""const s = document.querySelector({js(PREVIEW)});
            const c = document.createElement("canvas"); c.width = s.width; c.height = s.height;
            const ctx = c.getContext("2d"); ctx.drawImage(s, 0, 0);
            const box = s.getBoundingClientRect();
            return {{ width: s.width, height: s.height, shape: box.width / box.height,
                      pixels: Array.from(ctx.getImageData(0, 0, 1350, 253).data) }};""")
        self.assertEqual((shown["width"], shown["height"]), (1350, 1350))
        self.assertAlmostEqual(shown["shape"], 1600 / 300, delta=0.05)
        # On screen the noise fills the surface to its bottom rows; the empty rest of the square
        # would show the light backdrop there.
        screen = self.screen_area(app, page, PREVIEW, inset=6)
        bottom = [pixel(screen, x, y) for y in range(screen["height"] - 8, screen["height"])
                  for x in range(0, screen["width"], 7)]
        self.assertLess(sum(sum(p[:3]) / 3 for p in bottom) / len(bottom), 190, "the copy's rows do not reach the bottom")
        worst = max(abs(a - b) for a, b in zip(shown["pixels"], copy["pixels"]))
        self.assertLessEqual(worst, 1, "the preview shows another picture than the host's copy")
        # And the copy is the picture scaled: each of its pixels the mean of the picture's under it.
        picture = decode_png(data_url_bytes(page.preview_image()))
        self.assertEqual((picture["width"], picture["height"]), (1600, 300))
        sx, sy = 1600 / 1350, 300 / 253
        for ox, oy in [(0, 0), (1349, 252), (675, 126)] + [((i * 337) % 1350, (i * 91) % 253) for i in range(200)]:
            sums, area = [0.0, 0.0, 0.0], 0.0
            for y in range(int(oy * sy), min(300, int((oy + 1) * sy) + 1)):
                cy = min((oy + 1) * sy, y + 1) - max(oy * sy, y)
                for x in range(int(ox * sx), min(1600, int((ox + 1) * sx) + 1)):
                    cx = min((ox + 1) * sx, x + 1) - max(ox * sx, x)
                    if cx <= 0 or cy <= 0:
                        continue
                    p = pixel(picture, x, y)
                    for k in range(3):
                        sums[k] += cx * cy * p[k]
                    area += cx * cy
            got = copy["pixels"][(oy * 1350 + ox) * 4:(oy * 1350 + ox) * 4 + 4]
            self.assertEqual(got[3], 255)
            for k in range(3):
                self.assertLessEqual(abs(got[k] - sums[k] / area), 1.01, f"copy pixel {ox},{oy}")
        self.shot(page, "editor-host-copy.png")

        # A picture that fits in the window comes without a copy: the page decodes it itself.
        before = page.preview_image()
        self.assertEqual(app.invoke("main", "start_capture"), {"ok": True, "value": None})
        wait_until(lambda: app.windows()["capture"]["visible"], what="the overlay")
        self.assertEqual(app.invoke("capture", "capture_region", {"x": 40, "y": 40, "w": 640, "h": 360}),
                         {"ok": True, "value": None})
        wait_until(lambda: page.preview_image() not in (None, before), what="the smaller capture in the preview")
        surface = wait_until(lambda: page.eval(f"""const s = document.querySelector({js(PREVIEW)});
            return s && s.dataset.naturalWidth === "640" ? [s.width, s.height] : null;"""), what="its copy shown")
        self.assertEqual(surface, [640, 360])
        self.assertEqual(page.eval("return window.__copies.length"), 1)

    def test_captures_and_the_two_questions(self):
        app, page = self.start_editor()
        self.shot(page, "editor-empty.png")
        first = self.take_capture(app, page)
        self.assertTrue(first.startswith("data:image/png;base64,"))
        wait_until(lambda: page.list_length("lumacrest_captures") == 1, what="the capture listed")
        self.shot(page, "editor-picture.png")

        # A background capture asks first; each answer does its own thing.
        for answer, shown_after, loads in (("Later", True, False), ("Later & minimize", False, False),
                                           ("Open in editor", True, True)):
            listed = page.list_length("lumacrest_captures")
            shown = page.preview_image()
            self.assertTrue(app.invoke("main", "hide_to_background")["ok"])
            self.capture(app, background=True)
            page.wait_for("[data-testid=background-prompt]", "the background prompt")
            wait_until(lambda: app.windows()["main"]["visible"], what="main shown for the prompt")
            if answer == "Later":
                self.shot(page, "dialog-background-prompt.png")
            page.click_text(answer, "[data-testid=background-prompt]")
            page.wait_gone("[data-testid=background-prompt]")
            wait_until(lambda: page.list_length("lumacrest_captures") == listed + 1, what=f"{answer}: listed")
            wait_until(lambda: app.windows()["main"]["visible"] == shown_after, what=f"{answer}: main shown or not")
            if loads:
                wait_until(lambda: page.preview_image() != shown, what="opened in the editor")
            else:
                self.assertEqual(page.preview_image(), shown, f"{answer} leaves the picture")
            if not shown_after:
                self.assertTrue(app.invoke("floating", "show_app")["ok"])
                wait_until(lambda: app.windows()["main"]["visible"], what="main back")

        # With an edit active a new capture asks what to do with it.
        page.click("button[aria-label=g2]")
        wait_until(lambda: page.bg_type() == "g2", what="a background chosen")
        for answer, loads, kept_bg in (("Cancel", False, "g2"), ("Keep edits", True, "g2"), ("Start fresh", True, "none")):
            listed = page.list_length("lumacrest_captures")
            shown = page.preview_image()
            self.capture(app)
            page.wait_for("[data-testid=active-edits]", "the active-edits question")
            if answer == "Cancel":
                self.shot(page, "dialog-active-edits.png")
            page.click_text(answer, "[data-testid=active-edits]")
            page.wait_gone("[data-testid=active-edits]")
            if loads:
                wait_until(lambda: page.preview_image() != shown, what=f"{answer}: loaded")
                wait_until(lambda: page.list_length("lumacrest_captures") == listed + 1, what=f"{answer}: listed")
            else:
                self.assertEqual(page.preview_image(), shown)
                self.assertEqual(page.list_length("lumacrest_captures"), listed)
            self.assertEqual(page.bg_type(), kept_bg, answer)

    def test_paste_drop_copy_and_export(self):
        downloads = None
        app, page = self.start_editor()
        downloads = os.path.join(app.home, "Downloads")

        # Paste: another program's PNG on the X clipboard, Ctrl+V in the window.
        clip = subprocess.Popen(["xclip", "-selection", "clipboard", "-t", "image/png", "-i",
                                 os.path.join(self.files, "pasted.png")], env=dict(os.environ, **self.display.env()))
        self.addCleanup(lambda: clip.poll() is None and (clip.terminate(), clip.wait(5)))
        clip.wait(10)  # xclip forks a server that keeps the selection
        self.focus_main(app)
        self.display.run("xdotool", "key", "--clearmodifiers", "ctrl+v")
        wait_until(lambda: page.preview_image() is not None, what="the pasted picture")
        self.assertEqual(data_url_bytes(page.preview_image()), self.pasted)
        self.assertIn("Capture taken", page.toasts_seen())

        # Copy: another program reads the rendered PNG from the clipboard.
        wait_until(page.preview_shown, what="the pasted picture shown")
        self.real_click(app, page, "header button[title=Copy]")
        wait_until(lambda: page.toast() == "Copied to clipboard", what="the copy toast")
        copied = subprocess.run(["xclip", "-selection", "clipboard", "-t", "image/png", "-o"],
                                env=dict(os.environ, **self.display.env()), capture_output=True, timeout=10).stdout
        self.assertEqual(copied[:8], b"\x89PNG\r\n\x1a\n")

        # Export without a capture folder: a download, named after the title, never overwriting.
        def export(fmt, title=None):
            page.click_text("Export", "header")
            page.wait_for("[data-testid=export-modal]")
            page.click_text(fmt, "[data-testid=export-modal]")
            if title is not None:
                page.eval("const i = document.querySelector('[data-testid=export-modal] input[type=text]');"
                          " const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;"
                          f" set.call(i, {title!r}); i.dispatchEvent(new Event('input', {{ bubbles: true }})); return true;")
            page.click_text("Export", "[data-testid=export-modal]")
            page.wait_gone("[data-testid=export-modal]")

        export("PNG", "shot")
        png_path = os.path.join(downloads, "shot.png")
        wait_until(lambda: os.path.exists(png_path) and os.path.getsize(png_path) > 0, what="shot.png downloaded")
        wait_until(lambda: page.toast() == "Exported as PNG", what="the export toast")
        with open(png_path, "rb") as f:
            exported = f.read()
        # The clipboard hands other programs its own encoding of the same pixels.
        self.assertLessEqual(picture_difference(decode_png(exported), decode_png(copied)), 2,
                             "the copied picture is the rendered one")
        export("PNG", "shot")
        wait_until(lambda: os.path.exists(os.path.join(downloads, "shot (1).png")), what="a second name")
        export("JPEG", "shot")
        jpg = os.path.join(downloads, "shot.jpg")
        wait_until(lambda: os.path.exists(jpg) and os.path.getsize(jpg) > 0, what="shot.jpg")
        wait_until(lambda: page.toast() == "Exported as JPEG", what="the JPEG toast")
        with open(jpg, "rb") as f:
            self.assertEqual(f.read(3), b"\xff\xd8\xff")
        export("WEBP", "shot")
        webp = os.path.join(downloads, "shot.webp")
        wait_until(lambda: os.path.exists(webp) and os.path.getsize(webp) > 0, what="shot.webp")
        with open(webp, "rb") as f:
            head = f.read(12)
        self.assertEqual((head[:4], head[8:12]), (b"RIFF", b"WEBP"))

        # With a capture folder the host writes the file there; a missing folder downloads.
        folder = tempfile.mkdtemp(prefix="lumacrest-export-")
        self.addCleanup(shutil.rmtree, folder, True)
        page.set_setting("lumacrest_save_folder", folder)
        export("PNG", "in-folder")
        wait_until(lambda: os.path.exists(os.path.join(folder, "in-folder.png")), what="saved into the folder")
        wait_until(lambda: page.toast() == f"Saved to {folder}", what="the saved-to toast")
        self.assertFalse(os.path.exists(os.path.join(downloads, "in-folder.png")))
        page.set_setting("lumacrest_save_folder", os.path.join(folder, "missing"))
        export("PNG", "fallback")
        wait_until(lambda: os.path.exists(os.path.join(downloads, "fallback.png")), what="downloaded instead")
        wait_until(lambda: page.toast() == "Exported as PNG", what="the download toast")

    def drag_onto_main_area(self, app, page, client, shot=None):
        """Drags the client's file onto the main area with the real pointer and drops it."""
        source = (client.x + client.size // 2, client.y + client.size // 2)
        drag_onto_main_area(self.display, app, page, source, client.wait_drag_begin,
                            shot=shot and (lambda: self.shot(page, shot)))

    def test_drag_from_another_client_opens_the_picture(self):
        app, page = self.start_editor()
        # The web view gives the page only the dragged files' URIs; the host hands it the picture.
        # A file that is not a picture gives none, and the picture dropped after it is the only capture.
        text_path = os.path.join(self.files, "notes.txt")
        with open(text_path, "w") as out:
            out.write("not a picture\n")
        text_client = XClient(self.display, text_path, y=300)
        self.addCleanup(text_client.stop)
        self.drag_onto_main_area(app, page, text_client)
        self.drag_onto_main_area(app, page, self.client, shot="editor-drop-overlay.png")
        wait_until(lambda: page.preview_image() is not None, what="the dropped picture in the preview")
        self.assertEqual(data_url_bytes(page.preview_image()), self.dropped)
        self.assertTrue(page.preview_image().startswith("data:image/png;base64,"))
        self.assertIn("Capture taken", page.toasts_seen())
        wait_until(lambda: page.list_length("lumacrest_captures") == 1, what="the capture listed")
        self.shot(page, "editor-dropped-picture.png")
        # A drop is handed out once; asked again, the host has nothing.
        self.assertFalse(page.eval("try { return (await fetch('/__lumacrest/dropped-picture')).ok; }"
                                   " catch { return false; }"))
        self.assertEqual(page.list_length("lumacrest_captures"), 1)

    def test_history_theme_and_restart(self):
        home = tempfile.mkdtemp(prefix="lumacrest-home-")
        self.addCleanup(shutil.rmtree, home, True)
        app, page = self.start_editor(home=home)
        self.take_capture(app, page)
        # The custom backdrop's tile shows a plus, not the box of a character no font holds.
        tile = self.screen_area(app, page, "button[aria-label=Custom]")
        self.assertTrue(is_a_plus(ink_of(tile)), "the custom tile's plus")
        undo, redo = "header button[aria-label=Undo]", "header button[aria-label=Redo]"
        self.assertTrue(page.eval(f"return document.querySelector({undo!r}).disabled;"))
        page.click("button[aria-label=g3]")
        wait_until(lambda: not page.eval(f"return document.querySelector({undo!r}).disabled;"), what="undo offered")
        page.click(undo)
        wait_until(lambda: page.bg_type() == "none", what="undone")
        self.assertFalse(page.eval(f"return document.querySelector({redo!r}).disabled;"))
        page.click(redo)
        wait_until(lambda: page.bg_type() == "g3", what="redone")

        page.click("header button[aria-label='Dark Mode']")
        wait_until(lambda: page.eval("return document.documentElement.classList.contains('dark');"), what="dark")
        self.shot(page, "editor-dark.png")
        wait_until(lambda: (page.stored("lumacrest_edit_state") or {}).get("bgType") == "g3", what="autosaved")
        thumbnail = page.stored("lumacrest_edit_state")["capturedImage"]
        self.assertTrue(thumbnail.startswith("data:image/jpeg"), "the picture is kept as its thumbnail")
        app.stop()

        app = self.start_app(home=home)
        page = EditorPage(app)
        page.wait_for(PREVIEW, "the restored picture")
        self.assertEqual(page.bg_type(), "g3")
        self.assertTrue(page.eval("return document.documentElement.classList.contains('dark');"))
        self.assertEqual(page.preview_image(), thumbnail, "the restored picture is the kept thumbnail")

        # Spanish, and the dialogs of the layout.
        page.set_setting("lumacrest_lang", "es")
        app.request({"op": "reload", "window": "main"})
        app.wait_loaded(("main",))
        page.wait_for(PREVIEW)
        self.shot(page, "editor-spanish.png")
        page.click_text("Exportar", "header")
        page.wait_for("[data-testid=export-modal]")
        page.click_text("JPEG", "[data-testid=export-modal]")
        self.shot(page, "dialog-export.png")
        page.click_text("Cancelar", "[data-testid=export-modal]")
        page.click("button[aria-label='Restablecer todo']")
        page.wait_for("[data-testid=reset-question]")
        self.shot(page, "dialog-reset.png")
        page.click_text("Cancelar", "[data-testid=reset-question]")
        page.click("[data-tool=mockup]")
        page.eval("[...document.querySelectorAll('button')].find((b) => b.textContent.includes('iPhone 15')).click();"
                  " return true;")
        page.click("[data-tool=templates]")
        page.wait_for("[data-testid=remove-mockup]", "the remove-mockup question")
        self.shot(page, "dialog-remove-mockup.png")
        page.click_text("Cancelar", "[data-testid=remove-mockup]")
        self.real_click(app, page, "[data-testid=main-area]", button="3")
        page.wait_for("[data-testid=context-menu]", "the context menu")
        self.shot(page, "editor-context-menu.png")


class StorageRoomOnA4KScreen(AppTestCase):
    """Thirty captures and ten saved edits of a 4K screen are all there after a restart."""

    screen_size = "3840x2160x24"

    def test_thirty_captures_and_ten_edits_survive_a_restart(self):
        home = tempfile.mkdtemp(prefix="lumacrest-home-")
        self.addCleanup(shutil.rmtree, home, True)
        app = self.start_app(home=home)
        page = EditorPage(app)
        open_as_returning_user(app)
        page.wait_for("[data-testid=main-area]")
        for n in range(30):
            before = page.preview_image()
            self.assertTrue(app.invoke("main", "start_capture")["ok"])
            wait_until(lambda: app.windows()["capture"]["visible"], what="the overlay")
            region = {"x": 0, "y": 0, "w": 3840 - n, "h": 2160}
            self.assertTrue(app.invoke("capture", "capture_region", region)["ok"])
            wait_until(lambda: (lambda s: s and s != before)(page.preview_image()), timeout=60, what=f"capture {n + 1}")
        wait_until(lambda: page.list_length("lumacrest_captures") == 30, timeout=120, what="30 captures kept")
        page.record_toasts()
        for n in range(10):
            page.click_text("Save", "header")
            wait_until(lambda: page.list_length("lumacrest_edits") == n + 1, timeout=120, what=f"edit {n + 1} kept")
        wait_until(lambda: page.toasts_seen(), what="a toast after the saves")
        self.assertEqual(set(page.toasts_seen()), {"Saved"}, "every save is told as saved, none as failed")
        original = page.eval(f"return Number(document.querySelector({js(PREVIEW)}).dataset.naturalWidth);")
        self.assertEqual(original, 3840 - 29)
        app.stop()

        app = self.start_app(home=home)
        page = EditorPage(app)
        page.wait_for(PREVIEW, "the restored picture")
        self.assertEqual(page.list_length("lumacrest_captures"), 30)
        edits = page.stored("lumacrest_edits")
        self.assertEqual(len(edits), 10)
        # Each record refers to its original, kept whole under a key of its own.
        self.assertTrue(all(not e["originalDataUrl"].startswith("data:") for e in edits))
        originals = [page.stored_picture(e["originalDataUrl"]) for e in edits]
        self.assertTrue(all(o and o.startswith("data:image/png") for o in originals))
        self.assertEqual(page.eval("return localStorage.getItem('lumacrest_edits');"), None)


if __name__ == "__main__":
    unittest.main()
