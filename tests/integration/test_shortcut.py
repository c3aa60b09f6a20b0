"""The system-wide capture shortcut of the real app: set from a page, pressed on the X
server with XTEST (xdotool) as a user would, and contested by another X client."""

import ctypes
import unittest

import harness
import xlib

SHIFT, LOCK, CONTROL, MOD1, MOD2 = 1, 2, 4, 8, 16
PROPERTY_CHANGE_MASK, XA_STRING, PROP_MODE_APPEND, XKB_USE_CORE_KBD = 1 << 22, 31, 2, 0x100
TAKEN = "No se pudo registrar el atajo: \"CTRL+ALT+G\" is already taken by another program"


class OtherProgram:
    """Another X client that grabs key combinations on the root window (Xlib via ctypes)."""

    def __init__(self, display_name):
        self.x = xlib.library()
        self.errors = 0
        self.clock_window = 0

        def on_error(display, event):
            self.errors += 1
            return 0

        self.handler = xlib.ERROR_HANDLER(on_error)
        self.x.XSetErrorHandler(self.handler)
        self.display = xlib.open_display(display_name, "for the other program")

    def grab(self, key, modifiers):
        """True when the X server granted the grab (nobody else holds that combination)."""
        keycode = self.x.XKeysymToKeycode(self.display, self.x.XStringToKeysym(key.encode()))
        before = self.errors
        self.x.XGrabKey(self.display, keycode, modifiers, self.x.XDefaultRootWindow(self.display),
                        0, 1, 1)  # owner events off, both grab modes asynchronous
        self.x.XSync(self.display, 0)
        return self.errors == before

    def modifiers(self):
        """The keyboard's modifier state now, locked modifiers (Num Lock: Mod2) included."""
        window, child = ctypes.c_ulong(), ctypes.c_ulong()
        root_x, root_y, x, y = (ctypes.c_int() for _ in range(4))
        mask = ctypes.c_uint()
        self.x.XQueryPointer(self.display, self.x.XDefaultRootWindow(self.display),
                             ctypes.byref(window), ctypes.byref(child), ctypes.byref(root_x),
                             ctypes.byref(root_y), ctypes.byref(x), ctypes.byref(y),
                             ctypes.byref(mask))
        return mask.value

    def server_time(self):
        """The X server's clock (ms): the time stamp of a change to a property of a window of ours."""
        x = self.x
        if not self.clock_window:
            self.clock_window = x.XCreateSimpleWindow(self.display, x.XDefaultRootWindow(self.display),
                                                      0, 0, 1, 1, 0, 0, 0)
            x.XSelectInput(self.display, self.clock_window, PROPERTY_CHANGE_MASK)
            self.clock_atom = x.XInternAtom(self.display, b"LUMACREST_TEST_CLOCK", 0)
        x.XChangeProperty(self.display, self.clock_window, self.clock_atom, XA_STRING, 8, PROP_MODE_APPEND,
                          None, 0)
        event = (ctypes.c_long * 24)()
        x.XWindowEvent(self.display, self.clock_window, PROPERTY_CHANGE_MASK, event)
        return event[6]  # XPropertyEvent: type, serial, send_event, display, window, atom, time

    def wait_for_repeats(self, pressed_at):
        """Returns, keys still held, once the server has repeated them: on its clock, its repeat
        delay has passed since the press and a few of its repeats since now."""
        delay, interval = ctypes.c_uint(), ctypes.c_uint()
        if not self.x.XkbGetAutoRepeatRate(self.display, XKB_USE_CORE_KBD, ctypes.byref(delay),
                                           ctypes.byref(interval)):
            raise AssertionError("cannot read the keyboard's repeat rate")
        until = max(pressed_at + delay.value, self.server_time()) + 3 * interval.value
        harness.wait_until(lambda: self.server_time() >= until, what="the server's key repeats")

    def close(self):
        if self.display:
            self.x.XCloseDisplay(self.display)
            self.display = None


class SystemWideShortcutTest(harness.AppTestCase):
    def setUp(self):
        self.app = self.start_app()
        # Each opening notes whether the test had set its mark by then.
        self.assertTrue(self.app.eval("main", """
            window.__overlayOpens = []; window.__marked = false;
            await window.__LUMACREST__.listen("capture-overlay-open", () => {
                window.__overlayOpens.push(window.__marked ? "after the mark" : "before the mark");
            });
            return true;"""))

    def set_shortcut(self, text):
        return self.app.invoke("main", "set_background_mode", {"enabled": True, "shortcut": text})

    def xdotool(self, *args):
        self.display.run("xdotool", *args)

    def press(self):
        self.xdotool("keydown", "ctrl+shift+F12")
        self.xdotool("keyup", "ctrl+shift+F12")

    def openings(self):
        return self.app.eval("main", "return window.__overlayOpens;")

    def overlay_opens(self):
        return len(self.openings())

    def mark(self):
        self.assertTrue(self.app.eval("main", "window.__marked = true; return true;"))

    def wait_for_overlay(self, count):
        harness.wait_until(lambda: self.app.windows()["capture"]["visible"], what="the overlay")
        harness.wait_until(lambda: self.overlay_opens() == count, what=f"{count} overlay opens")

    def cancel_capture(self):
        self.assertEqual(self.app.invoke("main", "cancel_capture"), {"ok": True, "value": None})
        harness.wait_until(lambda: not self.app.windows()["capture"]["visible"],
                           what="the overlay closed")

    def other_program(self):
        other = OtherProgram(self.display.display)
        self.addCleanup(other.close)
        return other

    def test_pressing_it_opens_the_overlay_once_even_when_held(self):
        self.assertEqual(self.set_shortcut("Ctrl + Shift + F12"), {"ok": True, "value": None})
        keyboard = self.other_program()
        self.xdotool("keydown", "ctrl+shift+F12")
        pressed_at = keyboard.server_time()
        self.wait_for_overlay(1)
        # Still held, the capture ends and the key goes on repeating, as a held key does. A
        # repeat is no new press: none may open the overlay again.
        self.cancel_capture()
        for _ in range(5):
            self.xdotool("keydown", "F12")  # more presses of the held key, as some servers send
        keyboard.wait_for_repeats(pressed_at)
        self.xdotool("keyup", "ctrl+shift+F12")
        # A real press afterwards does open it. Keys reach the app in order, so an opening the
        # held key started would come before this one and find the overlay up.
        self.mark()
        self.press()
        harness.wait_until(lambda: "after the mark" in self.openings(),
                           what="the overlay opened by the later press (not found up already)")
        self.assertEqual(self.openings(), ["before the mark", "after the mark"])

    def test_it_opens_the_overlay_again_once_the_capture_was_cancelled(self):
        self.assertEqual(self.set_shortcut("Ctrl + Shift + F12"), {"ok": True, "value": None})
        self.press()
        self.wait_for_overlay(1)
        self.cancel_capture()
        self.press()
        self.wait_for_overlay(2)

    def test_it_works_with_num_lock_on(self):
        self.assertEqual(self.set_shortcut("Ctrl + Shift + F12"), {"ok": True, "value": None})
        self.xdotool("key", "Num_Lock")
        self.addCleanup(self.xdotool, "key", "Num_Lock")
        keyboard = self.other_program()
        harness.wait_until(lambda: keyboard.modifiers() & MOD2, what="Num Lock on")
        self.press()
        self.wait_for_overlay(1)

    def test_a_rejected_text_afterwards_leaves_nothing_registered(self):
        self.assertEqual(self.set_shortcut("Ctrl + Shift + F12"), {"ok": True, "value": None})
        other = self.other_program()
        self.assertFalse(other.grab("F12", CONTROL | SHIFT), "the app should hold the combination")

        self.assertEqual(self.set_shortcut("Ctrl + Win + S"),
                         {"ok": False, "error": "Usa Ctrl, Alt o Shift como modificador"})
        # The app gave the combination up: another program may now take it.
        self.assertTrue(other.grab("F12", CONTROL | SHIFT))

    def test_switching_it_off_releases_the_combination(self):
        self.assertEqual(self.set_shortcut("Ctrl + Shift + F12"), {"ok": True, "value": None})
        self.assertEqual(self.set_shortcut(None), {"ok": True, "value": None})
        self.assertTrue(self.other_program().grab("F12", CONTROL | SHIFT | LOCK))

    def test_a_combination_held_by_another_program_is_refused_and_the_old_one_still_works(self):
        self.assertEqual(self.set_shortcut("Ctrl + Shift + F12"), {"ok": True, "value": None})
        self.assertTrue(self.other_program().grab("g", CONTROL | MOD1))

        self.assertEqual(self.set_shortcut("Ctrl + Alt + G"), {"ok": False, "error": TAKEN})
        self.press()
        self.wait_for_overlay(1)


if __name__ == "__main__":
    unittest.main()
