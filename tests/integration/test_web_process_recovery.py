"""The pages come back when their shared web process ends without being asked to.

Each test kills the app's web process by its id (SIGKILL, as the kernel's out-of-memory
killer or a crash would end it) and checks that the pages answer again in a new process,
the windows stay as they were and the capture road works afterwards."""

import os
import signal
import unittest

from harness import AppTestCase, child_processes, wait_until

RELOADED = "loading them again"
GIVEN_UP = "the pages are not loaded again"
LABELS = ("main", "capture", "floating")
LISTEN_MAIN = """
    window.__results = [];
    await window.__LUMACREST__.listen("capture-result", (payload) =>
        window.__results.push({ background: payload.background, size: payload.url.length }));
    return true;"""


def web_processes(app):
    """Ids of the app's live web processes."""
    return child_processes(app, "WebKitWebProces")


def geometry(app):
    return {label: {key: window[key] for key in ("visible", "minimized", "x", "y", "width", "height")}
            for label, window in app.windows().items()}


class RecoveryTestCase(AppTestCase):
    def setUp(self):
        self.app = self.start_app()
        self.app.eval("main", "localStorage.setItem('lumacrest_probe', 'written-before'); return true;")

    def mark_pages(self):
        for label in LABELS:
            self.app.eval(label, "window.__old_page = true; return true;")

    def kill_web_process(self, mark=True):
        """Kills every web process of the app and returns their ids."""
        app = self.app
        if mark:
            self.mark_pages()
        killed = wait_until(lambda: web_processes(app), what="the web process")
        for pid in killed:
            os.kill(pid, signal.SIGKILL)
        return killed

    def log_count(self, text):
        return self.app.output().count(text)

    def wait_recovered(self, killed, reloads=1):
        app = self.app
        wait_until(lambda: self.log_count(RELOADED) >= reloads, timeout=15, what="the reload")
        app.wait_loaded(timeout=20)
        for label in LABELS:
            self.assertIsNone(app.eval(label, "return window.__old_page ?? null"), f"{label}: a new page")
            self.assertEqual(app.eval(label, "return localStorage.getItem('lumacrest_probe')"),
                             "written-before", label)
        self.assertTrue(set(web_processes(app)).isdisjoint(killed), "a new web process")

    def assert_a_new_capture_reaches_main(self, start_from="main"):
        app = self.app
        app.eval("main", LISTEN_MAIN)
        self.assertEqual(app.invoke(start_from, "start_capture"), {"ok": True, "value": None})
        wait_until(lambda: app.windows()["capture"]["visible"], what="the overlay")
        # The overlay page itself asks for the region, as after a drag.
        self.assertEqual(app.invoke("capture", "capture_region", {"x": 10, "y": 10, "w": 120, "h": 80}),
                         {"ok": True, "value": None})
        results = wait_until(lambda: app.eval("main", "return window.__results"), what="capture-result")
        self.assertEqual(len(results), 1)
        self.assertTrue(app.windows()["main"]["visible"])


class WebProcessRecovery(RecoveryTestCase):
    def test_idle_with_the_main_window_shown(self):
        before = geometry(self.app)
        killed = self.kill_web_process()
        self.wait_recovered(killed)
        self.assertEqual(geometry(self.app), before)
        self.assertEqual(self.log_count("web process of the pages ended"), 1, "logged once")
        self.assert_a_new_capture_reaches_main()

    def test_in_background_mode_with_the_bubble_shown(self):
        app = self.app
        self.assertEqual(app.invoke("main", "hide_to_background"), {"ok": True, "value": None})
        wait_until(lambda: app.windows()["floating"]["visible"], what="the bubble")
        before = geometry(app)
        self.assertFalse(before["main"]["visible"])
        killed = self.kill_web_process()
        self.wait_recovered(killed)
        self.assertEqual(geometry(app), before, "still in the background")
        self.display.screenshot(os.path.join(os.environ.get("LUMACREST_ARTIFACTS", os.path.join(
            os.path.dirname(os.path.abspath(__file__)), "../../test-artifacts")),
            "screenshots", "recovered-bubble.png"))
        self.assert_a_new_capture_reaches_main(start_from="floating")

    def test_with_the_overlay_up(self):
        app = self.app
        self.assertEqual(app.invoke("main", "start_capture"), {"ok": True, "value": None})
        wait_until(lambda: app.windows()["capture"]["visible"], what="the overlay")
        killed = self.kill_web_process()
        self.wait_recovered(killed)
        windows = app.windows()
        self.assertFalse(windows["capture"]["visible"], "the overlay is gone")
        self.assertTrue(windows["main"]["visible"], "main is back")
        self.assert_a_new_capture_reaches_main()

    def test_a_process_that_keeps_dying_is_left_alone(self):
        app = self.app
        for reload in (1, 2, 3):
            self.wait_recovered(self.kill_web_process(), reloads=reload)
        before = geometry(app)
        self.kill_web_process(mark=False)
        wait_until(lambda: self.log_count(GIVEN_UP) == 1, timeout=15, what="the refusal")
        self.assertIn("4 times within a minute", app.output())
        self.assertEqual(self.log_count(RELOADED), 3)
        windows = app.windows()
        self.assertFalse(any(windows[label]["loading"] for label in LABELS), "nothing reloads")
        self.assertEqual(web_processes(app), [])
        self.assertEqual(geometry(app), before, "the windows stay as they are")


class HandOverOf4KCapture(RecoveryTestCase):
    screen_size = "3840x2160x24"

    def test_killed_during_the_hand_over(self):
        app = self.app
        self.mark_pages()
        self.assertEqual(app.invoke("main", "start_capture"), {"ok": True, "value": None})
        wait_until(lambda: app.windows()["capture"]["visible"], what="the overlay")
        app.eval("capture", "window.__LUMACREST__.invoke('capture_region', "
                            "{ x: 0, y: 0, w: 3840, h: 2160 }); return true;")
        # The hand-over has begun once the overlay is hidden.
        wait_until(lambda: not app.windows()["capture"]["visible"], interval=0.01, what="the hand-over")
        killed = self.kill_web_process(mark=False)
        self.wait_recovered(killed)
        windows = app.windows()
        self.assertFalse(windows["capture"]["visible"])
        self.assertTrue(windows["main"]["visible"])
        self.assert_a_new_capture_reaches_main()


if __name__ == "__main__":
    unittest.main()
