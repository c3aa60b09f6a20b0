import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge, type FakeBridge } from "../../../../tests/pages/unit/fake-bridge";
import { storageKeys } from "../storage/keys";
import { onFlush, trackWrite } from "../storage/pending-writes";
import { answerQuitRequests, quitApp, resendBackgroundShortcut, sendToBackground } from "./lifecycle";
import { installWindowLifecycle } from "./window-handlers";

let bridge: FakeBridge;
beforeEach(() => {
  localStorage.clear();
  bridge = installFakeBridge();
});
afterEach(() => bridge.uninstall());

function store(values: Record<string, string>) {
  for (const [key, value] of Object.entries(values)) localStorage.setItem(key, value);
}

describe("sendToBackground", () => {
  it.each<[string, Record<string, string>, { command: string; args: unknown }[], string | null]>([
    [
      "registers the trimmed shortcut first when background mode is on",
      { [storageKeys.bgEnabled]: "1", [storageKeys.bgShortcut]: "  Ctrl + Shift + F12 " },
      [
        { command: "set_background_mode", args: { enabled: true, shortcut: "Ctrl + Shift + F12" } },
        { command: "hide_to_background", args: {} },
      ],
      "  Ctrl + Shift + F12 ",
    ],
    [
      "removes an invalid stored shortcut",
      { [storageKeys.bgEnabled]: "1", [storageKeys.bgShortcut]: "F12" },
      [{ command: "hide_to_background", args: {} }],
      null,
    ],
    [
      "leaves everything alone with background mode off",
      { [storageKeys.bgEnabled]: "0", [storageKeys.bgShortcut]: "F12" },
      [{ command: "hide_to_background", args: {} }],
      "F12",
    ],
  ])("%s", async (_name, stored, calls, shortcutAfter) => {
    store(stored);
    await sendToBackground();
    expect(bridge.calls).toEqual(calls);
    expect(localStorage.getItem(storageKeys.bgShortcut)).toBe(shortcutAfter);
    expect(localStorage.getItem(storageKeys.bgAuto)).toBe("1");
  });

  it("still hides when the host refuses the shortcut", async () => {
    store({ [storageKeys.bgEnabled]: "1", [storageKeys.bgShortcut]: "Ctrl + META" });
    window.__LUMACREST__!.invoke = (command, args) => {
      bridge.calls.push({ command, args });
      return command === "set_background_mode" ? Promise.reject("refused") : Promise.resolve(null);
    };
    await sendToBackground();
    expect(bridge.commands()).toEqual(["set_background_mode", "hide_to_background"]);
  });
});

describe("start-up re-send", () => {
  it.each<[string, Record<string, string>, unknown[], string | null]>([
    ["sends the trimmed stored shortcut", { [storageKeys.bgEnabled]: "1", [storageKeys.bgShortcut]: " Alt + K " }, [{ enabled: true, shortcut: "Alt + K" }], " Alt + K "],
    ["removes a stored F12", { [storageKeys.bgEnabled]: "1", [storageKeys.bgShortcut]: "F12" }, [], null],
    ["does nothing with background mode off", { [storageKeys.bgShortcut]: "Alt + K" }, [], "Alt + K"],
    ["does nothing without a shortcut", { [storageKeys.bgEnabled]: "1" }, [], null],
  ])("%s", (_name, stored, args, after) => {
    store(stored);
    resendBackgroundShortcut();
    // Sent at once, without waiting for the reply.
    expect(bridge.calls.map((c) => c.args)).toEqual(args);
    expect(localStorage.getItem(storageKeys.bgShortcut)).toBe(after);
  });
});

describe("close and minimise", () => {
  it("asks the close question until the first trip to the background, then goes straight there", async () => {
    let asked = 0;
    const remove = installWindowLifecycle(() => asked++);
    await vi.waitFor(() => expect(bridge.listenerCount("window:close-requested")).toBe(1));
    bridge.emit("window:close-requested");
    expect(asked).toBe(1);
    const trips = () => bridge.commands().filter((command) => command === "hide_to_background");
    expect(trips()).toEqual([]);
    localStorage.setItem(storageKeys.bgAuto, "1");
    bridge.emit("window:close-requested");
    await vi.waitFor(() => expect(trips()).toEqual(["hide_to_background"]));
    expect(asked).toBe(1);
    remove();
    await vi.waitFor(() => expect(bridge.listenerCount("window:close-requested")).toBe(0));
  });

  it("goes to the background when a resize leaves the window minimised", async () => {
    let minimized = false;
    window.__LUMACREST__!.invoke = (command, args) => {
      bridge.calls.push({ command, args });
      return Promise.resolve(command === "window.is_minimized" ? minimized : null);
    };
    installWindowLifecycle(() => {});
    await vi.waitFor(() => expect(bridge.listenerCount("window:resized")).toBe(1));
    // Once the handler is there the state is asked for once: the window is not minimised.
    await vi.waitFor(() => expect(bridge.commands()).toEqual(["window.is_minimized"]));
    bridge.emit("window:resized", { width: 10, height: 10 });
    await vi.waitFor(() => expect(bridge.commands()).toEqual(["window.is_minimized", "window.is_minimized"]));
    // A later resize that does minimise: a trip to the background from the first one would
    // stand between the two questions.
    minimized = true;
    bridge.emit("window:resized", { width: 0, height: 0 });
    await vi.waitFor(() => expect(bridge.commands()).toContain("hide_to_background"));
    expect(bridge.commands()).toEqual(["window.is_minimized", "window.is_minimized", "window.is_minimized", "hide_to_background"]);
    expect(localStorage.getItem(storageKeys.bgAuto)).toBe("1");
  });

  it("goes to the background when the window was minimised before the handler was there", async () => {
    window.__LUMACREST__!.invoke = (command, args) => {
      bridge.calls.push({ command, args });
      return Promise.resolve(command === "window.is_minimized" ? true : null);
    };
    installWindowLifecycle(() => {});
    await vi.waitFor(() => expect(bridge.commands()).toEqual(["window.is_minimized", "hide_to_background"]));
  });
});

describe("quitting", () => {
  it("the quit of the settings and the close question waits for the writes still to come", async () => {
    let land!: () => void;
    const stop = onFlush(() => void trackWrite(new Promise<void>((resolve) => (land = resolve))));
    const quitting = quitApp();
    await vi.waitFor(() => expect(land).toBeTypeOf("function"));
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(bridge.commands()).toEqual([]);
    land();
    await quitting;
    expect(bridge.commands()).toEqual(["quit_app"]);
    stop();
  });

  it("the tray's quit asks the page, which quits once its writes are flushed", async () => {
    answerQuitRequests();
    await vi.waitFor(() => expect(bridge.listenerCount("quit-requested")).toBe(1));
    bridge.emit("quit-requested", null);
    await vi.waitFor(() => expect(bridge.commands()).toEqual(["quit_app"]));
  });
});
