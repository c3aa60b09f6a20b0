#!/usr/bin/python3
"""Runs a page's in-page harness in a WebKitGTK 4.1 web view (the engine of the desktop app).

Usage: webkit_driver.py URL TIMEOUT_SECONDS REPORT_FILE

Loads URL, then calls `window.__harness.step(input)` until it reports that it is done. A step may
ask for a screenshot of a rectangle of the view ({"action": "screenshot", "rect": {...}}); the
driver takes it and passes it back as a PNG data URL in the next step's input. The final report
is written to REPORT_FILE as JSON. Console messages of the page go to stdout: the engine writes
them itself, so a report printed there could be cut by one written in the middle of it.

Screenshots are read back from the X server, i.e. what the compositor really put on the screen:
WebKit's own snapshot API paints the page again in software, where CSS 3D transforms lose their
perspective.
Exit code 0 when the page reported, 2 on a load failure or timeout.
"""

import base64
import json
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import Gdk, GLib, Gtk, WebKit2  # noqa: E402

STEP = "return await window.__harness.step(JSON.parse(input));"
# The harness is installed by a module script, which may still be loading at the load event.
READY = """
for (let i = 0; i < 600 && !window.__harness; i++) await new Promise((r) => setTimeout(r, 100));
return !!window.__harness;
"""


class Driver:
    def __init__(self, url: str, timeout: int, report_file: str) -> None:
        self.url = url
        self.report_file = report_file
        self.exit_code = 2
        self.window = Gtk.Window()
        self.window.set_default_size(1280, 900)
        self.view = WebKit2.WebView()
        settings = self.view.get_settings()
        settings.set_enable_write_console_messages_to_stdout(True)
        self.window.add(self.view)
        self.view.connect("load-changed", self.on_load_changed)
        self.view.connect("load-failed", self.on_load_failed)
        self.loaded = False
        GLib.timeout_add_seconds(timeout, self.on_timeout)

    def start(self) -> None:
        self.window.show_all()
        self.view.load_uri(self.url)

    def on_timeout(self) -> bool:
        print("webkit driver: timed out", file=sys.stderr, flush=True)
        Gtk.main_quit()
        return False

    def on_load_failed(self, _view, _event, uri, error) -> bool:
        print(f"webkit driver: cannot load {uri}: {error.message}", file=sys.stderr, flush=True)
        Gtk.main_quit()
        return False

    def on_load_changed(self, _view, event) -> None:
        if event == WebKit2.LoadEvent.FINISHED and not self.loaded:
            self.loaded = True
            self.view.call_async_javascript_function(READY, -1, None, None, None, None, self.on_ready, None)

    def on_ready(self, view, result, _data) -> None:
        try:
            ready = view.call_async_javascript_function_finish(result).to_boolean()
        except GLib.Error as error:
            ready = False
            print(f"webkit driver: {error.message}", file=sys.stderr, flush=True)
        if not ready:
            print("webkit driver: the page installed no harness", file=sys.stderr, flush=True)
            Gtk.main_quit()
            return
        self.step({})

    def step(self, payload: dict) -> None:
        args = GLib.Variant("a{sv}", {"input": GLib.Variant("s", json.dumps(payload))})
        self.view.call_async_javascript_function(STEP, -1, args, None, None, None, self.on_step, None)

    def on_step(self, view, result, _data) -> None:
        try:
            value = view.call_async_javascript_function_finish(result)
            request = json.loads(value.to_json(0))
        except GLib.Error as error:
            print(f"webkit driver: step failed: {error.message}", file=sys.stderr, flush=True)
            Gtk.main_quit()
            return
        action = request.get("action")
        if action == "screenshot":
            # let the compositor present the frame the page has just drawn
            GLib.timeout_add(300, self.take_screenshot, request["rect"])
        elif action == "done":
            with open(self.report_file, "w", encoding="utf-8") as out:
                json.dump(request["report"], out)
            self.exit_code = 0
            Gtk.main_quit()
        else:
            print(f"webkit driver: unknown request {action!r}", file=sys.stderr, flush=True)
            Gtk.main_quit()

    def take_screenshot(self, rect) -> bool:
        x, y = int(rect["x"]), int(rect["y"])
        w, h = int(rect["width"]), int(rect["height"])
        pixbuf = Gdk.pixbuf_get_from_window(self.view.get_window(), x, y, w, h)
        if pixbuf is None:
            self.step({"error": "the screen could not be read"})
            return False
        ok, png = pixbuf.save_to_bufferv("png", [], [])
        if not ok:
            self.step({"error": "the screenshot could not be encoded"})
            return False
        self.step({"screenshot": "data:image/png;base64," + base64.b64encode(png).decode("ascii")})
        return False


def main() -> int:
    url, timeout, report_file = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    driver = Driver(url, timeout, report_file)
    driver.start()
    Gtk.main()
    return driver.exit_code


if __name__ == "__main__":
    sys.exit(main())
