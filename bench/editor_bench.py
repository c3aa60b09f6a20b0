#!/usr/bin/env python3
"""The editor with a 4K screen: from the capture request to the picture painted in the
preview, beside the arrival of `capture-result` alone in the same runs (same page clock);
then the memory (PSS) of the app and its web processes while the editor holds a 4K picture
and 30 captures are stored. Runs on the X server of $DISPLAY; prints figures, judges nothing."""

import argparse
import os
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../tests/integration"))
from editor_support import XClient, open_as_returning_user, temp_dir, write_png  # noqa: E402
from harness import App, ExistingDisplay, wait_until  # noqa: E402

WATCH = """
window.__bench = { arrivals: [], painted: [] };
await window.__LUMACREST__.listen("capture-result", () =>
    window.__bench.arrivals.push(performance.timeOrigin + performance.now()));
let last = null;
const check = () => {
  const img = document.querySelector("[data-testid=preview-wrapper] img");
  if (img && img.getAttribute("src") !== last && img.complete && img.naturalWidth > 0) {
    last = img.getAttribute("src");
    // The frame after the decoded picture is in the tree is the one that shows it.
    requestAnimationFrame(() => requestAnimationFrame(() =>
        window.__bench.painted.push(performance.timeOrigin + performance.now())));
  }
};
new MutationObserver(check).observe(document.body, { subtree: true, childList: true, attributes: true });
document.addEventListener("load", check, true);
return true;"""


def pss_kib(pids):
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/smaps_rollup") as f:
                for line in f:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def process_name(pid):
    try:
        with open(f"/proc/{pid}/comm") as f:
            return f.read().strip()
    except OSError:
        return "?"


def group_pids(pgid):
    pids = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                if os.getpgid(int(entry)) == pgid:
                    pids.append(int(entry))
            except OSError:
                pass
    return pids


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=8)
    parser.add_argument("--stored", type=int, default=30)
    options = parser.parse_args()
    display = ExistingDisplay().start()
    files = temp_dir("lumacrest-bench-")
    drag = os.path.join(files, "x.png")
    write_png(drag, 8, 8, lambda x, y: (0, 0, 0))
    client = XClient(display, drag, x=0, y=0, size=3840)
    app = App(display).start()
    # A returning user: past the first run (onboarding done, an in-app shortcut recorded), so the
    # main page opens on the editor.
    open_as_returning_user(app)
    def editor_shown():
        try:
            return app.eval("main", "return document.querySelector('[data-testid=main-area]') !== null;")
        except RuntimeError:
            return False  # between the two pages
    wait_until(editor_shown, what="the editor")
    try:
        app.eval("main", WATCH)
        to_event, to_paint = [], []
        colours = (f"#{(n * 53) % 256:02x}{(n * 97) % 256:02x}{(n * 29) % 256:02x}" for n in range(1, 1000))
        for run in range(max(options.runs, options.stored)):
            client.fill(next(colours))
            # The overlay opened from the main window on screen; the region is the whole screen
            # less a column per run, so that no two pictures are equal.
            app.invoke("main", "start_capture")
            wait_until(lambda: app.windows()["capture"]["visible"], what="the overlay")
            sent = app.eval("capture", f"""
                const sent = performance.timeOrigin + performance.now();
                await window.__LUMACREST__.invoke("capture_region", {{ x: 0, y: 0, w: {3840 - run}, h: 2160 }});
                return sent;""", timeout=60)
            bench = wait_until(lambda: (lambda b: b if len(b["painted"]) > run and len(b["arrivals"]) > run else None)(
                app.eval("main", "return window.__bench")), timeout=60, what="the picture painted")
            if run < options.runs:
                to_event.append(bench["arrivals"][run] - sent)
                to_paint.append(bench["painted"][run] - sent)
        event, paint = statistics.median(to_event), statistics.median(to_paint)
        print(f"capture request to capture-result: median {event:.1f} ms over {options.runs} runs")
        print(f"capture request to picture painted in the editor: median {paint:.1f} ms")
        print(f"editor's share: {100 * (paint - event) / event:.1f} % (goal: at most 15 %)")
        wait_until(lambda: app.eval("main", """
            const db = await new Promise((ok) => { const r = indexedDB.open("lumacrest"); r.onsuccess = () => ok(r.result); });
            const v = await new Promise((ok) => { const r = db.transaction("storage").objectStore("storage").get("lumacrest_captures"); r.onsuccess = () => ok(r.result); });
            db.close();
            return v ? JSON.parse(v).length : 0;""") >= min(options.stored, 30), timeout=120, what="captures stored")
        pids = group_pids(app.process.pid)
        pss = pss_kib(pids)
        for pid in sorted(pids):
            print(f"  PSS of {process_name(pid)} ({pid}): {pss_kib([pid]) / 1024:.0f} MB")
        print(f"PSS of the app with a 4K picture and {min(options.stored, 30)} stored captures: "
              f"{pss / 1024:.0f} MB (goal: under 350 MB)")
    finally:
        app.stop()
        client.stop()
        display.stop()


if __name__ == "__main__":
    main()
