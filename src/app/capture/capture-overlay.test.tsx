import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge, type FakeBridge } from "../../../tests/pages/unit/fake-bridge";
import { RootLayout } from "../components/root-layout";
import { CaptureOverlay } from "./capture-overlay";

let bridge: FakeBridge;
const originalRatio = window.devicePixelRatio;

function setRatio(ratio: number | undefined) {
  Object.defineProperty(window, "devicePixelRatio", { configurable: true, value: ratio });
}

function renderOverlay() {
  const view = render(
    <RootLayout>
      <CaptureOverlay />
    </RootLayout>,
  );
  return { ...view, root: screen.getByTestId("capture-root") };
}

function drag(root: HTMLElement, from: [number, number], to: [number, number], release = true) {
  fireEvent.mouseDown(root, { clientX: from[0], clientY: from[1] });
  fireEvent.mouseMove(root, { clientX: (from[0] + to[0]) / 2, clientY: (from[1] + to[1]) / 2 });
  fireEvent.mouseMove(root, { clientX: to[0], clientY: to[1] });
  if (release) fireEvent.mouseUp(root, { clientX: to[0], clientY: to[1] });
}

const sent = (expected: unknown) => vi.waitFor(() => expect(bridge.calls).toEqual(expected));

// The bridge resolves on a microtask; let subscriptions settle.
const settle = () => act(() => Promise.resolve());

beforeEach(() => {
  localStorage.clear();
  bridge = installFakeBridge("capture");
  setRatio(1);
});
afterEach(() => {
  cleanup();
  bridge.uninstall();
  setRatio(originalRatio);
});

describe("CaptureOverlay", () => {
  it("sends the dragged region in device pixels and labels it in CSS pixels", async () => {
    setRatio(1.5);
    const { root } = renderOverlay();
    drag(root, [10, 20], [110, 70], false);
    expect(screen.getByTestId("size-label")).toHaveTextContent("100 × 50");
    const rect = screen.getByTestId("selection-rect");
    expect(rect.style.left).toBe("10px");
    expect(rect.style.top).toBe("20px");
    expect(rect.style.width).toBe("100px");
    expect(rect.style.height).toBe("50px");
    expect(screen.getByTestId("size-label").style.left).toBe("60px");
    expect(screen.getByTestId("size-label").style.top).toBe("-2px");

    fireEvent.mouseUp(root);
    expect(screen.queryByTestId("selection-rect")).toBeNull();
    // At once: the picture does not depend on what the page draws next.
    expect(bridge.calls).toEqual([{ command: "capture_region", args: { x: 15, y: 30, w: 150, h: 75 } }]);
  });

  it("sends the same region for a drag in the opposite direction", async () => {
    setRatio(1.5);
    const { root } = renderOverlay();
    drag(root, [110, 70], [10, 20]);
    await sent([{ command: "capture_region", args: { x: 15, y: 30, w: 150, h: 75 } }]);
  });

  it.each([
    ["a plain click", [50, 50], [50, 50], 1],
    ["10 device pixels wide", [0, 0], [10, 100], 1],
    ["10 device pixels high", [0, 0], [100, 10], 1],
    ["10 device pixels at ratio 2", [0, 0], [5, 5], 2],
  ] as const)("sends nothing for %s", async (_what, from, to, ratio) => {
    setRatio(ratio);
    const { root } = renderOverlay();
    drag(root, [from[0], from[1]], [to[0], to[1]]);
    // A capturable drag afterwards: whatever the small one sent would be ahead of it.
    drag(root, [0, 0], [50, 50]);
    await sent([{ command: "capture_region", args: { x: 0, y: 0, w: 50 * ratio, h: 50 * ratio } }]);
  });

  it("sends 11 × 11 and falls back to ratio 1 when the page reports none", async () => {
    setRatio(0);
    const { root } = renderOverlay();
    drag(root, [3, 4], [14, 15]);
    await sent([{ command: "capture_region", args: { x: 3, y: 4, w: 11, h: 11 } }]);
  });

  it("ignores moves and releases without a press", () => {
    const { root } = renderOverlay();
    fireEvent.mouseMove(root, { clientX: 100, clientY: 100 });
    fireEvent.mouseUp(root, { clientX: 100, clientY: 100 });
    expect(screen.queryByTestId("selection-rect")).toBeNull();
    expect(bridge.calls).toEqual([]);
  });

  it("pressing the Cancel button only cancels", () => {
    renderOverlay();
    const cancel = screen.getByRole("button", { name: "Cancel" });
    fireEvent.mouseDown(cancel, { clientX: 400, clientY: 570 });
    fireEvent.mouseUp(cancel, { clientX: 400, clientY: 570 });
    fireEvent.click(cancel);
    expect(bridge.commands()).toEqual(["cancel_capture"]);
  });

  it("cancels on Escape anywhere, keeping a drag in progress until the overlay opens again", async () => {
    const { root } = renderOverlay();
    await settle();
    drag(root, [10, 10], [200, 120], false);
    fireEvent.keyDown(document.body, { key: "Escape" });
    expect(bridge.commands()).toEqual(["cancel_capture"]);
    expect(screen.getByTestId("selection-rect")).toBeInTheDocument();

    act(() => bridge.emit("capture-overlay-open"));
    expect(screen.queryByTestId("selection-rect")).toBeNull();
    // The stale drag is gone: releasing now sends nothing.
    fireEvent.mouseUp(root, { clientX: 200, clientY: 120 });
    expect(bridge.commands()).toEqual(["cancel_capture"]);
  });

  it("does not cancel on other keys", () => {
    renderOverlay();
    fireEvent.keyDown(document.body, { key: "Enter" });
    fireEvent.keyDown(document.body, { key: "a" });
    expect(bridge.calls).toEqual([]);
  });

  it("shows its texts in the stored language", () => {
    localStorage.setItem("lumacrest_lang", "es");
    renderOverlay();
    expect(screen.getByText("Arrastra para seleccionar")).toBeInTheDocument();
    expect(screen.getByText("ESC")).toBeInTheDocument();
    expect(screen.getByText("para cancelar")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Cancelar" })).toBeInTheDocument();
  });

  it("makes the document transparent while mounted and stops listening when unmounted", async () => {
    document.documentElement.style.background = "red";
    document.body.style.background = "";
    const { unmount } = renderOverlay();
    await settle();
    expect(document.documentElement.style.background).toBe("transparent");
    expect(document.body.style.background).toBe("transparent");
    expect(bridge.listenerCount("capture-overlay-open")).toBe(1);

    unmount();
    expect(document.documentElement.style.background).toBe("red");
    expect(document.body.style.background).toBe("");
    expect(bridge.listenerCount("capture-overlay-open")).toBe(0);
    fireEvent.keyDown(document.body, { key: "Escape" });
    expect(bridge.calls).toEqual([]);
    document.documentElement.style.background = "";
  });

  it("stops listening even when unmounted before the subscription resolved", async () => {
    const { unmount } = renderOverlay();
    unmount();
    await settle();
    expect(bridge.listenerCount("capture-overlay-open")).toBe(0);
  });
});
