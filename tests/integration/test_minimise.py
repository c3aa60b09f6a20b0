"""Minimising the main window sends the app to the background, under a real window manager
(without one, nothing iconifies a window under Xvfb)."""

import os
import shutil
import subprocess
import unittest

import harness
from harness import AppTestCase, wait_until


@unittest.skipUnless(shutil.which("openbox"), "needs the openbox window manager")
class MinimiseTest(AppTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.window_manager = subprocess.Popen(
            ["openbox", "--sm-disable"], env=dict(os.environ, **cls.display.env()),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    @classmethod
    def tearDownClass(cls):
        cls.window_manager.terminate()
        cls.window_manager.wait(5)
        super().tearDownClass()

    def start_past_first_run(self):
        app = self.start_app()
        app.eval("main", 'localStorage.setItem("lumacrest_onboarding_done", "1");'
                         ' localStorage.setItem("lumacrest_shortcut", "Ctrl + Alt + K"); return true;')
        app.request({"op": "reload", "window": "main"})
        app.wait_loaded(("main",))
        wait_until(lambda: app.eval("main", "return !!document.querySelector('[data-testid=main-area]');"),
                   what="the editor")
        return app

    def test_minimising_goes_to_the_background(self):
        app = self.start_past_first_run()
        # As the window manager's minimise button does it: a request to the window manager.
        self.display.run("xdotool", "windowminimize", str(app.windows()["main"]["xid"]))
        wait_until(lambda: app.windows()["floating"]["visible"], what="the bubble shown")
        wait_until(lambda: not app.windows()["main"]["visible"], what="the main window hidden")

        # Back from the bubble: the main window is shown again, not minimised.
        self.assertEqual(app.invoke("floating", "show_app"), {"ok": True, "value": None})
        wait_until(lambda: app.windows()["main"]["visible"] and not app.windows()["main"]["minimized"],
                   what="the main window back")
        wait_until(lambda: not app.windows()["floating"]["visible"], what="the bubble hidden")


if __name__ == "__main__":
    unittest.main()
