"""Another X client for the editor tests, run with the system's Python and its GTK bindings.

It shows one window filled with a colour (so that successive screen captures differ) that is
also a drag source offering one file as text/uri-list, as a file manager would. Each line read
from standard input is a colour ("#rrggbb") to fill the window with; "ready" is printed once
the window is on screen and after each change has been drawn, "drag-begin" when a drag starts.

    /usr/bin/python3 x_client.py FILE X Y SIZE
"""

import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402


def main():
    path, x, y, size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    uri = GLib.filename_to_uri(path, None)
    window = Gtk.Window(title="lumacrest-test-client")
    window.set_decorated(False)
    window.set_default_size(size, size)
    window.move(x, y)
    area = Gtk.EventBox()
    colour = Gdk.RGBA()

    def fill(text):
        colour.parse(text)
        area.override_background_color(Gtk.StateFlags.NORMAL, colour)
        window.override_background_color(Gtk.StateFlags.NORMAL, colour)
        area.queue_draw()

    fill("#336699")
    area.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
    area.drag_source_add_uri_targets()
    area.connect("drag-data-get", lambda _w, _ctx, data, _info, _time: data.set_uris([uri]))
    area.connect("drag-begin", lambda *_: print("drag-begin", flush=True))
    window.add(area)

    def announce():
        print("ready", flush=True)
        return False

    def drawn_then_announce(*_):
        GLib.timeout_add(100, announce)
        return False

    window.connect("map-event", drawn_then_announce)

    def on_line(source, _condition):
        line = source.readline()
        if not line:
            Gtk.main_quit()
            return False
        fill(line.strip())
        GLib.timeout_add(150, announce)
        return True

    GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, on_line)
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    main()
