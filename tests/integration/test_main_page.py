"""The main page of the real app as a user meets it: the onboarding, the forced in-app shortcut
dialog, the settings (folder chooser, background mode and its system-wide shortcut), the close
button and minimising, and the galleries with their PDF and save-all downloads."""

import base64
import glob
import json
import os
import subprocess
import tempfile
import time

import harness
from harness import wait_until

SHOTS = os.path.join(harness.ARTIFACTS, "screenshots")

# Finds the first (or last) visible control whose text, label or title is `text`; answers its centre.
FIND = """
const [wanted, last] = %s;
const nodes = [...document.querySelectorAll('button, [role=button], [role=switch], [role=menuitem]')];
const hit = nodes[last ? "findLast" : "find"]((n) => {
  const r = n.getBoundingClientRect();
  if (r.width === 0 || r.height === 0) return false;
  if ([n.textContent.trim(), n.getAttribute('aria-label'), n.getAttribute('title')].includes(wanted)) return true;
  return [...n.querySelectorAll('*')].some((c) => c.childElementCount === 0 && c.textContent.trim() === wanted);
});
if (!hit) return null;
const r = hit.getBoundingClientRect();
return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2), disabled: !!hit.disabled };
"""


HOVERED = """
const [x, y] = %s;
const under = document.elementFromPoint(x, y);
return !!under && under.matches(':hover');
"""


class MainPage:
    """A user's hands on the main window: clicks and keys through the X server."""

    def __init__(self, test, app):
        self.test = test
        self.app = app
        self.display = test.display

    def xid(self, label="main"):
        return str(self.app.windows()[label]["xid"])

    def text(self):
        return self.app.eval("main", "return document.body.innerText;")

    def wait_text(self, text, timeout=20.0):
        try:
            wait_until(lambda: text in self.text(), timeout, what=repr(text))
        except AssertionError as error:
            raise AssertionError(f"{error}; the page reads: {self.text()!r}") from None

    def find(self, text, last=False):
        return self.app.eval("main", FIND % json.dumps([text, last]))

    def settled(self):
        """Fonts loaded and no animation running: controls stay where they were found."""
        return self.app.eval("main", "await document.fonts.ready;"
                                     " return document.getAnimations().every((a) => a.playState !== 'running');")

    def click(self, text, last=False, button="1"):
        wait_until(self.settled, what="the page at rest")
        spot = wait_until(lambda: self.find(text, last), what=f"the control {text!r}")
        # As a hand does: the pointer is over the control (the page saw it arrive) before the press.
        # A window mapped or raised under a pointer already there gets no motion: the hand moves
        # again, a pixel to and fro, until the page sees it.
        polls = 0

        def pointer_over():
            nonlocal polls
            if polls % 10 == 0:
                self.display.run("xdotool", "mousemove", "--window", self.xid(),
                                 str(spot["x"] + polls // 10 % 2), str(spot["y"]))
            polls += 1
            return self.app.eval("main", HOVERED % json.dumps([spot["x"], spot["y"]]))

        wait_until(pointer_over, what=f"the pointer over {text!r}")
        self.display.run("xdotool", "click", button)

    def focus(self):
        self.display.run("xdotool", "windowfocus", "--sync", self.xid(), check=False)

    def keys(self, *args):
        self.display.run("xdotool", *args)

    def storage(self, key):
        return self.app.eval("main", f"return localStorage.getItem({json.dumps(key)});")

    def shot(self, name):
        # Entrance animations last at most 0.6 s; wait until none runs, then until the screen
        # holds still (two root-window pictures in a row alike), since painting may lag behind.
        wait_until(lambda: self.app.eval(
            "main", "return document.getAnimations().every((a) => a.playState !== 'running' || "
                    "a.effect.getComputedTiming().iterations === Infinity);"), what="animations done")
        # Pulsing fields would never hold still: freeze them where they are for the picture.
        self.app.eval("main", "document.getAnimations().forEach((a) => a.pause());"
                              "await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));"
                              "return true;")
        path = os.path.join(SHOTS, f"main-page-{name}.png")
        previous = None

        def still():
            nonlocal previous
            self.display.screenshot(path)
            with open(path, "rb") as picture:
                current = picture.read()
            same, previous = current == previous, current
            return same

        wait_until(still, timeout=30, interval=0.2, what=f"a still screen for {name}")


def window_has_name(display, name):
    return display.run("xdotool", "search", "--onlyvisible", "--name", name, check=False).stdout.split()


class FirstRunAndSettings(harness.AppTestCase):
    def test_onboarding_shortcut_settings_background_and_quit(self):
        app = self.start_app()
        page = MainPage(self, app)
        page.wait_text("Skip")
        app.eval("main", "localStorage.setItem('lumacrest_lang', 'es'); return true;")
        reload_main(app)
        app.wait_loaded(("main",))
        app.eval("main", """
            window.__overlayOpens = 0;
            await window.__LUMACREST__.listen("capture-overlay-open", () => { window.__overlayOpens++; });
            return true;""")

        # First start: the welcome step; skip leads to the last step, not to the editor.
        page.wait_text("LumaCrest")
        page.wait_text("Saltar")
        page.shot("onboarding-welcome-es-light")
        page.click("Siguiente")
        page.wait_text("¿Qué puedes hacer?")
        page.click("Modo oscuro")
        page.shot("onboarding-features-es-dark")
        page.click("Modo claro")
        page.click("Atrás")
        page.click("Saltar")
        page.wait_text("La app es completamente gratis")
        self.assertIsNone(page.storage("lumacrest_onboarding_done"))
        page.shot("onboarding-start-es-light")
        page.click("Comenzar")

        # The editor forces the in-app shortcut dialog; Escape and clicks outside leave it open.
        page.wait_text("Configurar atajo")
        self.assertEqual(page.storage("lumacrest_onboarding_done"), "1")
        page.focus()
        page.keys("key", "Escape")
        self.display.run("xdotool", "mousemove", "--window", page.xid(), "20", "20", "click", "1")
        page.shot("shortcut-config-waiting-es")
        self.assertIn("Configurar atajo", page.text())
        self.assertTrue(page.find("Presiona teclas...")["disabled"])

        # Ctrl then Shift then S records Ctrl + Shift; retry, then Ctrl + S.
        page.focus()
        page.keys("keydown", "ctrl", "keydown", "shift", "key", "s", "keyup", "shift", "keyup", "ctrl")
        page.wait_text("Ctrl + Shift")
        page.click("Reintentar")
        page.wait_text("Esperando teclas...")
        # The Windows key, which WebKitGTK names "Super", is the Meta key: Cmd.
        page.focus()
        page.keys("keydown", "super", "key", "s", "keyup", "super")
        page.wait_text("Cmd + S")
        page.click("Reintentar")
        page.wait_text("Esperando teclas...")
        page.focus()
        page.keys("keydown", "ctrl", "key", "s", "keyup", "ctrl")
        page.wait_text("Ctrl + S")
        page.shot("shortcut-config-recorded-es")
        page.click("Confirmar")
        wait_until(lambda: "Configurar atajo" not in page.text(), what="the dialog closed")
        self.assertEqual(page.storage("lumacrest_shortcut"), "Ctrl + S")

        # The recorded combination opens the capture overlay.
        page.focus()
        page.keys("key", "ctrl+s")
        wait_until(lambda: app.windows()["capture"]["visible"], what="the overlay")
        self.assertEqual(app.eval("main", "return window.__overlayOpens;"), 1)
        self.assertEqual(app.invoke("main", "cancel_capture")["ok"], True)
        wait_until(lambda: not app.windows()["capture"]["visible"], what="the overlay closed")

        # Settings inside the shell: every row, the folder chosen in the real GTK chooser.
        wait_until(lambda: app.windows()["main"]["visible"], what="the main window back")
        page.click("Configuración")
        page.wait_text("Carpeta de capturas")
        for row in ("Modo oscuro", "Idioma", "Atajo de teclado", "Ctrl + S", "Descargas (predeterminado)",
                    "Segundo plano"):
            self.assertIn(row, page.text())
        self.assertNotIn("Ocultar a segundo plano", page.text())
        page.shot("settings-es-light")

        folder = tempfile.mkdtemp(prefix="shots-", dir=app.home)
        page.click("Carpeta de capturas")
        chooser = wait_until(lambda: window_has_name(self.display, "Carpeta de capturas"), what="folder chooser")
        self.display.run("xdotool", "windowfocus", "--sync", chooser[0], check=False)
        # The chooser opens on its recent files, where a typed path selects nothing: go home first.
        self.display.run("xdotool", "key", "alt+Home")
        self.display.run("xdotool", "key", "ctrl+l")
        self.display.run("xdotool", "type", "--delay", "0", folder)
        self.display.screenshot(os.path.join(SHOTS, "main-page-folder-chooser.png"))
        self.display.run("xdotool", "key", "Return")
        wait_until(lambda: page.storage("lumacrest_save_folder") == folder, what="the folder stored")
        page.wait_text(folder)

        # Export uses it: the export dialog's save goes into that folder.
        # Export uses it: a capture loaded in the editor, exported through the export dialog.
        self.assertEqual(app.invoke("main", "start_capture")["ok"], True)
        wait_until(lambda: app.windows()["capture"]["visible"], what="the overlay")
        self.assertEqual(app.invoke("capture", "capture_region", {"x": 100, "y": 100, "w": 300, "h": 200})["ok"], True)
        wait_until(lambda: app.windows()["main"]["visible"], what="the main window back")
        page.click("Editor")
        page.click("Exportar")
        page.wait_text("Exportar imagen")
        page.click("Exportar", last=True)
        wait_until(lambda: glob.glob(os.path.join(folder, "*.png")), what="the exported file in the folder")

        # The restore button forgets the folder without opening the chooser.
        page.click("Configuración")
        page.click("Restaurar")
        wait_until(lambda: page.storage("lumacrest_save_folder") is None, what="the folder removed")
        self.assertFalse(window_has_name(self.display, "Carpeta de capturas"))

        # Background mode on, then the shortcut recorded with the modifiers held while clicking.
        page.click("Segundo plano")
        self.assertEqual(page.storage("lumacrest_bg_enabled"), "1")
        page.wait_text("Configurar atajo de segundo plano")
        page.click("Configurar atajo de segundo plano")
        page.wait_text("Ctrl / Alt / Shift + tecla")
        # Ctrl with the Windows key gives Ctrl + META (the host refuses it).
        page.focus()
        page.keys("keydown", "ctrl", "key", "super")
        page.wait_text("Ctrl + META")
        page.keys("keyup", "ctrl")
        page.click("Reintentar")
        page.focus()
        page.keys("keydown", "ctrl", "keydown", "shift", "key", "F12")
        page.wait_text("Ctrl + Shift + F12")
        page.shot("background-shortcut-es")
        spot = page.find("Confirmar")
        self.assertFalse(spot["disabled"])
        self.display.run("xdotool", "mousemove", "--window", page.xid(), str(spot["x"]), str(spot["y"]), "click", "1")
        page.keys("keyup", "shift", "keyup", "ctrl")
        wait_until(lambda: page.storage("lumacrest_bg_shortcut") == "Ctrl + Shift + F12", what="stored shortcut")
        page.wait_text("Ocultar a segundo plano")
        page.shot("settings-background-es-light")

        # The host now answers that combination while another program's window has the focus.
        other = subprocess.Popen(["xev", "-name", "other-program"], env=dict(os.environ, **self.display.env()),
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (other.terminate(), other.wait()))
        other_window = wait_until(lambda: window_has_name(self.display, "other-program"), what="the other window")
        self.display.run("xdotool", "windowfocus", "--sync", other_window[0], check=False)
        page.keys("keydown", "ctrl+shift+F12", "keyup", "ctrl+shift+F12")
        wait_until(lambda: app.eval("main", "return window.__overlayOpens;") == 3, what="overlay from the host")
        app.invoke("main", "cancel_capture")
        wait_until(lambda: not app.windows()["capture"]["visible"], what="the overlay closed")

        # The close button: first the close question, then the background.
        wait_until(lambda: app.windows()["main"]["visible"], what="the main window back")
        app.close_window("main")
        page.wait_text("¿Cerrar o ir a segundo plano?")
        page.shot("close-question-es")
        self.assertTrue(app.windows()["main"]["visible"])
        page.click("Sí, en segundo plano")
        wait_until(lambda: not app.windows()["main"]["visible"] and app.windows()["floating"]["visible"],
                   what="the main window hidden behind the bubble")
        self.assertEqual(page.storage("lumacrest_bg_auto"), "1")

        # Back, then the close button goes straight to the background. (Minimising needs a window
        # manager to iconify the window; Xvfb has none, so the page unit tests cover that path.)
        app.invoke("floating", "show_app")
        wait_until(lambda: app.windows()["main"]["visible"], what="the main window shown")
        app.close_window("main")
        wait_until(lambda: not app.windows()["main"]["visible"], what="closed to the background")
        self.assertNotIn("¿Cerrar o ir a segundo plano?", page.text())

        # Quitting from the settings ends the process with 0.
        app.invoke("floating", "show_app")
        wait_until(lambda: app.windows()["main"]["visible"], what="the main window shown")
        page.click("Salir de la app")
        self.assertEqual(app.wait_exit(), 0)


def reload_main(app):
    """Reloads the main page and waits until the new page (not the old one) answers."""
    app.eval("main", "window.__before_reload = true; return true;")
    app.request({"op": "reload", "window": "main"})

    def reloaded():
        try:
            return app.eval("main", "return !window.__before_reload && document.readyState === 'complete';")
        except RuntimeError:
            return False  # between the two pages
    wait_until(reloaded, what="the reloaded page")


class GallerySeed:
    """Stored lists as a past run would have left them."""

    def seed(self, app, pictures, ages_ms=None):
        """Stores captures (an hour apart unless their ages are given) and edits in the page's
        picture database and marks the first run done."""
        now = int(time.time() * 1000)
        ages_ms = ages_ms or [i * 3_600_000 for i in range(len(pictures))]
        captures = [{"id": f"c{i}", "dataUrl": url, "timestamp": now - age}
                    for i, (url, age) in enumerate(zip(pictures, ages_ms))]
        edits = [{"id": f"e{i}", "dataUrl": url, "originalDataUrl": url,
                  "editParams": {}, "timestamp": 1_700_000_000_000 + i} for i, url in enumerate(pictures[:2])]
        harness.store_pictures(app, {"lumacrest_captures": json.dumps(captures), "lumacrest_edits": json.dumps(edits)})
        app.eval("main", """
            localStorage.setItem("lumacrest_onboarding_done", "1");
            localStorage.setItem("lumacrest_shortcut", "Ctrl + S");
            localStorage.setItem("lumacrest_lang", "en");
            return true;""")

    def restart_on_captures(self, first, counter):
        """Quits the app, starts it again on the same home and opens the captures gallery, which
        must read `counter`. Quitting (not a signal) lets the web view write its storage to disk."""
        first.quit_from("main")
        self.assertEqual(first.wait_exit(30), 0)
        first.stop()
        app = self.start_app(home=first.home)
        page = MainPage(self, app)
        page.wait_text("Editor")
        page.click("Captures")
        page.wait_text(counter)
        return app, page

    def jpeg(self, width, height, colour):
        data = subprocess.run(["convert", "-size", f"{width}x{height}", f"xc:{colour}", "jpeg:-"],
                              check=True, capture_output=True).stdout
        return data, "data:image/jpeg;base64," + base64.b64encode(data).decode()


class Galleries(GallerySeed, harness.AppTestCase):
    def test_stored_galleries_after_restart_with_pdf_and_save_all(self):
        first = self.start_app()
        empty = MainPage(self, first)
        first.eval("main", "localStorage.setItem('lumacrest_onboarding_done', '1');"
                           "localStorage.setItem('lumacrest_shortcut', 'Ctrl + S'); return true;")
        reload_main(first)
        empty.wait_text("Editor")
        empty.click("Captures")
        empty.wait_text("No captures")
        empty.wait_text("Press the key combination")
        empty.shot("gallery-captures-empty-en-light")

        pictures = [self.jpeg(1920, 1080, "#cc2222"), self.jpeg(100, 50, "#2222cc"), self.jpeg(400, 800, "#22aa22")]
        self.seed(first, [url for _, url in pictures])
        app, page = self.restart_on_captures(first, "3 / 3")
        page.shot("gallery-captures-full-en-light")

        downloads = os.path.join(app.home, "Downloads")
        page.click("Export PDF")
        pdf = os.path.join(downloads, "Captures.pdf")
        wait_until(lambda: os.path.exists(pdf) and os.path.getsize(pdf) > 0 and
                   subprocess.run(["pdfinfo", pdf], capture_output=True).returncode == 0, what="the PDF")
        info = subprocess.run(["pdfinfo", "-f", "1", "-l", "9", pdf], capture_output=True, text=True).stdout
        self.assertIn("Pages:           3", info)
        self.assertEqual(info.count("595.28 x 841.89 pts (A4)"), 3)
        listing = subprocess.run(["pdfimages", "-list", pdf], capture_output=True, text=True).stdout.splitlines()[2:]
        self.assertEqual([(r.split()[3], r.split()[4], r.split()[8]) for r in listing],
                         [("1920", "1080", "jpeg"), ("100", "50", "jpeg"), ("400", "800", "jpeg")])
        out = tempfile.mkdtemp(dir=app.home)
        subprocess.run(["pdfimages", "-j", pdf, os.path.join(out, "img")], check=True)
        extracted = sorted(glob.glob(os.path.join(out, "img-*.jpg")))
        self.assertEqual([open(p, "rb").read() for p in extracted], [data for data, _ in pictures])

        # Save all in the edited view: every item under its editada_ name, the bytes unchanged.
        page.click("Edited")
        page.wait_text("2 / 2")
        page.click("Today")
        page.wait_text("0 / 2")
        page.click("Save", last=True)
        names = [os.path.join(downloads, f"editada_{1_700_000_000_000 + i}.png") for i in range(2)]
        try:
            wait_until(lambda: all(os.path.exists(n) and os.path.getsize(n) > 0 for n in names), what="saved-all files")
        except AssertionError:
            raise AssertionError(f"downloads: {os.listdir(downloads)}")
        self.assertEqual([open(n, "rb").read() for n in names], [data for data, _ in pictures[:2]])

        # An edited item opens in the editor with its original, read back from where it is kept:
        # the first tile is the list's first record, whose original is the 1920 x 1080 picture.
        page.click("All")
        page.wait_text("2 / 2")
        first_tile = app.eval("main", "return document.querySelector('[data-testid=gallery-grid] [role=button]').getAttribute('aria-label');")
        page.click(first_tile, button="3")
        page.click("Edit")
        surface = "[data-testid=preview-wrapper] [data-display-surface][data-natural-width]"
        wait_until(lambda: app.eval("main", f"const s = document.querySelector({json.dumps(surface)});"
                                            " return s && [s.dataset.naturalWidth, s.dataset.naturalHeight].join('x');") == "1920x1080",
                   what="the first edit's original (1920 x 1080) in the editor")

        # Dark theme and the other language for the screenshots.
        page.click("Captures")
        app.eval("main", "document.documentElement.classList.add('dark'); return true;")
        page.shot("gallery-captures-full-en-dark")

    def test_deletes_under_a_date_filter_keep_it(self):
        hour, day = 3_600_000, 86_400_000
        # Two from today, two more from this week, then this month and older.
        ages = [1 * hour, 2 * hour, 3 * day, 5 * day, 10 * day, 20 * day, 40 * day, 60 * day]
        _, url = self.jpeg(320, 240, "#cc2222")
        first = self.start_app()
        self.seed(first, [url] * len(ages), ages)
        app, page = self.restart_on_captures(first, "8 / 8")
        page.click("Week")
        page.wait_text("4 / 8")

        def gallery():
            return app.eval("main", """
                return {
                  pressed: [...document.querySelectorAll('button[aria-pressed=true]')].map((b) => b.textContent.trim())
                    .filter((t) => ['All', 'Today', 'Week', 'Month'].includes(t)),
                  counter: document.querySelector('[data-testid=gallery-counter]').textContent,
                  tiles: [...document.querySelectorAll('[data-testid=gallery-grid] [role=button]')]
                    .map((t) => t.getAttribute('aria-label')),
                  focused: document.activeElement.getAttribute('aria-label'),
                };""")

        # From the context menu: the tile right-clicked goes, the filter stays.
        tiles = gallery()["tiles"]
        self.assertEqual(len(tiles), 4)
        page.click(tiles[1], button="3")
        page.click("Delete")
        wait_until(lambda: gallery()["counter"] != "4 / 8", what="the menu's delete")
        state = gallery()
        self.assertEqual((state["counter"], state["pressed"], state["tiles"]),
                         ("3 / 7", ["Week"], [tiles[0], tiles[2], tiles[3]]))

        # With the Delete key on a tile focused by a click: that tile goes, the filter still stays.
        page.click(tiles[2])
        wait_until(lambda: gallery()["focused"] == tiles[2], what="the tile focused")
        page.keys("key", "Delete")
        wait_until(lambda: gallery()["counter"] != "3 / 7", what="the Delete key's delete")
        state = gallery()
        self.assertEqual((state["counter"], state["pressed"], state["tiles"]),
                         ("2 / 6", ["Week"], [tiles[0], tiles[3]]))

        # What a restart would show: the stored list has lost exactly those two.
        def stored():
            return app.eval("main", """
                const db = await new Promise((ok, fail) => {
                  const r = indexedDB.open("lumacrest");
                  r.onsuccess = () => ok(r.result); r.onerror = () => fail(r.error);
                });
                const text = await new Promise((ok, fail) => {
                  const r = db.transaction("storage").objectStore("storage").get("lumacrest_captures");
                  r.onsuccess = () => ok(r.result); r.onerror = () => fail(r.error);
                });
                db.close();
                return JSON.parse(text).map((c) => c.id);""")
        kept = ["c0", "c3", "c4", "c5", "c6", "c7"]
        wait_until(lambda: stored() == kept, what=f"the stored list {kept}")


    def test_tiles_out_of_view_are_skipped_and_a_hovered_tile_keeps_its_whole_shadow(self):
        _, url = self.jpeg(320, 240, "#2255cc")
        first = self.start_app()
        self.seed(first, [url] * 30)
        app, page = self.restart_on_captures(first, "30 / 30")
        wait_until(page.settled, what="the entrance over")
        grid_state = """
            const grid = document.querySelector('[data-testid=gallery-grid]');
            const scroller = grid.parentElement;
            const tiles = [...grid.querySelectorAll('[role=button]')];
            const last = tiles[tiles.length - 1].getBoundingClientRect();
            return {
              drawn: tiles.map((t) => t.checkVisibility({ contentVisibilityAuto: true })),
              lastBelowScroller: scroller.getBoundingClientRect().bottom - last.bottom,
              atEnd: scroller.scrollTop + scroller.clientHeight >= scroller.scrollHeight - 1,
            };"""
        # A tile below the fold is not drawn at all (so its entrance has no layer to composite).
        state = app.eval("main", grid_state)
        self.assertEqual((state["drawn"][0], state["drawn"][-1]), (True, False))
        # Scrolled to the end, the last row is drawn and the grid stops at its bottom padding, as before.
        app.eval("main", "const s = document.querySelector('[data-testid=gallery-grid]').parentElement;"
                         " s.scrollTop = s.scrollHeight;"
                         " await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));"
                         " return true;")
        wait_until(lambda: app.eval("main", grid_state)["drawn"][-1], what="the last tile drawn once in view")
        state = app.eval("main", grid_state)
        self.assertTrue(state["atEnd"])
        self.assertAlmostEqual(state["lastBelowScroller"], 16, delta=1)
        back_to_top = ("const s = document.querySelector('[data-testid=gallery-grid]').parentElement; s.scrollTop = 0;"
                       " await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));"
                       " return s.scrollTop;")
        wait_until(lambda: app.eval("main", back_to_top) == 0 and app.eval("main", back_to_top) == 0, what="back at the top")

        # The pointer over the first tile: it lifts with its shadow, which is not cut short below it.
        feet = ("return [...document.querySelectorAll('[data-testid=gallery-grid] [role=button]')].slice(0, 2)"
                ".map((t) => { const r = t.getBoundingClientRect(); return [Math.round(r.left + r.width / 2), r.bottom]; });")
        x, bottom = app.eval("main", feet)[0]
        spot = [x, round(bottom) - 40]
        page.display.run("xdotool", "mousemove", "--window", page.xid(), *map(str, spot))
        wait_until(lambda: app.eval("main", HOVERED % json.dumps(spot)), what="the tile under the pointer")

        def lifted():
            (_, hovered_foot), (_, other_foot) = app.eval("main", feet)
            return abs(other_foot - hovered_foot - 2) < 0.5

        wait_until(lifted, what="the tile lifted")
        wait_until(page.settled, what="the lift over")
        (hovered_x, hovered_foot), (other_x, other_foot) = app.eval("main", feet)
        window = app.windows()["main"]
        page.shot("gallery-tile-hovered")
        shot = os.path.join(SHOTS, "main-page-gallery-tile-hovered.png")

        def grey(px, py):
            text = subprocess.run(["convert", shot, "-crop", f"1x1+{window['x'] + px}+{window['y'] + round(py)}",
                                   "-colorspace", "gray", "-format", "%[fx:round(255*u)]", "info:"],
                                  capture_output=True, text=True, check=True).stdout
            return int(text)

        # Just under the hovered tile's foot (inside its shadow, which reaches about 15 px below) against
        # the same spot under its neighbour, which the pointer is not over.
        hovered, other = grey(hovered_x, hovered_foot + 5), grey(other_x, other_foot + 3)
        self.assertGreater(other - hovered, 3, f"under the hovered tile {hovered}, under its neighbour {other}")

class ScreenshotTour(GallerySeed, harness.AppTestCase):
    """Every view of this page in both languages and both themes, for a person to look at."""

    TEXTS = {
        "es": {"next": "Siguiente", "start": "Comenzar", "captures": "Capturas", "edited": "Editadas",
               "settings": "Configuración", "background": "Segundo plano", "bgshortcut": "Atajo en segundo plano",
               "configure": "Configurar atajo", "darkmode": "Modo oscuro", "lightmode": "Modo claro"},
        "en": {"next": "Next", "start": "Start", "captures": "Captures", "edited": "Edited",
               "settings": "Settings", "background": "Background mode", "bgshortcut": "Background shortcut",
               "configure": "Configure shortcut", "darkmode": "Dark Mode", "lightmode": "Light Mode"},
    }

    def test_tour(self):
        app = self.start_app()
        self.seed(app, [self.jpeg(1920, 1080, c)[1] for c in ("#0d9488", "#6366f1", "#f59e0b", "#ef4444", "#22c55e")])
        page = MainPage(self, app)
        for lang in ("es", "en"):
            for dark in (False, True):
                words = self.TEXTS[lang]
                tag = f"{lang}-{'dark' if dark else 'light'}"
                app.eval("main", f"""
                    localStorage.setItem('lumacrest_lang', '{lang}');
                    localStorage.setItem('lumacrest_dark_mode', '{int(dark)}');
                    localStorage.removeItem('lumacrest_onboarding_done');
                    localStorage.removeItem('lumacrest_shortcut');
                    localStorage.removeItem('lumacrest_edit_state');
                    return true;""")
                reload_main(app)
                page.wait_text(words["next"])
                if dark:
                    app.eval("main", "document.documentElement.classList.add('dark'); return true;")
                page.shot(f"tour-onboarding-1-{tag}")
                page.click(words["next"])
                page.wait_text("?")
                page.shot(f"tour-onboarding-2-{tag}")
                page.click(words["next"])
                page.shot(f"tour-onboarding-3-{tag}")
                page.click(words["start"], last=True)
                page.wait_text(words["configure"])
                page.shot(f"tour-shortcut-dialog-{tag}")
                page.focus()
                page.keys("keydown", "ctrl", "key", "k", "keyup", "ctrl")
                page.wait_text("Ctrl + K")
                page.click("Confirmar" if lang == "es" else "Confirm")
                # The editor takes its theme from its saved state, which the keys above do not
                # reach: the theme is set as a user sets it, and the pages after are seen in it.
                is_dark = "return document.documentElement.classList.contains('dark');"
                if app.eval("main", is_dark) != dark:
                    page.click(words["darkmode"] if dark else words["lightmode"])
                wait_until(lambda: app.eval("main", is_dark) == dark, what="the tour's theme")
                page.click(words["captures"])
                page.wait_text("5 / 5")
                page.shot(f"tour-gallery-captures-{tag}")
                page.click("Mocks")
                page.shot(f"tour-gallery-mocks-empty-{tag}")
                page.click(words["settings"])
                if page.storage("lumacrest_bg_enabled") != "1":
                    page.click(words["background"])
                page.shot(f"tour-settings-{tag}")
                page.click("Configurar atajo de segundo plano" if lang == "es" else "Set background shortcut")
                page.wait_text(words["bgshortcut"])
                page.shot(f"tour-background-dialog-{tag}")
                page.focus()
                page.keys("key", "Escape")
                # The templates panel sits beside a loaded picture.
                page.click(words["captures"])
                page.wait_text("5 / 5")
                tile = app.eval("main", "const t = document.querySelector('[role=button][aria-label^=Capture]');"
                                        "t.focus(); return !!t;")
                self.assertTrue(tile)
                page.keys("key", "Return")
                wait_until(lambda: app.eval("main", "return !!document.querySelector('[data-tool=templates]');"),
                           what="the tool bar")
                app.eval("main", "document.querySelector('[data-tool=templates]').click(); return true;")
                page.wait_text("Plantillas" if lang == "es" else "Templates")
                page.shot(f"tour-templates-{tag}")
