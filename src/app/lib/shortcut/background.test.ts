import { describe, expect, it } from "vitest";
import {
  backgroundComboStep,
  backgroundComboText,
  emptyBackgroundCombo,
  isBackgroundComboComplete,
  isValidBackgroundShortcut,
  type BackgroundCombo,
  type ComboKeyEvent,
} from "./background";

describe("isValidBackgroundShortcut", () => {
  it.each([
    ["Ctrl + Shift + F12", true],
    ["ctrl+shift+f12", true],
    ["  Alt + Space  ", true],
    ["Ctrl + Shift", true],
    ["Ctrl + META", true],
    ["F12", false],
    ["Win + S", false],
    ["", false],
    ["   ", false],
    ["Ctrl + + ", false],
    ["S + Ctrl", false],
  ])("%j is %s", (text, valid) => {
    expect(isValidBackgroundShortcut(text)).toBe(valid);
  });
});

const down = (key: string, repeat = false): ComboKeyEvent => ({ type: "keydown", key, repeat });
const up = (key: string): ComboKeyEvent => ({ type: "keyup", key, repeat: false });

function run(events: ComboKeyEvent[]): { combo: BackgroundCombo; cancelled: boolean } {
  let combo = emptyBackgroundCombo;
  let cancelled = false;
  for (const event of events) {
    const step = backgroundComboStep(combo, event);
    combo = step.combo;
    cancelled ||= step.cancel;
  }
  return { combo, cancelled };
}

describe("background shortcut dialog keys", () => {
  it.each<[string, ComboKeyEvent[], string, boolean]>([
    ["Ctrl, Shift, F12", [down("Control"), down("Shift"), down("F12")], "Ctrl + Shift + F12", true],
    ["modifiers shown in Ctrl, Alt, Shift order", [down("Shift"), down("Alt"), down("Control"), down("x")], "Ctrl + Alt + Shift + X", true],
    ["space bar", [down("Alt"), down(" ")], "Alt + Space", true],
    ["Windows key with Ctrl", [down("Control"), down("Meta")], "Ctrl + META", true],
    ["Windows key named Super with Ctrl", [down("Control"), down("Super")], "Ctrl + META", true],
    ["a new key replaces the old", [down("Control"), down("a"), down("b")], "Ctrl + B", true],
    ["released modifiers make it incomplete", [down("Control"), down("k"), up("Control")], "K", false],
    ["releasing the key keeps it", [down("Control"), down("k"), up("k")], "Ctrl + K", true],
    ["a key without a modifier is incomplete", [down("k")], "K", false],
    ["repeats of other keys are ignored", [down("Control"), down("a"), down("b", true)], "Ctrl + A", true],
    ["repeats of modifiers count", [down("Control"), up("Control"), down("Control", true), down("q")], "Ctrl + Q", true],
    ["Tab does nothing", [down("Control"), down("Tab")], "Ctrl", false],
  ])("%s", (_name, events, text, complete) => {
    const { combo, cancelled } = run(events);
    expect(backgroundComboText(combo)).toBe(text);
    expect(isBackgroundComboComplete(combo)).toBe(complete);
    expect(cancelled).toBe(false);
  });

  it("Escape cancels and records nothing", () => {
    const { combo, cancelled } = run([down("Control"), down("Escape")]);
    expect(cancelled).toBe(true);
    expect(combo.key).toBeNull();
  });
});
