"""The editor's crop dialog, Word panel and code snippet panel in the real app under Xvfb.

Pictures reach the editor as a user's would: put on the X11 clipboard (xclip) and pasted with
Ctrl+V; buttons and handles are pressed with the mouse (xdotool). Word is played by the stand-in
PowerShell of tests/support/powershell. The app runs without a network (its own network
namespace with only a downed loopback) wherever the namespace can be made, so text recognition
has to work from the app's own assets."""

import base64
import hashlib
import json
import os
import shutil
import subprocess
import tempfile

import harness
from editor_support import js, open_as_returning_user
from harness import wait_until

SURFACE = "[data-testid=main-area] [data-display-surface]"

HERE = os.path.dirname(os.path.abspath(__file__))
STAND_IN = os.path.normpath(os.path.join(HERE, "..", "support", "powershell"))
SHOTS = os.path.join(harness.ARTIFACTS, "screenshots")

# Source code rendered in a monospaced font: what the code snippet panel must read back.
CODE = """function total(items) {
  const prices = items.map(item => item.price);
  return prices.reduce((sum, p) => sum + p, 0);
}"""

PROSE = """Dear Ann,
thank you for the lovely evening at the lake.
We should meet again next month."""

WORD_DOCS = [
    {"Name": "Informe.docx", "FullName": "C:\\Docs\\Informe.docx", "Pages": 12},
    {"Name": "Carta.docx", "FullName": "C:\\Docs\\Carta.docx", "Pages": 3},
]


def network_namespace_available():
    try:
        return subprocess.run(["unshare", "--net", "--", "true"], capture_output=True).returncode == 0
    except OSError:
        return False


def render_text(path, text, pointsize=22):
    subprocess.run(["convert", "-background", "white", "-fill", "#1e1e1e", "-font", "DejaVu-Sans-Mono",
                    "-pointsize", str(pointsize), "label:" + text, "-bordercolor", "white", "-border", "40",
                    path], check=True)


def render_quadrants(path):
    # Red top left, blue bottom right, white elsewhere: tells where a cut-out came from.
    subprocess.run(["convert", "-size", "1600x1000", "xc:white",
                    "-fill", "rgb(200,0,0)", "-draw", "rectangle 0,0 799,499",
                    "-fill", "rgb(0,0,200)", "-draw", "rectangle 800,500 1599,999", path], check=True)


def edit_distance(a, b):
    row = list(range(len(b) + 1))
    for i, ca in enumerate(a, 1):
        previous, row[0] = row[0], i
        for j, cb in enumerate(b, 1):
            previous, row[j] = row[j], min(row[j] + 1, row[j - 1] + 1, previous + (ca != cb))
    return row[-1]


# Finds an element by CSS selector, or a button by its exact text ("text=..."), optionally
# inside an element ("<selector> >> text=...").
FIND = """
const find = (what) => {
  const [scopeSelector, label] = what.includes(" >> ") ? what.split(" >> ") : [null, what];
  const scope = scopeSelector ? document.querySelector(scopeSelector) : document;
  if (!scope) return null;
  if (!label.startsWith("text=")) return scope.querySelector(label);
  const wanted = label.slice(5);
  return [...scope.querySelectorAll("button, [role=tab]")].find((b) => b.textContent.trim() === wanted) ?? null;
};
"""
CODE_PANEL = '[data-testid="code-snippet-panel"] >> '
WORD_PANEL = '[data-testid="word-panel"] >> '
CROP = '[data-testid="crop-modal"] >> '


class EditorToolsTest(harness.AppTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # A compositing manager, as on a desktop (the web view's frames reach the screen through it).
        cls.compositor = subprocess.Popen(["xcompmgr"], env=dict(os.environ, **cls.display.env()),
                                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        cls.work = tempfile.mkdtemp(prefix="lumacrest-tools-e2e-")
        cls.fixture = os.path.join(cls.work, "word.json")
        cls.log = os.path.join(cls.work, "word.log")
        cls.word_hold = os.path.join(cls.work, "word.hold")
        cls.pictures = {}
        for name, make in (("code", lambda p: render_text(p, CODE)), ("prose", lambda p: render_text(p, PROSE)),
                           ("quadrants", render_quadrants)):
            cls.pictures[name] = os.path.join(cls.work, name + ".png")
            make(cls.pictures[name])
        cls.offline = network_namespace_available()
        binary = harness.BINARY
        args = ()
        if cls.offline:
            harness.BINARY, args = "unshare", ("--net", "--", os.path.abspath(binary))
        try:
            # One app for all cases: each case opens its own tool afresh.
            cls.app = harness.App(cls.display, args=args, extra_env={
                "PATH": STAND_IN + os.pathsep + os.environ.get("PATH", "/usr/bin:/bin"),
                "LUMACREST_WORD_FIXTURE": cls.fixture,
                "LUMACREST_WORD_LOG": cls.log,
            }).start()
        finally:
            harness.BINARY = binary
        open_as_returning_user(cls.app)
        cls.clipboard_owner = None

    @classmethod
    def tearDownClass(cls):
        if cls.clipboard_owner and cls.clipboard_owner.poll() is None:
            cls.clipboard_owner.terminate()
            cls.clipboard_owner.wait()
        cls.app.stop()
        cls.compositor.terminate()
        cls.compositor.wait()
        shutil.rmtree(cls.work, ignore_errors=True)
        super().tearDownClass()

    def setUp(self):
        # A case that failed half-way may have left the crop dialog over the editor.
        if self.visible('[data-testid="crop-modal"]'):
            self.click(CROP + "text=Cancel")
            wait_until(lambda: not self.visible('[data-testid="crop-modal"]'), 10, what="crop dialog closed")

    # --- helpers -------------------------------------------------------------------------

    def settle(self):
        """Waits until the page's pictures are decoded and its entrance animations have ended."""
        self.js("await Promise.all([...document.images].map((i) => i.decode().catch(() => {})));"
                " await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))); return true;")
        wait_until(lambda: self.js("return document.getAnimations().every((a) => a.playState !== 'running' ||"
                                   " a.effect?.getTiming().iterations === Infinity);"), 10, what="animations ended")

    def js(self, body, timeout=30.0):
        return self.app.eval("main", FIND + body, timeout)

    def rect(self, what):
        return self.js("const e = find(%s); if (!e) return null; const r = e.getBoundingClientRect();"
                       " return r.width > 0 ? {x: r.left, y: r.top, w: r.width, h: r.height} : null;"
                       % json.dumps(what))

    def screen_point(self, what, dx=0.5, dy=0.5):
        r = wait_until(lambda: self.rect(what), 30, what=what)
        window = self.app.windows()["main"]
        return round(window["x"] + r["x"] + r["w"] * dx), round(window["y"] + r["y"] + r["h"] * dy)

    def click(self, what):
        x, y = self.screen_point(what)
        self.display.run("xdotool", "mousemove", str(x), str(y), "click", "1")

    def visible(self, what):
        return self.rect(what) is not None

    def text_of(self, what):
        return self.js("const e = find(%s); return e ? e.textContent : null;" % json.dumps(what))

    def shot(self, name, stable=True):
        """Saves the main window once the page has settled and its pixels have stopped changing."""
        self.settle()
        path = os.path.join(SHOTS, name)
        os.makedirs(SHOTS, exist_ok=True)
        xid = str(self.app.windows()["main"]["xid"])
        previous = [None]

        # The main window's own contents: the root window behind the compositor can lag behind.
        def settled():
            self.display.run("import", "-window", xid, path)
            with open(path, "rb") as handle:
                digest = hashlib.sha256(handle.read()).digest()
            same, previous[0] = digest == previous[0], digest
            return same

        if stable:
            wait_until(settled, 20, interval=0.2, what="a settled screen for " + name)
        else:  # a progress view: its spinner never stops turning
            self.display.run("import", "-window", xid, path)

    def paste_picture(self, name):
        """Puts the picture on the X11 clipboard and pastes it into the editor with Ctrl+V."""
        cls = type(self)
        if cls.clipboard_owner and cls.clipboard_owner.poll() is None:
            cls.clipboard_owner.terminate()
            cls.clipboard_owner.wait()
        # The first case may come before the editor's code is in: a paste before it listens is lost.
        wait_until(lambda: self.js("return !!document.querySelector('[data-testid=main-area]');"), 30,
                   what="the editor, listening for pastes")
        before = self.js(f"const i = document.querySelector({js(SURFACE)}); return i?.picture?.length ?? 0;")
        cls.clipboard_owner = subprocess.Popen(
            ["xclip", "-quiet", "-selection", "clipboard", "-t", "image/png", "-i", self.pictures[name]],
            env=dict(os.environ, **self.display.env()), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: "image/png" in self.display.run("xclip", "-selection", "clipboard", "-o", "-t", "TARGETS",
                                                           check=False).stdout, 10, what="clipboard owner")
        xid = str(self.app.windows()["main"]["xid"])
        self.display.run("xdotool", "windowfocus", "--sync", xid, check=False)
        self.display.run("xdotool", "key", "--window", xid, "ctrl+v")
        wait_until(lambda: self.js(
            f"const i = document.querySelector({js(SURFACE)});"
            f" return !!i && !!i.picture && i.picture.length !== {before};"), 30,
            what="the pasted picture in the editor")
        # The picture shown and listed, as a user sees it before picking a tool.
        wait_until(lambda: self.js(
            f"const i = document.querySelector({js(SURFACE)});"
            " return !!i && getComputedStyle(i).opacity === '1' &&"
            " document.getAnimations().every((a) => a.playState !== 'running');"), 30,
            what="the pasted picture on screen")

    def editor_picture(self):
        return self.js("""
const img = new Image();
img.src = document.querySelector('[data-testid=main-area] [data-display-surface]').picture;
await img.decode();
const c = document.createElement('canvas');
c.width = img.naturalWidth; c.height = img.naturalHeight;
const ctx = c.getContext('2d');
ctx.drawImage(img, 0, 0);
const px = (x, y) => Array.from(ctx.getImageData(x, y, 1, 1).data);
return {w: c.width, h: c.height, topLeft: px(1, 1), bottomRight: px(c.width - 2, c.height - 2)};
""")

    def set_word(self, running=True, documents=()):
        with open(self.fixture, "w", encoding="utf-8") as handle:
            json.dump({"word_running": running, "documents": list(documents), "hold_file": self.word_hold},
                      handle)

    def hold_word(self):
        """Word's runs wait from now on until `release_word`: the app's waiting view stays up."""
        open(self.word_hold, "w").close()
        self.addCleanup(self.release_word)

    def release_word(self):
        if os.path.exists(self.word_hold):
            os.remove(self.word_hold)

    def word_runs(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log, encoding="utf-8") as handle:
            return [json.loads(line) for line in handle if line.strip()]

    def open_tool(self, tool):
        # Leaving for the canvas tool first makes the panel new, as a fresh opening does.
        self.click('[data-tool="canvas"]')
        self.click('[data-tool="%s"]' % tool)

    # --- crop ------------------------------------------------------------------------------

    def test_crop_with_the_mouse_gives_the_cut_out_at_full_resolution(self):
        self.paste_picture("quadrants")
        self.click('[data-tool="crop"]')
        wait_until(lambda: self.visible('[data-testid="crop-selection"]'), 20, what="crop dialog")
        wait_until(lambda: "px" in (self.text_of('[data-testid="crop-size"]') or ""), 10, what="header size")
        self.settle()  # the picture's load lays the dialog out again; the dialog slides in

        # Move the selection up and left until it stops at the picture's corner.
        mx, my = self.screen_point('[data-testid="crop-selection"]', 0.3, 0.3)
        self.display.run("xdotool", "mousemove", str(mx), str(my), "mousedown", "1")
        for step in range(1, 11):
            self.display.run("xdotool", "mousemove", str(mx - 30 * step), str(my - 30 * step))
        self.display.run("xdotool", "mouseup", "1")
        at_corner = self.js("const box = document.querySelector('[data-testid=crop-selection]').style;"
                            " const img = document.querySelector('[data-testid=crop-area] img').style;"
                            " return [box.left === img.left, box.top === img.top];")
        self.assertEqual(at_corner, [True, True])

        # Then drag the bottom-right corner well past the picture's edge, in steps as a hand would.
        before = self.text_of('[data-testid="crop-size"]')
        x, y = self.screen_point('[data-handle="se"]')
        self.display.run("xdotool", "mousemove", str(x), str(y), "mousedown", "1")
        for step in range(1, 11):
            self.display.run("xdotool", "mousemove", str(x + 12 * step), str(y + 9 * step))
        wait_until(lambda: self.text_of('[data-testid="crop-size"]') != before, 10, what="the selection resized")
        self.shot("crop-mid-drag.png")
        self.display.run("xdotool", "mouseup", "1")

        header = self.text_of('[data-testid="crop-size"]')
        width, height = (int(v) for v in header.replace(" px", "").split(" × "))
        self.assertGreater(width, 1600 * 0.9)  # grew past the picture: more than the 90 % inset
        self.assertGreater(height, 1000 * 0.9)

        self.click(CROP + "text=Apply crop")
        wait_until(lambda: not self.visible('[data-testid="crop-modal"]'), 20, what="dialog closed")
        picture = wait_until(lambda: (lambda p: p if p["w"] == width else None)(self.editor_picture()), 20,
                             what="the cut-out in the editor")
        self.assertEqual((picture["w"], picture["h"]), (width, height))
        self.assertEqual(picture["topLeft"], [200, 0, 0, 255])  # the picture's red corner
        self.assertEqual(picture["bottomRight"][3], 0)  # past the picture's edge: transparent
        self.assertEqual(self.js("return document.querySelector('[data-tool=canvas]').getAttribute('aria-pressed');"),
                         "true")

    # --- Word ------------------------------------------------------------------------------

    def test_word_panel_lists_inserts_and_shows_native_errors(self):
        self.paste_picture("prose")
        self.set_word(running=False)
        self.open_tool("word")
        wait_until(lambda: self.visible('[data-testid="word-no-docs"]'), 30, what="no documents")
        self.assertIn("No open Word documents", self.text_of('[data-testid="word-no-docs"]'))
        self.shot("word-no-docs.png")

        self.set_word(documents=WORD_DOCS)
        self.hold_word()
        self.click(WORD_PANEL + "text=Refresh")
        wait_until(lambda: self.visible('[data-testid="word-loading"]'), 10, what="loading view")
        self.shot("word-loading.png", stable=False)
        self.release_word()
        wait_until(lambda: self.visible('[data-testid="word-form"]'), 30, what="document form")
        self.assertIn('page 1 of "Informe.docx".', self.text_of('[data-testid="word-insert-desc"]'))
        self.shot("word-docs-loaded.png")

        # Typed key by key, "-" alone is no number yet: "-2" gives page 1, not 12. Tab moves the
        # focus on, so once the focus has left the field the page has seen every key.
        self.click('[data-testid="word-page"]')
        self.display.run("xdotool", "key", "ctrl+a", "minus", "2")
        self.display.run("xdotool", "key", "Tab")
        wait_until(lambda: self.js("return document.activeElement?.dataset.testid !== 'word-page';"), 10,
                   what="focus out of the page field")
        self.assertEqual(self.js("return document.querySelector('[data-testid=word-page]').value;"), "1")
        self.assertIn('page 1 of "Informe.docx".', self.text_of('[data-testid="word-insert-desc"]'))

        self.click(WORD_PANEL + "text=Carta.docx3 pages")
        self.click('[data-testid="word-page"]')
        self.display.run("xdotool", "key", "ctrl+a", "type", "99")
        wait_until(lambda: self.js("return document.querySelector('[data-testid=word-page]').value;") == "3", 10)
        self.hold_word()
        self.click(WORD_PANEL + "text=Insert image into Word")
        wait_until(lambda: self.visible('[data-testid="word-inserting"]'), 10, what="inserting view")
        self.shot("word-inserting.png", stable=False)
        self.release_word()
        wait_until(lambda: self.visible('[data-testid="word-success"]'), 30, what="success view")
        self.shot("word-success.png")
        run = [r for r in self.word_runs() if r["script"] == "insert"][-1]
        self.assertEqual(run["activated"], "C:\\Docs\\Carta.docx")
        self.assertEqual(run["page"], 3)
        self.assertTrue(base64.b64decode(run["image_base64"]).startswith(b"\x89PNG\r\n\x1a\n"))
        wait_until(lambda: self.visible('[data-testid="word-form"]'), 10, what="form after success")

        # The document went away in Word: the native text is shown as it came.
        self.set_word(documents=WORD_DOCS[:1])
        self.click(WORD_PANEL + "text=Insert image into Word")
        wait_until(lambda: self.visible('[data-testid="word-error"]'), 30, what="error view")
        self.assertEqual(self.text_of('[data-testid="word-error-text"]'), "Documento no encontrado")
        self.shot("word-error.png")

        self.set_word(running=False)
        self.click(WORD_PANEL + "text=Retry")  # lists again: Word is gone, so no documents
        wait_until(lambda: self.visible('[data-testid="word-no-docs"]'), 30, what="no documents after retry")

    # --- code snippet ----------------------------------------------------------------------

    def test_code_snippet_reads_formats_and_copies_code(self):
        self.paste_picture("code")
        self.open_tool("codesnippet")
        self.shot("code-loading.png", stable=False)
        wait_until(lambda: self.visible('[data-testid="code-result"]') or self.visible('[data-testid="code-error"]')
                   or self.visible('[data-testid="code-no-code"]'), 120, what="recognition result")
        self.assertTrue(self.visible('[data-testid="code-result"]'), self.app.output()[-2000:])
        self.assertEqual(self.text_of('[data-testid="code-label"]'), "JAVASCRIPT")
        read = self.text_of('[data-testid="code-text"]')
        self.assertLessEqual(edit_distance(read, CODE) / len(CODE), 0.05, read)
        self.shot("code-result.png")

        self.click(CODE_PANEL + "text=Prettify")
        wait_until(lambda: self.text_of('[data-testid="code-text"]') != read, 60, what="prettified text")
        formatted = self.text_of('[data-testid="code-text"]')
        self.assertIn("(item) =>", formatted)  # the formatter's own style, not the OCR's
        self.shot("code-prettified.png")

        self.click(CODE_PANEL + "text=Copy")
        wait_until(lambda: self.visible(CODE_PANEL + "text=Copied"), 10, what="Copied")
        self.shot("code-copied.png")
        copied = self.display.run("xclip", "-selection", "clipboard", "-o", check=False).stdout
        self.assertEqual(copied, formatted)
        wait_until(lambda: self.visible(CODE_PANEL + "text=Copy"), 10, what="Copy again")

        self.click(CODE_PANEL + "text=Text")
        wait_until(lambda: "characters" in (self.text_of('[data-testid="code-label"]') or ""), 10)
        self.assertEqual(self.text_of('[data-testid="code-label"]'), "%d characters" % len(formatted))
        self.shot("code-text-tab.png")
        self.click(CODE_PANEL + "text=Code")

    def test_code_snippet_prose_is_no_code(self):
        self.paste_picture("prose")
        self.open_tool("codesnippet")
        wait_until(lambda: self.visible('[data-testid="code-no-code"]') or self.visible('[data-testid="code-result"]'),
                   120, what="recognition result")
        self.assertTrue(self.visible('[data-testid="code-no-code"]'))
        self.shot("code-no-code.png")
        self.click(CODE_PANEL + "text=Text")
        wait_until(lambda: self.visible('[data-testid="code-text"]'), 10)
        self.assertIn("lovely evening", self.text_of('[data-testid="code-text"]'))
        self.click(CODE_PANEL + "text=Code")
