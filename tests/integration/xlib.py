"""Xlib through ctypes for the tests that act as another X client or read the screen."""

import ctypes
from ctypes import POINTER, c_char_p, c_int, c_long, c_ubyte, c_uint, c_ulong, c_void_p

ERROR_HANDLER = ctypes.CFUNCTYPE(c_int, c_void_p, c_void_p)

# name: (result type, argument types)
_SIGNATURES = {
    "XOpenDisplay": (c_void_p, [c_char_p]),
    "XCloseDisplay": (c_int, [c_void_p]),
    "XDefaultRootWindow": (c_ulong, [c_void_p]),
    "XInternAtom": (c_ulong, [c_void_p, c_char_p, c_int]),
    "XGetSelectionOwner": (c_ulong, [c_void_p, c_ulong]),
    "XGetImage": (c_void_p, [c_void_p, c_ulong, c_int, c_int, c_uint, c_uint, c_ulong, c_int]),
    "XGetPixel": (c_ulong, [c_void_p, c_int, c_int]),
    "XStringToKeysym": (c_ulong, [c_char_p]),
    "XKeysymToKeycode": (c_ubyte, [c_void_p, c_ulong]),
    "XGrabKey": (c_int, [c_void_p, c_int, c_uint, c_ulong, c_int, c_int, c_int]),
    "XSync": (c_int, [c_void_p, c_int]),
    "XQueryPointer": (c_int, [c_void_p, c_ulong] + [POINTER(c_ulong)] * 2 + [POINTER(c_int)] * 4
                      + [POINTER(c_uint)]),
    "XSetErrorHandler": (c_void_p, [ERROR_HANDLER]),
    "XCreateSimpleWindow": (c_ulong, [c_void_p, c_ulong, c_int, c_int, c_uint, c_uint, c_uint,
                                      c_ulong, c_ulong]),
    "XSelectInput": (c_int, [c_void_p, c_ulong, c_long]),
    "XChangeProperty": (c_int, [c_void_p, c_ulong, c_ulong, c_ulong, c_int, c_int, c_char_p, c_int]),
    "XWindowEvent": (c_int, [c_void_p, c_ulong, c_long, c_void_p]),
    "XkbGetAutoRepeatRate": (c_int, [c_void_p, c_uint, POINTER(c_uint), POINTER(c_uint)]),
}

_library = None


def library():
    """libX11 with the argument and result types of the calls the tests make."""
    global _library
    if _library is None:
        xlib = ctypes.CDLL("libX11.so.6")
        for name, (result, arguments) in _SIGNATURES.items():
            function = getattr(xlib, name)
            function.restype = result
            function.argtypes = arguments
        _library = xlib
    return _library


def open_display(display_name, purpose):
    """A connection of our own to the X server, or an assertion naming what it was for."""
    display = library().XOpenDisplay(display_name.encode())
    if not display:
        raise AssertionError(f"cannot open the display {purpose}")
    return display
