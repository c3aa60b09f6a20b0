"""Text recognition of the code snippet panel against Debian's tesseract command line.

Both read the same fixtures (known source code and prose rendered in a monospaced font) in the
same run. Printed per fixture: character error rate of each, and the time from opening the panel
(the click on its tool) to the result shown, beside the command line's wall time for the same
picture, with every core and with one thread. The app keeps one worker from the first picture
on: the session's first recognition (worker start and model load included) is shown apart, and
the app's time per fixture is the median of the later ones. Goals: the app's error rate no worse
than the command line's; from the second picture on at most 2 x the one-thread command line."""

import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "integration"))

import harness  # noqa: E402
from harness import wait_until  # noqa: E402
from test_editor_tools import CODE, CODE_PANEL, PROSE, EditorToolsTest, edit_distance  # noqa: E402

SCREEN_CODE = "\n".join([
    "import { readFile } from 'node:fs/promises';",
    "",
    "export async function loadConfig(path) {",
    "  const text = await readFile(path, 'utf8');",
    "  const config = JSON.parse(text);",
    "  if (!config.name) {",
    "    throw new Error('missing name in ' + path);",
    "  }",
    "  return { ...config, loadedAt: Date.now() };",
    "}",
    "",
    "export function mergeConfigs(base, override) {",
    "  const result = { ...base };",
    "  for (const [key, value] of Object.entries(override)) {",
    "    result[key] = value ?? base[key];",
    "  }",
    "  return result;",
    "}",
    "",
    "const retries = 3;",
    "for (let attempt = 1; attempt <= retries; attempt++) {",
    "  console.log(`attempt ${attempt} of ${retries}`);",
    "}",
])

ROUNDS = 3


def normalise(text):
    return "\n".join(line.strip() for line in text.splitlines() if line.strip())


def cer(read, truth):
    truth = normalise(truth)
    return edit_distance(normalise(read), truth) / len(truth)


def render_screen(path, text):
    # A full 1920 x 1080 screen with the code at the top left, as a screenshot of an editor.
    subprocess.run(["convert", "-size", "1920x1080", "xc:white", "-font", "DejaVu-Sans-Mono", "-pointsize", "20",
                    "-fill", "#1e1e1e", "-annotate", "+60+60", text, path], check=True)


def command_line(path, threads=None):
    env = dict(os.environ)
    if threads:
        env["OMP_THREAD_LIMIT"] = str(threads)
    start = time.perf_counter()
    out = subprocess.run(["tesseract", path, "-", "-l", "eng"], capture_output=True, text=True, check=True,
                         env=env).stdout
    return out, time.perf_counter() - start


class Bench(EditorToolsTest):
    """Reuses the real-app set-up of the editor tests: one app, pictures pasted, tools clicked."""

    def time_panel(self, name):
        self.click('[data-tool="canvas"]')
        self.paste_picture("quadrants")  # a different picture first, so the paste is seen to land
        self.paste_picture(name)
        self.click('[data-tool="canvas"]')
        # Timestamps come from the page: the press on the tool and the first result shown.
        self.js("""
window.__ocrBench = {};
const button = document.querySelector('[data-tool=codesnippet]');
button.addEventListener('mousedown', () => { window.__ocrBench.open = performance.now(); }, { once: true });
const seen = () => document.querySelector('[data-testid=code-result], [data-testid=code-no-code], [data-testid=code-error]');
new MutationObserver((_, observer) => {
  if (window.__ocrBench.open !== undefined && seen()) { window.__ocrBench.done = performance.now(); observer.disconnect(); }
}).observe(document.body, { childList: true, subtree: true });
return true;""")
        self.click('[data-tool="codesnippet"]')
        times = wait_until(lambda: (lambda b: b if b and "done" in b else None)(self.js("return window.__ocrBench;")),
                           300, what="recognition")
        self.click(CODE_PANEL + "text=Text")
        wait_until(lambda: self.visible('[data-testid="code-text"]') or self.visible('[data-testid="code-no-text"]'), 10)
        text = self.text_of('[data-testid="code-text"]') or ""
        self.click(CODE_PANEL + "text=Code")
        return text, (times["done"] - times["open"]) / 1000

    def test_bench(self):
        work = tempfile.mkdtemp(prefix="lumacrest-ocr-bench-")
        cases = {"code": CODE, "prose": PROSE}
        screen = os.path.join(work, "screen.png")
        render_screen(screen, SCREEN_CODE)
        self.pictures["screen"] = screen
        cases["screen"] = SCREEN_CODE
        print(f"\nrecognition: {'offline' if self.offline else 'network present'}; {ROUNDS} rounds, median time")
        print(f"{'fixture':10} {'app CER':>8} {'cli CER':>8} {'app s':>7} {'cli s':>7} {'ratio':>6}"
              f" {'cli-1t s':>9} {'ratio-1t':>9}")
        first_picture = None
        for name, truth in cases.items():
            app_runs = [self.time_panel(name) for _ in range(ROUNDS)]
            if first_picture is None:
                first_picture = app_runs.pop(0)[1]  # the worker starts with it
            cli_runs = [command_line(self.pictures[name]) for _ in range(ROUNDS)]
            single_runs = [command_line(self.pictures[name], threads=1) for _ in range(ROUNDS)]
            app_time = statistics.median(t for _, t in app_runs)
            cli_time = statistics.median(t for _, t in cli_runs)
            single_time = statistics.median(t for _, t in single_runs)
            app_cer, cli_cer = cer(app_runs[-1][0], truth), cer(cli_runs[-1][0], truth)
            print(f"{name:10} {app_cer:8.4f} {cli_cer:8.4f} {app_time:7.2f} {cli_time:7.2f} {app_time / cli_time:6.2f}"
                  f" {single_time:9.2f} {app_time / single_time:9.2f}")
        print(f"the session's first recognition (worker started for it): {first_picture:.2f} s")
        print("goals: app CER <= cli CER; from the second picture on, ratio-1t <= 2")

if __name__ == "__main__":
    import unittest

    unittest.main(argv=[sys.argv[0], "Bench.test_bench"], verbosity=1)
