#!/usr/bin/env python3
"""Start-up benchmark, read from the screen's pixels (bench/first_pixels): process start
to the main window shown, and to the page's content in it; the same for a bare WebKitGTK
view with the same heading, and the time a screenshot tool on Debian takes to show its
capture overlay, all in the same run on the same X server. Also the memory (PSS) of the
app with its WebKit processes once its three windows are up. Prints figures and ratios;
asserts nothing. Stops only the processes it started."""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../tests/integration"))
from harness import App, Display  # noqa: E402
from app_processes import descendants  # noqa: E402

RUNS = int(os.environ.get("BENCH_RUNS", "5"))
BUILD = os.environ.get("LUMACREST_BUILD_DIR", os.path.join(os.path.dirname(__file__), "../build"))
FIRST_PIXELS = os.path.join(BUILD, "bench/first_pixels")
BARE_VIEW = os.path.join(BUILD, "bench/bare_webview")
APP = os.path.join(BUILD, "lumacrest")


def pss_kib(pid):
    try:
        with open(f"/proc/{pid}/smaps_rollup") as rollup:
            for line in rollup:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def program_env(display, home):
    env = dict(os.environ, **display.env())
    env.update({
        "HOME": home,
        "XDG_DATA_HOME": os.path.join(home, ".local/share"),
        "XDG_CACHE_HOME": os.path.join(home, ".cache"),
        "XDG_CONFIG_HOME": os.path.join(home, ".config"),
        "NO_AT_BRIDGE": "1",
        "GDK_BACKEND": "x11",
        "LIBGL_ALWAYS_SOFTWARE": "1",
        "QT_QPA_PLATFORM": "xcb",
    })
    return env


def first_pixels(env, command, shown_only=False):
    """(shown ms, content ms) of one start of `command`."""
    options = ["--shown-only"] if shown_only else []
    out = subprocess.run([FIRST_PIXELS, "--timeout", "30", *options, "--", *command], env=env,
                         capture_output=True, text=True, timeout=120).stdout.split()
    if len(out) < 4:
        return None, None
    shown, content = float(out[1]), float(out[3])
    time.sleep(0.3)  # the screen settles back before the next start
    return (shown if shown >= 0 else None), (content if content >= 0 else None)


def memory_mb(display):
    app = App(display).start()
    try:
        time.sleep(1.0)
        return sum(pss_kib(pid) for pid in descendants(app.process.pid)) / 1024
    finally:
        app.stop()
        shutil.rmtree(app.home, ignore_errors=True)


def median_of(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def show(name, value):
    print(f"{name}: " + (f"median {value:.0f} ms over {RUNS} runs" if value is not None else "not seen"))


def ratio(name, mine, peer, goal):
    if mine is None or peer is None:
        print(f"{name}: n/a")
    else:
        print(f"{name}: {mine / peer:.2f} (goal: at most {goal:.2f})")


def main():
    for program in (FIRST_PIXELS, BARE_VIEW, APP):
        if not os.path.exists(program):
            print(f"missing {program}: build everything first (make build-all)")
            return 1
    display = Display("1920x1080x24").start()
    home = tempfile.mkdtemp(prefix="lumacrest-bench-home-")
    try:
        env = program_env(display, home)
        # One start first, so the app starts as it does for a user: with the colour its
        # page had last time, and WebKit's caches made.
        first_pixels(env, [APP])
        first_pixels(env, [BARE_VIEW])
        app, bare, tool = [], [], []
        overlay_tool = shutil.which("flameshot")
        for _ in range(RUNS):
            app.append(first_pixels(env, [APP]))
            bare.append(first_pixels(env, [BARE_VIEW]))
            if overlay_tool:
                tool.append(first_pixels(env, [overlay_tool, "gui"], shown_only=True)[0])
        app_shown, app_content = median_of([a[0] for a in app]), median_of([a[1] for a in app])
        bare_content = median_of([b[1] for b in bare])
        tool_shown = median_of(tool)
        show("app: start to the main window shown", app_shown)
        show("app: start to the page's content in it", app_content)
        show("bare WebKitGTK view: start to its content", bare_content)
        if overlay_tool:
            show("reference overlay tool: start to its overlay shown", tool_shown)
        ratio("main window shown / reference overlay shown", app_shown, tool_shown, 1.0)
        ratio("page content / bare view content", app_content, bare_content, 1.1)
        print(f"memory (PSS, app + web processes, three windows): {memory_mb(display):.0f} MB"
              f" (goal: under 300 MB)")
    finally:
        shutil.rmtree(home, ignore_errors=True)
        display.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
