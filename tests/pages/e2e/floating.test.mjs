import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { animationsDone, assertColor, bridgeCalls, cssColor, openPage, useServerAndBrowser } from "./browser.mjs";

const suite = useServerAndBrowser();

// The floating window is 280 x 120 logical pixels.
const windowSize = { width: 280, height: 120 };

async function openBubble(options = {}) {
  const { fakeClock, ...rest } = options;
  const beforeLoad = fakeClock ? (p) => p.clock.install() : undefined;
  const opened = await openPage(suite.browser, suite.server.url, "/floating", { label: "floating", viewport: windowSize, beforeLoad, ...rest });
  await opened.page.getByTestId("bubble").waitFor();
  // A fake clock flows with real time until paused; from here on only runFor moves it.
  if (fakeClock) await opened.page.clock.pauseAt(Date.now() + 1000);
  const group = opened.page.getByTestId("bubble").locator("..");
  const isOpen = async () => (await group.getAttribute("data-expanded")) === "true";
  return { ...opened, group, isOpen, bubble: opened.page.getByTestId("bubble") };
}

async function box(locator) {
  const b = await locator.boundingBox();
  assert.ok(b, "element is not rendered");
  return b;
}

/** Waits for the CSS transitions the last input started to end (the open face's delay included). */
const settleTransitions = (page) => animationsDone(page);

describe("floating bubble", () => {
  it("is a 56 px bubble in the middle of the window that opens into a 236 x 64 pill with its label at the bottom edge", async () => {
    const { context, page, bubble, isOpen, problems } = await openBubble();
    const closed = await box(bubble);
    assert.deepEqual(closed, { x: (280 - 56) / 2, y: (120 - 56) / 2, width: 56, height: 56 });
    assert.equal(await isOpen(), false);
    const label = page.getByTestId("shortcut-label");
    assert.equal(await label.evaluate((el) => getComputedStyle(el).opacity), "0");

    await page.mouse.move(140, 60);
    assert.equal(await isOpen(), true);
    await settleTransitions(page);
    const open = await box(bubble);
    assert.deepEqual(open, { x: (280 - 236) / 2, y: (120 - 64) / 2, width: 236, height: 64 });
    assert.equal(await label.evaluate((el) => getComputedStyle(el).opacity), "1");
    const labelBox = await box(label);
    assert.equal(labelBox.y + labelBox.height, 120 - 28 + 28, "label bottom sits 28 px below the pill, at the window's edge");
    assert.ok(Math.abs(labelBox.x + labelBox.width / 2 - 140) < 0.5);
    assert.equal(await label.textContent(), "No shortcut set");

    assertColor(await cssColor(bubble, "backgroundColor"), [24, 24, 27, 0.9], "pill background");
    assertColor(await cssColor(bubble, "borderTopColor"), [63, 63, 70, 0.6], "pill border");
    const pill = await bubble.evaluate((el) => {
      const s = getComputedStyle(el);
      return { radius: s.borderRadius, blur: s.backdropFilter, padding: [s.paddingLeft, s.paddingRight], cursor: s.cursor };
    });
    assert.deepEqual(pill, { radius: "16px", blur: "blur(12px)", padding: ["8px", "8px"], cursor: "move" });
    for (const name of ["Screen", "Selection", "Open"]) {
      const b = await box(page.getByRole("button", { name }));
      assert.ok(b.width >= 64, `${name} is at least 64 px wide`);
    }
    assert.deepEqual(problems, []);
    await context.close();
  });

  it("closes 140 ms after the pointer left, and stays open when it comes back in time", async () => {
    const { context, page, isOpen } = await openBubble({ fakeClock: true });
    await page.mouse.move(140, 60);
    assert.equal(await isOpen(), true);

    // Down into the label's area: the label ignores the pointer, so this leaves the group.
    await page.mouse.move(140, 112);
    await page.clock.runFor(139);
    assert.equal(await isOpen(), true);
    await page.clock.runFor(1);
    assert.equal(await isOpen(), false);

    await page.mouse.move(140, 60);
    await page.mouse.move(5, 5);
    await page.clock.runFor(100);
    await page.mouse.move(140, 60);
    await page.clock.runFor(1000);
    assert.equal(await isOpen(), true);
    await context.close();
  });

  it("opens when tabbing into the buttons and closes 140 ms after focus left", async () => {
    const { context, page, isOpen } = await openBubble({ fakeClock: true });
    await page.keyboard.press("Tab");
    assert.equal(await page.evaluate(() => document.activeElement?.getAttribute("role")), "button");
    assert.equal(await isOpen(), true);
    await page.keyboard.press("Tab");
    await page.keyboard.press("Tab");
    await page.clock.runFor(500);
    assert.equal(await isOpen(), true);
    assert.equal(await page.evaluate(() => document.activeElement?.textContent), "Selection");
    await page.evaluate(() => document.activeElement.blur());
    await page.clock.runFor(139);
    assert.equal(await isOpen(), true);
    await page.clock.runFor(1);
    assert.equal(await isOpen(), false);
    await context.close();
  });

  it("buttons call their commands and never move the window; the free area and the closed bubble do", async () => {
    const { context, page, bubble } = await openBubble();
    await bubble.click({ position: { x: 28, y: 28 } });
    assert.deepEqual(await bridgeCalls(page), [{ command: "window.start_dragging", args: {} }]);

    await page.mouse.move(140, 60);
    await settleTransitions(page);
    for (const name of ["Screen", "Selection", "Open"]) await page.getByRole("button", { name }).click();
    // The pill's free area: inside its left padding, beside the first button.
    const pill = await box(bubble);
    await page.mouse.move(pill.x + 4, pill.y + pill.height / 2);
    await page.mouse.down();
    await page.mouse.up();
    assert.deepEqual(
      (await bridgeCalls(page)).map((c) => c.command),
      ["window.start_dragging", "capture_fullscreen", "start_capture", "show_app", "window.start_dragging"],
    );
    await context.close();
  });

  it("starts a window drag with Enter or Space on the focused bubble only", async () => {
    const { context, page, bubble } = await openBubble();
    await bubble.focus();
    await page.keyboard.press("Enter");
    await page.keyboard.press(" ");
    await page.getByRole("button", { name: "Open" }).focus();
    await page.keyboard.press("Enter");
    assert.deepEqual(
      (await bridgeCalls(page)).map((c) => c.command),
      ["window.start_dragging", "window.start_dragging", "show_app"],
    );
    await context.close();
  });

  it("shows the stored shortcut and follows changes made by another window", async () => {
    const { context, page } = await openBubble({ storage: { lumacrest_shortcut: "Ctrl+Alt+S" } });
    const label = page.getByTestId("shortcut-label");
    assert.equal(await label.textContent(), "Ctrl+Alt+S");

    // Another page of the same origin (the main window) stores the background shortcut.
    const main = await context.newPage();
    await main.goto(suite.server.url + "/__e2e/desktop.html");
    await main.evaluate(() => localStorage.setItem("lumacrest_bg_shortcut", "Ctrl + Shift + F12"));
    await page.waitForFunction(
      () => document.querySelector("[data-testid=shortcut-label]")?.textContent === "Ctrl + Shift + F12",
    );
    await main.evaluate(() => localStorage.setItem("lumacrest_bg_shortcut", ""));
    await page.waitForFunction(() => document.querySelector("[data-testid=shortcut-label]")?.textContent === "Ctrl+Alt+S");
    await context.close();
  });
});
