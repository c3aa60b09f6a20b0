import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge, type FakeBridge } from "../../../tests/pages/unit/fake-bridge";
import { I18nProvider } from "../lib/i18n";
import { storageKeys } from "../lib/storage";
import { SettingsPanel } from "./settings-panel";

let bridge: FakeBridge | null = null;
// The first render loads the icon set and the texts; on a busy machine that takes seconds.
vi.setConfig({ testTimeout: 30_000 });

beforeEach(() => {
  localStorage.clear();
  localStorage.setItem("lumacrest_lang", "en");
});
afterEach(() => {
  cleanup();
  bridge?.uninstall();
  bridge = null;
});

function mount() {
  return render(<I18nProvider><SettingsPanel dark={false} onToggleDark={() => {}} shortcut="Ctrl + S" onOpenShortcutConfig={() => {}} /></I18nProvider>);
}

describe("SettingsPanel", () => {
  it("outside the shell shows only theme, language and in-app shortcut", () => {
    mount();
    expect(screen.getByText("Dark Mode")).toBeInTheDocument();
    expect(screen.getByText("Language")).toBeInTheDocument();
    expect(screen.getByText("Ctrl + S")).toBeInTheDocument();
    expect(screen.queryByText("Capture Folder")).toBeNull();
    expect(screen.queryByText("Background mode")).toBeNull();
  });

  it("switches background mode on and off, telling the host", async () => {
    bridge = installFakeBridge();
    localStorage.setItem(storageKeys.bgShortcut, "Ctrl + Shift + F12");
    mount();
    const toggle = await screen.findByRole("switch", { name: "Background mode" });
    expect(screen.queryByText("Hide to background")).toBeNull();
    fireEvent.click(toggle);
    expect(localStorage.getItem(storageKeys.bgEnabled)).toBe("1");
    expect(screen.getByText("Ctrl + Shift + F12")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("switch", { name: "Background mode" }));
    expect(localStorage.getItem(storageKeys.bgEnabled)).toBe("0");
    expect(bridge.calls.map((c) => c.args)).toEqual([
      { enabled: true, shortcut: "Ctrl + Shift + F12" },
      { enabled: false, shortcut: null },
    ]);
  });

  it("stores a chosen folder and the restore button removes it", async () => {
    bridge = installFakeBridge();
    window.__LUMACREST__!.invoke = (command) => Promise.resolve(command === "dialog.open" ? "/home/u/Shots" : null);
    mount();
    fireEvent.click(await screen.findByText("Downloads (default)"));
    await act(async () => {});
    expect(localStorage.getItem(storageKeys.saveFolder)).toBe("/home/u/Shots");
    expect(screen.getByText("/home/u/Shots")).toHaveAttribute("title", "/home/u/Shots");
    fireEvent.click(screen.getByRole("button", { name: "Restore" }));
    expect(localStorage.getItem(storageKeys.saveFolder)).toBeNull();
    expect(screen.getByText("Downloads (default)")).toBeInTheDocument();
  });
});
