import { act, cleanup, fireEvent, render, renderHook, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge, type FakeBridge } from "../../../tests/pages/unit/fake-bridge";
import { I18nProvider } from "../lib/i18n";
import { storageKeys } from "../lib/storage";
import { BackgroundShortcutModal } from "./background-shortcut-modal";
import { ShortcutConfigModal } from "./shortcut-config-modal";
import { useInAppShortcut } from "./use-in-app-shortcut";

let bridge: FakeBridge;
// The first render loads the icon set and the texts; on a busy machine that takes seconds.
vi.setConfig({ testTimeout: 30_000 });

beforeEach(() => {
  localStorage.clear();
  localStorage.setItem("lumacrest_lang", "en");
  bridge = installFakeBridge();
});
afterEach(() => {
  cleanup();
  bridge.uninstall();
  vi.useRealTimers();
});

const key = (type: "keyDown" | "keyUp", k: string, init: KeyboardEventInit = {}) => fireEvent[type](window, { key: k, ...init });

describe("ShortcutConfigModal", () => {
  it("records Ctrl + Shift from Ctrl, Shift, S, then stores it on confirm", async () => {
    const onConfirm = vi.fn();
    render(<I18nProvider><ShortcutConfigModal onConfirm={onConfirm} /></I18nProvider>);
    const confirm = screen.getByRole("button", { name: "Press keys..." });
    expect(confirm).toBeDisabled();
    expect(screen.queryByRole("button", { name: "Retry" })).toBeNull();
    key("keyDown", "Control", { ctrlKey: true });
    key("keyDown", "Shift", { ctrlKey: true, shiftKey: true });
    key("keyDown", "S", { ctrlKey: true, shiftKey: true });
    await screen.findByRole("button", { name: "Confirm" }); // recording has ended
    expect(screen.getByTestId("key-field")).toHaveTextContent("Ctrl + Shift");
    // Recording has ended: a further key changes nothing.
    key("keyDown", "k");
    expect(screen.getByTestId("key-field")).toHaveTextContent(/^Ctrl \+ Shift$/);
    fireEvent.click(screen.getByRole("button", { name: "Confirm" }));
    expect(onConfirm).toHaveBeenCalledWith("Ctrl + Shift");
    expect(localStorage.getItem(storageKeys.shortcut)).toBe("Ctrl + Shift");
  });

  it("withholds keys from the page while recording and retry records again", async () => {
    render(<I18nProvider><ShortcutConfigModal onConfirm={() => {}} /></I18nProvider>);
    const event = new KeyboardEvent("keydown", { key: "a", bubbles: true, cancelable: true });
    window.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(true);
    key("keyDown", "b");
    await screen.findByRole("button", { name: "Retry" });
    expect(screen.getByTestId("key-field")).toHaveTextContent("A + B");
    fireEvent.click(screen.getByRole("button", { name: "Retry" }));
    expect(screen.getByTestId("key-field")).toHaveTextContent("Waiting for keys...");
    key("keyDown", "Meta", { metaKey: true });
    key("keyDown", "s", { metaKey: true });
    await screen.findByRole("button", { name: "Retry" });
    expect(screen.getByTestId("key-field")).toHaveTextContent("Cmd + S");
  });

  it("has no way out but confirming", () => {
    render(<I18nProvider><ShortcutConfigModal onConfirm={() => {}} /></I18nProvider>);
    key("keyDown", "Escape");
    expect(screen.getByRole("dialog")).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Cancel" })).toBeNull();
  });
});

describe("useInAppShortcut", () => {
  function mount(combo: string, capturing = false, showConfig = false) {
    const setCapturing = vi.fn();
    const hook = renderHook(({ c, s }) => useInAppShortcut(combo, c, s, setCapturing), { initialProps: { c: capturing, s: showConfig } });
    return { setCapturing, hook };
  }
  const starts = () => bridge.commands().filter((c) => c === "start_capture").length;

  it.each<[string, string, string[], number]>([
    ["the combination held", "Ctrl + S", ["Control", "s"], 1],
    ["three extra keys", "Ctrl + S", ["Control", "a", "b", "c", "s"], 1],
    ["four extra keys", "Ctrl + S", ["Control", "a", "b", "c", "d", "s"], 0],
    ["two modifiers with any further key", "Ctrl + Shift", ["Control", "Shift", "x"], 1],
    ["modifiers alone", "Ctrl + Shift", ["Control", "Shift"], 0],
    ["Shift + F2", "Shift + F2", ["Shift", "F2"], 1],
    ["Ctrl + SPACE", "Ctrl + SPACE", ["Control", " "], 1],
    ["a stored combination of one part", "Ctrl", ["Control", "s"], 0],
    ["Cmd + S with the Windows key named Super", "Cmd + S", ["Super", "s"], 1],
    ["the Windows key alone never fires", "Cmd + Shift", ["Super", "Shift"], 0],
  ])("%s", (_name, combo, keys, expected) => {
    mount(combo);
    for (const k of keys) key("keyDown", k);
    expect(starts()).toBe(expected);
  });

  it("fires from keys typed into a text field, once per press", () => {
    const { setCapturing } = mount("A + B");
    const input = document.createElement("input");
    document.body.appendChild(input);
    fireEvent.keyDown(input, { key: "a" });
    fireEvent.keyDown(input, { key: "b" });
    fireEvent.keyDown(input, { key: "b", repeat: true });
    expect(starts()).toBe(1);
    expect(setCapturing).toHaveBeenCalledWith(true);
    input.remove();
  });

  it("listens to nothing while the dialog is open", () => {
    mount("Ctrl + S", false, true);
    key("keyDown", "Control");
    key("keyDown", "s");
    expect(starts()).toBe(0);
  });

  it("logs a failed start, clears the capturing state and re-arms 500 ms later", async () => {
    vi.useFakeTimers();
    window.__LUMACREST__!.invoke = (command) => (bridge.calls.push({ command, args: {} }), Promise.reject("busy"));
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    const { setCapturing, hook } = mount("Ctrl + S");
    key("keyDown", "Control");
    key("keyDown", "s");
    await act(async () => {});
    expect(log).toHaveBeenCalledWith("capture failed:", "busy");
    expect(setCapturing).toHaveBeenLastCalledWith(false);
    expect(hook.result.current.pressedRef.current.size).toBe(0);
    expect(hook.result.current.triggeredRef.current).toBe(true);
    await act(async () => vi.advanceTimersByTime(500));
    expect(hook.result.current.triggeredRef.current).toBe(false);
    log.mockRestore();
  });
});

describe("BackgroundShortcutModal", () => {
  function mount(current: string | null = null) {
    const onConfirm = vi.fn();
    const onCancel = vi.fn();
    render(<I18nProvider><BackgroundShortcutModal current={current} onConfirm={onConfirm} onCancel={onCancel} /></I18nProvider>);
    return { onConfirm, onCancel, confirm: () => screen.getByRole("button", { name: "Confirm" }) };
  }

  it("confirms Ctrl + Shift + F12 only while a modifier is held", () => {
    const { onConfirm, confirm } = mount("Alt + K");
    expect(screen.getByTestId("key-field")).toHaveTextContent("Current: Alt + K");
    key("keyDown", "Control");
    key("keyDown", "Shift");
    key("keyDown", "F12");
    expect(screen.getByTestId("key-field")).toHaveTextContent("Ctrl + Shift + F12");
    expect(screen.queryByText("Ctrl / Alt / Shift + tecla")).toBeNull();
    fireEvent.click(confirm());
    expect(onConfirm).toHaveBeenCalledWith("Ctrl + Shift + F12");
    key("keyUp", "Control");
    key("keyUp", "Shift");
    expect(confirm()).toBeDisabled();
    expect(screen.getByText("Ctrl / Alt / Shift + tecla")).toBeInTheDocument();
  });

  it("gives Ctrl + META for the Windows key, swallows Tab and cancels on Escape", () => {
    const { onCancel, confirm } = mount();
    key("keyDown", "Control");
    key("keyDown", "Meta");
    expect(screen.getByTestId("key-field")).toHaveTextContent("Ctrl + META");
    expect(confirm()).toBeEnabled();
    const tab = new KeyboardEvent("keydown", { key: "Tab", bubbles: true, cancelable: true });
    window.dispatchEvent(tab);
    expect(tab.defaultPrevented).toBe(true);
    key("keyDown", "Escape");
    expect(onCancel).toHaveBeenCalledOnce();
  });
});
