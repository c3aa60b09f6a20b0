"""What comes from outside the app's control: files under the names it writes, drops and pastes
from other programs, a killed network process, another process holding the app's bus name.
Nothing may block, hand out a file it should not, store what is no picture, or be lost."""

import base64
import json
import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from editor_support import (IDB_GET, SYSTEM_PYTHON, EditorPage, XClient, drag_onto_main_area, js, main_area_centre,
                            open_editor, temp_dir, write_png)
from harness import BINARY, App, AppTestCase, child_processes, wait_until



def small_png():
    handle, path = tempfile.mkstemp(suffix=".png")
    os.close(handle)
    try:
        return write_png(path, 6, 4, lambda x, y: (x * 40, y * 60, 90))
    finally:
        os.remove(path)


PNG_BYTES = small_png()
PNG_DATA_URL = "data:image/png;base64," + base64.b64encode(PNG_BYTES).decode()


def data_url_bytes(url):
    return base64.b64decode(url.split(",", 1)[1])


class EditorCase(AppTestCase):
    def start_editor(self, **kwargs):
        app = self.start_app(**kwargs)
        return app, open_editor(app)

    def settle(self, page, seconds=1.5):
        """Gives a picture that should not come the time it would have taken to come."""
        time.sleep(seconds)
        page.eval("await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))); return true;")


class SavesAndDownloads(EditorCase):
    def test_save_replaces_a_fifo_or_a_dangling_link_under_the_name(self):
        app = self.start_app()
        folder = temp_dir("lumacrest-save-")
        elsewhere = temp_dir("lumacrest-elsewhere-")
        self.addCleanup(shutil.rmtree, folder, True)
        self.addCleanup(shutil.rmtree, elsewhere, True)
        os.mkfifo(os.path.join(folder, "fifo.png"))
        os.symlink(os.path.join(elsewhere, "made-outside.png"), os.path.join(folder, "dangling.png"))
        for name in ("fifo.png", "dangling.png"):
            # Opened for writing, the FIFO would hold the save until a reader came: for ever.
            reply = app.invoke("main", "save_image_file",
                               {"folderPath": folder, "fileName": name, "dataUrl": PNG_DATA_URL}, timeout=10)
            self.assertEqual(reply, {"ok": True, "value": None}, name)
            path = os.path.join(folder, name)
            self.assertTrue(os.path.isfile(path) and not os.path.islink(path), name)
            with open(path, "rb") as saved:
                self.assertEqual(saved.read(), PNG_BYTES, name)
        self.assertEqual(sorted(os.listdir(folder)), ["dangling.png", "fifo.png"], "no temporary file left")
        self.assertEqual(os.listdir(elsewhere), [], "nothing written through the link")
        # Saves and captures still get their answers.
        self.assertEqual(app.invoke("main", "save_image_file",
                                    {"folderPath": folder, "fileName": "next.png", "dataUrl": PNG_DATA_URL}),
                         {"ok": True, "value": None})

    def download(self, page, name):
        page.eval(f"const a = document.createElement('a'); a.href = {js(PNG_DATA_URL)}; a.download = {js(name)};"
                  " document.body.appendChild(a); a.click(); a.remove(); return true;")

    def test_download_names_links_long_names_and_failures(self):
        app, page = self.start_editor()
        downloads = os.path.join(app.home, "Downloads")
        os.makedirs(downloads, exist_ok=True)
        # A dangling link under the name: taken, not followed, so the next number is used.
        os.symlink(os.path.join(app.home, "nowhere.png"), os.path.join(downloads, "shot.png"))
        self.download(page, "shot.png")
        numbered = os.path.join(downloads, "shot (1).png")
        wait_until(lambda: os.path.exists(numbered) and os.path.getsize(numbered) == len(PNG_BYTES),
                   what="shot (1).png")
        self.assertFalse(os.path.exists(os.path.join(app.home, "nowhere.png")))

        # A name longer than the file system takes is cut, keeping its extension.
        self.download(page, "x" * 300 + ".png")
        cut = os.path.join(downloads, "x" * 251 + ".png")
        wait_until(lambda: os.path.exists(cut) and os.path.getsize(cut) == len(PNG_BYTES), what="the cut name")

        # A download that cannot be saved is told.
        shutil.rmtree(downloads)
        with open(downloads, "w") as blocker:
            blocker.write("a file where the folder should be")
        self.download(page, "lost.png")
        wait_until(lambda: "Download failed: lost.png" in (page.toasts_seen() or []), what="the failure told")
        self.assertFalse([t for t in page.toasts_seen() if t.startswith("Exported")])


class DropsFromOutside(EditorCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.files = temp_dir("lumacrest-drop-files-")
        cls.picture_path = os.path.join(cls.files, "dropped.png")
        cls.picture = write_png(cls.picture_path, 50, 70, lambda x, y: (250, x * 5, y * 3))
        cls.text_path = os.path.join(cls.files, "t.png")
        with open(cls.text_path, "w") as out:
            out.write("a text file named t.png, secret\n")
        cls.link_path = os.path.join(cls.files, "x.png")
        os.symlink("/etc/passwd", cls.link_path)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.files, ignore_errors=True)
        super().tearDownClass()

    def client(self, path, y=100):
        client = XClient(self.display, path, y=y)
        self.addCleanup(client.stop)
        return client

    def drag(self, app, page, source, drag_started):
        drag_onto_main_area(self.display, app, page, source, drag_started)

    def drag_client(self, app, page, client):
        self.drag(app, page, (client.x + client.size // 2, client.y + client.size // 2), client.wait_drag_begin)

    def test_only_pictures_from_other_programs_are_taken(self):
        app, page = self.start_editor()
        # A text file named t.png, and a link named x.png to /etc/passwd: neither is a picture.
        for path, y in ((self.text_path, 300), (self.link_path, 500)):
            self.drag_client(app, page, self.client(path, y=y))
        self.settle(page)
        self.assertFalse(page.preview_image(), "neither is taken")

        # A drag the page itself starts, naming a file by URI, dropped on its own view.
        page.eval("""
            const s = document.createElement('div');
            s.id = 'own-drag'; s.draggable = true; s.textContent = 'drag me';
            Object.assign(s.style, { position: 'fixed', left: '300px', top: '70px', width: '120px',
                                     height: '40px', background: '#fc0', zIndex: 99 });
            s.addEventListener('dragstart', (e) => e.dataTransfer.setData('text/uri-list', %s));
            document.body.appendChild(s);
            return true;""" % js("file://" + self.text_path))
        main = app.windows()["main"]
        self.drag(app, page, (main["x"] + 360, main["y"] + 90), lambda: time.sleep(0.3))
        self.settle(page)
        self.assertFalse(page.preview_image(), "the page's own drag hands out no file")
        self.assertFalse(page.eval("try { return (await fetch('/__lumacrest/dropped-picture')).ok; }"
                                   " catch { return false; }"))

        # A real picture after them is the only one taken.
        self.drag_client(app, page, self.client(self.picture_path))
        wait_until(lambda: page.preview_image() is not None, what="the dropped picture")
        self.assertTrue(data_url_bytes(page.preview_image()) == self.picture, "the dropped picture")
        wait_until(lambda: page.list_length("lumacrest_captures") == 1, what="one capture")

    def test_a_drop_right_as_the_pointer_crosses_in_is_taken(self):
        app, page = self.start_editor()
        client = self.client(self.picture_path)
        target = main_area_centre(app, page)
        source = (client.x + client.size // 2, client.y + client.size // 2)
        self.display.run("xdotool", "mousemove", str(source[0]), str(source[1]), "mousedown", "1")
        self.display.run("xdotool", "mousemove_relative", "10", "10", "mousemove_relative", "10", "10")
        client.wait_drag_begin()
        # Over the sidebar first, where nothing takes a drop, until the page has seen the drag.
        main = app.windows()["main"]
        sidebar = (main["x"] + 80, main["y"] + 450)
        for step in range(6):
            self.display.run("xdotool", "mousemove", str(sidebar[0] + step % 2), str(sidebar[1] + step))
            time.sleep(0.15)
        # Then one motion onto the picture area and the release without another: there the page
        # sees a dragenter and no dragover. The pause lets the answer to that one position reach
        # the source, which drops only where the last answer accepted.
        self.display.run("xdotool", "mousemove", str(target[0]), str(target[1]))
        time.sleep(1)
        self.display.run("xdotool", "mouseup", "1")
        wait_until(lambda: page.preview_image() is not None, what="the picture dropped at the crossing")
        self.assertTrue(data_url_bytes(page.preview_image()) == self.picture, "the dropped picture")


class PastesFromOutside(EditorCase):
    def paste(self, app, page, path, kind="image/png"):
        clip = subprocess.Popen(["xclip", "-selection", "clipboard", "-t", kind, "-i", path],
                                env=dict(os.environ, **self.display.env()))
        self.addCleanup(lambda: clip.poll() is None and (clip.terminate(), clip.wait(5)))
        clip.wait(10)  # xclip forks a server that keeps the selection
        xid = app.windows()["main"]["xid"]
        self.display.run("xdotool", "windowfocus", "--sync", str(xid), check=False)
        self.display.run("xdotool", "key", "--clearmodifiers", "ctrl+v")

    def test_a_clipboard_picture_that_does_not_decode_is_not_taken(self):
        app, page = self.start_editor()
        files = temp_dir("lumacrest-paste-")
        self.addCleanup(shutil.rmtree, files, True)
        broken = os.path.join(files, "broken.png")
        with open(broken, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n" + b"this is no picture after its signature" * 1000)
        self.paste(app, page, broken)
        self.settle(page, 3)
        self.assertFalse(page.preview_image(), "no picture taken")
        self.assertEqual(page.list_length("lumacrest_captures"), 0)
        self.assertNotIn("Capture taken", page.toasts_seen())

        good = os.path.join(files, "good.png")
        picture = write_png(good, 30, 20, lambda x, y: (x * 8, 90, y * 12))
        self.paste(app, page, good)
        wait_until(lambda: page.preview_image() is not None, what="the good picture")
        self.assertTrue(data_url_bytes(page.preview_image()) == picture, "the pasted picture")
        wait_until(lambda: page.list_length("lumacrest_captures") == 1, what="one capture")


class NetworkProcessKilled(EditorCase):
    def test_a_capture_after_the_kill_survives_a_restart(self):
        home = temp_dir("lumacrest-home-")
        self.addCleanup(shutil.rmtree, home, True)
        # A returning user whose settings are on disk: local storage lives in the network process
        # too, and what a first start wrote a moment before the kill may never reach the disk.
        first, _ = self.start_editor(home=home)
        first.quit_from("main")
        self.assertEqual(first.wait_exit(), 0)
        app = self.start_app(home=home)
        page = EditorPage(app)
        page.wait_for("[data-testid=main-area]", "the editor of a returning user")
        page.record_toasts()
        killed = wait_until(lambda: child_processes(app, "WebKitNetworkP"), what="the network process")
        for pid in killed:
            os.kill(pid, signal.SIGKILL)
        self.assertEqual(app.invoke("main", "start_capture"), {"ok": True, "value": None})
        wait_until(lambda: app.windows()["capture"]["visible"], what="the overlay")
        self.assertEqual(app.invoke("capture", "capture_region", {"x": 0, "y": 0, "w": 300, "h": 200}),
                         {"ok": True, "value": None})
        wait_until(lambda: page.preview_image() is not None, what="the capture")
        # This document's own connection to the database is gone for good; a new document of the
        # page's origin reads what is stored.
        stored = IDB_GET.replace("indexedDB.open", "frame.contentWindow.indexedDB.open")
        read = ("const frame = document.body.appendChild(document.createElement('iframe'));"
                " try { " + stored % js("lumacrest_captures") + " } finally { frame.remove(); }")
        wait_until(lambda: len(json.loads(page.eval(read) or "[]")) == 1, what="the capture stored")
        self.assertNotIn("Error saving the image", page.toasts_seen())
        app.stop()

        app = self.start_app(home=home)
        page = EditorPage(app)
        page.wait_for("[data-testid=main-area]")
        self.assertEqual(page.list_length("lumacrest_captures"), 1)


class SilentOwnerOfTheName(AppTestCase):
    OWNER = """
import sys
from gi.repository import Gio, GLib
xml = ("<node><interface name='org.freedesktop.Application'><method name='Activate'>"
       "<arg type='a{sv}' name='platform_data' direction='in'/></method></interface></node>")
held = []
def call(*args):
    held.append(args[-1])  # never answered
bus = Gio.bus_get_sync(Gio.BusType.SESSION)
bus.register_object("/com/lumacrest/app", Gio.DBusNodeInfo.new_for_xml(xml).interfaces[0], call)
Gio.bus_own_name_on_connection(bus, "com.lumacrest.app", Gio.BusNameOwnerFlags.NONE,
                               lambda *a: print("owned", flush=True), None)
GLib.MainLoop().run()
"""

    def test_an_owner_that_does_not_answer_is_never_run_beside(self):
        app = App(self.display)
        env = app.environment()
        self.addCleanup(shutil.rmtree, os.path.dirname(app.control_path), True)
        owner = subprocess.Popen([SYSTEM_PYTHON, "-c", self.OWNER], env=env, stdout=subprocess.PIPE, text=True)
        self.addCleanup(lambda: (owner.kill(), owner.wait()))
        self.assertEqual(owner.stdout.readline().strip(), "owned")
        began = time.monotonic()
        second = subprocess.Popen([BINARY], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                  start_new_session=True)
        try:
            output, _ = second.communicate(timeout=30)
        except subprocess.TimeoutExpired:
            os.killpg(second.pid, signal.SIGKILL)
            second.communicate()
            self.fail("the start ran beside the silent owner")
        print(f"refused after {time.monotonic() - began:.1f} s", flush=True)
        self.assertNotEqual(second.returncode, 0, output)
        self.assertIn(b"did not answer", output)
        self.assertFalse(os.path.exists(app.control_path), "nothing of the app started")


if __name__ == "__main__":
    unittest.main()
