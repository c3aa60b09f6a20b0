#!/usr/bin/env python3
"""Gallery benchmark in the real app under Xvfb, with 30 stored 1920 x 1080 JPEG captures kept
by an earlier run (records without tiles):
- the background pass that gives the older records their tile pictures (after the first start);
- after a restart, opening the captures view: from the click to the frame that paints each
  visible tile's picture (first tile and the last of the visible ones), and the memory (PSS of
  the app and its web processes) that opening it adds;
- the PDF export (click to finished download; time and file size, checked by poppler) beside
  img2pdf making a PDF of the same JPEG files in the same run.
Prints figures; asserts nothing."""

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
from app_processes import descendants, wait_idle  # noqa: E402
from startup_bench import pss_kib  # noqa: E402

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

# Switches to the captures view by its pill and answers, per visible tile (in grid order), the
# time from the click to the animation frame after its picture was decoded: the frame that
# paints it. The tiles' staggered entry (0.04 s per position, 0.3 s fade) is the page's design
# and is reported apart.
OPEN_GALLERY = """
const button = [...document.querySelectorAll("nav button")].find((b) => b.textContent.trim() === "Captures");
const started = performance.now();
button.click();
const shown = new Map();
const watched = new Set();
let gridAt = null, loadedAt = null;
return await new Promise((done) => {
  const frame = () => {
    const grid = document.querySelector("[data-testid=gallery-grid]");
    if (grid && grid.children.length === %d) {
      gridAt ??= performance.now() - started;
      const box = grid.parentElement.getBoundingClientRect();
      const tiles = [...grid.children].filter((t) => {
        const r = t.getBoundingClientRect();
        return r.bottom > box.top && r.top < Math.min(box.bottom, innerHeight);
      });
      tiles.forEach((tile, i) => {
        const img = tile.querySelector("img");
        if (watched.has(i) || !img.complete || img.naturalWidth === 0) return;
        watched.add(i);
        loadedAt ??= performance.now() - started;
        img.decode().catch(() => undefined).then(() => requestAnimationFrame(() => shown.set(i, performance.now() - started)));
      });
      if (tiles.length > 0 && shown.size === tiles.length) {
        const img = tiles[0].querySelector("img");
        done({ times: tiles.map((_, i) => shown.get(i)), gridAt, loadedAt, srcChars: img.src.length, natural: [img.naturalWidth, img.naturalHeight] });
        return;
      }
    }
    requestAnimationFrame(frame);
  };
  frame();
});
"""

BACK_TO_EDITOR = """
[...document.querySelectorAll("nav button")].find((b) => b.textContent.trim() === "Editor").click();
await new Promise((done) => { const check = () => document.querySelector("[data-testid=gallery-grid]") ? requestAnimationFrame(check) : done(); check(); });
return true;
"""

TILES_KEPT = """
const db = await new Promise((ok, fail) => { const r = indexedDB.open("lumacrest_tiles", 1); r.onsuccess = () => ok(r.result); r.onerror = () => fail(r.error); r.onupgradeneeded = () => r.result.createObjectStore("tiles"); });
const count = await new Promise((ok) => { const q = db.transaction("tiles").objectStore("tiles").count(); q.onsuccess = () => ok(q.result); q.onerror = () => ok(-1); });
db.close();
return count;
"""


def app_pss_mb(app):
    return sum(pss_kib(pid) for pid in descendants(app.process.pid)) / 1024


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
        # The first start after them: the background pass makes the older records' tiles.
        started = time.monotonic()
        app = App(display, home=app.home).start()
        wait_until(lambda: app.eval("main", TILES_KEPT) == COUNT, timeout=120, interval=0.1, what="the tiles")
        tile_pass = time.monotonic() - started
        app.eval("main", "setTimeout(() => window.__LUMACREST__.invoke('quit_app'), 50); return true;")
        app.wait_exit(30)
        app.stop()

        # Every later start: the tiles are kept.
        app = App(display, home=app.home).start()
        wait_until(lambda: app.eval("main", "return !!document.querySelector('nav button');"), timeout=60, what="editor")
        wait_idle(app.process.pid, timeout=30)
        before = app_pss_mb(app)
        first_open = app.eval("main", OPEN_GALLERY % COUNT, timeout=60)
        wait_idle(app.process.pid, timeout=30)
        after = app_pss_mb(app)
        opens = [first_open]
        for _ in range(SWITCHES - 1):
            app.eval("main", BACK_TO_EDITOR)
            opens.append(app.eval("main", OPEN_GALLERY % COUNT, timeout=60))

        ours, our_sizes, our_pages = [], [], []
        downloads = os.path.join(app.home, "Downloads")
        for run in range(RUNS):
            target = os.path.join(downloads, "Captures.pdf" if run == 0 else f"Captures ({run}).pdf")
            started = time.monotonic()
            app.eval("main", CLICK_EXPORT)
            wait_until(lambda: pdf_done(target), timeout=120, interval=0.01, what="the PDF")
            ours.append((time.monotonic() - started) * 1000)
            our_sizes.append(os.path.getsize(target))
            listing = subprocess.run(["pdfimages", "-list", target], capture_output=True, text=True).stdout
            our_pages.append(sum(1 for row in listing.splitlines()[2:] if row.split()[8:9] == ["jpeg"]))
        app.stop()
        shutil.rmtree(app.home, ignore_errors=True)

        theirs = []
        for run in range(RUNS):
            out = os.path.join(work, f"img2pdf{run}.pdf")
            started = time.monotonic()
            subprocess.run(["img2pdf", "--pagesize", "A4", "-o", out, *jpegs], check=True)
            theirs.append((time.monotonic() - started) * 1000)
        their_size = os.path.getsize(os.path.join(work, "img2pdf0.pdf"))

        firsts = [o["times"][0] for o in opens]
        lasts = [max(o["times"]) for o in opens]
        visible = len(first_open["times"])
        print(f"tiles for {COUNT} older records, made in the background: all kept {tile_pass:.1f} s after the start")
        print(f"gallery of {COUNT}, click to the frame painting a tile's picture ({len(opens)} opens, {visible} tiles visible; "
              f"tile picture {first_open['natural'][0]}x{first_open['natural'][1]}, {first_open['srcChars'] / 1000:.0f} k chars):")
        print(f"  grid in the page: median {statistics.median(o['gridAt'] for o in opens):.0f} ms, first picture loaded: "
              f"median {statistics.median(o['loadedAt'] for o in opens):.0f} ms")
        print(f"  first tile: median {statistics.median(firsts):.0f} ms (first open {firsts[0]:.0f}, max {max(firsts):.0f}; goal <= 150 ms)")
        print(f"  every visible tile: median {statistics.median(lasts):.0f} ms (first open {lasts[0]:.0f}, max {max(lasts):.0f}; goal <= 250 ms)")
        print(f"  (the tiles' entry animation then fades tile k in from 40 x k ms to 40 x k + 300 ms, by design)")
        print(f"  memory added by the first open: {after - before:.0f} MB PSS ({before:.0f} -> {after:.0f} MB; goal <= 40 MB)")
        print(f"gallery PDF export, {COUNT} stored 1920x1080 JPEG thumbnails ({sum(sizes) / 1e6:.2f} MB of JPEG):")
        print(f"  LumaCrest (click to finished download): median {statistics.median(ours):.0f} ms "
              f"(runs {', '.join(f'{t:.0f}' for t in ours)}), file {our_sizes[0] / 1e6:.2f} MB, "
              f"JPEG pictures in it {our_pages[0]} / {COUNT}")
        print(f"  img2pdf (same files, A4): median {statistics.median(theirs):.0f} ms, file {their_size / 1e6:.2f} MB")
        print(f"  time ratio {statistics.median(ours) / statistics.median(theirs):.2f}x (goal <= 1.5x), "
              f"size ratio {our_sizes[0] / their_size:.3f}x (goal <= 1.05x)")
    finally:
        display.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
