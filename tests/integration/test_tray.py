"""The tray icon of the real app, seen from the desktop: a StatusNotifierWatcher on the
test's session bus receives the item, reads it and uses its menu as a panel would."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import harness
from editor_support import PREVIEW_SURFACE, EditorPage, open_as_returning_user

# The preview once it shows a picture.
PREVIEW = PREVIEW_SURFACE

HERE = os.path.dirname(os.path.abspath(__file__))
ITEM_INTERFACE = "org.kde.StatusNotifierItem"
MENU_INTERFACE = "com.canonical.dbusmenu"


def python_with_gi():
    """An interpreter that has PyGObject (the test's own may be a separate install)."""
    for candidate in (sys.executable, "/usr/bin/python3"):
        if candidate and os.path.exists(candidate):
            probe = subprocess.run([candidate, "-c", "from gi.repository import Gio"],
                                   capture_output=True)
            if probe.returncode == 0:
                return candidate
    raise AssertionError("the tray tests need PyGObject (Debian package python3-gi)")


class Desktop:
    """sni_desktop.py on the display's session bus."""

    def __init__(self, display):
        env = dict(os.environ, **display.env())
        self.process = subprocess.Popen(
            [python_with_gi(), os.path.join(HERE, "sni_desktop.py")], env=env,
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        ready = json.loads(self.process.stdout.readline() or "{}")
        if not ready.get("ready"):
            self.stop()
            raise AssertionError(f"the stand-in desktop did not start: {ready}")

    def request(self, **payload):
        self.process.stdin.write(json.dumps(payload) + "\n")
        self.process.stdin.flush()
        reply = json.loads(self.process.stdout.readline())
        if not reply["ok"]:
            raise RuntimeError(reply["error"])
        return reply["value"]

    def items(self):
        return self.request(op="items")

    def stop(self):
        if self.process.poll() is None:
            self.process.stdin.close()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.process.stdout.close()


class DesktopTestCase(harness.AppTestCase):
    """A display whose session bus has the stand-in desktop on it."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.desktop = Desktop(cls.display)

    @classmethod
    def tearDownClass(cls):
        cls.desktop.stop()
        super().tearDownClass()


class TrayHands:
    """The tray item of the app a test started, used as a panel would."""

    def start_with_tray(self, **kwargs):
        known = len(self.desktop.items())
        self.app = self.start_app(**kwargs)
        items = harness.wait_until(lambda: self.desktop.items()[known:], what="the tray item")
        self.assertEqual(len(items), 1, items)
        self.item = items[0]
        self.properties = self.desktop.request(
            op="properties", service=self.item["service"], path=self.item["path"],
            interface=ITEM_INTERFACE)
        self.menu_path = self.properties["Menu"]

    def layout(self):
        revision, root = self.desktop.request(
            op="call", service=self.item["service"], path=self.menu_path,
            interface=MENU_INTERFACE, method="GetLayout", signature="(iias)", args=[0, -1, []])
        return root

    def menu_ids(self):
        return {props["label"]: item_id for item_id, props, _ in self.layout()[2]}

    def choose(self, label):
        self.desktop.request(op="menu_event", service=self.item["service"], path=self.menu_path,
                             id=self.menu_ids()[label], event="clicked")

    def call_menu(self, method, signature, *args):
        return self.desktop.request(op="call", service=self.item["service"], path=self.menu_path,
                                    interface=MENU_INTERFACE, method=method, signature=signature,
                                    args=list(args))

    def call_item(self, method):
        self.desktop.request(op="call", service=self.item["service"], path=self.item["path"],
                             interface=ITEM_INTERFACE, method=method, signature="(ii)",
                             args=[10, 10])

    def window(self, label):
        return self.app.windows()[label]


class TrayItemTest(TrayHands, DesktopTestCase):
    def setUp(self):
        self.start_with_tray()

    def go_to_background(self):
        self.assertEqual(self.app.invoke("main", "hide_to_background"), {"ok": True, "value": None})
        harness.wait_until(lambda: not self.window("main")["visible"]
                           and self.window("floating")["visible"], what="the background")

    def assert_main_restored(self):
        harness.wait_until(lambda: self.window("main")["visible"]
                           and not self.window("floating")["visible"], what="the main window back")

    def test_item_shows_id_tooltip_no_picture_and_the_menu(self):
        p = self.properties
        self.assertEqual(p["Id"], "main-tray")
        self.assertEqual(p["ToolTip"][2], "LumaCrest")
        self.assertEqual(p["Status"], "Active")
        # No picture of any kind, and a left click is the item's own, not the menu's.
        self.assertEqual((p["IconName"], p["IconPixmap"]), ("", []))
        self.assertFalse(p["ItemIsMenu"])

        root_id, root_props, children = self.layout()
        self.assertEqual(root_id, 0)
        self.assertEqual(root_props.get("children-display"), "submenu")
        self.assertEqual([props["label"] for _, props, _ in children],
                         ["Abrir LumaCrest", "Tomar captura", "Salir"])
        for _, props, grandchildren in children:
            self.assertTrue(props.get("enabled", True))
            self.assertEqual(props.get("type", "standard"), "standard")
            self.assertEqual(grandchildren, [])

    def test_menu_answers_the_other_calls_of_a_panel(self):
        ids = self.menu_ids()
        quit_id = ids["Salir"]
        # Depth 0: the root alone; a property filter keeps only the names asked for.
        self.assertEqual(self.call_menu("GetLayout", "(iias)", 0, 0, ["label"])[1],
                         [0, {}, []])
        self.assertEqual(self.call_menu("GetLayout", "(iias)", quit_id, -1, ["label"])[1],
                         [quit_id, {"label": "Salir"}, []])
        self.assertEqual(
            self.call_menu("GetGroupProperties", "(aias)", [ids["Abrir LumaCrest"], quit_id, 999],
                           ["label"]),
            [[[ids["Abrir LumaCrest"], {"label": "Abrir LumaCrest"}], [quit_id, {"label": "Salir"}]]])
        self.assertEqual(self.call_menu("GetProperty", "(is)", quit_id, "label"), ["Salir"])
        self.assertEqual(self.call_menu("AboutToShow", "(i)", 0), [False])
        self.assertEqual(self.call_menu("AboutToShowGroup", "(ai)", [0, 999]), [[], [999]])
        for method, signature, args in (("GetLayout", "(iias)", (999, -1, [])),
                                        ("GetProperty", "(is)", (999, "label"))):
            with self.assertRaisesRegex(RuntimeError, "no menu item with id 999"):
                self.call_menu(method, signature, *args)
        with self.assertRaisesRegex(RuntimeError, "no menu item with id 999"):
            self.desktop.request(op="menu_event", service=self.item["service"],
                                 path=self.menu_path, id=999, event="clicked")
        # Events other than a click (hovering, opening the menu) choose nothing.
        for event in ("hovered", "opened", "closed"):
            self.desktop.request(op="menu_event", service=self.item["service"],
                                 path=self.menu_path, id=quit_id, event=event)
        # A round trip through the UI thread, after the events were handled there: an exit
        # request would have ended the loop before answering it.
        self.assertIn("main", self.app.windows())
        self.assertIsNone(self.app.process.poll())

    def test_a_click_in_an_event_group_chooses_the_item(self):
        self.go_to_background()
        unknown = self.desktop.request(op="menu_event_group", service=self.item["service"],
                                       path=self.menu_path,
                                       ids=[999, self.menu_ids()["Abrir LumaCrest"]])
        self.assertEqual(unknown, [999])
        self.assert_main_restored()

    def test_open_brings_the_main_window_back(self):
        self.go_to_background()
        self.choose("Abrir LumaCrest")
        self.assert_main_restored()

    def test_a_left_click_brings_the_main_window_back(self):
        self.go_to_background()
        self.call_item("Activate")
        self.assert_main_restored()

    def test_right_and_middle_clicks_do_nothing_of_their_own(self):
        self.go_to_background()
        self.call_item("ContextMenu")
        self.call_item("SecondaryActivate")
        # The calls are answered on the UI thread before any window query runs there.
        self.assertFalse(self.window("main")["visible"])
        self.assertTrue(self.window("floating")["visible"])

    def test_capture_opens_the_overlay(self):
        self.choose("Tomar captura")
        harness.wait_until(lambda: self.window("capture")["visible"], what="the overlay")
        self.assertFalse(self.window("main")["visible"])
        self.app.invoke("main", "cancel_capture")

    def test_quit_ends_the_app_with_code_zero(self):
        self.go_to_background()
        self.choose("Salir")
        self.assertEqual(self.app.wait_exit(), 0)


class QuitKeepsTheEditStillToBeSaved(TrayHands, DesktopTestCase):
    """The edit state is saved 300 ms after the last change; quitting sooner keeps it all the same."""

    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="lumacrest-home-")
        self.addCleanup(shutil.rmtree, self.home, True)
        self.start_with_tray(home=self.home)
        open_as_returning_user(self.app)
        self.page = EditorPage(self.app)
        self.page.wait_for("[data-testid=main-area]", "the editor")
        self.assertEqual(self.app.invoke("main", "start_capture"), {"ok": True, "value": None})
        harness.wait_until(lambda: self.window("capture")["visible"], what="the overlay")
        region = {"x": 0, "y": 0, "w": 400, "h": 300}
        self.assertEqual(self.app.invoke("capture", "capture_region", region), {"ok": True, "value": None})
        self.page.wait_for(PREVIEW, "the capture in the preview")
        harness.wait_until(lambda: (self.page.stored("lumacrest_edit_state") or {}).get("bgType") == "none",
                           what="the first edit state saved")

    def assert_kept_at_the_next_start(self):
        self.assertEqual(self.app.wait_exit(), 0)
        app = self.start_app(home=self.home)
        page = EditorPage(app)
        page.wait_for(PREVIEW, "the restored picture")
        self.assertEqual(page.bg_type(), "g3")

    def test_quit_from_the_tray(self):
        self.page.click("button[aria-label=g3]")
        self.choose("Salir")
        self.assert_kept_at_the_next_start()

    def test_quit_from_the_close_question(self):
        self.app.close_window("main")
        self.page.wait_for("[role=dialog][aria-label='Close or go to background?']", "the close question")
        # The change, and at once the question's quit (once this script has answered).
        self.page.eval("document.querySelector('button[aria-label=g3]').click();"
                       " const quit = [...document.querySelectorAll('[role=dialog] button')]"
                       ".find((b) => b.textContent.trim() === 'Quit app');"
                       " setTimeout(() => quit.click()); return true;")
        self.assert_kept_at_the_next_start()


class NoTrayOnTheDesktopTest(harness.AppTestCase):
    """Neither a StatusNotifierWatcher nor an X11 tray: the app starts and works anyway."""

    def test_the_app_starts_and_its_windows_work(self):
        app = self.start_app()
        windows = app.windows()
        self.assertTrue(windows["main"]["visible"])
        self.assertEqual(app.invoke("main", "hide_to_background"), {"ok": True, "value": None})
        harness.wait_until(lambda: app.windows()["floating"]["visible"], what="the bubble")
        self.assertEqual(app.invoke("floating", "show_app"), {"ok": True, "value": None})
        harness.wait_until(lambda: app.windows()["main"]["visible"], what="the main window")


if __name__ == "__main__":
    unittest.main()
