#!/usr/bin/env python3
"""What the web process keeps of bitmaps made of pixels on the page's thread (an ImageData,
createImageBitmap, handed to a bitmaprenderer canvas on the page, the last one replacing the one
before): the reason the preview puts every host copy in a square of one size.
Two series, each in a fresh app with the editor open on a 4K Xvfb: every bitmap of one size, and
every bitmap one pixel narrower than the one before (as captures of different sizes are). After
each series the page's memory release runs and the web process's resident opaque pixels and PSS
are read, then read again 30 s later. Prints figures, judges nothing.
Usage: bench/bitmap_sizes.py [--bitmaps N] (the app from $LUMACREST_BUILD_DIR, as the other benchmarks)"""

import argparse
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "../tests/integration"))
sys.path.insert(0, HERE)
import memory_contents  # noqa: E402
from app_processes import descendants, process_name, pss_kib  # noqa: E402
from editor_support import open_as_returning_user  # noqa: E402
from harness import App, Display, wait_until  # noqa: E402

# About the size of the host's copy of a 4K capture for the main window.
WIDTH, HEIGHT = 1440, 718

SHOW_BITMAP = r"""
const width = %d, height = %d, seed = %d;
let canvas = document.getElementById("bitmap-sizes-bench");
if (!canvas) {
  canvas = document.createElement("canvas");
  canvas.id = "bitmap-sizes-bench";
  canvas.style.cssText = "position: fixed; left: 0; top: 0; width: 720px; z-index: 99999";
  document.body.appendChild(canvas);
}
const data = new ImageData(width, height);
const words = new Uint32Array(data.data.buffer);
let x = (seed * 2654435761) >>> 0 || 1;
for (let i = 0; i < words.length; i++) {
  x ^= x << 13; x ^= x >>> 17; x ^= x << 5;
  words[i] = (x | 0xff000000) >>> 0;
}
const bitmap = await createImageBitmap(data);
canvas.width = width;
canvas.height = height;
canvas.getContext("bitmaprenderer").transferFromImageBitmap(bitmap);
await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
return true;
"""


def web_processes(app):
    return [pid for pid in descendants(app.process.pid) if process_name(pid).startswith("WebKitWebProces")]


def reading(app):
    """(opaque pixels MiB, PSS MiB) of the web process, once the page's release has run."""
    app.eval("main", "window.__LUMACREST_RELEASE_MEMORY__?.(); return true;")
    time.sleep(4)
    pids = web_processes(app)
    opaque = sum(memory_contents.kinds(pid).get("opaque pixels", 0) for pid in pids) / 1024
    return opaque, pss_kib(pids) / 1024


def series(display, count, distinct):
    app = App(display).start()
    try:
        open_as_returning_user(app)
        wait_until(lambda: app.eval("main", "return document.querySelector('[data-testid=main-area]') !== null;"),
                   what="the editor")
        time.sleep(8)
        start = reading(app)
        for i in range(count):
            width = WIDTH - i if distinct else WIDTH
            app.eval("main", SHOW_BITMAP % (width, HEIGHT, i + 1))
            time.sleep(0.3)
        after = reading(app)
        time.sleep(30)
        later = reading(app)
        return start, after, later
    finally:
        app.stop()


def report(count, display):
    megabytes = WIDTH * HEIGHT * 4 / 2**20
    print(f"{count} bitmaps of about {WIDTH} x {HEIGHT} ({megabytes:.1f} MiB each), made on the page's thread")
    for name, distinct in (("one size", False), ("a new size each", True)):
        start, after, later = series(display, count, distinct)
        print(f"  {name}: opaque pixels {start[0]:.0f} MiB at start, {after[0]:.0f} after "
              f"({(after[0] - start[0]) / megabytes:.1f} bitmaps' worth kept), {later[0]:.0f} 30 s later; "
              f"web process PSS {start[1]:.0f} -> {after[1]:.0f} -> {later[1]:.0f} MiB", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bitmaps", type=int, default=20)
    options = parser.parse_args()
    display = Display("3840x2160x24").start()
    try:
        report(options.bitmaps, display)
    finally:
        display.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
