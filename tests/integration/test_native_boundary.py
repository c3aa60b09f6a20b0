"""The real app at its native boundary: what a page sends that the bridge must refuse, and
a control socket left behind by a run that was killed."""

import os
import socket
import subprocess
import tempfile
import unittest

from harness import App, AppTestCase, BINARY, wait_until

# Posts a raw text on the bridge's channel, as a page script could, and gives the reply
# (or the rejection) as a value.
POST_RAW = """
    try {
        const reply = await window.webkit.messageHandlers.lumacrest.postMessage(%s);
        return { reply: JSON.parse(reply) };
    } catch (e) { return { rejected: String(e) }; }"""


class NativeBoundary(AppTestCase):
    """One app for all cases; it starts on a path where a killed run left its socket."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.control_dir = tempfile.mkdtemp(prefix="lumacrest-ctl-")
        stale = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        stale.bind(os.path.join(cls.control_dir, "control.sock"))
        stale.close()  # the file stays, with nobody listening: what a killed run leaves
        cls.app = App(cls.display, control_dir=cls.control_dir).start()

    @classmethod
    def tearDownClass(cls):
        cls.app.stop()
        super().tearDownClass()

    def post_raw(self, script_text):
        return self.app.eval("main", POST_RAW % script_text)

    def assert_still_answers(self):
        self.assertEqual(self.app.invoke("main", "show_app"), {"ok": True, "value": None})

    def test_a_stale_control_socket_is_replaced(self):
        self.assertEqual(sorted(self.app.windows()), ["capture", "floating", "main"])

    def test_text_after_a_raw_nul_is_refused_not_cut_off(self):
        result = self.post_raw("""'{"cmd":"show_app"}\\u0000{"cmd":"quit_app"}'""")
        self.assertEqual(result, {"reply": {
            "ok": False, "error": "bridge message must not contain a raw NUL character"}})
        self.assert_still_answers()

    def test_a_message_nested_deeper_than_the_limit_is_refused(self):
        # About 200 KB through the granted event.emit: it used to overflow the UI thread's
        # stack when the payload was written out again for the pages.
        result = self.post_raw("""'{"cmd":"event.emit","args":{"event":"deep","payload":' +
                                  '['.repeat(100000) + ']'.repeat(100000) + '}}'""")
        self.assertEqual(result, {"reply": {
            "ok": False,
            "error": "bridge message nests arrays and objects deeper than 256 levels"}})
        self.assert_still_answers()


class ControlSocketPath(AppTestCase):
    def test_a_path_that_is_not_a_socket_stops_the_app_with_the_reason(self):
        control_dir = tempfile.mkdtemp(prefix="lumacrest-ctl-")
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", control_dir], check=False))
        path = os.path.join(control_dir, "control.sock")
        with open(path, "w") as out:
            out.write("not a socket")
        env = dict(os.environ, **self.display.env(), LUMACREST_TEST_CONTROL=path,
                   HOME=control_dir, XDG_RUNTIME_DIR=control_dir, NO_AT_BRIDGE="1",
                   GDK_BACKEND="x11")
        run = subprocess.run([BINARY], env=env, capture_output=True, text=True, timeout=30,
                             start_new_session=True)
        self.assertNotEqual(run.returncode, 0)
        self.assertIn("cannot listen on the test control socket", run.stderr)
        self.assertIn("not a socket", run.stderr)
        with open(path) as reader:
            self.assertEqual(reader.read(), "not a socket", "the file is left as it was")


if __name__ == "__main__":
    unittest.main()
