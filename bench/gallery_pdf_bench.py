#!/usr/bin/env python3
"""Gallery benchmark in the real app under Xvfb: the PDF export of 30 stored 1920 x 1080 JPEG
thumbnails (click to finished download; time and file size) beside img2pdf making a PDF of the
same JPEG files in the same run, and the time from switching to the captures view to the first
painted frame of its 30-tile grid. Prints figures; asserts nothing."""

import base64
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../tests/integration"))
from harness import App, Display, store_pictures, wait_until  # noqa: E402

COUNT = 30
RUNS = int(os.environ.get("BENCH_RUNS", "3"))
SWITCHES = int(os.environ.get("BENCH_SWITCHES", "15"))


def make_jpegs(folder):
    """Screen-like pictures: gradients with noise and text, as 1920 x 1080 JPEG at quality 85."""
    paths = []
    for i in range(COUNT):
        path = os.path.join(folder, f"shot{i:02d}.jpg")
        subprocess.run(["convert", "-size", "1920x1080", f"gradient:#{(i * 8) % 256:02x}3366-#ffffff",
                        "-attenuate", "0.3", "+noise", "Uniform", "-pointsize", "48",
                        "-draw", f"text 100,200 'Capture {i}'", "-quality", "85", path], check=True)
        paths.append(path)
    return paths


SETTINGS = """
localStorage.setItem("lumacrest_onboarding_done", "1");
localStorage.setItem("lumacrest_shortcut", "Ctrl + S");
localStorage.setItem("lumacrest_lang", "en");
return true;
"""

# Switches to a view by its pill and answers the time to the first frame painted with the grid.
SWITCH = """
const button = [...document.querySelectorAll("nav button")].find((b) => b.textContent.trim() === %s);
const started = performance.now();
button.click();
await new Promise((done) => {
  const check = () => {
    const grid = document.querySelector("[data-testid=gallery-grid]");
    if (%s ? grid && grid.querySelectorAll("img").length === 30 : !grid) requestAnimationFrame(() => done());
    else requestAnimationFrame(check);
  };
  check();
});
return performance.now() - started;
"""

CLICK_EXPORT = """
const button = [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Export PDF");
button.click();
return true;
"""


def pdf_done(path):
    return os.path.exists(path) and subprocess.run(["pdfinfo", path], capture_output=True).returncode == 0


def main():
    work = tempfile.mkdtemp(prefix="lumacrest-gallery-bench-")
    display = Display().start()
    try:
        jpegs = make_jpegs(work)
        sizes = [os.path.getsize(p) for p in jpegs]
        now = int(time.time() * 1000)
        items = [{"id": f"c{i}", "dataUrl": "data:image/jpeg;base64," + base64.b64encode(open(p, "rb").read()).decode(),
                  "timestamp": now - i * 60_000} for i, p in enumerate(jpegs)]

        app = App(display).start()
        store_pictures(app, {"lumacrest_captures": json.dumps(items)})
        app.eval("main", SETTINGS)
        # Quitting (not a signal) lets the web view write its local storage to disk.
        app.eval("main", "setTimeout(() => window.__LUMACREST__.invoke('quit_app'), 50); return true;")
        app.wait_exit(30)
        app.stop()
        # A new start reads the stored captures, as after any restart.
        app = App(display, home=app.home).start()
        wait_until(lambda: app.eval("main", "return !!document.querySelector('nav button');"), timeout=60, what="editor")

        paints = []
        for _ in range(SWITCHES):
            paints.append(app.eval("main", SWITCH % (json.dumps("Captures"), "true")))
            app.eval("main", SWITCH % (json.dumps("Editor"), "false"))

        ours, our_sizes = [], []
        downloads = os.path.join(app.home, "Downloads")
        app.eval("main", SWITCH % (json.dumps("Captures"), "true"))
        for run in range(RUNS):
            target = os.path.join(downloads, "Captures.pdf" if run == 0 else f"Captures ({run}).pdf")
            started = time.monotonic()
            app.eval("main", CLICK_EXPORT)
            wait_until(lambda: pdf_done(target), timeout=120, interval=0.01, what="the PDF")
            ours.append((time.monotonic() - started) * 1000)
            our_sizes.append(os.path.getsize(target))
        app.stop()
        shutil.rmtree(app.home, ignore_errors=True)

        theirs = []
        for run in range(RUNS):
            out = os.path.join(work, f"img2pdf{run}.pdf")
            started = time.monotonic()
            subprocess.run(["img2pdf", "--pagesize", "A4", "-o", out, *jpegs], check=True)
            theirs.append((time.monotonic() - started) * 1000)
        their_size = os.path.getsize(os.path.join(work, "img2pdf0.pdf"))

        print(f"gallery PDF export, {COUNT} stored 1920x1080 JPEG thumbnails ({sum(sizes) / 1e6:.2f} MB of JPEG):")
        print(f"  LumaCrest (click to finished download): median {statistics.median(ours):.0f} ms "
              f"(runs {', '.join(f'{t:.0f}' for t in ours)}), file {our_sizes[0] / 1e6:.2f} MB")
        print(f"  img2pdf (same files, A4): median {statistics.median(theirs):.0f} ms, file {their_size / 1e6:.2f} MB")
        print(f"  time ratio {statistics.median(ours) / statistics.median(theirs):.2f}x (goal <= 2x), "
              f"size ratio {our_sizes[0] / their_size:.3f}x (goal <= 1.1x)")
        print(f"gallery of {COUNT} items, switch to first paint of the grid: median {statistics.median(paints):.1f} ms "
              f"(min {min(paints):.1f}, max {max(paints):.1f}, {len(paints)} switches; goal < 100 ms)")
    finally:
        display.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
