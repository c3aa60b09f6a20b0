import { describe, expect, it } from "vitest";
import { firesCombo, formatShortcutCombo, normalizeKeyName, parseShortcutCombo, recordKeyDown, type RecordedKey } from "./in-app";

type Press = string | Partial<RecordedKey> & { key: string };

/** Records presses one after the other as the dialog does: it stops once two parts are in. */
function record(presses: Press[]): string {
  let parts = new Set<string>();
  for (const press of presses) {
    if (parts.size >= 2) break;
    const p = typeof press === "string" ? { key: press } : press;
    const event: RecordedKey = {
      metaKey: p.key === "Meta",
      ctrlKey: p.key === "Control",
      shiftKey: p.key === "Shift",
      altKey: p.key === "Alt",
      ...p,
    };
    parts = recordKeyDown(parts, event);
  }
  return formatShortcutCombo(parts);
}

describe("recording the in-app combination", () => {
  it.each<[string, Press[], string]>([
    ["Ctrl then S", ["Control", { key: "s", ctrlKey: true }], "Ctrl + S"],
    ["A then B", ["a", "b"], "A + B"],
    ["Shift then Ctrl", ["Shift", { key: "Control", shiftKey: true, ctrlKey: true }], "Ctrl + Shift"],
    ["Ctrl, Shift, S", ["Control", { key: "Shift", ctrlKey: true, shiftKey: true }, { key: "S", ctrlKey: true, shiftKey: true }], "Ctrl + Shift"],
    ["Meta then S", ["Meta", { key: "s", metaKey: true }], "Cmd + S"],
    // WebKitGTK on X11: the Windows key is "Super", and no key event carries the Meta flag.
    ["the Windows key named Super, then S", ["Super", "s"], "Cmd + S"],
    ["Ctrl with the space bar", ["Control", { key: " ", ctrlKey: true }], "Ctrl + SPACE"],
    ["held Ctrl, Shift, Alt, then K", [{ key: "k", ctrlKey: true, shiftKey: true, altKey: true }], "Ctrl + Shift + Alt + K"],
    ["Tab and Escape add nothing", ["Tab", "Escape", "Control", { key: "Enter", ctrlKey: true }], "Ctrl + ENTER"],
    ["F5 stays F5", ["Alt", { key: "F5", altKey: true }], "Alt + F5"],
  ])("%s records %s", (_name, presses, combo) => {
    expect(record(presses)).toBe(combo);
  });

  it("keeps a part only once", () => {
    expect([...recordKeyDown(new Set(["Ctrl"]), { key: "Control", ctrlKey: true, metaKey: false, shiftKey: false, altKey: false })]).toEqual(["Ctrl"]);
  });
});

describe("formatShortcutCombo and parseShortcutCombo", () => {
  it.each([
    [["S", "Ctrl"], "Ctrl + S"],
    [["Alt", "Shift", "Ctrl"], "Ctrl + Shift + Alt"],
    [["Cmd", "Alt", "S"], "Alt + Cmd + S"],
    [["B", "A"], "B + A"],
  ])("%j formats as %s", (parts, text) => {
    expect(formatShortcutCombo(parts)).toBe(text);
  });

  it.each<[string | null, string[] | null]>([
    ["Ctrl + Shift + S", ["Ctrl", "Shift", "S"]],
    ["  Ctrl +  + S ", ["Ctrl", "S"]],
    ["Ctrl", null],
    ["", null],
    [null, null],
    ["Ctrl + Ctrl", null],
  ])("%j parses to %j", (text, parts) => {
    const parsed = parseShortcutCombo(text);
    expect(parsed ? [...parsed] : null).toEqual(parts);
  });
});

describe("normalizeKeyName", () => {
  it.each([
    [" ", "SPACE"],
    ["Meta", "Cmd"],
    ["Super", "Cmd"],
    ["Control", "Ctrl"],
    ["Shift", "Shift"],
    ["Alt", "Alt"],
    ["s", "S"],
    ["Enter", "ENTER"],
    ["F2", "F2"],
  ])("%j is %s", (key, name) => {
    expect(normalizeKeyName(key)).toBe(name);
  });
});

describe("firesCombo", () => {
  const combo = new Set(["Ctrl", "S"]);
  it.each<[string, string[], ReadonlySet<string>, boolean]>([
    ["the combination itself", ["Ctrl", "S"], combo, true],
    ["three extra keys", ["Ctrl", "S", "A", "B", "C"], combo, true],
    ["four extra keys", ["Ctrl", "S", "A", "B", "C", "D"], combo, false],
    ["a missing part", ["Ctrl", "A"], combo, false],
    ["two modifiers and any further key", ["Ctrl", "Shift", "X"], new Set(["Ctrl", "Shift"]), true],
    ["A + B typed while holding A", ["A", "B"], new Set(["A", "B"]), true],
    ["Ctrl + SPACE", ["Ctrl", "SPACE"], new Set(["Ctrl", "SPACE"]), true],
  ])("%s", (_name, held, c, fires) => {
    expect(firesCombo(new Set(held), c)).toBe(fires);
  });
});
