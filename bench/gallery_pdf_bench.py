#!/usr/bin/env python3
"""Gallery benchmark in the real app under Xvfb, with 30 stored 1920 x 1080 JPEG captures kept
by an earlier run (records without tiles):
- the background pass that gives the older records their tile pictures (after the first start);
- after a restart, opening the captures view by a real click on its pill: when each visible
  tile's picture reaches the screen, read from the X server (bench/tile_watch): each picture
  holds a block of a colour of its own, and a tile has *appeared* once its block shows at least
  a fifth of the way from the background to that colour, and is *in* at nine tenths. The tiles
  fade in by design (the view over 0.2 s, tile k over 0.3 s from 40 x k ms): the figures are
  printed beside what those animations alone allow, so the rest is the app's own delay;
- the memory (PSS of the app and its web processes) that opening it adds;
- the PDF export (click to finished download; time and file size, checked by poppler) beside
  img2pdf making a PDF of the same JPEG files in the same run.
Prints figures; asserts nothing."""

import base64
import colorsys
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
from editor_bench import Helper  # noqa: E402

BUILD = os.environ.get("LUMACREST_BUILD_DIR", os.path.join(os.path.dirname(os.path.abspath(__file__)), "../build"))

COUNT = 30
RUNS = int(os.environ.get("BENCH_RUNS", "3"))
SWITCHES = int(os.environ.get("BENCH_SWITCHES", "15"))


def marker(i):
    """Picture i's colour: hues around the circle, dark enough to stand out from the light page."""
    r, g, b = colorsys.hsv_to_rgb(i / COUNT, 0.85, 0.6)
    return f"{round(r * 255):02x}{round(g * 255):02x}{round(b * 255):02x}"


def make_jpegs(folder):
    """Screen-like pictures: gradients with noise and text, as 1920 x 1080 JPEG at quality 85
    (about 300 KB each, as the thumbnails of busy desktops are), with the picture's marker colour
    over their middle three fifths each way."""
    paths = []
    for i in range(COUNT):
        path = os.path.join(folder, f"shot{i:02d}.jpg")
        subprocess.run(["convert", "-size", "1920x1080", f"gradient:#{(i * 8) % 256:02x}3366-#ffffff",
                        "-attenuate", "10", "+noise", "Uniform", "-fill", f"#{marker(i)}",
                        "-draw", "rectangle 384,216 1535,863", "-fill", "black", "-pointsize", "48",
                        "-draw", f"text 100,150 'Capture {i}'", "-quality", "85", path], check=True)
        paths.append(path)
    return paths


SETTINGS = """
localStorage.setItem("lumacrest_onboarding_done", "1");
localStorage.setItem("lumacrest_shortcut", "Ctrl + S");
localStorage.setItem("lumacrest_lang", "en");
return true;
"""

# Where the captures pill is, in the page.
PILL = """
const r = [...document.querySelectorAll("nav button")].find((b) => b.textContent.trim() === "Captures").getBoundingClientRect();
return [r.left + r.width / 2, r.top + r.height / 2];
"""

# Once the view has settled: for each tile whose picture lies inside the scrolled area, in grid
# order, the middle of its marker block (the central 40 % each way of the drawn picture, inside
# the block even while the tile is scaled to 0.95), in page pixels; and the page's background.
LAYOUT = """
const grid = document.querySelector("[data-testid=gallery-grid]");
const box = grid.parentElement.getBoundingClientRect();
const areas = [];
[...grid.children].forEach((tile, position) => {
  const img = tile.querySelector("img");
  const r = img.getBoundingClientRect();
  const scale = Math.min(r.width / img.naturalWidth, r.height / img.naturalHeight);
  const w = img.naturalWidth * scale, h = img.naturalHeight * scale;
  const x = r.left + (r.width - w) / 2 + w * 0.3, y = r.top + (r.height - h) / 2 + h * 0.3;
  if (y >= box.top && y + h * 0.4 <= Math.min(box.bottom, innerHeight)) areas.push([position, x, y, w * 0.4, h * 0.4]);
});
const img = grid.children[0].querySelector("img");
return { areas, background: getComputedStyle(document.body).backgroundColor, ratio: devicePixelRatio,
         tile: [grid.querySelector("[role=button]").offsetWidth, grid.querySelector("[role=button]").offsetHeight], natural: [img.naturalWidth, img.naturalHeight],
         columns: getComputedStyle(grid).gridTemplateColumns.split(" ").length, window: [innerWidth, innerHeight],
         srcChars: img.src.length };
"""

OPENED = """
const grid = document.querySelector("[data-testid=gallery-grid]");
return !!grid && grid.children.length === %d && grid.children[0].querySelector("img").naturalWidth > 0;
"""


def ease_out(x):
    """CSS ease-out, cubic-bezier(0, 0, 0.58, 1), at progress x in [0, 1]."""
    if x <= 0:
        return 0.0
    if x >= 1:
        return 1.0
    lo, hi = 0.0, 1.0
    for _ in range(40):
        s = (lo + hi) / 2
        if 3 * (1 - s) * s * s * 0.58 + s ** 3 < x:
            lo = s
        else:
            hi = s
    s = (lo + hi) / 2
    return 3 * (1 - s) * s * s + s ** 3


def animation_floor_ms(position, level):
    """The first moment (ms after the view is put on the page) at which the page's entrance
    animations alone let tile `position` show `level` of its picture: the view's 0.2 s fade times
    the tile's own 0.3 s fade, which starts 40 ms x its position later."""
    t = 0.0
    while ease_out(t / 200) * ease_out((t - 40 * position) / 300) < level:
        t += 0.5
    return t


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
        # Where the tiles and their marker blocks are, once shown and settled.
        app.eval("main", "[...document.querySelectorAll('nav button')].find((b) => b.textContent.trim() === 'Captures').click(); return true;")
        wait_until(lambda: app.eval("main", OPENED % COUNT), timeout=30, what="the gallery")
        time.sleep(1.5)
        layout = app.eval("main", LAYOUT)
        app.eval("main", "setTimeout(() => window.__LUMACREST__.invoke('quit_app'), 50); return true;")
        app.wait_exit(30)
        app.stop()

        # Every later start: the tiles are kept.
        app = App(display, home=app.home).start()
        wait_until(lambda: app.eval("main", "return !!document.querySelector('nav button');"), timeout=60, what="editor")
        wait_idle(app.process.pid, timeout=30)
        main_window = app.windows()["main"]
        ox, oy = main_window["x"], main_window["y"]
        background = "%02x%02x%02x" % tuple(int(v) for v in layout["background"][4:-1].split(",")[:3])
        positions = [a[0] for a in layout["areas"]]
        request = f"tiles 5000 {background} {len(positions)} " + " ".join(
            f"{round(ox + x)} {round(oy + y)} {max(2, round(w))} {max(2, round(h))} {marker(i)}"
            for i, x, y, w, h in layout["areas"])
        pill = app.eval("main", PILL)
        display.run("xdotool", "mousemove", str(round(ox + pill[0])), str(round(oy + pill[1])))

        def timed_open():
            watcher.send(request)
            time.sleep(0.05)  # the watcher has made its first grab of the editor
            clicked = time.monotonic_ns()
            display.run("xdotool", "click", "1")
            times = [int(v) for v in watcher.answer(timeout=30).split()[1:]]
            wait_until(lambda: app.eval("main", OPENED % COUNT), timeout=30, what="the gallery")
            return [((a - clicked) / 1e6 if a >= 0 else None, (b - clicked) / 1e6 if b >= 0 else None)
                    for a, b in zip(times[::2], times[1::2])]

        env = dict(os.environ, **display.env())
        watcher = Helper([os.path.join(BUILD, "bench", "tile_watch")], env)
        before = app_pss_mb(app)
        opens = [timed_open()]
        wait_idle(app.process.pid, timeout=30)
        after = app_pss_mb(app)
        for _ in range(SWITCHES - 1):
            app.eval("main", BACK_TO_EDITOR)
            time.sleep(0.3)
            opens.append(timed_open())
        watcher.send(request.replace("tiles 5000", "tiles 200", 1))
        settled = watcher.answer(timeout=30).split()[1:]
        watcher.stop()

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

        def figure(values):
            known = [v for v in values if v is not None]
            missed = len(values) - len(known)
            text = f"median {statistics.median(known):.0f} ms (first open {values[0] if values[0] is None else round(values[0])}, max {max(known):.0f})" if known else "never"
            return text + (f", not seen in {missed} opens" if missed else "")

        def last_of(open_, which):
            values = [tile[which] for tile in open_]
            return None if None in values else max(values)

        floor = {level: [animation_floor_ms(p, level) for p in positions] for level in (0.2, 0.9)}
        late = lambda open_, which, level: max(t[which] - floor[level][k] for k, t in enumerate(open_) if t[which] is not None)
        print(f"tiles for {COUNT} older records, made in the background: all kept {tile_pass:.1f} s after the start")
        print(f"window {layout['window'][0]}x{layout['window'][1]} at pixel ratio {layout['ratio']}: {layout['columns']} columns, "
              f"tiles {layout['tile'][0]}x{layout['tile'][1]} px, tile picture {layout['natural'][0]}x{layout['natural'][1]} "
              f"({layout['srcChars'] / 1000:.0f} k chars), {len(positions)} tiles visible")
        in_place = sum(1 for v in settled[1::2] if int(v) >= 0)
        print(f"gallery of {COUNT}, real click on the pill to the tile's picture on screen ({len(opens)} opens; "
              f"load average {os.getloadavg()[0]:.1f}; {in_place}/{len(positions)} tiles found in place once settled):")
        print(f"  first tile appeared: {figure([o[0][0] for o in opens])}; its fade alone: {floor[0.2][0]:.0f} ms (goal <= 150 ms)")
        print(f"  first tile in:       {figure([o[0][1] for o in opens])}; its fade alone: {floor[0.9][0]:.0f} ms")
        print(f"  every visible tile appeared: {figure([last_of(o, 0) for o in opens])}; the fades alone, 40 ms apart: "
              f"{max(floor[0.2]):.0f} ms (goal <= 250 ms)")
        print(f"  every visible tile in:       {figure([last_of(o, 1) for o in opens])}; the fades alone: {max(floor[0.9]):.0f} ms")
        print(f"  of which the stagger: the last visible tile (position {max(positions)}) starts its entrance "
              f"{40 * max(positions)} ms after the view is put on the page")
        print(f"  the app's own delay beyond the fades (worst tile of an open): appeared "
              f"median {statistics.median(late(o, 0, 0.2) for o in opens):.0f} ms, in median {statistics.median(late(o, 1, 0.9) for o in opens):.0f} ms")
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
