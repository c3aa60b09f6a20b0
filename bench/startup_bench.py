#!/usr/bin/env python3
"""Start-up benchmark: process start to the main window's first paint, and the memory
(PSS) of the app with its WebKit processes once its three windows are up. For
comparison, the time a screenshot tool already on Debian takes to show its capture
overlay, measured in the same run. Prints figures; asserts nothing."""

import os
import shutil
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../tests/integration"))
from harness import App, Display, wait_until  # noqa: E402

RUNS = int(os.environ.get("BENCH_RUNS", "5"))


def descendants(pid):
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as stat:
                    fields = stat.read().rsplit(")", 1)[1].split()
                children.setdefault(int(fields[1]), []).append(int(entry))
            except OSError:
                pass
    found, stack = [], [pid]
    while stack:
        current = stack.pop()
        found.append(current)
        stack.extend(children.get(current, []))
    return found


def pss_kib(pid):
    try:
        with open(f"/proc/{pid}/smaps_rollup") as rollup:
            for line in rollup:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def first_paint_ms(display):
    app = App(display)
    started = time.time()
    app.start(wait_loaded=False)
    paint = wait_until(lambda: _paint_time(app), timeout=30, what="first paint")
    elapsed = (paint / 1000.0 - started) * 1000.0
    app.wait_loaded()
    time.sleep(1.0)
    memory = sum(pss_kib(pid) for pid in descendants(app.process.pid))
    app.stop()
    shutil.rmtree(app.home, ignore_errors=True)
    return elapsed, memory


def _paint_time(app):
    try:
        return app.eval("main", """
            const paint = performance.getEntriesByType("paint")
                .find((e) => e.name === "first-contentful-paint") ||
                performance.getEntriesByType("paint")[0];
            return paint ? performance.timeOrigin + paint.startTime : null;""", timeout=5)
    except Exception:
        return None


def overlay_tool_ms(display):
    tool = shutil.which("flameshot")
    if not tool:
        return None
    env = dict(os.environ, **display.env(), QT_QPA_PLATFORM="xcb")
    started = time.monotonic()
    process = subprocess.Popen([tool, "gui"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        def overlay_mapped():
            out = display.run("xwininfo", "-root", "-tree", check=False).stdout
            return any("flameshot" in line.lower() and ("1920x1080" in line) for line in out.splitlines())
        wait_until(overlay_mapped, timeout=30, interval=0.01, what="overlay")
        return (time.monotonic() - started) * 1000.0
    finally:
        subprocess.run(["pkill", "-f", "flameshot"], check=False)
        process.wait(5)


def main():
    display = Display("1920x1080x24").start()
    try:
        paints, memories, overlays = [], [], []
        for _ in range(RUNS):
            paint, memory = first_paint_ms(display)
            paints.append(paint)
            memories.append(memory)
            overlay = overlay_tool_ms(display)
            if overlay is not None:
                overlays.append(overlay)
        print(f"start to first paint of main: median {statistics.median(paints):.0f} ms over {RUNS} runs")
        print(f"memory (PSS, app + web processes, three windows): median {statistics.median(memories) / 1024:.0f} MB"
              f" (goal: under 300 MB)")
        if overlays:
            ratio = statistics.median(paints) / statistics.median(overlays)
            print(f"reference overlay tool, start to overlay shown: median {statistics.median(overlays):.0f} ms")
            print(f"ratio first paint / reference overlay: {ratio:.2f} (goal: at most 1.00)")
        else:
            print("reference overlay tool not installed: no ratio")
    finally:
        display.stop()


if __name__ == "__main__":
    main()
