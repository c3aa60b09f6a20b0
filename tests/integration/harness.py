"""Drives the real LumaCrest binary under a fresh X server and D-Bus session.

Every test gets its own Xvfb (on a free display), its own session bus and its own
home folders, and stops only the processes it started. The test build of the app
listens on a control socket (LUMACREST_TEST_CONTROL) through which a test runs
scripts in a window's page and reads native window facts; clicks and keys are sent
through the X server (XTEST, via xdotool) as a user would.
"""

import json
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import unittest

BINARY = os.environ.get("LUMACREST_BINARY", os.path.join(os.path.dirname(__file__), "../../build/lumacrest-test"))
ARTIFACTS = os.environ.get(
    "LUMACREST_ARTIFACTS",
    os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../test-artifacts"))


def wait_until(predicate, timeout=20.0, interval=0.05, what="condition"):
    deadline = time.monotonic() + timeout
    last = None
    while time.monotonic() < deadline:
        last = predicate()
        if last:
            return last
        time.sleep(interval)
    raise AssertionError(f"timed out after {timeout}s waiting for {what} (last: {last!r})")


class Display:
    """A fresh Xvfb on a free display number, and a session bus."""

    def __init__(self, size="1920x1080x24"):
        self.size = size
        self.xvfb = None
        self.dbus = None
        self.display = None
        self.bus_address = None

    def start(self):
        read_fd, write_fd = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", self.size, "-nolisten", "tcp",
             "+extension", "RANDR", "+extension", "XTEST", "+extension", "MIT-SHM"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as reader:
            number = reader.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number
        self.dbus = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.bus_address = self.dbus.stdout.readline().strip()
        return self

    def env(self):
        return {"DISPLAY": self.display, "DBUS_SESSION_BUS_ADDRESS": self.bus_address}

    def run(self, *command, check=True, **kwargs):
        env = dict(os.environ, **self.env())
        return subprocess.run(list(command), env=env, check=check, capture_output=True, text=True, **kwargs)

    def screenshot(self, path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        self.run("import", "-window", "root", path)
        return path

    def stop(self):
        if self.dbus and self.dbus.stdout:
            self.dbus.stdout.close()
        for process in (self.dbus, self.xvfb):
            if process and process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()


class ExistingDisplay(Display):
    """The X server of $DISPLAY (for example one a benchmark script started), with a bus of its own."""

    def start(self):
        self.display = os.environ["DISPLAY"]
        self.dbus = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.bus_address = self.dbus.stdout.readline().strip()
        return self


class App:
    """One run of the real binary. `home` may be shared between runs to test persistence."""

    def __init__(self, display, home=None, args=(), extra_env=None, control_dir=None):
        self.display = display
        self.control_dir = control_dir
        self.home = home or tempfile.mkdtemp(prefix="lumacrest-home-")
        self.args = list(args)
        self.extra_env = extra_env or {}
        self.process = None
        self.sock = None
        self.buffer = b""
        self.next_id = 1
        self.control_path = None
        self.log_path = None

    def environment(self):
        """The environment of a run; it names the control socket (`control_path`)."""
        control_dir = self.control_dir or tempfile.mkdtemp(prefix="lumacrest-ctl-")
        self.control_path = os.path.join(control_dir, "control.sock")
        env = dict(os.environ)
        env.update(self.display.env())
        env.update({
            "HOME": self.home,
            "XDG_DATA_HOME": os.path.join(self.home, ".local/share"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_RUNTIME_DIR": control_dir,
            "NO_AT_BRIDGE": "1",
            "GDK_BACKEND": "x11",
            "LIBGL_ALWAYS_SOFTWARE": "1",
            "LUMACREST_TEST_CONTROL": self.control_path,
        })
        env.update(self.extra_env)
        return env

    def start(self, wait_loaded=True):
        env = self.environment()
        control_dir = os.path.dirname(self.control_path)
        self.log_path = os.path.join(control_dir, "app.log")
        self.log = open(self.log_path, "w")
        self.process = subprocess.Popen([BINARY, *self.args], env=env, stdout=self.log,
                                        stderr=subprocess.STDOUT, start_new_session=True)
        # A path alone proves nothing (a stale socket may be there, or the file appears a
        # moment before the app listens): wait for an answer.
        wait_until(lambda: self.connect_control() or self.process.poll() is not None,
                   what="the control socket")
        if self.process.poll() is not None:
            raise AssertionError(f"app exited with {self.process.returncode}: {self.output()}")
        if wait_loaded:
            self.wait_loaded()
        return self

    def connect_control(self):
        sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            sock.connect(self.control_path)
        except OSError:
            sock.close()
            return False
        self.sock = sock
        return True

    def output(self):
        self.log.flush()
        with open(self.log_path) as reader:
            return reader.read()

    def send(self, payload):
        """Sends a request without reading its answer; returns its id."""
        request_id = self.next_id
        self.next_id += 1
        self.sock.sendall((json.dumps(dict(payload, id=request_id)) + "\n").encode())
        return request_id

    def request(self, payload, timeout=30.0):
        request_id = self.send(payload)
        self.sock.settimeout(timeout)
        while True:
            while b"\n" in self.buffer:
                line, self.buffer = self.buffer.split(b"\n", 1)
                reply = json.loads(line)
                if reply.get("id") == request_id:
                    if not reply.get("ok"):
                        raise RuntimeError(reply.get("error"))
                    return reply.get("value")
            chunk = self.sock.recv(1 << 20)
            if not chunk:
                raise RuntimeError(f"control socket closed; app output:\n{self.output()}")
            self.buffer += chunk

    def windows(self):
        return {w["label"]: w for w in self.request({"op": "windows"})}

    def eval(self, window, script, timeout=30.0):
        """Runs `script` as the body of an async function in the page of `window`."""
        return self.request({"op": "eval", "window": window, "script": script}, timeout)

    def invoke(self, window, command, args=None, timeout=30.0):
        script = (
            "try { return { ok: true, value: await window.__LUMACREST__.invoke("
            + json.dumps(command) + ", " + json.dumps(args if args is not None else {}) + ") }; }"
            " catch (e) { return { ok: false, error: String(e) }; }")
        return self.eval(window, script, timeout)

    def wait_loaded(self, labels=("main", "capture", "floating"), timeout=30.0):
        def ready():
            try:
                windows = self.windows()
            except RuntimeError:
                return False
            for label in labels:
                if label not in windows or windows[label]["loading"]:
                    return False
                try:
                    if not self.eval(label, "return document.readyState === 'complete' && !!window.__LUMACREST__;"):
                        return False
                except RuntimeError:
                    return False
            return True
        wait_until(ready, timeout, what="pages loaded")

    def quit_from(self, window):
        """Calls the quit command from a page. The app may end before its answer is out, so
        none is read: `wait_exit` tells how it ended."""
        self.send({"op": "eval", "window": window,
                   "script": "await window.__LUMACREST__.invoke('quit_app'); return true;"})

    def close_window(self, label):
        self.request({"op": "close", "window": label})

    def minimize(self, label):
        self.request({"op": "minimize", "window": label})

    def wait_exit(self, timeout=15.0):
        return self.process.wait(timeout)

    def stop(self):
        if self.sock:
            self.sock.close()
            self.sock = None
        if self.process and self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()
        if getattr(self, "log", None) and not self.log.closed:
            self.log.close()
        if self.control_path:
            shutil.rmtree(os.path.dirname(self.control_path), ignore_errors=True)


class AppTestCase(unittest.TestCase):
    """A display per test class, an app per test (override `screen_size` for other screens)."""

    screen_size = "1920x1080x24"

    @classmethod
    def setUpClass(cls):
        cls.display = Display(cls.screen_size).start()

    @classmethod
    def tearDownClass(cls):
        cls.display.stop()

    def start_app(self, **kwargs):
        app = App(self.display, **kwargs)
        # Stopped also when starting fails half-way, so no app outlives its test.
        self.addCleanup(app.stop)
        return app.start()


def store_pictures(app, values, window="main"):
    """Writes texts under keys of the pages' picture database (where the lists of pictures live),
    as an earlier run of the app would have left them; the pages read them at their next start."""
    app.eval(window, """
        const values = %s;
        const db = await new Promise((ok, fail) => {
          const r = indexedDB.open("lumacrest", 1);
          r.onupgradeneeded = () => r.result.createObjectStore("storage");
          r.onsuccess = () => ok(r.result); r.onerror = () => fail(r.error);
        });
        const tx = db.transaction("storage", "readwrite");
        for (const [key, value] of Object.entries(values)) tx.objectStore("storage").put(value, key);
        await new Promise((ok, fail) => { tx.oncomplete = ok; tx.onerror = () => fail(tx.error); });
        db.close();
        return true;""" % json.dumps(values))


def child_processes(app, prefix):
    """Ids of the app's live child processes whose name starts with `prefix` (WebKit starts its
    web and network processes as children of the app)."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat_file:
                stat = stat_file.read()
        except OSError:
            continue
        name = stat[stat.index("(") + 1:stat.rindex(")")]
        state, parent = stat[stat.rindex(")") + 2:].split()[:2]
        if int(parent) == app.process.pid and name.startswith(prefix) and state != "Z":
            found.append(int(entry))
    return found
