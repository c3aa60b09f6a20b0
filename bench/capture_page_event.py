#!/usr/bin/env python3
"""Request to `capture-result` in the main page: with the app in the background, the
bubble asks for the whole screen and the main page notes when the event arrives (same
clock), so the picture is of the benchmark's screen rather than of the app. The first
request comes as a user's first capture after start would: once the pages are up and the
app has gone quiet (its start-up work done), not while its hidden pages are still starting.
Runs on the X server of $DISPLAY; starts the app a few times (--starts, BENCH_STARTS) and
prints the median first capture against the median of the later ones, and that median of
the later ones in milliseconds on the last line."""

import argparse
import os
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../tests/integration"))
from harness import App, ExistingDisplay, wait_until  # noqa: E402
from app_processes import wait_idle  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--width", type=int, required=True)
    parser.add_argument("--height", type=int, required=True)
    parser.add_argument("--starts", type=int, default=int(os.environ.get("BENCH_STARTS", "3")),
                        help="app starts, each giving one first capture")
    options = parser.parse_args()
    display = ExistingDisplay().start()
    firsts, laters = [], []
    try:
        for _ in range(max(1, options.starts)):
            times, size = captures_of_one_start(display, options.runs)
            firsts.append(times[0])
            laters.extend(times[1:])
    finally:
        display.stop()
    print(f"data URL of {size / 1e6:.1f} MB per event")
    first = statistics.median(firsts)
    later = statistics.median(laters) if laters else first
    print(f"first capture after start {first:.1f} ms (median of {len(firsts)} starts:"
          f" {', '.join(f'{t:.0f}' for t in firsts)}), later ones {later:.1f} ms:"
          f" ratio {first / later:.2f} (goal: at most 1.20)")
    print(f"{later:.2f}")


def captures_of_one_start(display, runs):
    """Request-to-event times of `runs` captures in one freshly started app, and the event's size."""
    app = App(display).start()
    try:
        settled = wait_idle(app.process.pid)
        print(f"app idle {settled * 1000:.0f} ms after its pages loaded")
        app.eval("main", """
            window.__arrivals = [];
            await window.__LUMACREST__.listen("capture-result", (payload) =>
                window.__arrivals.push({ at: performance.timeOrigin + performance.now(), size: payload.url.length }));
            return true;""")
        times = []
        for run in range(runs):
            app.invoke("main", "hide_to_background")
            wait_until(lambda: not app.windows()["main"]["visible"], what="main hidden")
            # The user presses the bubble once it is up, not while it is drawing itself.
            wait_idle(app.process.pid)
            sent = app.eval("floating", """
                const sent = performance.timeOrigin + performance.now();
                await window.__LUMACREST__.invoke("capture_fullscreen");
                return sent;""", timeout=60)
            arrival = wait_until(lambda: (lambda a: a[run] if len(a) > run else None)(
                app.eval("main", "return window.__arrivals")), timeout=60, what="capture-result")
            times.append(arrival["at"] - sent)
            wait_until(lambda: app.windows()["main"]["visible"], what="main back")
        return times, arrival["size"]
    finally:
        app.stop()


if __name__ == "__main__":
    main()
