"""The app's process tree as /proc shows it: its processes, their names and memory, and a wait until
they are idle."""

import os
import time


def descendants(pid):
    """`pid` and every process below it."""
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


def process_name(pid):
    try:
        with open(f"/proc/{pid}/comm") as f:
            return f.read().strip()
    except OSError:
        return "?"


def rollup_kib(pids, fields):
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/smaps_rollup") as f:
                total += sum(int(line.split()[1]) for line in f if line.startswith(fields))
        except OSError:
            pass
    return total


def pss_kib(pids):
    return rollup_kib(pids, ("Pss:",))


def cpu_seconds(pid):
    """User and system time of `pid` and the processes below it."""
    ticks = 0
    for member in descendants(pid):
        try:
            with open(f"/proc/{member}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            ticks += int(fields[11]) + int(fields[12])
        except OSError:
            pass
    return ticks / os.sysconf("SC_CLK_TCK")


def wait_idle(pid, timeout=20.0, window=0.1, share=0.05, windows=3):
    """Waits until the tree uses under `share` of one core in `windows` windows in a row;
    returns the seconds waited (the timeout when it never got there)."""
    start = time.monotonic()
    quiet = 0
    last = cpu_seconds(pid)
    while quiet < windows and time.monotonic() - start < timeout:
        time.sleep(window)
        now = cpu_seconds(pid)
        quiet = quiet + 1 if now - last < share * window else 0
        last = now
    return time.monotonic() - start


def smaps_kinds(pid):
    """The PSS of `pid` in KiB by kind of mapping: the C heap, other private anonymous memory
    (JavaScript heap, allocator arenas, thread stacks), shared memory files (pictures and layers
    handed between processes), GPU buffers and files (libraries, caches)."""
    kinds = {}
    kind = None
    try:
        with open(f"/proc/{pid}/smaps") as f:
            for line in f:
                first = line.split(None, 1)[0]
                if "-" in first and not first.endswith(":"):
                    fields = line.split()
                    name = " ".join(fields[5:]) if len(fields) > 5 else ""
                    if name == "[heap]":
                        kind = "heap"
                    elif name == "":
                        kind = "anon"
                    elif name.startswith("/memfd:") or name.startswith("/dev/shm") or "SYSV" in name:
                        kind = "shm"
                    elif name.startswith("/dev/dri") or "dmabuf" in name or name.startswith("/drm"):
                        kind = "gpu"
                    elif name.startswith("["):
                        kind = "stack"
                    else:
                        kind = "file"
                elif first == "Pss:":
                    kinds[kind] = kinds.get(kind, 0) + int(line.split()[1])
    except OSError:
        pass
    return kinds
