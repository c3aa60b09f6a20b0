import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { animationsDone, assertColor, bridgeCalls, cssColor, openPage, useServerAndBrowser } from "./browser.mjs";

const suite = useServerAndBrowser();

async function openOverlay(options = {}) {
  const opened = await openPage(suite.browser, suite.server.url, "/capture", { label: "capture", ...options });
  await opened.page.getByText(options.lang === "es" ? "Arrastra para seleccionar" : "Drag to select").waitFor();
  // The event subscription resolves asynchronously after mount.
  await opened.page.waitForFunction(() => window.__bridgeListenerCount("capture-overlay-open") === 1);
  return opened;
}

async function box(locator) {
  const b = await locator.boundingBox();
  assert.ok(b, "element is not rendered");
  return b;
}

// The page's bridge calls once it has made at least `count` of them.
async function callsOnceSent(page, count = 1) {
  await page.waitForFunction((n) => window.__bridgeCalls.length >= n, count);
  return bridgeCalls(page);
}

describe("capture overlay", () => {
  it("sends a drag at device pixel ratio 1.5 in device pixels and labels it in CSS pixels", async () => {
    const { context, page, problems } = await openOverlay({ deviceScaleFactor: 1.5 });
    await page.mouse.move(10, 20);
    await page.mouse.down();
    await page.mouse.move(60, 45, { steps: 3 });
    await page.mouse.move(110, 70, { steps: 3 });

    const rect = await box(page.getByTestId("selection-rect"));
    assert.deepEqual(rect, { x: 10, y: 20, width: 100, height: 50 });
    const label = page.getByTestId("size-label");
    assert.equal(await label.textContent(), "100 × 50");
    const labelBox = await box(label);
    assert.ok(Math.abs(labelBox.x + labelBox.width / 2 - 60) < 0.5, "label centred over the rectangle");
    assert.equal(labelBox.y, 20 - 22);
    assert.deepEqual(await bridgeCalls(page), []);

    await page.mouse.up();
    assert.equal(await page.getByTestId("selection-rect").count(), 0);
    // The region goes out on release.
    assert.deepEqual(await callsOnceSent(page), [{ command: "capture_region", args: { x: 15, y: 30, w: 150, h: 75 } }]);
    // The hint and the Cancel button stay until the native side hides the window.
    assert.ok(await page.getByText("Drag to select").isVisible());
    assert.ok(await page.getByRole("button", { name: "Cancel" }).isVisible());
    assert.deepEqual(problems, []);
    await context.close();
  });

  it("sends nothing for a drag of 10 device pixels and sends 11", async () => {
    const { context, page } = await openOverlay({ deviceScaleFactor: 1 });
    await page.mouse.move(100, 100);
    await page.mouse.down();
    await page.mouse.move(110, 200);
    await page.mouse.up();
    await page.mouse.move(100, 100);
    await page.mouse.down();
    await page.mouse.move(111, 111);
    await page.mouse.up();
    // Whatever the first drag had sent would come before this one.
    assert.deepEqual(await callsOnceSent(page), [{ command: "capture_region", args: { x: 100, y: 100, w: 11, h: 11 } }]);
    await context.close();
  });

  it("cancels on Escape during a drag, and the next capture-overlay-open clears the rectangle", async () => {
    const { context, page } = await openOverlay();
    await page.mouse.move(50, 50);
    await page.mouse.down();
    await page.mouse.move(250, 200, { steps: 4 });
    await page.keyboard.press("Escape");
    assert.deepEqual(await bridgeCalls(page), [{ command: "cancel_capture", args: {} }]);
    assert.equal(await page.getByTestId("selection-rect").count(), 1, "the drag goes on until the overlay is reset");

    await page.evaluate(() => window.__emitBridgeEvent("capture-overlay-open", null));
    await page.getByTestId("selection-rect").waitFor({ state: "detached" });
    await page.mouse.up();
    assert.deepEqual(await bridgeCalls(page), [{ command: "cancel_capture", args: {} }]);
    await context.close();
  });

  it("the Cancel button only cancels", async () => {
    const { context, page } = await openOverlay({ lang: "es" });
    await page.getByRole("button", { name: "Cancelar" }).click();
    assert.deepEqual(await bridgeCalls(page), [{ command: "cancel_capture", args: {} }]);
    await context.close();
  });

  it("places the hint and the Cancel button and draws nothing else", async () => {
    const { context, page, problems } = await openOverlay();
    const viewport = page.viewportSize();
    const hint = await box(page.getByText("Drag to select").locator(".."));
    assert.equal(hint.y, 16);
    assert.ok(Math.abs(hint.x + hint.width / 2 - viewport.width / 2) < 0.5);
    const cancel = await box(page.getByRole("button", { name: "Cancel" }));
    assert.equal(viewport.height - (cancel.y + cancel.height), 24);
    assert.ok(Math.abs(cancel.x + cancel.width / 2 - viewport.width / 2) < 0.5);

    const root = page.getByTestId("capture-root");
    const hintBox = page.getByText("Drag to select").locator("..");
    const esc = page.getByText("ESC", { exact: true });
    const cancelButton = page.getByRole("button", { name: "Cancel" });
    const style = (locator, ...names) =>
      locator.evaluate((el, n) => Object.fromEntries(n.map((k) => [k, getComputedStyle(el)[k]])), names);

    assertColor(await cssColor(page.locator("html"), "backgroundColor"), [0, 0, 0, 0], "html background");
    assertColor(await cssColor(page.locator("body"), "backgroundColor"), [0, 0, 0, 0], "body background");
    assertColor(await cssColor(root, "backgroundColor"), [0, 0, 0, 0], "root layer background");
    assert.equal((await style(root, "cursor")).cursor, "crosshair");

    assertColor(await cssColor(hintBox, "backgroundColor"), [0, 0, 0, 0.6], "hint background");
    assertColor(await cssColor(hintBox, "color"), [255, 255, 255, 1], "hint text");
    assertColor(await cssColor(esc, "color"), [159, 159, 169, 1], "ESC text");
    const hintLook = await style(
      hintBox,
      ...["backdropFilter", "borderRadius", "fontSize", "lineHeight", "pointerEvents", "userSelect"],
      ...["columnGap", "paddingLeft", "paddingTop"],
    );
    assert.deepEqual(hintLook, {
      backdropFilter: "blur(12px)",
      borderRadius: "8px",
      fontSize: "12px",
      lineHeight: "16px",
      pointerEvents: "none",
      userSelect: "none",
      columnGap: "10px",
      paddingLeft: "16px",
      paddingTop: "8px",
    });
    const bolt = await box(hintBox.locator("svg"));
    assert.deepEqual([bolt.width, bolt.height], [14, 14]);

    assertColor(await cssColor(cancelButton, "backgroundColor"), [0, 0, 0, 0.6], "Cancel background");
    const cancelLook = await style(
      cancelButton,
      ...["backdropFilter", "borderRadius", "fontSize", "transitionDuration", "cursor", "userSelect"],
      ...["paddingLeft", "paddingTop"],
    );
    assert.deepEqual(cancelLook, {
      backdropFilter: "blur(12px)",
      borderRadius: "8px",
      fontSize: "12px",
      transitionDuration: "0.15s",
      cursor: "pointer",
      userSelect: "none",
      paddingLeft: "20px",
      paddingTop: "8px",
    });
    await cancelButton.hover();
    await animationsDone(cancelButton);
    assertColor(await cssColor(cancelButton, "backgroundColor"), [0, 0, 0, 0.7], "Cancel background under the pointer");

    const fontFamily = (await style(page.locator("body"), "fontFamily")).fontFamily;
    assert.match(fontFamily, /^"Inter Variable", "Inter Fallback", Arial, Helvetica, sans-serif$/);
    assert.deepEqual(problems, []);
    await context.close();
  });

  it("draws the rectangle with a white border inside the box and an accent fill", async () => {
    const { context, page } = await openOverlay();
    await page.mouse.move(100, 100);
    await page.mouse.down();
    await page.mouse.move(300, 200);
    const rect = page.getByTestId("selection-rect");
    const look = await rect.evaluate((el) => {
      const s = getComputedStyle(el);
      return { border: s.borderTopWidth, style: s.borderTopStyle, sizing: s.boxSizing };
    });
    assert.deepEqual(look, { border: "2px", style: "solid", sizing: "border-box" });
    assertColor(await cssColor(rect, "borderTopColor"), [255, 255, 255, 0.8], "rectangle border");
    assertColor(await cssColor(rect, "backgroundColor"), [13, 148, 136, 0.1], "rectangle fill");
    await page.mouse.up();
    await context.close();
  });
});
