// Screenshots of the two small pages over a stand-in desktop, kept as test artefacts for a person
// to look at: the overlay with a drag in progress, the bubble closed and open, in both languages.
import assert from "node:assert/strict";
import { mkdir } from "node:fs/promises";
import { join, resolve } from "node:path";
import { before, describe, it } from "node:test";
import { animationsDone, openPage, useServerAndBrowser } from "./browser.mjs";

const shotsDir = resolve(import.meta.dirname, "../../../test-artifacts/screenshots");

const suite = useServerAndBrowser();
before(() => mkdir(shotsDir, { recursive: true }));

const texts = {
  en: { hint: "Drag to select", open: "Open" },
  es: { hint: "Arrastra para seleccionar", open: "Abrir" },
};

async function appFrame(page) {
  await page.waitForFunction(() => document.getElementById("app")?.contentDocument?.getElementById("root")?.childElementCount > 0);
  const frame = page.frames().find((f) => f !== page.mainFrame());
  assert.ok(frame, "the app frame is missing");
  await frame.evaluate(() => document.fonts.ready);
  return frame;
}

for (const lang of ["en", "es"]) {
  describe(`screenshots (${lang})`, () => {
    it("overlay with a drag in progress", async () => {
      const { context, page, problems } = await openPage(suite.browser, suite.server.url, "/__e2e/desktop.html?page=/capture", {
        label: "capture",
        lang,
        deviceScaleFactor: 1.5,
        viewport: { width: 800, height: 500 },
      });
      const frame = await appFrame(page);
      await frame.getByText(texts[lang].hint).waitFor();
      await page.mouse.move(120, 110);
      await page.mouse.down();
      await page.mouse.move(300, 200, { steps: 4 });
      await page.mouse.move(471, 333, { steps: 4 });
      assert.equal(await frame.getByTestId("size-label").textContent(), "351 × 223");
      await page.screenshot({ path: join(shotsDir, `capture-drag-${lang}.png`) });
      await page.mouse.up();
      assert.deepEqual(problems, []);
      await context.close();
    });

    for (const state of ["closed", "open"]) {
      it(`bubble ${state}`, async () => {
        const { context, page, problems } = await openPage(suite.browser, suite.server.url, "/__e2e/desktop.html?page=/floating", {
          label: "floating",
          lang,
          deviceScaleFactor: 2,
          viewport: { width: 280, height: 120 },
          storage: { lumacrest_bg_shortcut: "Ctrl + Shift + F12" },
        });
        const frame = await appFrame(page);
        await frame.getByTestId("bubble").waitFor();
        if (state === "open") {
          await page.mouse.move(140, 60);
          await frame.getByRole("button", { name: texts[lang].open }).waitFor();
          // Rest the pointer on the pill's free edge so no button shows its hover state.
          await page.mouse.move(26, 60);
        }
        await animationsDone(frame);
        await page.screenshot({ path: join(shotsDir, `bubble-${state}-${lang}.png`) });
        assert.deepEqual(problems, []);
        await context.close();
      });
    }
  });
}
