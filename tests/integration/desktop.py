"""A drawn desktop under the app: a full-screen picture whose every pixel is known, kept on
screen by the X server itself (the background of an override-redirect window), so it is
there again the moment a window above it goes, with or without a compositing manager. Also
the screen's pixels as the X server shows them, and pictures decoded to compare against it.

Xlib through ctypes; PNG decoding through ImageMagick (a whole-screen picture is too big for
the pure-Python reader)."""

import ctypes
import subprocess
from ctypes import c_char_p, c_int, c_uint, c_ulong, c_void_p

import xlib

_SIGNATURES = {
    "XDefaultScreen": (c_int, [c_void_p]),
    "XDefaultVisual": (c_void_p, [c_void_p, c_int]),
    "XDefaultDepth": (c_int, [c_void_p, c_int]),
    "XDisplayWidth": (c_int, [c_void_p, c_int]),
    "XDisplayHeight": (c_int, [c_void_p, c_int]),
    "XCreateImage": (c_void_p, [c_void_p, c_void_p, c_uint, c_int, c_int, c_char_p, c_uint, c_uint,
                                c_int, c_int]),
    "XCreatePixmap": (c_ulong, [c_void_p, c_ulong, c_uint, c_uint, c_uint]),
    "XCreateGC": (c_void_p, [c_void_p, c_ulong, c_ulong, c_void_p]),
    "XFreeGC": (c_int, [c_void_p, c_void_p]),
    "XPutImage": (c_int, [c_void_p, c_ulong, c_void_p, c_void_p, c_int, c_int, c_int, c_int, c_uint,
                          c_uint]),
    "XCreateWindow": (c_ulong, [c_void_p, c_ulong, c_int, c_int, c_uint, c_uint, c_uint, c_int, c_uint,
                                c_void_p, c_ulong, c_void_p]),
    "XMapRaised": (c_int, [c_void_p, c_ulong]),
    "XLowerWindow": (c_int, [c_void_p, c_ulong]),
    "XFreePixmap": (c_int, [c_void_p, c_ulong]),
    "XDestroyWindow": (c_int, [c_void_p, c_ulong]),
    "XFree": (c_int, [c_void_p]),
}

CW_BACK_PIXMAP = 1 << 0
CW_OVERRIDE_REDIRECT = 1 << 9


class _SetWindowAttributes(ctypes.Structure):
    _fields_ = [("background_pixmap", c_ulong), ("background_pixel", c_ulong),
                ("border_pixmap", c_ulong), ("border_pixel", c_ulong), ("bit_gravity", c_int),
                ("win_gravity", c_int), ("backing_store", c_int), ("backing_planes", c_ulong),
                ("backing_pixel", c_ulong), ("save_under", c_int), ("event_mask", ctypes.c_long),
                ("do_not_propagate_mask", ctypes.c_long), ("override_redirect", c_int),
                ("colormap", c_ulong), ("cursor", c_ulong)]


def _library():
    library = xlib.library()
    for name, (result, arguments) in _SIGNATURES.items():
        function = getattr(library, name)
        function.restype = result
        function.argtypes = arguments
    return library


def desktop_colour(x, y):
    """Every pixel tells where it is; nothing the app draws (dark pills, a teal fill, a white
    border, a page background) matches a whole area of it."""
    return ((x * 7 + 40) % 256, (y * 5 + 90) % 256, ((x // 16 + y // 16) * 40 + 120) % 256)


def desktop_rows(width, height):
    """The desktop as RGB rows (bytes)."""
    red = bytes((x * 7 + 40) % 256 for x in range(width))
    blues = {}
    rows = []
    for y in range(height):
        band = y // 16
        if band not in blues:
            blues[band] = bytes(((x // 16 + band) * 40 + 120) % 256 for x in range(width))
        row = bytearray(width * 3)
        row[0::3] = red
        row[1::3] = bytes([(y * 5 + 90) % 256]) * width
        row[2::3] = blues[band]
        rows.append(bytes(row))
    return rows


class Desktop:
    """The drawn desktop on the display named `display_name`, until `close`."""

    def __init__(self, display_name):
        self._x11 = _library()
        self._x = xlib.open_display(display_name, "to draw the desktop")
        x = self._x
        screen = self._x11.XDefaultScreen(x)
        self.width = self._x11.XDisplayWidth(x, screen)
        self.height = self._x11.XDisplayHeight(x, screen)
        self.rows = desktop_rows(self.width, self.height)
        # The X server's 24-bit TrueColor layout: B, G, R, pad in each 32-bit pixel.
        data = bytearray(self.width * self.height * 4)
        for y, row in enumerate(self.rows):
            start = y * self.width * 4
            line = bytearray(self.width * 4)
            line[0::4] = row[2::3]
            line[1::4] = row[1::3]
            line[2::4] = row[0::3]
            data[start:start + self.width * 4] = line
        self._data = ctypes.create_string_buffer(bytes(data), len(data))
        root = self._x11.XDefaultRootWindow(x)
        visual = self._x11.XDefaultVisual(x, screen)
        depth = self._x11.XDefaultDepth(x, screen)
        image = self._x11.XCreateImage(x, visual, depth, 2, 0, ctypes.cast(self._data, c_char_p),
                                       self.width, self.height, 32, 0)
        pixmap = self._x11.XCreatePixmap(x, root, self.width, self.height, depth)
        gc = self._x11.XCreateGC(x, pixmap, 0, None)
        self._x11.XPutImage(x, pixmap, gc, image, 0, 0, 0, 0, self.width, self.height)
        self._x11.XFreeGC(x, gc)
        # The image's data is ours (ctypes owns it): free only the structure.
        self._x11.XFree(ctypes.c_void_p(image))
        attributes = _SetWindowAttributes(background_pixmap=pixmap, override_redirect=1)
        self.window = self._x11.XCreateWindow(x, root, 0, 0, self.width, self.height, 0, depth, 1, visual,
                                              CW_BACK_PIXMAP | CW_OVERRIDE_REDIRECT, ctypes.byref(attributes))
        self._x11.XFreePixmap(x, pixmap)
        self._x11.XMapRaised(x, self.window)
        # Below every window there is, as a desktop is.
        self._x11.XLowerWindow(x, self.window)
        xlib.library().XSync(x, 0)

    def close(self):
        if self._x:
            self._x11.XDestroyWindow(self._x, self.window)
            xlib.library().XCloseDisplay(self._x)
            self._x = None

    def mismatches(self, picture, left=0, top=0):
        """Pixels of `picture` (decode_picture) that differ from the desktop at (left, top):
        their count and the first few as (x, y, picture's, desktop's)."""
        count, first = 0, []
        for y in range(picture["height"]):
            want = self.rows[top + y][left * 3:(left + picture["width"]) * 3]
            got = picture["rows"][y]
            if got == want:
                continue
            for x in range(picture["width"]):
                if got[x * 3:x * 3 + 3] != want[x * 3:x * 3 + 3]:
                    count += 1
                    if len(first) < 5:
                        first.append((x, y, tuple(got[x * 3:x * 3 + 3]), tuple(want[x * 3:x * 3 + 3])))
        return count, first


def decode_picture(png_bytes):
    """A PNG as {"width", "height", "rows"} with RGB rows (bytes), alpha dropped."""
    size = subprocess.run(["identify", "-format", "%w %h", "png:-"], input=png_bytes,
                          capture_output=True, check=True).stdout.split()
    width, height = int(size[0]), int(size[1])
    raw = subprocess.run(["convert", "png:-", "-depth", "8", "rgb:-"], input=png_bytes,
                         capture_output=True, check=True).stdout
    stride = width * 3
    return {"width": width, "height": height,
            "rows": [raw[y * stride:(y + 1) * stride] for y in range(height)]}


class ScreenReader:
    """The screen as the X server shows it now (what a user sees), as RGB rows."""

    def __init__(self, display_name):
        self._x11 = _library()
        self._x = xlib.open_display(display_name, "to read the screen")

    def area(self, x, y, w, h):
        library = self._x11
        image = library.XGetImage(self._x, library.XDefaultRootWindow(self._x), x, y, w, h, 0xFFFFFFFF, 2)
        # XImage: width, height, xoffset, format, data, byte_order, bitmap_unit, bitmap_bit_order,
        # bitmap_pad, depth, bytes_per_line, bits_per_pixel.
        fields = ctypes.cast(image, ctypes.POINTER(c_int))
        data = ctypes.cast(image, ctypes.POINTER(c_void_p))[2]
        bytes_per_line = fields[11]
        raw = ctypes.string_at(data, bytes_per_line * h)
        rows = []
        for row in range(h):
            line = raw[row * bytes_per_line:row * bytes_per_line + w * 4]
            rgb = bytearray(w * 3)
            rgb[0::3] = line[2::4]
            rgb[1::3] = line[1::4]
            rgb[2::3] = line[0::4]
            rows.append(bytes(rgb))
        library.XFree(ctypes.c_void_p(data))
        library.XFree(ctypes.c_void_p(image))
        return {"width": w, "height": h, "rows": rows}

    def close(self):
        if self._x:
            xlib.library().XCloseDisplay(self._x)
            self._x = None
