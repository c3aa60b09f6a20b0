"""One running app per user session: a second start hands over to the first one.

The session bus is the test class's private one, with the stand-in desktop of the tray
tests on it to count tray entries."""

import os
import shutil
import signal
import subprocess
import time
import unittest

from harness import BINARY, App, wait_until
from test_tray import DesktopTestCase

PROBE = "localStorage.getItem('lumacrest_probe')"


class SecondStart(DesktopTestCase):
    def start_second(self, home, extra_env=None):
        """Starts the binary again for the same user; returns its exit code, how long it ran, the
        `App` that named its environment, and its output."""
        second = App(self.display, home=home, extra_env=extra_env)
        env = second.environment()
        self.addCleanup(shutil.rmtree, os.path.dirname(second.control_path), True)
        began = time.monotonic()
        process = subprocess.Popen([BINARY], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                   start_new_session=True)
        try:
            output, _ = process.communicate(timeout=20)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.communicate()
            self.fail("the second start did not end")
        return process.returncode, time.monotonic() - began, second, output

    def test_a_second_start_brings_the_first_back_from_the_background(self):
        known = len(self.desktop.items())
        first = self.start_app()
        wait_until(lambda: len(self.desktop.items()) == known + 1, what="the tray item")
        first.eval("main", "localStorage.setItem('lumacrest_probe', 'from-first'); return true;")
        self.assertEqual(first.invoke("main", "hide_to_background"), {"ok": True, "value": None})
        wait_until(lambda: first.windows()["floating"]["visible"], what="the bubble")

        code, seconds, second, output = self.start_second(first.home)
        print(f"second start ended after {seconds:.3f} s", flush=True)
        self.assertEqual(code, 0, output)
        self.assertFalse(os.path.exists(second.control_path), "nothing of the second one started")
        windows = wait_until(lambda: (lambda w: w if w["main"]["visible"] else None)(first.windows()),
                             what="main back")
        self.assertFalse(windows["floating"]["visible"], "the bubble goes as for the tray's open")
        self.assertEqual(sorted(windows), ["capture", "floating", "main"])
        self.assertEqual(len(self.desktop.items()), known + 1, "one tray entry")
        self.assertEqual(first.eval("main", "return " + PROBE), "from-first")
        self.display.screenshot(os.path.join(os.environ.get("LUMACREST_ARTIFACTS", os.path.join(
            os.path.dirname(os.path.abspath(__file__)), "../../test-artifacts")),
            "screenshots", "second-start-main-back.png"))

    def test_after_the_first_quits_a_new_start_runs(self):
        first = self.start_app()
        first.eval("main", "localStorage.setItem('lumacrest_probe', 'kept'); return true;")
        first.quit_from("main")
        self.assertEqual(first.wait_exit(), 0)
        again = self.start_app(home=first.home)
        self.assertTrue(again.windows()["main"]["visible"])
        self.assertEqual(again.eval("main", "return " + PROBE), "kept")

    def test_a_killed_first_instance_does_not_block_the_next_start(self):
        first = self.start_app()
        os.killpg(first.process.pid, signal.SIGKILL)
        first.process.wait()
        again = self.start_app(home=first.home)
        self.assertTrue(again.windows()["main"]["visible"])

    def test_without_a_session_bus_each_start_runs(self):
        no_bus = {"DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent/lumacrest-bus"}
        first = self.start_app(extra_env=no_bus)
        second = self.start_app(extra_env=no_bus)
        for app in (first, second):
            self.assertTrue(app.windows()["main"]["visible"])


if __name__ == "__main__":
    unittest.main()
