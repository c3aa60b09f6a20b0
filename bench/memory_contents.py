#!/usr/bin/env python3
"""What a process's large anonymous memory holds, read from /proc/PID/mem (root, or the same user
with ptrace allowed).

Two readings:
- the data URLs in it: every distinct run of base64 text of at least --min-text characters,
  with the "data:..." type in front of it, its length and how many copies of it there are (a
  copy starts with the same 4 KiB);
- the resident pages of its anonymous mappings of 1 MiB and more, by kind of content: pixels
  of an opaque picture (every fourth byte 255), text, zero, other. The kernel merges adjacent
  mappings, so a mapping is no allocation of its own: the figures are by kind, not by owner.

Usage: bench/memory_contents.py PID [--min-text CHARS]
"""

import argparse
import collections
import hashlib
import re
import struct
import sys

PAGE = 4096
CHUNK = 1 << 16
BASE64 = frozenset(b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=")
DATA_URL_HEAD = re.compile(rb"data:[a-z]+/[a-z0-9.+-]+(?:;[^,;]*)*;base64,$")


def anonymous_mappings(pid, smallest):
    """(start, end) of the writable private mappings without a file (the main heap among them),
    `smallest` bytes or more. The engine's reservations of gigabytes are read where they are
    resident."""
    with open(f"/proc/{pid}/maps") as maps:
        for line in maps:
            fields = line.split()
            if fields[1] != "rw-p" or (len(fields) > 5 and fields[5] != "[heap]"):
                continue
            start, end = (int(x, 16) for x in fields[0].split("-"))
            if end - start >= smallest:
                yield start, end


def resident_runs(pagemap, start, end):
    """Runs of resident pages in [start, end), as (start, end)."""
    run_start = None
    step = PAGE * 65536
    for base in range(start, end, step):
        count = (min(end, base + step) - base) // PAGE
        pagemap.seek(base // PAGE * 8)
        entries = pagemap.read(count * 8)
        for i in range(count):
            page = base + i * PAGE
            present = struct.unpack_from("<Q", entries, i * 8)[0] >> 63
            if present and run_start is None:
                run_start = page
            elif not present and run_start is not None:
                yield run_start, page
                run_start = None
    if run_start is not None:
        yield run_start, end


def read_runs(pid, smallest):
    """(address, bytes) of every resident run of the process's large anonymous mappings, each run
    whole, so that no text is cut in two."""
    with open(f"/proc/{pid}/mem", "rb", 0) as mem, open(f"/proc/{pid}/pagemap", "rb", 0) as pagemap:
        for start, end in anonymous_mappings(pid, smallest):
            for run_start, run_end in resident_runs(pagemap, start, end):
                try:
                    mem.seek(run_start)
                    yield run_start, mem.read(run_end - run_start)
                except OSError:
                    continue


def kind_of(chunk):
    if not chunk.strip(b"\0"):
        return "zero"
    sample = chunk[::16]
    if sum(byte in BASE64 for byte in sample) > 0.97 * len(sample):
        return "text"
    alphas = chunk[3::64]
    if alphas.count(255) > 0.9 * len(alphas):
        return "opaque pixels"
    return "other"


def data_urls(pid, min_text):
    """[(type, characters, copies)] of the distinct base64 texts of at least `min_text` characters,
    longest first; a text inside a larger one (a JSON record, say) is told by its own type."""
    runs = re.compile(rb"[A-Za-z0-9+/]{%d,}={0,2}" % min_text)
    found = {}
    for _, data in read_runs(pid, min_text):
        for match in runs.finditer(data):
            head = DATA_URL_HEAD.search(data, max(0, match.start() - 64), match.start())
            kind = head.group(0)[5:].split(b";")[0].decode() if head else "(no data: prefix)"
            digest = hashlib.md5(data[match.start():match.start() + 4096]).digest()
            _, length, copies = found.get(digest, (kind, 0, 0))
            found[digest] = (kind, max(length, match.end() - match.start()), copies + 1)
    return sorted(found.values(), key=lambda row: -row[1])


def kinds(pid):
    """Resident KiB of the large anonymous mappings by kind of content."""
    total = collections.Counter()
    for _, data in read_runs(pid, 1 << 20):
        for offset in range(0, len(data), CHUNK):
            chunk = data[offset:offset + CHUNK]
            total[kind_of(chunk)] += len(chunk) // 1024
    return total


def report(pid, min_text=300_000):
    lines = [f"data URLs and base64 texts of {min_text} characters or more in process {pid}:"]
    found = data_urls(pid, min_text)
    for kind, length, copies in found:
        lines.append(f"  {kind:20s} {length / 1e6:6.2f} M characters" + (f", {copies} copies" if copies > 1 else ""))
    lines.append(f"  together {sum(length * copies for _, length, copies in found) / 2**20:.1f} MiB")
    lines.append("resident anonymous mappings of 1 MiB or more, by content:")
    for kind, kib in kinds(pid).most_common():
        lines.append(f"  {kind:20s} {kib / 1024:6.1f} MiB")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("pid", type=int)
    parser.add_argument("--min-text", type=int, default=300_000)
    options = parser.parse_args()
    print(report(options.pid, options.min_text))
    return 0


if __name__ == "__main__":
    sys.exit(main())
