// Runs a page's in-page harness (window.__harness, see harness-page.ts) in Debian's Chromium
// through Playwright and in WebKitGTK 4.1 (the desktop app's web view) under a private Xvfb.
// The pages are served over http on 127.0.0.1 by a Vite dev server of their own.

import { spawn } from "node:child_process";
import { once } from "node:events";
import { mkdtemp, readFile, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { createServer as createNetServer } from "node:net";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import tailwindcss from "@tailwindcss/vite";
import react from "@vitejs/plugin-react";
import { chromium } from "playwright-core";
import { createServer } from "vite";

const here = dirname(fileURLToPath(import.meta.url));
export const repoRoot = resolve(here, "../../..");

function freePort() {
  return new Promise((resolvePort, reject) => {
    const server = createNetServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolvePort(port));
    });
  });
}

/**
 * Serves the repository's pages. Values put with share(name, value) are served as JSON at
 * /__harness/shared/<name> (the second engine reads the first one's renders from there).
 */
export async function startPageServer() {
  const shared = new Map();
  const port = await freePort();
  const server = await createServer({
    configFile: false,
    root: repoRoot,
    logLevel: "warn",
    clearScreen: false,
    // No HMR socket: nothing may reload a page while its harness runs.
    server: { host: "127.0.0.1", port, strictPort: true, hmr: false, ws: false },
    // No dependency optimisation discovered half-way may reload a page while its harness runs: the
    // ES-module libraries are served as they are, React (CommonJS) is bundled before the first page.
    optimizeDeps: {
      noDiscovery: true,
      include: ["react", "react/jsx-runtime", "react/jsx-dev-runtime", "react-dom", "react-dom/client"],
    },
    // The editor's components run on the pages as they do in the app: JSX and the stylesheet.
    plugins: [
      react(),
      tailwindcss(),
      {
        name: "harness-shared",
        configureServer(dev) {
          dev.middlewares.use("/__harness/shared/", (req, res) => {
            const name = decodeURIComponent((req.url ?? "").replace(/^\//, "").split("?")[0]);
            if (!shared.has(name)) {
              res.statusCode = 404;
              res.end();
              return;
            }
            res.setHeader("content-type", "application/json");
            res.end(JSON.stringify(shared.get(name)));
          });
        },
      },
    ],
  });
  await server.listen();
  return {
    url: (path) => `http://127.0.0.1:${port}/${path.replace(/^\//, "")}`,
    share: (name, value) => shared.set(name, value),
    close: () => server.close(),
  };
}

const chromiumArgs = [
  "--headless",
  "--no-sandbox",
  "--disable-gpu",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--no-first-run",
];

/** Runs the page's harness in Chromium; resolves to its report. */
export async function runInChromium(url, { timeoutMs = 600_000, log = () => {} } = {}) {
  const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: chromiumArgs });
  try {
    const page = await browser.newPage({ viewport: { width: 1280, height: 900 }, deviceScaleFactor: 1 });
    page.on("console", (msg) => log(`[chromium] ${msg.text()}`));
    page.on("pageerror", (error) => log(`[chromium] page error: ${error.message}`));
    page.setDefaultTimeout(timeoutMs);
    await page.goto(url, { waitUntil: "load" });
    let input = {};
    for (;;) {
      const request = await page.evaluate((i) => window.__harness.step(i), input);
      if (request.action === "done") return request.report;
      if (request.action !== "screenshot") throw new Error(`unknown request ${request.action}`);
      const { x, y, width, height } = request.rect;
      const png = await page.screenshot({ clip: { x, y, width, height }, animations: "disabled" });
      input = { screenshot: `data:image/png;base64,${png.toString("base64")}` };
    }
  } finally {
    await browser.close();
  }
}

/** Starts a private Xvfb; resolves to { display, stop }. */
export async function startXvfb() {
  const xvfb = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"], {
    stdio: ["ignore", "ignore", "pipe", "pipe"],
  });
  let text = "";
  const display = await new Promise((resolveDisplay, reject) => {
    xvfb.stdio[3].on("data", (chunk) => {
      text += chunk.toString();
      if (text.includes("\n")) resolveDisplay(`:${text.trim()}`);
    });
    xvfb.once("exit", (code) => reject(new Error(`Xvfb exited with ${code}`)));
  });
  return {
    display,
    stop: async () => {
      if (xvfb.exitCode === null) {
        xvfb.kill("SIGTERM");
        await once(xvfb, "exit");
      }
    },
  };
}

/** Runs the page's harness in a WebKitGTK 4.1 web view on the given X display. */
export async function runInWebKit(url, display, { timeoutS = 600, log = () => {} } = {}) {
  const driver = resolve(here, "webkit_driver.py");
  // Not WEBKIT_DISABLE_DMABUF_RENDERER: without the DMA-BUF renderer WebKitGTK turns hardware
  // acceleration off, and then draws CSS 3D transforms flat, unlike the app on a desktop.
  const env = { ...process.env, DISPLAY: display, NO_AT_BRIDGE: "1" };
  delete env.WEBKIT_DISABLE_DMABUF_RENDERER;
  // The report comes in a file of its own: the page's console messages share standard output.
  const folder = await mkdtemp(join(tmpdir(), "webkit-report-"));
  const reportFile = join(folder, "report.json");
  const child = spawn("dbus-run-session", ["--", "/usr/bin/python3", driver, url, String(timeoutS), reportFile], {
    env,
    stdio: ["ignore", "pipe", "pipe"],
  });
  const logLines = (chunk) => {
    for (const line of chunk.toString().split("\n")) if (line.trim()) log(`[webkit] ${line}`);
  };
  child.stdout.on("data", logLines);
  child.stderr.on("data", logLines);
  const [code] = await once(child, "exit");
  let report = null;
  try {
    report = JSON.parse(await readFile(reportFile, "utf8"));
  } catch (error) {
    if (error.code !== "ENOENT") throw error;
  } finally {
    await rm(folder, { recursive: true, force: true });
  }
  if (!report) throw new Error(`the WebKit driver gave no report (exit code ${code})`);
  return report;
}
