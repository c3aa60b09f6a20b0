"""Helpers for driving the editor page of the real app: clicks, questions, stored records."""

import json
import os
import select
import subprocess
import tempfile

from harness import wait_until

SYSTEM_PYTHON = "/usr/bin/python3"
HERE = os.path.dirname(os.path.abspath(__file__))

# Reads one key of the page's picture storage (IndexedDB), or null.
IDB_GET = """
const key = %s;
const db = await new Promise((ok, no) => { const r = indexedDB.open("lumacrest"); r.onsuccess = () => ok(r.result); r.onerror = () => no(r.error); });
const value = await new Promise((ok, no) => { const r = db.transaction("storage").objectStore("storage").get(key); r.onsuccess = () => ok(r.result ?? null); r.onerror = () => no(r.error); });
db.close();
return value;"""


# A toast stays up for a couple of seconds only; on a slow machine a poll can miss it, an observer cannot.
TOAST_RECORDER = """
window.__toastsSeen = [];
let shown = null;
new MutationObserver(() => {
  const t = document.querySelector("[data-testid=toast]");
  const text = t ? t.textContent : null;
  if (text !== shown && text) window.__toastsSeen.push(text);
  shown = text;
}).observe(document.documentElement, { childList: true, subtree: true, characterData: true });
return true;"""


def js(value):
    return json.dumps(value)


# What a user past the first run has stored: the onboarding done, an in-app shortcut recorded.
RETURNING_USER = {
    "lumacrest_lang": "en",
    "lumacrest_onboarding_done": "1",
    "lumacrest_shortcut": "Ctrl + Alt + K",
}


def open_as_returning_user(app):
    """Stores a returning user's settings and reloads the main page, which then opens on the editor."""
    writes = " ".join(f"localStorage.setItem({js(key)}, {js(value)});" for key, value in RETURNING_USER.items())
    app.eval("main", writes + " return true;")
    app.request({"op": "reload", "window": "main"})
    app.wait_loaded(("main",))


def open_editor(app):
    """Opens the editor of a returning user in the app and records its toasts; returns its page."""
    page = EditorPage(app)
    open_as_returning_user(app)
    page.wait_for("[data-testid=main-area]", "the editor")
    page.record_toasts()
    return page


# The preview's display surface once it shows a picture: a canvas showing a copy of the picture,
# which it keeps as `picture`, with the picture's own size.
PREVIEW_SURFACE = "[data-testid=preview-wrapper] [data-display-surface][data-natural-width]"


class EditorPage:
    """The main window's editor, seen and driven through its page."""

    def __init__(self, app):
        self.app = app

    def eval(self, script):
        return self.app.eval("main", script)

    def exists(self, selector):
        return self.eval(f"return !!document.querySelector({js(selector)});")

    def wait_for(self, selector, what=None, timeout=20.0):
        wait_until(lambda: self.exists(selector), timeout, what=what or selector)

    def wait_gone(self, selector, timeout=20.0):
        wait_until(lambda: not self.exists(selector), timeout, what=f"{selector} gone")

    def click(self, selector):
        ok = self.eval(f"const e = document.querySelector({js(selector)}); if (!e) return false; e.click(); return true;")
        if not ok:
            raise AssertionError(f"nothing to click at {selector}")

    def click_text(self, text, within="body"):
        script = (f"const b = [...document.querySelector({js(within)}).querySelectorAll('button')]"
                  f".find((e) => e.textContent.trim() === {js(text)});"
                  " if (!b) return false; b.click(); return true;")
        if not self.eval(script):
            raise AssertionError(f"no button {text!r} in {within}")

    def preview_image(self):
        """The picture (data URL) whose display copy the preview shows, or None."""
        return self.eval(f"const i = document.querySelector({js(PREVIEW_SURFACE)}); return i?.picture ?? null;")

    def preview_shown(self):
        """Whether the preview's picture is on its surface and faded in, as a user would see it."""
        return self.eval(f"const i = document.querySelector({js(PREVIEW_SURFACE)});"
                         " return !!i && !!i.picture && Number(i.dataset.naturalWidth) > 0 &&"
                         " getComputedStyle(i).opacity === '1';")

    def toast(self):
        return self.eval("const t = document.querySelector('[data-testid=toast]'); return t ? t.textContent : null;")

    def record_toasts(self):
        """From now until the next load, keeps the text of every toast the page shows, however briefly."""
        self.eval(TOAST_RECORDER)

    def toasts_seen(self):
        """The toasts shown since record_toasts, oldest first."""
        return self.eval("return window.__toastsSeen ?? null;")

    def stored(self, key):
        text = self.eval(IDB_GET % js(key))
        return None if text is None else json.loads(text) if key != "lumacrest_current_capture" else text

    def stored_picture(self, field):
        """The picture a stored record's field holds: in place, or under a key of its own."""
        prefix = "stored-picture:"
        if not field.startswith(prefix):
            return field
        return self.eval(IDB_GET % js(field[len(prefix):]))

    def list_length(self, key):
        value = self.stored(key)
        return len(value) if value else 0

    def setting(self, key):
        return self.eval(f"return localStorage.getItem({js(key)});")

    def set_setting(self, key, value):
        if value is None:
            self.eval(f"localStorage.removeItem({js(key)}); return true;")
        else:
            self.eval(f"localStorage.setItem({js(key)}, {js(value)}); return true;")

    def bg_type(self):
        return self.eval("const b = document.querySelector('button[aria-pressed=true][title^=g]');"
                         " return b ? b.getAttribute('title') : 'none';")


def main_area_centre(app, page):
    """The screen point at the middle of the editor's main area."""
    rect = page.eval("const r = document.querySelector('[data-testid=main-area]').getBoundingClientRect();"
                     " return [r.left + r.width / 2, r.top + r.height / 2];")
    main = app.windows()["main"]
    return int(main["x"] + rect[0]), int(main["y"] + rect[1])


def drag_onto_main_area(display, app, page, source, drag_started, shot=None):
    """Drags from the screen point `source` onto the main area with the real pointer, until the
    page shows its drop overlay, and drops. `drag_started` waits for the drag to begin."""
    target = main_area_centre(app, page)
    display.run("xdotool", "mousemove", str(source[0]), str(source[1]), "mousedown", "1")
    display.run("xdotool", "mousemove_relative", "10", "10", "mousemove_relative", "10", "10")
    drag_started()
    steps = iter(range(1, 1000))

    def over_target():
        # Keep the pointer moving on the target: drag motion is what the page sees.
        step = next(steps)
        k = min(step, 10)
        x = source[0] + (target[0] - source[0]) * k // 10 + step % 2
        y = source[1] + (target[1] - source[1]) * k // 10
        display.run("xdotool", "mousemove", str(x), str(y))
        return page.exists("[data-testid=drop-overlay]")
    wait_until(over_target, what="the drop overlay")
    if shot:
        shot()
    display.run("xdotool", "mouseup", "1")
    page.wait_gone("[data-testid=drop-overlay]")


class XClient:
    """A window of another X client: a colour to vary the screen, and a file to drag."""

    def __init__(self, display, file_path, x=1740, y=100, size=160):
        self.display = display
        self.process = subprocess.Popen(
            [SYSTEM_PYTHON, os.path.join(HERE, "x_client.py"), file_path, str(x), str(y), str(size)],
            env=dict(os.environ, **display.env(), GDK_BACKEND="x11", NO_AT_BRIDGE="1"),
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.x, self.y, self.size = x, y, size
        self._ready()

    def _line(self, timeout=20.0):
        ready, _, _ = select.select([self.process.stdout], [], [], timeout)
        return self.process.stdout.readline() if ready else "(nothing in time)"

    def _ready(self):
        line = self._line()
        if line.strip() != "ready":
            raise AssertionError(f"the test X client did not start: {line!r}")

    def wait_drag_begin(self):
        line = self._line()
        if line.strip() != "drag-begin":
            raise AssertionError(f"no drag started: {line!r}")

    def fill(self, colour):
        self.process.stdin.write(colour + "\n")
        self.process.stdin.flush()
        self._ready()

    def stop(self):
        if self.process.poll() is None:
            self.process.stdin.close()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


def write_png(path, width, height, colour_of):
    """A small RGB PNG without extra libraries."""
    import struct
    import zlib
    raw = b"".join(b"\x00" + bytes(v for x in range(width) for v in colour_of(x, y)) for y in range(height))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff)
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
    with open(path, "wb") as out:
        out.write(data)
    return data


def temp_dir(prefix):
    return tempfile.mkdtemp(prefix=prefix)
