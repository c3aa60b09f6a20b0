#!/usr/bin/env python3
"""Draws the application icons into config/icons/ (standard library only).

The mark: a teal rounded tile with a white lens ring, a pale lens glass with a glint,
and a crest arc over the lens. Every size is drawn from the shapes themselves (not
scaled from a bigger picture), with edges antialiased from signed distances.

    python3 tools/draw_icons.py [output-dir]

The page icon public/favicon.ico holds the 16, 32, 48 and 256 pixel images (the last as
PNG) of icon.ico:
    convert 'config/icons/icon.ico[1]' 'config/icons/icon.ico[0]' \
            'config/icons/icon.ico[3]' 'config/icons/icon.ico[5]' public/favicon.ico
"""

import math
import struct
import sys
import zlib
from pathlib import Path

TILE_TOP = (0x14, 0xB8, 0xA6)
TILE_BOTTOM = (0x0F, 0x76, 0x6E)
WHITE = (0xFF, 0xFF, 0xFF)
GLASS = (0xCC, 0xFB, 0xF1)

CENTRE = (0.5, 0.56)
RING_RADIUS = 0.24
RING_WIDTH = 0.075
GLASS_RADIUS = 0.17
GLINT = (0.44, 0.50, 0.045)
CREST_RADIUS = 0.355
CREST_WIDTH = 0.06
CREST_FROM = math.radians(-145)  # y grows downwards: -90 degrees is straight up
CREST_TO = math.radians(-35)


def rounded_square(x, y, half, radius):
    qx = abs(x - 0.5) - (half - radius)
    qy = abs(y - 0.5) - (half - radius)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


def disc(x, y, cx, cy, r):
    return math.hypot(x - cx, y - cy) - r


def ring(x, y, cx, cy, r, width):
    return abs(math.hypot(x - cx, y - cy) - r) - width / 2


def arc(x, y, cx, cy, r, width, start, end):
    angle = math.atan2(y - cy, x - cx)
    if start <= angle <= end:
        return abs(math.hypot(x - cx, y - cy) - r) - width / 2
    # Round caps: distance to the nearer end point.
    ends = [(cx + r * math.cos(a), cy + r * math.sin(a)) for a in (start, end)]
    return min(math.hypot(x - ex, y - ey) for ex, ey in ends) - width / 2


def coverage(distance, pixel):
    """Area of the pixel inside a shape, from the signed distance of its centre."""
    return min(max(0.5 - distance / pixel, 0.0), 1.0)


def over(dst, colour, alpha):
    """Composites a straight-alpha colour over a premultiplied pixel."""
    r, g, b, a = dst
    return (
        colour[0] * alpha + r * (1 - alpha),
        colour[1] * alpha + g * (1 - alpha),
        colour[2] * alpha + b * (1 - alpha),
        alpha + a * (1 - alpha),
    )


def draw(size):
    pixel = 1.0 / size
    rows = []
    for j in range(size):
        y = (j + 0.5) * pixel
        t = j / max(size - 1, 1)
        tile = tuple(TILE_TOP[k] + (TILE_BOTTOM[k] - TILE_TOP[k]) * t for k in range(3))
        row = bytearray()
        for i in range(size):
            x = (i + 0.5) * pixel
            px = (0.0, 0.0, 0.0, 0.0)
            px = over(px, tile, coverage(rounded_square(x, y, 0.47, 0.11), pixel))
            px = over(px, GLASS, 0.9 * coverage(disc(x, y, *CENTRE, GLASS_RADIUS), pixel))
            px = over(px, WHITE, coverage(disc(x, y, *GLINT), pixel))
            px = over(px, WHITE, coverage(ring(x, y, *CENTRE, RING_RADIUS, RING_WIDTH), pixel))
            crest = arc(x, y, *CENTRE, CREST_RADIUS, CREST_WIDTH, CREST_FROM, CREST_TO)
            px = over(px, WHITE, coverage(crest, pixel))
            alpha = px[3]
            if alpha <= 0:
                row += b"\0\0\0\0"
                continue
            row += bytes(min(255, round(c / alpha)) for c in px[:3])
            row.append(round(alpha * 255))
        rows.append(bytes(row))
    return rows


def png(rows):
    size = len(rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\0" + row for row in rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (
        b"\x89PNG\r\n\x1a\n"
        + chunk(b"IHDR", header)
        + chunk(b"IDAT", zlib.compress(raw, 9))
        + chunk(b"IEND", b"")
    )


def ico(images):
    """An icon file whose entries are PNG images, in the given order."""
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries = b""
    data = b""
    for size, image in images:
        dim = 0 if size >= 256 else size
        entries += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(image), offset + len(data))
        data += image
    return header + entries + data


def icns(images):
    """An Apple icon file of PNG entries: (type code, PNG bytes)."""
    body = b"".join(kind + struct.pack(">I", 8 + len(image)) + image for kind, image in images)
    return b"icns" + struct.pack(">I", 8 + len(body)) + body


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "config" / "icons"
    out.mkdir(parents=True, exist_ok=True)
    sizes = [16, 24, 32, 48, 64, 128, 256, 512]
    pngs = {size: png(draw(size)) for size in sizes}

    (out / "32x32.png").write_bytes(pngs[32])
    (out / "128x128.png").write_bytes(pngs[128])
    (out / "128x128@2x.png").write_bytes(pngs[256])
    (out / "icon.ico").write_bytes(ico([(s, pngs[s]) for s in (32, 16, 24, 48, 64, 256)]))
    icns_entries = [
        (b"icp4", pngs[16]),
        (b"icp5", pngs[32]),
        (b"ic11", pngs[32]),
        (b"ic12", pngs[64]),
        (b"ic07", pngs[128]),
        (b"ic13", pngs[256]),
        (b"ic08", pngs[256]),
        (b"ic14", pngs[512]),
        (b"ic09", pngs[512]),
    ]
    (out / "icon.icns").write_bytes(icns(icns_entries))


if __name__ == "__main__":
    main()
