import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { assertColor, cssColor, openPage, useServerAndBrowser } from "./browser.mjs";

const suite = useServerAndBrowser();

describe("root layout and theme", () => {
  it("serves every page with the shared head, and the provider sets the stored language", async () => {
    for (const path of ["/", "/capture", "/floating"]) {
      const raw = await (await fetch(suite.server.url + path)).text();
      assert.match(raw, /<html lang="es"/, `${path}: static language attribute`);
      const { context, page, problems } = await openPage(suite.browser, suite.server.url, path, { lang: "es" });
      await page.waitForFunction(() => document.getElementById("root")?.childElementCount > 0);
      const head = await page.evaluate(() => ({
        lang: document.documentElement.lang,
        title: document.title,
        description: document.querySelector('meta[name="description"]')?.getAttribute("content"),
        viewport: document.querySelector('meta[name="viewport"]')?.getAttribute("content"),
        icon: [...document.querySelectorAll('link[rel="icon"]')].map((l) => [l.getAttribute("href"), l.getAttribute("sizes"), l.type]),
        preloads: [...document.querySelectorAll('link[rel="preload"][as="font"]')].length,
      }));
      assert.deepEqual(head, {
        lang: "es",
        title: "LumaCrest",
        description: "Captura, edita y lleva tus capturas a otro nivel",
        viewport: "width=device-width, initial-scale=1",
        icon: [["/favicon.ico", "256x256", "image/x-icon"]],
        preloads: 2,
      });
      assert.deepEqual(problems, [], path);
      await context.close();
    }
  });

  it("starts in English without a stored language and stores it", async () => {
    const { context, page } = await openPage(suite.browser, suite.server.url, "/");
    await page.waitForFunction(() => document.documentElement.lang === "en");
    assert.equal(await page.evaluate(() => localStorage.getItem("lumacrest_lang")), "en");
    await context.close();
  });

  it("switches the page colours with the dark class and gives code the mono family", async () => {
    const { context, page } = await openPage(suite.browser, suite.server.url, "/");
    const body = page.locator("body");
    assertColor(await cssColor(body, "backgroundColor"), [250, 250, 249, 1], "light background");
    assertColor(await cssColor(body, "color"), [24, 24, 27, 1], "light text");
    await page.evaluate(() => document.documentElement.classList.add("dark"));
    assertColor(await cssColor(body, "backgroundColor"), [9, 9, 11, 1], "dark background");
    assertColor(await cssColor(body, "color"), [250, 250, 250, 1], "dark text");

    const fonts = await page.evaluate(async () => {
      const code = document.createElement("code");
      code.textContent = "const x = 1;";
      document.body.append(code);
      await document.fonts.ready;
      return {
        code: getComputedStyle(code).fontFamily,
        loaded: [...document.fonts].filter((f) => f.status === "loaded").map((f) => f.family),
      };
    });
    assert.match(fonts.code, /^"Noto Sans Mono Variable", "Noto Sans Mono Fallback"/);
    assert.ok(fonts.loaded.includes("Inter Variable"), "the sans web font is loaded");
    assert.ok(fonts.loaded.includes("Noto Sans Mono Variable"), "the mono web font is loaded");
    await context.close();
  });

  it("stops transitions and animations when the system asks for reduced motion", async () => {
    for (const [reducedMotion, expected] of [
      ["no-preference", "0.3s"],
      ["reduce", "1e-05s"],
    ]) {
      const { context, page } = await openPage(suite.browser, suite.server.url, "/floating", {
        reducedMotion,
        viewport: { width: 280, height: 120 },
      });
      const bubble = page.getByTestId("bubble");
      await bubble.waitFor();
      assert.equal(await bubble.evaluate((el) => getComputedStyle(el).transitionDuration), expected, reducedMotion);
      const animation = await page.evaluate(() => {
        const el = document.createElement("div");
        el.style.animation = "fadeInUp 0.4s ease-out 0.3s both";
        document.body.append(el);
        const s = getComputedStyle(el);
        return { duration: s.animationDuration, delay: s.animationDelay, name: s.animationName };
      });
      assert.deepEqual(
        animation,
        { duration: reducedMotion === "reduce" ? "1e-05s" : "0.4s", delay: "0.3s", name: "fadeInUp" },
        reducedMotion,
      );
      await context.close();
    }
  });
});
