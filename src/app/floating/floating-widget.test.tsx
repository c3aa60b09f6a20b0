import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge, type FakeBridge } from "../../../tests/pages/unit/fake-bridge";
import { RootLayout } from "../components/root-layout";
import { COLLAPSE_DELAY_MS, FloatingWidget } from "./floating-widget";
import { readShortcutLabel } from "./shortcut-label";

let bridge: FakeBridge;

function renderWidget() {
  const view = render(
    <RootLayout>
      <FloatingWidget />
    </RootLayout>,
  );
  const bubble = screen.getByTestId("bubble");
  const group = bubble.parentElement!;
  return { ...view, bubble, group, isOpen: () => group.dataset.expanded === "true" };
}

beforeEach(() => {
  localStorage.clear();
  bridge = installFakeBridge("floating");
});
afterEach(() => {
  cleanup();
  bridge.uninstall();
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe("readShortcutLabel", () => {
  it.each([
    [
      "both stored: the background one",
      { lumacrest_bg_shortcut: "Ctrl + Shift + F12", lumacrest_shortcut: "Alt+K" },
      "Ctrl + Shift + F12",
    ],
    ["only the in-app one", { lumacrest_shortcut: "Alt+K" }, "Alt+K"],
    ["an empty background one falls back", { lumacrest_bg_shortcut: "", lumacrest_shortcut: "Alt+K" }, "Alt+K"],
    ["nothing stored", {}, null],
    ["both empty", { lumacrest_bg_shortcut: "", lumacrest_shortcut: "" }, null],
  ])("%s", (_what, stored: Record<string, string>, expected) => {
    const storage = { getItem: (key: string) => stored[key] ?? null };
    expect(readShortcutLabel(storage)).toBe(expected);
  });
});

describe("FloatingWidget", () => {
  it("shows the stored shortcut as stored, or noShortcutSet, and follows storage and focus", () => {
    renderWidget();
    expect(screen.getByTestId("shortcut-label")).toHaveTextContent("No shortcut set");

    localStorage.setItem("lumacrest_shortcut", "Ctrl+Alt+S");
    act(() => void window.dispatchEvent(new StorageEvent("storage", { key: "lumacrest_shortcut" })));
    expect(screen.getByTestId("shortcut-label")).toHaveTextContent("Ctrl+Alt+S");

    localStorage.setItem("lumacrest_bg_shortcut", "Ctrl + Shift + F12");
    act(() => void window.dispatchEvent(new FocusEvent("focus")));
    expect(screen.getByTestId("shortcut-label")).toHaveTextContent("Ctrl + Shift + F12");
  });

  it("opens at once on pointer enter and closes 140 ms after the pointer left", () => {
    vi.useFakeTimers();
    const { group, isOpen } = renderWidget();
    expect(isOpen()).toBe(false);
    fireEvent.mouseEnter(group);
    expect(isOpen()).toBe(true);

    fireEvent.mouseLeave(group);
    act(() => void vi.advanceTimersByTime(COLLAPSE_DELAY_MS - 1));
    expect(isOpen()).toBe(true);
    act(() => void vi.advanceTimersByTime(1));
    expect(isOpen()).toBe(false);
    expect(COLLAPSE_DELAY_MS).toBe(140);
  });

  it("stays open when the pointer comes back within 140 ms", () => {
    vi.useFakeTimers();
    const { group, isOpen } = renderWidget();
    fireEvent.mouseEnter(group);
    fireEvent.mouseLeave(group);
    act(() => void vi.advanceTimersByTime(100));
    fireEvent.mouseEnter(group);
    act(() => void vi.advanceTimersByTime(1000));
    expect(isOpen()).toBe(true);
  });

  it("opens when focus enters, stays open while it moves between buttons, closes after it left", () => {
    vi.useFakeTimers();
    const { isOpen } = renderWidget();
    const [screenButton, selectionButton] = screen.getAllByRole("button").filter((b) => b.tagName === "BUTTON");
    act(() => screenButton.focus());
    expect(isOpen()).toBe(true);
    act(() => selectionButton.focus());
    act(() => void vi.advanceTimersByTime(1000));
    expect(isOpen()).toBe(true);
    act(() => selectionButton.blur());
    act(() => void vi.advanceTimersByTime(COLLAPSE_DELAY_MS));
    expect(isOpen()).toBe(false);
  });

  it.each([
    ["Screen", "Capture full screen", "capture_fullscreen"],
    ["Selection", "Capture selection", "start_capture"],
    ["Open", "Open LumaCrest", "show_app"],
  ])("the %s button calls %s's command without moving the window", (label, tooltip, command) => {
    renderWidget();
    const button = screen.getByRole("button", { name: label });
    expect(button).toHaveAttribute("title", tooltip);
    fireEvent.mouseDown(button);
    fireEvent.click(button);
    expect(bridge.calls).toEqual([{ command, args: {} }]);
  });

  it("starts moving the window on a press on the bubble and on Enter or Space while it has focus", () => {
    const { bubble } = renderWidget();
    expect(bubble).toHaveAccessibleName("Drag");
    expect(bubble).toHaveAttribute("tabindex", "0");
    fireEvent.mouseDown(bubble);
    fireEvent.keyDown(bubble, { key: "Enter" });
    fireEvent.keyDown(bubble, { key: " " });
    fireEvent.keyDown(bubble, { key: "a" });
    expect(bridge.commands()).toEqual(["window.start_dragging", "window.start_dragging", "window.start_dragging"]);
  });

  it("does not move the window on Enter pressed on a focused button", () => {
    renderWidget();
    fireEvent.keyDown(screen.getByRole("button", { name: "Open" }), { key: "Enter" });
    expect(bridge.calls).toEqual([]);
  });

  it("labels its buttons in the stored language", () => {
    localStorage.setItem("lumacrest_lang", "es");
    const { bubble } = renderWidget();
    expect(bubble).toHaveAccessibleName("Arrastrar");
    expect(screen.getByRole("button", { name: "Pantalla" })).toHaveAttribute("title", "Captura completa");
    expect(screen.getByRole("button", { name: "Selección" })).toHaveAttribute("title", "Capturar selección");
    expect(screen.getByRole("button", { name: "Abrir" })).toHaveAttribute("title", "Abrir LumaCrest");
    expect(screen.getByTestId("shortcut-label")).toHaveTextContent("No hay atajo guardado");
  });

  it("cancels a pending collapse when unmounted", () => {
    vi.useFakeTimers();
    const { group, unmount } = renderWidget();
    fireEvent.mouseEnter(group);
    const set = vi.spyOn(globalThis, "setTimeout");
    fireEvent.mouseLeave(group);
    const collapse = set.mock.results.find((_r, i) => set.mock.calls[i][1] === COLLAPSE_DELAY_MS)?.value;
    expect(collapse).toBeDefined();
    const clear = vi.spyOn(globalThis, "clearTimeout");
    unmount();
    expect(clear).toHaveBeenCalledWith(collapse);
  });
});
