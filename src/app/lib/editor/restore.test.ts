import { describe, expect, it } from "vitest";
import { defaultEditParams } from "../edit/params";
import { storageKeys } from "../storage/keys";
import { restoreEditorState, type RestoreSources } from "./restore";
import { emptyLists } from "./state";

function sources(stored: Record<string, string>, settings: Record<string, string> = {}, rootIsDark = false): RestoreSources {
  return {
    readStorage: (k) => stored[k] ?? null,
    readSetting: (k) => settings[k] ?? null,
    readLists: () => emptyLists,
    hasDocument: true,
    rootIsDark,
    fileName: "captura_x",
  };
}

const state = (value: object) => ({ [storageKeys.editState]: JSON.stringify(value) });

describe("start-up restore", () => {
  it.each<[string, Record<string, string>, { image: string | null; hasCapture: boolean; padding: number }]>([
    ["nothing stored", {}, { image: null, hasCapture: false, padding: 16 }],
    ["the saved state", state({ capturedImage: "data:saved", padding: 40 }), { image: "data:saved", hasCapture: true, padding: 40 }],
    ["a saved state without picture falls back to the current capture", { ...state({ capturedImage: null, padding: 30 }), [storageKeys.currentCapture]: "data:cur" }, { image: "data:cur", hasCapture: true, padding: 30 }],
    ["text that is not JSON: current capture, defaults", { [storageKeys.editState]: "{oops", [storageKeys.currentCapture]: "data:cur" }, { image: "data:cur", hasCapture: true, padding: 16 }],
    ["nulls in the saved state take the defaults", state({ capturedImage: "data:s", padding: null, bgType: null }), { image: "data:s", hasCapture: true, padding: 16 }],
  ])("%s", (_name, stored, expected) => {
    const s = restoreEditorState(sources(stored));
    expect({ image: s.image, hasCapture: s.hasCapture, padding: s.params.padding }).toEqual(expected);
    expect(s).toMatchObject({ view: "editor", tool: "canvas", fileName: "captura_x" });
  });

  it("restores all 17 settings", () => {
    const params = { ...defaultEditParams(), bgType: "g4", rotateX: 10, mockupDevice: "imac", mockupColor: "silver" };
    expect(restoreEditorState(sources(state({ capturedImage: "x", ...params }))).params).toEqual(params);
  });

  it.each<[string, Record<string, string>, Record<string, string>, boolean, boolean]>([
    ["the saved state's dark wins over the stored setting", state({ dark: true }), { [storageKeys.darkMode]: "0" }, false, true],
    ["a saved light wins over the root class", state({ dark: false }), {}, true, false],
    ["the stored setting \"1\"", {}, { [storageKeys.darkMode]: "1" }, false, true],
    ["any other stored text is light", {}, { [storageKeys.darkMode]: "yes" }, true, false],
    ["nothing stored: the root element's class", {}, {}, true, true],
  ])("dark: %s", (_name, stored, settings, root, dark) => {
    expect(restoreEditorState(sources(stored, settings, root)).dark).toBe(dark);
  });

  it("asks for a shortcut only when none is stored", () => {
    expect(restoreEditorState(sources({})).showShortcutConfig).toBe(true);
    const s = restoreEditorState(sources({}, { [storageKeys.shortcut]: "Ctrl + Shift + S" }));
    expect(s).toMatchObject({ shortcut: "Ctrl + Shift + S", showShortcutConfig: false });
  });
});
