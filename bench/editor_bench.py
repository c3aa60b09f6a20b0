#!/usr/bin/env python3
"""The editor with a 4K screen, taken as a user takes pictures: over a busy desktop, the overlay
opened from the editor on screen, a region dragged on it with the mouse (xdotool), the picture
landing in the editor in front.
First the memory (PSS, and beside it the private pages) of the app and its web processes: at
start, after the first capture and after 30 in one session, each read once the app has been idle
a while; nothing is read out of the page meanwhile. --trace prints it after every capture, by
process and by kind of mapping.
Then a few more captures, timed from the button's release to the picture painted in the preview,
found in reads of the root window (bench/screen_watch); then the same pictures handed as PNG data
URLs to a bare WebKitGTK view (bench/bare_picture), timed the same way in the same run.
Other WebKit web processes on the machine share library pages with the app's and make its PSS
read low: their count is printed beside each memory figure. Runs on the X server of $DISPLAY;
prints figures beside the goals, judges nothing."""

import argparse
import os
import select
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "../tests/integration"))
sys.path.insert(0, HERE)
import memory_contents  # noqa: E402
from app_processes import descendants, pss_kib, process_name, rollup_kib, smaps_kinds, wait_idle  # noqa: E402
from editor_support import PREVIEW_SURFACE, js, open_as_returning_user, temp_dir  # noqa: E402
from harness import App, ExistingDisplay, wait_until  # noqa: E402
import xlib  # noqa: E402

BUILD = os.environ.get("LUMACREST_BUILD_DIR", os.path.join(HERE, "../build"))
SYSTEM_PYTHON = "/usr/bin/python3"
WIDTH, HEIGHT = 3840, 2160


def uss_kib(pids):
    """Memory only these processes hold (private pages): unlike PSS, other processes mapping the
    same libraries do not change it."""
    return rollup_kib(pids, ("Private_Clean:", "Private_Dirty:"))


def anonymous_kib(pids):
    """The processes' anonymous pages (the C heap, the JavaScript heap, allocator arenas, copied
    library pages): unlike PSS and private memory, they do not move when other processes map the
    same libraries or stop mapping them."""
    return rollup_kib(pids, ("Anonymous:",))


def other_web_processes(mine):
    """WebKit web processes on the machine that are not the app's: they share library pages
    with it and make its PSS read low."""
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit() and int(entry) not in mine and process_name(int(entry)).startswith("WebKitWebProces"):
            found.append(int(entry))
    return found


class Helper:
    """A helper process that answers one line per request."""

    def __init__(self, command, env):
        self.process = subprocess.Popen(command, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def send(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def answer(self, timeout=60.0):
        ready, _, _ = select.select([self.process.stdout], [], [], timeout)
        return self.process.stdout.readline().strip() if ready else "(nothing in time)"

    def stop(self):
        if self.process.poll() is None:
            self.process.stdin.close()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


DEBUG = """
const s = document.querySelector("[data-display-surface]");
if (!s) return "no surface";
const img = new Image(); img.src = s.picture; await img.decode();
const c = document.createElement("canvas"); c.width = 8; c.height = 8;
const ctx = c.getContext("2d"); ctx.drawImage(img, -img.naturalWidth / 2, -img.naturalHeight / 2);
return { len: s.picture.length, w: img.naturalWidth, h: img.naturalHeight, centre: Array.from(ctx.getImageData(0, 0, 1, 1).data),
  canvas: [s.width, s.height, s.offsetWidth, s.offsetHeight, s.style.cssText] };"""


def settled_pss(app, settle=8.0):
    """The app's PSS once it has been idle a while (`settle` seconds), as between two captures
    of a user: its workers stop a few seconds after their last picture, the overlay gives back
    its frame buffers 10 s after it hides. The total and each process's."""
    wait_idle(app.process.pid, timeout=30)
    time.sleep(settle)
    each = [(pid, pss_kib([pid])) for pid in sorted(descendants(app.process.pid))]
    return sum(kib for _, kib in each), each


def web_kinds(each):
    """The web processes' PSS by kind of mapping, summed."""
    kinds = {}
    for pid, _ in each:
        if process_name(pid).startswith("WebKitWebProces"):
            for kind, kib in smaps_kinds(pid).items():
                kinds[kind] = kinds.get(kind, 0) + kib
    return kinds


def marker(run):
    """The run's marker colour: green 255 and red under 200, which nothing else on screen has."""
    return f"{(run * 37) % 190:02x}ff{(run * 71) % 256:02x}"


def watch(watcher, rect, colour, count=1500, timeout_ms=30000):
    x, y, w, h = rect
    watcher.send(f"watch {x} {y} {w} {h} {colour} {count} {timeout_ms}")


def seen_ns(watcher):
    answer = watcher.answer(timeout=60)
    return int(answer.split()[1]) if answer.startswith("seen ") else None


def keep_smaps(folder, when, each):
    """Each process's memory maps, and what the web process's memory holds (memory_contents.py),
    after the reading was taken."""
    if not folder:
        return
    os.makedirs(folder, exist_ok=True)
    for pid, _ in each:
        name = process_name(pid)
        with open(f"/proc/{pid}/smaps") as source, open(os.path.join(folder, f"{when}-{name}"), "w") as out:
            out.write(source.read())
        if name.startswith("WebKitWebProces"):
            with open(os.path.join(folder, f"{when}-{name}-contents"), "w") as out:
                out.write(memory_contents.report(pid) + "\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--captures", type=int, default=30)
    parser.add_argument("--timed", type=int, default=8, help="captures timed after those, and shown in the bare view")
    parser.add_argument("--trace", action="store_true", help="the memory after every capture, by process and kind")
    parser.add_argument("--settle", type=float, default=8.0,
                        help="seconds of idle before each memory reading (default 8)")
    parser.add_argument("--smaps", metavar="DIR",
                        help="keep each process's smaps, and what the web process's memory holds, "
                             "at the start, first capture's and last readings in DIR")
    options = parser.parse_args()
    for program in ("screen_watch", "bare_picture"):
        if not os.path.exists(os.path.join(BUILD, "bench", program)):
            print(f"missing {BUILD}/bench/{program}: build everything first (make build-all)")
            return 1
    display = ExistingDisplay().start()
    env = dict(os.environ, **display.env(), GDK_BACKEND="x11", NO_AT_BRIDGE="1", LIBGL_ALWAYS_SOFTWARE="1")
    files = temp_dir("lumacrest-bench-")
    desktop = Helper([SYSTEM_PYTHON, os.path.join(HERE, "busy_desktop.py"), str(WIDTH), str(HEIGHT)], env)
    watcher = Helper([os.path.join(BUILD, "bench", "screen_watch")], env)
    app = bare = None
    # A compositing manager, as on a desktop: the transparent overlay shows what is under it. The
    # app looks for one when it starts, so it runs first.
    compositor = subprocess.Popen(["xcompmgr"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        x = xlib.open_display(display.env()["DISPLAY"], "to find the compositing manager")
        lib = xlib.library()
        wait_until(lambda: lib.XGetSelectionOwner(x, lib.XInternAtom(x, b"_NET_WM_CM_S0", 0)) != 0,
                   what="the compositing manager")
        lib.XCloseDisplay(x)
        if desktop.answer() != "ready":
            print("the busy desktop did not start")
            return 1
        app = App(display).start()
        open_as_returning_user(app)

        def editor_shown():
            try:
                return app.eval("main", "return document.querySelector('[data-testid=main-area]') !== null;")
            except RuntimeError:
                return False  # between the two pages
        wait_until(editor_shown, what="the editor")
        # Settled as the later readings are: what the app holds while it waits, not the moment
        # its start-up work ends.
        start_pss, _ = settled_pss(app, options.settle)
        start_uss = uss_kib(descendants(app.process.pid))
        start_anon = anonymous_kib(descendants(app.process.pid))
        keep_smaps(options.smaps, "start", [(pid, 0) for pid in descendants(app.process.pid)])
        others_start = len(other_web_processes(set(descendants(app.process.pid))))
        releases = app.eval("main", "return typeof window.__LUMACREST_RELEASE_MEMORY__ === 'function';")

        ended = [0.0]  # when the last capture's button was released

        def capture(run):
            """One capture as a user takes it; the nanoseconds from the button's release to the
            picture on screen, or None when it never showed."""
            colour = marker(run)
            desktop.send(f"{colour} {run}")
            desktop.answer()
            app.invoke("main", "start_capture")
            wait_until(lambda: app.windows()["capture"]["visible"], what="the overlay")
            app.eval("capture", "await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))); return true")
            main = app.windows()["main"]
            # A region of its own size each run, from near the top-left corner to near the other.
            left, top, right, bottom = 8 + run % 16, 8, WIDTH - 8, HEIGHT - 8
            display.run("xdotool", "mousemove", str(left), str(top), "mousedown", "1",
                        "mousemove", str(WIDTH // 2), str(HEIGHT // 2), "mousemove", str(right), str(bottom))
            wait_until(lambda: app.eval("capture", "return !!document.querySelector('[data-testid=selection-rect]')"),
                       what="the selection")
            area = (main["x"], main["y"], main["width"], main["height"])
            watch(watcher, area, colour)
            released = time.monotonic_ns()
            ended[0] = time.monotonic()
            display.run("xdotool", "mouseup", "1")
            painted = seen_ns(watcher)
            if painted is None:
                print(f"capture {run + 1}: the picture never showed in the preview "
                      f"(screen in test-artifacts/editor-bench-failed.png)")
                display.screenshot(os.path.join(HERE, "../test-artifacts/editor-bench-failed.png"))
                print(app.eval("main", DEBUG))
                return None
            return painted - released

        # The memory: captures as a user takes them, nothing read out of the page meanwhile (a
        # picture read through the test control would be a copy the app never makes).
        pss_first = None
        first_ms = None
        for run in range(options.captures):
            took = capture(run)
            if took is None:
                return 1
            if run == 0:
                first_ms = took / 1e6
            if run == 0 or options.trace:
                total, each = settled_pss(app, options.settle)
                if pss_first is None:
                    pss_first, others_first = total, len(other_web_processes(set(descendants(app.process.pid))))
                    uss_first = uss_kib([pid for pid, _ in each])
                    anon_first = anonymous_kib([pid for pid, _ in each])
                    keep_smaps(options.smaps, "first", each)
                # The first reading's parts always: the first capture's own step sets the level.
                if options.trace or run == 0:
                    print(f"after capture {run + 1} ({time.monotonic() - ended[0]:.0f} s later): "
                          f"{total / 1024:.0f} MB (" + ", ".join(
                        f"{process_name(pid)} {kib / 1024:.0f}" for pid, kib in each) + "); web process by kind: " +
                        ", ".join(f"{k} {v / 1024:.0f}" for k, v in sorted(web_kinds(each).items())), flush=True)
        pss_last, each = settled_pss(app, options.settle)
        uss_each = {pid: uss_kib([pid]) for pid, _ in each}
        uss_last = sum(uss_each.values())
        anon_last = anonymous_kib([pid for pid, _ in each])
        kinds_last = web_kinds(each)
        keep_smaps(options.smaps, "last", each)
        others_last = len(other_web_processes(set(descendants(app.process.pid))))
        # Only now: reading the stored list pulls tens of megabytes into the page.
        wait_until(lambda: app.eval("main", """
            const db = await new Promise((ok) => { const r = indexedDB.open("lumacrest"); r.onsuccess = () => ok(r.result); });
            const v = await new Promise((ok) => { const r = db.transaction("storage").objectStore("storage").get("lumacrest_captures"); r.onsuccess = () => ok(r.result); });
            db.close();
            return v ? JSON.parse(v).length : 0;""") >= min(options.captures, 30), timeout=180, what="captures stored")

        # The paint time: more captures, each picture then read out for the bare view.
        to_paint, pictures = [], []
        for run in range(options.captures, options.captures + options.timed):
            took = capture(run)
            if took is None:
                return 1
            to_paint.append(took / 1e6)
            path = os.path.join(files, f"picture-{run}.txt")
            with open(path, "w") as f:
                f.write(app.eval("main", f"return document.querySelector({js(PREVIEW_SURFACE)}).picture;"))
            pictures.append((path, marker(run)))
        sizes = [os.path.getsize(p) for p, _ in pictures]

        # The bare view, with the app idle in the background: the same pictures as data URLs.
        main = app.windows()["main"]
        bare_x = 0 if main["x"] >= 1400 else WIDTH - 1360
        bare = Helper([os.path.join(BUILD, "bench", "bare_picture"), str(bare_x), "40"], env)
        if bare.answer() != "loaded":
            print("the bare view did not load its page")
            return 1
        time.sleep(1)  # and drawn
        bare_area = (bare_x + 10, 50, 1330, 880)
        bare_times = []
        for path, colour in pictures:
            watch(watcher, bare_area, colour)
            given = time.monotonic_ns()
            bare.send(path)
            painted = seen_ns(watcher)
            bare.answer()
            if painted is None:
                print("the bare view never showed a picture")
                return 1
            bare_times.append((painted - given) / 1e6)

        print(f"conditions: {WIDTH}x{HEIGHT} Xvfb, pictures of a busy desktop taken by xdotool drags, "
              f"PNG data URLs of {min(sizes) / 1e6:.1f}-{max(sizes) / 1e6:.1f} MB; "
              f"load average {os.getloadavg()[0]:.1f}; the page can release freed memory: {releases}")
        paint, bare_paint = statistics.median(to_paint), statistics.median(bare_times)
        print(f"the session's first capture, button released to the picture painted: {first_ms:.0f} ms")
        print(f"button released to the picture painted in the preview: median {paint:.0f} ms over {len(to_paint)} "
              f"captures after the {options.captures} (all: {', '.join(f'{t:.0f}' for t in to_paint)})")
        print(f"bare WebKitGTK view, the same PNG given as a data URL, to the picture painted: median "
              f"{bare_paint:.0f} ms (all: {', '.join(f'{t:.0f}' for t in bare_times)})")
        print(f"preview / bare view: {paint / bare_paint:.2f} (goal: at most 0.85)")
        print("memory (PSS; it reads low while other WebKit web processes run, so their count is beside each; "
              "private: the pages only that process holds, which others do not change):")
        for pid, kib in each:
            print(f"  {process_name(pid)} ({pid}) after {options.captures} captures: {kib / 1024:.0f} MB, "
                  f"private {uss_each[pid] / 1024:.0f} MB")
        print(f"  web processes after {options.captures} captures by kind of mapping: " +
              ", ".join(f"{k} {v / 1024:.0f} MB" for k, v in sorted(kinds_last.items())))
        print(f"  the app at start, editor shown on a 4K screen: {start_pss / 1024:.0f} MB "
              f"(goal: under 300 MB; other web processes: {others_start}); private {start_uss / 1024:.0f} MB")
        print(f"  the app after the first capture: {pss_first / 1024:.0f} MB (other web processes: {others_first}); "
              f"private {uss_first / 1024:.0f} MB")
        print(f"  the app after {options.captures} captures: {pss_last / 1024:.0f} MB "
              f"= {pss_last / pss_first:.2f} x after the first (goal: at most 1.25 x, and under 400 MB; "
              f"other web processes: {others_last}); private {uss_last / 1024:.0f} MB "
              f"= {uss_last / uss_first:.2f} x")
        print(f"  the app's anonymous memory (other processes do not change it): at start "
              f"{start_anon / 1024:.0f} MB, after the first capture {anon_first / 1024:.0f} MB, after "
              f"{options.captures} {anon_last / 1024:.0f} MB = {anon_last / anon_first:.2f} x")
    finally:
        for helper in (bare, watcher, desktop):
            if helper:
                helper.stop()
        if app:
            app.stop()
        compositor.terminate()
        compositor.wait()
        display.stop()
        shutil.rmtree(files, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
