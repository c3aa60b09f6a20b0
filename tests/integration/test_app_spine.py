"""The real app under Xvfb: its windows, the page commands, the page server and the bridge."""

import json
import os
import re
import subprocess
import time
import unittest

from harness import App, AppTestCase, child_processes, wait_until

POLICY = ("default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; "
          "script-src 'self' 'unsafe-inline'; object-src 'none'; base-uri 'self'; frame-src 'none'")


def x_geometry(display, xid):
    """Absolute position and size of an X window as the X server reports them."""
    out = display.run("xwininfo", "-id", str(xid)).stdout
    value = lambda name: int(re.search(name + r":\s+(-?\d+)", out).group(1))
    return {"x": value("Absolute upper-left X"), "y": value("Absolute upper-left Y"),
            "width": value("Width"), "height": value("Height"),
            "mapped": "IsViewable" in out}


def x_states(display, xid):
    """The window's _NET_WM_STATE atoms and its depth (32 for a window that can be transparent)."""
    states = display.run("xprop", "-id", str(xid), "_NET_WM_STATE").stdout
    depth = re.search(r"Depth:\s+(\d+)", display.run("xwininfo", "-id", str(xid)).stdout).group(1)
    return set(re.findall(r"_NET_WM_STATE_\w+", states.split("=", 1)[-1])), int(depth)


class Windows(AppTestCase):
    def test_main_window_and_the_two_hidden_windows(self):
        app = self.start_app()
        windows = app.windows()
        self.assertEqual(set(windows), {"main", "capture", "floating"})
        main = windows["main"]
        self.assertEqual(main["title"], "lumacrest")
        self.assertTrue(main["visible"])
        self.assertTrue(main["decorated"])
        self.assertTrue(main["resizable"])
        self.assertFalse(main["skip_taskbar"])
        geometry = x_geometry(self.display, main["xid"])
        self.assertEqual((geometry["width"], geometry["height"]), (1350, 900))
        self.assertTrue(geometry["mapped"])
        for label in ("capture", "floating"):
            self.assertFalse(windows[label]["visible"], label)
            self.assertFalse(windows[label]["decorated"], label)
            self.assertFalse(x_geometry(self.display, windows[label]["xid"])["mapped"], label)
        self.assertFalse(windows["floating"]["resizable"])
        self.assertTrue(windows["floating"]["skip_taskbar"])
        # Each window shows its own route.
        self.assertEqual(app.eval("main", "return location.pathname"), "/")
        self.assertEqual(app.eval("capture", "return location.pathname"), "/capture")
        self.assertEqual(app.eval("floating", "return location.pathname"), "/floating")
        shot = self.display.screenshot(os.path.join(os.environ.get("LUMACREST_ARTIFACTS", "/tmp"),
                                                    "screenshots", "main-window.png"))
        self.assertTrue(os.path.getsize(shot) > 0)

    def test_command_line_arguments_change_nothing(self):
        plain = self.start_app()
        plain_windows = {k: (v["visible"], v["width"], v["height"], v["title"]) for k, v in plain.windows().items()}
        plain.stop()
        with_args = self.start_app(args=["--help", "capture", "-x", "/tmp"])
        windows = {k: (v["visible"], v["width"], v["height"], v["title"]) for k, v in with_args.windows().items()}
        self.assertEqual(windows, plain_windows)

    def test_background_and_back(self):
        app = self.start_app()
        first = app.invoke("main", "hide_to_background")
        self.assertEqual(first, {"ok": True, "value": None})
        second = app.invoke("main", "hide_to_background")
        self.assertEqual(second, {"ok": True, "value": None})
        windows = app.windows()
        self.assertEqual(sorted(windows), ["capture", "floating", "main"], "still one bubble")
        self.assertFalse(windows["main"]["visible"])
        self.assertTrue(windows["floating"]["visible"])
        bubble = wait_until(lambda: (lambda g: g if g["mapped"] else None)(
            x_geometry(self.display, windows["floating"]["xid"])), what="bubble mapped")
        self.assertEqual((bubble["x"], bubble["y"]), (1920 - 296, 1080 - 136))
        self.assertEqual((bubble["width"], bubble["height"]), (280, 120))
        states, depth = x_states(self.display, windows["floating"]["xid"])
        self.assertLessEqual({"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR"}, states)
        self.assertEqual(depth, 32, "the bubble's window can be transparent")

        self.assertEqual(app.invoke("floating", "show_app"), {"ok": True, "value": None})
        windows = app.windows()
        self.assertTrue(windows["main"]["visible"])
        self.assertFalse(windows["floating"]["visible"])

    def test_the_overlay_covers_the_screen_above_everything(self):
        app = self.start_app()
        self.assertEqual(app.invoke("main", "start_capture"), {"ok": True, "value": None})
        xid = wait_until(lambda: app.windows()["capture"]["visible"] and app.windows()["capture"]["xid"],
                         what="the overlay")
        overlay = wait_until(lambda: (lambda g: g if g["mapped"] else None)(x_geometry(self.display, xid)),
                             what="the overlay mapped")
        self.assertEqual((overlay["x"], overlay["y"], overlay["width"], overlay["height"]), (0, 0, 1920, 1080))
        states, depth = x_states(self.display, xid)
        self.assertLessEqual({"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_FULLSCREEN"}, states)
        self.assertEqual(depth, 32, "the overlay's window can be transparent")
        self.assertFalse(app.windows()["capture"]["decorated"])
        app.invoke("main", "cancel_capture")

    def test_closing_the_bubble_and_going_to_the_background_makes_a_new_one(self):
        app = self.start_app()
        app.close_window("floating")
        wait_until(lambda: "floating" not in app.windows(), what="bubble closed")
        self.assertEqual(app.invoke("main", "hide_to_background"), {"ok": True, "value": None})
        windows = app.windows()
        self.assertIn("floating", windows)
        self.assertTrue(windows["floating"]["visible"])

    def test_quit_exits_with_zero(self):
        app = self.start_app()
        app.quit_from("main")
        self.assertEqual(app.wait_exit(), 0)

    def test_quit_while_the_overlay_is_up(self):
        app = self.start_app()
        self.assertEqual(app.invoke("main", "start_capture"), {"ok": True, "value": None})
        app.quit_from("capture")
        self.assertEqual(app.wait_exit(), 0)

    def test_the_page_decides_about_its_close_request(self):
        app = self.start_app()
        app.eval("main", """
            window.__closeRequests = 0;
            await window.__LUMACREST__.listen("window:close-requested", () => { window.__closeRequests++; });
            return true;""")
        app.close_window("main")
        wait_until(lambda: app.eval("main", "return window.__closeRequests") == 1, what="close request")
        self.assertTrue(app.windows()["main"]["visible"])

    def test_the_page_hears_its_window_resize(self):
        app = self.start_app()
        app.eval("main", """
            window.__sizes = [];
            await window.__LUMACREST__.listen("window:resized", (size) => window.__sizes.push(size));
            return true;""")
        xid = app.windows()["main"]["xid"]
        self.display.run("xdotool", "windowsize", str(xid), "1000", "700")
        wait_until(lambda: {"width": 1000, "height": 700} in app.eval("main", "return window.__sizes"),
                   what="resize event")

    def test_folder_picker_answers_null_when_cancelled(self):
        app = self.start_app()
        app.eval("main", """
            window.__picked = "pending";
            window.__LUMACREST__.invoke("dialog.open", { directory: true })
              .then((value) => { window.__picked = value; }, (error) => { window.__picked = "error " + error; });
            return true;""")
        dialog = wait_until(lambda: self.display.run("xdotool", "search", "--onlyvisible", "--name",
                                                     "Select Folder", check=False).stdout.split(),
                            what="folder dialog")
        # No window manager here: give the dialog the focus, then press Escape as a user would.
        self.display.run("xdotool", "windowfocus", "--sync", dialog[0], check=False)
        self.display.run("xdotool", "key", "Escape")
        wait_until(lambda: app.eval("main", "return window.__picked") is None, what="cancelled picker")


class Commands(AppTestCase):
    def test_unknown_names_and_argument_errors(self):
        app = self.start_app()
        for name in ("nope", "Show_app", "show_app ", "showapp"):
            reply = app.invoke("main", name)
            self.assertFalse(reply["ok"], name)
            self.assertIn("not found", reply["error"], name)
        cases = [
            ("capture_region", {"x": 0, "y": 0, "w": -5, "h": 20}, "w"),
            ("capture_region", {"x": 2.5, "y": 0, "w": 20, "h": 20}, "x"),
            ("set_background_mode", {"shortcut": "Ctrl + Shift + F12"}, "enabled"),
        ]
        for command, args, key in cases:
            reply = app.invoke("capture", command, args)
            self.assertFalse(reply["ok"], command)
            self.assertIn(f"`{key}`", reply["error"])
            self.assertIn(command, reply["error"])

    def test_framework_operations_are_checked_against_the_grant(self):
        app = self.start_app()
        for label in ("main", "capture", "floating"):
            listed = app.invoke(label, "window.list")
            self.assertTrue(listed["ok"], listed)
            self.assertEqual(sorted(w["label"] for w in listed["value"]), ["capture", "floating", "main"])
            for refused, args in (("global-shortcut.register", {"shortcut": "CTRL+SHIFT+A"}),
                                  ("window.set_title", {"title": "hacked"})):
                reply = app.invoke(label, refused, args)
                self.assertFalse(reply["ok"], (label, refused))
                self.assertIn("not allowed", reply["error"])
        self.assertEqual(app.windows()["main"]["title"], "lumacrest")

    def test_bad_bridge_messages_get_an_error_reply(self):
        app = self.start_app()
        replies = app.eval("main", """
            const channel = window.webkit.messageHandlers.lumacrest;
            const send = async (message) => {
              try { return JSON.parse(await channel.postMessage(message)); }
              catch (e) { return { thrown: String(e) }; }
            };
            return [
              await send("not json"),
              await send(42),
              await send(JSON.stringify([1, 2])),
              await send(JSON.stringify({ cmd: "show_app", args: "x" })),
              await send("{".repeat(6 << 20)),
              await send(JSON.stringify({ cmd: "save_image_file", args: { dataUrl: "A".repeat(6 << 20) } })),
            ];""", timeout=60)
        self.assertEqual(len(replies), 6)
        for reply in replies:
            self.assertEqual(reply.get("ok"), False, reply)
            self.assertTrue(reply.get("error"), reply)
        # Still alive and answering.
        self.assertEqual(app.invoke("main", "window.is_visible"), {"ok": True, "value": True})


class PageServer(AppTestCase):
    def test_routes_policy_and_not_found_page(self):
        app = self.start_app()
        result = app.eval("main", """
            const get = async (path) => {
              const response = await fetch(path);
              return { status: response.status, type: response.headers.get("content-type"),
                       policy: response.headers.get("content-security-policy"), text: await response.text() };
            };
            return { capture: await get("/capture"), unknown: await get("/no/such/page?x=1"),
                     notFound: await get("/404"), main: await get("/") };""")
        capture_scripts = re.findall(r'src="(/assets/[^"]+\.js)"', result["capture"]["text"])
        main_scripts = re.findall(r'src="(/assets/[^"]+\.js)"', result["main"]["text"])
        self.assertTrue(capture_scripts and main_scripts)
        self.assertNotEqual(capture_scripts, main_scripts)
        self.assertEqual(re.findall(r'src="(/assets/[^"]+\.js)"', result["unknown"]["text"]), main_scripts)
        self.assertIn("This page could not be found.", result["notFound"]["text"])
        for name in ("capture", "unknown", "notFound", "main"):
            page = result[name]
            self.assertTrue(page["type"].startswith("text/html"), page["type"])
            policy = page["policy"]
            self.assertTrue(policy, name)
            # The quoted policy, with script hashes (and style nonces) added to its sources.
            stripped = re.sub(r" 'sha256-[A-Za-z0-9+/=]{44}'", "", policy).replace(" 'wasm-unsafe-eval'", "")
            stripped = re.sub(r" 'nonce-[A-Za-z0-9+/=]+'", "", stripped)
            self.assertEqual(stripped, POLICY, name)
            self.assertRegex(policy, r"script-src 'self' 'unsafe-inline' 'wasm-unsafe-eval'( 'sha256-[A-Za-z0-9+/=]{44}')+;")
        nonce = lambda text: re.search(r"'nonce-([^']+)'", text)
        self.assertTrue(nonce(result["capture"]["policy"]), "inline style gets a nonce")
        again = app.eval("main", "return (await fetch('/capture')).headers.get('content-security-policy')")
        self.assertNotEqual(nonce(again).group(1), nonce(result["capture"]["policy"]).group(1))

    def test_injected_inline_script_is_refused_and_data_images_display(self):
        app = self.start_app()
        result = app.eval("main", """
            const violations = [];
            document.addEventListener("securitypolicyviolation", (e) => violations.push(e.violatedDirective));
            const script = document.createElement("script");
            script.textContent = "window.__injected = true;";
            document.body.appendChild(script);
            const image = new Image();
            const loaded = new Promise((resolve) => { image.onload = () => resolve(true); image.onerror = () => resolve(false); });
            image.src = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAYAAABytg0kAAAAFklEQVR4AWP8z8DwnwEJMCFzQGyYAACp+wIBsfQT5AAAAABJRU5ErkJggg==";
            document.body.appendChild(image);
            const ok = await loaded;
            // The refusal is reported as an event; wait for it (at most 5 s).
            await new Promise((r) => {
                if (violations.length) return r();
                document.addEventListener("securitypolicyviolation", () => r(), { once: true });
                setTimeout(r, 5000);
            });
            return { injected: window.__injected === true, image: ok && image.naturalWidth === 2, violations };""")
        self.assertFalse(result["injected"])
        self.assertTrue(result["image"])
        self.assertTrue(any(v.startswith("script-src") for v in result["violations"]), result)

    def test_pages_cannot_leave_their_origin(self):
        app = self.start_app()
        app.eval("main", "location.href = 'https://example.com/'; return true;")
        app.eval("main", "window.open('https://example.com/', '_blank'); return true;")
        # Navigations are decided in order: once a later one to the page's own origin has
        # loaded, the two above were decided too.
        app.eval("main", "location.href = '/?after-refused'; return true;")

        def arrived():
            try:
                return app.eval("main", "return location.search") == "?after-refused"
            except RuntimeError:
                return False  # the page was between documents
        wait_until(arrived, what="the later navigation")
        self.assertEqual(app.eval("main", "return location.origin"), "lumacrest://localhost")
        self.assertEqual(sorted(app.windows()), ["capture", "floating", "main"])
        # No other site's document gets into a frame either: the policy refuses the frame, which
        # keeps its empty document of this origin. (So no page of another origin ever runs here,
        # and whether the bridge would reach one cannot be seen from the app.)
        framed = app.eval("main", """
            const frame = document.createElement("iframe");
            const refused = [];
            // Both the refusal (an event) and the frame's load, or 5 s at most.
            const settled = new Promise((r) => {
                let loaded = false;
                const done = () => loaded && refused.length && r();
                document.addEventListener("securitypolicyviolation", (e) => {
                    refused.push(e.violatedDirective + " " + e.blockedURI);
                    done();
                });
                frame.addEventListener("load", () => { loaded = true; done(); }, { once: true });
                setTimeout(r, 5000);
            });
            frame.src = "https://example.com/";
            document.body.appendChild(frame);
            await settled;
            let shows;
            try { shows = frame.contentWindow.location.href; } catch (e) { shows = "a document of another origin"; }
            return { refused, shows };""")
        self.assertEqual(framed, {"refused": ["frame-src https://example.com"], "shows": "about:blank"})


class LocalStorage(AppTestCase):
    def test_shared_between_windows_and_kept_across_restarts(self):
        first = self.start_app()
        first.eval("main", "localStorage.setItem('lumacrest_probe', 'from-main'); return true;")
        for label in ("capture", "floating"):
            self.assertEqual(first.eval(label, "return localStorage.getItem('lumacrest_probe')"), "from-main")
        home = first.home
        first.quit_from("main")
        self.assertEqual(first.wait_exit(), 0)
        second = self.start_app(home=home)
        for label in ("main", "capture", "floating"):
            self.assertEqual(second.eval(label, "return localStorage.getItem('lumacrest_probe')"), "from-main")


class MemoryRelease(AppTestCase):
    def test_the_release_collects_the_garbage_of_every_window_at_once(self):
        app = self.start_app()
        # Unreachable objects in two windows' pages, each watched through a weak reference (kept
        # alive only until its task ends, so the release comes in a later one).
        for label in ("main", "floating"):
            app.eval(label, "window.__probe = new WeakRef({ data: new Array(100000).fill(7) }); return true;")
        self.assertEqual(app.eval("main", "return typeof window.__LUMACREST_RELEASE_MEMORY__"), "function")
        app.eval("main", "window.__LUMACREST_RELEASE_MEMORY__(); return true;")
        for label in ("main", "floating"):
            self.assertIs(app.eval(label, "return window.__probe.deref() === undefined;"), True, label)

    def test_the_release_lets_go_of_pictures_that_left_the_page(self):
        def anonymous_mib(pids):
            """Anonymous pages: what other processes map does not change them."""
            total = 0
            for pid in pids:
                with open(f"/proc/{pid}/smaps_rollup") as f:
                    total += sum(int(line.split()[1]) for line in f if line.startswith("Anonymous:"))
            return total / 1024

        app = self.start_app()
        pids = child_processes(app, "WebKitWebProces")
        app.eval("main", "window.__LUMACREST_RELEASE_MEMORY__(); return true;")
        time.sleep(2)
        before = anonymous_mib(pids)
        # Sixteen pictures of noise (800 x 800, some 2.5 MB of PNG each), shown, then taken off
        # the page with every reference to them: about 130 MB while they are shown.
        app.eval("main", """
            const canvas = document.createElement("canvas"); canvas.width = 800; canvas.height = 800;
            const ctx = canvas.getContext("2d");
            const shelf = document.createElement("div"); document.body.appendChild(shelf);
            for (let i = 0; i < 16; i++) {
              const noise = ctx.createImageData(800, 800);
              let seed = i * 7919 + 1;
              for (let k = 0; k < noise.data.length; k++) {
                seed = (seed * 1103515245 + 12345) >>> 0;
                noise.data[k] = k % 4 === 3 ? 255 : seed >>> 24;
              }
              ctx.putImageData(noise, 0, 0);
              const img = new Image(); img.src = canvas.toDataURL("image/png"); await img.decode();
              img.style.width = "400px"; shelf.appendChild(img);
            }
            await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
            shelf.remove();
            return true;""")
        shown = anonymous_mib(pids)
        self.assertGreater(shown - before, 80, "the pictures were not held at all: the test shows nothing")
        app.eval("main", "window.__LUMACREST_RELEASE_MEMORY__(); return true;")
        # Given back within a few seconds; a collection and malloc_trim alone left some 80 MB.
        try:
            wait_until(lambda: anonymous_mib(pids) - before < 40, timeout=10, interval=0.5, what="memory back")
        except AssertionError:
            self.fail(f"{anonymous_mib(pids) - before:.0f} MB still held ({before:.0f} before, {shown:.0f} shown)")

    def test_the_web_processes_give_freed_blocks_back_and_a_users_allocator_setting_is_kept(self):
        def allocator_settings(pid):
            with open(f"/proc/{pid}/environ", "rb") as f:
                pairs = (item.decode().split("=", 1) for item in f.read().split(b"\0") if b"=" in item)
                return {k: v for k, v in pairs if k.startswith("MALLOC_")}

        fixed = {"MALLOC_MMAP_THRESHOLD_": "1048576", "MALLOC_TRIM_THRESHOLD_": "1048576"}
        users = {"MALLOC_MMAP_THRESHOLD_": "65536"}
        for given, expected in (({}, fixed), (users, {**fixed, **users})):
            with self.subTest(given=given):
                app = self.start_app(extra_env=given)
                try:
                    for prefix in ("WebKitWebProces", "WebKitNetworkPr"):
                        pids = child_processes(app, prefix)
                        self.assertTrue(pids, prefix)
                        for pid in pids:
                            self.assertEqual(allocator_settings(pid), expected, prefix)
                finally:
                    app.stop()  # before the next start, which would hand over to this one

if __name__ == "__main__":
    unittest.main()
