"""A busy desktop for the editor benchmark, run with the system's Python and its GTK bindings:
one undecorated window over the whole screen, drawn full of coloured boxes and lines of text like
a desktop with windows open, with one large square of a marker colour in its middle, so that the
benchmark can find the picture of this desktop on the screen once it is shown scaled down.

Each line read from standard input is "RRGGBB SEED": the marker colour and the seed of the
boxes; "ready" is printed once the window shows it. The boxes' green never exceeds 200 and the
text is white, so a marker with green 255 and red under 200 appears only in the square.

    /usr/bin/python3 busy_desktop.py WIDTH HEIGHT
"""

import random
import sys

import gi
from PIL import Image, ImageDraw

gi.require_version("Gtk", "3.0")
gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf, GLib, Gtk  # noqa: E402

SQUARE = 0.3  # of the screen's height


def desktop_picture(width, height, marker, seed):
    rng = random.Random(seed)
    picture = Image.new("RGB", (width, height), (30, 36, 51))
    draw = ImageDraw.Draw(picture)
    for _ in range(2500):
        x, y = rng.randrange(width), rng.randrange(height)
        colour = (rng.randrange(256), rng.randrange(201), rng.randrange(256))
        draw.rectangle([x, y, x + rng.randrange(20, 400), y + rng.randrange(10, 160)], fill=colour)
    line = f"{seed:05d} The quick brown fox jumps over the lazy dog 0123456789 ~ " * 12
    for y in range(4, height, 14):
        draw.text((4 + (y * 7) % 60, y), line, fill=(255, 255, 255))
    side = int(height * SQUARE)
    draw.rectangle([(width - side) // 2, (height - side) // 2, (width + side) // 2, (height + side) // 2], fill=marker)
    data = GLib.Bytes.new(picture.tobytes())
    return GdkPixbuf.Pixbuf.new_from_bytes(data, GdkPixbuf.Colorspace.RGB, False, 8, width, height, width * 3)


def main():
    width, height = int(sys.argv[1]), int(sys.argv[2])
    window = Gtk.Window(title="lumacrest-bench-desktop")
    window.set_decorated(False)
    window.set_default_size(width, height)
    window.move(0, 0)
    image = Gtk.Image()
    window.add(image)
    pending = {"ready": False}

    def show(marker, seed):
        image.set_from_pixbuf(desktop_picture(width, height, marker, seed))
        pending["ready"] = True
        image.queue_draw()

    def after_paint(_clock):
        if pending["ready"]:
            pending["ready"] = False
            GLib.timeout_add(50, lambda: print("ready", flush=True) and False)

    def on_line(channel, _condition):
        line = channel.readline()
        if not line:
            Gtk.main_quit()
            return False
        colour, seed = line.split()
        show(tuple(int(colour[i:i + 2], 16) for i in (0, 2, 4)), int(seed))
        return True

    window.connect("destroy", Gtk.main_quit)
    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.IO_IN | GLib.IO_HUP, on_line)
    show((0, 255, 0), 0)
    window.show_all()
    window.get_frame_clock().connect("after-paint", after_paint)
    Gtk.main()


if __name__ == "__main__":
    main()
