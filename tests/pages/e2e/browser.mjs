// Chromium through playwright-core, with a stand-in for the desktop shell's page bridge that records
// every call. Pages see window.__LUMACREST__ exactly as in the shell: { label, invoke, listen }.
import { existsSync } from "node:fs";
import { chromium } from "playwright-core";
import { after, before } from "node:test";
import { outDir, startServer } from "./server.mjs";

const executablePath = process.env.CHROMIUM_PATH ?? "/usr/bin/chromium";

export async function launch() {
  if (!existsSync(`${outDir}/capture/index.html`)) {
    throw new Error("the pages are not built: run ./scripts/build-pages.sh first");
  }
  return chromium.launch({
    executablePath,
    headless: true,
    args: [
      "--headless",
      "--no-sandbox",
      "--disable-gpu",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--no-first-run",
    ],
  });
}

function bridgeScript({ label, lang, storage }) {
  // Runs before any page script, in every frame.
  try {
    if (lang) localStorage.setItem("lumacrest_lang", lang);
    for (const [key, value] of Object.entries(storage ?? {})) localStorage.setItem(key, value);
  } catch {}
  const listeners = new Map();
  const calls = [];
  window.__bridgeCalls = calls;
  window.__emitBridgeEvent = (event, payload) => {
    for (const handler of [...(listeners.get(event) ?? [])]) handler(payload);
  };
  window.__bridgeListenerCount = (event) => listeners.get(event)?.size ?? 0;
  window.__LUMACREST__ = {
    label,
    invoke(command, args) {
      calls.push({ command, args: args ?? null });
      return Promise.resolve(null);
    },
    listen(event, handler) {
      const set = listeners.get(event) ?? new Set();
      set.add(handler);
      listeners.set(event, set);
      return Promise.resolve(() => set.delete(handler));
    },
  };
}

/**
 * Opens a fresh context and page with the stand-in bridge. Options: label, lang ("en"/"es"),
 * storage (extra local-storage entries), deviceScaleFactor, viewport.
 */
export async function openPage(browser, baseUrl, path, options = {}) {
  const context = await browser.newContext({
    viewport: options.viewport ?? { width: 800, height: 500 },
    deviceScaleFactor: options.deviceScaleFactor ?? 1,
    reducedMotion: options.reducedMotion ?? "no-preference",
  });
  await context.addInitScript(bridgeScript, {
    label: options.label ?? "main",
    lang: options.lang ?? null,
    storage: options.storage ?? {},
  });
  const page = await context.newPage();
  const problems = [];
  page.on("pageerror", (err) => problems.push(`page error: ${err.message}`));
  page.on("console", (msg) => {
    // Failed requests are reported below with their address.
    if (msg.type() === "error" && !msg.text().startsWith("Failed to load resource")) {
      problems.push(`console error: ${msg.text()}`);
    }
  });
  page.on("response", (response) => {
    // The favicon belongs to the application's icons, not to these pages.
    if (response.status() >= 400 && !response.url().endsWith("/favicon.ico")) {
      problems.push(`HTTP ${response.status()}: ${response.url()}`);
    }
  });
  if (options.beforeLoad) await options.beforeLoad(page);
  await page.goto(baseUrl + path);
  return { context, page, problems };
}

/** The bridge calls recorded in the page's top frame, or in its first child frame when asked. */
export function bridgeCalls(frame) {
  return frame.evaluate(() => window.__bridgeCalls);
}

/**
 * Resolves once every finite CSS transition and animation of the frame's document (or of one
 * element, given a locator) has ended, those still in their delay included. Reading the list
 * brings the styles up to date first, so a transition the last input started is in it.
 */
export function animationsDone(target) {
  return target.evaluate((node) => {
    const root = node instanceof Element ? node : document;
    const finite = root.getAnimations().filter((a) => a.effect?.getComputedTiming().endTime !== Infinity);
    return Promise.all(finite.map((a) => a.finished.catch(() => {}))).then(() => finite.length);
  });
}

/**
 * Computed colours come back in whatever space the stylesheet used (rgb, oklab, ...). This reads
 * them in the page as sRGB bytes plus alpha: [r, g, b, alpha 0..1].
 */
export function cssColor(locator, property) {
  return locator.evaluate((el, prop) => {
    const value = getComputedStyle(el)[prop];
    const alphaMatch = value.match(/\/\s*([\d.]+%?)\s*\)$/) ?? value.match(/^rgba\([^,]+,[^,]+,[^,]+,\s*([\d.]+)\)$/);
    let alpha = 1;
    if (alphaMatch) alpha = alphaMatch[1].endsWith("%") ? parseFloat(alphaMatch[1]) / 100 : parseFloat(alphaMatch[1]);
    const opaque = value
      .replace(/\/\s*[\d.]+%?\s*\)$/, ")")
      .replace(/^rgba\(([^,]+),([^,]+),([^,]+),[^)]*\)$/, "rgb($1,$2,$3)");
    const ctx = new OffscreenCanvas(1, 1).getContext("2d");
    ctx.fillStyle = opaque;
    ctx.fillRect(0, 0, 1, 1);
    const [r, g, b] = ctx.getImageData(0, 0, 1, 1).data;
    return [r, g, b, alpha];
  }, property);
}

/** Asserts a colour read by cssColor, allowing one step of rounding per channel. */
export function assertColor(actual, expected, what) {
  const ok = actual.length === 4 && actual.every((v, i) => Math.abs(v - expected[i]) <= (i < 3 ? 1 : 0.005));
  if (!ok) throw new Error(`${what}: expected ${JSON.stringify(expected)}, got ${JSON.stringify(actual)}`);
}

/**
 * Starts the page server and a browser before the tests of the calling file and stops
 * both after them. The fields are set once the file's first test runs.
 */
export function useServerAndBrowser() {
  const suite = { server: undefined, browser: undefined };
  before(async () => {
    suite.server = await startServer();
    suite.browser = await launch();
  });
  after(async () => {
    await suite.browser?.close();
    await suite.server?.close();
  });
  return suite;
}
