#!/usr/bin/env python3
"""Time from `start_capture` to the overlay's pixels on screen, on the real app over a drawn
desktop, at 1920x1080 and 3840x2160, with a compositing manager (xcompmgr) and without one.

The clock starts when the test control sends the main page's `start_capture` (the main window
on screen, as with the in-app shortcut) and stops when the screen, read by polling the X
server, shows the overlay's hint pill: its row at the top centre darker than the desktop there.
Without a compositing manager an overlay that shows no desktop is black from its first frame,
which counts as its pixels too. Each run ends with `cancel_capture` and waits until the app is
idle again. Prints the median and the spread of each set.

Usage: bench/overlay_bench.py [--runs N] [--sizes 1920x1080,3840x2160] [--modes composited,plain]
[--gap SECONDS]
(LUMACREST_BINARY names another build of the app, for a before/after comparison)."""

import argparse
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "../tests/integration"))
from app_processes import wait_idle  # noqa: E402
from desktop import Desktop, ScreenReader  # noqa: E402
from harness import App, Display, wait_until  # noqa: E402

STRIP = 240  # pixels of the hint's row that are read, centred


def hint_on_screen(reader, desktop, y):
    left = desktop.width // 2 - STRIP // 2
    got = reader.area(left, y, STRIP, 1)["rows"][0]
    want = desktop.rows[y][left * 3:(left + STRIP) * 3]
    dark = 0
    for x in range(STRIP):
        shown = sum(got[x * 3:x * 3 + 3])
        under = sum(want[x * 3:x * 3 + 3])
        if under > 150 and shown < 0.6 * under:
            dark += 1
    return dark >= 20


def one_set(size, composited, runs, gap=0.0):
    display = Display(f"{size}x24").start()
    compositor = None
    try:
        if composited:
            compositor = subprocess.Popen(["xcompmgr"], env=dict(os.environ, **display.env()),
                                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(0.5)
        desktop = Desktop(display.display)
        reader = ScreenReader(display.display)
        app = App(display).start()
        try:
            wait_idle(app.process.pid)
            times = []
            for _ in range(runs):
                started = time.monotonic()
                app.send({"op": "eval", "window": "main",
                          "script": "await window.__LUMACREST__.invoke('start_capture'); return true;"})
                while not hint_on_screen(reader, desktop, 32):
                    if time.monotonic() - started > 20:
                        raise AssertionError("the overlay never showed")
                    time.sleep(0.001)
                times.append((time.monotonic() - started) * 1000)
                app.invoke("capture", "cancel_capture")
                wait_until(lambda: app.windows()["main"]["visible"], what="main back")
                wait_idle(app.process.pid)
                time.sleep(gap)
            return times
        finally:
            app.stop()
            reader.close()
            desktop.close()
    finally:
        if compositor:
            compositor.terminate()
            compositor.wait(5)
        display.stop()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--sizes", default="1920x1080,3840x2160")
    parser.add_argument("--modes", default="composited,plain")
    parser.add_argument("--gap", type=float, default=0.0,
                        help="seconds the overlay stays hidden before each capture, once the app is idle "
                             "(a user's next capture comes a while after the last)")
    options = parser.parse_args()
    print(f"start_capture to the overlay on screen ({os.environ.get('LUMACREST_BINARY', 'build/lumacrest-test')}),"
          f" {options.runs} runs each, {options.gap:g} s hidden before each")
    for size in options.sizes.split(","):
        for mode in options.modes.split(","):
            times = one_set(size, mode == "composited", options.runs, options.gap)
            print(f"{size} {mode:10s} median {statistics.median(times):7.1f} ms"
                  f"  (min {min(times):.1f}, max {max(times):.1f}; the first after start {times[0]:.1f})",
                  flush=True)


if __name__ == "__main__":
    main()
